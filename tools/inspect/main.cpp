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
    "         --format F    text (the default), json (the same as --json), github (an annotation per problem,\n"
    "                       for a CI workflow) or sarif (SARIF 2.1.0, with --fix's certain fixes as edits)\n"
    "         --json        the same reports as JSON\n"
    "         --ignore CODES  those problem codes (comma apart) silenced everywhere; a line of a definition\n"
    "                       silences its own with '; palring-inspect: ignore CODE'\n"
    "         --problems    only the characters (or, for one, the lines) that need work\n"
    "         --image FILE  the character drawn in every palette (one character: the file; a roster: the\n"
    "                       name looked for in each folder; default palring-preview.png, .bmp, .gif, .pcx)\n"
    "exit codes, the highest that applies: 0 every palette listed loads (--fix: nothing left; --dry-run:\n"
    "  nothing to change either), 1 problems,\n"
    "  2 usage, 3 a definition cannot be read, 4 pictures or a file could not be written\n";

// The fixed underlying type makes the -1 that TakeFormat uses for an unknown name a valid value of
// the enum, outside the four formats.
enum class Format : int32_t { Text, Json, Github, Sarif };

// What Parse gathers and the Run functions read. An empty string means the option was not given,
// which is also how Parse notices a second --png or --image.
struct Options {
  std::vector<std::wstring> inputs;
  std::wstring png, convertIn, convertOut, image, addFolder;
  Format format = Format::Text;
  // Tells the default Text from a text that was asked for: --json alone is fine, but --format text
  // --json is two formats and is refused.
  bool formatGiven = false;
  std::vector<ProblemKind> ignored;
  bool json = false, problemsOnly = false, roster = false, convert = false, force = false;
  bool fix = false, add = false, dryRun = false;
};

// "--format NAME" and "--json": one format, given once (--json again is fine).
std::string TakeFormat(const std::string& name, Options* options) {
  // A name that matches nothing ends as -1, which the next test turns into the usage error before
  // anything is stored.
  const Format format = name == "text" ? Format::Text : name == "json" ? Format::Json : name == "github" ? Format::Github
                                                      : name == "sarif" ? Format::Sarif : static_cast<Format>(-1);
  if (static_cast<int32_t>(format) < 0) return "--format takes text, json, github or sarif, not " + name;
  if (options->formatGiven && options->format != format) return "one output format at a time";
  options->format = format;
  options->formatGiven = true;
  // Kept in step with `format`, because RunFix and ConvertCommand go by `json` while RunCheck goes
  // by `format`.
  options->json = format == Format::Json;
  return "";
}

