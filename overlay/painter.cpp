// One player's ring picker painted into one view: sectors from the ring mask,
// palette numbers, page dots, and the inner ring in the player's colour, in
// that order, each painting over what came before.
#include <cstring>

#include "overlay/overlay.h"

namespace {

constexpr uint16_t UnselectableColour = 0x2104;
constexpr uint16_t White = 0xFFFF;
constexpr uint16_t Black = 0x0000;
constexpr uint16_t Dim = 0x7BEF;
constexpr uint16_t PlayerColour[2] = {0xF800, 0x001F};  // red, blue

int32_t ClampSide(int32_t value, int32_t fallback) {
  return value >= MinSurfaceSide && value <= MaxSurfaceSide ? value : fallback;
}

int32_t Clamp32(int64_t v) {
  return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v);
}

// Beyond this distance from the view nothing of a ring (radius <= 200, dots
// within a few thousand pixels) can reach it, and 32-bit positions are safe.
constexpr int64_t FarAway = int64_t(1) << 28;

// The twelve slot colour pairs of the state's current page: swatches (or the
// default colours) for selectable slots, dark grey for the others.
void SlotColours(const PickerState& state, uint16_t pairs[SlotsPerPage][2]) {
  const uint32_t selectable = state.availableMask & state.selectableMask;
  for (int32_t j = 0; j < SlotsPerPage; ++j) {
    if (((selectable >> j) & 1u) == 0) {
      pairs[j][0] = pairs[j][1] = UnselectableColour;
    } else if (state.swatchesValid) {
      pairs[j][0] = static_cast<uint16_t>(state.swatches[state.page * SlotsPerPage + j][0]);
      pairs[j][1] = static_cast<uint16_t>(state.swatches[state.page * SlotsPerPage + j][1]);
    } else {
      pairs[j][0] = pairs[j][1] = static_cast<uint16_t>(DefaultSlotColour(j));
    }
  }
}

// A player's ring, painted once into a raster of its own and then copied
// into each bitmap run by run, as long as nothing it depends on changes: the
// sectors from the ring mask's codes, the palette numbers and the inner ring
// are composed in the painting order; only the page dots are drawn directly
// (they lie below the ring). Kept per player because both players may share
// one ring mask entry. The composition is pixel for pixel what drawing
// straight into the bitmap gives: the same primitives paint it, and the
// numbers or the inner ring are left to direct drawing whenever they might
// reach outside the raster or under a dot.
constexpr int32_t MaxRowSpans = 8;
constexpr int PixelByPixel = 0xFF;  // spanCount of a row with more runs than room

struct RingKey {
  int32_t innerRadius, outerRadius, cursorOuterRadius, cursorInnerRadius, splitRadius, digitScale;
  int32_t slot, page, selectable, composeRing;
  uint16_t pairs[SlotsPerPage][2];
};

struct ColourRaster {
  int32_t valid;
  RingKey key;
  int32_t numbersComposed, ringComposed;
  uint8_t spanCount[MaxRasterSide];
  int16_t spans[MaxRasterSide][MaxRowSpans][2];  // dx from, to
  uint16_t colours[MaxRasterSide * MaxRasterSide];
};
ColourRaster ColourRasters[2];
// Scratch while composing: 0 where the numbers or the inner ring painted.
// Shared by both players; only read while one raster is composed.
uint16_t Coverage[MaxRasterSide * MaxRasterSide];
uint16_t* RasterRows[2][MaxRasterSide];

uint16_t CodeColour(uint8_t code, const uint16_t (*pairs)[2]) {
  if (code & MaskCursorEdge) return White;
  if (code & MaskDivider) return Black;
  const int sector = code & MaskSector;
  return sector < SlotsPerPage ? pairs[sector][(code & MaskOuterHalf) ? 1 : 0] : Black;
}

