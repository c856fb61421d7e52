// Looks for the demo's headless still inside a dump of a whole X screen
// (`xwd -root`): the window test's proof that a real display shows what the
// plug-in painted, pixel for pixel and in the same colours.
//   window_check SCREEN.xwd EXPECTED.png [SCREEN.png]
// Exit 0 when EXPECTED appears in SCREEN exactly, 1 when it does not (SCREEN
// is then written as SCREEN.png to look at), 2 when a file cannot be read.
#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/overlay/canvas.h"

namespace {

struct Screen {
  int32_t width = 0, height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB
};

uint32_t BigEndian(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

int Shift(uint32_t mask) {
  int s = 0;
  while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++s;
  return s;
}

// XWD: a header of big-endian words, a colour map, then the pixels. Only the
// forms a 24-bit screen gives are read: a Z pixmap of three or four bytes a
// pixel (Xvfb gives three while Wine draws on it), TrueColor, or DirectColor (each channel then passes through the colour
// map, as the display shows it; Wine makes the screen DirectColor).
bool ReadXwd(const std::string& path, Screen* screen, std::string* why) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return *why = "cannot open " + path, false;
  std::vector<uint8_t> data;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) data.insert(data.end(), buffer, buffer + n);
  std::fclose(f);
  if (data.size() < 100) return *why = "too short for an XWD header", false;
  uint32_t h[25];
  for (int i = 0; i < 25; ++i) h[i] = BigEndian(&data[size_t(4) * i]);
  const uint32_t headerSize = h[0], format = h[2], width = h[4], height = h[5], byteOrder = h[7],
                 bitsPerPixel = h[11], bytesPerLine = h[12], visualClass = h[13], red = h[14], green = h[15],
                 blue = h[16], colours = h[19];
  constexpr uint32_t TrueColor = 4, DirectColor = 5;
  if (format != 2 || (bitsPerPixel != 24 && bitsPerPixel != 32) || width == 0 || height == 0 || width > 16384 ||
      height > 16384 || bytesPerLine < width * (bitsPerPixel / 8) || (visualClass != TrueColor && visualClass != DirectColor)) {
    return *why = "not a Z pixmap of three or four bytes a pixel, TrueColor or DirectColor (a 24-bit screen gives one)", false;
  }
  const uint64_t start = uint64_t(headerSize) + uint64_t(colours) * 12;
  if (start + uint64_t(bytesPerLine) * height > data.size()) return *why = "pixels cut short", false;
  // Colour map entries: pixel (4), red, green, blue (2 each, 16-bit), flags, pad.
  uint8_t map[3][256];
  for (int i = 0; i < 256; ++i) map[0][i] = map[1][i] = map[2][i] = uint8_t(i);
  if (visualClass == DirectColor) {
    if (colours < 256) return *why = "a DirectColor screen without its colour map", false;
    for (int i = 0; i < 256; ++i) {
      const uint8_t* e = &data[headerSize + size_t(12) * i];
      map[0][i] = e[4], map[1][i] = e[6], map[2][i] = e[8];  // high bytes of big-endian 16-bit values
    }
  }
  screen->width = int32_t(width), screen->height = int32_t(height);
  screen->rgb.resize(size_t(width) * height);
  for (uint32_t y = 0; y < height; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      const uint32_t bytes = bitsPerPixel / 8;
      const uint8_t* p = &data[start + uint64_t(y) * bytesPerLine + uint64_t(x) * bytes];
      uint32_t v = 0;
      for (uint32_t i = 0; i < bytes; ++i) v |= uint32_t(p[byteOrder == 0 ? i : bytes - 1 - i]) << (8 * i);
      const uint32_t r = (v & red) >> Shift(red), g = (v & green) >> Shift(green), b = (v & blue) >> Shift(blue);
      screen->rgb[size_t(y) * width + x] = uint32_t(map[0][r & 255]) << 16 | uint32_t(map[1][g & 255]) << 8 | map[2][b & 255];
    }
  }
  return true;
}

// RGB565 as a screen of 8 bits a channel shows it: by bit replication, as the
// demo's window code converts it.
uint32_t Expand(uint16_t p) {
  const uint32_t r = p >> 11, g = (p >> 5) & 63, b = p & 31;
  return (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
}

bool MatchesAt(const Screen& s, const std::vector<uint32_t>& e, int32_t ew, int32_t eh, int32_t ox, int32_t oy) {
  for (int32_t y = 0; y < eh; ++y) {
    const uint32_t* row = &s.rgb[size_t(oy + y) * s.width + ox];
    for (int32_t x = 0; x < ew; ++x) {
      if (row[x] != e[size_t(y) * ew + x]) return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: window_check SCREEN.xwd EXPECTED.png [SCREEN.png]\n");
    return 2;
  }
  Screen screen;
  std::string why;
  if (!ReadXwd(argv[1], &screen, &why)) {
    std::fprintf(stderr, "window_check: %s: %s\n", argv[1], why.c_str());
    return 2;
  }
  Canvas expected(1, 1);
  if (!ReadPng(argv[2], &expected)) {
    std::fprintf(stderr, "window_check: cannot read %s\n", argv[2]);
    return 2;
  }
  std::vector<uint32_t> want(expected.pixels.size());
  for (size_t i = 0; i < want.size(); ++i) want[i] = Expand(expected.pixels[i]);
  for (int32_t oy = 0; oy + expected.height <= screen.height; ++oy) {
    for (int32_t ox = 0; ox + expected.width <= screen.width; ++ox) {
      if (MatchesAt(screen, want, expected.width, expected.height, ox, oy)) {
        std::printf("window_check: the screen shows %s pixel for pixel at (%d, %d)\n", argv[2], ox, oy);
        return 0;
      }
    }
  }
  std::printf("window_check: %s is nowhere on the %dx%d screen\n", argv[2], screen.width, screen.height);
  if (argc > 3) {
    Canvas shot(screen.width, screen.height);
    for (size_t i = 0; i < screen.rgb.size(); ++i) {
      const uint32_t c = screen.rgb[i];
      shot.pixels[i] = uint16_t(((c >> 19) & 31) << 11 | ((c >> 10) & 63) << 5 | ((c >> 3) & 31));
    }
    if (WritePng(shot, argv[3])) std::printf("window_check: the screen is in %s\n", argv[3]);
  }
  return 1;
}
