/*
 * Stands in for the host program inside the test process. PrepareHostImage first makes the fixed
 * address range writable and executable. FakeHost::Build then fills blocks of memory with the
 * host's records, stores their addresses in the host's globals and plants jumps that send the
 * host's routines to the fakes here. The fakes log their calls in Recorder and answer with results
 * a test stored there. Blocks pass through Track and live until ReleaseTestMemory, after which a
 * FakeHost has to be built again.
 */
#include "tests/support/test_host.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "overlay/overlay.h"
#include "picker/picker.h"

namespace testhost {

HostRecorder Recorder;

namespace {
constexpr int MaxBlocks = 256;
void* Blocks[MaxBlocks];
int BlockCount;

// Aborts on a failed allocation and also when the table is full, so the 257th block since the last
// release ends the run.
void* Track(void* block) {
  if (block == nullptr || BlockCount == MaxBlocks) {
    std::fprintf(stderr, "test host: out of test memory\n");
    std::abort();
  }
  Blocks[BlockCount++] = block;
  return block;
}

int32_t __cdecl FakeSelect(uint32_t buttons, int32_t owner, int32_t* column, int32_t* row,
                           int32_t player) {
  Recorder.selectCalls++;
  Recorder.lastSelect = SelectCall{buttons, owner, column, row, player};
  return Recorder.selectResult;
}

// The count goes on after the array is full, so soundCalls can exceed the number of entries stored
// in sounds.
void __cdecl FakeSound(uint32_t context, int32_t group, uint32_t number, uint32_t zero) {
  if (Recorder.soundCalls < MaxRecordedCalls) Recorder.sounds[Recorder.soundCalls] = SoundCall{context, group, number, zero};
  Recorder.soundCalls++;
}

uint32_t __cdecl FakePlacement(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f) {
  Recorder.placementCalls++;
  Recorder.lastPlacement = PlacementCall{{a, b, c, d, e, f}};
  return Recorder.placementResult;
}

uint32_t __cdecl FakeFrame() {
  Recorder.frameCalls++;
  return Recorder.frameResult;
}

// Handles 0 to 3 have a settable answer; a handle of 4 or more gets 0, as a failed lookup.
uint32_t __cdecl FakeSurfaceLookup(uint32_t handle, uint32_t) {
  if (Recorder.lookupCalls < MaxRecordedCalls) Recorder.lookupHandles[Recorder.lookupCalls] = handle;
  Recorder.lookupCalls++;
  return handle < 4 ? Recorder.lookupResultFor[handle] : 0;
}
}  // namespace

// The range runs from 0x401000 up to 0x4C0000. VirtualProtect fails unless all its pages are
// committed, and without write access the jumps could not be planted.
void PrepareHostImage() {
  DWORD old;
  if (!VirtualProtect(reinterpret_cast<void*>(0x401000), 0xBF000, PAGE_EXECUTE_READWRITE, &old)) {
    std::fprintf(stderr, "test host: the host image range is not ours\n");
    std::abort();
  }
}

void InstallJump(uint32_t address, const void* target) {
  uint8_t* site = reinterpret_cast<uint8_t*>(address);
  // The displacement counts from the end of the five-byte jump: from 0x401000 to 0x402000 it is
  // 0xFFB. A target below the site wraps around, which the processor undoes when it adds.
  uint32_t rel = Address(target) - (address + 5);
  site[0] = 0xE9;
  std::memcpy(site + 1, &rel, 4);
  FlushInstructionCache(GetCurrentProcess(), site, 5);
}

void* NoAccessPage() {
  return Track(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_NOACCESS));
}

// The first access raises the guard exception and clears the guard, so a second access succeeds; a
// test needs a fresh page for each probe.
void* GuardPage() {
  return Track(VirtualAlloc(nullptr, 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE | PAGE_GUARD));
}

void* ReservedRange() { return Track(VirtualAlloc(nullptr, 65536, MEM_RESERVE, PAGE_READWRITE)); }

