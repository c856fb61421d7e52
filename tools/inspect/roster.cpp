// Turning the command line's paths into characters. Nothing is guessed: a
// folder with several definition files, or with a definition of its own and
// character folders too, is said to be so.
#include <windows.h>

#include <algorithm>

#include "tools/inspect/problems.h"
#include "tools/inspect/report.h"
#include "tools/inspect/roster.h"
#include "tools/files/files.h"

namespace {

bool EndsWithDef(const std::wstring& name) {
  return name.size() > 4 && CompareStringOrdinal(name.c_str() + name.size() - 4, 4, L".def", 4, TRUE) == CSTR_EQUAL;
}

// Sorted as a person expects: case does not count.
bool PersonOrder(const std::wstring& left, const std::wstring& right) {
  const int order = CompareStringOrdinal(left.c_str(), static_cast<int>(left.size()), right.c_str(),
                                         static_cast<int>(right.size()), TRUE);
  return order == CSTR_EQUAL ? left < right : order == CSTR_LESS_THAN;
}

// The names in `folder` that are definition files, or subfolders, sorted.
std::vector<std::wstring> List(const std::wstring& folder, bool folders) {
  std::vector<std::wstring> names;
  for (const FolderEntry& entry : ListFolder(folder)) {
    if (folders ? entry.folder : (!entry.folder && EndsWithDef(entry.name))) names.push_back(entry.name);
  }
  std::sort(names.begin(), names.end(), PersonOrder);
  return names;
}

std::string Joined(const std::vector<std::wstring>& names) {
  std::string out;
  for (const std::wstring& name : names) out += (out.empty() ? "" : ", ") + Utf8(name);
  return out;
}

std::wstring StripSeparators(std::wstring path) {
  while (path.size() > 1 && (path.back() == L'\\' || path.back() == L'/')) path.pop_back();
  return path;
}


// A character is named by its own folder, however the command line reached
// it ("chars\\ocean", "ocean\\ocean.def" and a roster's "ocean" are all
// "ocean"): one name in every view.
std::string CharacterName(const std::wstring& path, bool isFolder) {
  std::wstring absolute = StripSeparators(FullPath(path));
  if (!isFolder) absolute = StripSeparators(FolderPart(absolute));
  const std::wstring name = LastComponent(absolute);
  return name.empty() || name.back() == L':' ? OneSeparator(Utf8(path)) : Utf8(name);
}

Target FromFolder(const std::wstring& folder, const std::string& name) {
  const std::vector<std::wstring> defs = List(folder, false);
  Target target;
  target.name = name;
  target.shown = OneSeparator(Utf8(folder));
  if (defs.size() == 1) {
    target.definition = folder + L"\\" + defs[0];
  } else if (defs.empty()) {
    target.refusal.kind = ProblemKind::NoDefinition;
    target.refusalExit = ExitUnreadable;
    // A folder named like a definition is said to be one, not passed over.
    std::vector<std::wstring> folders;
    for (const std::wstring& sub : List(folder, true)) {
      if (EndsWithDef(sub)) folders.push_back(sub);
    }
    target.refusal.names = Joined(folders);
  } else {
    // Which one the game uses is in the game's roster, not here.
    target.refusal.kind = ProblemKind::SeveralDefinitions;
    target.refusal.definitions = static_cast<int32_t>(defs.size());
    target.refusal.names = Joined(defs);
    target.refusalExit = ExitProblems;
  }
  return target;
}

// Subfolders of `folder` that hold a definition file, and those that do not.
void CharacterFolders(const std::wstring& folder, std::vector<std::wstring>* characters,
                      std::vector<std::wstring>* others) {
  for (const std::wstring& sub : List(folder, true)) {
    (List(folder + L"\\" + sub, false).empty() ? others : characters)->push_back(sub);
  }
}

// Each character's pictures get a folder named after its own folder (or its
// definition file when it has none in its path), made unique in the run
// without regard to case, as Windows compares names.
bool Nameless(const std::wstring& name) { return name.empty() || name == L"." || name == L".."; }

// The name a character's pictures folder starts from: its own folder's, or
// its definition file's without ".def" when the path names no folder.
std::wstring PictureBase(const Target& target) {
  if (target.definition.empty()) return LastComponent(Wide(target.name));
  const size_t cut = target.definition.find_last_of(L"\\/");
  std::wstring base = cut == std::wstring::npos ? L"" : LastComponent(target.definition.substr(0, cut));
  if (Nameless(base)) {
    base = LastComponent(target.definition);
    if (EndsWithDef(base)) base.resize(base.size() - 4);
  }
  return base;
}

void NamePictureFolders(std::vector<Target>* targets) {
  std::vector<std::wstring> taken;
  for (Target& target : *targets) {
    std::wstring base = PictureBase(target);
    if (Nameless(base)) base = L"character";
    std::wstring name = base;
    for (int n = 2;; ++n) {
      bool clash = false;
      for (const std::wstring& other : taken) {
        clash = clash || CompareStringOrdinal(other.c_str(), -1, name.c_str(), -1, TRUE) == CSTR_EQUAL;
      }
      if (!clash) break;
      name = base + L"-" + std::to_wstring(n);
    }
    taken.push_back(name);
    target.pictures = Utf8(name);
  }
}

}  // namespace

RunTargets FindTargets(const std::vector<std::wstring>& given, bool asRoster) {
  RunTargets plan;
  std::vector<std::wstring> inputs;
  for (const std::wstring& input : given) inputs.push_back(StripSeparators(input));
  if (inputs.size() == 1 && IsFolder(inputs[0])) {
    const std::wstring& folder = inputs[0];
    std::vector<std::wstring> characters, others;
    CharacterFolders(folder, &characters, &others);
    const std::vector<std::wstring> own = List(folder, false);
    if (asRoster || (own.empty() && !characters.empty())) {
      plan.roster = true;
      for (const std::wstring& sub : characters) plan.targets.push_back(FromFolder(folder + L"\\" + sub, Utf8(sub)));
      for (const std::wstring& sub : others) plan.skipped.push_back(Utf8(sub));
      plan.folder = OneSeparator(Utf8(folder));
      if (!own.empty()) {
        plan.note = TargetsNote::OwnDefinitionsLeft;
        for (const std::wstring& name : own) plan.others.push_back(Utf8(name));
      }
      if (characters.empty()) plan.note = TargetsNote::NoCharacterFolders;
    } else {
      plan.targets.push_back(FromFolder(folder, CharacterName(folder, true)));
      if (!characters.empty()) {
        plan.note = TargetsNote::CharacterFoldersLeft;
        plan.folder = OneSeparator(Utf8(folder));
        for (const std::wstring& name : characters) plan.others.push_back(Utf8(name));
      }
    }
  } else {
    plan.roster = inputs.size() > 1;
    for (const std::wstring& input : inputs) {
      if (IsFolder(input)) {
        plan.targets.push_back(FromFolder(input, CharacterName(input, true)));
      } else {
        Target target;
        target.name = CharacterName(input, false);
        target.shown = OneSeparator(Utf8(input));
        if (!Exists(input)) {
          // Named as the system names it, not as a file that cannot be read.
          target.refusal.kind = ProblemKind::Unreadable;
          target.refusal.missingPath = target.shown;
          target.refusalExit = ExitUnreadable;
        } else {
          target.definition = input;
        }
        plan.targets.push_back(target);
      }
    }
  }
  NamePictureFolders(&plan.targets);
  return plan;
}
