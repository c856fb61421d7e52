// Ring placement from the host's grid layout and from recorded cell positions.
#include <cmath>
#include <cstring>
#include <limits>

#include "picker/picker.h"
#include "tests/support/host_test.h"
#include "tests/support/layers.h"

using namespace testhost;

namespace {
// Copies the bytes instead of converting the value, because the placement hook takes its
// coordinates as raw 32-bit words: 1.0f becomes 0x3f800000, not 1.
uint32_t Bits(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}
}  // namespace

// Each test changes the fake layout or records a cell position, calls PlaceRing, and reads the
// ring's centre and size back from state. The defaults set in SetUp matter, since PlaceRing leaves
// them alone when it refuses a layout.
class PlacementTest : public HostTest {
 protected:
  PickerState state{};
  void SetUp() override {
    HostTest::SetUp();
    state.ringX = DefaultRingX;
    state.ringY = DefaultRingY;
    state.ringSize = DefaultRingSize;
  }
  // Takes a signed value because offsets and spacing may be negative; the host's word stores the
  // same bits.
  void Layout(uint32_t offset, int32_t value) { FakeHost::Word(host.layout, offset) = static_cast<uint32_t>(value); }
  // Goes through the real hook, so every use also adds one to the recorder's count of forwarded
  // calls.
  void Place(uint32_t key, float x, float y) { RememberPlacement(Layers.picker.placements, key, 0, Bits(x), Bits(y), 0, 0); }
  void Expect(int32_t x, int32_t y, int32_t size, const char* why) {
    EXPECT_EQ(x, state.ringX) << why;
    EXPECT_EQ(y, state.ringY) << why;
    EXPECT_EQ(size, state.ringSize) << why;
  }
};

TEST_F(PlacementTest, GridArithmetic) {
  PlaceRing(Layers.picker.placements, state, Address(host.Cell(2, 1)), 2, 1);
  Expect(118, 69, 15, "44 * 2 + 10 + 20, 34 * 1 + 20 + 15, min(40, 30) / 2");

  // Both values are the last ones accepted, as 300 and 2 are refused further down. The smaller
  // side decides the size: min(299, 3) / 2 = 1.
  Layout(LayoutField::CellWidth, 299);
  Layout(LayoutField::CellHeight, 3);
  PlaceRing(Layers.picker.placements, state, Address(host.Cell(0, 0)), 0, 0);
  EXPECT_EQ(1, state.ringSize) << "W 299, H 3";

  Layout(LayoutField::CellWidth, 31);
  Layout(LayoutField::CellHeight, 30);
  PlaceRing(Layers.picker.placements, state, Address(host.Cell(0, 0)), 0, 0);
  EXPECT_EQ(10 + 15, state.ringX) << "odd width halves down";
}

TEST_F(PlacementTest, RecordedPositionWinsOverTheGrid) {
  Layout(LayoutField::RecordedOffsetX, 5);
  Layout(LayoutField::RecordedOffsetY, 6);
  // x becomes 100 - 5 + 20 = 115 and y becomes -3 - 6 + 15 = 6. Rounding down instead of toward
  // zero would give -4 and so 5.
  Place(0x1000 + 9, 100.9f, -3.7f);  // cell (1, 1) holds key 0x1009
  PlaceRing(Layers.picker.placements, state, Address(host.Cell(1, 1)), 1, 1);
  Expect(100 - 5 + 20, -3 - 6 + 15, 15, "truncated toward zero, minus offsets, plus half a cell");

  // state still holds the recorded placement from the call before, so this also shows that both
  // coordinates are written afresh.
  PlaceRing(Layers.picker.placements, state, Address(host.Cell(2, 1)), 2, 1);
  Expect(118, 69, 15, "a key never recorded keeps the grid placement");
}

TEST_F(PlacementTest, LayoutOutsideItsRangeKeepsTheDefaults) {
  struct Case {
    uint32_t field;
    int32_t value;
  } cases[] = {
      {LayoutField::CellWidth, 2},  {LayoutField::CellWidth, 300}, {LayoutField::CellHeight, 2},
      {LayoutField::CellHeight, 300}, {LayoutField::Spacing, 100},  {LayoutField::Spacing, -50},
  };
  Place(0x1000 + 10, 50.0f, 50.0f);
  for (const Case& c : cases) {
    // Each case starts from a rebuilt host, so just one field is out of range at a time. The
    // recorded position has to be entered again after the reset.
    ResetState();
    host.Build();
    Place(0x1000 + 10, 50.0f, 50.0f);
    Layout(c.field, c.value);
    // state belongs to the fixture and keeps its values between cases, so the defaults are put
    // back by hand.
    state.ringX = DefaultRingX, state.ringY = DefaultRingY, state.ringSize = DefaultRingSize;
    PlaceRing(Layers.picker.placements, state, Address(host.Cell(2, 1)), 2, 1);
    Expect(160, 120, 14, "even though the cell's key is recorded");
  }
  // In column 0 the spacing adds nothing to x. Getting 30 instead of the default 160 is what shows
  // that the layout was accepted.
  Layout(LayoutField::Spacing, -49);
  PlaceRing(Layers.picker.placements, state, Address(host.Cell(0, 0)), 0, 0);
  EXPECT_EQ(10 + 20, state.ringX) << "-49 is still a spacing";
}