// Rounds up to whole pages and adds one without access. For 100 bytes the result is base + 3996,
// so the byte at index 100 faults. The result is not the base VirtualFree needs; Track keeps that.
uint8_t* BytesBeforeNoAccess(uint32_t size) {
  uint32_t pages = (size + 4095) / 4096;
  uint8_t* base = static_cast<uint8_t*>(
      Track(VirtualAlloc(nullptr, (pages + 1) * 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)));
  DWORD old;
  VirtualProtect(base + pages * 4096, 4096, PAGE_NOACCESS, &old);
  return base + pages * 4096 - size;
}

// VirtualAlloc hands out zeroed memory, so a field that Build leaves alone reads as 0.
uint8_t* CommittedBlock(uint32_t size) {
  return static_cast<uint8_t*>(Track(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE)));
}

void ReleaseTestMemory() {
  for (int i = 0; i < BlockCount; ++i) VirtualFree(Blocks[i], 0, MEM_RELEASE);
  BlockCount = 0;
}

void FakeHost::Build(int32_t count) {
  characterCount = count;
  main = CommittedBlock(0xc000);
  // The extra byte keeps the size above zero for a count of 0, where VirtualAlloc would fail and
  // Track abort.
  characters = CommittedBlock(static_cast<uint32_t>(count) * CharacterField::Size + 1);
  grid = CommittedBlock(8 * 4 * GridField::CellSize);
  layout = CommittedBlock(4096);

  Word(main, MainField::CharacterRecords) = Address(characters);
  Word(main, MainField::CharacterCount) = static_cast<uint32_t>(count);
  Word(main, MainField::SoundContext) = 0x5000;
  for (int32_t i = 0; i < count; ++i) SetPresentMask(i, 0xfff);
  for (int32_t r = 0; r < 4; ++r) {
    for (int32_t c = 0; c < 8; ++c) {
      int32_t index = r * 8 + c;
      // Cells past the last character hold -1: with 10 characters, row 1 has characters in columns
      // 0 and 1 and is empty from column 2 on.
      Word(Cell(c, r), GridField::CharacterIndex) = static_cast<uint32_t>(index < count ? index : -1);
      Word(Cell(c, r), GridField::PlacementKey) = 0x1000 + static_cast<uint32_t>(index);
    }
  }
  // No two of the layout values are equal, so code that reads the wrong field gets a different
  // number.
  Word(layout, LayoutField::OriginX) = 10;
  Word(layout, LayoutField::OriginY) = 20;
  Word(layout, LayoutField::Spacing) = 4;
  Word(layout, LayoutField::CellWidth) = 40;
  Word(layout, LayoutField::CellHeight) = 30;
  Word(layout, LayoutField::SoundGroup) = 7;
  Word(layout, LayoutField::SoundGroup + 4) = 8;
  Word(layout, LayoutField::SoundNumber) = 70;
  Word(layout, LayoutField::SoundNumber + 4) = 80;

  SetHostWord(HostAddress::GridColumns, 8);
  SetHostWord(HostAddress::GridCells, Address(grid));
  SetHostWord(HostAddress::SelectLayout, Address(layout));
  SetHostWord(HostAddress::MainObject, Address(main));
  SetHostWord(HostAddress::GameWidth, 320);
  SetHostWord(HostAddress::GameHeight, 240);

  InstallJump(HostAddress::SelectRoutine, reinterpret_cast<const void*>(&FakeSelect));
  InstallJump(HostAddress::SoundRoutine, reinterpret_cast<const void*>(&FakeSound));
  InstallJump(HostAddress::PlacementRoutine, reinterpret_cast<const void*>(&FakePlacement));
  InstallJump(HostAddress::FrameRoutine, reinterpret_cast<const void*>(&FakeFrame));
  InstallJump(HostAddress::SurfaceLookupRoutine, reinterpret_cast<const void*>(&FakeSurfaceLookup));
}

