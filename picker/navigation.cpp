// Four directions over a clock face of twelve slots.
#include "picker/picker.h"

int32_t NavigateRing(const PickerState& state, uint32_t direction) {
  const int32_t current = state.slot;
  const uint32_t candidates = state.availableMask & state.selectableMask;
  int32_t dx = 1, dy = 0;  // right, and anything that is not a direction
  if (direction == Command::Up) {
    dx = 0; dy = -1;
  } else if (direction == Command::Down) {
    dx = 0; dy = 1;
  } else if (direction == Command::Left) {
    dx = -1; dy = 0;
  }

  // Nearest slot strictly ahead; sideways offset weighs double. Values stay
  // below 2000, so every product is far from overflow.
  int32_t best = -1;
  int32_t bestScore = 0;
  for (int32_t i = 0; i < SlotsPerPage; ++i) {
    if (i == current || ((candidates >> i) & 1u) == 0) continue;
    int32_t vx = RingSin[i] - RingSin[current];
    int32_t vy = RingCos[current] - RingCos[i];
    if (vx * dx + vy * dy <= 0) continue;
    int32_t cross = vx * dy - vy * dx;
    int32_t score = vx * vx + vy * vy + 2 * cross * cross;
    if (best < 0 || score < bestScore) {
      best = i;
      bestScore = score;
    }
  }
  if (best >= 0) return best;

  // Nothing ahead: the next selectable slot around the ring.
  int32_t step = (direction == Command::Right || direction == Command::Down) ? 1 : 11;
  for (int32_t j = 1; j < SlotsPerPage; ++j) {
    int32_t k = (current + step * j) % SlotsPerPage;
    if ((candidates >> k) & 1u) return k;
  }
  return -1;
}