TEST_F(PlacementTest, UnreadableLayoutKeepsTheDefaults) {
  // The copy has valid contents and lacks only the last of the 768 bytes, so nothing but its
  // length can cause the refusal.
  uint8_t* shortLayout = BytesBeforeNoAccess(767);
  std::memcpy(shortLayout, host.layout, 767);
  for (uint32_t layout : {Address(shortLayout), Address(NoAccessPage()), 0u}) {
    SetHostWord(HostAddress::SelectLayout, layout);
    PlaceRing(Layers.picker.placements, state, Address(host.Cell(2, 1)), 2, 1);
    Expect(160, 120, 14, "layout not readable for 768 bytes");
  }
}

TEST_F(PlacementTest, HostileCoordinatesBecomeIntMin) {
  struct Case {
    float value;
    int32_t expected;
  } cases[] = {
      {std::numeric_limits<float>::quiet_NaN(), INT32_MIN},
      {std::numeric_limits<float>::infinity(), INT32_MIN},
      {-std::numeric_limits<float>::infinity(), INT32_MIN},
      {2147483648.0f, INT32_MIN},
      {-2147483648.0f, INT32_MIN},  // in range: exactly the minimum
      {3.0e9f, INT32_MIN},
      {-3.0e9f, INT32_MIN},
      {2147483520.0f, 2147483520},  // the largest float below 2^31
      {-0.9f, 0},
      {-1.5f, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.expected, TruncateToInt32(c.value)) << c.value;

  // Through the whole path: the sums wrap as 32-bit words, no trap, no UB.
  Layout(LayoutField::RecordedOffsetX, INT32_MIN);
  // Both coordinates truncate to INT32_MIN. In x the equal offset cancels it, leaving 20; in y the
  // offset is 0, so the sum is 0x8000000f.
  Place(0x1000 + 9, std::numeric_limits<float>::quiet_NaN(), 1e30f);
  PlaceRing(Layers.picker.placements, state, Address(host.Cell(1, 1)), 1, 1);
  EXPECT_EQ(0 + 20, state.ringX) << "INT32_MIN - INT32_MIN + 20";
  EXPECT_EQ(static_cast<int32_t>(0x80000000u - 0u + 15u), state.ringY);

  // Cell (0, 0) has no recorded position, so the grid sum is used: 44 * 0x7fffffff is -44 modulo
  // 2^32, and adding 30 gives -14.
  PlaceRing(Layers.picker.placements, state, Address(host.Cell(0, 0)), INT32_MAX, INT32_MAX);
  EXPECT_EQ(static_cast<int32_t>(44u * 0x7fffffffu + 10u + 20u), state.ringX) << "grid sums wrap too";
}

TEST_F(PlacementTest, HookRecordsAndForwardsEveryWord) {
  uint32_t nan = 0x7fa00001;  // a signalling NaN must reach the host bit for bit
  Recorder.placementResult = 0xabcd;
  EXPECT_EQ(0xabcdu, RememberPlacement(Layers.picker.placements, 77, 0x55, nan, Bits(2.5f), Bits(-1.0f), 0xffffffff));
  const uint32_t expected[6] = {77, 0x55, nan, Bits(2.5f), Bits(-1.0f), 0xffffffff};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(expected[i], Recorder.lastPlacement.words[i]) << i;

  // Key 77 already has its entry from the forwarded call above, so both calls rewrite entry 0 and
  // the count stays 1.
  Place(77, 1.0f, 2.0f);
  Place(77, 3.0f, 4.0f);
  EXPECT_EQ(1, Layers.picker.placements.used) << "a known key is updated in place";
  EXPECT_EQ(3.0f, Layers.picker.placements.positions[0].x);
  EXPECT_EQ(4.0f, Layers.picker.placements.positions[0].y);
}

TEST_F(PlacementTest, TableHoldsNinetySixKeys) {
  // Keys 0 to 96 are one more than fit. The last is dropped, not swapped for an older one, and as
  // entries fill in order key 5 sits at index 5.
  for (uint32_t key = 0; key < 97; ++key) Place(key, float(key), 0.0f);
  EXPECT_EQ(96, Layers.picker.placements.used);
  for (int i = 0; i < 96; ++i) EXPECT_NE(96u, Layers.picker.placements.positions[i].key);
  Place(5, 500.0f, 0.0f);
  EXPECT_EQ(500.0f, Layers.picker.placements.positions[5].x) << "known keys still update when full";
  EXPECT_EQ(98, Recorder.placementCalls) << "every call is forwarded";
}
