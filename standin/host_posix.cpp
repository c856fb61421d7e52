// The stand-in host in the native build: the host image range mapped at its
// fixed addresses for the host's global words, and the fakes reached through
// the native host layer's table of routines.
#include <sys/mman.h>

#include <cstdio>
#include <cstdlib>

#include "host/posix.h"
#include "standin/host_fakes.h"
#include "standin/host.h"

namespace testhost {

namespace {
void __cdecl Sound(uint32_t context, int32_t group, uint32_t number) { FakeSound(context, group, number, 0); }
uint32_t __cdecl SurfaceLookup(uint32_t handle) { return FakeSurfaceLookup(handle, 0); }
}  // namespace

void PrepareHostImage() {
  void* at = mmap(reinterpret_cast<void*>(0x401000), 0xBF000, PROT_READ | PROT_WRITE,
                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  if (at != reinterpret_cast<void*>(0x401000)) {
    std::fprintf(stderr, "test host: the host image range 0x401000-0x4BFFFF is not free\n");
    std::abort();
  }
}

void InstallHostRoutines() {
  HostRoutines = NativeHostRoutines{&FakeSelect, &FakePlacement, &FakeFrame, &SurfaceLookup, &Sound};
}

}  // namespace testhost
