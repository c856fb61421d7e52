// Host memory and host routines in the native build. Memory is asked of the
// kernel (/proc/self/maps) as VirtualQuery is asked on Windows; the host's
// global words must lie in memory the test mapped below 4 GiB.
#include <cstdio>

#include "host/host.h"
#include "host/posix.h"

NativeHostRoutines HostRoutines;

namespace {
struct MappedRegion {
  unsigned long low, high;
  bool readable;
};
constexpr int MaxKeptRegions = 4096;
MappedRegion KeptRegions[MaxKeptRegions];
int KeptRegionCount = -1;  // -1: nothing kept, ask the kernel each time

// Calls `visit` for each region of /proc/self/maps until it returns true.
template <typename Visit>
void ReadMemoryMap(Visit visit) {
  FILE* maps = std::fopen("/proc/self/maps", "r");
  if (maps == nullptr) return;
  unsigned long low, high;
  char permissions[8];
  char line[512];
  while (std::fgets(line, sizeof line, maps) != nullptr) {
    if (std::sscanf(line, "%lx-%lx %7s", &low, &high, permissions) != 3) continue;
    if (visit(MappedRegion{low, high, permissions[0] == 'r'})) break;
  }
  std::fclose(maps);
}
}  // namespace

void KeepMemoryMapReading(bool keep) {
  KeptRegionCount = -1;
  if (!keep) return;
  KeptRegionCount = 0;
  ReadMemoryMap([](const MappedRegion& region) {
    if (KeptRegionCount == MaxKeptRegions) return true;
    KeptRegions[KeptRegionCount++] = region;
    return false;
  });
}

namespace {
int Query(ReadableMemoState* memo, const void* address, uint32_t length) {
  const uintptr_t start = reinterpret_cast<uintptr_t>(address);
  if (start == 0) return 0;
  if (ReadableMemoCovers(memo, start, length)) return 1;
  int readable = 0;
  // Only the region holding the first byte is consulted.
  auto consult = [&](const MappedRegion& region) {
    if (start < region.low || start >= region.high) return false;
    readable = region.readable && region.high - start >= length;
    if (region.readable) ReadableMemoNote(memo, region.low, region.high);
    return true;
  };
  if (KeptRegionCount >= 0) {
    // The kernel lists regions by address: the last one starting at or below.
    int low = 0, high = KeptRegionCount;
    while (high - low > 1) {
      const int middle = (low + high) / 2;
      if (KeptRegions[middle].low <= start) low = middle;
      else high = middle;
    }
    if (KeptRegionCount > 0) consult(KeptRegions[low]);
  } else {
    ReadMemoryMap(consult);
  }
  return readable;
}

// A host range that would wrap past 4 GiB is never readable, as in the host.
int QueryHost(ReadableMemoState* memo, uint32_t address, uint32_t length) {
  if (static_cast<uint64_t>(address) + length > (uint64_t{1} << 32)) return 0;
  return Query(memo, reinterpret_cast<const void*>(static_cast<uintptr_t>(address)), length);
}
}  // namespace

int IsReadable(const void* address, uint32_t length) { return Query(nullptr, address, length); }
int IsReadable(uint32_t address, uint32_t length) { return QueryHost(nullptr, address, length); }
int IsReadable(ReadableMemoState& memo, uint32_t address, uint32_t length) { return QueryHost(&memo, address, length); }

uint32_t HostWord(uint32_t globalAddress) {
  return *reinterpret_cast<const volatile uint32_t*>(static_cast<uintptr_t>(globalAddress));
}

int32_t CallHostSelect(uint32_t buttons, int32_t owner, int32_t* column, int32_t* row, int32_t player) {
  return HostRoutines.select ? HostRoutines.select(buttons, owner, column, row, player) : -1;
}

uint32_t CallHostPlacement(uint32_t key, uint32_t word, uint32_t x, uint32_t y, uint32_t f5, uint32_t f6) {
  return HostRoutines.placement ? HostRoutines.placement(key, word, x, y, f5, f6) : 0;
}

uint32_t CallHostFrame() { return HostRoutines.frame ? HostRoutines.frame() : 0; }

uint32_t CallHostSurfaceLookup(uint32_t handle) {
  return HostRoutines.surfaceLookup ? HostRoutines.surfaceLookup(handle) : 0;
}

void CallHostSound(uint32_t context, int32_t group, uint32_t number) {
  if (HostRoutines.sound) HostRoutines.sound(context, group, number);
}
