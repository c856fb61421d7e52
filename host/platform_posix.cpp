// Files for the palette library in the native build, through POSIX. A path
// means what it means on Windows, where '\' separates folders too.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/host.h"

namespace {
// The longest path the plug-in builds, and its terminator.
constexpr int PathRoom = 291 + 199 + 2;

int ToPosixPath(const char* path, char* out) {
  int i = 0;
  for (; path[i] != 0; ++i) {
    if (i + 1 >= PathRoom) return 0;
    out[i] = path[i] == '\\' ? '/' : path[i];
  }
  out[i] = 0;
  return 1;
}
}  // namespace

int PlatformPathExists(const char* path) {
  char p[PathRoom];
  struct stat info;
  return ToPosixPath(path, p) && stat(p, &info) == 0 ? 1 : 0;
}

int ReadWholeFile(const char* path, void* buffer, uint32_t maxBytes, uint32_t* bytesRead) {
  char p[PathRoom];
  if (!ToPosixPath(path, p)) return 0;
  // Non-blocking, then only regular files: a FIFO or a device must not hold
  // the read up, as on Windows where only disk files are read.
  const int file = open(p, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (file < 0) return 0;
  struct stat info;
  if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
    close(file);
    return 0;
  }
  const ssize_t got = read(file, buffer, maxBytes);
  close(file);
  *bytesRead = got > 0 ? static_cast<uint32_t>(got) : 0;
  return 1;
}

// Wide names as ASCII, which is all the native tests hand it.
int ReadWholeFileWide(const wchar_t* path, void* buffer, uint32_t maxBytes, uint32_t* bytesRead) {
  char narrow[PathRoom];
  int i = 0;
  for (; path[i] != 0; ++i) {
    if (i + 1 >= PathRoom || path[i] < 0 || path[i] >= 0x80) return 0;
    narrow[i] = static_cast<char>(path[i]);
  }
  narrow[i] = 0;
  return ReadWholeFile(narrow, buffer, maxBytes, bytesRead);
}
