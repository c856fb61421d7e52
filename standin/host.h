// A stand-in for the host game inside a test executable. The executable owns
// the host image range 0x401000-0x4BFFFF (see cmake/host-image.cmake); this
// fixture writes the host's global words there, builds the records they point
// to in memory of its own, and puts jumps to recording fakes at the host
// routines' addresses. Memory queries, files and string compares stay real.
#pragma once

#include <cstdint>
#include <cstring>

#include "host/host.h"
#include "standin/fake_input.h"
#include "standin/memory.h"

namespace testhost {

// Makes the host image range writable and executable. Called once by main.
void PrepareHostImage();

// Writes `E9 rel32` at `address` so that the host routine there runs `target`.
void InstallJump(uint32_t address, const void* target);

// Host global words, written directly into the image.
inline void SetHostWord(uint32_t address, uint32_t value) {
  *reinterpret_cast<volatile uint32_t*>(address) = value;
}
template <typename T>
uint32_t Address(T* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}


// --- the host records ----------------------------------------------------------
struct SelectCall {
  uint32_t buttons;
  int32_t owner;
  int32_t* column;
  int32_t* row;
  int32_t player;
};
struct SoundCall {
  uint32_t context;
  int32_t group;
  uint32_t number;
  uint32_t zero;
};
struct PlacementCall {
  uint32_t words[6];
};

constexpr int MaxRecordedCalls = 64;

// Everything a fake host routine records, and what it returns next.
struct HostRecorder {
  int32_t selectResult;  // what the select routine returns
  int selectCalls;
  SelectCall lastSelect;
  int soundCalls;
  SoundCall sounds[MaxRecordedCalls];
  int placementCalls;
  PlacementCall lastPlacement;
  uint32_t placementResult;
  int frameCalls;
  uint32_t frameResult;
  int lookupCalls;
  uint32_t lookupHandles[MaxRecordedCalls];
  uint32_t lookupResultFor[4];   // surface object for handles 1..3, by handle value
  uint8_t* clearOnLookup[4];     // per handle: a bitmap whose pixels a lookup clears first
  uint32_t clearBytes[4];
  int paletteCalls;
  int32_t lastPaletteIndex;
  int resetCalls;
  uint32_t resetObject;
  int32_t resetArguments[2];
};
extern HostRecorder Recorder;

// The host game in its usual state: a main object, `characterCount` character
// records (present mask 0xfff unless changed), a select grid of 8 columns x 4
// rows whose cell (c, r) holds character r * 8 + c (or -1 past the count), a
// select layout record with a 40 x 30 grid, and a sound context. The fakes
// are installed at the host routine addresses.
struct FakeHost {
  uint8_t* main;
  uint8_t* characters;
  uint8_t* grid;
  uint8_t* layout;
  int32_t characterCount;

  void Build(int32_t characterCount = 16);

  uint8_t* Character(int32_t index) { return characters + index * CharacterField::Size; }
  uint8_t* Cell(int32_t column, int32_t row) { return grid + (row * 8 + column) * GridField::CellSize; }
  void SetPresentMask(int32_t index, uint32_t mask) { Word(Character(index), CharacterField::PresentMask) = mask; }
  uint32_t UsedMask(int32_t index) { return Word(Character(index), CharacterField::UsedMask); }
  void SetCharacterFiles(int32_t index, const char* directory, const char* fileName);

  static uint32_t& Word(uint8_t* record, uint32_t offset) {
    return *reinterpret_cast<uint32_t*>(record + offset);
  }
};

// A host 16-bit bitmap: the surface object the lookup returns, the bitmap
// record in the graphics library's 32-bit layout, and its rows.
struct FakeBitmap {
  uint8_t* object;  // +0x10 depth word, +0x24 bitmap record
  uint8_t* record;  // width, height, driver table at +0x1c, row table from +0x40
  uint8_t* driver;
  uint16_t* pixels;
  int32_t width, height;
  uint16_t& At(int32_t x, int32_t y) { return pixels[y * width + x]; }
  void Fill(uint16_t value) { for (int32_t i = 0; i < width * height; ++i) pixels[i] = value; }
};
FakeBitmap MakeBitmap(int32_t width, int32_t height);
// A program's allocator as the host has one: small records side by side in
// one committed block, which the system sees as one region.
struct FakeHeap {
  uint8_t* block;
  uint32_t used, size;
};
FakeHeap MakeHeap(uint32_t size);
// A bitmap laid out as a program's heap lays it out: its surface object,
// record (with the row table) and driver table from `heap`, its pixels (more
// than a heap keeps in its own blocks) an allocation of their own.
FakeBitmap MakeHeapBitmap(FakeHeap& heap, int32_t width, int32_t height);
// Puts handle `handle` (1-3) at surface slot `slot` of the main object and
// makes the host lookup return the bitmap's surface object for it.
void AttachSurface(FakeHost& host, uint32_t slot, uint32_t handle, const FakeBitmap& bitmap);

// Registers seen at a call site just before its call, and by a host routine
// on entry (its ESP then points at the return address).
struct Registers {
  uint32_t esp, ecx, edx;
};
extern Registers AtSite;
extern Registers AtPaletteRoutine;
extern Registers AtResetRoutine;
constexpr uint32_t EcxMarker = 0xC1C2C3C4, EdxMarker = 0xD1D2D3D4;

// The host's code around the nine patch sites, exactly as the plug-in
// expects it, each call site inside a small thunk so a test can run the
// host's call there; and the palette and reset routines as register-recording
// stubs before their fakes. Returns nothing; see the thunk entries below.
void LayOutHostCode();

// Entry points of the thunks, typed as the host calls them.
using SelectThunk = int32_t(__cdecl*)(uint32_t, int32_t, int32_t*, int32_t*, int32_t);
using FrameThunk = uint32_t(__cdecl*)();
using PlacementThunk = uint32_t(__cdecl*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
using PaletteThunk = int32_t(__cdecl*)(int32_t);
// The object in ECX: a 32-bit x86 convention, which a native 64-bit build
// of these declarations has no use for (and would warn of in every file).
#if defined(__i386__)
using ResetThunk = int32_t(__attribute__((thiscall))*)(void*, int32_t, int32_t);
#else
using ResetThunk = int32_t (*)(void*, int32_t, int32_t);
#endif
using CompareThunk = int32_t(__cdecl*)(int32_t);  // runs cmp esi, limit: 1 when below
SelectThunk SelectSite();
FrameThunk FrameSite();
PlacementThunk PlacementSite();
PaletteThunk PaletteSite(int which);  // 0-3
ResetThunk ResetSite();
CompareThunk CompareSite();

// The bytes the nine sites hold before the plug-in changes them.
struct SiteBytes {
  uint32_t site;
  uint32_t length;
  uint8_t bytes[5];
};
extern const SiteBytes HostSites[9];
// Bit i set: site i of HostSites no longer holds the host's bytes.
uint32_t ChangedSites();

// Clears the recorder; the select routine then reports nothing (-1).
void ResetRecorder();

// Clears the layers' state of a unit test (tests/support/layers.h) as the
// plug-in is at load, the recorder and the clock and keyboard seams.
void ResetState();
// Clears the plug-in's one state record too, for tests of the whole plug-in.
void ResetPluginRecord();

}  // namespace testhost
