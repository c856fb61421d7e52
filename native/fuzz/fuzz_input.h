// Reads a fuzzer's bytes as the values a target needs; past the end, zeros.
#pragma once

#include <cstddef>
#include <cstdint>

struct FuzzInput {
  const uint8_t* data;
  size_t size;
  size_t at = 0;

  uint8_t Byte() { return at < size ? data[at++] : 0; }
  uint32_t Word() {
    uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w |= uint32_t(Byte()) << (8 * i);
    return w;
  }
  int32_t Int() { return static_cast<int32_t>(Word()); }
  // A value in 0..limit, drawn from one or two bytes.
  int32_t Upto(int32_t limit) {
    const uint32_t v = limit > 255 ? uint32_t(Byte()) | uint32_t(Byte()) << 8 : Byte();
    return static_cast<int32_t>(v % uint32_t(limit + 1));
  }
  bool Done() const { return at >= size; }
};