// Empty when the command line is fine; else the reason, for the usage error.
std::string Parse(int argc, wchar_t** argv, Options* options) {
  // Options that take values move `i` past them, so a value is not read again as an argument.
  // Rules about which options go together wait until the loop is done, so the order on the command
  // line does not matter to them.
  for (int i = 1; i < argc; ++i) {
    const std::wstring argument = argv[i];
    if (argument == L"--png") {
      if (i + 1 >= argc || !options->png.empty()) return "--png takes one folder";
      options->png = argv[++i];
    } else if (argument == L"--image") {
      if (i + 1 >= argc || !options->image.empty()) return "--image takes one file (in a roster: one file name)";
      options->image = argv[++i];
    } else if (argument == L"--convert") {
      if (i + 2 >= argc || options->convert) return "--convert takes an input and an output file";
      options->convert = true;
      options->convertIn = argv[++i];
      options->convertOut = argv[++i];
    } else if (argument == L"--fix") {
      options->fix = true;
    } else if (argument == L"--add") {
      if (i + 2 >= argc || options->add) return "--add takes a folder and a definition file";
      options->add = true;
      options->addFolder = argv[++i];
      // The definition joins the ordinary inputs, so StartRun finds it like any other target. The
      // test for exactly one input below then catches an extra character named beside it.
      options->inputs.push_back(argv[++i]);
    } else if (argument == L"--dry-run") {
      options->dryRun = true;
    } else if (argument == L"--json") {
      const std::string wrong = TakeFormat("json", options);
      if (!wrong.empty()) return wrong;
    } else if (argument == L"--format") {
      if (i + 1 >= argc) return "--format takes text, json, github or sarif";
      const std::string wrong = TakeFormat(Utf8(argv[++i]), options);
      if (!wrong.empty()) return wrong;
    } else if (argument == L"--ignore") {
      if (i + 1 >= argc) return "--ignore takes problem codes, comma apart (file-missing,key-typo)";
      const std::string codes = Utf8(argv[++i]);
      // With "a,b" the first turn takes "a" (from 0 to comma 1) and the second takes "b" (from 2
      // to the end, 3); `from` becomes 4 and the loop stops. Because the test is <=, an empty list
      // or a trailing comma still gives one empty code to KindNamed. Codes add up over several
      // --ignore options.
      for (size_t from = 0; from <= codes.size();) {
        const size_t comma = std::min(codes.find(',', from), codes.size());
        const std::string code = codes.substr(from, comma - from);
        ProblemKind kind;
        if (!KindNamed(code, &kind)) return "--ignore: no problem has the code '" + code + "'";
        options->ignored.push_back(kind);
        from = comma + 1;
      }
    } else if (argument == L"--problems") {
      options->problemsOnly = true;
    } else if (argument == L"--roster") {
      options->roster = true;
    } else if (argument == L"--force") {
      options->force = true;
    } else if (!argument.empty() && argument[0] == L'-') {
      return "unknown option " + Utf8(argument);
    } else {
      options->inputs.push_back(argument);
    }
  }
  // --convert keeps its two files in convertIn and convertOut, so anything in `inputs` is a stray
  // argument.
  if (options->convert && (!options->inputs.empty() || options->roster || !options->png.empty() ||
                           options->problemsOnly || !options->image.empty())) {
    return "--convert takes just IN OUT (and --force, --json)";
  }
  if (!options->convert && options->force) return "--force only goes with --convert";
  if (options->fix && options->add) return "--fix and --add are two runs";
  // Together with the tests before it, this leaves at most one of convert, fix and add set, which
  // wmain relies on when it picks what to run.
  if ((options->fix || options->add) &&
      (!options->png.empty() || options->problemsOnly || !options->image.empty() || options->convert)) {
    return "--fix and --add take characters, --dry-run, --json (and --roster for --fix)";
  }
  if (options->add && (options->inputs.size() != 1 || options->roster))
    return "--add takes one folder and one definition file";
  if (options->dryRun && !options->fix && !options->add) return "--dry-run goes with --fix or --add";
  if ((options->fix || options->add || options->convert) &&
      (options->format == Format::Github || options->format == Format::Sarif)) {
    return "--format github and sarif go with a check (text or json for --fix, --add and --convert)";
  }
  // --convert is let through because its files are not in `inputs`.
  if (!options->convert && options->inputs.empty()) return "name a character's .def file or folder, or a roster folder";
  if (options->roster && options->inputs.size() != 1) return "--roster takes one folder";
  return "";
}

// Exit codes are ranked by their number, so the highest one met over all characters becomes the
// code of the run.
int Worse(int left, int right) { return left > right ? left : right; }

// The characters a run takes, each with an empty report named for it, in
// the targets' order; false (and the reason printed) when there are none.
bool StartRun(const Options& options, Run* run) {
  run->plan = FindTargets(options.inputs, options.roster);
  run->problemsOnly = options.problemsOnly;
  // The note says why nothing was found. Both callers return ExitUnreadable on false, without
  // printing a report.
  if (run->plan.targets.empty()) {
    std::printf("%s\n", TargetsNoteText(run->plan).c_str());
    return false;
  }
  for (const Target& target : run->plan.targets) {
    // Appending one report per target keeps characters[i] and targets[i] the same character, which
    // the loops of RunCheck and RunFix depend on. The reference is used within this turn only,
    // since the next emplace_back may move the reports.
    run->characters.emplace_back();
    CharacterReport& report = run->characters.back();
    report.name = target.name;
    report.pictures = target.pictures;
    report.ignored = options.ignored;
  }
  return true;
}

