// The one room through which the programs around the plug-in (the demo, the
// launcher, the inspector) reach the file system. Every name passes to the
// system wide: a narrow call passes it through the 8-bit code page, which
// turns a folder such as "Игры" into "????" and then fails. Paths of any
// length the system takes are served (no MAX_PATH buffers).
//
// Outside this room two programs still make file calls of their own, each
// for a reason: the launcher starts the game (CreateProcessW and the version
// queries, which take the game's name as the system finds programs), and the
// drop-in loader, which runs inside the game without the C++ runtime this
// room needs, opens its log and asks after palring.dll itself.
// tests/tools/file_calls_test.sh fails on any other file call in tools/.
//
// The header includes no system header: the inspector's checks, built
// natively, use its path helpers too.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// --- names --------------------------------------------------------------

std::string Utf8(const std::wstring& text);
std::wstring Wide(const std::string& utf8);
// Text of the system's 8-bit code page (what a definition file holds, the
// paths the game builds from it) as UTF-8.
std::string CodePageToUtf8(const std::string& text);

// A path as printed: every '/' as '\', the one separator Windows shows.
inline std::string OneSeparator(std::string path) {
  for (char& letter : path) letter = letter == '/' ? '\\' : letter;
  return path;
}

// What follows the last separator ('\' or '/'): the whole path when it has
// none.
inline std::wstring LastComponent(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// What comes before the last separator: empty when the path has none.
inline std::wstring FolderPart(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut);
}

// The folder before the last separator with that separator, for a name to
// follow ("chars/ocean/" of "chars/ocean/ocean.def"): empty when it has none.
inline std::wstring FolderPrefix(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"\\/");
  return cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
}

// `path` made absolute from the current folder, however long; as given
// when the system cannot make it so.
std::wstring FullPath(const std::wstring& path);
// The running program's own file, however long its path.
std::wstring ProgramPath();
// The short (8.3) form of an existing file's path; empty when the volume
// keeps none.
std::wstring ShortPath(const std::wstring& path);
// The folder for temporary files, ending in a separator; empty when the
// system names none.
std::wstring TemporaryFolder();

// --- what a path names ------------------------------------------------------

enum class PathKind : int32_t { Missing, File, Folder };
PathKind KindOf(const std::wstring& path);
inline bool Exists(const std::wstring& path) { return KindOf(path) != PathKind::Missing; }
inline bool IsFile(const std::wstring& path) { return KindOf(path) == PathKind::File; }
inline bool IsFolder(const std::wstring& path) { return KindOf(path) == PathKind::Folder; }

// --- reading ---------------------------------------------------------------

enum class ReadOutcome : int32_t {
  Read,       // bytes holds the file's first min(size, cap) bytes
  Missing,    // nothing has that name
  Folder,     // a folder has it
  NotOpened,  // the system would not open it (held by another program, say)
  Device,     // it names a device (CON, COM1, a pipe), whose read could wait for ever
  NotRead,    // opened, but fewer bytes arrived than it holds
};

struct FileRead {
  ReadOutcome outcome = ReadOutcome::Missing;
  uint64_t size = 0;  // the file's own size, once it was opened
  std::vector<uint8_t> bytes;
  // Every byte of it is in `bytes`.
  bool Whole() const { return outcome == ReadOutcome::Read && bytes.size() == size; }
};

// A file of a disk read from its start, up to `cap` bytes; only files on a
// disk are read, as the plug-in's own reader reads them.
FileRead ReadWhole(const std::wstring& path, uint64_t cap);

// --- writing ---------------------------------------------------------------

// A new file with these bytes, never over one that is there; `flush`: on the
// disk before this returns. A file not written whole is removed.
bool WriteNew(const std::wstring& path, const void* bytes, size_t size, bool flush);
// The whole file, replacing one that is there (pictures, screenshots); a
// file not written whole is removed, so no half picture is left to be
// mistaken for a whole one.
bool WriteWhole(const std::wstring& path, const void* bytes, size_t size);
// A copy of `from` as the new file `to`, never over one that is there.
bool CopyToNew(const std::wstring& from, const std::wstring& to);
// `target` replaced by `replacement` in one step, written through to the
// disk: afterwards the target is wholly the old file or wholly the new one.
bool ReplaceInOneStep(const std::wstring& replacement, const std::wstring& target);
bool RemoveFile(const std::wstring& path);
// `folder` and every missing folder above it.
bool MakeFolders(const std::wstring& folder);

// --- a test's failures ------------------------------------------------------

// What a test makes the room's next steps do wrong, as the plug-in's tests
// set its clock: the nth write from now stops after some bytes (a full
// disk), the nth copy or replace fails, or once the nth write is done
// another program changes a file. Shipped programs never plan one; the
// inspector's test build takes its plan from its environment
// (tools/files/planned_failure.cpp).
enum class FileStep : int32_t { Write, Copy, Replace };
struct FileFailure {
  FileStep step = FileStep::Write;
  int32_t nth = 0;          // 1: the next such step; 0: nothing planned
  uint64_t afterBytes = 0;  // Write: the bytes that reach the file first
  std::wstring changed;     // Write: not a failure; this file, once the write is done, ...
  std::string changedTo;    // ... holds these bytes
};
void PlanFileFailure(const FileFailure& failure);

// Why the room's last call on this thread that failed did so, in the
// system's own words ("Access denied", "There is not enough space on the
// disk"), for the line that tells a person a write failed.
std::string LastFailure();

// --- folders ---------------------------------------------------------------

struct FolderEntry {
  std::wstring name;
  bool folder = false;
};
// What `folder` holds, without "." and "..", in the system's order; empty
// when it cannot be listed.
std::vector<FolderEntry> ListFolder(const std::wstring& folder);

// The current folder, and a change of it; file names relative to it are
// what the game's 8-bit calls reach from a folder the code page cannot name.
std::wstring CurrentFolder();
bool EnterFolder(const std::wstring& folder);
// The current folder as it was, restored on every way out of a scope.
struct FolderKeeper {
  std::wstring saved = CurrentFolder();
  FolderKeeper() = default;
  FolderKeeper(const FolderKeeper&) = delete;
  FolderKeeper& operator=(const FolderKeeper&) = delete;
  ~FolderKeeper() {
    if (!saved.empty()) EnterFolder(saved);
  }
};
