// A PNG edited by a test made whole again: every chunk's CRC as zlib
// computes it, so that a test of one rule of the format breaks that rule
// alone and not the chunk's check as well.
#pragma once

#include <cstdint>
#include <vector>

#include <zlib.h>

inline void ResealPng(std::vector<uint8_t>* b) {
  for (size_t at = 8; at + 12 <= b->size();) {
    const uint8_t* p = b->data() + at;
    const uint32_t length = uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
    if (length > b->size() - at - 12) return;
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), p + 4, 4 + length);
    for (int i = 0; i < 4; ++i) (*b)[at + 8 + length + size_t(i)] = static_cast<uint8_t>(crc >> (24 - 8 * i));
    at += 12 + size_t(length);
  }
}
