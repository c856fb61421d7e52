// palring-inspect: explains characters' palettes the way the plug-in will see
// them, with the plug-in's own palette code.
//
//   palring-inspect path/to/character.def [--png DIR]
//   palring-inspect path/to/character-folder [--png DIR]   (its only .def file)
//   palring-inspect path/to/roster-folder [--png DIR]      (a folder of character folders)
//   palring-inspect a.def b/ c.def ... [--png DIR]         (a roster of these)
//
// One character gets the full report, line by line; a roster gets one line
// per character and a summary. Exit codes, the highest that applies: 0 every
// palette that is listed loads, 1 problems found, 2 usage, 3 a definition
// cannot be read, 4 previews
// could not be written. A folder with several definition files is a problem
// (which one the game uses is not guessed); one with none cannot be read.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/authoring/report.h"

namespace {

const char Usage[] =
    "usage: palring-inspect path/to/character.def [--png DIR]\n"
    "       palring-inspect path/to/character-folder [--png DIR]\n"
    "       palring-inspect path/to/roster-folder [--png DIR]   (every character folder in it)\n"
    "       palring-inspect a.def b.def ... [--png DIR]\n"
    "       palring-inspect --help | --version\n";

bool IsFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool EndsWithDef(const std::wstring& name) {
  return name.size() > 4 && CompareStringOrdinal(name.c_str() + name.size() - 4, 4, L".def", 4, TRUE) == CSTR_EQUAL;
}

// The names in `folder` that are definition files, or subfolders, sorted.
std::vector<std::wstring> List(const std::wstring& folder, bool folders) {
  std::vector<std::wstring> names;
  WIN32_FIND_DATAW found;
  HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring name = found.cFileName;
    const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (name == L"." || name == L"..") continue;
    if (folders ? isFolder : (!isFolder && EndsWithDef(name))) names.push_back(name);
  } while (FindNextFileW(find, &found));
  FindClose(find);
  std::sort(names.begin(), names.end());
  return names;
}

// One character to check: its definition file, or why none could be chosen.
struct Entry {
  std::string name;
  std::wstring definition;
  std::string refusal;  // non-empty: no single definition file
  int refusalCode;      // ExitUnreadable: none at all; ExitProblems: several to choose from
};

std::string Joined(const std::vector<std::wstring>& names) {
  std::string out;
  for (const std::wstring& n : names) out += (out.empty() ? "" : ", ") + Utf8(n);
  return out;
}

Entry FromFolder(const std::wstring& folder, const std::string& name) {
  const std::vector<std::wstring> defs = List(folder, false);
  if (defs.size() == 1) return Entry{name, folder + L"\\" + defs[0], "", ExitClean};
  if (defs.empty()) return Entry{name, L"", "no definition file (.def) in the folder", ExitUnreadable};
  // Which one the game uses is in the game's roster, not here: not guessed.
  return Entry{name, L"",
               std::to_string(defs.size()) + " definition files (" + Joined(defs) + "): name the one the game uses",
               ExitProblems};
}

std::wstring StripSeparators(std::wstring path) {
  while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path;
}

std::string NameOf(const std::wstring& path) {
  const size_t cut = path.find_last_of(L"\\/");
  return Utf8(cut == std::wstring::npos ? path : path.substr(cut + 1));
}

int Worse(int a, int b) { return a > b ? a : b; }

int Report(const Entry& entry, const std::wstring& png) {
  if (!entry.refusal.empty()) {
    std::printf("%s: %s\n", entry.name.c_str(), entry.refusal.c_str());
    return entry.refusalCode;
  }
  static CharacterCheck check;
  check = CharacterCheck{};
  CheckCharacter(entry.definition, &check);
  for (const std::string& line : check.report) std::printf("%s\n", line.c_str());
  std::printf("\n");
  if (check.problems.empty()) {
    std::printf("problems: none; every palette that is listed loads\n");
  } else {
    std::printf("problems: %zu\n", check.problems.size());
    for (const std::string& p : check.problems) std::printf("  %s\n", p.c_str());
  }
  int code = check.code;
  if (!png.empty() && check.code != ExitUnreadable && !WritePreviews(png, check.library)) {
    std::printf("could not write the previews to %s\n", Utf8(png).c_str());
    code = ExitPreviewFailed;
  }
  return code;
}

