// What the painter keeps between frames, laid out for its owner to allocate
// (the plug-in's one state record, a tool's, a test's): allocate, never
// read. Only overlay/ reads or writes these fields; everyone else hands the
// record to PaintRing and GetRingMask (overlay.h) and clears it whole.
//
// One eviction rule for everything kept: an entry is found by its key, and
// a key that has none takes the entry used longest ago. The keys: a ring's
// radii (SameRadii) for what is built for a ring, its radii and look for a
// finished picture.
#pragma once

#include <cstdint>

#include "overlay/overlay.h"

// The classification of the quarter dx >= 1, dy >= 0 of a ring's raster
// without any cursor (see ring_mask.cpp): every code of the raster, for any
// cursor slot, follows from it.
struct RingBase {
  int32_t hasCentre;                            // the centre pixel lies in the classified range
  int16_t quarterFrom[MaxRingRadius + 1];       // per row dy: classified columns from..to
  int16_t quarterTo[MaxRingRadius + 1];
  int16_t sectorRun[MaxRingRadius + 1][SlotsPerPage][2];  // per row dy and sector: its columns in the quarter
  int32_t sectorRows[SlotsPerPage][2];  // per sector: first and last row dy it reaches in the quarter
  uint8_t codes[(MaxRingRadius + 1) * (MaxRingRadius + 1)];  // row dy, column dx, R + 1 to a row
};

// The ring's sectors as runs of one code per row: the ring without a
// cursor, and the sector of each cursor slot as it is with the cursor
// there, found the first time the cursor comes to that slot. A picture's
// sectors are the plain runs with its cursor's sector over them, filled
// with its colours: a picture of other colours or another cursor slot
// needs no raster and no look-up a pixel.
constexpr int32_t MaxCodeRuns = 16384;
constexpr int32_t PlainPart = SlotsPerPage;  // parts 0-11: the cursor's sector on slot j
struct SectorRuns {
  int32_t used;                         // runs taken by the parts found so far
  int32_t found[SlotsPerPage + 1];      // part p's runs are known
  // Part p's runs of raster row r are [rowRuns[p][r], rowRuns[p][r + 1]).
  int32_t rowRuns[SlotsPerPage + 1][MaxRasterSide + 1];
  int16_t runs[MaxCodeRuns][2];  // first and last dx of each run
  uint8_t codes[MaxCodeRuns];    // each run's code
  // The plain ring's runs of each row joined into stretches, with the inner
  // ring's joined to them: where every picture of these radii paints in
  // that row, whatever its cursor, numbers and dots (JoinedKnown), worked
  // out with the plain runs. A row's count has InnerApart set where the
  // inner ring would make a third stretch and is left out; a plain ring of
  // more than two stretches in a row leaves them all unused (JoinedNone).
  int32_t joinedState;
  uint8_t joinedCount[MaxRasterSide];
  int16_t joined[MaxRasterSide][2][2];
  // The inner ring's own spans in each row, centred on the ring: none
  // (innerReach NoInnerSpan), [-reach, reach] (innerGap 0), or
  // [-reach, -gap] and [gap, reach]; for the rows where it stands apart.
  uint8_t innerReach[MaxRasterSide];
  uint8_t innerGap[MaxRasterSide];
};
constexpr uint8_t NoInnerSpan = 255;
static_assert(MaxRingRadius < NoInnerSpan, "an inner ring's reach must fit below NoInnerSpan");
enum : int32_t { JoinedUnknown = 0, JoinedKnown = 1, JoinedNone = 2 };
constexpr int32_t InnerApart = 0x80;

// Everything built for one ring's radii.
struct RingEntry {
  int32_t valid;
  RingRadii radii;
  uint32_t lastUsed;  // the caches' clock when it was last asked for
  int32_t classified;  // base holds the classification of these radii
  RingBase base;
  SectorRuns runs;
};

// As many rings as a frame paints bitmaps, shared by both players' rings.
constexpr int RingEntries = 3;

// The one raster of codes, for the radii and slot asked for last.
struct RingRaster {
  int32_t valid;
  RingRadii radii;
  int32_t slot;
  uint8_t codes[MaxRasterSide * MaxRasterSide];
};

// The painter's finished pictures: a ring composed once into runs of
// pixels of its own and copied run by run into each bitmap for as long as
// the picture stays the same. Kept by look (SameLook: radii, page, colours,
// cursor, player), so that the two players' rings in each of a frame's
// bitmaps, of whatever sizes, are each copied. A picture is kept only when
// it is asked for a second time, so that one that changes every frame never
// pays for keeping: a canvas first holds a picture painted once.
constexpr int CanvasEntries = 6;        // two players' rings in each of three bitmaps
constexpr int32_t MaxCanvasSide = 512;  // a picture's extent; a larger one is painted straight
// The runs and pixels of every composed picture, one after another in the
// order they were composed. When a new picture does not fit, the picture
// used longest ago gives way and the rest move down. A picture that does not
// fit alone is painted straight into each bitmap.
constexpr int32_t CanvasPoolRuns = 12288;
constexpr int32_t CanvasPoolPixels = 163840;
constexpr int32_t CanvasBandRows = 16;  // composed this many rows at a time
enum : int32_t { CanvasEmpty = 0, CanvasPainted = 1, CanvasComposed = 2 };
struct RingCanvas {
  int32_t state;
  uint32_t lastUsed;
  RingPicture picture;  // the picture, and the geometry it was drawn at
  RingGeometry geometry;
  int32_t left, top, width, height;  // composed: the extent as offsets from the ring's centre
  // Composed from a bitmap that cut the picture: it holds only what lay in
  // a bitmap of that size with the centre there, and serves only there.
  int32_t cut, cutX, cutY, cutWidth, cutHeight;
  int32_t runAt, runCount;           // its runs in the pool
  int32_t pixelAt, pixelCount;       // its pixels in the pool
  // Row r's runs are runs[runAt + rowRuns[r] .. runAt + rowRuns[r + 1]), its
  // first run's pixels start at pixels[pixelAt + rowPixels[r]].
  int32_t rowRuns[MaxCanvasSide + 1];
  int32_t rowPixels[MaxCanvasSide + 1];
};
struct CanvasPool {
  int32_t runsUsed, pixelsUsed;
  int16_t runs[CanvasPoolRuns][2];  // first and last canvas column of each run
  uint16_t pixels[CanvasPoolPixels];
  uint16_t band[CanvasBandRows * MaxCanvasSide];  // the rows being composed
};

struct PainterCaches {
  RingEntry rings[RingEntries];
  uint32_t clock;   // counts the requests, for each entry's lastUsed
  uint32_t builds;  // classifications made (RingBuilds)
  // Bitmaps still to receive this frame's pictures after the one being
  // painted, told by the frame (0 for any other caller): a new picture is
  // then kept at once, from the first bitmap it is painted into.
  int32_t bitmapsToFollow;
  // The processor has SSE2's sixteen-byte moves, told by the owner (0: it
  // has not said, and the copies take the C library's or runtime's copy).
  int32_t wideMoves;
  // The last picture kept from a bitmap, by its ring's radii: the room the
  // next one of those radii will likely take, made before it is started.
  RingRadii keptRadii;
  int32_t keptRuns, keptPixels;
  RingRaster raster;
  RingCanvas canvases[CanvasEntries];
  CanvasPool pool;
};

// The overlay's own: the entry of `radii`, taken by the eviction rule when
// there is none (its classification and runs then still to be made).
RingEntry& RingFor(PainterCaches& caches, const RingRadii& radii);
