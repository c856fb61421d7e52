// The overlay painted the straightforward way, step by step as the rules say,
// straight into the view: the yardstick for the painter's cached rasters.
#pragma once

#include "overlay/overlay.h"

void ReferencePaint(const SurfaceView& view, const RingPicture& ring, int32_t gameWidth, int32_t gameHeight);
