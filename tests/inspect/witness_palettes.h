// Palette files as editors save them, made from colours the tests know
// without the converter: colour i of seed s is (i + s, 2i + s, 3i + 7s). The
// inspector's mend tests, native and end to end, check what it writes
// against these.
#pragma once

#include <cstdint>
#include <string>

inline std::string RawColours(int seed, int count = 256) {
  std::string out(768, '\0');
  for (int i = 0; i < count; ++i) {
    out[3 * i] = static_cast<char>((i + seed) & 0xFF);
    out[3 * i + 1] = static_cast<char>((2 * i + seed) & 0xFF);
    out[3 * i + 2] = static_cast<char>((3 * i + 7 * seed) & 0xFF);
  }
  return out;
}

// Each colour as "r g b", then `after`, then `end`.
inline std::string ColourLines(int seed, int count, const char* after, const char* end) {
  const std::string raw = RawColours(seed, count);
  std::string out;
  for (int i = 0; i < count; ++i) {
    for (int c = 0; c < 3; ++c) out += std::to_string(static_cast<uint8_t>(raw[3 * i + c])) + (c < 2 ? " " : after);
    out += end;
  }
  return out;
}

inline std::string JascFile(int seed, int count = 256) {
  return "JASC-PAL\r\n0100\r\n" + std::to_string(count) + "\r\n" + ColourLines(seed, count, "", "\r\n");
}

inline std::string GimpFile(int seed) {
  return "GIMP Palette\nName: by hand\n#\n" + ColourLines(seed, 256, "\tcolour", "\n");
}

// "RIFF" size "PAL " "data" size, version 0x0300, count, then red, green,
// blue and flags per colour.
inline std::string RiffFile(int seed) {
  const std::string raw = RawColours(seed);
  std::string data("\x00\x03\x00\x01", 4);
  for (int i = 0; i < 256; ++i) data += raw.substr(static_cast<size_t>(3 * i), 3) + std::string(1, '\0');
  const auto le32 = [](size_t v) {
    return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
  };
  return "RIFF" + le32(12 + data.size()) + "PAL data" + le32(data.size()) + data;
}

// ASCII text as Notepad saves "Unicode": UTF-16 little-endian with its mark.
inline std::string Utf16Text(const std::string& ascii) {
  std::string out("\xFF\xFE", 2);
  for (const char c : ascii) out += std::string{c, '\0'};
  return out;
}
