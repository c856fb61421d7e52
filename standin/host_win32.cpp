// The stand-in host under Wine: the host image range made writable, jumps
// to the fakes at the host routines' addresses, the host's own code around
// the patch sites, and hostile memory from the Win32 page calls.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/host_fakes.h"
#include "standin/host.h"

namespace testhost {

namespace {
constexpr int MaxBlocks = 256;
void* Blocks[MaxBlocks];
int BlockCount;

void* Track(void* block) {
  if (block == nullptr || BlockCount == MaxBlocks) {
    std::fprintf(stderr, "test host: out of test memory\n");
    std::abort();
  }
  Blocks[BlockCount++] = block;
  return block;
}

int32_t __cdecl FakePaletteRoutine(int32_t index) {
  Recorder.paletteCalls++;
  Recorder.lastPaletteIndex = index;
  return 1000 + index;
}

int32_t __attribute__((thiscall)) FakeResetRoutine(void* object, int32_t a, int32_t b) {
  Recorder.resetCalls++;
  Recorder.resetObject = Address(object);
  Recorder.resetArguments[0] = a;
  Recorder.resetArguments[1] = b;
  return 0xABC;
}

// Little machine-code writer for the host's code.
struct Code {
  uint8_t* at;
  void Byte(uint8_t b) { *at++ = b; }
  void Word(uint32_t w) {
    std::memcpy(at, &w, 4);
    at += 4;
  }
  void PushStackWord(uint8_t offset) { Byte(0xFF), Byte(0x74), Byte(0x24), Byte(offset); }  // push [esp+offset]
  void StoreRegister(uint8_t modrm, const void* to) { Byte(0x89), Byte(modrm), Word(Address(to)); }
  void Record(Registers* r) {
    StoreRegister(0x25, &r->esp);  // mov [r.esp], esp
    StoreRegister(0x0D, &r->ecx);  // mov [r.ecx], ecx
    StoreRegister(0x15, &r->edx);  // mov [r.edx], edx
  }
  void JumpTo(const void* target) {
    Byte(0xE9);
    Word(Address(target) - (Address(at) + 4));
  }
};

enum class Cleanup { Caller, Callee };

// Writes a thunk whose call instruction lands exactly on `site`: it pushes
// its `arguments` stack words again, optionally loads marker values into ECX
// and EDX and records the registers, then at `site` the host's bytes (E8 and
// the host's own rel32), then cleans up and returns. Returns its entry.
uint32_t WriteThunk(uint32_t site, uint32_t rel, int arguments, Cleanup cleanup, bool markEcx, bool markEdx,
                    bool record) {
  const uint32_t prefix = 4u * arguments + (markEcx ? 5 : 0) + (markEdx ? 5 : 0) + (record ? 18 : 0);
  Code code{reinterpret_cast<uint8_t*>(site - prefix)};
  for (int i = 0; i < arguments; ++i) code.PushStackWord(static_cast<uint8_t>(4 * arguments));
  if (markEcx) code.Byte(0xB9), code.Word(EcxMarker);  // mov ecx, marker
  if (markEdx) code.Byte(0xBA), code.Word(EdxMarker);  // mov edx, marker
  if (record) code.Record(&AtSite);
  code.Byte(0xE8);  // the host's call, at the site
  code.Word(rel);
  if (cleanup == Cleanup::Caller) {
    if (arguments > 0) code.Byte(0x83), code.Byte(0xC4), code.Byte(static_cast<uint8_t>(4 * arguments));  // add esp
    code.Byte(0xC3);
  } else {
    code.Byte(0xC2), code.Byte(static_cast<uint8_t>(4 * arguments)), code.Byte(0);  // ret 4n
  }
  return site - prefix;
}

uint32_t SelectEntry, FrameEntry, PlacementEntry, PaletteEntries[4], ResetEntry, CompareEntry;

}  // namespace

Registers AtSite, AtPaletteRoutine, AtResetRoutine;

const SiteBytes HostSites[9] = {
    {0x40f03b, 5, {0xE8, 0x00, 0x1A, 0x00, 0x00}}, {0x4107cb, 5, {0xE8, 0x10, 0x6D, 0x00, 0x00}},
    {0x40ff6e, 5, {0xE8, 0xDD, 0x04, 0x04, 0x00}}, {0x40f600, 5, {0xE8, 0x1B, 0x38, 0x00, 0x00}},
    {0x4124bb, 5, {0xE8, 0x60, 0x09, 0x00, 0x00}}, {0x412a1d, 5, {0xE8, 0xFE, 0x03, 0x00, 0x00}},
    {0x42bf0b, 5, {0xE8, 0x10, 0x6F, 0xFE, 0xFF}}, {0x42cb0d, 5, {0xE8, 0x1E, 0x65, 0xFE, 0xFF}},
    {0x43c2a9, 3, {0x83, 0xFE, 0x0C}},
};

uint32_t ChangedSites() {
  uint32_t mask = 0;
  for (int i = 0; i < 9; ++i) {
    if (std::memcmp(reinterpret_cast<const void*>(HostSites[i].site), HostSites[i].bytes, HostSites[i].length) != 0) {
      mask |= 1u << i;
    }
  }
  return mask;
}

void LayOutHostCode() {
  auto rel = [](const SiteBytes& s) {
    uint32_t r;
    std::memcpy(&r, s.bytes + 1, 4);
    return r;
  };
  SelectEntry = WriteThunk(HostSites[0].site, rel(HostSites[0]), 5, Cleanup::Caller, false, false, false);
  FrameEntry = WriteThunk(HostSites[1].site, rel(HostSites[1]), 0, Cleanup::Caller, false, false, false);
  PlacementEntry = WriteThunk(HostSites[2].site, rel(HostSites[2]), 6, Cleanup::Caller, false, false, false);
  for (int i = 0; i < 4; ++i) {
    PaletteEntries[i] = WriteThunk(HostSites[3 + i].site, rel(HostSites[3 + i]), 1, Cleanup::Caller, true, true, true);
  }
  ResetEntry = WriteThunk(HostSites[7].site, rel(HostSites[7]), 2, Cleanup::Callee, false, true, true);

  // push esi; mov esi, [esp+8]; cmp esi, 12 (the site); setl al; movzx eax, al; pop esi; ret
  Code compare{reinterpret_cast<uint8_t*>(HostSites[8].site - 5)};
  compare.Byte(0x56), compare.Byte(0x8B), compare.Byte(0x74), compare.Byte(0x24), compare.Byte(0x08);
  for (int i = 0; i < 3; ++i) compare.Byte(HostSites[8].bytes[i]);
  compare.Byte(0x0F), compare.Byte(0x9C), compare.Byte(0xC0);
  compare.Byte(0x0F), compare.Byte(0xB6), compare.Byte(0xC0);
  compare.Byte(0x5E), compare.Byte(0xC3);
  CompareEntry = HostSites[8].site - 5;

  // The two routines the small hooks jump to record the registers they see.
  Code palette{reinterpret_cast<uint8_t*>(HostAddress::PaletteRoutine)};
  palette.Record(&AtPaletteRoutine);
  palette.JumpTo(reinterpret_cast<const void*>(&FakePaletteRoutine));
  Code reset{reinterpret_cast<uint8_t*>(HostAddress::ResetRoutine)};
  reset.Record(&AtResetRoutine);
  reset.JumpTo(reinterpret_cast<const void*>(&FakeResetRoutine));
  FlushInstructionCache(GetCurrentProcess(), reinterpret_cast<void*>(0x401000), 0xBF000);
}

SelectThunk SelectSite() { return reinterpret_cast<SelectThunk>(SelectEntry); }
FrameThunk FrameSite() { return reinterpret_cast<FrameThunk>(FrameEntry); }
PlacementThunk PlacementSite() { return reinterpret_cast<PlacementThunk>(PlacementEntry); }
PaletteThunk PaletteSite(int which) { return reinterpret_cast<PaletteThunk>(PaletteEntries[which]); }
ResetThunk ResetSite() { return reinterpret_cast<ResetThunk>(ResetEntry); }
CompareThunk CompareSite() { return reinterpret_cast<CompareThunk>(CompareEntry); }

void PrepareHostImage() {
  DWORD old;
  if (!VirtualProtect(reinterpret_cast<void*>(0x401000), 0xBF000, PAGE_EXECUTE_READWRITE, &old)) {
    std::fprintf(stderr, "test host: the host image range is not ours\n");
    std::abort();
  }
}

void InstallJump(uint32_t address, const void* target) {
  uint8_t* site = reinterpret_cast<uint8_t*>(address);
  uint32_t rel = Address(target) - (address + 5);
  site[0] = 0xE9;
  std::memcpy(site + 1, &rel, 4);
  FlushInstructionCache(GetCurrentProcess(), site, 5);
}

void* NoAccessPage() {
  return Track(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS));
}

