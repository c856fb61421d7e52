/*
 * Builds a square raster with one code byte per pixel around the ring's centre, 0 meaning nothing
 * to paint. A first pass finds each offset's sector and its nearness to a boundary line, which
 * depend on the outer cursor radius alone. A second pass applies the radii and the slot to that
 * grid, and adds the rim where the cursor's region ends.
 */
#include "tests/overlay/reference_ring_mask.h"

#include <cstddef>

#include "overlay/overlay.h"

std::vector<uint8_t> ReferenceRingMask(int32_t innerRadius, int32_t outerRadius, int32_t cursorOuterRadius,
                                       int32_t cursorInnerRadius, int32_t splitRadius, int32_t slot) {
  const int32_t R = cursorOuterRadius, side = 2 * R + 3;
  // Each pixel's sector and distances to its sector's boundary lines, once,
  // on a grid one pixel wider than the raster on every side: the cursor rim
  // test reads the four neighbours from it.
  // The grid depends on R alone: kept for each R once made.
  const int32_t gridSide = side + 2, reach = R + 2;
  // Indexed by R, which must therefore lie between 0 and MaxRingRadius.
  static std::vector<int8_t> sectors[MaxRingRadius + 1];
  static std::vector<uint8_t> nearLines[MaxRingRadius + 1];
  std::vector<int8_t>& sector = sectors[R];
  std::vector<uint8_t>& nearLine = nearLines[R];
  if (sector.empty()) {
    sector.resize(size_t(gridSide) * gridSide);
    nearLine.resize(size_t(gridSide) * gridSide);
    for (int32_t dy = -reach; dy <= reach; ++dy) {
      for (int32_t dx = -reach; dx <= reach; ++dx) {
        int32_t start, end;
        const size_t at = size_t(dy + reach) * gridSide + dx + reach;
        sector[at] = static_cast<int8_t>(SectorOf(dx, dy, &start, &end));
        nearLine[at] = start < 700 || end < 700;
      }
    }
  }
  // Callers ask up to one pixel outside the raster, which the wider grid still holds. The bounds
  // are squared, so a cursor inner radius of -2 acts as 2.
  const auto inCursorRegion = [&](int32_t dx, int32_t dy) {
    const int32_t d2 = dx * dx + dy * dy;
    return sector[size_t(dy + reach) * gridSide + dx + reach] == slot && d2 >= cursorInnerRadius * cursorInnerRadius &&
           d2 <= R * R;
  };
  std::vector<uint8_t> codes(size_t(side) * side, 0);
  for (int32_t dy = -R - 1; dy <= R + 1; ++dy) {
    for (int32_t dx = -R - 1; dx <= R + 1; ++dx) {
      uint8_t code = 0;
      const int32_t d2 = dx * dx + dy * dy;
      const size_t at = size_t(dy + reach) * gridSide + dx + reach;
      if (d2 <= R * R) {
        const int32_t s = sector[at];
        const int32_t lo = s == slot ? cursorInnerRadius : innerRadius;
        const int32_t hi = s == slot ? cursorOuterRadius : outerRadius;
        if (d2 >= lo * lo && d2 <= hi * hi) {
          // The 0x80 keeps sector 0 from reading as empty. Straight up at 41 with slot 0, split 26
          // and R 41, the code ends as 0xE0: inside, outer half and rim.
          code = static_cast<uint8_t>(0x80 | s);
          if (nearLine[at]) code |= 0x10;
          if (d2 >= splitRadius * splitRadius) code |= 0x40;
        }
      }
      if (inCursorRegion(dx, dy) && (!inCursorRegion(dx + 1, dy) || !inCursorRegion(dx - 1, dy) ||
                                     !inCursorRegion(dx, dy + 1) || !inCursorRegion(dx, dy - 1))) {
        code |= 0x20;
      }
      codes[size_t(dy + R + 1) * side + dx + R + 1] = code;
    }
  }
  return codes;
}
