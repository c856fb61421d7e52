// One side of the painter's side-by-side benchmark (scripts/bench-against.sh):
// compiled once against this tree and once against an earlier one, each copy
// with every symbol but its entry point made local, so that both painters
// live in one program and are timed in turns. Only what both trees' overlay
// contracts share is used here: PaintRing, SetRingColours, Rgb565 and the
// caches as a whole.
#include <cstdint>
#include <cstring>
#include <new>

#include "overlay/overlay.h"
#if __has_include("overlay/painter_caches.h")
#include "overlay/painter_caches.h"
#endif

#ifndef BENCH_SIDE
#error "BENCH_SIDE names the entry point of this side"
#endif

namespace {
constexpr int32_t GameWidth = 320, GameHeight = 240;

struct Side {
  PainterCaches caches;
  uint32_t swatches[MaxPalettes][2];
  uint16_t* pixels;
  uint16_t* rows[960];
  SurfaceView view;
  int32_t scale;
  int32_t calls;
};
Side* State;

void SetUp(int32_t scale) {
  if (State == nullptr) State = new Side;
  Side& s = *State;
  std::memset(&s.caches, 0, sizeof s.caches);
  for (int k = 0; k < MaxPalettes; ++k) {
    s.swatches[k][0] = Rgb565(static_cast<uint8_t>(40 + 2 * k), static_cast<uint8_t>(255 - 2 * k), 90);
    s.swatches[k][1] = Rgb565(static_cast<uint8_t>(255 - k), 60, static_cast<uint8_t>(2 * k));
  }
  const int32_t w = GameWidth * scale, h = GameHeight * scale;
  delete[] s.pixels;
  s.pixels = new uint16_t[static_cast<size_t>(w) * h];
  for (int32_t i = 0; i < w * h; ++i) s.pixels[i] = 0x18C3;
  for (int32_t y = 0; y < h; ++y) s.rows[y] = s.pixels + static_cast<size_t>(y) * w;
  s.view = SurfaceView{s.rows, w, h, 16};
  s.scale = scale;
  s.calls = 0;
}

// Frame i of kind `kind`, as bench_overlay.cpp's frames: 0 the same ring
// again, 1 the cursor on a new slot, 2 a new page, 3 both players' rings.
void Frame(Side& s, int kind, int32_t i) {
  RingPicture ring{};
  ring.ringX = 120, ring.ringY = 120, ring.ringSize = 14;
  ring.pageCount = 8, ring.page = 2, ring.slot = 4;
  ring.selectableMask = 0xfff;
  if (kind == 1) ring.slot = i % 12;
  if (kind == 2) ring.page = i % 8;
  SetRingColours(ring, s.swatches);
  PaintRing(s.caches, s.view, ring, GameWidth, GameHeight);
  if (kind == 3) {
    RingPicture second = ring;
    second.player = 1;
    second.ringX = ring.ringX + 80;
    second.slot = (ring.slot + 5) % 12;
    PaintRing(s.caches, s.view, second, GameWidth, GameHeight);
  }
}
}  // namespace

// scale > 0: caches cleared and a bitmap of that scale made; then `frames`
// frames of `kind` painted. With no frames, a checksum of the bitmap, so that
// both sides can be seen to paint the same pixels.
extern "C" uint32_t BENCH_SIDE(int32_t scale, int kind, int32_t frames) {
  if (scale > 0) SetUp(scale);
  Side& s = *State;
  for (int32_t n = 0; n < frames; ++n) Frame(s, kind, s.calls++);
  if (frames > 0) return 0;
  uint32_t sum = 0;
  const int32_t count = s.view.width * s.view.height;
  for (int32_t i = 0; i < count; ++i) sum = sum * 31 + s.pixels[i];
  return sum;
}
