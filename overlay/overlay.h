// Overlay rendering: host bitmaps as drawable views, digit glyphs and discs,
// the ring's sector raster and its cache, and the painter of one player's ring.
//
// Only surface.cpp knows the host. The drawing code works on a SurfaceView
// over memory someone else owns and writes 16-bit RGB565 words, each pixel
// clipped on its own against the view. It knows nothing of pickers: what it
// paints arrives as plain values (RingPicture).
#pragma once

#include <cstdint>

#include "clockface/clockface.h"

// --- surface view ----------------------------------------------------------

struct SurfaceView {
  uint16_t** lines;  // the host bitmap's own row table; row 0 on top
  int32_t width;     // 64 .. 4096
  int32_t height;    // 64 .. 4096
  int32_t depth;     // always 16
};

// The host layer's memo of readable regions (host/host.h).
struct ReadableMemoState;

constexpr int32_t MinSurfaceSide = 64;
constexpr int32_t MaxSurfaceSide = 4096;
constexpr uint32_t SurfaceDepth = 16;

// Each asks IsReadable through `memo`, the paint pass's memo of readable
// regions (open or closed).
// The host bitmap record behind surface slot 0x5cc4, 0x5ccc or 0x5cd0 of the
// main object, not yet validated; 0 when the chain breaks before it.
uint32_t FindSurfaceBitmap(ReadableMemoState& memo, uint32_t surfaceSlot);
// Fills `view` and returns 1 when the bitmap record passes every test; 0 and
// `view` untouched otherwise.
int MakeSurfaceView(ReadableMemoState& memo, uint32_t bitmap, SurfaceView* view);
// Both: the bitmap record's address (the surface's identity), or 0.
uint32_t GetSurfaceView(ReadableMemoState& memo, uint32_t surfaceSlot, SurfaceView* view);

// --- digits and discs --------------------------------------------------------

// 3 x 5 cells per digit; bit 14 - (3 * row + column) lights a cell.
extern const uint16_t DigitGlyphs[10];

// Draws `number` (last three digits from 1000 up) centred on (x, y), cells of
// scale x scale pixels, with a one-pixel black shadow below-right that never
// covers a face. A scale of 0 or less, or a negative number, draws nothing.
void DrawNumber(const SurfaceView& view, int32_t x, int32_t y, int32_t number, int32_t scale, uint32_t colour);
// The box, inclusive, that DrawNumber with these arguments may paint, shadow
// included (saturated to 32 bits); false when it paints nothing.
bool NumberBox(int32_t x, int32_t y, int32_t number, int32_t scale, int32_t* left, int32_t* top, int32_t* right,
               int32_t* bottom);

// The columns DrawNumber with these arguments paints in row `row`, as
// inclusive spans (one a cell, in no order, overlapping where a shadow
// meets a face) written to `spans`; their count, or -1 when more than
// `room` would be.
int32_t NumberSpansInRow(int32_t x, int32_t y, int32_t number, int32_t scale, int32_t row, int32_t (*spans)[2],
                         int32_t room);

// Paints every pixel whose squared distance d2 from the centre satisfies
// innerRadius^2 <= d2 <= outerRadius^2; outerRadius < 0 paints nothing.
void FillRing(const SurfaceView& view, int32_t centerX, int32_t centerY, int32_t outerRadius, int32_t innerRadius,
              uint32_t colour);
// The columns FillRing with these arguments paints in row `row`: at most two
// inclusive spans, left first, written to `spans`; their count.
int32_t RingSpansInRow(int32_t centerX, int32_t centerY, int32_t outerRadius, int32_t innerRadius, int32_t row,
                       int32_t (*spans)[2]);

// --- sector geometry and the ring mask cache ---------------------------------

// Boundary line k lies between sector k - 1 and sector k: 1000 sin and 1000 cos
// of 30k - 15 degrees, measured clockwise from straight up (y grows downwards).
extern const int32_t EdgeSin[SlotsPerPage];
extern const int32_t EdgeCos[SlotsPerPage];

// Mask code of one raster pixel; 0: not part of the ring.
constexpr uint8_t MaskSector = 0x0F;      // sector 0-11
constexpr uint8_t MaskDivider = 0x10;     // within 0.7 px of its sector's boundary lines
constexpr uint8_t MaskCursorEdge = 0x20;  // rim of the cursor's region
constexpr uint8_t MaskOuterHalf = 0x40;   // d2 >= splitRadius^2
constexpr uint8_t MaskInside = 0x80;      // in its sector's band

constexpr int32_t MaxRingRadius = 200;
constexpr int32_t MaxRasterSide = 2 * MaxRingRadius + 3;  // 403

