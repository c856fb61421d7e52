// NavigateRing: the clock-face table and the fall-backs around the ring.
#include "picker/picker.h"

#include <gtest/gtest.h>

namespace {
// Gives both masks the same value, so a slot is either a full candidate or none at all. Bit n
// stands for slot n; cases where the masks differ are built in PartialMasks.
PickerState WithMask(int32_t slot, uint32_t mask) {
  PickerState s{};
  s.slot = slot;
  s.availableMask = mask;
  s.selectableMask = mask;
  return s;
}
}  // namespace

// Slot 0 is at the top and numbers run clockwise. With the ring full, each answer is a direct
// neighbour: from 9, up gives 10 and the other three directions give 8.
TEST(NavigateRing, EveryMoveWithAllSlotsSelectable) {
  // current slot -> result for up, right, down, left
  const int32_t table[12][4] = {
      {11, 1, 1, 11}, {0, 2, 2, 0},  {1, 3, 3, 1},  {2, 4, 4, 2},  {3, 3, 5, 5},   {4, 4, 6, 6},
      {5, 5, 7, 7},   {8, 6, 6, 8},  {9, 7, 7, 9},  {10, 8, 8, 8}, {11, 11, 9, 9}, {0, 0, 10, 10},
  };
  const uint32_t directions[4] = {Command::Up, Command::Right, Command::Down, Command::Left};
  for (int32_t slot = 0; slot < 12; ++slot) {
    for (int d = 0; d < 4; ++d) {
      EXPECT_EQ(table[slot][d], NavigateRing(WithMask(slot, 0xfff), directions[d]))
          << "slot " << slot << " direction " << directions[d];
    }
  }
}

// A slot is a candidate only if its bit is set in both masks, and -1 means there is none. 0xfef is
// the full ring without slot 4, 0xffd the ring without slot 1.
TEST(NavigateRing, PartialMasks) {
  struct Case {
    int32_t slot;
    uint32_t available, selectable;
    uint32_t direction;
    int32_t expected;
    const char* why;
  } cases[] = {
      {0, 0x041, 0x041, Command::Right, 6, "6 is straight below, not ahead: the ring walk finds it"},
      {3, 0xfef, 0xfef, Command::Right, 5, "nothing to the right, 4 missing: clockwise to 5"},
      {0, 0x003, 0x003, Command::Up, 1, "counter-clockwise from 0 reaches 1 last"},
      {5, 0x020, 0x020, Command::Up, -1, "only the current slot"},
      {5, 0x000, 0x000, Command::Left, -1, "nothing at all"},
      {0, 0xfff, 0x001, Command::Down, -1, "available but not selectable is no candidate"},
      {0, 0x001, 0xfff, Command::Down, -1, "selectable but not available neither"},
      {0, 0xfff, 0xfff, 0x10, 1, "a non-direction counts as right"},
      {0, 0xfff, 0xffd, Command::Down, 11, "1 gone, the tie partner 11 wins"},
  };
  for (const Case& c : cases) {
    PickerState s{};
    s.slot = c.slot;
    s.availableMask = c.available;
    s.selectableMask = c.selectable;
    EXPECT_EQ(c.expected, NavigateRing(s, c.direction)) << c.why;
  }
}

// Steps of 37 give 111 mixed masks, and many of them lack the current slot too.
TEST(NavigateRing, NeverReturnsTheCurrentSlot) {
  for (int32_t slot = 0; slot < 12; ++slot) {
    for (uint32_t mask = 0; mask < 0x1000; mask += 37) {
      for (uint32_t d : {Command::Up, Command::Right, Command::Down, Command::Left}) {
        int32_t n = NavigateRing(WithMask(slot, mask), d);
        EXPECT_NE(slot, n);
        // The check keeps -1 out of the shift, where a negative count is undefined.
        if (n >= 0) EXPECT_TRUE(mask & (1u << n));
      }
    }
  }
}
