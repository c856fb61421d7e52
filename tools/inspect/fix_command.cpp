// Writing a mend: what is written first can be taken back, and the
// definition itself changes in one step or not at all.
#include "tools/inspect/fix_command.h"

#include <windows.h>

#include <utility>
#include <vector>

#include "tools/inspect/checks.h"
#include "tools/inspect/file_bytes.h"
#include "tools/inspect/mend.h"
#include "tools/inspect/system.h"
#include "tools/inspect/text_diff.h"
#include "tools/inspect/wording.h"
#include "tools/shown_path.h"
#include "tools/wide_text.h"

namespace {

std::wstring WideOf8Bit(const std::string& path) { return Wide(AnsiToUtf8(path)); }

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A new file with these bytes, never over one that is there.
bool WriteNew(const std::wstring& path, const std::vector<uint8_t>& bytes, bool flush) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  bool ok = bytes.empty() || (WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
                              written == bytes.size());
  if (ok && flush) ok = FlushFileBuffers(f) != 0;
  if (!CloseHandle(f)) ok = false;
  if (!ok) DeleteFileW(path.c_str());
  return ok;
}

bool ReadNow(const std::wstring& path, std::vector<uint8_t>* bytes) {
  HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                         nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  uint64_t size = 0;
  const bool ok = ReadFileBytes(f, MaxFileFactsBytes, bytes, &size) && size < MaxFileFactsBytes;
  CloseHandle(f);
  return ok;
}

// NAME.def.bak, or the first of NAME.def.bak2 ... that is free: an older
// backup is never written over.
std::wstring FreeBackupName(const std::wstring& definition) {
  for (int n = 1; n < 1000; ++n) {
    const std::wstring name = definition + L".bak" + (n == 1 ? L"" : std::to_wstring(n));
    if (!Exists(name)) return name;
  }
  return L"";
}

// The files a mend writes beside the definition, then the definition: false
// (and everything this wrote taken back) when any step fails or the
// definition is no longer what was read.
bool Write(const std::wstring& definition, CharacterFix& fix) {
  std::vector<std::wstring> made;
  const auto undo = [&] {
    for (const std::wstring& m : made) DeleteFileW(m.c_str());
  };
  for (const MendFile& f : fix.plan.files) {
    if (f.exists) continue;
    const std::wstring path = WideOf8Bit(f.path);
    if (!WriteNew(path, f.bytes, false)) {
      undo();
      fix.refusal = FixRefusal::NotWritten;
      return false;
    }
    made.push_back(path);
  }
  std::wstring temporary;
  for (int n = 0; n < 100 && temporary.empty(); ++n) {
    const std::wstring name = definition + L".palring-fix" + (n == 0 ? L"" : std::to_wstring(n)) + L".tmp";
    if (!Exists(name) && WriteNew(name, fix.plan.after, true)) temporary = name;
    else if (!Exists(name)) break;  // the folder takes no new file
  }
  if (temporary.empty()) {
    undo();
    fix.refusal = FixRefusal::NotWritten;
    return false;
  }
  made.push_back(temporary);
  std::vector<uint8_t> now;
  if (!ReadNow(definition, &now) || now != fix.plan.before) {
    undo();
    fix.refusal = FixRefusal::Changed;
    return false;
  }
  const std::wstring backup = FreeBackupName(definition);
  if (backup.empty() || !CopyFileW(definition.c_str(), backup.c_str(), TRUE)) {
    undo();
    fix.refusal = FixRefusal::NotWritten;
    return false;
  }
  if (!MoveFileExW(temporary.c_str(), definition.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    DeleteFileW(backup.c_str());
    undo();
    fix.refusal = FixRefusal::NotWritten;
    return false;
  }
  fix.backup = OneSeparator(Utf8(backup));
  return true;
}

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// --add's folder as people write it: inside the character's folder
// (--add new chars/ocean adds chars/ocean/new), else, when that is not
// there, as a path from where the command runs (which must then lie inside
// the character's folder too). The one to use, or the one looked for.
std::wstring AddFolderPath(const std::wstring& folder, const std::wstring& definition) {
  const bool absolute = (!folder.empty() && (folder[0] == L'\\' || folder[0] == L'/')) ||
                        (folder.size() >= 2 && folder[1] == L':');
  if (absolute) return folder;
  const size_t cut = definition.find_last_of(L"\\/");
  const std::wstring inCharacter = (cut == std::wstring::npos ? L"" : definition.substr(0, cut + 1)) + folder;
  if (IsFolder(inCharacter) || !IsFolder(folder)) return inCharacter;
  return folder;
}

// --add's folder as a value's folder: relative to the definition's folder,
// in the code page; false when it lies elsewhere.
bool FolderInside(const std::wstring& folder, const std::wstring& definition, std::string* relative) {
  wchar_t full[MAX_PATH * 4], defFull[MAX_PATH * 4];
  const DWORD n = GetFullPathNameW(folder.c_str(), MAX_PATH * 4, full, nullptr);
  const DWORD m = GetFullPathNameW(definition.c_str(), MAX_PATH * 4, defFull, nullptr);
  if (n == 0 || n >= MAX_PATH * 4 || m == 0 || m >= MAX_PATH * 4) return false;
  std::wstring f = full, d = defFull;
  for (wchar_t& c : f) c = c == L'/' ? L'\\' : c;
  for (wchar_t& c : d) c = c == L'/' ? L'\\' : c;
  while (f.size() > 3 && f.back() == L'\\') f.pop_back();
  d = d.substr(0, d.find_last_of(L'\\'));
  if (f.size() < d.size() || CompareStringOrdinal(f.c_str(), static_cast<int>(d.size()), d.c_str(),
                                                  static_cast<int>(d.size()), TRUE) != CSTR_EQUAL) {
    return false;
  }
  if (f.size() == d.size()) {
    relative->clear();
    return true;
  }
  if (f[d.size()] != L'\\') return false;
  return Utf8ToCodePage(Utf8(f.substr(d.size() + 1)), relative);
}

// The files in `folder` (no folders), by their 8-bit names; a name the code
// page cannot hold is one the game could never open.
void ListFiles(const std::wstring& folder, std::vector<std::string>* names, std::vector<std::string>* unnamed) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    std::string name;
    if (Utf8ToCodePage(Utf8(found.cFileName), &name)) names->push_back(name);
    else unnamed->push_back(Utf8(found.cFileName));
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

int Refused(CharacterFix& fix, FixRefusal why, int code) {
  fix.refusal = why;
  return code;
}

}  // namespace