// Sector 0-11 of an offset from the ring's centre, with its distances (x 1000)
// from the sector's start and end boundary lines. The centre is sector 11.
int32_t SectorOf(int32_t dx, int32_t dy, int32_t* startDistance, int32_t* endDistance);

// A ring's radii: the one key of everything built for a ring (the raster's
// classification, its sectors' runs). Requires cursorInner <= inner <=
// outer <= cursorOuter; cursorOuter 0-200 fits the raster.
struct RingRadii {
  int32_t inner;
  int32_t outer;
  int32_t cursorOuter;  // also the raster's half-extent R
  int32_t cursorInner;
};
// Where each sector's inner half ends: the mean of inner and outer.
inline int32_t SplitRadius(const RingRadii& radii) {
  return static_cast<int32_t>((int64_t(radii.inner) + radii.outer) / 2);
}
inline bool SameRadii(const RingRadii& a, const RingRadii& b) {
  return a.inner == b.inner && a.outer == b.outer && a.cursorOuter == b.cursorOuter && a.cursorInner == b.cursorInner;
}

struct PainterCaches;  // painter_caches.h: its owner allocates it, only the overlay reads it

// The raster of `radii` with the cursor on `slot` (-1: none), row by row,
// (2R + 3)^2 codes, offset (dx, dy) at (dy + R + 1) * (2R + 3) + dx + R + 1;
// from the caches, built when missing. Valid until the next call. A
// cursorOuter outside 0-200 has no room in the raster: null, caches
// untouched.
const uint8_t* GetRingMask(PainterCaches& caches, const RingRadii& radii, int32_t slot);

// The same raster built from nothing, whatever the caches hold: for tests
// and the benchmark's measure of a whole build.
const uint8_t* BuildRingMask(PainterCaches& caches, const RingRadii& radii, int32_t slot);

// How many times the caches classified a ring's raster afresh: what tests
// and the benchmark see of the caches' one eviction rule.
uint32_t RingBuilds(const PainterCaches& caches);

// --- the painter ---------------------------------------------------------------

// One ring as the painter is told it: plain values, positions and sizes in
// game-screen pixels, the page's colours already chosen. The frame makes it
// once a frame from the player's picker; the painter paints it as it is and
// keeps it to know whether the next one looks the same.
struct RingPicture {
  int32_t ringX, ringY;     // centre
  int32_t ringSize;         // base size; below 6 counts as 6
  int32_t slot;             // cursor slot 0-11: its sector is enlarged and rimmed
  int32_t page;             // 0 .. pageCount - 1: numbers page * 12 + 1 on, the bright dot
  int32_t pageCount;        // 1 .. MaxPages; a dot per page when more than one
  uint32_t selectableMask;  // bit j: slot j in its colours with a white number, else dark
  int32_t player;           // 0: red inner ring, 1: blue
  // Slot j's two colours (inner half, outer half; RGB565) when selectable.
  uint16_t colours[SlotsPerPage][2];
};

// The colour of slot j when no swatches are loaded.
uint32_t DefaultSlotColour(int32_t slot);
// Gives `ring` the colours of its page: pairs page * 12 .. page * 12 + 11 of
// `swatches` (MaxPalettes pairs, RGB565 in the low 16 bits), or the default
// colours when `swatches` is null. A page outside 0 .. MaxPages - 1 takes
// the default colours too.
void SetRingColours(RingPicture& ring, const uint32_t (*swatches)[2]);

// What the painter works out from a picture and a view.
struct RingGeometry {
  int32_t gameWidth, gameHeight;
  int64_t centerX, centerY;  // 64-bit: a recorded ring position may lie far off any bitmap
  RingRadii radii;
  int32_t digitScale;
  int32_t dotSpacing, dotOffset;  // between page dots; from the centre down to their row
  int32_t drawable;  // 0: cursorOuterRadius is over 200 and nothing is painted
};

RingGeometry ComputeRingGeometry(const RingPicture& ring, int32_t viewWidth, int32_t viewHeight,
                                 int32_t hostGameWidth, int32_t hostGameHeight);

// Tells the painter how many more bitmaps will receive the pictures it is
// about to paint into this one (0: none, as for any caller that paints one
// bitmap); a new picture is then kept at once, to be copied into them.
void SetBitmapsToFollow(PainterCaches& caches, int32_t count);
// Tells the painter that the processor has SSE2 (1) or may not (0, the
// cleared record's answer): a kept picture is then copied sixteen bytes at
// a time in its own loop.
void SetWideMoves(PainterCaches& caches, int32_t wide);

// Paints one ring into `view` for a host game screen of the given size, with
// the painter's caches. The clipping contract is stated where it is defined
// (painter.cpp).
void PaintRing(PainterCaches& caches, const SurfaceView& view, const RingPicture& ring, int32_t hostGameWidth,
               int32_t hostGameHeight);

