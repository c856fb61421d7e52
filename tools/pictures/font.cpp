// The 3 x 5 letter font and the rectangles the tools draw with.
#include <cstring>

#include "tools/pictures/pictures.h"

namespace {

// 3 x 5 glyphs, rows top to bottom, '#' lit.
struct Glyph {
  char letter;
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
// Lower case and the further signs of file names: only PutName draws them,
// so the captions drawn with PutText keep every pixel.
const Glyph NameGlyphs[] = {
    {'a', {"...", ".##", "#.#", "#.#", ".##"}}, {'b', {"#..", "##.", "#.#", "#.#", "##."}},
    {'c', {"...", ".##", "#..", "#..", ".##"}}, {'d', {"..#", ".##", "#.#", "#.#", ".##"}},
    {'e', {"...", ".#.", "###", "#..", ".##"}}, {'f', {"..#", ".#.", "###", ".#.", ".#."}},
    {'g', {"...", ".##", "#.#", ".##", "##."}}, {'h', {"#..", "##.", "#.#", "#.#", "#.#"}},
    {'i', {".#.", "...", ".#.", ".#.", ".#."}}, {'j', {"..#", "...", "..#", "#.#", ".#."}},
    {'k', {"#..", "#.#", "##.", "##.", "#.#"}}, {'l', {"##.", ".#.", ".#.", ".#.", "###"}},
    {'m', {"...", "###", "###", "#.#", "#.#"}}, {'n', {"...", "##.", "#.#", "#.#", "#.#"}},
    {'o', {"...", ".#.", "#.#", "#.#", ".#."}}, {'p', {"...", "##.", "#.#", "##.", "#.."}},
    {'q', {"...", ".##", "#.#", ".##", "..#"}}, {'r', {"...", "#.#", "##.", "#..", "#.."}},
    {'s', {"...", ".##", ".#.", "..#", "##."}}, {'t', {".#.", "###", ".#.", ".#.", "..#"}},
    {'u', {"...", "#.#", "#.#", "#.#", ".##"}}, {'v', {"...", "#.#", "#.#", "#.#", ".#."}},
    {'w', {"...", "#.#", "#.#", "###", "###"}}, {'x', {"...", "#.#", ".#.", ".#.", "#.#"}},
    {'y', {"...", "#.#", ".##", "..#", "##."}}, {'z', {"...", "###", ".#.", "#..", "###"}},
    {'_', {"...", "...", "...", "...", "###"}}, {'=', {"...", "###", "...", "###", "..."}},
    {'[', {"##.", "#..", "#..", "#..", "##."}}, {']', {".##", "..#", "..#", "..#", ".##"}},
    {'{', {".##", ".#.", "##.", ".#.", ".##"}}, {'}', {"##.", ".#.", ".##", ".#.", "##."}},
    {'#', {"#.#", "###", "#.#", "###", "#.#"}}, {'&', {".#.", "#.#", ".#.", "#.#", ".##"}},
    {'%', {"#.#", "..#", ".#.", "#..", "#.#"}}, {'~', {"...", "..#", "###", "#..", "..."}},
    {';', {"...", ".#.", "...", ".#.", "#.."}}, {'?', {"###", "..#", ".#.", "...", ".#."}},
    {'"', {"#.#", "#.#", "...", "...", "..."}}, {'<', {"..#", ".#.", "#..", ".#.", "..#"}},
    {'>', {"#..", ".#.", "..#", ".#.", "#.."}}, {'*', {"...", "#.#", ".#.", "#.#", "..."}},
    {'@', {"###", "#.#", "#.#", "#..", "###"}}, {'$', {".##", "##.", ".#.", ".##", "##."}},
    {'^', {".#.", "#.#", "...", "...", "..."}}, {'`', {"#..", ".#.", "...", "...", "..."}},
    {'|', {".#.", ".#.", ".#.", ".#.", ".#."}}, {'\\', {"#..", "#..", ".#.", "..#", "..#"}},
};
// Drawn for a character the font lacks.
const Glyph Unknown = {'?', {"###", "#.#", "#.#", "#.#", "###"}};

const Glyph* Find(char letter, bool names) {
  if (!names && letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 32);
  for (const Glyph& glyph : Font) {
    if (glyph.letter == letter) return &glyph;
  }
  for (const Glyph& glyph : NameGlyphs) {
    if (names && glyph.letter == letter) return &glyph;
  }
  return nullptr;
}

void DrawGlyph(uint16_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, const Glyph& glyph, int32_t scale,
               uint16_t colour) {
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 3; ++c) {
      if (glyph.rows[r][c] == '#') FillRect(pixels, width, height, x + c * scale, y + r * scale, scale, scale, colour);
    }
  }
}

}  // namespace

void FillRect(uint16_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, int32_t rectWidth,
              int32_t rectHeight, uint16_t colour) {
  for (int32_t yy = y < 0 ? 0 : y; yy < y + rectHeight && yy < height; ++yy) {
    for (int32_t xx = x < 0 ? 0 : x; xx < x + rectWidth && xx < width; ++xx) pixels[size_t(yy) * width + xx] = colour;
  }
}

void FrameRect(uint16_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, int32_t rectWidth,
               int32_t rectHeight, int32_t thickness, uint16_t colour) {
  FillRect(pixels, width, height, x, y, rectWidth, thickness, colour);
  FillRect(pixels, width, height, x, y + rectHeight - thickness, rectWidth, thickness, colour);
  FillRect(pixels, width, height, x, y, thickness, rectHeight, colour);
  FillRect(pixels, width, height, x + rectWidth - thickness, y, thickness, rectHeight, colour);
}

int32_t TextWidth(const std::string& text, int32_t scale) { return static_cast<int32_t>(text.size()) * 4 * scale; }

int32_t NameWidth(const std::string& text, int32_t scale) {
  int32_t cells = 0;
  for (const char letter : text) cells += (static_cast<uint8_t>(letter) & 0xC0) != 0x80 ? 1 : 0;
  return cells * 4 * scale;
}

void PutText(uint16_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, const std::string& text,
             int32_t scale, uint16_t colour) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (const Glyph* glyph = Find(text[i], false)) {
      DrawGlyph(pixels, width, height, x + static_cast<int32_t>(i) * 4 * scale, y, *glyph, scale, colour);
    }
  }
}

void PutName(uint16_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, const std::string& text,
             int32_t scale, uint16_t colour) {
  int32_t cell = 0;
  for (const char letter : text) {
    if ((static_cast<uint8_t>(letter) & 0xC0) == 0x80) continue;  // the rest of a UTF-8 character
    const Glyph* glyph = static_cast<uint8_t>(letter) < 0x80 ? Find(letter, true) : &Unknown;
    if (glyph != nullptr) DrawGlyph(pixels, width, height, x + cell * 4 * scale, y, *glyph, scale, colour);
    ++cell;
  }
}
