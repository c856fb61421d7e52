// The long run of the definition text generator:
//   definition_fuzz [inputs] [seed]      (default: 2,000,000 inputs, seed 1)
#include <windows.h>

#include <cstdio>
#include <cstdlib>

#include "tests/palettes/definition_model.h"

int main(int argc, char** argv) {
  unsigned long long count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2000000ull;
  unsigned long long seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1ull;
  // 70,000 readable bytes followed by a no-access page.
  uint8_t* base = static_cast<uint8_t*>(VirtualAlloc(nullptr, 73728 + 4096, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
  DWORD old;
  VirtualProtect(base + 73728, 4096, PAGE_NOACCESS, &old);
  unsigned long long done = RunDefinitionFuzz(seed, count, base + 73728);
  std::printf("definition fuzz: %llu of %llu inputs agree with the model (seed %llu)\n", done, count, seed);
  return done == count ? 0 : 1;
}
