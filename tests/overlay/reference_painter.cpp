/*
 * Paints one ring in layers, each over the one before: the sectors from a raster of codes, then
 * the twelve numbers, the page dots if there are several pages, and last the player's inner ring.
 * A geometry that isn't drawable ends the paint before the view is touched. Sector pixels are
 * clipped one by one against the view.
 */
#include "tests/overlay/reference_painter.h"

#include <cstddef>
#include <vector>

#include "tests/overlay/reference_ring_mask.h"

void ReferencePaint(const SurfaceView& view, const RingPicture& ring, int32_t gameWidth, int32_t gameHeight) {
  const RingGeometry g = ComputeRingGeometry(ring, view.width, view.height, gameWidth, gameHeight);
  if (!g.drawable) return;
  const int32_t R = g.radii.cursorOuter, side = 2 * R + 3;
  const int64_t cx = g.centerX, cy = g.centerY;
  std::vector<uint8_t> codes =
      ReferenceRingMask(g.radii.inner, g.radii.outer, R, g.radii.cursorInner, ((g.radii.inner + g.radii.outer) / 2), ring.slot);
  const uint32_t selectable = ring.selectableMask;
  auto pair = [&](int32_t j, int half) -> uint16_t {
    if (!((selectable >> j) & 1)) return 0x2104;
    return ring.colours[j][half];
  };
  for (int32_t dy = -R - 1; dy <= R + 1; ++dy) {
    for (int32_t dx = -R - 1; dx <= R + 1; ++dx) {
      const uint8_t code = codes[size_t(dy + R + 1) * side + dx + R + 1];
      const int64_t x = cx + dx, y = cy + dy;
      if (code == 0 || x < 0 || y < 0 || x >= view.width || y >= view.height) continue;
      uint16_t colour;
      // One code can carry several bits: the rim wins over the divider, and the divider over the
      // sector's fill.
      if (code & 0x20) {
        colour = 0xFFFF;
      } else if (code & 0x10) {
        colour = 0x0000;
      } else {
        colour = pair(code & 0x0F, (code & 0x40) ? 1 : 0);
      }
      view.lines[y][x] = colour;
    }
  }
  // The sector loop clips in 64 bits; from here on positions are 32-bit, so far centres stop
  // first.
  if (cx < -(1 << 28) || cx > (1 << 28) || cy < -(1 << 28) || cy > (1 << 28)) return;
  const int32_t x0 = static_cast<int32_t>(cx), y0 = static_cast<int32_t>(cy);
  for (int32_t j = 0; j < 12; ++j) {
    const int32_t number = ring.page * 12 + j + 1;
    const int32_t scale = number >= 10 && g.digitScale > 1 ? g.digitScale - 1 : g.digitScale;
    DrawNumber(view, x0 + RingSin[j] * ((g.radii.inner + g.radii.outer) / 2) / 1000, y0 - RingCos[j] * ((g.radii.inner + g.radii.outer) / 2) / 1000, number, scale,
               ((selectable >> j) & 1) ? 0xFFFF : 0x7BEF);
  }
  if (ring.pageCount > 1) {
    const int32_t spacing = view.width * 7 / g.gameWidth;
    const int32_t dotY = y0 + R + view.height * 7 / g.gameHeight;
    for (int32_t i = 0; i < ring.pageCount; ++i) {
      // Division truncates toward zero: with spacing 7, two pages put dots at -3 and +3, three at
      // -7, 0 and +7.
      const int32_t x = x0 + ((2 * i - ring.pageCount + 1) * spacing) / 2;
      if (i == ring.page) {
        FillRing(view, x, dotY, g.digitScale + 1, 0, 0xFFFF);
      } else {
        FillRing(view, x, dotY, g.digitScale, 0, 0x7BEF);
      }
    }
  }
  // With inner radius 16 this covers 15 and 14, over the cursor's sector where that starts at 14.
  FillRing(view, x0, y0, g.radii.inner - 1, g.radii.inner - 2, ring.player == 1 ? 0x001F : 0xF800);
}
