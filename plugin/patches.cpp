// The patch pass: the nine places of host/host.h, each call sent to the hook
// that stands in for the routine it calls, and the compare's limit raised.
#include <windows.h>

#include "host/host.h"
#include "plugin/plugin.h"

// The hooks' entry points as plain addresses. Naming them through their
// symbols keeps the table below a constant that the loader relocates: a cast
// of a function pointer would make the compiler build it at run time, and
// nothing runs constructors in this DLL.
extern "C" const uint8_t SelectHookEntry[] asm("_SelectHook");
extern "C" const uint8_t FrameHookEntry[] asm("_FrameHook");
extern "C" const uint8_t PlacementHookEntry[] asm("_PlacementHook");
extern "C" const uint8_t PaletteGuardHookEntry[] asm("_PaletteGuardHook");
extern "C" const uint8_t ResetHookEntry[] asm("_ResetHook");

// The host routines small_hooks.S hands its calls on to.
extern "C" {
extern const uint32_t HostPaletteRoutine;
extern const uint32_t HostResetRoutine;
}
const uint32_t HostPaletteRoutine = HostAddress::PaletteRoutine;
const uint32_t HostResetRoutine = HostAddress::ResetRoutine;

namespace {

// The hook that stands in for each host routine the patched calls reach.
struct RoutineHook {
  uint32_t routine;
  const void* hook;
};
const RoutineHook RoutineHooks[] = {
    {HostAddress::SelectRoutine, SelectHookEntry},         {HostAddress::FrameRoutine, FrameHookEntry},
    {HostAddress::PlacementRoutine, PlacementHookEntry},   {HostAddress::PaletteRoutine, PaletteGuardHookEntry},
    {HostAddress::ResetRoutine, ResetHookEntry},
};

const void* HookFor(const HostPatchSite& place) {
  for (const RoutineHook& r : RoutineHooks) {
    if (r.routine == place.target) return r.hook;
  }
  return nullptr;
}

// An unaligned 32-bit word in the host's code, stored with one instruction.
typedef uint32_t __attribute__((aligned(1), may_alias)) UnalignedWord;

void* SiteAddress(const HostPatchSite& place) { return reinterpret_cast<void*>(static_cast<uintptr_t>(place.site)); }

uint32_t SiteLength(const HostPatchSite& place) {
  uint8_t bytes[5];
  return static_cast<uint32_t>(HostPatchSiteBytes(place, bytes));
}

// A place that is not there (another executable, an unmapped page) counts as
// one whose bytes differ.
bool Matches(const HostPatchSite& place) {
  uint8_t expected[5];
  const int count = HostPatchSiteBytes(place, expected);
  if (!IsReadable(place.site, static_cast<uint32_t>(count))) return false;
  const uint8_t* site = static_cast<const uint8_t*>(SiteAddress(place));
  for (int i = 0; i < count; ++i) {
    if (site[i] != expected[i]) return false;
  }
  return true;
}

// The one word or byte the pass writes at a place.
void Write(const HostPatchSite& place) {
  uint8_t* site = static_cast<uint8_t*>(SiteAddress(place));
  if (place.target == 0) {
    *reinterpret_cast<volatile uint8_t*>(site + CompareImmediateOffset) = RaisedCompareLimit;
  } else {
    const uint32_t hook = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(HookFor(place)));
    *reinterpret_cast<volatile UnalignedWord*>(site + 1) = Rel32(place.site, hook);
  }
}

// Puts back the protections of places [0, count) in reverse order: places
// that share a page saw the earlier place's change as their `old`, so the
// first place's value, the page's own, must be the last one written. A
// failed restore leaves a site writable, which the host does not mind.
void RestoreProtections(int count, const DWORD old[HostPatchSiteCount]) {
  for (int i = count - 1; i >= 0; --i) {
    DWORD ignored = 0;
    VirtualProtect(SiteAddress(HostPatchSites[i]), SiteLength(HostPatchSites[i]), old[i], &ignored);
  }
}

}  // namespace

// All nine changes or none. Only together are they safe: the select hook
// without the palette guards would hand indices 12-95 to a host routine that
// must never see them, and without the frame hook a ring would open unseen.
// So every site is checked and made writable before the first byte is
// written; a game in which any site differs, or any page refuses, is left
// exactly as it was.
int InstallPatches() {
  for (const HostPatchSite& place : HostPatchSites) {
    if (!Matches(place)) return 0;
  }
  DWORD old[HostPatchSiteCount] = {};
  for (int i = 0; i < HostPatchSiteCount; ++i) {
    if (!VirtualProtect(SiteAddress(HostPatchSites[i]), SiteLength(HostPatchSites[i]), PAGE_EXECUTE_READWRITE,
                        &old[i])) {
      RestoreProtections(i, old);
      return 0;
    }
  }
  for (const HostPatchSite& place : HostPatchSites) Write(place);
  RestoreProtections(HostPatchSiteCount, old);
  return 1;
}
