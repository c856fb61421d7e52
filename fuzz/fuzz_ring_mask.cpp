// The ring mask cache against the straightforward raster, for any geometry
// the painter can ask for (every radius 0-200) and any cursor slot, through
// sequences of requests so that slot changes in place and the eviction of
// rings are hit.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <tuple>
#include <vector>

#include "overlay/overlay.h"
#include "overlay/painter_caches.h"
#include "fuzz/fuzz_input.h"
#include "tests/overlay/reference_ring_mask.h"

namespace {
struct Geometry {
  int32_t inner, outer, cursorOuter, cursorInner, split;
};

// Radii in the order the cache requires: cursorInner <= inner <= outer <=
// cursorOuter <= 200. The split radius is the mean of inner and outer, as
// the painter's always is; the reference is told it as a number.
Geometry Draw(FuzzInput& in) {
  Geometry g;
  g.cursorOuter = in.Upto(MaxRingRadius);
  g.outer = in.Upto(g.cursorOuter);
  g.inner = in.Upto(g.outer);
  g.cursorInner = in.Upto(g.inner);
  g.split = (g.inner + g.outer) / 2;
  return g;
}
// The reference raster of a geometry and slot, made once: mutated inputs ask
// for the same ones again and again, and the reference is the slow side.
const std::vector<uint8_t>& Reference(const Geometry& g, int32_t slot) {
  using Key = std::tuple<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>;
  static std::map<Key, std::vector<uint8_t>> made;
  const Key key{g.inner, g.outer, g.cursorOuter, g.cursorInner, g.split, slot};
  auto found = made.find(key);
  if (found != made.end()) return found->second;
  if (made.size() >= 256) made.clear();  // about 40 MB at the most
  return made[key] = ReferenceRingMask(g.inner, g.outer, g.cursorOuter, g.cursorInner, g.split, slot);
}
}  // namespace

// The painter's caches, the fuzzer's own, kept from input to input as the
// plug-in keeps them from frame to frame.
PainterCaches Caches;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput in{data, size};
  Geometry g = Draw(in);
  for (int request = 0; request < 6 && !in.Done(); ++request) {
    const uint8_t how = in.Byte();
    if (how & 0x80) g = Draw(in);  // a new geometry, else the same with another slot
    const int32_t slot = how % SlotsPerPage;
    const uint8_t* codes = GetRingMask(Caches, RingRadii{g.inner, g.outer, g.cursorOuter, g.cursorInner}, slot);
    const std::vector<uint8_t>& want = Reference(g, slot);
    if (codes == nullptr || std::memcmp(codes, want.data(), want.size()) != 0) {
      std::fprintf(stderr, "fuzz_ring_mask: raster differs: inner %d outer %d cursorOuter %d cursorInner %d split %d slot %d\n",
                   g.inner, g.outer, g.cursorOuter, g.cursorInner, g.split, slot);
      std::abort();
    }
  }
  return 0;
}
