#include "tools/demo/screen.h"

#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"

namespace {

// 3 x 5 glyphs, rows top to bottom, '#' lit.
struct Glyph {
  char c;
  const char* rows[5];
};
const Glyph Font[] = {
    {'A', {"###", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'C', {"###", "#..", "#..", "#..", "###"}}, {'D', {"##.", "#.#", "#.#", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}}, {'F', {"###", "#..", "##.", "#..", "#.."}},
    {'G', {"###", "#..", "#.#", "#.#", "###"}}, {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'I', {"###", ".#.", ".#.", ".#.", "###"}}, {'J', {"..#", "..#", "..#", "#.#", "###"}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}}, {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}}, {'N', {"##.", "#.#", "#.#", "#.#", "#.#"}},
    {'O', {"###", "#.#", "#.#", "#.#", "###"}}, {'P', {"###", "#.#", "###", "#..", "#.."}},
    {'Q', {"###", "#.#", "#.#", "###", "..#"}}, {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {"###", "#..", "###", "..#", "###"}}, {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'U', {"#.#", "#.#", "#.#", "#.#", "###"}}, {'V', {"#.#", "#.#", "#.#", "#.#", ".#."}},
    {'W', {"#.#", "#.#", "###", "###", "#.#"}}, {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}},
    {'Y', {"#.#", "#.#", "###", ".#.", ".#."}}, {'Z', {"###", "..#", ".#.", "#..", "###"}},
    {'0', {"###", "#.#", "#.#", "#.#", "###"}}, {'1', {".#.", "##.", ".#.", ".#.", "###"}},
    {'2', {"###", "..#", "###", "#..", "###"}}, {'3', {"###", "..#", "###", "..#", "###"}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "###", "..#", "###"}},
    {'6', {"###", "#..", "###", "#.#", "###"}}, {'7', {"###", "..#", ".#.", ".#.", ".#."}},
    {'8', {"###", "#.#", "###", "#.#", "###"}}, {'9', {"###", "#.#", "###", "..#", "###"}},
    {':', {"...", ".#.", "...", ".#.", "..."}}, {'-', {"...", "...", "###", "...", "..."}},
    {'.', {"...", "...", "...", "...", ".#."}}, {'/', {"..#", "..#", ".#.", "#..", "#.."}},
    {'(', {".#.", "#..", "#..", "#..", ".#."}}, {')', {".#.", "..#", "..#", "..#", ".#."}},
    {',', {"...", "...", "...", ".#.", "#.."}}, {'!', {".#.", ".#.", ".#.", "...", ".#."}},
    {'+', {"...", ".#.", "###", ".#.", "..."}}, {'\'', {".#.", ".#.", "...", "...", "..."}},
};

const Glyph* Find(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  for (const Glyph& g : Font) {
    if (g.c == c) return &g;
  }
  return nullptr;
}

}  // namespace

uint16_t Rgb(int r, int g, int b) {
  return static_cast<uint16_t>(((r & 255) >> 3) << 11 | ((g & 255) >> 2) << 5 | ((b & 255) >> 3));
}

void FillRect(uint16_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t c) {
  for (int32_t yy = y < 0 ? 0 : y; yy < y + h && yy < height; ++yy) {
    for (int32_t xx = x < 0 ? 0 : x; xx < x + w && xx < width; ++xx) pixels[size_t(yy) * width + xx] = c;
  }
}

void FrameRect(uint16_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h, int32_t t,
               uint16_t c) {
  FillRect(pixels, width, height, x, y, w, t, c);
  FillRect(pixels, width, height, x, y + h - t, w, t, c);
  FillRect(pixels, width, height, x, y, t, h, c);
  FillRect(pixels, width, height, x + w - t, y, t, h, c);
}

int32_t TextWidth(const std::string& text, int32_t scale) { return static_cast<int32_t>(text.size()) * 4 * scale; }

void PutText(uint16_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, const std::string& text,
              int32_t scale, uint16_t colour) {
  for (size_t i = 0; i < text.size(); ++i) {
    const Glyph* g = Find(text[i]);
    if (g == nullptr) continue;
    for (int r = 0; r < 5; ++r) {
      for (int c = 0; c < 3; ++c) {
        if (g->rows[r][c] != '#') continue;
        FillRect(pixels, width, height, x + static_cast<int32_t>(i) * 4 * scale + c * scale, y + r * scale, scale, scale,
                 colour);
      }
    }
  }
}

namespace {

std::vector<uint8_t> ToRgb(const uint16_t* pixels, int32_t width, int32_t height, int32_t zoom) {
  const int32_t w = width * zoom, h = height * zoom;
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const uint16_t p = pixels[size_t(y / zoom) * width + x / zoom];
      uint8_t* o = &rgb[(size_t(y) * w + x) * 3];
      const int r = p >> 11, g = (p >> 5) & 63, b = p & 31;
      o[0] = static_cast<uint8_t>(r << 3 | r >> 2);
      o[1] = static_cast<uint8_t>(g << 2 | g >> 4);
      o[2] = static_cast<uint8_t>(b << 3 | b >> 2);
    }
  }
  return rgb;
}

void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

}  // namespace

bool SavePng(const std::string& path, const uint16_t* pixels, int32_t width, int32_t height, int32_t zoom) {
  const std::vector<uint8_t> rgb = ToRgb(pixels, width, height, zoom);
  return stbi_write_png(path.c_str(), width * zoom, height * zoom, 3, rgb.data(), width * zoom * 3) != 0;
}

bool EncodePng(const uint16_t* pixels, int32_t width, int32_t height, int32_t zoom, std::vector<uint8_t>* png) {
  const std::vector<uint8_t> rgb = ToRgb(pixels, width, height, zoom);
  png->clear();
  return stbi_write_png_to_func(Append, png, width * zoom, height * zoom, 3, rgb.data(), width * zoom * 3) != 0;
}