// The number for slot j: value, centre offset, cell size and colour.
struct NumberPlace {
  int32_t number, dx, dy, scale;
  uint16_t colour;
};
NumberPlace PlaceNumber(const RingKey& key, int32_t j) {
  const int32_t number = key.page * SlotsPerPage + j + 1;
  const int32_t scale = number >= 10 && key.digitScale > 1 ? key.digitScale - 1 : key.digitScale;
  const bool on = ((key.selectable >> j) & 1) != 0;
  return NumberPlace{number, RingSin[j] * key.splitRadius / 1000, -(RingCos[j] * key.splitRadius / 1000), scale,
                     on ? White : Dim};
}

// Whether a number's box and shadow fit in the raster around its centre.
bool NumberFits(const NumberPlace& n, int32_t R) {
  const int32_t digits = n.number >= 100 ? 3 : n.number >= 10 ? 2 : 1;
  const int64_t width = int64_t(4 * digits - 1) * n.scale, height = int64_t(5) * n.scale;
  const int64_t left = n.dx - width / 2, top = n.dy - height / 2;
  return left >= -R - 1 && top >= -R - 1 && left + width + 1 <= R + 2 && top + height + 1 <= R + 2;
}

// Copies a run of pixels with 32-bit moves; a loop of our own so that the
// plug-in needs no C runtime and short runs cost no call.
inline void CopyRun(uint16_t* __restrict to, const uint16_t* __restrict from, int32_t count) {
  // Stores aligned to 4 bytes; loads may straddle.
  if ((reinterpret_cast<uintptr_t>(to) & 2) != 0 && count > 0) {
    *to++ = *from++;
    --count;
  }
  for (; count >= 4; count -= 4, to += 4, from += 4) {
    uint32_t a, b;
    __builtin_memcpy(&a, from, 4);
    __builtin_memcpy(&b, from + 2, 4);
    __builtin_memcpy(to, &a, 4);
    __builtin_memcpy(to + 2, &b, 4);
  }
  for (; count > 0; --count) *to++ = *from++;
}

// Lists each row's runs of painted pixels: codes not 0, or coverage 0 when
// `withCoverage`. False when a row has more runs than room.
bool ListSpans(ColourRaster& raster, const uint8_t* codes, int32_t R, bool withCoverage) {
  const int32_t side = 2 * R + 3;
  for (int32_t row = 0; row < side; ++row) {
    const uint8_t* codeRow = codes + row * side;
    const uint16_t* coverRow = Coverage + row * side;
    int count = 0;
    for (int32_t i = 0; i < side;) {
      if (codeRow[i] == 0 && !(withCoverage && coverRow[i] == 0)) {
        ++i;
        continue;
      }
      const int32_t from = i;
      while (i < side && (codeRow[i] != 0 || (withCoverage && coverRow[i] == 0))) ++i;
      if (count == MaxRowSpans) {
        if (withCoverage) return false;
        count = PixelByPixel;
        break;
      }
      raster.spans[row][count][0] = static_cast<int16_t>(from - (R + 1));
      raster.spans[row][count][1] = static_cast<int16_t>(i - 1 - (R + 1));
      ++count;
    }
    raster.spanCount[row] = static_cast<uint8_t>(count);
  }
  return true;
}

