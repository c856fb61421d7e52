// The clock face that the picker, the palette library and the overlay all
// stand on: twelve slots a page, eight pages, palette index = page * 12 +
// slot, the slots' places on the ring, and the 16-bit colour every layer
// passes around. Plain constants and one conversion; it includes nothing of
// ours.
#pragma once

#include <cstdint>

constexpr int SlotsPerPage = 12;
constexpr int MaxPages = 8;
constexpr int MaxPalettes = SlotsPerPage * MaxPages;  // 96

// Slot k sits at (RingSin[k], -RingCos[k]) on a radius-1000 circle in screen
// orientation (y down): 1000 sin and 1000 cos of 30k degrees, rounded, slot 0
// at twelve o'clock, clockwise.
inline constexpr int32_t RingSin[SlotsPerPage] = {0, 500, 866, 1000, 866, 500, 0, -500, -866, -1000, -866, -500};
inline constexpr int32_t RingCos[SlotsPerPage] = {1000, 866, 500, 0, -500, -866, -1000, -866, -500, 0, 500, 866};

// Colours are RGB565 words (red in bits 11-15, green 5-10, blue 0-4), carried
// in the low 16 bits of a 32-bit word; palette bytes are taken unsigned.
constexpr uint32_t Rgb565(uint8_t red, uint8_t green, uint8_t blue) {
  return (static_cast<uint32_t>(red >> 3) << 11) | (static_cast<uint32_t>(green >> 2) << 5) |
         static_cast<uint32_t>(blue >> 3);
}
