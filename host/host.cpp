// Guarded access to host memory and calls of host routines.
#include "host/host.h"

#include <windows.h>

namespace {
// Asks the memo first and the system only on a miss, so a null or closed memo means a VirtualQuery
// for each call that gets this far.
int Query(ReadableMemoState* memo, uint32_t address, uint32_t length) {
  if (address == 0) return 0;
  if (ReadableMemoCovers(memo, address, length)) return 1;
  MEMORY_BASIC_INFORMATION info;
  if (VirtualQuery(reinterpret_cast<const void*>(address), &info, sizeof info) == 0) return 0;
  if (info.State != MEM_COMMIT) return 0;
  // Touching a guard page raises an exception and strips its guard, so it counts as unreadable
  // although it is committed.
  if (info.Protect == 0 || (info.Protect & (PAGE_NOACCESS | PAGE_GUARD)) != 0) return 0;
  // 64-bit sums: a range running past 4 GiB must not wrap into "readable".
  const uint64_t regionStart = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(info.BaseAddress));
  const uint64_t regionEnd = regionStart + info.RegionSize;
  // Noted before the length is tested: the region is readable even if this range overruns it, and
  // a shorter request can then be answered from the memo.
  ReadableMemoNote(memo, regionStart, regionEnd);
  // With a region 0x10000 to 0x11000 and address 0x10ff0, length 0x10 passes and 0x11 fails, even
  // if the next region is readable.
  return regionEnd >= static_cast<uint64_t>(address) + length ? 1 : 0;
}
}  // namespace

int IsReadable(uint32_t address, uint32_t length) { return Query(nullptr, address, length); }
int IsReadable(ReadableMemoState& memo, uint32_t address, uint32_t length) { return Query(&memo, address, length); }

int IsReadable(const void* address, uint32_t length) {
  return IsReadable(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address)), length);
}

// Reads without an IsReadable check, so an unmapped address faults; volatile forces a fresh load
// on each call.
uint32_t HostWord(uint32_t globalAddress) {
  return *reinterpret_cast<const volatile uint32_t*>(globalAddress);
}

namespace {
using SelectFn = int32_t(__cdecl*)(uint32_t, int32_t, int32_t*, int32_t*, int32_t);
using PlacementFn = uint32_t(__cdecl*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t,
                                       uint32_t);
using FrameFn = uint32_t(__cdecl*)();
using LookupFn = uint32_t(__cdecl*)(uint32_t, uint32_t);
using SoundFn = void(__cdecl*)(uint32_t, int32_t, uint32_t, uint32_t);

// The cast checks nothing: Fn has to match the routine's arguments and calling convention, or the
// stack is corrupted.
template <typename Fn>
Fn HostRoutine(uint32_t address) {
  return reinterpret_cast<Fn>(static_cast<uintptr_t>(address));
}
}  // namespace

int32_t CallHostSelect(uint32_t buttons, int32_t owner, int32_t* column, int32_t* row,
                       int32_t player) {
  return HostRoutine<SelectFn>(HostAddress::SelectRoutine)(buttons, owner, column, row, player);
}

// The floats travel as their 32-bit patterns: the host gets back exactly the
// words it passed, with no trip through the FPU that could change a NaN.
uint32_t CallHostPlacement(uint32_t key, uint32_t word, uint32_t x, uint32_t y, uint32_t f5,
                           uint32_t f6) {
  return HostRoutine<PlacementFn>(HostAddress::PlacementRoutine)(key, word, x, y, f5, f6);
}

uint32_t CallHostFrame() { return HostRoutine<FrameFn>(HostAddress::FrameRoutine)(); }

uint32_t CallHostSurfaceLookup(uint32_t handle) {
  return HostRoutine<LookupFn>(HostAddress::SurfaceLookupRoutine)(handle, 0);
}

// Filters nothing: a zero context or negative group reaches the host routine as given.
void CallHostSound(uint32_t context, int32_t group, uint32_t number) {
  HostRoutine<SoundFn>(HostAddress::SoundRoutine)(context, group, number, 0);
}
