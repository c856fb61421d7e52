// The DLL brings its own memcpy, memmove, memset and memcmp (it has no C
// library): every length and alignment a caller may hand them, with SSE2
// and without, against byte-by-byte loops written here.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "plugin/plugin.h"
#include "plugin/state.h"

#include <gtest/gtest.h>

extern "C" {
void* RuntimeMemcpy(void* to, const void* from, size_t count);
void* RuntimeMemmove(void* to, const void* from, size_t count);
void* RuntimeMemset(void* to, int value, size_t count);
int RuntimeMemcmp(const void* a, const void* b, size_t count);
}

namespace {

// The factor is odd, so the values repeat only after 256 bytes: 7, 158, 53 and so on. A copy that
// starts one byte off therefore shows.
uint8_t Pattern(size_t i) { return static_cast<uint8_t>(i * 151 + 7); }

// Runs `check` with the copy's SSE2 path on and off (on only where this
// processor has it).
template <typename Check>
void BothPaths(Check&& check) {
  // Plugin.sse2 is shared state, so it is put back at the end. A failed ASSERT in check returns
  // from the lambda only, and the restore still runs.
  const int32_t was = Plugin.sse2;
  for (int32_t sse2 : {0, ProcessorHasSse2()}) {
    Plugin.sse2 = sse2;
    check(sse2);
  }
  Plugin.sse2 = was;
}

}  // namespace

TEST(Runtime, CopiesEveryLengthAtEveryAlignmentAndNothingElse) {
  BothPaths([](int32_t sse2) {
    std::vector<uint8_t> from(700), to(700);
    for (size_t i = 0; i < from.size(); ++i) from[i] = Pattern(i);
    // Every length up to 80, then steps of 37 up to 598. With the largest offset of 15 the last
    // byte touched is below 613, inside the 700-byte buffers.
    for (size_t length = 0; length <= 600; length += length < 80 ? 1 : 37) {
      for (size_t source = 0; source < 16; ++source) {
        for (size_t target = 0; target < 16; ++target) {
          // The whole buffer is compared, filler included, so a byte written before the target or
          // past its end fails as well as a wrong copy.
          std::vector<uint8_t> expected(to.size(), 0xEE);
          for (size_t i = 0; i < length; ++i) expected[target + i] = from[source + i];
          for (uint8_t& b : to) b = 0xEE;
          void* result = RuntimeMemcpy(to.data() + target, from.data() + source, length);
          ASSERT_EQ(result, to.data() + target);
          ASSERT_TRUE(expected == to) << "sse2 " << sse2 << ", length " << length << ", from +" << source
                                      << " to +" << target;
        }
      }
    }
  });
}

TEST(Runtime, MovesOverlappingBytesEitherWay) {
  BothPaths([](int32_t sse2) {
    for (size_t length : {0u, 1u, 15u, 16u, 17u, 100u, 300u}) {
      // Negative shifts move the block down and positive ones up; the two overlap whenever the
      // length exceeds the distance. The lowest target is 33 and the highest end 50 + 40 + 300 =
      // 390, both within the 400 bytes.
      for (int shift : {-17, -1, 1, 3, 16, 40}) {
        std::vector<uint8_t> bytes(400), expected(400);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = expected[i] = Pattern(i);
        const size_t from = 50, to = static_cast<size_t>(50 + shift);
        // The source is set aside first, so the expected result does not depend on the order in
        // which bytes are copied.
        std::vector<uint8_t> moved(expected.begin() + from, expected.begin() + from + length);
        for (size_t i = 0; i < length; ++i) expected[to + i] = moved[i];
        RuntimeMemmove(bytes.data() + to, bytes.data() + from, length);
        EXPECT_EQ(expected, bytes) << "sse2 " << sse2 << ", length " << length << ", shift " << shift;
      }
    }
  });
}

TEST(Runtime, FillsAndCompares) {
  std::vector<uint8_t> bytes(64, 0xEE);
  // Fills offsets 3 to 39; the filler on both sides must survive.
  RuntimeMemset(bytes.data() + 3, 0x1A5, 37);  // as unsigned char: 0xA5
  for (size_t i = 0; i < bytes.size(); ++i) EXPECT_EQ(i >= 3 && i < 40 ? 0xA5 : 0xEE, bytes[i]) << i;
  // The arrays differ only in the last byte, so a count of 3 finds them equal. Read as signed, 200
  // would be -56 and sort below 100, turning both signs round.
  const uint8_t a[] = {1, 2, 3, 200}, b[] = {1, 2, 3, 100};
  EXPECT_EQ(0, RuntimeMemcmp(a, b, 3));
  EXPECT_GT(RuntimeMemcmp(a, b, 4), 0) << "bytes compare as unsigned";
  EXPECT_LT(RuntimeMemcmp(b, a, 4), 0);
}
