// palring-inspect: explains characters' palettes the way the plug-in will see
// them, with the plug-in's own palette code. What it takes is `Usage` below
// (what --help prints); its exit codes are report.h's.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/inspect/convert_command.h"
#include "tools/inspect/fix_command.h"
#include "tools/inspect/report.h"
#include "tools/inspect/roster.h"
#include "tools/inspect/views.h"
#include "tools/inspect/wording.h"
#include "tools/console/console.h"
#include "tools/files/files.h"

namespace {

// What it takes, in the one place: --help prints it, a wrong command line
// prints it after the reason.
const char Usage[] =
    "usage: palring-inspect path/to/character.def [options]  (one character, line by line)\n"
    "       palring-inspect path/to/character-folder [options] (its only .def file)\n"
    "       palring-inspect path/to/roster-folder [options]   (one line per character folder in it)\n"
    "       palring-inspect a.def b/ c.def ... [options]      (a roster of these)\n"
    "       palring-inspect --roster FOLDER [options]         (its character folders, even beside a .def)\n"
    "       palring-inspect --convert IN OUT [--force] [--json] (a palette or image file as raw colours)\n"
    "       palring-inspect --fix [--dry-run] [--json] CHARACTERS... (mends what is certain, keeping NAME.def.bak)\n"
    "       palring-inspect --add FOLDER DEFINITION [--dry-run] [--json] (a line for each new palette file in\n"
    "                                                         FOLDER, inside the character's folder)\n"
    "       palring-inspect --help | --version\n"
    "options: --png DIR     pictures of every page and every palette (and index.html for a roster)\n"
    "         --json        the same reports as JSON\n"
    "         --problems    only the characters (or, for one, the lines) that need work\n"
    "         --image FILE  the character drawn in every palette (one character: the file; a roster: the\n"
    "                       name looked for in each folder; default palring-preview.png, .bmp, .gif, .pcx)\n"
    "exit codes, the highest that applies: 0 every palette listed loads (--fix: nothing left), 1 problems,\n"
    "  2 usage, 3 a definition cannot be read, 4 pictures or a file could not be written\n";

struct Options {
  std::vector<std::wstring> inputs;
  std::wstring png, convertIn, convertOut, image, addFolder;
  bool json = false, problemsOnly = false, roster = false, convert = false, force = false;
  bool fix = false, add = false, dryRun = false;
};

// Empty when the command line is fine; else the reason, for the usage error.
std::string Parse(int argc, wchar_t** argv, Options* o) {
  for (int i = 1; i < argc; ++i) {
    const std::wstring a = argv[i];
    if (a == L"--png") {
      if (i + 1 >= argc || !o->png.empty()) return "--png takes one folder";
      o->png = argv[++i];
    } else if (a == L"--image") {
      if (i + 1 >= argc || !o->image.empty()) return "--image takes one file (in a roster: one file name)";
      o->image = argv[++i];
    } else if (a == L"--convert") {
      if (i + 2 >= argc || o->convert) return "--convert takes an input and an output file";
      o->convert = true;
      o->convertIn = argv[++i];
      o->convertOut = argv[++i];
    } else if (a == L"--fix") {
      o->fix = true;
    } else if (a == L"--add") {
      if (i + 2 >= argc || o->add) return "--add takes a folder and a definition file";
      o->add = true;
      o->addFolder = argv[++i];
      o->inputs.push_back(argv[++i]);
    } else if (a == L"--dry-run") {
      o->dryRun = true;
    } else if (a == L"--json") {
      o->json = true;
    } else if (a == L"--problems") {
      o->problemsOnly = true;
    } else if (a == L"--roster") {
      o->roster = true;
    } else if (a == L"--force") {
      o->force = true;
    } else if (!a.empty() && a[0] == L'-') {
      return "unknown option " + Utf8(a);
    } else {
      o->inputs.push_back(a);
    }
  }
  if (o->convert && (!o->inputs.empty() || o->roster || !o->png.empty() || o->problemsOnly || !o->image.empty())) {
    return "--convert takes just IN OUT (and --force, --json)";
  }
  if (!o->convert && o->force) return "--force only goes with --convert";
  if (o->fix && o->add) return "--fix and --add are two runs";
  if ((o->fix || o->add) && (!o->png.empty() || o->problemsOnly || !o->image.empty() || o->convert)) {
    return "--fix and --add take characters, --dry-run, --json (and --roster for --fix)";
  }
  if (o->add && (o->inputs.size() != 1 || o->roster)) return "--add takes one folder and one definition file";
  if (o->dryRun && !o->fix && !o->add) return "--dry-run goes with --fix or --add";
  if (!o->convert && o->inputs.empty()) return "name a character's .def file or folder, or a roster folder";
  if (o->roster && o->inputs.size() != 1) return "--roster takes one folder";
  return "";
}

int Worse(int a, int b) { return a > b ? a : b; }

int Inspect(const Options& o) {
  Run run;
  run.plan = PlanTargets(o.inputs, o.roster);
  run.problemsOnly = o.problemsOnly;
  if (run.plan.targets.empty()) {
    std::printf("%s\n", PlanNoteText(run.plan).c_str());
    return ExitUnreadable;
  }
  for (const Target& t : run.plan.targets) {
    run.characters.emplace_back();
    CharacterReport& r = run.characters.back();
    r.name = t.name;
    r.pictures = t.pictures;
    if (t.definition.empty()) {
      r.definition = t.shown;
      RefuseCharacter(t.refusal, t.refusalExit, &r);
    } else {
      CheckCharacter(t.definition, &r);
      if (r.checked) FindCharacterImage(t.definition, o.image, !run.plan.roster && !o.image.empty(), &r);
    }
    run.code = Worse(run.code, r.code);
    if (o.png.empty() || !r.checked) continue;
    const std::wstring folder = run.plan.roster ? o.png + L"\\" + Wide(r.pictures) : o.png;
    if (!WritePictures(folder, r, &r.pictureFiles)) {
      AddProblem(&r, ProblemKind::PicturesNotWritten, 0).quoted = OneSeparator(Utf8(folder));
      r.code = ExitPreviewFailed;
      run.code = ExitPreviewFailed;
    }
  }
  bool indexWritten = false;
  if (!o.png.empty() && run.plan.roster) {
    indexWritten = WriteIndex(o.png, run);
    if (!indexWritten) run.code = ExitPreviewFailed;
    if (indexWritten) run.indexFile = OneSeparator(Utf8(o.png)) + "\\index.html";
  }

  if (o.json) {
    PrintJson(run);
    return run.code;
  }
  if (!run.plan.roster) {
    PrintCharacter(run.characters[0], o.problemsOnly);
    for (const std::string& file : run.characters[0].pictureFiles) std::printf("preview: %s\n", file.c_str());
  } else {
    PrintRoster(run);
    if (!o.png.empty()) {
      size_t files = 0;
      for (const CharacterReport& r : run.characters) files += r.pictureFiles.size();
      if (indexWritten) {
        std::printf("previews: %zu pictures; open %s\n", files, run.indexFile.c_str());
      } else {
        std::printf("could not write %s\\index.html\n", OneSeparator(Utf8(o.png)).c_str());
      }
    }
  }
  if (run.plan.note != PlanNote::None) std::printf("%s\n", PlanNoteText(run.plan).c_str());
  return run.code;
}

// --fix and --add: each character mended (or, with --dry-run, shown), then
// what was done, as text or JSON.
int Fix(const Options& o) {
  Run run;
  run.plan = PlanTargets(o.inputs, o.roster);
  if (run.plan.targets.empty()) {
    std::printf("%s\n", PlanNoteText(run.plan).c_str());
    return ExitUnreadable;
  }
  for (const Target& t : run.plan.targets) {
    run.characters.emplace_back();
    CharacterReport& r = run.characters.back();
    r.name = t.name;
    r.pictures = t.pictures;
    int code;
    if (t.definition.empty()) {
      r.definition = t.shown;
      RefuseCharacter(t.refusal, t.refusalExit, &r);
      r.fix.asked = true;
      r.fix.refusal = FixRefusal::Unreadable;
      code = t.refusalExit;
    } else {
      code = FixCharacter(t.definition, o.dryRun, o.add ? &o.addFolder : nullptr, &r);
    }
    r.code = code;
    run.code = Worse(run.code, code);
  }
  if (o.json) {
    PrintJson(run);
    return run.code;
  }
  for (const CharacterReport& r : run.characters) {
    if (!run.plan.roster || OutcomeOf(r) != FixOutcome::NothingToFix) PrintFix(r);
  }
  if (run.plan.roster) PrintFixSummary(run, o.dryRun);
  if (run.plan.note != PlanNote::None) std::printf("%s\n", PlanNoteText(run.plan).c_str());
  return run.code;
}

// A report in a console of its own (a double-click, or a file dropped on
// the program) stays until the person has read it.
int KeptOpenUntilRead(int code) {
  std::fflush(stdout);
  if (ConsoleClosesWithUs()) {
    std::printf("\npress Enter to close this window\n");
    std::fflush(stdout);
    wchar_t buffer[16];
    DWORD read = 0;
    ReadConsoleW(GetStdHandle(STD_INPUT_HANDLE), buffer, 16, &read, nullptr);
  }
  return code;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR) SetConsoleOutputCP(CP_UTF8);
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
  }
  Options options;
  const std::string wrong = Parse(argc, argv, &options);
  if (!wrong.empty()) {
    std::fprintf(stderr, "palring-inspect: %s\n%s", wrong.c_str(), Usage);
    return KeptOpenUntilRead(ExitUsage);
  }
  if (options.convert) return KeptOpenUntilRead(ConvertCommand(options.convertIn, options.convertOut, options.force, options.json));
  if (options.fix || options.add) return KeptOpenUntilRead(Fix(options));
  return KeptOpenUntilRead(Inspect(options));
}
