// The host game as the plug-in sees it: fixed addresses of its routines and
// global words, byte offsets inside its records, the guarded ways to reach
// them, and the few operating-system services the plug-in uses.
//
// Everything outside this folder works on plain values and on pointers that
// these functions hand out; no other folder names a host address or a Win32 call.
#pragma once

#include <cstdint>

// ---------------------------------------------------------------------------
// Host routines (32-bit stack arguments, caller removes them, unless noted).
namespace HostAddress {
constexpr uint32_t SelectRoutine = 0x410a40;      // buttons, owner, &column, &row, player -> palette
constexpr uint32_t PlacementRoutine = 0x450450;   // key, word, x, y, f, f (floats) -> word
constexpr uint32_t FrameRoutine = 0x4174e0;       // () -> word
constexpr uint32_t PaletteRoutine = 0x412e20;     // palette index
constexpr uint32_t ResetRoutine = 0x413030;       // object in ECX, pops its own arguments
constexpr uint32_t SurfaceLookupRoutine = 0x44eeb0;  // handle, 0 -> surface object
constexpr uint32_t SoundRoutine = 0x44e2d0;       // context, group, number, 0

// Call sites the plug-in rewrites, and the compare whose limit it raises.
constexpr uint32_t SelectCallSite = 0x40f03b;
constexpr uint32_t FrameCallSite = 0x4107cb;
constexpr uint32_t PlacementCallSite = 0x40ff6e;
constexpr uint32_t PaletteCallSites[4] = {0x40f600, 0x4124bb, 0x412a1d, 0x42bf0b};
constexpr uint32_t ResetCallSite = 0x42cb0d;
constexpr uint32_t PaletteLimitCompare = 0x43c2a9;  // 83 FE 0C: cmp esi, 12

// Host global words.
constexpr uint32_t GridColumns = 0x4b54c4;   // int32 column count of the select grid
constexpr uint32_t GridCells = 0x4b54c8;     // pointer to cells, GridCellSize bytes each
constexpr uint32_t SelectLayout = 0x4b54cc;  // pointer to the select screen layout record
constexpr uint32_t MainObject = 0x4b5b4c;    // pointer to the host main object
constexpr uint32_t GameHeight = 0x4b6c24;    // int32 game screen height
constexpr uint32_t GameWidth = 0x4b6c5c;     // int32 game screen width
}  // namespace HostAddress

// The rel32 of a near call E8 rel32 at `site` that lands on `target`.
constexpr uint32_t Rel32(uint32_t site, uint32_t target) { return target - (site + 5); }
constexpr uint8_t CallOpcode = 0xE8;
constexpr uint32_t CallLength = 5;
constexpr uint8_t CompareLimitBytes[3] = {0x83, 0xFE, 0x0C};  // cmp esi, 12
constexpr uint32_t CompareImmediateOffset = 2;
constexpr uint8_t RaisedCompareLimit = 0x60;  // 96, the immediate's new value

// The nine places the plug-in changes, in the order it checks them, and what
// this build of the game holds there: E8 and the rel32 of a call to `target`,
// or, for the one place without a target, 83 FE 0C. The plug-in, the
// launcher and the demo all read this one table.
struct HostPatchSite {
  uint32_t site;
  uint32_t target;   // the routine the game calls there; 0: the compare
  uint32_t hostRel;  // a call's rel32 as the game's bytes hold it
  const char* name;  // as people are told of it
};
constexpr int HostPatchSiteCount = 9;
constexpr HostPatchSite HostPatchSites[HostPatchSiteCount] = {
    //  site                              host routine                    E8 rel32
    {HostAddress::SelectCallSite,      HostAddress::SelectRoutine,    0x00001A00, "select call"},
    {HostAddress::FrameCallSite,       HostAddress::FrameRoutine,     0x00006D10, "frame call"},
    {HostAddress::PlacementCallSite,   HostAddress::PlacementRoutine, 0x000404DD, "placement call"},
    {HostAddress::PaletteCallSites[0], HostAddress::PaletteRoutine,   0x0000381B, "palette call 1"},
    {HostAddress::PaletteCallSites[1], HostAddress::PaletteRoutine,   0x00000960, "palette call 2"},
    {HostAddress::PaletteCallSites[2], HostAddress::PaletteRoutine,   0x000003FE, "palette call 3"},
    {HostAddress::PaletteCallSites[3], HostAddress::PaletteRoutine,   0xFFFE6F10, "palette call 4"},
    {HostAddress::ResetCallSite,       HostAddress::ResetRoutine,     0xFFFE651E, "reset call"},
    {HostAddress::PaletteLimitCompare, 0,                             0,          "palette limit compare"},
};

