// Reading the bytes of an open file, up to a cap, for the inspector's checks
// and its converter alike.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <vector>

// The file's size into `size`, and its first min(size, cap) bytes into
// `bytes`; false when the size cannot be had or fewer bytes arrive.
inline bool ReadFileBytes(HANDLE file, uint64_t cap, std::vector<uint8_t>* bytes, uint64_t* size) {
  LARGE_INTEGER length{};
  if (!GetFileSizeEx(file, &length)) return false;
  *size = static_cast<uint64_t>(length.QuadPart);
  const size_t want = static_cast<size_t>(std::min<uint64_t>(*size, cap));
  bytes->resize(want);
  size_t done = 0;
  while (done < want) {
    DWORD got = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(want - done, 1u << 20));
    if (!ReadFile(file, bytes->data() + done, chunk, &got, nullptr) || got == 0) break;
    done += got;
  }
  bytes->resize(done);
  return done == want;
}