void* GuardPage() {
  return Track(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE | PAGE_GUARD));
}

void* ReservedRange() { return Track(VirtualAlloc(nullptr, 65536, MEM_RESERVE, PAGE_READWRITE)); }

uint8_t* BytesBeforeNoAccess(uint32_t size) {
  uint32_t pages = (size + 4095) / 4096;
  uint8_t* base = static_cast<uint8_t*>(
      Track(VirtualAlloc(nullptr, (pages + 1) * 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)));
  DWORD old;
  VirtualProtect(base + pages * 4096, 4096, PAGE_NOACCESS, &old);
  return base + pages * 4096 - size;
}

uint8_t* CommittedBlock(uint32_t size) {
  return static_cast<uint8_t*>(Track(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)));
}

void ReleaseTestMemory() {
  for (int i = 0; i < BlockCount; ++i) VirtualFree(Blocks[i], 0, MEM_RELEASE);
  BlockCount = 0;
}

void InstallHostRoutines() {
  InstallJump(HostAddress::SelectRoutine, reinterpret_cast<const void*>(&FakeSelect));
  InstallJump(HostAddress::SoundRoutine, reinterpret_cast<const void*>(&FakeSound));
  InstallJump(HostAddress::PlacementRoutine, reinterpret_cast<const void*>(&FakePlacement));
  InstallJump(HostAddress::FrameRoutine, reinterpret_cast<const void*>(&FakeFrame));
  InstallJump(HostAddress::SurfaceLookupRoutine, reinterpret_cast<const void*>(&FakeSurfaceLookup));
}

}  // namespace testhost
