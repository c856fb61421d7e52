// One ring painted into one view: sectors (from runs of the ring mask's
// codes), palette numbers, page dots, and the inner ring in the player's
// colour, in that order, each painting over what came before.
//
// A ring on the select screen looks the same for many frames in a row, so
// its picture is kept as runs of pixels of its own (a canvas,
// painter_caches.h, kept by look: each player's ring in each bitmap size)
// and each bitmap then receives the canvas's painted runs by copy, until
// anything the picture depends on changes. A picture asked for a second
// time is painted straight and its canvas copied out of the bitmap, at the
// columns each drawing step paints by its own rule; one painted from a
// whole mask is composed band by band over a colour it never paints. All
// ways draw with the same steps, so they give the same pixels by
// construction.
#include <cstddef>

#include "bytes/sixteens.h"
#include "overlay/overlay.h"
#include "overlay/painter_caches.h"

namespace {

constexpr uint16_t UnselectableColour = 0x2104;
constexpr uint16_t White = 0xFFFF;
constexpr uint16_t Black = 0x0000;
constexpr uint16_t Dim = 0x7BEF;
constexpr uint16_t PlayerColour[2] = {0xF800, 0x001F};  // red, blue
constexpr int32_t FallbackGameWidth = 320;
constexpr int32_t FallbackGameHeight = 240;
constexpr int32_t MinRingSize = 6;

int32_t ClampSide(int32_t value, int32_t fallback) {
  return value >= MinSurfaceSide && value <= MaxSurfaceSide ? value : fallback;
}

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

// Beyond this distance from the view nothing of a ring (radius <= 200, dots
// within a few thousand pixels) can reach it, and 32-bit positions are safe.
constexpr int64_t FarAway = int64_t(1) << 28;

int PlayerIndex(int32_t player) { return player == 1 ? 1 : 0; }

// Whether two pictures at their geometries have the same pixels about
// their centres (where the ring lies on the bitmap is not part of that).
bool SameLook(const RingPicture& a, const RingGeometry& ga, const RingPicture& b, const RingGeometry& gb) {
  if (!SameRadii(ga.radii, gb.radii) || ga.digitScale != gb.digitScale || ga.dotSpacing != gb.dotSpacing ||
      ga.dotOffset != gb.dotOffset) {
    return false;
  }
  if (a.slot != b.slot || a.page != b.page || a.pageCount != b.pageCount ||
      (a.selectableMask & 0xfffu) != (b.selectableMask & 0xfffu) || PlayerIndex(a.player) != PlayerIndex(b.player)) {
    return false;
  }
  for (int32_t j = 0; j < SlotsPerPage; ++j) {
    if (a.colours[j][0] != b.colours[j][0] || a.colours[j][1] != b.colours[j][1]) return false;
  }
  return true;
}

// Slot j's colours as painted: its own when selectable, else dark.
struct SlotPairs {
  uint16_t pairs[SlotsPerPage][2];
};
SlotPairs PairsOf(const RingPicture& ring) {
  SlotPairs p;
  for (int32_t j = 0; j < SlotsPerPage; ++j) {
    const bool selectable = ((ring.selectableMask >> j) & 1) != 0;
    p.pairs[j][0] = selectable ? ring.colours[j][0] : UnselectableColour;
    p.pairs[j][1] = selectable ? ring.colours[j][1] : UnselectableColour;
  }
  return p;
}

// The number of slot j: value, offset from the centre, cell size, colour.
struct NumberPlace {
  int32_t number, dx, dy, scale;
  uint16_t colour;
};
NumberPlace PlaceNumber(const RingPicture& ring, const RingGeometry& g, int32_t j) {
  const int32_t number = ring.page * SlotsPerPage + j + 1;
  const int32_t scale = number >= 10 && g.digitScale > 1 ? g.digitScale - 1 : g.digitScale;
  const bool selectable = ((ring.selectableMask >> j) & 1) != 0;
  const int32_t split = SplitRadius(g.radii);
  return NumberPlace{number, RingSin[j] * split / 1000, -(RingCos[j] * split / 1000), scale, selectable ? White : Dim};
}

// Dot i of the page row: its centre's offset from the ring's centre and its radius.
struct DotPlace {
  int32_t dx, dy, radius;
  uint16_t colour;
};
DotPlace PlaceDot(const RingPicture& ring, const RingGeometry& g, int32_t i) {
  const bool current = i == ring.page;
  return DotPlace{((2 * i - ring.pageCount + 1) * g.dotSpacing) / 2, g.dotOffset,
                  current ? g.digitScale + 1 : g.digitScale, current ? White : Dim};
}

int32_t DotCount(const RingPicture& ring) {
  return ring.pageCount > 1 ? (ring.pageCount < MaxPages ? ring.pageCount : MaxPages) : 0;
}

uint16_t CodeColour(uint8_t code, const SlotPairs& p) {
  if (code & MaskCursorEdge) return White;
  if (code & MaskDivider) return Black;
  const int sector = code & MaskSector;
  return sector < SlotsPerPage ? p.pairs[sector][(code & MaskOuterHalf) ? 1 : 0] : Black;
}

// A code as it is painted: the codes CodeColour gives a fixed colour share
// one code each, the rest are kept as they are.
uint8_t PaintedCode(uint8_t code) {
  if (code & MaskCursorEdge) return MaskInside | MaskCursorEdge;
  if (code & MaskDivider) return MaskInside | MaskDivider;
  return code;
}

struct CodeColours {
  uint16_t of[256];
};
CodeColours ColoursOfCodes(const SlotPairs& p) {
  CodeColours c;
  for (int code = 0; code < 256; ++code) c.of[code] = CodeColour(static_cast<uint8_t>(code), p);
  return c;
}

// Step 4, the sectors, straight into `view` with the centre at (cx, cy),
// every pixel clipped on its own.
void PaintSectors(const SurfaceView& view, int32_t cx, int32_t cy, const RingGeometry& g, const CodeColours& colour,
                  const uint8_t* codes) {
  const int32_t R = g.radii.cursorOuter, side = 2 * R + 3;
  const int32_t dyFrom = -cy > -R - 1 ? -cy : -R - 1, dyTo = view.height - 1 - cy < R + 1 ? view.height - 1 - cy : R + 1;
  const int32_t dxFrom = -cx > -R - 1 ? -cx : -R - 1, dxTo = view.width - 1 - cx < R + 1 ? view.width - 1 - cx : R + 1;
  for (int32_t dy = dyFrom; dy <= dyTo; ++dy) {
    const uint8_t* codeRow = codes + (dy + R + 1) * side + (R + 1);
    uint16_t* row = view.lines[cy + dy];
    for (int32_t dx = dxFrom; dx <= dxTo; ++dx) {
      if (codeRow[dx] != 0) row[cx + dx] = colour.of[codeRow[dx]];
    }
  }
}

// A row of `count` pixels of one colour, four at a time; from four pixels
// on, the last four are written whole (over what the loop already wrote)
// instead of one by one.
inline void FillRun(uint16_t* __restrict to, int32_t count, uint16_t colour) {
  const uint64_t four = colour * 0x0001000100010001ull;
  if (count < 4) {
    for (; count > 0; --count) *to++ = colour;
    return;
  }
  uint16_t* const last = to + count - 4;
  for (; to < last; to += 4) __builtin_memcpy(to, &four, 8);
  __builtin_memcpy(last, &four, 8);
}

// Copies a run of pixels: the compiler's copy, which in the plug-in is the
// runtime's own (plugin/runtime.cpp) and elsewhere the C library's.
inline void CopyRun(uint16_t* __restrict to, const uint16_t* __restrict from, int32_t count) {
  __builtin_memcpy(to, from, static_cast<size_t>(count) * 2);
}

struct CallCopy {
  __attribute__((always_inline)) static void Run(uint16_t* __restrict to, const uint16_t* __restrict from,
                                                  int32_t count) {
    CopyRun(to, from, count);
  }
};

// Sixteen bytes at a time, in the copying loop itself: a kept picture's
// runs are short (tens of pixels), and a call a run is much of their cost.
// Only inside a function built for SSE2 (CopyCanvasWide, ComposeFromViewWide).
struct SixteenCopy {
  __attribute__((always_inline)) static void Run(uint16_t* __restrict to, const uint16_t* __restrict from,
                                                  int32_t count) {
    if (count < 8) {
      for (int32_t i = 0; i < count; ++i) {
        to[i] = from[i];
        // Keeps the compiler from making the loop the very call it replaces.
        __asm__ __volatile__("");
      }
      return;
    }
    CopyBySixteens(reinterpret_cast<uint8_t*>(to), reinterpret_cast<const uint8_t*>(from),
                   static_cast<size_t>(count) * 2);
  }
};

// The offsets along one axis (from, to) that can hold a pixel of `sector`:
// its wedge, 30 degrees around the slot's direction, out to R + 1, one pixel
// to spare on each side. `edge` is the table of the wedge's boundaries along
// that axis (EdgeCos for rows, as dy = -r cos; EdgeSin for columns, as
// dx = r sin, with `sign` -1); the extremes lie at a boundary, or at the
// axis itself where the wedge holds it (sector `across`, and the one
// opposite).
struct Span {
  int32_t from, to;
};
Span SectorSpan(const int32_t* edge, int32_t sign, int32_t across, int32_t sector, int32_t R) {
  const int32_t a = sign * edge[sector], b = sign * edge[(sector + 1) % SlotsPerPage];
  const int32_t highest = sector == across ? 1000 : a > b ? a : b;
  const int32_t lowest = sector == (across + SlotsPerPage / 2) % SlotsPerPage ? -1000 : a < b ? a : b;
  const int32_t up = highest > 0 ? ((R + 1) * highest + 999) / 1000 : 0;
  const int32_t down = lowest < 0 ? ((R + 1) * -lowest + 999) / 1000 : 0;
  return Span{-up - 1 < -R - 1 ? -R - 1 : -up - 1, down + 1 > R + 1 ? R + 1 : down + 1};
}

// Finds part `part` of the sectors' runs in the mask `codes`: for PlainPart
// every code of a mask without cursor, for slot j only the codes of sector j
// in the mask with the cursor on j (found in the rows and columns its wedge
// can reach). Appended after the parts already found; false (and the part
// left unknown) when the room is full.
bool FindPart(SectorRuns& runs, int32_t R, int32_t part, const uint8_t* codes) {
  const int32_t side = 2 * R + 3;
  Span rows{-R - 1, R + 1}, columns{-R - 1, R + 1};
  if (part != PlainPart) {
    rows = SectorSpan(EdgeCos, 1, 0, part, R);                            // dy = -r cos: most upward at sector 0
    columns = SectorSpan(EdgeSin, -1, SlotsPerPage / 4 * 3, part, R);  // dx = r sin: leftmost at 9
  }
  const int32_t rowFrom = rows.from, rowTo = rows.to;
  const int32_t xFrom = columns.from + R + 1, xEnd = columns.to + R + 2;
  const uint8_t mine = static_cast<uint8_t>(MaskInside | part), which = MaskInside | MaskSector;
  int32_t* rowRuns = runs.rowRuns[part];
  int32_t count = runs.used;
  for (int32_t y = 0; y < side; ++y) {
    rowRuns[y] = count;
    if (y - R - 1 < rowFrom || y - R - 1 > rowTo) continue;
    const uint8_t* row = codes + y * side;
    for (int32_t x = xFrom; x < xEnd;) {
      // Most of a row is outside the ring: eight codes at a time.
      while (x + 8 <= xEnd) {
        uint64_t eight;
        __builtin_memcpy(&eight, row + x, 8);
        if (eight != 0) break;
        x += 8;
      }
      while (x < xEnd && row[x] == 0) ++x;
      if (x == xEnd) break;
      const uint8_t code = row[x];
      const bool kept = part == PlainPart || (code & which) == mine;
      if (kept && count == MaxCodeRuns) return false;
      const int32_t from = x;
      const uint64_t same = code * 0x0101010101010101ull;
      while (x + 8 <= xEnd) {
        uint64_t eight;
        __builtin_memcpy(&eight, row + x, 8);
        if (eight != same) break;
        x += 8;
      }
      while (x < xEnd && row[x] == code) ++x;
      if (!kept) continue;
      // Codes that paint one colour whatever the picture's colours are (any
      // rim white, any divider black) become one code, so that where the
      // dividers of two sectors meet one run is filled, not two.
      const uint8_t painted = PaintedCode(code);
      if (count > rowRuns[y] && runs.codes[count - 1] == painted && runs.runs[count - 1][1] == from - R - 2) {
        runs.runs[count - 1][1] = static_cast<int16_t>(x - 1 - R - 1);
        continue;
      }
      runs.runs[count][0] = static_cast<int16_t>(from - R - 1);
      runs.runs[count][1] = static_cast<int16_t>(x - 1 - R - 1);
      runs.codes[count] = painted;
      ++count;
    }
  }
  rowRuns[side] = count;
  runs.used = count;
  runs.found[part] = 1;
  return true;
}

void JoinPlainRows(SectorRuns& runs, const RingRadii& radii);

// Where a picture's sectors come from: the plain runs with the cursor
// slot's runs over them, or (when the runs have no room, or for a tiny ring
// whose cursor does not cover its sector's ordinary pixels) a whole mask.
struct SectorSource {
  const SectorRuns* runs;
  int32_t cursorPart;  // -1: no cursor sector over the plain runs
  const uint8_t* codes;
};

// The sectors of `ring` at geometry `g`, from the caches or found afresh.
// The cursor's band holds every pixel of the ordinary band, so its sector's
// runs cover all the plain runs have of that sector, and the other sectors'
// codes do not depend on the cursor. (A tiny ring whose cursor's inner
// radius is negative and larger in size does not cover the band: its mask is
// used whole.)
SectorSource FindSectors(PainterCaches& caches, const RingPicture& ring, const RingGeometry& g) {
  const RingRadii& radii = g.radii;
  const bool cursor = ring.slot >= 0 && ring.slot < SlotsPerPage;
  const bool covered = int64_t(radii.cursorInner) * radii.cursorInner <= int64_t(radii.inner) * radii.inner;
  const auto whole = [&] { return SectorSource{nullptr, -1, GetRingMask(caches, radii, ring.slot)}; };
  if (cursor && !covered) return whole();
  SectorRuns& runs = RingFor(caches, radii).runs;
  if (!runs.found[PlainPart]) {
    const uint8_t* plain = GetRingMask(caches, radii, -1);
    if (plain == nullptr) return SectorSource{nullptr, -1, nullptr};
    if (!FindPart(runs, radii.cursorOuter, PlainPart, plain)) return whole();
    JoinPlainRows(runs, radii);
  }
  if (!cursor) return SectorSource{&runs, -1, nullptr};  // no cursor: the plain ring is the mask
  if (!runs.found[ring.slot]) {
    const uint8_t* codes = GetRingMask(caches, radii, ring.slot);
    if (codes == nullptr) return SectorSource{nullptr, -1, nullptr};
    if (!FindPart(runs, radii.cursorOuter, ring.slot, codes)) return SectorSource{nullptr, -1, codes};
  }
  return SectorSource{&runs, ring.slot, nullptr};
}

// One part's runs filled with their codes' colours, clipped to the view.
void PaintPart(const SurfaceView& view, int32_t cx, int32_t cy, int32_t R, const CodeColours& colour,
               const SectorRuns& runs, int32_t part) {
  const int32_t dyFrom = -cy > -R - 1 ? -cy : -R - 1, dyTo = view.height - 1 - cy < R + 1 ? view.height - 1 - cy : R + 1;
  const int32_t dxMin = -cx, dxMax = view.width - 1 - cx;
  const int32_t* rowRuns = runs.rowRuns[part];
  for (int32_t dy = dyFrom; dy <= dyTo; ++dy) {
    uint16_t* row = view.lines[cy + dy] + cx;
    const int32_t r = dy + R + 1;
    for (int32_t k = rowRuns[r]; k < rowRuns[r + 1]; ++k) {
      int32_t from = runs.runs[k][0], to = runs.runs[k][1];
      if (from < dxMin) from = dxMin;
      if (to > dxMax) to = dxMax;
      if (from <= to) FillRun(row + from, to - from + 1, colour.of[runs.codes[k]]);
    }
  }
}

// Step 4 from wherever the sectors come from. The same pixels either way.
void PaintSectorsFrom(const SurfaceView& view, int32_t cx, int32_t cy, const RingGeometry& g,
                      const CodeColours& colour, const SectorSource& source) {
  if (source.runs == nullptr) {
    PaintSectors(view, cx, cy, g, colour, source.codes);
    return;
  }
  const int32_t R = g.radii.cursorOuter;
  PaintPart(view, cx, cy, R, colour, *source.runs, PlainPart);
  if (source.cursorPart >= 0) PaintPart(view, cx, cy, R, colour, *source.runs, source.cursorPart);
}

// Steps 5 to 7 over the sectors: numbers, page dots, inner ring.
void PaintNumbersDotsAndInnerRing(const SurfaceView& view, int32_t cx, int32_t cy, const RingPicture& ring,
                                  const RingGeometry& g) {
  for (int32_t j = 0; j < SlotsPerPage; ++j) {
    const NumberPlace n = PlaceNumber(ring, g, j);
    // A number wholly outside the view (most of them, for a band of a
    // canvas) draws nothing: its cells are not even clipped.
    int32_t left, top, right, bottom;
    if (!NumberBox(cx + n.dx, cy + n.dy, n.number, n.scale, &left, &top, &right, &bottom) || bottom < 0 ||
        top >= view.height || right < 0 || left >= view.width) {
      continue;
    }
    DrawNumber(view, cx + n.dx, cy + n.dy, n.number, n.scale, n.colour);
  }
  for (int32_t i = 0; i < DotCount(ring); ++i) {
    const DotPlace d = PlaceDot(ring, g, i);
    FillRing(view, cx + d.dx, cy + d.dy, d.radius, 0, d.colour);
  }
  FillRing(view, cx, cy, g.radii.inner - 1, g.radii.inner - 2, PlayerColour[PlayerIndex(ring.player)]);
}

// Every step into `view`: the same drawing whether `view` is a bitmap or a canvas.
void PaintPicture(const SurfaceView& view, int32_t cx, int32_t cy, const RingPicture& ring, const RingGeometry& g,
                  const SectorSource& source, const CodeColours& colours) {
  PaintSectorsFrom(view, cx, cy, g, colours, source);
  PaintNumbersDotsAndInnerRing(view, cx, cy, ring, g);
}

// --- the canvas ----------------------------------------------------------------

struct Extent {
  int32_t left, top, right, bottom;  // inclusive offsets from the ring's centre
  void Add(int32_t l, int32_t t, int32_t r, int32_t b) {
    if (l < left) left = l;
    if (t < top) top = t;
    if (r > right) right = r;
    if (b > bottom) bottom = b;
  }
};

// Every pixel the steps can paint: the raster's square (the inner ring lies
// within it), the numbers' boxes and the dots.
Extent PictureExtent(const RingPicture& ring, const RingGeometry& g) {
  const int32_t R = g.radii.cursorOuter;
  Extent e{-R - 1, -R - 1, R + 1, R + 1};
  for (int32_t j = 0; j < SlotsPerPage; ++j) {
    const NumberPlace n = PlaceNumber(ring, g, j);
    int32_t l, t, r, b;
    if (NumberBox(n.dx, n.dy, n.number, n.scale, &l, &t, &r, &b)) e.Add(l, t, r, b);
  }
  for (int32_t i = 0; i < DotCount(ring); ++i) {
    const DotPlace d = PlaceDot(ring, g, i);
    e.Add(d.dx - d.radius, d.dy - d.radius, d.dx + d.radius, d.dy + d.radius);
  }
  return e;
}

// A colour the picture never paints, to mark the canvas's untouched pixels.
uint16_t UnusedColour(const RingPicture& ring, const SlotPairs& p) {
  const uint16_t fixed[] = {White, Black, Dim, UnselectableColour, PlayerColour[PlayerIndex(ring.player)]};
  for (uint16_t candidate = 1;; ++candidate) {
    bool used = false;
    for (uint16_t c : fixed) used = used || c == candidate;
    for (int32_t j = 0; j < SlotsPerPage; ++j) used = used || p.pairs[j][0] == candidate || p.pairs[j][1] == candidate;
    if (!used) return candidate;
  }
}

// The first column from x on whose pixel is not (equal: true) or is
// (equal: false) `value`; width when there is none. Several pixels at a
// time while all of them are alike, since runs are long, in the processor's
// own word (two pixels on a 32-bit one, where a 64-bit word is two).
int32_t SkipWhile(const uint16_t* row, int32_t x, int32_t width, uint16_t value, bool equal) {
  using Word = uintptr_t;
  constexpr int32_t lanes = sizeof(Word) / 2;
  constexpr Word ones = static_cast<Word>(0x0001000100010001ull), tops = static_cast<Word>(0x8000800080008000ull);
  const Word all = static_cast<Word>(value * ones);
  for (; x + lanes <= width; x += lanes) {
    Word word;
    __builtin_memcpy(&word, row + x, sizeof word);
    const Word differ = word ^ all;
    // Each 16-bit lane's top bit is set exactly where the pixel is not `value`.
    const Word low = static_cast<Word>(0x7fff * ones);
    const Word unlike = (((differ & low) + low) | differ) & tops;
    if (equal ? unlike != 0 : unlike != tops) break;
  }
  while (x < width && (row[x] == value) == equal) ++x;
  return x;
}

bool Live(const RingCanvas& c, const RingCanvas& keep) { return c.state == CanvasComposed || &c == &keep; }

// Moves the live pictures (the composed ones, and `keep`, the one being
// composed, last) down to the front of the pool, in the order they were
// composed: what pictures that gave way left behind is taken back.
void Compact(PainterCaches& caches, RingCanvas& keep) {
  CanvasPool& pool = caches.pool;
  int32_t runTo = 0, pixelTo = 0;
  for (;;) {
    RingCanvas* next = nullptr;
    for (RingCanvas& c : caches.canvases) {
      if (Live(c, keep) && c.runAt >= runTo && (next == nullptr || c.runAt < next->runAt)) next = &c;
    }
    if (next == nullptr) break;
    __builtin_memmove(pool.runs[runTo], pool.runs[next->runAt], static_cast<size_t>(next->runCount) * 4);
    __builtin_memmove(pool.pixels + pixelTo, pool.pixels + next->pixelAt, static_cast<size_t>(next->pixelCount) * 2);
    next->runAt = runTo;
    next->pixelAt = pixelTo;
    runTo += next->runCount;
    pixelTo += next->pixelCount;
    if (next == &keep) break;  // composed last: nothing live lies after it
  }
  pool.runsUsed = runTo;
  pool.pixelsUsed = pixelTo;
}

// The pool's room for `runs` and `pixels` more at its end: what pictures
// that gave way left behind taken back, then, by the caches' one rule, the
// composed pictures used longest ago giving way (never `keep`). False when
// even all of them would not make room.
bool MakeRoom(PainterCaches& caches, RingCanvas& keep, int32_t runs, int32_t pixels) {
  CanvasPool& pool = caches.pool;
  for (;;) {
    if (pool.runsUsed + runs <= CanvasPoolRuns && pool.pixelsUsed + pixels <= CanvasPoolPixels) return true;
    int32_t liveRuns = 0, livePixels = 0;
    RingCanvas* oldest = nullptr;
    for (RingCanvas& c : caches.canvases) {
      if (!Live(c, keep)) continue;
      liveRuns += c.runCount;
      livePixels += c.pixelCount;
      if (&c != &keep && (oldest == nullptr || c.lastUsed < oldest->lastUsed)) oldest = &c;
    }
    if (liveRuns < pool.runsUsed || livePixels < pool.pixelsUsed) {
      Compact(caches, keep);
      continue;
    }
    if (oldest == nullptr) return false;
    oldest->state = CanvasPainted;  // its look is still known: the next request composes it again
  }
}

void StartCanvas(PainterCaches& caches, RingCanvas& canvas) {
  canvas.runAt = caches.pool.runsUsed;
  canvas.pixelAt = caches.pool.pixelsUsed;
  canvas.runCount = 0;
  canvas.pixelCount = 0;
}

// What was appended of a canvas lies at the pool's end: given back.
void GiveBack(PainterCaches& caches, RingCanvas& canvas) {
  caches.pool.runsUsed = canvas.runAt;
  caches.pool.pixelsUsed = canvas.pixelAt;
}

// Appends a run of `count` pixels from canvas column `first` on; false (the
// canvas given back) when the pool has no room for it.
template <typename Copy>
__attribute__((always_inline)) inline bool AppendRunWith(PainterCaches& caches, RingCanvas& canvas, int32_t first,
                                                         const uint16_t* pixels, int32_t count) {
  CanvasPool& pool = caches.pool;
  // The room at the pool's end is asked for only when it runs out.
  const bool room = pool.runsUsed + 1 <= CanvasPoolRuns && pool.pixelsUsed + count <= CanvasPoolPixels;
  if (!room && !MakeRoom(caches, canvas, 1, count)) {
    GiveBack(caches, canvas);
    return false;
  }
  int16_t* run = pool.runs[canvas.runAt + canvas.runCount];
  run[0] = static_cast<int16_t>(first);
  run[1] = static_cast<int16_t>(first + count - 1);
  Copy::Run(pool.pixels + canvas.pixelAt + canvas.pixelCount, pixels, count);
  canvas.runCount += 1;
  canvas.pixelCount += count;
  pool.runsUsed = canvas.runAt + canvas.runCount;
  pool.pixelsUsed = canvas.pixelAt + canvas.pixelCount;
  return true;
}

bool AppendRun(PainterCaches& caches, RingCanvas& canvas, int32_t first, const uint16_t* pixels, int32_t count) {
  return AppendRunWith<CallCopy>(caches, canvas, first, pixels, count);
}

void FinishCanvas(RingCanvas& canvas, const Extent& e) {
  const int32_t width = e.right - e.left + 1, height = e.bottom - e.top + 1;
  canvas.rowRuns[height] = canvas.runCount;
  canvas.rowPixels[height] = canvas.pixelCount;
  canvas.left = e.left;
  canvas.top = e.top;
  canvas.width = width;
  canvas.height = height;
  canvas.state = CanvasComposed;
  canvas.cut = 0;
}

// Paints the picture band by band and appends its painted runs and their
// pixels to the pool. False when it has no room there (the canvas then
// stays a picture painted once).
bool Compose(PainterCaches& caches, RingCanvas& canvas, const RingPicture& ring, const RingGeometry& g,
             const SectorSource& source) {
  CanvasPool& pool = caches.pool;
  const Extent e = PictureExtent(ring, g);
  const int32_t width = e.right - e.left + 1, height = e.bottom - e.top + 1;
  if (width > MaxCanvasSide || height > MaxCanvasSide) return false;
  const SlotPairs pairs = PairsOf(ring);
  const uint16_t untouched = UnusedColour(ring, pairs);
  const CodeColours colours = ColoursOfCodes(pairs);
  StartCanvas(caches, canvas);
  uint16_t* rows[CanvasBandRows];
  for (int32_t top = 0; top < height; top += CanvasBandRows) {
    const int32_t bandHeight = height - top < CanvasBandRows ? height - top : CanvasBandRows;
    for (int32_t y = 0; y < bandHeight; ++y) rows[y] = pool.band + y * width;
    // Untouched everywhere, then every step exactly as into a bitmap.
    FillRun(pool.band, width * bandHeight, untouched);
    PaintPicture(SurfaceView{rows, width, bandHeight, 16}, -e.left, -e.top - top, ring, g, source, colours);
    for (int32_t y = 0; y < bandHeight; ++y) {
      canvas.rowRuns[top + y] = canvas.runCount;
      canvas.rowPixels[top + y] = canvas.pixelCount;
      const uint16_t* row = rows[y];
      for (int32_t x = 0; x < width;) {
        x = SkipWhile(row, x, width, untouched, true);
        if (x == width) break;
        const int32_t from = x;
        x = SkipWhile(row, x, width, untouched, false);
        if (!AppendRun(caches, canvas, from, row + from, x - from)) return false;
      }
    }
  }
  FinishCanvas(canvas, e);
  return true;
}

// Every column the picture paints in row dy, as offsets from its centre:
// the sectors' runs, the numbers' cells, the dots and the inner ring, each
// by the rule its drawing follows, joined where they touch. False when the
// row has more pieces than there is room for.
constexpr int32_t MaxRowPieces = 128;
struct RowSpans {
  int32_t count;
  int32_t at[MaxRowPieces][2];
};
// The picture's numbers and discs, placed once for all its rows.
struct PictureParts {
  NumberPlace numbers[SlotsPerPage];
  int32_t numberLeft[SlotsPerPage], numberTop[SlotsPerPage], numberRight[SlotsPerPage], numberBottom[SlotsPerPage];
  int32_t discCount;  // the dots, then the inner ring
  int32_t discX[MaxPages + 1], discY[MaxPages + 1], discOuter[MaxPages + 1], discInner[MaxPages + 1];
  int32_t discTop[MaxPages + 1], discBottom[MaxPages + 1];  // the rows a disc may paint
  // The numbers and the discs in order of their first row, for PartsInRows.
  uint8_t numberOrder[SlotsPerPage], discOrder[MaxPages + 1];
};

// Puts the indices 0 .. count - 1 in order of `top`.
void OrderByTop(const int32_t* top, int32_t count, uint8_t* order) {
  for (int32_t a = 0; a < count; ++a) {
    int32_t b = a;
    for (; b > 0 && top[order[b - 1]] > top[a]; --b) order[b] = order[b - 1];
    order[b] = static_cast<uint8_t>(a);
  }
}
PictureParts PartsOf(const RingPicture& ring, const RingGeometry& g) {
  PictureParts p;
  for (int32_t j = 0; j < SlotsPerPage; ++j) {
    p.numbers[j] = PlaceNumber(ring, g, j);
    const NumberPlace& n = p.numbers[j];
    if (!NumberBox(n.dx, n.dy, n.number, n.scale, &p.numberLeft[j], &p.numberTop[j], &p.numberRight[j],
                   &p.numberBottom[j])) {
      p.numberTop[j] = 1;
      p.numberBottom[j] = 0;
    }
  }
  p.discCount = 0;
  for (int32_t i = 0; i < DotCount(ring); ++i, ++p.discCount) {
    const DotPlace d = PlaceDot(ring, g, i);
    p.discX[i] = d.dx;
    p.discY[i] = d.dy;
    p.discOuter[i] = d.radius;
    p.discInner[i] = 0;
  }
  p.discX[p.discCount] = 0;
  p.discY[p.discCount] = 0;
  p.discOuter[p.discCount] = g.radii.inner - 1;
  p.discInner[p.discCount] = g.radii.inner - 2;
  ++p.discCount;
  for (int32_t i = 0; i < p.discCount; ++i) {
    p.discTop[i] = Clamp32(int64_t(p.discY[i]) - p.discOuter[i]);
    p.discBottom[i] = Clamp32(int64_t(p.discY[i]) + p.discOuter[i]);
  }
  OrderByTop(p.numberTop, SlotsPerPage, p.numberOrder);
  OrderByTop(p.discTop, p.discCount, p.discOrder);
  return p;
}

// The numbers and discs whose rows reach row dy (bit j: number or disc j),
// kept as the rows are asked for from the top down: a row then looks only
// at the few parts that reach it, not at every part to find them.
struct PartsInRows {
  uint32_t numbers, discs;
  int32_t nextNumber, nextDisc;  // the first in order of first row not yet reached
};
static_assert(SlotsPerPage <= 32 && MaxPages + 1 <= 32, "a part's bit must fit the masks of PartsInRows");

void ReachRow(const PictureParts& p, PartsInRows& in, int32_t dy) {
  for (; in.nextNumber < SlotsPerPage && p.numberTop[p.numberOrder[in.nextNumber]] <= dy; ++in.nextNumber) {
    in.numbers |= 1u << p.numberOrder[in.nextNumber];
  }
  for (; in.nextDisc < p.discCount && p.discTop[p.discOrder[in.nextDisc]] <= dy; ++in.nextDisc) {
    in.discs |= 1u << p.discOrder[in.nextDisc];
  }
  for (uint32_t bits = in.numbers; bits != 0; bits &= bits - 1) {
    const int32_t j = __builtin_ctz(bits);
    if (p.numberBottom[j] < dy) in.numbers &= ~(1u << j);
  }
  for (uint32_t bits = in.discs; bits != 0; bits &= bits - 1) {
    const int32_t i = __builtin_ctz(bits);
    if (p.discBottom[i] < dy) in.discs &= ~(1u << i);
  }
}

// Puts the pieces in order of their first column and joins those that
// overlap or touch.
void SortAndJoin(RowSpans& row) {
  for (int32_t a = 1; a < row.count; ++a) {
    const int32_t from = row.at[a][0], to = row.at[a][1];
    int32_t b = a;
    for (; b > 0 && row.at[b - 1][0] > from; --b) {
      row.at[b][0] = row.at[b - 1][0];
      row.at[b][1] = row.at[b - 1][1];
    }
    row.at[b][0] = from;
    row.at[b][1] = to;
  }
  int32_t joined = 0;
  for (int32_t a = 0; a < row.count; ++a) {
    if (joined > 0 && row.at[a][0] <= row.at[joined - 1][1] + 1) {
      if (row.at[a][1] > row.at[joined - 1][1]) row.at[joined - 1][1] = row.at[a][1];
      continue;
    }
    row.at[joined][0] = row.at[a][0];
    row.at[joined][1] = row.at[a][1];
    ++joined;
  }
  row.count = joined;
}

// A part's runs of raster row r, joined where they touch, appended to `row`
// (they come left to right and never overlap); false when it has no room.
bool AppendJoinedRuns(const SectorRuns& runs, int32_t part, int32_t r, RowSpans& row) {
  const int16_t(*const at)[2] = runs.runs;
  int32_t k = runs.rowRuns[part][r];
  const int32_t end = runs.rowRuns[part][r + 1];
  if (k == end) return true;
  int32_t from = at[k][0], to = at[k][1];
  for (++k;; ++k) {
    if (k < end && at[k][0] <= to + 1) {
      to = at[k][1];
      continue;
    }
    if (row.count == MaxRowPieces) return false;
    row.at[row.count][0] = from;
    row.at[row.count][1] = to;
    ++row.count;
    if (k == end) return true;
    from = at[k][0];
    to = at[k][1];
  }
}

// The plain ring's stretches of every row, once for the ring's radii, with
// the inner ring's spans (as PartsOf places it) joined to them where the
// joined row still has at most two stretches; a row where a gap parts it
// from the sectors is marked InnerApart, and the inner ring's own spans
// (kept for every row) are added there.
void JoinPlainRows(SectorRuns& runs, const RingRadii& radii) {
  const int32_t R = radii.cursorOuter, side = 2 * R + 3;
  RowSpans plain, withInner;
  for (int32_t r = 0; r < side; ++r) {
    plain.count = 0;
    if (!AppendJoinedRuns(runs, PlainPart, r, plain) || plain.count > 2) {
      runs.joinedState = JoinedNone;
      return;
    }
    withInner = plain;
    int32_t(*const inner)[2] = withInner.at + plain.count;
    const int32_t innerCount = RingSpansInRow(0, 0, radii.inner - 1, radii.inner - 2, r - R - 1, inner);
    // Centred on the ring, its spans are one about the centre or two
    // mirrored: their outer and inner ends say them whole.
    runs.innerReach[r] = innerCount == 0 ? NoInnerSpan : static_cast<uint8_t>(inner[innerCount - 1][1]);
    runs.innerGap[r] = innerCount == 2 ? static_cast<uint8_t>(inner[1][0]) : 0;
    withInner.count += innerCount;
    SortAndJoin(withInner);
    const bool apart = withInner.count > 2;
    const RowSpans& kept = apart ? plain : withInner;
    runs.joinedCount[r] = static_cast<uint8_t>(kept.count | (apart ? InnerApart : 0));
    for (int32_t i = 0; i < kept.count; ++i) {
      runs.joined[r][i][0] = static_cast<int16_t>(kept.at[i][0]);
      runs.joined[r][i][1] = static_cast<int16_t>(kept.at[i][1]);
    }
  }
  runs.joinedState = JoinedKnown;
}

// Whether columns from..to lie inside one of the row's first `count`
// stretches (sorted and joined).
bool Inside(const RowSpans& row, int32_t count, int32_t from, int32_t to) {
  for (int32_t k = 0; k < count; ++k) {
    if (row.at[k][0] <= from && to <= row.at[k][1]) return true;
  }
  return false;
}

// `in` must have reached row dy (ReachRow).
bool PaintedInRow(const PictureParts& parts, const PartsInRows& in, const RingGeometry& g, const SectorRuns& runs,
                  int32_t cursorPart, int32_t dy, RowSpans& row) {
  row.count = 0;
  const int32_t R = g.radii.cursorOuter;
  // With the plain ring joined once for its radii, the inner ring is in its
  // stretches but where it stands apart: the discs then end before it
  // (PartsOf places it last).
  const bool joined = runs.joinedState == JoinedKnown;
  bool innerApart = false;
  if (dy >= -R - 1 && dy <= R + 1) {
    const int32_t r = dy + R + 1;
    if (joined) {
      innerApart = (runs.joinedCount[r] & InnerApart) != 0;
      const int32_t count = runs.joinedCount[r] & ~InnerApart;
      for (int32_t i = 0; i < count; ++i) {
        row.at[row.count][0] = runs.joined[r][i][0];
        row.at[row.count][1] = runs.joined[r][i][1];
        ++row.count;
      }
    } else if (!AppendJoinedRuns(runs, PlainPart, r, row)) {
      return false;
    }
    // The plain ring's stretches come sorted and joined; only the cursor's
    // sector, in the rows it reaches, has to be joined to them.
    if (cursorPart >= 0 && runs.rowRuns[cursorPart][r] != runs.rowRuns[cursorPart][r + 1]) {
      if (!AppendJoinedRuns(runs, cursorPart, r, row)) return false;
      SortAndJoin(row);
    }
  }
  // The numbers and discs mostly lie on the sectors: what lies wholly
  // inside a stretch of them adds nothing.
  const int32_t sectors = row.count;
  for (uint32_t bits = in.numbers; bits != 0; bits &= bits - 1) {
    const int32_t j = __builtin_ctz(bits);
    if (Inside(row, sectors, parts.numberLeft[j], parts.numberRight[j])) continue;
    const NumberPlace& n = parts.numbers[j];
    const int32_t found =
        NumberSpansInRow(n.dx, n.dy, n.number, n.scale, dy, row.at + row.count, MaxRowPieces - row.count);
    if (found < 0) return false;
    row.count += found;
  }
  const int32_t discs = joined ? parts.discCount - 1 : parts.discCount;
  if (innerApart) {
    const int32_t r = dy + R + 1, reach = runs.innerReach[r], gap = runs.innerGap[r];
    if (reach != NoInnerSpan) {
      if (MaxRowPieces - row.count < 2) return false;
      row.at[row.count][0] = -reach;
      row.at[row.count][1] = gap == 0 ? reach : -gap;
      ++row.count;
      if (gap != 0) {
        row.at[row.count][0] = gap;
        row.at[row.count][1] = reach;
        ++row.count;
      }
    }
  }
  for (uint32_t bits = in.discs & ((1u << discs) - 1); bits != 0; bits &= bits - 1) {
    const int32_t i = __builtin_ctz(bits);
    if (MaxRowPieces - row.count < 2) return false;
    row.count += RingSpansInRow(parts.discX[i], parts.discY[i], parts.discOuter[i], parts.discInner[i], dy,
                                row.at + row.count);
  }
  if (row.count > sectors) SortAndJoin(row);
  return true;
}

// The canvas of a picture just painted into `view` with its centre at
// (cx, cy), taken from the view's pixels where the picture paints: no
// band, nothing scanned. Only for a picture painted from runs; one the view
// cuts is kept as cut (RingCanvas::cut). False otherwise, or when the pool
// has no room (the canvas then stays a picture painted once).
template <typename Copy>
__attribute__((always_inline)) inline bool ComposeFromViewWith(PainterCaches& caches, RingCanvas& canvas,
                                                               const SurfaceView& view, int32_t cx, int32_t cy,
                                                               const RingPicture& ring, const RingGeometry& g,
                                                               const SectorSource& source) {
  if (source.runs == nullptr) return false;
  const Extent e = PictureExtent(ring, g);
  const int32_t width = e.right - e.left + 1, height = e.bottom - e.top + 1;
  if (width > MaxCanvasSide || height > MaxCanvasSide) return false;
  // The view's columns and rows as offsets from the centre (the centre lies
  // within 2^28 of the view, the extent within a few thousand pixels).
  const int32_t dxMin = -cx, dxMax = view.width - 1 - cx, dyMin = -cy, dyMax = view.height - 1 - cy;
  const PictureParts parts = PartsOf(ring, g);
  StartCanvas(caches, canvas);
  // Room for as much as the last picture of these radii took, made before
  // any of this one is written: when older pictures must give way, only
  // the others move down, not this one's first rows too. (A picture that
  // takes more makes its own room as it goes.)
  if (caches.keptPixels > 0 && SameRadii(caches.keptRadii, g.radii)) {
    MakeRoom(caches, canvas, caches.keptRuns, caches.keptPixels);
  }
  RowSpans row;
  PartsInRows in{};
  for (int32_t y = 0; y < height; ++y) {
    canvas.rowRuns[y] = canvas.runCount;
    canvas.rowPixels[y] = canvas.pixelCount;
    const int32_t dy = e.top + y;
    if (dy < dyMin || dy > dyMax) continue;
    ReachRow(parts, in, dy);
    if (!PaintedInRow(parts, in, g, *source.runs, source.cursorPart, dy, row)) {
      GiveBack(caches, canvas);
      return false;
    }
    const uint16_t* line = view.lines[cy + dy] + cx;
    for (int32_t k = 0; k < row.count; ++k) {
      const int32_t from = row.at[k][0] > dxMin ? row.at[k][0] : dxMin;
      const int32_t to = row.at[k][1] < dxMax ? row.at[k][1] : dxMax;
      if (from > to) continue;
      if (!AppendRunWith<Copy>(caches, canvas, from - e.left, line + from, to - from + 1)) return false;
    }
  }
  // A picture the view shows nothing of is not kept: there is nothing to
  // copy, and a kept picture of no runs would hold no place in the pool.
  if (canvas.runCount == 0) {
    GiveBack(caches, canvas);
    return false;
  }
  FinishCanvas(canvas, e);
  caches.keptRadii = g.radii;
  caches.keptRuns = canvas.runCount;
  caches.keptPixels = canvas.pixelCount;
  const bool whole = e.left >= dxMin && e.right <= dxMax && e.top >= dyMin && e.bottom <= dyMax;
  canvas.cut = whole ? 0 : 1;
  canvas.cutX = cx;
  canvas.cutY = cy;
  canvas.cutWidth = view.width;
  canvas.cutHeight = view.height;
  return true;
}

bool ComposeFromViewNarrow(PainterCaches& caches, RingCanvas& canvas, const SurfaceView& view, int32_t cx,
                           int32_t cy, const RingPicture& ring, const RingGeometry& g, const SectorSource& source) {
  return ComposeFromViewWith<CallCopy>(caches, canvas, view, cx, cy, ring, g, source);
}

__attribute__((target("sse2"))) bool ComposeFromViewWide(PainterCaches& caches, RingCanvas& canvas,
                                                         const SurfaceView& view, int32_t cx, int32_t cy,
                                                         const RingPicture& ring, const RingGeometry& g,
                                                         const SectorSource& source) {
  return ComposeFromViewWith<SixteenCopy>(caches, canvas, view, cx, cy, ring, g, source);
}

bool ComposeFromView(PainterCaches& caches, RingCanvas& canvas, const SurfaceView& view, int32_t cx, int32_t cy,
                     const RingPicture& ring, const RingGeometry& g, const SectorSource& source) {
  return caches.wideMoves ? ComposeFromViewWide(caches, canvas, view, cx, cy, ring, g, source)
                          : ComposeFromViewNarrow(caches, canvas, view, cx, cy, ring, g, source);
}

// The canvas's runs into the view, its origin at (cx + left, cy + top), each
// run clipped to the view; a canvas wholly inside the view (the usual case)
// is copied with no clipping at all. Everything it reads is taken into
// locals first: the copies could otherwise, as far as the compiler knows,
// change the caches under it.
template <typename Copy>
__attribute__((always_inline)) inline void CopyCanvasWith(const SurfaceView& view, const CanvasPool& pool,
                                                          const RingCanvas& canvas, int32_t cx, int32_t cy) {
  const int32_t x0 = cx + canvas.left, y0 = cy + canvas.top;
  const int32_t yFrom = y0 < 0 ? -y0 : 0;
  const int32_t yTo = y0 + canvas.height > view.height ? view.height - y0 : canvas.height;
  const bool inside = x0 >= 0 && x0 + canvas.width <= view.width;
  const int16_t(*const runs)[2] = pool.runs + canvas.runAt;
  const uint16_t* const pixels = pool.pixels + canvas.pixelAt;
  const int32_t* const rowRuns = canvas.rowRuns;
  const int32_t* const rowPixels = canvas.rowPixels;
  for (int32_t y = yFrom; y < yTo; ++y) {
    uint16_t* const line = view.lines[y0 + y];
    const uint16_t* from = pixels + rowPixels[y];
    const int32_t kEnd = rowRuns[y + 1];
    if (inside) {
      for (int32_t k = rowRuns[y]; k < kEnd; ++k) {
        const int32_t count = runs[k][1] - runs[k][0] + 1;
        Copy::Run(line + x0 + runs[k][0], from, count);
        from += count;
      }
      continue;
    }
    for (int32_t k = rowRuns[y]; k < kEnd; ++k) {
      const int32_t first = runs[k][0], last = runs[k][1];
      int32_t clipFrom = first, clipTo = last;
      if (x0 + clipFrom < 0) clipFrom = -x0;
      if (x0 + clipTo > view.width - 1) clipTo = view.width - 1 - x0;
      if (clipFrom <= clipTo) Copy::Run(line + x0 + clipFrom, from + (clipFrom - first), clipTo - clipFrom + 1);
      from += last - first + 1;
    }
  }
}

void CopyCanvasNarrow(const SurfaceView& view, const CanvasPool& pool, const RingCanvas& canvas, int32_t cx,
                      int32_t cy) {
  CopyCanvasWith<CallCopy>(view, pool, canvas, cx, cy);
}

__attribute__((target("sse2"))) void CopyCanvasWide(const SurfaceView& view, const CanvasPool& pool,
                                                    const RingCanvas& canvas, int32_t cx, int32_t cy) {
  CopyCanvasWith<SixteenCopy>(view, pool, canvas, cx, cy);
}

void CopyCanvas(const PainterCaches& caches, const SurfaceView& view, const RingCanvas& canvas, int32_t cx,
                int32_t cy) {
  if (caches.wideMoves) {
    CopyCanvasWide(view, caches.pool, canvas, cx, cy);
  } else {
    CopyCanvasNarrow(view, caches.pool, canvas, cx, cy);
  }
}

// The canvas of a picture that looks like `ring` at `g`, or null; a cut
// one only for the view and centre it was cut by.
RingCanvas* CanvasOf(PainterCaches& caches, const RingPicture& ring, const RingGeometry& g, const SurfaceView& view,
                     int32_t cx, int32_t cy) {
  for (RingCanvas& c : caches.canvases) {
    if (c.state == CanvasEmpty || !SameLook(c.picture, c.geometry, ring, g)) continue;
    if (c.state == CanvasComposed && c.cut &&
        (c.cutX != cx || c.cutY != cy || c.cutWidth != view.width || c.cutHeight != view.height)) {
      continue;
    }
    return &c;
  }
  return nullptr;
}

// A canvas for a new look, by the caches' one rule: an empty one, else the
// one used longest ago.
RingCanvas& TakeCanvas(PainterCaches& caches) {
  RingCanvas* taken = &caches.canvases[0];
  for (RingCanvas& c : caches.canvases) {
    if (taken->state == CanvasEmpty) break;
    if (c.state == CanvasEmpty || c.lastUsed < taken->lastUsed) taken = &c;
  }
  return *taken;
}

}  // namespace