int FixCharacter(const std::wstring& definition, bool dryRun, const std::wstring* addFolder, CharacterReport* report) {
  // Every file is read once for the check, each pass of the mends, the
  // dry run and the check after writing.
  FilesRead read;
  MendInput input;
  input.files = &read;
  CheckCharacter(definition, report, &input);
  CharacterFix& fix = report->fix;
  fix.asked = true;
  fix.dryRun = dryRun;
  if (!report->checked) return Refused(fix, FixRefusal::Unreadable, report->code);
  if (!input.usable) return Refused(fix, FixRefusal::Names, ExitProblems);
  if (addFolder != nullptr) {
    std::string relative;
    const std::wstring folder = AddFolderPath(*addFolder, definition);
    fix.folder = OneSeparator(Utf8(folder));
    if (!IsFolder(folder)) return Refused(fix, FixRefusal::NoFolder, ExitUsage);
    if (!FolderInside(folder, definition, &relative)) return Refused(fix, FixRefusal::Outside, ExitUsage);
    std::vector<std::string> names, unnamed;
    ListFiles(folder, &names, &unnamed);
    fix.plan = PlanAdd(input, relative, names);
    for (const std::string& u : unnamed) fix.plan.notPalettes.push_back(u + " (a name the game cannot open)");
  } else {
    fix.plan = PlanMends(input);
  }
  const std::string shown = report->definition;
  fix.diff = UnifiedDiff(TextAsUtf8(fix.plan.before), TextAsUtf8(fix.plan.after), shown, shown + " (fixed)");
  if (!dryRun && fix.plan.Changes()) {
    if (!Write(definition, fix)) return ExitPreviewFailed;
    fix.written = true;
    // What is left, as the full check (the plug-in's own load too) finds
    // it in the file as it now is; the files just written are read as
    // written.
    for (const MendFile& f : fix.plan.files) {
      if (!f.exists) read.byPath[f.path] = FileFacts{true, false, true, f.bytes.size(), f.bytes};
    }
    CharacterFix done = fix;
    CharacterReport fresh;
    fresh.name = report->name;
    fresh.pictures = report->pictures;
    *report = std::move(fresh);
    MendInput again;
    again.files = &read;
    CheckCharacter(definition, report, &again);
    done.plan.left = report->problems;
    report->fix = std::move(done);
  }
  return report->fix.plan.left.empty() ? ExitClean : ExitProblems;
}
