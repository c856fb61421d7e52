// The palette and image readers on files of any bytes, each placed flush
// against a no-access page: whatever a character's folder holds, recognising,
// converting and decoding read only the file and give an answer that agrees
// with itself.
#include <cstdlib>
#include <cstring>

#include "native/fuzz/fuzz_input.h"
#include "tools/palette_formats/palette_formats.h"

namespace {
constexpr size_t MaxFile = 1 << 16;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t* const file = FlushAgainstNoAccess(data, size, MaxFile);
  if (file == nullptr) return -1;

  PaletteConversion conversion;
  ConvertPaletteFile(file, size, &conversion);
  IndexedImage image;
  DecodeIndexedImage(file, size, &image);
  if (image.kind != conversion.kind) std::abort();
  if (image.result == IndexedImageResult::Decoded) {
    if (image.width < 1 || image.height < 1 || image.width > MaxIndexedImageSide || image.height > MaxIndexedImageSide ||
        image.indices.size() != size_t(image.width) * size_t(image.height)) {
      std::abort();
    }
  } else if (!image.indices.empty()) {
    std::abort();
  }
  return 0;
}