void SetBitmapsToFollow(PainterCaches& caches, int32_t count) { caches.bitmapsToFollow = count; }
void SetWideMoves(PainterCaches& caches, int32_t wide) { caches.wideMoves = wide != 0 ? 1 : 0; }

uint32_t DefaultSlotColour(int32_t slot) {
  return Rgb565(static_cast<uint8_t>(60 + 15 * slot), static_cast<uint8_t>(200 - 10 * slot),
                static_cast<uint8_t>(90 + 12 * slot));
}

void SetRingColours(RingPicture& ring, const uint32_t (*swatches)[2]) {
  const bool own = swatches != nullptr && ring.page >= 0 && ring.page < MaxPages;
  for (int32_t j = 0; j < SlotsPerPage; ++j) {
    for (int half = 0; half < 2; ++half) {
      ring.colours[j][half] = static_cast<uint16_t>(own ? swatches[ring.page * SlotsPerPage + j][half]
                                                        : DefaultSlotColour(j));
    }
  }
}

// Positions and sizes times a side over a side. 64-bit arithmetic where a
// product could pass 31 bits: for every input that keeps the 32-bit
// products in range the results are those of 32-bit truncating division; a
// ring position near the 32-bit limit times the bitmap width stays exact
// instead of overflowing. The usual inputs (a position and size within
// 2^18, a side within 4096) take 32-bit words, whose division is the
// processor's own on a 32-bit machine and gives the same quotients.
template <typename Word>
RingGeometry RingGeometryIn(const RingPicture& ring, int32_t viewWidth, int32_t viewHeight, int32_t gameWidth,
                            int32_t gameHeight) {
  RingGeometry g{};
  g.gameWidth = gameWidth;
  g.gameHeight = gameHeight;
  const Word w = viewWidth, h = viewHeight, gw = gameWidth, gh = gameHeight;
  const Word baseSize = ring.ringSize < MinRingSize ? MinRingSize : ring.ringSize;
  g.centerX = Word(ring.ringX) * w / gw;
  g.centerY = Word(ring.ringY) * h / gh;
  const Word inner = (baseSize + 2) * w / gw;
  const Word outer = (baseSize + 22) * w / gw;
  const Word cursorOuter = (baseSize + 27) * w / gw;
  const Word scaledBase = baseSize * w / gw;
  const Word cursorInner = scaledBase < inner ? scaledBase : inner - 2;
  g.drawable = cursorOuter <= MaxRingRadius ? 1 : 0;
  g.radii = RingRadii{Clamp32(inner), Clamp32(outer), Clamp32(cursorOuter), Clamp32(cursorInner)};
  const Word scale = (outer - inner) / 7;
  g.digitScale = static_cast<int32_t>(scale < 1 ? 1 : scale > 3 ? 3 : scale);
  g.dotSpacing = Clamp32(w * 7 / gw);
  g.dotOffset = Clamp32(cursorOuter + h * 7 / gh);
  return g;
}

