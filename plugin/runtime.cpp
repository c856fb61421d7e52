// The few C runtime routines the compiler may call for copies and clears.
// The plug-in is linked without a C runtime, so it brings its own; they are
// built so that the compiler cannot turn their loops back into calls.
#include <cstddef>
#include <cstdint>

extern "C" {

// Whole words at a time. A short copy (most of the ring's rows) runs as a
// loop of four words a turn; a long one as the string move, which on every
// processor the game runs on copies whole words, and on recent ones lines,
// with no vector registers (the plug-in uses none). The calling convention
// keeps the direction flag clear.
void* memcpy(void* to, const void* from, size_t count) {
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
