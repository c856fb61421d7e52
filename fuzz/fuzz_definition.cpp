// The definition file reader on texts of any bytes and any length, each placed
// flush against a no-access page: the one-pass scan must find every key's
// value as the independent model does, and single look-ups (for the keys the
// text holds and a few others) the same.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_input.h"
#include "palettes/palettes.h"
#include "tests/palettes/definition_model.h"
#include "standin/memory.h"

namespace {
constexpr size_t MaxText = 1 << 17;  // past the 65,535 bytes a load reads

[[noreturn]] void Disagree(const char* what, int n, const std::string& got, const std::string& want) {
  std::fprintf(stderr, "fuzz_definition: %s for pal%d: got '%s', expected '%s'\n", what, n, got.c_str(), want.c_str());
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t* const text = FlushAgainstNoAccess(data, size, MaxText);
  if (text == nullptr) return -1;
  const std::string whole(reinterpret_cast<const char*>(data), size);
  const uint32_t length = static_cast<uint32_t>(size);

  // The production one-pass scan against the model's one pass; single
  // look-ups for the keys this text holds (and a few it cannot), since each
  // is a whole scan of its own.
  DefinitionValue values[MaxPalettes];
  FindPaletteValues(text, length, values);
  static bool modelFound[ModelKeyCount];
  static std::string want[ModelKeyCount];
  ModelFindAllValues(whole, modelFound, want);
  int singles = 0;
  for (int n = 0; n < ModelKeyCount; ++n) {
    if (n >= 1 && n <= MaxPalettes) {
      const DefinitionValue& v = values[n - 1];
      const std::string scanned = v.length ? whole.substr(v.offset, v.length) : std::string("(none)");
      if ((v.length != 0) != modelFound[n] || (modelFound[n] && scanned != want[n])) {
        Disagree("the one-pass scan and the model differ", n, scanned, want[n]);
      }
    }
    const bool ask = modelFound[n] || n == 0 || n == 97 || n == static_cast<int>(size % MaxPalettes) + 1;
    if (!ask || ++singles > 4) continue;
    char out[ValueBufferSize + 1];
    std::memset(out, 0x5A, sizeof out);
    const int found = FindDefinitionValue(text, length, n, out);
    // A value is bytes (zero bytes too) and then a terminator.
    const bool same = found && want[n].size() < sizeof out && std::memcmp(out, want[n].data(), want[n].size()) == 0 &&
                      out[want[n].size()] == 0;
    const std::string got = found ? std::string(out) : std::string("(none)");
    if ((found != 0) != modelFound[n] || (found && !same)) Disagree("the single look-up and the model differ", n, got, want[n]);
    if (!found && static_cast<uint8_t>(out[0]) != 0x5A) Disagree("out was written with nothing found", n, got, want[n]);
  }
  return 0;
}
