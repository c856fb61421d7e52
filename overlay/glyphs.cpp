// Digits and discs. Coordinates are widened to 64 bits before any sum or
// product and every loop is bounded by the view, so any argument is safe.
#include "overlay/overlay.h"

const uint16_t DigitGlyphs[10] = {0x7B6F, 0x2C97, 0x73E7, 0x73CF, 0x5BC9, 0x79CF, 0x79EF, 0x7292, 0x7BEF, 0x7BCF};

namespace {

// Fills [x0, x1) x [y0, y1) clipped to the view.
void FillRect(const SurfaceView& view, int64_t x0, int64_t y0, int64_t x1, int64_t y1, uint16_t value) {
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > view.width) x1 = view.width;
  if (y1 > view.height) y1 = view.height;
  for (int64_t y = y0; y < y1; ++y) {
    uint16_t* row = view.lines[y];
    for (int64_t x = x0; x < x1; ++x) row[x] = value;
  }
}

// A size x size square known to lie in the view.
void FillCell(const SurfaceView& view, int32_t x, int32_t y, int32_t size, uint16_t value) {
  for (int32_t row = y; row < y + size; ++row) {
    uint16_t* line = view.lines[row] + x;
    for (int32_t i = 0; i < size; ++i) line[i] = value;
  }
}

// Largest x >= 0 with x * x <= n, digit by digit in words of type Word.
template <typename Word>
Word FloorSqrtIn(Word rest, int topBit) {
  Word root = 0;
  Word bit = rest == 0 ? 0 : Word(1) << (topBit & ~1);
  while (bit != 0) {
    if (rest >= root + bit) {
      rest -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return root;
}

// Largest x >= 0 with x * x <= n, for n >= 0; in the processor's own
// word where n fits one.
int64_t FloorSqrt(int64_t n) {
  if (n == 0) return 0;
  if (n <= 0x7fffffff) {
    const uint32_t word = static_cast<uint32_t>(n);
    return FloorSqrtIn<uint32_t>(word, 31 - __builtin_clz(word));
  }
  const uint64_t wide = static_cast<uint64_t>(n);
  return static_cast<int64_t>(FloorSqrtIn<uint64_t>(wide, 63 - __builtin_clzll(wide)));
}

int DigitCount(int32_t number) { return number >= 100 ? 3 : number >= 10 ? 2 : 1; }

// The top left cell of a number's box.
int64_t NumberLeft(int32_t x, int count, int64_t s) { return x - ((4 * count - 1) * s) / 2; }
int64_t NumberTop(int32_t y, int64_t s) { return y - (5 * s) / 2; }

int32_t Saturate(int64_t v) { return static_cast<int32_t>(v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : v); }

}  // namespace

bool NumberBox(int32_t x, int32_t y, int32_t number, int32_t scale, int32_t* left, int32_t* top, int32_t* right,
               int32_t* bottom) {
  if (scale <= 0 || number < 0) return false;
  const int count = DigitCount(number);
  const int64_t s = scale, l = NumberLeft(x, count, s), t = NumberTop(y, s);
  *left = Saturate(l);
  *top = Saturate(t);
  *right = Saturate(l + (4 * count - 1) * s);  // the shadow's last column
  *bottom = Saturate(t + 5 * s);
  return true;
}

namespace {

// The digits drawn, most significant first (from 1000 on, the last three);
// their count.
int DigitsOf(int32_t number, int digits[3]) {
  const int count = DigitCount(number);
  int32_t rest = number;
  for (int k = count - 1; k >= 0; --k) {
    digits[k] = rest % 10;
    rest /= 10;
  }
  return count;
}

}  // namespace

int32_t NumberSpansInRow(int32_t x, int32_t y, int32_t number, int32_t scale, int32_t row, int32_t (*spans)[2],
                         int32_t room) {
  if (scale <= 0 || number < 0) return 0;
  int digits[3];
  const int count = DigitsOf(number, digits);
  const int64_t s = scale, left = NumberLeft(x, count, s), top = NumberTop(y, s);
  int32_t found = 0;
  for (int pass = 0; pass < 2; ++pass) {
    const int64_t shift = pass == 0 ? 1 : 0;
    const int64_t within = int64_t(row) - top - shift;
    if (within < 0 || within >= 5 * s) continue;
    // Below 5 * scale: a 32-bit division.
    const int r = static_cast<int>(static_cast<uint32_t>(within) / static_cast<uint32_t>(scale));
    for (int k = 0; k < count; ++k) {
      const uint16_t glyph = DigitGlyphs[digits[k]];
      for (int c = 0; c < 3; ++c) {
        if (((glyph >> (14 - (3 * r + c))) & 1) == 0) continue;
        if (found == room) return -1;
        const int64_t px = left + 4 * s * k + c * s + shift;
        spans[found][0] = Saturate(px);
        spans[found][1] = Saturate(px + s - 1);
        ++found;
      }
    }
  }
  return found;
}

void DrawNumber(const SurfaceView& view, int32_t x, int32_t y, int32_t number, int32_t scale, uint32_t colour) {
  if (scale <= 0 || number < 0) return;
  int digits[3];
  const int count = DigitsOf(number, digits);
  const int64_t s = scale;
  const int64_t left = NumberLeft(x, count, s);
  const int64_t top = NumberTop(y, s);
  // The box and its shadow wholly inside the view (the usual case) need no
  // clipping and no 64-bit arithmetic.
  const bool inside =
      left >= 0 && top >= 0 && left + (4 * count - 1) * s + 1 <= view.width && top + 5 * s + 1 <= view.height;
  // Pass 1 the shadows, one pixel right and down; pass 2 the faces over them.
  for (int pass = 0; pass < 2; ++pass) {
    const int64_t shift = pass == 0 ? 1 : 0;
    const uint16_t value = pass == 0 ? 0x0000 : static_cast<uint16_t>(colour);
    for (int k = 0; k < count; ++k) {
      const uint16_t glyph = DigitGlyphs[digits[k]];
      for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 3; ++c) {
          if (((glyph >> (14 - (3 * r + c))) & 1) == 0) continue;
          const int64_t px = left + 4 * s * k + c * s + shift;
          const int64_t py = top + r * s + shift;
          if (inside) {
            FillCell(view, static_cast<int32_t>(px), static_cast<int32_t>(py), scale, value);
          } else {
            FillRect(view, px, py, px + s, py + s, value);
          }
        }
      }
    }
  }
}

