// What the formats' walks and the image decoder share: text as editors save
// it, its lines, colour lines, and GIF's blocks.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "bytes/bytes.h"
#include "bytes/text_mark.h"

namespace palette_formats {

// The bytes as text when they start with `signature`, as editors save it: a
// UTF-8 byte-order mark dropped, UTF-16 with its mark (Notepad's "Unicode")
// turned into 8-bit text, each character past ASCII a '?' (only digits and
// keywords count in a palette). False when the text does not start with the
// signature, holds a character no text editor writes (a zero, or a control
// character but tab and line ends), or is UTF-16 of an odd length; with
// `starts`, whether the signature was there all the same.
inline bool AsText(ByteCursor file, const char* signature, std::string* text, bool* starts = nullptr) {
  const size_t length = std::strlen(signature);
  text->clear();
  const TextMark mark = TakeTextMark(file);
  if (IsUtf16(mark)) {
    if (file.Left() % 2 != 0) return false;
    for (uint32_t unit = 0; TakeUtf16Unit(file, mark, &unit);) {
      text->push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
      if (text->size() == length && text->compare(0, length, signature) != 0) return false;
    }
    if (text->size() < length) return false;
    if (starts) *starts = true;
  } else {
    if (!ByteCursor(file).Match(signature, length)) return false;
    if (starts) *starts = true;
    const size_t left = file.Left();
    text->assign(reinterpret_cast<const char*>(file.Take(left)), left);
  }
  for (const char letter : *text) {
    const uint8_t byte = static_cast<uint8_t>(letter);
    if (byte < 0x20 && byte != '\t' && byte != '\r' && byte != '\n') return false;
  }
  return true;
}

// Calls `visit` with each line of `text` (ends \n, \r\n or \r), trimmed of
// blanks at both ends.
template <typename Visit>
void ForEachLine(const std::string& text, Visit visit) {
  ByteCursor lines(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  for (ByteCursor cursor; lines.Line(&cursor);) {
    const std::string line(reinterpret_cast<const char*>(cursor.bytes), cursor.size);
    const size_t from = line.find_first_not_of(" \t");
    visit(from == std::string::npos ? std::string() : line.substr(from, line.find_last_not_of(" \t") - from + 1));
  }
}

// "r g b", each 0-255, into rgb; with `rest` anything may follow after a
// blank (a text palette's colour names).
inline bool ColourLine(const std::string& line, bool rest, uint8_t rgb[3]) {
  size_t i = 0;
  for (int channel = 0; channel < 3; ++channel) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t digits = 0;
    uint32_t value = 0;
    while (i < line.size() && line[i] >= '0' && line[i] <= '9' && digits < 4) {
      value = value * 10 + static_cast<uint32_t>(line[i++] - '0');
      ++digits;
    }
    if (digits == 0 || value > 255) return false;
    if (i < line.size() && line[i] != ' ' && line[i] != '\t') return false;
    rgb[channel] = static_cast<uint8_t>(value);
  }
  return rest || line.find_first_not_of(" \t", i) == std::string::npos;
}

// GIF: a colour table follows a descriptor whose flags say it has one.
inline size_t GifColourTableBytes(uint8_t flags) { return (flags & 0x80) ? 3u * (2u << (flags & 7)) : 0; }

// GIF sub-blocks: a length byte and that many bytes, up to a length of zero;
// true when that zero was read. With `data`, their bytes are gathered, and a
// last block cut short gives what it has.
inline bool GifSubBlocks(ByteCursor* file, std::vector<uint8_t>* data = nullptr) {
  uint8_t length = 0;
  while (file->Byte(&length)) {
    if (length == 0) return true;
    const size_t taken = data ? std::min<size_t>(length, file->Left()) : length;
    const uint8_t* block = file->Take(taken);
    if (block == nullptr) return false;
    if (data) data->insert(data->end(), block, block + taken);
  }
  return false;
}

// PNG's chunk check: CRC-32 (polynomial 0xEDB88320) of the chunk's type and
// body, as the format defines it.
inline uint32_t PngCrc(const uint8_t* bytes, size_t size, uint32_t crc = 0) {
  struct Table {
    uint32_t entries[256];
    constexpr Table() : entries() {
      for (uint32_t n = 0; n < 256; ++n) {
        uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        entries[n] = c;
      }
    }
  };
  static constexpr Table table;
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table.entries[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

// A chunk whose loss makes a PNG unreadable (its type's first letter upper
// case): its CRC must hold, as a PNG reader requires.
inline bool PngCriticalChunk(const uint8_t* type) { return type[0] >= 'A' && type[0] <= 'Z'; }

// A PNG chunk's CRC, stored big-endian after its body, against its type and
// body.
inline bool PngChunkHolds(const uint8_t* type, const uint8_t* body, uint32_t length, const uint8_t* stored) {
  uint32_t crc = PngCrc(type, 4);
  crc = PngCrc(body, length, crc);
  const uint32_t want = uint32_t(stored[0]) << 24 | uint32_t(stored[1]) << 16 | uint32_t(stored[2]) << 8 | stored[3];
  return crc == want;
}

// zlib's own check of what a stream inflates to: Adler-32 of the bytes.
inline uint32_t Adler32(const uint8_t* bytes, size_t size) {
  uint32_t a = 1, b = 0;
  for (size_t i = 0; i < size;) {
    // 5552 bytes is the most whose sums stay inside 32 bits before the modulo.
    const size_t end = std::min(size, i + 5552);
    for (; i < end; ++i) {
      a += bytes[i];
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  return b << 16 | a;
}

}  // namespace palette_formats
