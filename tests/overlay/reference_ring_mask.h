// The ring mask raster built the straightforward way, pixel by pixel, as the
// rules state it: each pixel's sector from SectorOf, the cursor's rim from the
// sectors of its four neighbours.
#pragma once

#include <cstdint>
#include <vector>

std::vector<uint8_t> ReferenceRingMask(int32_t innerRadius, int32_t outerRadius, int32_t cursorOuterRadius,
                                       int32_t cursorInnerRadius, int32_t splitRadius, int32_t slot);
