// stb_image, compiled into the file that includes this (static, no file
// calls): PNG, BMP and GIF, the formats the decoder and its witness read.
// Include it in one source file of a program only.
#pragma once

#include <cstring>

#define STB_IMAGE_STATIC
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_BMP
#define STBI_ONLY_GIF
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
// stb 2.27 copies zero bytes into a null buffer when a PNG's first image
// data chunk is empty, and a null pointer is undefined for memcpy even with
// nothing to copy: its copies go through one that copies nothing then.
namespace {
inline void* CopyBytes(void* to, const void* from, size_t length) {
  return length ? std::memcpy(to, from, length) : to;
}
}  // namespace
#define memcpy CopyBytes
#include "stb_image.h"
#undef memcpy
#pragma GCC diagnostic pop
