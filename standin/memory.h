// Hostile memory for tests: real pages with real protections, from the
// system's own page calls (Win32 in the Windows build, mmap in the native one).
#pragma once

#include <cstdint>

namespace testhost {

void* NoAccessPage();          // committed, PAGE_NOACCESS
void* GuardPage();             // committed, PAGE_READWRITE | PAGE_GUARD (re-armed on each call);
                               // natively a no-access page: Linux has no guard pages
void* ReservedRange();         // reserved, never committed
// `size` readable bytes that end exactly where a no-access page begins.
uint8_t* BytesBeforeNoAccess(uint32_t size);
// A fresh committed read-write block of `size` bytes, zeroed, page aligned.
// Blocks are released when the test ends (ReleaseTestMemory).
uint8_t* CommittedBlock(uint32_t size);
void ReleaseTestMemory();

}  // namespace testhost
