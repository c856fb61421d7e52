// The definition file reader on texts of any bytes and any length, each placed
// flush against a no-access page: every key's value must be the independent
// model's, and the one-pass scan must find what 96 single look-ups find.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "palettes/palettes.h"
#include "tests/palettes/definition_model.h"
#include "tests/support/test_memory.h"

namespace {
constexpr size_t MaxText = 1 << 17;  // past the 65,535 bytes a load reads

[[noreturn]] void Disagree(const char* what, int n, const std::string& got, const std::string& want) {
  std::fprintf(stderr, "fuzz_definition: %s for pal%d: got '%s', expected '%s'\n", what, n, got.c_str(), want.c_str());
  std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static uint8_t* const flushEnd = testhost::BytesBeforeNoAccess(MaxText) + MaxText;
  if (size > MaxText) return -1;
  uint8_t* text = flushEnd - size;
  if (size > 0) std::memcpy(text, data, size);
  const std::string whole(reinterpret_cast<const char*>(data), size);
  const uint32_t length = static_cast<uint32_t>(size);

  DefinitionValue values[MaxPalettes];
  FindPaletteValues(text, length, values);
  for (int n = 1; n <= MaxPalettes; ++n) {
    char out[ValueBufferSize + 1];
    std::memset(out, 0x5A, sizeof out);
    const int found = FindDefinitionValue(text, length, n, out);
    std::string want;
    const bool modelFound = ModelFindValue(whole, n, &want);
    // A value is bytes (zero bytes too) and then a terminator.
    const bool same = found && want.size() < sizeof out && std::memcmp(out, want.data(), want.size()) == 0 &&
                      out[want.size()] == 0;
    const std::string got = found ? std::string(out) : std::string("(none)");
    if ((found != 0) != modelFound || (found && !same)) Disagree("the reader and the model differ", n, got, want);
    if (!found && static_cast<uint8_t>(out[0]) != 0x5A) Disagree("out was written with nothing found", n, got, want);
    const DefinitionValue& v = values[n - 1];
    const std::string scanned = v.length ? whole.substr(v.offset, v.length) : std::string("(none)");
    if ((v.length != 0) != modelFound || (modelFound && scanned != want)) {
      Disagree("the one-pass scan and the single look-up differ", n, scanned, want);
    }
  }
  return 0;
}