const ColourRaster& ColourRasterFor(int32_t player, const uint8_t* codes, const RingKey& key) {
  const int index = player == 1 ? 1 : 0;
  ColourRaster& raster = ColourRasters[index];
  if (raster.valid && std::memcmp(&raster.key, &key, sizeof key) == 0) return raster;
  raster.valid = 1;
  raster.key = key;
  const int32_t R = key.cursorOuterRadius, side = 2 * R + 3;

  // The sectors.
  uint16_t colourOf[256];
  for (int code = 0; code < 256; ++code) colourOf[code] = CodeColour(static_cast<uint8_t>(code), key.pairs);
  for (int32_t i = 0; i < side * side; ++i) raster.colours[i] = colourOf[codes[i]];

  // Numbers and inner ring, painted into the raster and, in colour 0, into
  // the coverage scratch.
  for (int32_t row = 0; row < side; ++row) {
    RasterRows[0][row] = raster.colours + row * side;
    RasterRows[1][row] = Coverage + row * side;
  }
  const SurfaceView colourView{RasterRows[0], side, side, 16};
  const SurfaceView coverageView{RasterRows[1], side, side, 16};
  std::memset(Coverage, 0xFF, static_cast<size_t>(side) * side * 2);
  raster.numbersComposed = 1;
  for (int32_t j = 0; j < SlotsPerPage; ++j) raster.numbersComposed &= NumberFits(PlaceNumber(key, j), R) ? 1 : 0;
  raster.ringComposed = key.composeRing;
  if (raster.numbersComposed) {
    for (int32_t j = 0; j < SlotsPerPage; ++j) {
      const NumberPlace n = PlaceNumber(key, j);
      DrawNumber(colourView, R + 1 + n.dx, R + 1 + n.dy, n.number, n.scale, n.colour);
      DrawNumber(coverageView, R + 1 + n.dx, R + 1 + n.dy, n.number, n.scale, 0);
    }
  }
  if (raster.ringComposed) {
    FillRing(colourView, R + 1, R + 1, key.innerRadius - 1, key.innerRadius - 2, PlayerColour[index]);
    FillRing(coverageView, R + 1, R + 1, key.innerRadius - 1, key.innerRadius - 2, 0);
  }
  if (!ListSpans(raster, codes, R, true)) {
    // Too many runs in some row (no ring geometry makes them): the sectors
    // alone, the rest drawn directly, rows with many runs pixel by pixel.
    for (int32_t i = 0; i < side * side; ++i) raster.colours[i] = colourOf[codes[i]];
    raster.numbersComposed = 0;
    raster.ringComposed = 0;
    ListSpans(raster, codes, R, false);
  }
  return raster;
}

}  // namespace

uint32_t DefaultSlotColour(int32_t slot) {
  uint32_t r = 60 + 15 * slot, g = 200 - 10 * slot, b = 90 + 12 * slot;
  return ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3);
}

// 64-bit arithmetic throughout: for every input that keeps the 32-bit
// products in range the results are those of 32-bit truncating division; a
// ring position near the 32-bit limit times the bitmap width stays exact
// instead of overflowing.
RingGeometry ComputeRingGeometry(const PickerState& state, int32_t viewWidth, int32_t viewHeight,
                                 int32_t hostGameWidth, int32_t hostGameHeight) {
  RingGeometry g{};
  g.gameWidth = ClampSide(hostGameWidth, 320);
  g.gameHeight = ClampSide(hostGameHeight, 240);
  const int64_t w = viewWidth, h = viewHeight, gw = g.gameWidth, gh = g.gameHeight;
  const int64_t baseSize = state.ringSize < 6 ? 6 : state.ringSize;
  g.centerX = int64_t(state.ringX) * w / gw;
  g.centerY = int64_t(state.ringY) * h / gh;
  const int64_t inner = (baseSize + 2) * w / gw;
  const int64_t outer = (baseSize + 22) * w / gw;
  const int64_t cursorOuter = (baseSize + 27) * w / gw;
  const int64_t scaledBase = baseSize * w / gw;
  const int64_t cursorInner = scaledBase < inner ? scaledBase : inner - 2;
  g.drawable = cursorOuter <= MaxRingRadius ? 1 : 0;
  g.innerRadius = Clamp32(inner);
  g.outerRadius = Clamp32(outer);
  g.cursorOuterRadius = Clamp32(cursorOuter);
  g.cursorInnerRadius = Clamp32(cursorInner);
  g.splitRadius = Clamp32((inner + outer) / 2);
  int64_t scale = (outer - inner) / 7;
  g.digitScale = static_cast<int32_t>(scale < 1 ? 1 : scale > 3 ? 3 : scale);
  return g;
}

