// Reads a fuzzer's bytes as the values a target needs; past the end, zeros.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "standin/memory.h"

// The input copied so that its last byte stands right before a no-access
// page, in a room of `room` bytes made at the first call (one room a
// target); null when it does not fit. A read past the input's end faults.
inline uint8_t* FlushAgainstNoAccess(const uint8_t* data, size_t size, uint32_t room) {
  static uint8_t* const end = testhost::BytesBeforeNoAccess(room) + room;
  if (size > room) return nullptr;
  uint8_t* at = end - size;
  if (size > 0) std::memcpy(at, data, size);
  return at;
}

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