void FakeHost::SetCharacterFiles(int32_t index, const char* directory, const char* fileName) {
  uint8_t* record = Character(index);
  // Clearing first removes the tail of a longer earlier name. Directory must stay below 0x400
  // bytes and fileName below 0x200 to keep a closing zero.
  std::memset(record + CharacterField::Directory, 0, 0x400);
  std::memset(record + CharacterField::DefinitionFile, 0, 0x200);
  std::memcpy(record + CharacterField::Directory, directory, std::strlen(directory));
  std::memcpy(record + CharacterField::DefinitionFile, fileName, std::strlen(fileName));
}

FakeBitmap MakeBitmap(int32_t width, int32_t height) {
  FakeBitmap b{};
  b.width = width;
  b.height = height;
  b.object = CommittedBlock(4096);
  b.driver = CommittedBlock(4096);
  b.record = CommittedBlock(SurfaceField::BitmapRows + 4 * static_cast<uint32_t>(height > 0 ? height : 1));
  // A width or height of zero or less counts as 1 for the allocation, while the record below keeps
  // the number as given.
  uint32_t pixelCount = static_cast<uint32_t>(width > 0 ? width : 1) * static_cast<uint32_t>(height > 0 ? height : 1);
  b.pixels = reinterpret_cast<uint16_t*>(CommittedBlock(pixelCount * 2));
  FakeHost::Word(b.object, SurfaceField::ObjectDepth) = 16;
  FakeHost::Word(b.object, SurfaceField::ObjectBitmap) = Address(b.record);
  FakeHost::Word(b.driver, 0) = 16;
  FakeHost::Word(b.record, SurfaceField::BitmapWidth) = static_cast<uint32_t>(width);
  FakeHost::Word(b.record, SurfaceField::BitmapHeight) = static_cast<uint32_t>(height);
  FakeHost::Word(b.record, SurfaceField::BitmapDriver) = Address(b.driver);
  for (int32_t y = 0; y < height; ++y) {
    FakeHost::Word(b.record, SurfaceField::BitmapRows + 4 * static_cast<uint32_t>(y)) = Address(b.pixels + y * width);
  }
  return b;
}

// The handle must be below 4, or FakeSurfaceLookup answers 0 for it. Call this after
// ResetPluginState, which wipes the lookup answers.
void AttachSurface(FakeHost& host, uint32_t slot, uint32_t handle, const FakeBitmap& bitmap) {
  FakeHost::Word(host.main, slot) = handle;
  Recorder.lookupResultFor[handle] = Address(bitmap.object);
}

void ResetPluginState() {
  std::memset(PickerStates, 0, sizeof PickerStates);
  std::memset(TakenPalettes, 0, sizeof TakenPalettes);
  KeyEdges = 0;
  KeyHeld = 0;
  std::memset(LastNavTick, 0, sizeof LastNavTick);
  std::memset(LastNavDirection, 0, sizeof LastNavDirection);
  std::memset(CellPositions, 0, sizeof CellPositions);
  CellPositionsUsed = 0;
  std::memset(&Recorder, 0, sizeof Recorder);
  std::memset(RingMaskCache, 0, sizeof RingMaskCache);
  // Has to follow the clearing of Recorder, which would set it back to 0.
  Recorder.selectResult = -1;
  fakeinput::Reset();
}

}  // namespace testhost

namespace fakeinput {
uint32_t Now;
int Foreground;
bool KeyDown[256];
void Reset() {
  // Starts well past the zeroes ResetPluginState leaves in LastNavTick.
  Now = 100000;
  Foreground = 1;
  std::memset(KeyDown, 0, sizeof KeyDown);
}
}  // namespace fakeinput

// The seams: the plug-in's clock and keyboard, as the tests set them.
uint32_t PlatformTickCount() { return fakeinput::Now; }
int PlatformForegroundIsOurs() { return fakeinput::Foreground; }
// Sets the high bit alone, as Windows reports a held key; codes outside 0 to 255 read as up.
int16_t PlatformKeyState(int virtualKey) {
  return (virtualKey >= 0 && virtualKey < 256 && fakeinput::KeyDown[virtualKey]) ? int16_t(-32768) : int16_t(0);
}
