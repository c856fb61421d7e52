// Sector geometry and the ring mask cache.
//
// A straightforward build classifies every pixel of the (2R + 3)^2 square
// with SectorOf, and again each of its four neighbours: up to six searches of
// twelve boundary pairs per pixel. This build produces the same bytes with a
// fraction of the work:
//  - Only one quarter is classified. The boundary tables are symmetric under
//    a quarter turn: EdgeCos[k + 3] = -EdgeSin[k] and EdgeSin[k + 3] =
//    EdgeCos[k], so turning an offset (dx, dy) clockwise to (-dy, dx) adds 3
//    to its sector and keeps both distances and d2. The quarter
//    Q = {dx >= 1, dy >= 0} and its three turns cover every offset but the
//    centre, which is classified on its own.
//  - Only the pixels of Q between the lower of the two inner bounds and R are
//    classified, row span by row span.
//  - Along a row the boundary values change by a constant per pixel, so a
//    sector's run ends where one of its two tests stops holding, which a
//    division tells; the next sector is sought among the neighbours first.
//    (Every offset but the centre passes exactly one sector's tests, so this
//    finds what the search from sector 0 would.)
//  - The classification of Q (the "base") does not depend on the cursor
//    slot, so a slot change re-derives only the codes of the old and the new
//    cursor sector.
//  - The cursor rim is found from the codes themselves: a neighbour is in the
//    cursor's region exactly when its code is inside with the cursor's sector.
#include <cstring>

#include "overlay/overlay.h"
#include "overlay/painter_caches.h"

const int32_t EdgeSin[SlotsPerPage] = {-259, 259, 707, 966, 966, 707, 259, -259, -707, -966, -966, -707};
const int32_t EdgeCos[SlotsPerPage] = {966, 966, 707, 259, -259, -707, -966, -966, -707, -259, 259, 707};