// Checks each target, finds its picture, writes the pictures asked for, then the roster's index,
// and prints last, so that every format shows the failures of the steps before it.
int RunCheck(const Options& options) {
  Run run;
  if (!StartRun(options, &run)) return ExitUnreadable;
  for (size_t i = 0; i < run.plan.targets.size(); ++i) {
    const Target& target = run.plan.targets[i];
    CharacterReport& report = run.characters[i];
    // A target without a definition is refused but keeps its report, so it still appears in the
    // output with its reason.
    if (target.definition.empty()) {
      report.definition = target.shown;
      RefuseCharacter(target.refusal, target.refusalExit, &report);
    } else {
      CheckCharacter(target.definition, &report);
      // One character with --image a.png reads that path as it stands; a roster looks for a.png in
      // each character's folder. Without --image the last flag is false and the default names are
      // tried.
      if (report.checked)
        FindCharacterImage(target.definition, options.image, !run.plan.roster && !options.image.empty(), &report);
    }
    // Has to come after FindCharacterImage, which can raise report.code for a picture that cannot
    // be drawn.
    run.code = Worse(run.code, report.code);
    if (options.png.empty() || !report.checked) continue;
    // Each character of a roster gets a folder of its own below DIR; a single character's pictures
    // go straight into DIR.
    const std::wstring folder = run.plan.roster ? options.png + L"\\" + Wide(report.pictures) : options.png;
    if (!WritePictures(folder, report, &report.pictureFiles)) {
      AddProblem(&report, ProblemKind::PicturesNotWritten, 0).picturesFolder = OneSeparator(Utf8(folder));
      // Set outright and not through Worse, as `Usage` ranks a failed write above the other exit
      // codes.
      report.code = ExitPreviewFailed;
      run.code = ExitPreviewFailed;
    }
  }
  bool indexWritten = false;
  if (!options.png.empty() && run.plan.roster) {
    // Written after the loop, when the reports hold the picture files of every character.
    // indexFile is filled only on success, so the JSON "index" stays null after a failure.
    indexWritten = WriteIndex(options.png, run);
    if (!indexWritten) run.code = ExitPreviewFailed;
    if (indexWritten) run.indexFile = OneSeparator(Utf8(options.png)) + "\\index.html";
  }

  // The formats for programs return here, so the preview lines and the note below cannot end up in
  // their output.
  switch (options.format) {
    case Format::Json: PrintJson(run); return run.code;
    case Format::Github: PrintGithub(run); return run.code;
    case Format::Sarif: PrintSarif(run); return run.code;
    case Format::Text: break;
  }
  if (!run.plan.roster) {
    // Index 0 exists because StartRun returns true only with at least one target.
    PrintCharacter(run.characters[0], options.problemsOnly);
    for (const std::string& file : run.characters[0].pictureFiles) std::printf("preview: %s\n", file.c_str());
  } else {
    PrintRoster(run);
    if (!options.png.empty()) {
      size_t files = 0;
      for (const CharacterReport& report : run.characters) files += report.pictureFiles.size();
      if (indexWritten) {
        std::printf("previews: %zu pictures; open %s\n", files, run.indexFile.c_str());
      } else {
        std::printf("could not write %s\\index.html\n", OneSeparator(Utf8(options.png)).c_str());
      }
    }
  }
  // The note comes after the reports in text; PrintJson carries it in its own "note" field.
  if (run.plan.note != TargetsNote::None) std::printf("%s\n", TargetsNoteText(run.plan).c_str());
  return run.code;
}

