// The stand-in host's records and recording fakes, the same in both builds;
// how the fakes are reached (jumps at the host's addresses under Wine, the
// native host layer's table natively) is in test_host_win32.cpp and
// test_host_posix.cpp.
#include "standin/host.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "standin/host_fakes.h"

namespace testhost {

// Stands in for the host's routines and records. The fakes count their calls and keep arguments in
// the one global Recorder, and those with a result return what a test has put there.
// FakeHost::Build allocates the records, links them by 32-bit addresses and points the host's
// global words at them, so PrepareHostImage has to run first. The bitmap makers lay out surfaces
// that AttachSurface then makes reachable through FakeSurfaceLookup.
HostRecorder Recorder;

// Keeps the column and row pointers without reading or writing through them, so they stay usable
// only as long as the caller's variables do.
int32_t __cdecl FakeSelect(uint32_t buttons, int32_t owner, int32_t* column, int32_t* row,
                           int32_t player) {
  Recorder.selectCalls++;
  Recorder.lastSelect = SelectCall{buttons, owner, column, row, player};
  return Recorder.selectResult;
}

void __cdecl FakeSound(uint32_t context, int32_t group, uint32_t number, uint32_t zero) {
  // Calls past MaxRecordedCalls are still counted but not stored, so soundCalls can exceed the
  // number of valid entries in sounds.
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

uint32_t __cdecl FakeSurfaceLookup(uint32_t handle, uint32_t) {
  if (Recorder.lookupCalls < MaxRecordedCalls) Recorder.lookupHandles[Recorder.lookupCalls] = handle;
  Recorder.lookupCalls++;
  // Clearing happens before the result is returned, so the caller already finds the pixels zeroed.
  // Handles from 4 up have no table entry and get 0.
  if (handle < 4 && Recorder.clearOnLookup[handle] != nullptr) {
    std::memset(Recorder.clearOnLookup[handle], 0, Recorder.clearBytes[handle]);
  }
  return handle < 4 ? Recorder.lookupResultFor[handle] : 0;
}

void ResetRecorder() {
  // Works because the recorder holds only plain data. It also forgets every lookup result, so
  // surfaces have to be attached after a reset.
  std::memset(&Recorder, 0, sizeof Recorder);
  Recorder.selectResult = -1;
}

void FakeHost::Build(int32_t count) {
  characterCount = count;
  main = CommittedBlock(MainField::Span);
  // The extra byte keeps the size above zero for a count of 0, since the system's page calls
  // refuse an empty block.
  characters = CommittedBlock(static_cast<uint32_t>(count) * CharacterField::Size + 1);
  grid = CommittedBlock(8 * 4 * GridField::CellSize);
  layout = CommittedBlock(LayoutField::Span);

  Word(main, MainField::CharacterRecords) = Address(characters);
  Word(main, MainField::CharacterCount) = static_cast<uint32_t>(count);
  Word(main, MainField::SoundContext) = 0x5000;
  for (int32_t i = 0; i < count; ++i) SetPresentMask(i, 0xfff);
  for (int32_t r = 0; r < 4; ++r) {
    for (int32_t c = 0; c < 8; ++c) {
      int32_t index = r * 8 + c;
      // With 16 characters, cell (3, 1) has index 11 and key 0x100B, while cell (0, 2) has index
      // 16 and so holds -1, yet still gets key 0x1010.
      Word(Cell(c, r), GridField::CharacterIndex) = static_cast<uint32_t>(index < count ? index : -1);
      Word(Cell(c, r), GridField::PlacementKey) = 0x1000 + static_cast<uint32_t>(index);
    }
  }
  Word(layout, LayoutField::OriginX) = 10;
  Word(layout, LayoutField::OriginY) = 20;
  Word(layout, LayoutField::Spacing) = 4;
  Word(layout, LayoutField::CellWidth) = 40;
  Word(layout, LayoutField::CellHeight) = 30;
  // The group and number fields each hold two adjacent words with different values, so a recorded
  // sound shows which entry was read.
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

  InstallHostRoutines();
}

void FakeHost::SetCharacterFiles(int32_t index, const char* directory, const char* fileName) {
  uint8_t* record = Character(index);
  // The copies below leave out the terminator; the zeroed rest of the field supplies it, so each
  // string must be shorter than its room.
  std::memset(record + CharacterField::Directory, 0, CharacterField::DirectoryRoom);
  std::memset(record + CharacterField::DefinitionFile, 0, CharacterField::DefinitionFileRoom);
  std::memcpy(record + CharacterField::Directory, directory, std::strlen(directory));
  std::memcpy(record + CharacterField::DefinitionFile, fileName, std::strlen(fileName));
}

namespace {

// A heap too small for what a test lays out in it is the test's mistake:
// said, not left as a null record to crash on later.
uint8_t* Take(FakeHeap& heap, uint32_t bytes) {
  // Rounds up to a multiple of 16: with 20 bytes used, the next record starts at 32.
  const uint32_t at = (heap.used + 15) & ~15u;
  if (at + bytes > heap.size) {
    std::fprintf(stderr, "stand-in host: a heap of %u bytes has no room for %u more\n", heap.size, bytes);
    std::abort();
  }
  heap.used = at + bytes;
  return heap.block + at;
}

// Fills in the records of a bitmap whose blocks are in place.
FakeBitmap LayOut(FakeBitmap b, int32_t width, int32_t height) {
  b.width = width;
  b.height = height;
  FakeHost::Word(b.object, SurfaceField::ObjectDepth) = 16;
  FakeHost::Word(b.object, SurfaceField::ObjectBitmap) = Address(b.record);
  FakeHost::Word(b.driver, 0) = 16;
  FakeHost::Word(b.record, SurfaceField::BitmapWidth) = static_cast<uint32_t>(width);
  FakeHost::Word(b.record, SurfaceField::BitmapHeight) = static_cast<uint32_t>(height);
  FakeHost::Word(b.record, SurfaceField::BitmapDriver) = Address(b.driver);
  for (int32_t y = 0; y < height; ++y) {
    // Rows are packed without padding, and pixels counts in 16-bit units: at width 40, row 2
    // starts 160 bytes in.
    FakeHost::Word(b.record, SurfaceField::BitmapRows + 4 * static_cast<uint32_t>(y)) = Address(b.pixels + y * width);
  }
  return b;
}

// Counts at least one row, so the record has a row table entry even at height 0.
uint32_t RowTableBytes(int32_t height) {
  return SurfaceField::BitmapRows + 4 * static_cast<uint32_t>(height > 0 ? height : 1);
}
// Two bytes a pixel, with sizes below 1 taken as 1 so that the block is never empty: 0 x 0 gives 2
// bytes.
uint32_t PixelBytes(int32_t width, int32_t height) {
  return 2 * static_cast<uint32_t>(width > 0 ? width : 1) * static_cast<uint32_t>(height > 0 ? height : 1);
}

}  // namespace

FakeBitmap MakeBitmap(int32_t width, int32_t height) {
  FakeBitmap b{};
  b.object = CommittedBlock(SurfaceField::ObjectSpan);
  b.driver = CommittedBlock(4096);
  b.record = CommittedBlock(RowTableBytes(height));
  b.pixels = reinterpret_cast<uint16_t*>(CommittedBlock(PixelBytes(width, height)));
  return LayOut(b, width, height);
}

FakeHeap MakeHeap(uint32_t size) { return FakeHeap{CommittedBlock(size), 0, size}; }

FakeBitmap MakeHeapBitmap(FakeHeap& heap, int32_t width, int32_t height) {
  FakeBitmap b{};
  b.object = Take(heap, SurfaceField::ObjectSpan);
  // LayOut writes just the first word of the driver table, so 16 bytes are enough here.
  b.driver = Take(heap, 16);
  b.record = Take(heap, RowTableBytes(height));
  b.pixels = reinterpret_cast<uint16_t*>(CommittedBlock(PixelBytes(width, height)));
  return LayOut(b, width, height);
}

// The handle indexes a table of four, so it must be below 4. ResetRecorder undoes only the lookup
// half; the handle stays in the main object.
void AttachSurface(FakeHost& host, uint32_t slot, uint32_t handle, const FakeBitmap& bitmap) {
  FakeHost::Word(host.main, slot) = handle;
  Recorder.lookupResultFor[handle] = Address(bitmap.object);
}

}  // namespace testhost

