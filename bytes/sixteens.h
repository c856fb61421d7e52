// A copy of at least sixteen bytes, sixteen at a time, the last sixteen
// moved whole over what the loop already moved: the plug-in's own memcpy
// and the painter's copies of kept pictures. Only for code built for SSE2
// (a function with target("sse2")), where each move is one load and one
// store; inlined into it, so that a short copy pays no call.
#pragma once

#include <cstddef>
#include <cstdint>

typedef char SixteenBytes __attribute__((vector_size(16)));

__attribute__((always_inline)) inline void CopyBySixteens(uint8_t* to, const uint8_t* from, size_t count) {
  SixteenBytes last;
  __builtin_memcpy(&last, from + count - 16, 16);
  for (size_t i = 0; i + 16 <= count; i += 16) {
    SixteenBytes v;
    __builtin_memcpy(&v, from + i, 16);
    __builtin_memcpy(to + i, &v, 16);
    // Keeps the compiler from making the loop the very call it replaces.
    __asm__ __volatile__("");
  }
  __builtin_memcpy(to + count - 16, &last, 16);
}
