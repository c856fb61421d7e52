// The native tests' stand-in for the system: Latin-1 as the code page,
// names that differ only in ASCII letter case are the same, POSIX files.
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "tests/inspect/system_posix.h"
#include "tools/inspect/system.h"

// Backs the inspector's native tests with real files and fixed text rules. ReadFileFacts counts
// each call in FileReads before it touches the disk, so a missing path or a folder counts too. The
// counts only grow here, so a test has to clear the map itself. The conversions and the name
// comparison share no state with it.
std::map<std::string, int> FileReads;

std::string CodePageToUtf8(const std::string& text) {
  std::string out;
  for (const char c : text) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (b < 0x80) {
      out += c;
    } else {
      // The top two bits go into the lead byte and the low six into the second: 0xE9 becomes 0xC3
      // 0xA9.
      out += static_cast<char>(0xC0 | (b >> 6));
      out += static_cast<char>(0x80 | (b & 0x3F));
    }
  }
  return out;
}

bool Utf8ToCodePage(const std::string& text, std::string* out) {
  out->clear();
  for (size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      *out += static_cast<char>(b);
    } else if ((b == 0xC2 || b == 0xC3) && i + 1 < text.size()) {
      *out += static_cast<char>(((b & 0x03) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
    } else {
      // Characters converted before this byte stay in out.
      return false;  // outside Latin-1
    }
  }
  return true;
}

bool SameFileName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

FileFacts ReadFileFacts(const std::string& path) {
  ++FileReads[path];
  FileFacts facts;
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return facts;
  facts.exists = true;
  facts.folder = S_ISDIR(info.st_mode);
  if (facts.folder) return facts;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return facts;
  facts.opened = true;
  facts.size = static_cast<uint64_t>(info.st_size);
  facts.bytes.resize(static_cast<size_t>(std::min<uint64_t>(facts.size, MaxFileFactsBytes)));
  // Trims the buffer to what fread delivered, so a short read leaves no zero padding; size keeps
  // the length from stat.
  facts.bytes.resize(std::fread(facts.bytes.data(), 1, facts.bytes.size(), f));
  std::fclose(f);
  return facts;
}
