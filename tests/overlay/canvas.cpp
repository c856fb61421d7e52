/*
 * Converts RGB565 canvases to 8-bit PNGs and back through stb, and judges drawings against stored
 * pictures. CompareWithGolden either rewrites the golden through WritePng or loads it with ReadPng
 * and compares raw 565 values, so both conversions must stay exact inverses. A mismatch leaves
 * pictures beside the golden.
 */
#include "tests/overlay/canvas.h"

#include <cstdlib>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
// Paths are UTF-8: the tests read pictures from folders of any name.
#define STBI_WINDOWS_UTF8
#define STBIW_WINDOWS_UTF8
#include "stb_image.h"
#include "stb_image_write.h"

#ifndef PALRING_GOLDEN_DIR
#error "PALRING_GOLDEN_DIR must name tests/golden"
#endif

namespace {
void ToRgb(uint16_t p, uint8_t* rgb) {
  uint8_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  // The top bits refill the low ones, so 31 becomes 255 rather than 248, and ReadPng's shift
  // recovers 31.
  rgb[0] = static_cast<uint8_t>(r << 3 | r >> 2);
  rgb[1] = static_cast<uint8_t>(g << 2 | g >> 4);
  rgb[2] = static_cast<uint8_t>(b << 3 | b >> 2);
}
}  // namespace

bool WritePng(const Canvas& canvas, const std::string& path, int zoom) {
  int w = canvas.width * zoom, h = canvas.height * zoom;
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    // Integer division repeats each pixel: at zoom 2, columns 0 and 1 both read canvas column 0.
    for (int x = 0; x < w; ++x) ToRgb(canvas.At(x / zoom, y / zoom), &rgb[(size_t(y) * w + x) * 3]);
  }
  return stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3) != 0;
}

bool ReadPng(const std::string& path, Canvas* canvas) {
  int w, h, n;
  uint8_t* data = stbi_load(path.c_str(), &w, &h, &n, 3);
  if (!data) return false;
  *canvas = Canvas(w, h);
  for (int i = 0; i < w * h; ++i) {
    const uint8_t* p = data + size_t(i) * 3;
    canvas->pixels[i] = static_cast<uint16_t>((p[0] >> 3) << 11 | (p[1] >> 2) << 5 | (p[2] >> 3));
  }
  stbi_image_free(data);
  return true;
}

std::string CompareWithGolden(const Canvas& canvas, const std::string& name) {
  const std::string base = std::string(PALRING_GOLDEN_DIR) + "/" + name;
  const char* update = std::getenv("PALRING_UPDATE_GOLDEN");
  // Only the first character counts, and nothing is compared in this mode.
  if (update && *update == '1') {
    return WritePng(canvas, base + ".png") ? "" : "cannot write " + base + ".png";
  }
  Canvas expected(1, 1);
  if (!ReadPng(base + ".png", &expected)) return "missing golden image " + base + ".png";
  int differing = 0;
  if (expected.width == canvas.width && expected.height == canvas.height) {
    Canvas diff(canvas.width, canvas.height, 0x0000);
    for (size_t i = 0; i < canvas.pixels.size(); ++i) {
      if (canvas.pixels[i] != expected.pixels[i]) {
        ++differing;
        diff.pixels[i] = 0xF800;
      } else {
        // The mask clears bits the shift pushed into a neighbouring channel: 0xFFFF becomes
        // 0x39E7.
        diff.pixels[i] = static_cast<uint16_t>((canvas.pixels[i] >> 2) & 0x39E7);  // dimmed
      }
    }
    if (differing == 0) return "";
    WritePng(diff, base + ".diff.png");
  }
  WritePng(canvas, base + ".actual.png");
  // Zero here can only mean the sizes differ, since equal pictures have already returned; no diff
  // picture is written then.
  return name + ": " + (differing ? std::to_string(differing) + " pixels differ" : std::string("size differs")) +
         "; see " + base + ".actual.png";
}