// The rel32 values are the game's own bytes; they must agree with the
// addresses they connect, or the table describes some other build.
constexpr bool HostRelsAgree() {
  for (const HostPatchSite& s : HostPatchSites) {
    if (s.target != 0 && Rel32(s.site, s.target) != s.hostRel) return false;
  }
  return true;
}
static_assert(HostRelsAgree(), "a call's rel32 does not connect its site with its routine");

// The bytes at `site` before any change, written to `out`; returns their count (5 or 3).
constexpr int HostPatchSiteBytes(const HostPatchSite& site, uint8_t out[5]) {
  if (site.target == 0) {
    for (int i = 0; i < 3; ++i) out[i] = CompareLimitBytes[i];
    return 3;
  }
  out[0] = CallOpcode;
  for (int i = 0; i < 4; ++i) out[1 + i] = static_cast<uint8_t>(site.hostRel >> (8 * i));
  return static_cast<int>(CallLength);
}

// The host's per-player button word, as its select routine receives it.
namespace HostButton {
constexpr uint32_t Up = 0x001;
constexpr uint32_t Right = 0x002;
constexpr uint32_t Down = 0x004;
constexpr uint32_t Left = 0x008;
constexpr uint32_t A = 0x010;  // the three attack buttons
constexpr uint32_t B = 0x020;
constexpr uint32_t C = 0x040;
constexpr uint32_t Cancel = 0x080;
constexpr uint32_t PageBack = 0x100;
constexpr uint32_t PageForward = 0x200;
constexpr uint32_t LockOnly = 0x400;  // means nothing to the picker, but holds its confirm lock
constexpr uint32_t Attack = A | B | C;
constexpr uint32_t AllBits = 0xffff;  // every bit the host sets
}  // namespace HostButton

// Host main object: byte offsets of the fields the plug-in reads.
namespace MainField {
constexpr uint32_t CharacterRecords = 0xcd0;  // pointer to the character record array
constexpr uint32_t CharacterCount = 0xcd4;    // int32
constexpr uint32_t SurfaceA = 0x5cc4;         // surface handles; the offset names the surface slot
constexpr uint32_t SurfaceB = 0x5ccc;
constexpr uint32_t SurfaceC = 0x5cd0;
constexpr uint32_t SoundContext = 0xa8f0;     // 0 = none
constexpr uint32_t SurfaceChoice = 0xbd50;    // non-zero: SurfaceA is the current surface
constexpr uint32_t CharacterLookupSpan = 0xd00;  // readable span required by HostCharacter
constexpr uint32_t SoundSpan = 0xa900;           // readable span required by PlayCursorSound
constexpr uint32_t SurfaceSpan = 0xbd60;         // readable span required by the surface chain
// The most of the object any reader needs: what a stand-in must provide.
constexpr uint32_t Span = SurfaceSpan > SoundSpan ? (SurfaceSpan > CharacterLookupSpan ? SurfaceSpan : CharacterLookupSpan)
                                                  : (SoundSpan > CharacterLookupSpan ? SoundSpan : CharacterLookupSpan);
}  // namespace MainField

// Host character record (0xe30 bytes each, contiguous).
namespace CharacterField {
constexpr uint32_t Size = 0xe30;
constexpr uint32_t DefinitionFile = 0x20c;  // zero-terminated, relative to Directory
constexpr uint32_t Directory = 0x40c;       // zero-terminated, may be empty
constexpr uint32_t PresentMask = 0xa14;     // low 12 bits: host palettes 0-11 exist
constexpr uint32_t UsedMask = 0xe2c;        // low 12 bits: host palettes taken
// The room of each name, to the next field: what a stand-in may fill.
constexpr uint32_t DefinitionFileRoom = Directory - DefinitionFile;
constexpr uint32_t DirectoryRoom = PresentMask - Directory;
}  // namespace CharacterField

// Select grid cell (1080 bytes, row-major) and the select layout record.
namespace GridField {
constexpr uint32_t CellSize = 1080;
constexpr uint32_t CharacterIndex = 0;      // int32, negative: empty cell
constexpr uint32_t PlacementKey = 0x434;    // key the cell's graphic is placed under
}  // namespace GridField

namespace LayoutField {
constexpr uint32_t OriginX = 0x208;
constexpr uint32_t OriginY = 0x20c;
constexpr uint32_t Spacing = 0x218;
constexpr uint32_t CellWidth = 0x21c;
constexpr uint32_t CellHeight = 0x220;
constexpr uint32_t RecordedOffsetX = 0x238;
constexpr uint32_t RecordedOffsetY = 0x23c;
constexpr uint32_t SoundGroup = 0x294;      // + 4 * player, int32, negative: silent
constexpr uint32_t SoundNumber = 0x29c;     // + 4 * player
constexpr uint32_t PlacementSpan = 768;     // readable span required by PlaceRing
constexpr uint32_t SoundSpan = 0x2a4;       // covers player 1's sound number
constexpr uint32_t Span = PlacementSpan > SoundSpan ? PlacementSpan : SoundSpan;
}  // namespace LayoutField

