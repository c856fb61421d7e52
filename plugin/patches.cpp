// The patch table and the pass that applies it.
#include <windows.h>

#include "host/host.h"
#include "picker/picker.h"
#include "plugin/plugin.h"

// The hooks' entry points as plain addresses. Naming them through their
// symbols keeps the table a constant that the loader relocates: a cast of a
// function pointer would make the compiler build the table at run time,
// and nothing runs constructors in this DLL.
extern "C" const uint8_t SelectHookEntry[] asm("_SelectHook");
extern "C" const uint8_t FrameHookEntry[] asm("_FrameHook");
extern "C" const uint8_t PlacementHookEntry[] asm("_PlacementHook");
extern "C" const uint8_t PaletteGuardHookEntry[] asm("_PaletteGuardHook");
extern "C" const uint8_t ResetHookEntry[] asm("_ResetHook");

namespace {

constexpr uint8_t CallOpcode = 0xE8;
constexpr uint32_t CompareImmediateOffset = 2;

constexpr uint32_t RelFrom(uint32_t site, uint32_t target) { return target - (site + 5); }

// A rel32 the host holds, as the table in the host's code reads it.
constexpr PatchRecord Call(uint32_t site, uint32_t target, uint32_t rel, const void* hook) {
  return PatchRecord{site, 5, target, rel, hook};
}

// An unaligned 32-bit word in the host's code, stored with one instruction.
typedef uint32_t __attribute__((aligned(1), may_alias)) UnalignedWord;

}  // namespace

//                       site                         host target                  E8 rel32
const PatchRecord PatchTable[PatchCount] = {
    Call(HostAddress::SelectCallSite,      HostAddress::SelectRoutine,    0x00001A00, SelectHookEntry),
    Call(HostAddress::FrameCallSite,       HostAddress::FrameRoutine,     0x00006D10, FrameHookEntry),
    Call(HostAddress::PlacementCallSite,   HostAddress::PlacementRoutine, 0x000404DD, PlacementHookEntry),
    Call(HostAddress::PaletteCallSites[0], HostAddress::PaletteRoutine,   0x0000381B, PaletteGuardHookEntry),
    Call(HostAddress::PaletteCallSites[1], HostAddress::PaletteRoutine,   0x00000960, PaletteGuardHookEntry),
    Call(HostAddress::PaletteCallSites[2], HostAddress::PaletteRoutine,   0x000003FE, PaletteGuardHookEntry),
    Call(HostAddress::PaletteCallSites[3], HostAddress::PaletteRoutine,   0xFFFE6F10, PaletteGuardHookEntry),
    Call(HostAddress::ResetCallSite,       HostAddress::ResetRoutine,     0xFFFE651E, ResetHookEntry),
    PatchRecord{HostAddress::PaletteLimitCompare, 3, 0, 0, nullptr},  // 83 FE 0C -> 83 FE 60
};

// The rel32 values above are the host's own bytes; they must agree with the
// addresses they connect, or the table describes some other build.
static_assert(RelFrom(HostAddress::SelectCallSite, HostAddress::SelectRoutine) == 0x00001A00, "select call");
static_assert(RelFrom(HostAddress::FrameCallSite, HostAddress::FrameRoutine) == 0x00006D10, "frame call");
static_assert(RelFrom(HostAddress::PlacementCallSite, HostAddress::PlacementRoutine) == 0x000404DD, "placement call");
static_assert(RelFrom(HostAddress::PaletteCallSites[0], HostAddress::PaletteRoutine) == 0x0000381B, "palette call 1");
static_assert(RelFrom(HostAddress::PaletteCallSites[1], HostAddress::PaletteRoutine) == 0x00000960, "palette call 2");
static_assert(RelFrom(HostAddress::PaletteCallSites[2], HostAddress::PaletteRoutine) == 0x000003FE, "palette call 3");
static_assert(RelFrom(HostAddress::PaletteCallSites[3], HostAddress::PaletteRoutine) == 0xFFFE6F10, "palette call 4");
static_assert(RelFrom(HostAddress::ResetCallSite, HostAddress::ResetRoutine) == 0xFFFE651E, "reset call");

extern "C" void __cdecl ResetHookResetPickers() { ResetAllPickers(); }

namespace {

bool Matches(const PatchRecord& record) {
  const uint8_t* site = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(record.site));
  if (record.hook == nullptr) {
    for (int i = 0; i < 3; ++i) {
      if (site[i] != CompareLimitBytes[i]) return false;
    }
    return true;
  }
  return site[0] == CallOpcode && *reinterpret_cast<const UnalignedWord*>(site + 1) == record.expectedRel;
}

// The word or byte a record writes at its site.
void Write(const PatchRecord& record) {
  uint8_t* site = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(record.site));
  if (record.hook == nullptr) {
    *reinterpret_cast<volatile uint8_t*>(site + CompareImmediateOffset) = RaisedCompareLimit;
  } else {
    const uint32_t hook = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record.hook));
    *reinterpret_cast<volatile UnalignedWord*>(site + 1) = RelFrom(record.site, hook);
  }
}

// Puts back the protections of records [0, count) in reverse order: records
// that share a page saw the earlier record's change as their `old`, so the
// first record's value, the page's own, must be the last one written. A
// failed restore leaves a site writable, which the host does not mind.
void RestoreProtections(int count, const DWORD old[PatchCount]) {
  for (int i = count - 1; i >= 0; --i) {
    DWORD ignored = 0;
    VirtualProtect(reinterpret_cast<void*>(static_cast<uintptr_t>(PatchTable[i].site)), PatchTable[i].length, old[i],
                   &ignored);
  }
}

}  // namespace

// All nine changes or none. Only together are they safe: the select hook
// without the palette guards would hand indices 12-95 to a host routine that
// must never see them, and without the frame hook a ring would open unseen.
// So every site is checked and made writable before the first byte is
// written; a game in which any site differs, or any page refuses, is left
// exactly as it was.
void InstallPatches() {
  static_assert(HostAddress::PaletteRoutine == 0x412e20 && HostAddress::ResetRoutine == 0x413030,
                "small_hooks.S jumps to these addresses");
  for (const PatchRecord& record : PatchTable) {
    // A site that is not there (another executable, an unmapped page)
    // counts as one whose bytes differ.
    if (!IsReadable(record.site, record.length) || !Matches(record)) return;
  }
  DWORD old[PatchCount] = {};
  for (int i = 0; i < PatchCount; ++i) {
    if (!VirtualProtect(reinterpret_cast<void*>(static_cast<uintptr_t>(PatchTable[i].site)), PatchTable[i].length,
                        PAGE_EXECUTE_READWRITE, &old[i])) {
      RestoreProtections(i, old);
      return;
    }
  }
  for (const PatchRecord& record : PatchTable) Write(record);
  RestoreProtections(PatchCount, old);
}
