// The native build's stand-in for the host (x86-64 Linux, for sanitizers and
// fuzzers): what a native test may set. Memory queries and files stay real;
// only the host game's routines, which cannot exist natively, are these.
#pragma once

#include <cstdint>

struct NativeHostRoutines {
  int32_t (*select)(uint32_t buttons, int32_t owner, int32_t* column, int32_t* row, int32_t player);
  uint32_t (*placement)(uint32_t key, uint32_t word, uint32_t x, uint32_t y, uint32_t f5, uint32_t f6);
  uint32_t (*frame)();
  uint32_t (*surfaceLookup)(uint32_t handle);
  void (*sound)(uint32_t context, int32_t group, uint32_t number);
};

// Null entries answer -1 (select) or 0 and do nothing.
extern NativeHostRoutines HostRoutines;

// The explorer asks about the same few host records millions of times and
// maps nothing while it runs: with this on, /proc/self/maps is read once
// and later questions are answered from that reading (off: every question
// reads it afresh, as VirtualQuery is asked on Windows).
void KeepMemoryMapReading(bool keep);
