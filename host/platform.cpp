// Files for the palette library (paths passed to the system as built) and
// the plug-in's settings file.
#include <windows.h>

#include "host/host.h"

namespace {

// The one read of an open file, which it closes.
int ReadDiskFile(HANDLE file, void* buffer, uint32_t maxBytes, uint32_t* bytesRead) {
  if (file == INVALID_HANDLE_VALUE) return 0;
  // Only files on a disk are read. A name from a character folder can name a
  // device (CON, COM1, a pipe), whose read could wait for ever in the game's
  // frame; such a file counts as one that cannot be opened.
  if (GetFileType(file) != FILE_TYPE_DISK) {
    CloseHandle(file);
    return 0;
  }
  // One read, no loop: for a disk file it delivers min(size, maxBytes). A
  // failed read (a folder, say) reports 0 bytes, which callers treat as short.
  DWORD got = 0;
  ReadFile(file, buffer, maxBytes, &got, nullptr);
  CloseHandle(file);
  *bytesRead = got;
  return 1;
}

}  // namespace

int PlatformPathExists(const char* path) {
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES ? 1 : 0;
}

int ReadWholeFile(const char* path, void* buffer, uint32_t maxBytes, uint32_t* bytesRead) {
  return ReadDiskFile(CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr),
                      buffer, maxBytes, bytesRead);
}

int ReadWholeFileWide(const wchar_t* path, void* buffer, uint32_t maxBytes, uint32_t* bytesRead) {
  return ReadDiskFile(CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr),
                      buffer, maxBytes, bytesRead);
}
