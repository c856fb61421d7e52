// How an editor saved a text: the byte-order mark it starts with, the one
// detection of it for the plug-in's palring.ini, the inspector's definitions
// and text palettes. Windows editors write one: Notepad's UTF-8 for years,
// its "Unicode" as UTF-16 little-endian.
#pragma once

#include <cstdint>

#include "bytes/bytes.h"

enum class TextMark : int32_t {
  None,         // 8-bit text, or UTF-8 without a mark
  Utf8,         // EF BB BF
  Utf16Little,  // FF FE
  Utf16Big,     // FE FF
};

// The mark at the cursor, and the cursor past it (where it was for None).
inline TextMark TakeTextMark(ByteCursor& text) {
  if (text.Match("\xEF\xBB\xBF", 3)) return TextMark::Utf8;
  if (text.Match("\xFF\xFE", 2)) return TextMark::Utf16Little;
  if (text.Match("\xFE\xFF", 2)) return TextMark::Utf16Big;
  return TextMark::None;
}

inline bool IsUtf16(TextMark mark) { return mark == TextMark::Utf16Little || mark == TextMark::Utf16Big; }

// The next UTF-16 unit in the mark's byte order; false when fewer than two
// bytes are left (a last odd byte is no character).
inline bool TakeUtf16Unit(ByteCursor& text, TextMark mark, uint32_t* unit) {
  const uint8_t* two = text.Take(2);
  if (two == nullptr) return false;
  *unit = mark == TextMark::Utf16Big ? (two[1] | uint32_t(two[0]) << 8) : (two[0] | uint32_t(two[1]) << 8);
  return true;
}

// UTF-16 saved without a mark, as some programs write it: among the first
// 512 bytes, zeros (the high bytes of Latin letters) stand only at even or
// only at odd offsets, for at least three characters in four. The mark it
// would have had (zeros at odd offsets: little-endian), None for other text.
inline TextMark UnmarkedUtf16Order(const uint8_t* bytes, size_t size) {
  ByteCursor start(bytes, size < 512 ? size : 512);
  size_t zeros[2] = {0, 0};
  for (size_t i = 0; const uint8_t* b = start.Take(1); ++i) zeros[i % 2] += *b == 0 ? 1 : 0;
  const size_t characters = start.size / 2;
  if (zeros[0] + zeros[1] == 0 || (zeros[0] != 0 && zeros[1] != 0) || (zeros[0] + zeros[1]) * 4 < characters * 3) {
    return TextMark::None;
  }
  return zeros[1] != 0 ? TextMark::Utf16Little : TextMark::Utf16Big;
}
inline bool LooksLikeUnmarkedUtf16(const uint8_t* bytes, size_t size) {
  return UnmarkedUtf16Order(bytes, size) != TextMark::None;
}

// The length of the UTF-8 sequence at `bytes` (1-4), 0 where none starts
// there: a lone continuation byte, a sequence cut short, one written longer
// than it needs to be, a surrogate or a code point past U+10FFFF.
inline size_t Utf8SequenceLength(const uint8_t* bytes, size_t left) {
  if (left == 0) return 0;
  const uint8_t lead = bytes[0];
  if (lead < 0x80) return 1;
  size_t length = 0;
  uint32_t point = 0, least = 0;
  if ((lead & 0xE0) == 0xC0) length = 2, point = lead & 0x1F, least = 0x80;
  else if ((lead & 0xF0) == 0xE0) length = 3, point = lead & 0x0F, least = 0x800;
  else if ((lead & 0xF8) == 0xF0) length = 4, point = lead & 0x07, least = 0x10000;
  else return 0;
  if (left < length) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return 0;
    point = point << 6 | (bytes[i] & 0x3F);
  }
  if (point < least || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  return length;
}

// Text that reads as UTF-8 and needs to: every byte part of a whole
// sequence, and at least one sequence past ASCII. A text of ASCII alone is
// the same in every 8-bit code page and is not called UTF-8.
inline bool IsUtf8BeyondAscii(const uint8_t* bytes, size_t size) {
  bool beyond = false;
  for (size_t i = 0; i < size;) {
    const size_t length = Utf8SequenceLength(bytes + i, size - i);
    if (length == 0) return false;
    beyond = beyond || length > 1;
    i += length;
  }
  return beyond;
}