namespace {

// A base code is a code without cursor: MaskInside, the sector, MaskDivider,
// MaskOuterHalf, and this bit for "d2 lies in the ordinary band".
constexpr uint8_t BaseInOrdinaryBand = MaskCursorEdge;
constexpr int32_t DividerDistance = 700;  // 0.7 pixel, x 1000
constexpr int32_t Turns = 4;

int32_t BoundaryValue(int32_t k, int32_t dx, int32_t dy) { return EdgeCos[k] * dx + EdgeSin[k] * dy; }

struct Raster {
  int32_t radius;  // R
  int32_t side;    // 2R + 3
  int32_t Index(int32_t dx, int32_t dy) const { return (dy + radius + 1) * side + dx + radius + 1; }
};

// The sector of (dx, dy), trying `guess` and its two neighbours before the
// full search.
int32_t NearSector(int32_t guess, int32_t dx, int32_t dy, int32_t* start, int32_t* end) {
  const int32_t candidates[3] = {guess, guess == SlotsPerPage - 1 ? 0 : guess + 1,
                                 guess == 0 ? SlotsPerPage - 1 : guess - 1};
  for (int32_t candidate : candidates) {
    const int32_t n = candidate == SlotsPerPage - 1 ? 0 : candidate + 1;
    const int32_t s = BoundaryValue(candidate, dx, dy);
    const int32_t e = -BoundaryValue(n, dx, dy);
    if (s >= 0 && e > 0) {
      *start = s;
      *end = e;
      return candidate;
    }
  }
  return SectorOf(dx, dy, start, end);
}

// Moves a guess to floor(sqrt(n)), n >= 0. Along the rows of a disc the root
// changes by little, so the previous row's root is a close guess.
int32_t AdjustSqrt(int32_t guess, int64_t n) {
  if (guess < 0) guess = 0;
  while (int64_t(guess) * guess > n) --guess;
  while (int64_t(guess + 1) * (guess + 1) <= n) ++guess;
  return guess;
}

// Quarter turn r of an offset: (dx, dy), (-dy, dx), (-dx, -dy), (dy, -dx).
void Turn(int32_t r, int32_t dx, int32_t dy, int32_t* tx, int32_t* ty) {
  const int32_t x[Turns] = {dx, -dy, -dx, dy};
  const int32_t y[Turns] = {dy, dx, -dy, -dx};
  *tx = x[r];
  *ty = y[r];
}

struct Bands {
  int32_t inner2, ordinaryOuter2, split2, cursorInner2;
};

Bands BandsOf(const RingRadii& r) {
  const int32_t split = SplitRadius(r);
  return Bands{r.inner * r.inner, r.outer * r.outer, split * split, r.cursorInner * r.cursorInner};
}

constexpr uint32_t BaseCode(int32_t sector, int32_t start, int32_t end, int32_t d2, const Bands& bands) {
  uint32_t code = MaskInside | static_cast<uint32_t>(sector);
  if (start < DividerDistance || end < DividerDistance) code |= MaskDivider;
  if (d2 >= bands.split2) code |= MaskOuterHalf;
  if (d2 >= bands.inner2 && d2 <= bands.ordinaryOuter2) code |= BaseInOrdinaryBand;
  return code;
}

// The code for `slot` of a pixel with base code `base` (whose sector is
// already turned) at squared distance d2: the cursor's sector keeps its
// pixels from cursorInner out (every base pixel lies within R), the others
// only those in the ordinary band.
constexpr uint32_t CodeFor(uint32_t base, int32_t slot, int32_t d2, int32_t cursorInner2) {
  const bool keep = static_cast<int32_t>(base & MaskSector) == slot ? d2 >= cursorInner2
                                                                    : (base & BaseInOrdinaryBand) != 0;
  return keep ? base & ~uint32_t(BaseInOrdinaryBand) : 0;
}

// Whether every base pixel lies in the cursor's band (false only for tiny
// rings whose cursor's inner radius is negative and larger in size).
bool CursorBandCoversBase(const RingRadii& r) { return r.cursorInner * r.cursorInner <= r.inner * r.inner; }

// Classifies the quarter into `entry`: for each row its span of pixels
// between the lower inner bound and R, each sector's run in it, and the
// first and last row each sector reaches.
void ClassifyQuarter(RingBase& entry, const Raster& raster, const Bands& bands) {
  const int32_t R = raster.radius;
  for (auto& rows : entry.sectorRows) {  // none yet
    rows[0] = R + 1;
    rows[1] = -1;
  }
  const int64_t outer2 = int64_t(R) * R;
  const int64_t lowest2 = bands.cursorInner2 < bands.inner2 ? bands.cursorInner2 : bands.inner2;
  int32_t reach = R, hole = 0;
  int32_t guess = 3;  // the sector a span starts in, carried from the row above
  for (int32_t dy = 0; dy <= R; ++dy) {
    const int32_t dy2 = dy * dy;
    reach = AdjustSqrt(reach, outer2 - dy2);                                    // dx <= reach: d2 <= R^2
    hole = lowest2 - dy2 >= 1 ? AdjustSqrt(hole, lowest2 - dy2 - 1) : -1;  // dx <= hole: below both bands
    const int32_t from = hole + 1 > 1 ? hole + 1 : 1, to = reach;
    entry.quarterFrom[dy] = static_cast<int16_t>(from);
    entry.quarterTo[dy] = static_cast<int16_t>(to);
    for (auto& run : entry.sectorRun[dy]) {  // empty
      run[0] = 1;
      run[1] = 0;
    }
    if (from > to) continue;
    uint8_t* __restrict row = entry.codes + dy * (R + 1);
    int32_t start, end;
    int32_t sector = NearSector(guess, from, dy, &start, &end);
    guess = sector;
    int32_t dx = from;
    int32_t d2 = from * from + dy2;
    for (;;) {
      // One run of `sector`: start >= 0 and end > 0 hold up to runEnd.
      const int32_t next = sector == SlotsPerPage - 1 ? 0 : sector + 1;
      const int32_t stepStart = EdgeCos[sector], stepEnd = -EdgeCos[next];
      int32_t runEnd = to;
      if (stepStart < 0 && dx + start / -stepStart < runEnd) runEnd = dx + start / -stepStart;
      if (stepEnd < 0 && dx + (end - 1) / -stepEnd < runEnd) runEnd = dx + (end - 1) / -stepEnd;
      // Locals whose address is never taken, so the byte stores cannot alias them.
      int32_t startValue = start, endValue = end, distance2 = d2;
      for (int32_t x = dx; x <= runEnd; ++x) {
        row[x] = static_cast<uint8_t>(BaseCode(sector, startValue, endValue, distance2, bands));
        distance2 += 2 * x + 1;
        startValue += stepStart;
        endValue += stepEnd;
      }
      if (dy < entry.sectorRows[sector][0]) entry.sectorRows[sector][0] = dy;
      entry.sectorRows[sector][1] = dy;
      // A row of the quarter crosses a sector's wedge once.
      entry.sectorRun[dy][sector][0] = static_cast<int16_t>(dx);
      entry.sectorRun[dy][sector][1] = static_cast<int16_t>(runEnd);
      dx = runEnd + 1;
      d2 = distance2;
      if (dx > to) break;
      sector = NearSector(sector, dx, dy, &start, &end);
    }
  }
  entry.hasCentre = lowest2 == 0 ? 1 : 0;
}

// codes[base code] for the cursor on `slot` and a pixel turned r times,
// where the cursor's band covers every base pixel. Every base code has
// MaskInside, so the table is indexed by its low 7 bits. Worked out by the
// compiler: a constant, not state.
struct CodeTables {
  uint8_t codes[SlotsPerPage][Turns][128];
};
constexpr CodeTables MakeCodeTables() {
  CodeTables t{};
  for (int32_t slot = 0; slot < SlotsPerPage; ++slot) {
    for (int32_t turn = 0; turn < Turns; ++turn) {
      for (uint32_t low = 0; low < 128; ++low) {
        const uint32_t sector = ((low & MaskSector) + 3u * static_cast<uint32_t>(turn)) % SlotsPerPage;
        const uint32_t flags = low & (MaskDivider | MaskCursorEdge | MaskOuterHalf);
        const uint32_t base = MaskInside | flags | sector;
        t.codes[slot][turn][low] = static_cast<uint8_t>(CodeFor(base, slot, INT32_MAX, 0));
      }
    }
  }
  return t;
}
constexpr CodeTables CodeTable = MakeCodeTables();

// Writes into `codes` the codes for `slot` of the quarter's pixels turned r
// times; with onlySector >= 0, only of the quarter's pixels of that sector.
void DeriveTurnedQuarter(const RingBase& entry, const RingRadii& radii, const Raster& raster, int32_t r,
                         int32_t onlySector, int32_t slot, uint8_t* __restrict codes) {
  int32_t rowsFrom = 0, rowsTo = raster.radius;
  if (onlySector >= 0) {
    rowsFrom = entry.sectorRows[onlySector][0];
    rowsTo = entry.sectorRows[onlySector][1];
  }
  const int32_t side = raster.side;
  const int32_t stepX[Turns] = {1, side, -1, -side};  // index step for dx + 1 after r turns
  uint8_t turned[16] = {};                            // sector after r quarter turns
  for (int32_t k = 0; k < SlotsPerPage; ++k) turned[k] = static_cast<uint8_t>((k + 3 * r) % SlotsPerPage);
  const int32_t cursorInner2 = radii.cursorInner * radii.cursorInner;
  // Where the cursor's band covers every base pixel, a code follows from the
  // base code alone: one table lookup a pixel.
  const bool byTable = CursorBandCoversBase(radii) && slot >= 0 && slot < SlotsPerPage;
  const uint8_t* codeOf = byTable ? CodeTable.codes[slot][r] : nullptr;
  const uint8_t* base = entry.codes;
  const int32_t step = stepX[r];
  for (int32_t dy = rowsFrom; dy <= rowsTo; ++dy) {
    const int32_t from = onlySector >= 0 ? entry.sectorRun[dy][onlySector][0] : entry.quarterFrom[dy];
    const int32_t to = onlySector >= 0 ? entry.sectorRun[dy][onlySector][1] : entry.quarterTo[dy];
    if (from > to) continue;
    const uint8_t* source = base + dy * (raster.radius + 1);
    int32_t tx, ty;
    Turn(r, from, dy, &tx, &ty);
    int32_t at = raster.Index(tx, ty);
    if (byTable) {
      for (int32_t dx = from; dx <= to; ++dx, at += step) codes[at] = codeOf[source[dx] & ~uint32_t(MaskInside)];
      continue;
    }
    // Branch-free: kept in the cursor's sector from cursorInner out, elsewhere
    // when in the ordinary band.
    int32_t d2 = from * from + dy * dy;
    for (int32_t dx = from; dx <= to; ++dx, at += step) {
      const uint32_t b = source[dx];
      const uint32_t sector = turned[b & MaskSector];
      const uint32_t isCursor = sector == static_cast<uint32_t>(slot);
      const uint32_t keep =
          (isCursor & static_cast<uint32_t>(d2 >= cursorInner2)) | ((isCursor ^ 1u) & ((b >> 5) & 1u));
      codes[at] = static_cast<uint8_t>(((b & (MaskInside | MaskDivider | MaskOuterHalf)) | sector) & (0u - keep));
      d2 += 2 * dx + 1;
    }
  }
}

void DeriveCentre(const RingBase& entry, const Raster& raster, const Bands& bands, int32_t slot, uint8_t* codes) {
  if (!entry.hasCentre) return;
  int32_t start, end;
  const int32_t sector = SectorOf(0, 0, &start, &end);  // 11, both distances 0
  codes[raster.Index(0, 0)] =
      static_cast<uint8_t>(CodeFor(BaseCode(sector, start, end, 0, bands), slot, 0, bands.cursorInner2));
}

// Marks the rim of the cursor's region: its pixels with a 4-neighbour
// outside it. The region's pixels are the cursor sector's, found through the
// quarter's runs of the sectors that turn into it.
void MarkCursorEdge(const RingBase& entry, const Raster& raster, int32_t slot, uint8_t* codes) {
  const uint8_t region = static_cast<uint8_t>(MaskInside | slot);
  const uint8_t key = MaskInside | MaskSector;
  const int32_t side = raster.side;
  const int32_t stepX[Turns] = {1, side, -1, -side};
  auto mark = [&](int32_t at) {
    if ((codes[at] & key) != region) return;
    if ((codes[at + 1] & key) != region || (codes[at - 1] & key) != region || (codes[at + side] & key) != region ||
        (codes[at - side] & key) != region) {
      codes[at] |= MaskCursorEdge;
    }
  };
  for (int32_t r = 0; r < Turns; ++r) {
    const int32_t sector = (slot - 3 * r + 2 * SlotsPerPage) % SlotsPerPage;
    for (int32_t dy = entry.sectorRows[sector][0]; dy <= entry.sectorRows[sector][1]; ++dy) {
      const int32_t from = entry.sectorRun[dy][sector][0], to = entry.sectorRun[dy][sector][1];
      if (from > to) continue;
      int32_t tx, ty;
      Turn(r, from, dy, &tx, &ty);
      int32_t at = raster.Index(tx, ty);
      for (int32_t dx = from; dx <= to; ++dx, at += stepX[r]) mark(at);
    }
  }
  if (entry.hasCentre && slot == SlotsPerPage - 1) mark(raster.Index(0, 0));
}

// Re-derives the codes of every pixel of `sector` for `slot`.
void DeriveSector(const RingBase& entry, const RingRadii& radii, const Raster& raster, const Bands& bands,
                  int32_t sector, int32_t slot, uint8_t* codes) {
  for (int32_t r = 0; r < Turns; ++r) {
    DeriveTurnedQuarter(entry, radii, raster, r, (sector - 3 * r + 2 * SlotsPerPage) % SlotsPerPage, slot, codes);
  }
  if (sector == SlotsPerPage - 1) DeriveCentre(entry, raster, bands, slot, codes);
}

bool IsSlot(int32_t slot) { return slot >= 0 && slot < SlotsPerPage; }

bool Fits(const RingRadii& radii) { return radii.cursorOuter >= 0 && radii.cursorOuter <= MaxRingRadius; }

// Every code of the raster for `slot`, from the entry's classification.
void DeriveRaster(const RingEntry& entry, int32_t slot, RingRaster& raster) {
  const RingRadii& radii = entry.radii;
  const Raster shape{radii.cursorOuter, 2 * radii.cursorOuter + 3};
  std::memset(raster.codes, 0, static_cast<size_t>(shape.side) * shape.side);
  for (int32_t r = 0; r < Turns; ++r) DeriveTurnedQuarter(entry.base, radii, shape, r, -1, slot, raster.codes);
  DeriveCentre(entry.base, shape, BandsOf(radii), slot, raster.codes);
  // A slot outside 0-11 matches no sector: no cursor region, no rim.
  if (IsSlot(slot)) MarkCursorEdge(entry.base, shape, slot, raster.codes);
  raster.valid = 1;
  raster.radii = radii;
  raster.slot = slot;
}

void Classify(PainterCaches& caches, RingEntry& entry) {
  const Raster shape{entry.radii.cursorOuter, 2 * entry.radii.cursorOuter + 3};
  ClassifyQuarter(entry.base, shape, BandsOf(entry.radii));
  entry.classified = 1;
  ++caches.builds;
}

}  // namespace

