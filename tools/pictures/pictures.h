// Pictures the tools write for people: 16-bit RGB565 canvases, rectangles,
// a small 3 x 5 letter font and PNG output through stb_image_write. The demo
// and the inspector both draw with it; neither reaches into the other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Canvas16 {
  int32_t width = 0, height = 0;
  std::vector<uint16_t> pixels;
  void Resize(int32_t newWidth, int32_t newHeight) {
    width = newWidth, height = newHeight;
    pixels.assign(size_t(newWidth) * newHeight, 0);
  }
  void Set(int32_t x, int32_t y, uint16_t colour) {
    if (x >= 0 && y >= 0 && x < width && y < height) pixels[size_t(y) * width + x] = colour;
  }
  uint16_t Get(int32_t x, int32_t y) const { return pixels[size_t(y) * width + x]; }
};

// An RGB565 word of 8-bit channels: a constant where its channels are,
// so the pictures' colours are fixed before any code runs.
constexpr uint16_t Rgb(int red, int green, int blue) {
  return static_cast<uint16_t>(((red & 255) >> 3) << 11 | ((green & 255) >> 2) << 5 | ((blue & 255) >> 3));
}
void FillRect(uint16_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h, uint16_t c);
void FrameRect(uint16_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, int32_t w, int32_t h, int32_t t,
               uint16_t c);

// Text in capitals (lower-case letters drawn as capitals, as the demo's
// captions always were), digits and signs, `scale` pixels per font cell.
void PutText(uint16_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, const std::string& text,
             int32_t scale, uint16_t colour);
// The same font with lower case as written, for file and character names
// (UTF-8): every character past ASCII in the Basic Multilingual Plane
// (Latin, Greek, Cyrillic, CJK, ...) from a 16-pixel font, one or two cells
// wide; a character beyond it is drawn as a box.
void PutName(uint16_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, const std::string& text,
             int32_t scale, uint16_t colour);
// Width in pixels of PutText's text; NameWidth of PutName's (one cell per
// character, not per byte).
int32_t TextWidth(const std::string& text, int32_t scale);
int32_t NameWidth(const std::string& text, int32_t scale);

// A rectangle of a picture, for keeping what is drawn apart.
struct Box {
  int32_t x, y, w, h;
  bool Meets(const Box& other) const {
    return x < other.x + other.w && other.x < x + w && y < other.y + other.h && other.y < y + h;
  }
};
// Boxes placed beside a figure moved off what they must not cover: above
// `floor` (a legend's top), then sideways, away from the line x = `middle`,
// off `keepClear` and off the boxes before them.
void KeepApart(const Box& keepClear, int32_t floor, int32_t middle, std::vector<Box>* boxes);

// Writes RGB565 pixels as a PNG to the file named `path` (UTF-8, any name
// Windows can hold), each pixel `zoom` x `zoom`. False on failure.
bool SavePng(const std::string& path, const uint16_t* pixels, int32_t width, int32_t height, int32_t zoom);
// The same PNG as bytes, for callers that write the file themselves.
bool EncodePng(const uint16_t* pixels, int32_t width, int32_t height, int32_t zoom, std::vector<uint8_t>* png);
