// The 3 x 5 letter font, the letters beyond ASCII that names are written
// in, and the rectangles the tools draw with and keep apart.
#include <algorithm>
#include <cstring>

#include "tools/pictures/pictures.h"

namespace {

// 3 x 5 glyphs, rows top to bottom, '#' lit.
struct Glyph {
  // The key Find compares, one byte, so these tables can only serve ASCII.
  char letter;
  // DrawGlyph reads columns 0 to 2 of each row without looking for the string's end, so each row
  // needs at least three characters.
  const char* rows[5];
};
// Find searches this table before NameGlyphs, so a sign present in both would be drawn from here.
// There is no entry for a space: it finds no glyph and its cell stays blank.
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

}  // namespace

// Every character of the Basic Multilingual Plane past ASCII, 16 rows of 8
// or 16 pixels, from GNU Unifont (the table CMake makes from Debian's
// unifont package).
extern const int32_t LetterCount;
// Must be in ascending order, because LetterOf finds a character by binary search. A character's
// position here is also its index into LetterStarts.
extern const uint16_t LetterPoints[];
// Byte offsets into LetterRows. The entry after a glyph's own marks its end, so the table needs
// one entry more than LetterCount. The distance tells the width: 32 bytes are 16 rows of two
// bytes, a glyph of 16 pixels.
extern const uint32_t LetterStarts[];
// One bit a pixel, the highest bit leftmost; a wide glyph has its two bytes of a row side by side.
extern const unsigned char LetterRows[];

namespace {

// The next character of UTF-8 `text` at `at` (moved past it); a byte that
// starts no whole character is one character of its own, U+FFFD.
uint32_t NextCharacter(const std::string& text, size_t* at) {
  // The caller must make sure that `*at` is inside the text.
  const uint8_t lead = static_cast<uint8_t>(text[*at]);
  // The lead byte's top bits give the length: 0xC3 starts two bytes, 0xE2 three. A continuation
  // byte standing alone, or 0xF8 and above, gives 0 and is no character.
  size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
  uint32_t point = length == 1 ? lead : length == 2 ? lead & 0x1Fu : length == 3 ? lead & 0x0Fu : lead & 0x07u;
  // The length is tested against the text's end first, so the loop below reads no byte beyond it.
  bool whole = length != 0 && *at + length <= text.size();
  for (size_t i = 1; whole && i < length; ++i) {
    const uint8_t next = static_cast<uint8_t>(text[*at + i]);
    whole = (next & 0xC0) == 0x80;
    // Each continuation byte adds six bits: 0xC3 0xA9 gives 3, then 3 << 6 | 0x29 = 0xE9.
    point = point << 6 | (next & 0x3Fu);
  }
  // Only one byte is passed, so reading picks up again at the very next one. A three-byte
  // character cut after its second byte thus yields U+FFFD twice.
  if (!whole) {
    ++*at;
    return 0xFFFD;
  }
  *at += length;
  return point;
}

// The glyph of a character past ASCII, or -1.
int32_t LetterOf(uint32_t point) {
  // The table holds 16-bit values. Without this test the cast below would drop the high bits, and
  // U+1F600 would be looked up as U+F600.
  if (point > 0xFFFF) return -1;
  const uint16_t* end = LetterPoints + LetterCount;
  const uint16_t* found = std::lower_bound(LetterPoints, end, static_cast<uint16_t>(point));
  // The search gives the first entry not below `point`, which may be a different character or the
  // table's end, so both are ruled out before the index is used.
  return found != end && *found == point ? static_cast<int32_t>(found - LetterPoints) : -1;
}

// Cells of the small font a glyph past ASCII takes: one for 8 pixels, two
// for 16.
int32_t LetterCells(int32_t letter) { return LetterStarts[letter + 1] - LetterStarts[letter] == 32 ? 2 : 1; }

// A glyph past ASCII in the cells of the small font at `scale`, one of its
// pixels to a pixel (two from scale 4), centred on the small font's line.
void DrawLetter(uint16_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, int32_t letter, int32_t scale,
                uint16_t colour) {
  // From scale 4 a glyph pixel is half the scale: 2 at scales 4 and 5, 3 at scale 6.
  const int32_t unit = scale >= 4 ? scale / 2 : 1, cells = LetterCells(letter);
  // Both offsets can be negative, as the glyph is 16 rows against the small font's five. At scale
  // 2 an 8-pixel glyph fills its cell's width exactly, but starts (10 - 16) / 2 = -3, three pixels
  // above `y`, and ends three below the line. Callers need that room above and below.
  const int32_t glyphWidth = 8 * cells, left = x + (cells * 4 * scale - glyphWidth * unit) / 2,
                top = y + (5 * scale - 16 * unit) / 2;
  const unsigned char* rows = LetterRows + LetterStarts[letter];
  for (int32_t r = 0; r < 16; ++r) {
    for (int32_t c = 0; c < glyphWidth; ++c) {
      // For a wide glyph, row 5 and column 10 read byte 5 * 2 + 1 = 11 and test bit 0x80 >> 2.
      const unsigned char bits = rows[r * cells + c / 8];
      if (bits & (0x80 >> (c % 8))) FillRect(pixels, width, height, left + c * unit, top + r * unit, unit, unit, colour);
    }
  }
}

// With `names` false, lower case is folded to upper and only Font can match; with it true, letters
// keep their case and both tables count. Null means there is nothing to draw, and the callers
// leave the cell blank.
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

// Each lit cell becomes a square of `scale` pixels, so a glyph is 6 x 10 at scale 2. Unlit cells
// are not written and the background shows through.
void DrawGlyph(uint16_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, const Glyph& glyph, int32_t scale,
               uint16_t colour) {
  for (int r = 0; r < 5; ++r) {
    for (int c = 0; c < 3; ++c) {
      if (glyph.rows[r][c] == '#') FillRect(pixels, width, height, x + c * scale, y + r * scale, scale, scale, colour);
    }
  }
}

}  // namespace