// --fix and --add: each character mended (or, with --dry-run, shown), then
// what was done, as text or JSON.
int RunFix(const Options& options) {
  Run run;
  if (!StartRun(options, &run)) return ExitUnreadable;
  for (size_t i = 0; i < run.plan.targets.size(); ++i) {
    const Target& target = run.plan.targets[i];
    CharacterReport& report = run.characters[i];
    int code;
    if (target.definition.empty()) {
      report.definition = target.shown;
      RefuseCharacter(target.refusal, target.refusalExit, &report);
      // FixCharacter is not called for this target, so the fix fields are filled by hand. Without
      // `asked` the JSON would have no "fix" entry for it.
      report.fix.asked = true;
      report.fix.refusal = FixRefusal::Unreadable;
      code = target.refusalExit;
    } else {
      // The folder pointer chooses the work: null for --fix, the folder to take palettes from for
      // --add.
      code = FixCharacter(target.definition, options.dryRun, options.add ? &options.addFolder : nullptr, &report);
    }
    // Stored before printing, because PrintJson writes report.code as the character's "exitCode".
    report.code = code;
    run.code = Worse(run.code, code);
  }
  // Parse has refused github and sarif for these runs, so what is not JSON is text.
  if (options.json) {
    PrintJson(run);
    return run.code;
  }
  for (const CharacterReport& report : run.characters) {
    // A roster leaves out characters with nothing to fix; a single character is printed even then,
    // so the run is not silent.
    if (!run.plan.roster || OutcomeOf(report) != FixOutcome::NothingToFix) PrintFix(report);
  }
  if (run.plan.roster) PrintFixSummary(run, options.dryRun);
  if (run.plan.note != TargetsNote::None) std::printf("%s\n", TargetsNoteText(run.plan).c_str());
  return run.code;
}

// A report in a console of its own (a double-click, or a file dropped on
// the program) stays until the person has read it.
int KeptOpenUntilRead(int code) {
  // Pushes the report out of the buffer before the wait. The code passes through unchanged, so
  // wmain can wrap its return values in this call.
  std::fflush(stdout);
  if (ConsoleClosesWithUs()) {
    std::printf("\npress Enter to close this window\n");
    std::fflush(stdout);
    wchar_t buffer[16];
    DWORD read = 0;
    // In the console's usual line mode this returns when Enter is pressed. What was typed is
    // ignored, so the small buffer is enough.
    ReadConsoleW(GetStdHandle(STD_INPUT_HANDLE), buffer, 16, &read, nullptr);
  }
  return code;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  // The code page matters only when output goes to a console; text sent to a file or a pipe is
  // UTF-8 bytes either way.
  if (GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR) SetConsoleOutputCP(CP_UTF8);
  // Looked for before Parse and at every position, so --help and --version work even on a command
  // line that is otherwise wrong.
  for (int i = 1; i < argc; ++i) {
    const std::wstring argument = argv[i];
    if (argument == L"--help" || argument == L"-h") {
      std::printf("%s", Usage);
      return ExitClean;
    }
    if (argument == L"--version") {
      std::printf("palring-inspect %s\n", PALRING_VERSION);
      return ExitClean;
    }
  }
  Options options;
  const std::string wrong = Parse(argc, argv, &options);
  if (!wrong.empty()) {
    // Goes to stderr, so a script reading JSON from stdout gets no usage text mixed into it.
    std::fprintf(stderr, "palring-inspect: %s\n%s", wrong.c_str(), Usage);
    return KeptOpenUntilRead(ExitUsage);
  }
  // Parse lets only one of convert, fix and add through, so the order of these tests decides
  // nothing; with none of them set, the run is a check.
  if (options.convert)
    return KeptOpenUntilRead(ConvertCommand(options.convertIn, options.convertOut, options.force, options.json));
  if (options.fix || options.add) return KeptOpenUntilRead(RunFix(options));
  return KeptOpenUntilRead(RunCheck(options));
}
