// A bitmap of our own for drawing tests, with PNG output and golden-image
// comparison. RGB565 is stored in PNGs as 8-bit channels by bit replication,
// which converts back exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "overlay/overlay.h"

struct Canvas {
  int32_t width, height;
  std::vector<uint16_t> pixels;
  std::vector<uint16_t*> rows;
  SurfaceView view;

  Canvas(int32_t w, int32_t h, uint16_t background = 0x1234) : width(w), height(h), pixels(size_t(w) * h, background), rows(h) {
    for (int32_t y = 0; y < h; ++y) rows[y] = &pixels[size_t(y) * w];
    view = SurfaceView{rows.data(), w, h, 16};
  }
  uint16_t& At(int32_t x, int32_t y) { return pixels[size_t(y) * width + x]; }
  uint16_t At(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }
  int Count(uint16_t value) const {
    int n = 0;
    for (uint16_t p : pixels) n += p == value;
    return n;
  }
};

// Writes a canvas as PNG, scaled up by `zoom`. Returns false on failure.
bool WritePng(const Canvas& canvas, const std::string& path, int zoom = 1);
// Reads a PNG written by WritePng (zoom 1) back into RGB565. False if missing.
bool ReadPng(const std::string& path, Canvas* canvas);

// Compares `canvas` with tests/golden/<name>.png. On a mismatch writes
// <name>.actual.png and <name>.diff.png beside it and returns a message; an
// empty string means equal. With PALRING_UPDATE_GOLDEN=1 in the environment
// it writes the expected image instead.
std::string CompareWithGolden(const Canvas& canvas, const std::string& name);