int32_t SectorOf(int32_t dx, int32_t dy, int32_t* startDistance, int32_t* endDistance) {
  for (int32_t i = 0; i < SlotsPerPage; ++i) {
    const int32_t n = i == SlotsPerPage - 1 ? 0 : i + 1;
    const int32_t start = BoundaryValue(i, dx, dy);
    const int32_t end = -BoundaryValue(n, dx, dy);
    if (start >= 0 && end > 0) {
      *startDistance = start;
      *endDistance = end;
      return i;
    }
  }
  *startDistance = 0;
  *endDistance = 0;
  return SlotsPerPage - 1;
}

RingEntry& RingFor(PainterCaches& caches, const RingRadii& radii) {
  RingEntry* entry = nullptr;
  for (RingEntry& candidate : caches.rings) {
    if (candidate.valid && SameRadii(candidate.radii, radii)) entry = &candidate;
  }
  if (entry == nullptr) {
    // The caches' one eviction rule: the entry used longest ago (one never
    // used first) takes the new ring.
    entry = &caches.rings[0];
    for (RingEntry& candidate : caches.rings) {
      if (!candidate.valid || (entry->valid && candidate.lastUsed < entry->lastUsed)) entry = &candidate;
      if (!entry->valid) break;
    }
    entry->valid = 1;
    entry->radii = radii;
    entry->classified = 0;
    entry->runs.used = 0;
    entry->runs.joinedState = JoinedUnknown;
    for (int32_t& found : entry->runs.found) found = 0;
  }
  entry->lastUsed = ++caches.clock;
  return *entry;
}