namespace {

// The disc rows of FillRing in integers of type Int, wide enough for the
// squares of the arguments.
template <typename Int>
void FillRingRows(const SurfaceView& view, Int centerX, Int centerY, Int outer2, Int inner2, Int dyFrom, Int dyTo,
                  uint16_t value) {
  Int reach = static_cast<Int>(FloorSqrt(outer2 - dyFrom * dyFrom));
  Int hole = inner2 - dyFrom * dyFrom >= 1 ? static_cast<Int>(FloorSqrt(inner2 - dyFrom * dyFrom - 1)) : 0;
  for (Int dy = dyFrom; dy <= dyTo; ++dy) {
    const Int dy2 = dy * dy;
    // |dx| <= reach: d2 <= outer2; |dx| <= hole: d2 < inner2.
    while (reach * reach > outer2 - dy2) --reach;
    while ((reach + 1) * (reach + 1) <= outer2 - dy2) ++reach;
    const Int holeRest = inner2 - dy2;
    if (holeRest >= 1) {
      if (hole < 0) hole = 0;
      while (hole * hole > holeRest - 1) --hole;
      while ((hole + 1) * (hole + 1) <= holeRest - 1) ++hole;
    } else {
      hole = -1;
    }
    uint16_t* row = view.lines[centerY + dy];
    const Int spans[2][2] = {{-reach, hole >= 0 ? -hole - 1 : reach}, {hole + 1, reach}};
    for (int s = 0; s < (hole >= 0 ? 2 : 1); ++s) {
      Int x0 = centerX + spans[s][0], x1 = centerX + spans[s][1];
      if (x0 < 0) x0 = 0;
      if (x1 > view.width - 1) x1 = view.width - 1;
      for (Int x = x0; x <= x1; ++x) row[x] = value;
    }
  }
}

}  // namespace

void FillRing(const SurfaceView& view, int32_t centerX, int32_t centerY, int32_t outerRadius, int32_t innerRadius,
              uint32_t colour) {
  if (outerRadius < 0) return;
  const uint16_t value = static_cast<uint16_t>(colour);
  const int64_t outer2 = int64_t(outerRadius) * outerRadius;
  const int64_t inner2 = int64_t(innerRadius) * innerRadius;
  if (inner2 > outer2) return;
  // Only rows of the disc that lie in the view.
  int64_t dyFrom = -int64_t(outerRadius), dyTo = outerRadius;
  if (centerY + dyFrom < 0) dyFrom = -int64_t(centerY);
  if (centerY + dyTo > view.height - 1) dyTo = int64_t(view.height) - 1 - centerY;
  if (dyFrom > dyTo) return;
  // 32-bit arithmetic where nothing can come near overflow (the usual case).
  const bool small = outerRadius <= 8192 && innerRadius >= -8192 && innerRadius <= 8192 && centerX >= -(1 << 24) &&
                     centerX <= (1 << 24) && centerY >= -(1 << 24) && centerY <= (1 << 24);
  if (small) {
    FillRingRows<int32_t>(view, centerX, centerY, static_cast<int32_t>(outer2), static_cast<int32_t>(inner2),
                          static_cast<int32_t>(dyFrom), static_cast<int32_t>(dyTo), value);
  } else {
    FillRingRows<int64_t>(view, centerX, centerY, outer2, inner2, dyFrom, dyTo, value);
  }
}

int32_t RingSpansInRow(int32_t centerX, int32_t centerY, int32_t outerRadius, int32_t innerRadius, int32_t row,
                       int32_t (*spans)[2]) {
  if (outerRadius < 0) return 0;
  const int64_t outer2 = int64_t(outerRadius) * outerRadius, inner2 = int64_t(innerRadius) * innerRadius;
  const int64_t dy = int64_t(row) - centerY, dy2 = dy * dy;
  if (inner2 > outer2 || dy2 > outer2) return 0;
  // As FillRing's rows: |dx| <= reach: d2 <= outer2; |dx| <= hole: d2 < inner2.
  const int64_t reach = FloorSqrt(outer2 - dy2);
  const int64_t hole = inner2 - dy2 >= 1 ? FloorSqrt(inner2 - dy2 - 1) : -1;
  if (hole < 0) {
    spans[0][0] = Saturate(centerX - reach);
    spans[0][1] = Saturate(centerX + reach);
    return 1;
  }
  int32_t found = 0;
  if (-hole - 1 >= -reach) {
    spans[found][0] = Saturate(centerX - reach);
    spans[found][1] = Saturate(centerX - hole - 1);
    ++found;
  }
  if (hole + 1 <= reach) {
    spans[found][0] = Saturate(centerX + hole + 1);
    spans[found][1] = Saturate(centerX + reach);
    ++found;
  }
  return found;
}