RingGeometry ComputeRingGeometry(const RingPicture& ring, int32_t viewWidth, int32_t viewHeight,
                                 int32_t hostGameWidth, int32_t hostGameHeight) {
  const int32_t gameWidth = ClampSide(hostGameWidth, FallbackGameWidth);
  const int32_t gameHeight = ClampSide(hostGameHeight, FallbackGameHeight);
  constexpr int32_t Small = 1 << 18;
  const auto small = [](int32_t v) { return v > -Small && v < Small; };
  if (small(ring.ringX) && small(ring.ringY) && small(ring.ringSize) && viewWidth >= 0 && viewWidth <= MaxSurfaceSide &&
      viewHeight >= 0 && viewHeight <= MaxSurfaceSide) {
    return RingGeometryIn<int32_t>(ring, viewWidth, viewHeight, gameWidth, gameHeight);
  }
  return RingGeometryIn<int64_t>(ring, viewWidth, viewHeight, gameWidth, gameHeight);
}

// Safe for any view whose rows hold `width` pixels each and any values of
// `ring` with page < pageCount <= MaxPages (so that the numbers lie in
// 1-96): every pixel written lies inside the view, and only the ring's own
// pixels are written. Skipped whole: a ring whose cursorOuterRadius would
// pass 200 (the ring mask's room) and a ring centred further than 2^28
// pixels from the view, which cannot reach it.
void PaintRing(PainterCaches& caches, const SurfaceView& view, const RingPicture& ring, int32_t hostGameWidth,
               int32_t hostGameHeight) {
  const RingGeometry g = ComputeRingGeometry(ring, view.width, view.height, hostGameWidth, hostGameHeight);
  if (!g.drawable) return;
  if (g.centerX < -FarAway || g.centerX > FarAway || g.centerY < -FarAway || g.centerY > FarAway) return;
  const int32_t cx = static_cast<int32_t>(g.centerX), cy = static_cast<int32_t>(g.centerY);
  // A ring wholly off the view paints nothing: nothing is asked for. A
  // finished picture holds its extent; any other is worked out.
  RingCanvas* canvas = CanvasOf(caches, ring, g, view, cx, cy);
  const bool composed = canvas != nullptr && canvas->state == CanvasComposed;
  const Extent e = composed ? Extent{canvas->left, canvas->top, canvas->left + canvas->width - 1,
                                     canvas->top + canvas->height - 1}
                            : PictureExtent(ring, g);
  if (int64_t(cx) + e.right < 0 || int64_t(cx) + e.left >= view.width || int64_t(cy) + e.bottom < 0 ||
      int64_t(cy) + e.top >= view.height) {
    return;
  }
  // The usual frame: the finished picture again, with no ring mask or runs
  // asked for.
  if (canvas != nullptr) canvas->lastUsed = ++caches.clock;
  if (composed) {
    CopyCanvas(caches, view, *canvas, cx, cy);
    return;
  }
  const SectorSource source = FindSectors(caches, ring, g);
  if (source.runs == nullptr && source.codes == nullptr) return;
  // A new picture is painted straight into the bitmap: one that changes
  // every frame never pays for keeping, unless the frame has more bitmaps
  // to give it (then its canvas is taken from this one). Asked for again, it
  // is painted straight once more and its canvas taken from there, from
  // then on to be copied; a picture painted from a whole mask is composed
  // band by band instead.
  if (canvas != nullptr && source.runs == nullptr && Compose(caches, *canvas, ring, g, source)) {
    CopyCanvas(caches, view, *canvas, cx, cy);
    return;
  }
  PaintPicture(view, cx, cy, ring, g, source, ColoursOfCodes(PairsOf(ring)));
  if (canvas == nullptr) {
    canvas = &TakeCanvas(caches);
    canvas->state = CanvasPainted;
    canvas->picture = ring;
    canvas->geometry = g;
    canvas->lastUsed = ++caches.clock;
    if (caches.bitmapsToFollow <= 0) return;  // kept only if asked for again
  }
  ComposeFromView(caches, *canvas, view, cx, cy, ring, g, source);
}