void PaintRing(const SurfaceView& view, const PickerState& state, int32_t player, int32_t hostGameWidth,
               int32_t hostGameHeight) {
  const RingGeometry g = ComputeRingGeometry(state, view.width, view.height, hostGameWidth, hostGameHeight);
  if (!g.drawable) return;
  const uint8_t* codes = GetRingMask(state, g.innerRadius, g.outerRadius, g.cursorOuterRadius, g.cursorInnerRadius,
                                     g.splitRadius);
  if (codes == nullptr) return;
  if (g.centerX < -FarAway || g.centerX > FarAway || g.centerY < -FarAway || g.centerY > FarAway) return;
  const int32_t cx = static_cast<int32_t>(g.centerX), cy = static_cast<int32_t>(g.centerY);
  const int32_t page = state.page;
  const int32_t R = g.cursorOuterRadius, side = 2 * R + 3;
  const int32_t dotY = cy + R + static_cast<int32_t>(int64_t(view.height) * 7 / g.gameHeight);

  RingKey key;
  std::memset(&key, 0, sizeof key);
  key.innerRadius = g.innerRadius, key.outerRadius = g.outerRadius, key.cursorOuterRadius = R;
  key.cursorInnerRadius = g.cursorInnerRadius, key.splitRadius = g.splitRadius, key.digitScale = g.digitScale;
  key.slot = state.slot, key.page = page;
  key.selectable = static_cast<int32_t>(state.availableMask & state.selectableMask & 0xfffu);
  // The inner ring is painted after the dots: it can only go into the raster
  // when no dot can reach it.
  key.composeRing = state.pageCount <= 1 || dotY - (g.digitScale + 1) > cy + g.innerRadius - 1 ? 1 : 0;
  SlotColours(state, key.pairs);
  const ColourRaster& raster = ColourRasterFor(player, codes, key);

  int32_t dyFrom = -R - 1, dyTo = R + 1;
  if (cy + dyFrom < 0) dyFrom = -cy;
  if (cy + dyTo > view.height - 1) dyTo = view.height - 1 - cy;
  for (int32_t dy = dyFrom; dy <= dyTo; ++dy) {
    const int32_t rowIndex = dy + R + 1;
    uint16_t* row = view.lines[cy + dy];
    const uint16_t* colours = raster.colours + rowIndex * side + (R + 1);
    if (raster.spanCount[rowIndex] == PixelByPixel) {
      const uint8_t* codeRow = codes + rowIndex * side + (R + 1);
      for (int32_t dx = -R - 1; dx <= R + 1; ++dx) {
        if (codeRow[dx] != 0 && cx + dx >= 0 && cx + dx < view.width) row[cx + dx] = colours[dx];
      }
      continue;
    }
    for (int32_t k = 0; k < raster.spanCount[rowIndex]; ++k) {
      int32_t from = raster.spans[rowIndex][k][0], to = raster.spans[rowIndex][k][1];
      if (cx + from < 0) from = -cx;
      if (cx + to > view.width - 1) to = view.width - 1 - cx;
      if (from <= to) CopyRun(row + cx + from, colours + from, to - from + 1);
    }
  }

  if (!raster.numbersComposed) {
    for (int32_t j = 0; j < SlotsPerPage; ++j) {
      const NumberPlace n = PlaceNumber(key, j);
      DrawNumber(view, cx + n.dx, cy + n.dy, n.number, n.scale, n.colour);
    }
  }

  // Page dots below the ring.
  if (state.pageCount > 1) {
    const int32_t spacing = static_cast<int32_t>(int64_t(view.width) * 7 / g.gameWidth);
    for (int32_t i = 0; i < state.pageCount && i < MaxPages; ++i) {
      const int32_t x = cx + ((2 * i - state.pageCount + 1) * spacing) / 2;
      if (i == page) {
        FillRing(view, x, dotY, g.digitScale + 1, 0, White);
      } else {
        FillRing(view, x, dotY, g.digitScale, 0, Dim);
      }
    }
  }

  if (!raster.ringComposed) FillRing(view, cx, cy, g.innerRadius - 1, g.innerRadius - 2, PlayerColour[player == 1 ? 1 : 0]);
}