// Surface object and host bitmap record (the graphics library's 32-bit layout).
namespace SurfaceField {
constexpr uint32_t ObjectSpan = 0x30;
constexpr uint32_t ObjectDepth = 0x10;      // must be 16
constexpr uint32_t ObjectBitmap = 0x24;     // address of the bitmap record
constexpr uint32_t BitmapSpan = 0x48;
constexpr uint32_t BitmapWidth = 0x00;
constexpr uint32_t BitmapHeight = 0x04;
constexpr uint32_t BitmapDriver = 0x1c;     // driver table; its first word is the depth
constexpr uint32_t BitmapRows = 0x40;       // row pointer table, height entries
}  // namespace SurfaceField

// ---------------------------------------------------------------------------
// Reading host memory.

// True when [address, address + length) lies in one committed region that is
// readable: not no-access, not a guard page. Only the region holding the first
// byte is consulted. A range that would wrap past 4 GiB is never readable.
int IsReadable(const void* address, uint32_t length);
int IsReadable(uint32_t address, uint32_t length);

// Within one frame's paint pass the plug-in asks about the same few host
// regions again and again: the main object before each of the four surface
// lookups, each bitmap's record for its row table, the pixels for the first
// and the last row. While a memo is open, IsReadable with the memo remembers
// the readable regions the system reported and answers from them; a
// region's answer is the same for every address in it. Nothing is
// remembered between passes, so a region the host frees between two frames
// is asked about afresh. The memo is the caller's (the frame's state).
constexpr int ReadableMemoSize = 16;  // more regions than a pass meets; a full memo just stops noting
struct ReadableRegion {
  uint64_t start, end;
};
struct ReadableMemoState {
  int32_t open;
  int32_t count;
  ReadableRegion regions[ReadableMemoSize];
};
void OpenReadableMemo(ReadableMemoState& memo);
void CloseReadableMemo(ReadableMemoState& memo);
int IsReadable(ReadableMemoState& memo, uint32_t address, uint32_t length);
// For the two IsReadable builds: whether an open memo holds a readable region
// covering [address, address + length), and noting one the system reported
// (a null memo holds nothing and notes nothing).
int ReadableMemoCovers(const ReadableMemoState* memo, uint64_t address, uint64_t length);
void ReadableMemoNote(ReadableMemoState* memo, uint64_t regionStart, uint64_t regionEnd);

// The host's fixed global words are part of its image and read directly.
uint32_t HostWord(uint32_t globalAddress);

// A 32-bit word inside a record that the caller has already found readable.
inline uint32_t RecordWord(uint32_t record, uint32_t offset) {
  return *reinterpret_cast<const volatile uint32_t*>(record + offset);
}
inline int32_t RecordInt(uint32_t record, uint32_t offset) {
  return static_cast<int32_t>(RecordWord(record, offset));
}

// The guarded lookup of host character `index`: the record's address, or 0.
uint32_t HostCharacter(int32_t index);

// ---------------------------------------------------------------------------
// Calling host routines at their fixed addresses.
int32_t CallHostSelect(uint32_t buttons, int32_t owner, int32_t* column, int32_t* row,
                       int32_t player);
uint32_t CallHostPlacement(uint32_t key, uint32_t word, uint32_t x, uint32_t y, uint32_t f5,
                           uint32_t f6);
uint32_t CallHostFrame();
uint32_t CallHostSurfaceLookup(uint32_t handle);
void CallHostSound(uint32_t context, int32_t group, uint32_t number);

// ---------------------------------------------------------------------------
// Platform services. The clock and the keyboard are the only ones that tests
// replace (they link their own definitions of the three functions below).

uint32_t PlatformTickCount();          // milliseconds, wraps after 49.7 days
int PlatformForegroundIsOurs();        // 1 when our process owns the foreground window
int16_t PlatformKeyState(int virtualKey);  // GetAsyncKeyState semantics

// 1 when something exists at `path` (file or folder).
int PlatformPathExists(const char* path);

// Opens `path` for reading and makes one read of at most `maxBytes`. Returns 0
// when the file cannot be opened or is not a file on a disk (a device, a
// pipe), bytesRead untouched; 1 otherwise with the count the read reported.
int ReadWholeFile(const char* path, void* buffer, uint32_t maxBytes, uint32_t* bytesRead);
// The same for a path in wide characters: a file of the plug-in's own
// folder, which may have any name.
int ReadWholeFileWide(const wchar_t* path, void* buffer, uint32_t maxBytes, uint32_t* bytesRead);
