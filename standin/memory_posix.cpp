// Hostile memory for the native build: pages from mmap with real protections,
// below 4 GiB where a test needs host addresses.
#include <sys/mman.h>

#include <cstddef>
#include <vector>

#include "standin/memory.h"

namespace testhost {
namespace {
// Map makes every block and lists it in Mappings, so that ReleaseTestMemory can unmap them all at
// once, after which their pointers are dead.
constexpr size_t Page = 4096;
struct Mapping {
  void* at;
  size_t size;
};
std::vector<Mapping> Mappings;

// MAP_32BIT keeps blocks low enough for their addresses to fit the host's 32-bit words.
uint8_t* Map(size_t size, int protection) {
  void* at = mmap(nullptr, size, protection, MAP_PRIVATE | MAP_ANONYMOUS | MAP_32BIT, -1, 0);
  if (at == MAP_FAILED) return nullptr;
  Mappings.push_back(Mapping{at, size});
  return static_cast<uint8_t*>(at);
}
// Rounds up to whole pages: 1 gives 4096, 4097 gives 8192.
size_t Pages(uint32_t size) { return (size + Page - 1) / Page * Page; }
}  // namespace

void* NoAccessPage() { return Map(Page, PROT_NONE); }
void* GuardPage() { return Map(Page, PROT_NONE); }
void* ReservedRange() { return Map(16 * Page, PROT_NONE); }

uint8_t* BytesBeforeNoAccess(uint32_t size) {
  const size_t body = Pages(size);
  uint8_t* block = Map(body + Page, PROT_READ | PROT_WRITE);
  if (block == nullptr) return nullptr;
  mprotect(block + body, Page, PROT_NONE);
  // For 100 bytes this is offset 3996, so byte 100 is the first to fault.
  return block + body - size;
}

uint8_t* CommittedBlock(uint32_t size) { return Map(Pages(size), PROT_READ | PROT_WRITE); }

void ReleaseTestMemory() {
  for (const Mapping& m : Mappings) munmap(m.at, m.size);
  Mappings.clear();
}

}  // namespace testhost
