// The painter and its primitives on arbitrary views: any width, height and row
// pitch, any ring position, size, page and masks, any game screen size, and
// DrawNumber and FillRing with any numbers and positions. Nothing may be
// written outside the view (the rows' padding is checked, the sanitizers see
// the rest), and PaintRing's pixels must be the reference painter's.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "overlay/overlay.h"
#include "overlay/painter_caches.h"
#include "fuzz/fuzz_input.h"
#include "tests/overlay/reference_painter.h"

namespace {
constexpr uint16_t Padding = 0xA5A5;

// The harness's own loops over pixels are not what the fuzzer should learn
// from: left out of its coverage, they cost a plain loop's time.
#define HARNESS __attribute__((no_sanitize("coverage")))

// A view's pixels, with padding after each row; the three views an input
// needs keep their storage from one input to the next.
struct Bitmap {
  int32_t width = 0, height = 0, pitch = 0;
  std::vector<uint16_t> pixels;
  std::vector<uint16_t*> rows;
  SurfaceView view{};
  HARNESS void Make(int32_t w, int32_t h, int32_t p, uint16_t background) {
    width = w, height = h, pitch = p;
    const size_t count = size_t(p) * size_t(h);
    if (pixels.size() < count) pixels.resize(count);
    if (rows.size() < size_t(h) + 1) rows.resize(size_t(h) + 1);
    uint16_t* at = pixels.data();
    for (int32_t y = 0; y < h; ++y, at += p) rows[y] = at;
    if (h > 0 && p > 0) {
      for (int32_t x = 0; x < w; ++x) rows[0][x] = background;
      for (int32_t x = w; x < p; ++x) rows[0][x] = Padding;
      for (int32_t y = 1; y < h; ++y) std::memcpy(rows[y], rows[0], size_t(p) * 2);
    }
    view = SurfaceView{rows.data(), w, h, 16};
  }
  HARNESS bool PaddingIntact() const {
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = width; x < pitch; ++x) {
        if (rows[y][x] != Padding) return false;
      }
    }
    return true;
  }
  HARNESS bool SameAs(const Bitmap& other) const {
    const size_t bytes = size_t(pitch) * size_t(height) * 2;
    return bytes == 0 || std::memcmp(pixels.data(), other.pixels.data(), bytes) == 0;
  }
};
Bitmap Primitives, Painted, Reference;

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz_painter: %s\n", what);
  std::abort();
}

// Mostly small values near the view, sometimes anything at all.
int32_t Coordinate(FuzzInput& in, int32_t span) {
  const uint8_t kind = in.Byte();
  if (kind < 32) return in.Int();
  return in.Upto(span + 64) - 32;
}
}  // namespace

// The painter's caches, the fuzzer's own, kept from input to input as the
// plug-in keeps them from frame to frame.
PainterCaches Caches;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  const int32_t width = in.Upto(700), height = in.Upto(520), pitch = width + in.Upto(40);
  const uint16_t background = static_cast<uint16_t>(in.Word());

  // The primitives: no write outside the view, whatever they are given.
  {
    Bitmap& b = Primitives;
    b.Make(width, height, pitch, background);
    for (int i = 0; i < 4 && !in.Done(); ++i) {
      const int32_t x = Coordinate(in, width), y = Coordinate(in, height);
      const uint8_t which = in.Byte();
      const uint32_t colour = in.Word();
      if (which & 1) {
        const int32_t scale = (which & 2) ? in.Int() : in.Upto(6) - 1;
        DrawNumber(b.view, x, y, in.Int(), scale, colour);
      } else {
        const int32_t outer = (which & 2) ? in.Int() : in.Upto(300) - 10;
        const int32_t inner = (which & 4) ? in.Int() : in.Upto(300) - 10;
        FillRing(b.view, x, y, outer, inner, colour);
      }
      if (!b.PaddingIntact()) Fail("a primitive wrote outside the view");
    }
  }

  // One ring, painted by the painter and by the reference.
  static uint32_t swatches[MaxPalettes][2];
  RingPicture ring{};
  const uint8_t form = in.Byte();
  ring.ringX = (form & 1) ? in.Int() : in.Upto(400) - 40;
  ring.ringY = (form & 2) ? in.Int() : in.Upto(300) - 30;
  ring.ringSize = (form & 4) ? in.Int() : in.Upto(60) - 5;
  ring.pageCount = 1 + in.Upto(7);
  ring.page = in.Upto(ring.pageCount - 1);
  ring.slot = in.Upto(SlotsPerPage - 1);
  ring.selectableMask = in.Word() & in.Word() & 0xfff;
  for (int k = 0; k < MaxPalettes; ++k) swatches[k][0] = in.Word(), swatches[k][1] = in.Word();
  const int32_t gameWidth = (form & 16) ? in.Int() : 320 + in.Upto(400) - 100;
  const int32_t gameHeight = (form & 32) ? in.Int() : 240 + in.Upto(300) - 80;
  ring.player = (form >> 6) & 1;
  SetRingColours(ring, form & 8 ? swatches : nullptr);

  Bitmap& painted = Painted;
  Bitmap& reference = Reference;
  reference.Make(width, height, pitch, background);
  ReferencePaint(reference.view, ring, gameWidth, gameHeight);
  // Asked for up to three times, as the bitmaps of a frame ask: painted
  // straight, then composed and copied, then copied, the finished pictures
  // of earlier inputs kept around it.
  const int times = 1 + (form >> 7) * 2;
  // Kept pictures copied both ways: the painter's own sixteen-byte loop and
  // the C library's copy (the background's low bit says which).
  SetWideMoves(Caches, background & 1);
  for (int time = 0; time < times; ++time) {
    painted.Make(width, height, pitch, background);
    PaintRing(Caches, painted.view, ring, gameWidth, gameHeight);
    if (!painted.PaddingIntact()) Fail("PaintRing wrote outside the view");
    if (!painted.SameAs(reference)) break;
  }
  if (!painted.SameAs(reference)) {
    int32_t differing = 0, firstX = -1, firstY = -1;
    for (int32_t y = 0; y < height; ++y) {
      for (int32_t x = 0; x < width; ++x) {
        if (painted.rows[y][x] == reference.rows[y][x]) continue;
        if (differing++ == 0) firstX = x, firstY = y;
      }
    }
    std::fprintf(stderr,
                 "fuzz_painter: view %dx%d pitch %d; ring (%d, %d) size %d, page %d of %d, slot %d, selectable %03x, "
                 "swatches %d, player %d, game %dx%d: %d pixels differ, the first at (%d, %d): %04x, reference %04x\n",
                 width, height, pitch, ring.ringX, ring.ringY, ring.ringSize, ring.page, ring.pageCount, ring.slot,
                 ring.selectableMask, (form & 8) ? 1 : 0, ring.player, gameWidth, gameHeight, differing,
                 firstX, firstY, painted.rows[firstY][firstX], reference.rows[firstY][firstX]);
    Fail("PaintRing's pixels differ from the reference painter's");
  }
  return 0;
}
