// Where a direction takes the cursor, as the model knows it: for each slot
// and direction, the slots that lie ahead on the screen, nearest first
// (sideways offset counting more than distance, ties to the lower slot).
// Written out by hand from the clock face, not computed from the plug-in's
// formula; tests/explore/directions_test.cpp checks it against the
// geometry of the ring once.
#pragma once

namespace explore {

// Directions in the order of the commands' bits: up, right, down, left.
constexpr int DirectionCount = 4;

// AheadOf[slot][direction]: the slots ahead, as hexadecimal digits.
extern const char* const AheadOf[12][DirectionCount];

}  // namespace explore