const uint8_t* GetRingMask(PainterCaches& caches, const RingRadii& radii, int32_t slot) {
  if (!Fits(radii)) return nullptr;
  RingEntry& entry = RingFor(caches, radii);
  if (!entry.classified) Classify(caches, entry);
  RingRaster& raster = caches.raster;
  const bool sameRing = raster.valid && SameRadii(raster.radii, radii);
  if (sameRing && raster.slot == slot) return raster.codes;
  if (sameRing && IsSlot(raster.slot) && IsSlot(slot)) {
    // Only the old and the new cursor sector change.
    const Raster shape{radii.cursorOuter, 2 * radii.cursorOuter + 3};
    const Bands bands = BandsOf(radii);
    DeriveSector(entry.base, radii, shape, bands, raster.slot, slot, raster.codes);
    DeriveSector(entry.base, radii, shape, bands, slot, slot, raster.codes);
    MarkCursorEdge(entry.base, shape, slot, raster.codes);
    raster.slot = slot;
    return raster.codes;
  }
  DeriveRaster(entry, slot, raster);
  return raster.codes;
}

const uint8_t* BuildRingMask(PainterCaches& caches, const RingRadii& radii, int32_t slot) {
  if (!Fits(radii)) return nullptr;
  RingEntry& entry = RingFor(caches, radii);
  Classify(caches, entry);
  DeriveRaster(entry, slot, caches.raster);
  return caches.raster.codes;
}

uint32_t RingBuilds(const PainterCaches& caches) { return caches.builds; }
