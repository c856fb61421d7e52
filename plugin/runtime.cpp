// The few C runtime routines the compiler may call for copies and clears.
// The plug-in is linked without a C runtime, so it brings its own; they are
// built so that the compiler cannot turn their loops back into calls.
#include <cstddef>
#include <cstdint>

#include <cpuid.h>

#include "bytes/sixteens.h"
#include "plugin/plugin.h"
#include "plugin/state.h"

// The plug-in is built for any processor the game runs on; only copies use
// SSE2 (the one below, and the painter's of kept pictures, told at attach),
// and only where the processor has it (every one a current Windows runs on
// does).
int ProcessorHasSse2() {
  unsigned a = 0, b = 0, c = 0, d = 0;
  return __get_cpuid(1, &a, &b, &c, &d) && (d & bit_SSE2) != 0 ? 1 : 0;
}

namespace {

__attribute__((target("sse2"))) void CopySixteens(uint8_t* t, const uint8_t* f, size_t count) {
  CopyBySixteens(t, f, count);
}

}  // namespace

extern "C" {

// Whole words at a time, and with SSE2 sixteen bytes at a time; a long copy
// without SSE2 as the string move, which on every processor the game runs
// on copies whole words. The calling convention keeps the direction flag
// clear.
void* memcpy(void* to, const void* from, size_t count) {
  if (count >= 16 && Plugin.sse2 != 0) {
    CopySixteens(static_cast<uint8_t*>(to), static_cast<const uint8_t*>(from), count);
    return to;
  }
  if (count >= 256) {
    void* t = to;
    size_t words = count / 4;
    asm volatile(
        "rep movsl\n\t"
        "movl %3, %%ecx\n\t"
        "rep movsb"
        : "+D"(t), "+S"(from), "+c"(words)
        : "r"(count & 3)
        : "memory");
    return to;
  }
  uint8_t* t = static_cast<uint8_t*>(to);
  const uint8_t* f = static_cast<const uint8_t*>(from);
  for (; count >= 16; count -= 16, t += 16, f += 16) {
    uint32_t a, b, c, d;
    __builtin_memcpy(&a, f, 4);
    __builtin_memcpy(&b, f + 4, 4);
    __builtin_memcpy(&c, f + 8, 4);
    __builtin_memcpy(&d, f + 12, 4);
    __builtin_memcpy(t, &a, 4);
    __builtin_memcpy(t + 4, &b, 4);
    __builtin_memcpy(t + 8, &c, 4);
    __builtin_memcpy(t + 12, &d, 4);
  }
  for (; count >= 4; count -= 4, t += 4, f += 4) {
    uint32_t word;
    __builtin_memcpy(&word, f, 4);
    __builtin_memcpy(t, &word, 4);
  }
  while (count-- > 0) *t++ = *f++;
  return to;
}

void* memmove(void* to, const void* from, size_t count) {
  uint8_t* t = static_cast<uint8_t*>(to);
  const uint8_t* f = static_cast<const uint8_t*>(from);
  if (t <= f || t >= f + count) return memcpy(to, from, count);
  while (count-- > 0) t[count] = f[count];
  return to;
}

void* memset(void* to, int value, size_t count) {
  uint8_t* t = static_cast<uint8_t*>(to);
  const uint32_t word = 0x01010101u * static_cast<uint8_t>(value);
  for (; count >= 4; count -= 4, t += 4) __builtin_memcpy(t, &word, 4);
  while (count-- > 0) *t++ = static_cast<uint8_t>(value);
  return to;
}

int memcmp(const void* a, const void* b, size_t count) {
  const uint8_t* x = static_cast<const uint8_t*>(a);
  const uint8_t* y = static_cast<const uint8_t*>(b);
  for (size_t i = 0; i < count; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

}  // extern "C"
