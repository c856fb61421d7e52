// PNG output of RGB565 canvases, through stb_image_write.
#include <cstring>

#include "tools/pictures/pictures.h"
#include "tools/files/files.h"

#define STB_IMAGE_WRITE_IMPLEMENTATION
// No narrow file output: pictures leave as bytes, written by their wide names.
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"

namespace {

std::vector<uint8_t> ToRgb(const uint16_t* pixels, int32_t width, int32_t height, int32_t zoom) {
  const int32_t zoomedWidth = width * zoom, zoomedHeight = height * zoom;
  std::vector<uint8_t> rgb(size_t(zoomedWidth) * zoomedHeight * 3);
  for (int32_t y = 0; y < zoomedHeight; ++y) {
    for (int32_t x = 0; x < zoomedWidth; ++x) {
      const uint16_t pixel = pixels[size_t(y / zoom) * width + x / zoom];
      uint8_t* out = &rgb[(size_t(y) * zoomedWidth + x) * 3];
      const int red = pixel >> 11, green = (pixel >> 5) & 63, blue = pixel & 31;
      out[0] = static_cast<uint8_t>(red << 3 | red >> 2);
      out[1] = static_cast<uint8_t>(green << 2 | green >> 4);
      out[2] = static_cast<uint8_t>(blue << 3 | blue >> 2);
    }
  }
  return rgb;
}

void Append(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

}  // namespace

// Encoded in memory and written by the file's wide name: the image library's
// own file output takes a narrow name, which a folder outside the system's
// code page cannot pass through.
bool SavePng(const std::string& path, const uint16_t* pixels, int32_t width, int32_t height, int32_t zoom) {
  std::vector<uint8_t> png;
  return EncodePng(pixels, width, height, zoom, &png) && WriteWhole(Wide(path), png.data(), png.size());
}

bool EncodePng(const uint16_t* pixels, int32_t width, int32_t height, int32_t zoom, std::vector<uint8_t>* png) {
  const std::vector<uint8_t> rgb = ToRgb(pixels, width, height, zoom);
  png->clear();
  return stbi_write_png_to_func(Append, png, width * zoom, height * zoom, 3, rgb.data(), width * zoom * 3) != 0;
}
