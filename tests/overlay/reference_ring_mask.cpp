#include "tests/overlay/reference_ring_mask.h"

#include <cstddef>

#include "overlay/overlay.h"

namespace {
struct Keys {
  int32_t inner, outer, R, cursorInner, split, slot;
};

bool InCursorRegion(const Keys& k, int32_t dx, int32_t dy) {
  int32_t d2 = dx * dx + dy * dy;
  int32_t start, end;
  return SectorOf(dx, dy, &start, &end) == k.slot && d2 >= k.cursorInner * k.cursorInner && d2 <= k.R * k.R;
}
}  // namespace

std::vector<uint8_t> ReferenceRingMask(int32_t innerRadius, int32_t outerRadius, int32_t cursorOuterRadius,
                                       int32_t cursorInnerRadius, int32_t splitRadius, int32_t slot) {
  const Keys k{innerRadius, outerRadius, cursorOuterRadius, cursorInnerRadius, splitRadius, slot};
  const int32_t R = cursorOuterRadius, side = 2 * R + 3;
  std::vector<uint8_t> codes(size_t(side) * side, 0);
  for (int32_t dy = -R - 1; dy <= R + 1; ++dy) {
    for (int32_t dx = -R - 1; dx <= R + 1; ++dx) {
      uint8_t code = 0;
      int32_t d2 = dx * dx + dy * dy;
      if (d2 <= R * R) {
        int32_t start, end;
        int32_t s = SectorOf(dx, dy, &start, &end);
        int32_t lo = s == slot ? cursorInnerRadius : innerRadius;
        int32_t hi = s == slot ? cursorOuterRadius : outerRadius;
        if (d2 >= lo * lo && d2 <= hi * hi) {
          code = static_cast<uint8_t>(0x80 | s);
          if (start < 700 || end < 700) code |= 0x10;
          if (d2 >= splitRadius * splitRadius) code |= 0x40;
        }
      }
      if (InCursorRegion(k, dx, dy) &&
          (!InCursorRegion(k, dx + 1, dy) || !InCursorRegion(k, dx - 1, dy) || !InCursorRegion(k, dx, dy + 1) ||
           !InCursorRegion(k, dx, dy - 1))) {
        code |= 0x20;
      }
      codes[size_t(dy + R + 1) * side + dx + R + 1] = code;
    }
  }
  return codes;
}