int Roster(const std::vector<Entry>& entries, const std::vector<std::wstring>& skipped, const std::wstring& png) {
  int code = ExitClean, clean = 0, withProblems = 0, unreadable = 0;
  static CharacterCheck check;
  for (const Entry& entry : entries) {
    if (!entry.refusal.empty()) {
      std::printf("%-20s cannot be checked: %s\n", entry.name.c_str(), entry.refusal.c_str());
      ++(entry.refusalCode == ExitUnreadable ? unreadable : withProblems);
      code = Worse(code, entry.refusalCode);
      continue;
    }
    check = CharacterCheck{};
    CheckCharacter(entry.definition, &check);
    code = Worse(code, check.code);
    if (check.code == ExitUnreadable) {
      ++unreadable;
      std::printf("%-20s cannot be checked: the definition file cannot be read\n", entry.name.c_str());
      continue;
    }
    std::string problems;
    for (const std::string& p : check.problems) problems += (problems.empty() ? "" : "; ") + p;
    std::printf("%-20s palettes %2d  pages %d  %s\n", entry.name.c_str(), check.loaded, check.library.pageCount,
                problems.empty() ? "ok" : ("problems: " + problems).c_str());
    ++(problems.empty() ? clean : withProblems);
    if (!png.empty() && !WritePreviews(png + L"\\" + Wide(entry.name), check.library)) {
      std::printf("could not write the previews of %s to %s\n", entry.name.c_str(), Utf8(png).c_str());
      code = ExitPreviewFailed;
    }
  }
  std::printf("\n%zu characters: %d ok, %d with problems, %d cannot be checked\n", entries.size(), clean, withProblems,
              unreadable);
  if (!skipped.empty()) {
    std::printf("skipped %zu folders without a definition file: %s\n", skipped.size(), Joined(skipped).c_str());
  }
  return code;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR) SetConsoleOutputCP(CP_UTF8);
  std::vector<std::wstring> inputs;
  std::wstring png;
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    if (a == L"--help" || a == L"-h") {
      std::printf("%s", Usage);
      return ExitClean;
    }
    if (a == L"--version") {
      std::printf("palring-inspect %s\n", PALRING_VERSION);
      return ExitClean;
    }
    if (a == L"--png" && i + 1 < argc && png.empty()) {
      png = argv[++i];
    } else if (!a.empty() && a[0] != L'-') {
      inputs.push_back(StripSeparators(a));
    } else {
      inputs.clear();
      break;
    }
  }
  if (inputs.empty()) {
    std::fprintf(stderr, "%s", Usage);
    return ExitUsage;
  }

  std::vector<Entry> entries;
  std::vector<std::wstring> skipped;
  for (const std::wstring& input : inputs) {
    if (!IsFolder(input)) {
      entries.push_back(Entry{NameOf(input), input, "", ExitClean});
      continue;
    }
    Entry entry = FromFolder(input, NameOf(input));
    // A folder with no definition of its own but character folders in it is
    // a roster when it is the only thing named.
    if (inputs.size() == 1 && entry.refusal.find("no definition") == 0) {
      for (const std::wstring& sub : List(input, true)) {
        Entry character = FromFolder(input + L"\\" + sub, Utf8(sub));
        if (character.refusal.find("no definition") == 0) {
          skipped.push_back(sub);
        } else {
          entries.push_back(character);
        }
      }
      if (!entries.empty()) return Roster(entries, skipped, png);
    }
    entries.push_back(entry);
  }
  if (entries.size() == 1) return Report(entries[0], png);
  return Roster(entries, skipped, png);
}
