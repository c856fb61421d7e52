// The model's table of directions against the ring's geometry: slot k at
// 30 degrees times k clockwise from twelve o'clock, at the rounded
// thousandths the rules state, taken from the trigonometry of the library.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "tests/explore/directions.h"

TEST(ModelDirections, AreTheSlotsAheadOnTheClockFace) {
  const double pi = std::acos(-1.0);
  long x[12], y[12];
  for (int k = 0; k < 12; ++k) {
    x[k] = std::lround(1000 * std::sin(pi * k / 6));
    y[k] = -std::lround(1000 * std::cos(pi * k / 6));  // screen y downwards
  }
  const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};  // up, right, down, left
  for (int from = 0; from < 12; ++from) {
    for (int d = 0; d < 4; ++d) {
      std::vector<std::pair<long, int>> ahead;
      for (int k = 0; k < 12; ++k) {
        const long ox = x[k] - x[from], oy = y[k] - y[from];
        if (k == from || ox * dx[d] + oy * dy[d] <= 0) continue;
        const long side = ox * dy[d] - oy * dx[d];
        ahead.push_back({ox * ox + oy * oy + 2 * side * side, k});
      }
      std::sort(ahead.begin(), ahead.end());
      std::string digits;
      for (const auto& a : ahead) digits += "0123456789ab"[a.second];
      EXPECT_EQ(digits, explore::AheadOf[from][d]) << "slot " << from << ", direction " << d;
    }
  }
}
