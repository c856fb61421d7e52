// The ring mask raster built the straightforward way, pixel by pixel, as the
// rules state it: SectorOf for the pixel and again for each neighbour.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> ReferenceRingMask(int32_t innerRadius, int32_t outerRadius, int32_t cursorOuterRadius,
                                       int32_t cursorInnerRadius, int32_t splitRadius, int32_t slot);