// The shared clipping for all drawing here: glyphs and frames may lie partly or wholly outside the
// picture. The far edge is still counted from the unclipped corner, so x = -2 with a width of 5
// fills columns 0 to 2. A zero or negative size draws nothing. `pixels` must hold `width` x
// `height` values, rows without padding.
void FillRect(uint16_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, int32_t rectWidth,
              int32_t rectHeight, uint16_t colour) {
  for (int32_t yy = y < 0 ? 0 : y; yy < y + rectHeight && yy < height; ++yy) {
    for (int32_t xx = x < 0 ? 0 : x; xx < x + rectWidth && xx < width; ++xx) pixels[size_t(yy) * width + xx] = colour;
  }
}

// Four bars laid inside the rectangle, so its outer size does not grow as long as `thickness` is
// no more than either side. They overlap at the corners, which does not show in one colour.
void FrameRect(uint16_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, int32_t rectWidth,
               int32_t rectHeight, int32_t thickness, uint16_t colour) {
  FillRect(pixels, width, height, x, y, rectWidth, thickness, colour);
  FillRect(pixels, width, height, x, y + rectHeight - thickness, rectWidth, thickness, colour);
  FillRect(pixels, width, height, x, y, thickness, rectHeight, colour);
  FillRect(pixels, width, height, x + rectWidth - thickness, y, thickness, rectHeight, colour);
}

// Counts bytes, as PutText does: three pixels and a gap for each, the last gap included. "AB" at
// scale 2 is 16 wide.
int32_t TextWidth(const std::string& text, int32_t scale) { return static_cast<int32_t>(text.size()) * 4 * scale; }

// Walks the text exactly as PutName does and must be changed together with it, or names would be
// measured at a width they are not drawn at. An ASCII letter and a 16-pixel glyph take 1 + 2 = 3
// cells, 12 pixels at scale 1.
int32_t NameWidth(const std::string& text, int32_t scale) {
  int32_t cells = 0;
  for (size_t at = 0; at < text.size();) {
    const uint32_t point = NextCharacter(text, &at);
    const int32_t letter = point < 0x80 ? -1 : LetterOf(point);
    cells += letter >= 0 ? LetterCells(letter) : 1;
  }
  return cells * 4 * scale;
}

// The position comes from the byte's index, so a byte without a glyph still takes up its cell. A
// letter past ASCII leaves one blank cell for each of its UTF-8 bytes; PutName is the one that
// draws it.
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
  // Counted in cells, not characters or bytes, because a wide glyph takes two.
  int32_t cell = 0;
  for (size_t at = 0; at < text.size();) {
    const uint32_t point = NextCharacter(text, &at);
    if (point < 0x80) {
      if (const Glyph* glyph = Find(static_cast<char>(point), true))
        DrawGlyph(pixels, width, height, x + cell * 4 * scale, y, *glyph, scale, colour);
      // Outside the `if`, so that a space or a control character moves on by one cell too.
      ++cell;
      continue;
    }
    const int32_t letter = LetterOf(point);
    // Here the missing glyph is drawn as a box, so that the reader sees a character is there,
    // while an ASCII one without a glyph stays blank.
    if (letter < 0) {
      DrawGlyph(pixels, width, height, x + cell * 4 * scale, y, Unknown, scale, colour);
      ++cell;
      continue;
    }
    DrawLetter(pixels, width, height, x + cell * 4 * scale, y, letter, scale, colour);
    cell += LetterCells(letter);
  }
}

// Places the boxes in their order in the list: each one gives way to `keepClear` and to those
// before it, which no longer move. Earlier boxes therefore stay closest to where they were, and
// reordering the list changes the result.
void KeepApart(const Box& keepClear, int32_t floor, int32_t middle, std::vector<Box>* boxes) {
  for (size_t i = 0; i < boxes->size(); ++i) {
    Box& box = (*boxes)[i];
    // Only a box reaching below `floor` is lifted, until its bottom edge rests on it. After this
    // only `x` changes.
    if (box.y + box.h > floor) box.y = floor - box.h;
    // Chosen once from the box's centre, so a box keeps moving outwards from `middle` and cannot
    // swing back and forth between two neighbours.
    const int32_t step = box.x + box.w / 2 >= middle ? 4 : -4;
    // Far enough for any box of a picture: a few hundred pixels at most.
    for (int tries = 0; tries < 200; ++tries) {
      // Everything is tested again after each step, since moving clear of one box can run into
      // another. After 200 steps of 4, which is 800 pixels, the box stays where it is, clear or
      // not.
      bool clear = !box.Meets(keepClear);
      for (size_t j = 0; j < i && clear; ++j) clear = !box.Meets((*boxes)[j]);
      if (clear) break;
      box.x += step;
    }
  }
}
