// Where the checks meet the system: names and text in the system's 8-bit
// code page, as the game's file calls take them, and the files they name.
// system_win32.cpp asks Windows; the native tests' stand-in
// (tests/inspect/system_posix.cpp) reads Latin-1, folds ASCII letters and
// reads POSIX files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct PaletteConversion;

// Text of the code page (a definition file's bytes, the paths the game
// builds from them) as UTF-8.
std::string CodePageToUtf8(const std::string& text);

// UTF-8 text in the code page into `out`; false when some character has no
// exact form there (nothing is guessed).
bool Utf8ToCodePage(const std::string& text, std::string* out);

// Whether two UTF-8 paths name the same file as Windows compares names: any
// letter case.
bool SameFileName(const std::string& a, const std::string& b);

// One file as the game will find it at an 8-bit path.
struct FileFacts {
  bool exists = false, folder = false, opened = false;
  uint64_t size = 0;
  std::vector<uint8_t> bytes;  // up to the first MaxFileFactsBytes
  // What the palette formats make of the bytes, worked out once however
  // many checks and mend passes ask (checks.cpp: ConversionOf).
  mutable std::shared_ptr<const PaletteConversion> conversion;
};
constexpr uint64_t MaxFileFactsBytes = 16u << 20;
FileFacts ReadFileFacts(const std::string& path);
