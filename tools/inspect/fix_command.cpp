// Writing a mend: what is written first can be taken back, and the
// definition itself changes in one step or not at all.
#include "tools/inspect/fix_command.h"

#include <utility>
#include <vector>

#include "tools/files/files.h"
#include "tools/inspect/checks.h"
#include "tools/inspect/mend.h"
#include "tools/inspect/system.h"
#include "tools/inspect/text_diff.h"
#include "tools/inspect/wording.h"

namespace {

std::wstring WideOf8Bit(const std::string& path) { return Wide(CodePageToUtf8(path)); }

// The definition as it is now, to compare with what the check read.
bool ReadNow(const std::wstring& path, std::vector<uint8_t>* bytes) {
  FileRead read = ReadWhole(path, MaxFileFactsBytes);
  const bool whole = read.Whole();
  bytes->swap(read.bytes);
  return whole;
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
bool WriteMend(const std::wstring& definition, const std::string& shown, CharacterFix& fix) {
  std::vector<std::wstring> made;
  const auto undo = [&] {
    for (const std::wstring& path : made) RemoveFile(path);
  };
  for (const MendFile& file : fix.plan.files) {
    if (file.exists) continue;
    const std::wstring path = WideOf8Bit(file.path);
    if (!WriteNew(path, file.bytes.data(), file.bytes.size(), false)) {
      fix.failure = OneSeparator(file.shown) + " cannot be written: " + LastFailure();
      undo();
      fix.refusal = FixRefusal::NotWritten;
      return false;
    }
    made.push_back(path);
  }
  std::wstring temporary;
  std::string why = "no free name for it";
  for (int n = 0; n < 100 && temporary.empty(); ++n) {
    const std::wstring name = definition + L".palring-fix" + (n == 0 ? L"" : std::to_wstring(n)) + L".tmp";
    if (Exists(name)) continue;
    if (WriteNew(name, fix.plan.after.data(), fix.plan.after.size(), true)) {
      temporary = name;
    } else {
      why = LastFailure();  // the folder takes no new file
      break;
    }
  }
  if (temporary.empty()) {
    fix.failure = "the new definition cannot be written beside it: " + why;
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
  if (backup.empty() || !CopyToNew(definition, backup)) {
    fix.failure = "its backup cannot be written: " + LastFailure();
    undo();
    fix.refusal = FixRefusal::NotWritten;
    return false;
  }
  if (!ReplaceInOneStep(temporary, definition)) {
    fix.failure = "it cannot be replaced: " + LastFailure();
    RemoveFile(backup);
    undo();
    fix.refusal = FixRefusal::NotWritten;
    return false;
  }
  // Named beside the definition as the person typed it.
  fix.backup = shown + OneSeparator(Utf8(backup.substr(definition.size())));
  return true;
}

// --add's folder as people write it: inside the character's folder
// (--add new chars/ocean adds chars/ocean/new), else, when that is not
// there, as a path from where the command runs (which must then lie inside
// the character's folder too). The one to use, or the one looked for.
std::wstring AddFolderPath(const std::wstring& folder, const std::wstring& definition) {
  const bool absolute = (!folder.empty() && (folder[0] == L'\\' || folder[0] == L'/')) ||
                        (folder.size() >= 2 && folder[1] == L':');
  if (absolute) return folder;
  const std::wstring inCharacter = FolderPrefix(definition) + folder;
  if (IsFolder(inCharacter) || !IsFolder(folder)) return inCharacter;
  return folder;
}

// --add's folder as a value's folder: relative to the definition's folder,
// in the code page; false when it lies elsewhere.
bool FolderInside(const std::wstring& folder, const std::wstring& definition, std::string* relative) {
  // Compared as wide names, where a letter and its other case are one unit
  // each.
  std::wstring added = FullPath(folder);
  std::wstring characterFolder = FolderPart(FullPath(definition));
  for (std::wstring* path : {&added, &characterFolder}) {
    for (wchar_t& letter : *path) letter = letter == L'/' ? L'\\' : letter;
  }
  while (added.size() > 3 && added.back() == L'\\') added.pop_back();
  if (added.size() < characterFolder.size() ||
      !SameFileName(Utf8(added.substr(0, characterFolder.size())), Utf8(characterFolder))) {
    return false;
  }
  if (added.size() == characterFolder.size()) {
    relative->clear();
    return true;
  }
  if (added[characterFolder.size()] != L'\\') return false;
  return Utf8ToCodePage(Utf8(added.substr(characterFolder.size() + 1)), relative);
}

// The files in `folder` (no folders), by their 8-bit names; a name the code
// page cannot hold is one the game could never open.
void ListFiles(const std::wstring& folder, std::vector<std::string>* names, std::vector<std::string>* unnamed) {
  for (const FolderEntry& entry : ListFolder(folder)) {
    if (entry.folder) continue;
    std::string name;
    if (Utf8ToCodePage(Utf8(entry.name), &name)) names->push_back(name);
    else unnamed->push_back(Utf8(entry.name));
  }
}

int RefuseFix(CharacterFix& fix, FixRefusal why, int code) {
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
  input.ignored = report->ignored;
  // --add's folder as typed, found before the mends move to the game's
  // folder, where they read and write by the names the check judged.
  const std::wstring addTyped = addFolder != nullptr ? AddFolderPath(*addFolder, definition) : L"";
  const std::wstring addFull = addFolder != nullptr ? FullPath(addTyped) : L"";
  const std::wstring full = FullPath(definition);
  report->definition = OneSeparator(Utf8(definition));
  FolderKeeper keeper;
  const std::wstring here = EnterGameFolder(definition);
  CheckCharacter(here, report, &input);
  CharacterFix& fix = report->fix;
  fix.asked = true;
  fix.dryRun = dryRun;
  if (!report->checked) return RefuseFix(fix, FixRefusal::Unreadable, report->code);
  if (!input.usable) return RefuseFix(fix, FixRefusal::Names, ExitProblems);
  if (addFolder != nullptr) {
    std::string relative;
    const std::wstring& folder = addFull;
    fix.folder = OneSeparator(Utf8(addTyped));
    if (!IsFolder(folder)) return RefuseFix(fix, FixRefusal::NoFolder, ExitUsage);
    if (!FolderInside(folder, full, &relative)) return RefuseFix(fix, FixRefusal::Outside, ExitUsage);
    std::vector<std::string> names, unnamed;
    ListFiles(folder, &names, &unnamed);
    fix.plan = PlanAdd(input, relative, names);
    for (const std::string& name : unnamed) fix.plan.notPalettes.push_back(name + " (a name the game cannot open)");
  } else {
    fix.plan = PlanMends(input);
  }
  const std::string shown = report->definition;
  fix.diff = UnifiedDiff(TextAsUtf8(fix.plan.before), TextAsUtf8(fix.plan.after), shown, shown + " (fixed)");
  if (!dryRun && fix.plan.Changes()) {
    if (!WriteMend(here, report->definition, fix)) return ExitPreviewFailed;
    fix.written = true;
    // What is left, as the full check (the plug-in's own load too) finds
    // it in the file as it now is; the files just written are read as
    // written.
    for (const MendFile& file : fix.plan.files) {
      if (!file.exists) read.byPath[file.path] = FileFacts{true, false, true, file.bytes.size(), file.bytes};
    }
    CharacterFix done = fix;
    CharacterReport fresh;
    fresh.definition = report->definition;
    fresh.name = report->name;
    fresh.pictures = report->pictures;
    fresh.ignored = report->ignored;
    *report = std::move(fresh);
    MendInput again;
    again.files = &read;
    CheckCharacter(here, report, &again);
    done.plan.left = report->problems;
    report->fix = std::move(done);
  }
  // A dry run answers "does anything need mending?": a change it would
  // make counts as a problem, as the check of the same file says it is.
  if (dryRun && fix.plan.Changes()) return ExitProblems;
  return report->fix.plan.left.empty() ? ExitClean : ExitProblems;
}
