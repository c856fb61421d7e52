// The reports as JSON for scripts, CI jobs and mod managers: everything the
// text and the pictures show, printed from the same report. The schema is
// "palring-inspect" version 5 (each line the game does not use once, in the
// listing with its problem's code): fields may be added, none renamed or
// removed without a new version.
#include <cstdio>

#include <nlohmann/json.hpp>

#include "tools/inspect/views.h"
#include "tools/inspect/wording.h"

namespace {

using Json = nlohmann::ordered_json;

// A default-constructed Json is null, so an empty key is written as null and not as "". The first
// character is read straight away, so the key must point to a string, if only an empty one.
Json KeyOrNull(const char* key) { return *key == 0 ? Json() : Json(key); }

// problem.cause is an index into `all`, so a caller with linked problems has to pass the very list
// they sit in. A negative cause leaves `all` unread and makes both "causedBy" and "because" null.
Json ProblemJson(const Problem& problem, const std::vector<Problem>& all) {
  return Json{{"code", CodeOf(problem.kind)},
              {"line", problem.line > 0 ? Json(problem.line) : Json()},
              {"message", ProblemMessage(problem)},
              {"causedBy", problem.cause >= 0 ? Json(problem.cause) : Json()},
              {"because", problem.cause >= 0 ? Json(Because(all[size_t(problem.cause)])) : Json()}};
}

// What --fix or --add did: each change with its line, the files written,
// what is left; null fields where there is nothing to say.
Json FixJson(const CharacterReport& report) {
  const CharacterFix& characterFix = report.fix;
  Json fix;
  fix["dryRun"] = characterFix.dryRun;
  fix["outcome"] = KeyOf(OutcomeOf(report));
  fix["written"] = characterFix.written;
  // "refused" is the stable key a script compares; "reason" is the sentence for a person. Both are
  // null when the fix was not refused.
  fix["refused"] = KeyOrNull(KeyOf(characterFix.refusal));
  fix["reason"] = characterFix.Refused() ? Json(RefusalWords(report)) : Json();
  fix["backup"] = characterFix.backup.empty() ? Json() : Json(characterFix.backup);
  // Set to an empty array first, so a plan without changes prints [] and not null. The other lists
  // here start the same way.
  fix["changes"] = Json::array();
  for (const MendChange& change : characterFix.plan.changes) {
    // An added line has nothing before it, so its "before" is null; "after" is a string in every
    // change.
    fix["changes"].push_back(Json{{"change", KeyOf(change.kind)},
                                  {"line", change.line > 0 ? Json(change.line) : Json()},
                                  {"before", change.before.empty() ? Json() : Json(change.before)},
                                  {"after", change.after},
                                  {"message", MendWords(change)}});
  }
  fix["files"] = Json::array();
  for (const MendFile& file : characterFix.plan.files) {
    fix["files"].push_back(Json{{"file", file.shown},
                                {"from", file.from},
                                {"format", PaletteKindKey(file.kind)},
                                {"colours", file.colours},
                                {"existing", file.exists}});
  }
  fix["left"] = Json::array();
  for (const Problem& problem : characterFix.plan.left) {
    // Causes count from the start of plan.left, so "causedBy": 0 here means the first entry of
    // "left", not of the character's "problems".
    Json left = ProblemJson(problem, characterFix.plan.left);
    left["why"] = problem.fix.why.empty() ? Json() : Json(problem.fix.why);
    fix["left"].push_back(left);
  }
  fix["notAdded"] = characterFix.plan.notAdded;
  fix["notPalettes"] = characterFix.plan.notPalettes;
  // The diff is given for a dry run alone; after a real run the field is null even if the report
  // holds a diff.
  fix["diff"] = characterFix.dryRun && !characterFix.diff.empty() ? Json(characterFix.diff) : Json();
  return fix;
}

// ordered_json keeps keys in the order they are first assigned, so the order of these statements
// is the order a reader sees. Fields that need a finished check (pages, ring, sheet) test
// report.checked and fall back to 0, [] or null.
Json CharacterJson(const CharacterReport& report) {
  Json character;
  character["name"] = report.name;
  character["definition"] = report.definition;
  character["verdict"] = KeyOf(VerdictOf(report));
  character["exitCode"] = report.code;
  character["encoding"] = KeyOrNull(KeyOf(report.encoding));
  character["bytes"] = report.bytes;
  character["notes"] = ReportNotes(report);
  character["listing"] = Json::array();
  // A line the game does not use carries its problem's code; its problem
  // is in "problems" (or "silenced") with the same line.
  for (const ListedLine& listed : report.listing) {
    character["listing"].push_back(Json{{"line", listed.line},
                                        {"text", listed.text},
                                        {"fate", KeyOf(listed.fate)},
                                        {"verdict", GameReading(report, listed)},
                                        {"code", listed.unused ? Json(CodeOf(listed.problem)) : Json()}});
  }
  character["palettesListed"] = report.listed;
  character["palettesLoaded"] = report.loaded;
  character["palettesInJunkColours"] = report.junk;
  character["pages"] = report.checked ? report.library.pageCount : 0;
  character["highestPalette"] = report.highest > 0 ? Json(report.highest) : Json();
  character["darkSlots"] = report.darkSlots;
  // Palette 0 stands for no palette to show colours of. The whole field is then null, which a
  // script can tell from a palette with an empty colour list.
  if (report.swatchPalette == 0) {
    character["swatches"] = Json();
  } else {
    Json colours = Json::array();
    for (const SwatchColour& swatch : report.swatches) {
      // nlohmann makes an object of a braced list only when each element is a pair starting with a
      // string. The outer braces therefore give an object, and the three bare numbers give an
      // array such as [255, 0, 128].
      colours.push_back(Json{{"index", swatch.index}, {"rgb", {swatch.rgb[0], swatch.rgb[1], swatch.rgb[2]}}});
    }
    character["swatches"] = Json{{"palette", report.swatchPalette}, {"colours", colours}};
  }
  character["ring"] = report.checked ? Json(RingLines(report)) : Json::array();
  character["palettes"] = Json::array();
  for (const PaletteEntry& entry : report.palettes) {
    character["palettes"].push_back(Json{{"number", entry.number},
                                 {"line", entry.line},
                                 {"value", entry.value},
                                 {"file", entry.file},
                                 {"state", KeyOf(entry.state)},
                                 {"reason", EntryReason(entry)},
                                 {"format", entry.opened ? Json(PaletteKindKey(entry.kind)) : Json()},
                                 {"loads", entry.loads}});
  }
  // "format" depends on isImage and not on `drawn`, so a picture that was recognised but refused
  // still names its format. Width and height are for drawn pictures only: one refused as too large
  // has its size in the report, yet both are null here and "reason" speaks instead.
  const CharacterImage& image = report.image;
  const bool drawn = image.state == ImageState::Drawn;
  character["image"] = image.state == ImageState::None
                           ? Json()
                           : Json{{"file", image.file},
                                  {"state", KeyOf(image.state)},
                                  {"reason", drawn ? Json() : Json(ImageReason(image))},
                                  {"format", image.isImage ? Json(PaletteKindKey(image.kind)) : Json()},
                                  {"width", drawn ? Json(image.width) : Json()},
                                  {"height", drawn ? Json(image.height) : Json()}};
  character["pictures"] = report.pictureFiles;
  character["sheet"] = report.checked ? Json{{"caption", SheetCaption(report)}, {"notes", SheetNotes(report)}} : Json();
  character["problems"] = Json::array();
  for (const Problem& problem : report.problems) character["problems"].push_back(ProblemJson(problem, report.problems));
  character["silenced"] = Json::array();
  for (const SilencedProblem& silenced : report.silenced) {
    Json entry = ProblemJson(silenced.problem, {});
    // Silence::OnItsLine is the one value printed as "line"; whatever else silenced the problem is
    // printed as "ignore".
    entry["by"] = silenced.by == Silence::OnItsLine ? "line" : "ignore";
    character["silenced"].push_back(entry);
  }
  // Unlike the fields that turn null, this key is absent from a plain check, so its presence tells
  // a script that --fix or --add was run.
  if (report.fix.asked) character["fix"] = FixJson(report);
  return character;
}

}  // namespace

// Called last by RunCheck and RunFix, once run.code and every report are final. The document is
// built whole and printed in one go.
void PrintJson(const Run& run) {
  Json out;
  out["schema"] = "palring-inspect";
  out["version"] = JsonSchemaVersion;
  out["exitCode"] = run.code;
  out["roster"] = run.plan.roster;
  const std::string note = TargetsNoteText(run.plan);
  out["note"] = note.empty() ? Json() : Json(note);
  out["index"] = run.indexFile.empty() ? Json() : Json(run.indexFile);
  out["characters"] = Json::array();
  for (const CharacterReport& report : run.characters) {
    // This drops entries from "characters" only. With five characters of which three are Ok, two
    // are listed while summary.characters still says 5.
    if (run.problemsOnly && VerdictOf(report) == CharacterVerdict::Ok) continue;
    out["characters"].push_back(CharacterJson(report));
  }
  const VerdictCount count = CountVerdicts(run);
  out["summary"] = Json{{"characters", run.characters.size()},
                        {"ok", count.ok},
                        {"withProblems", count.problems},
                        {"cannotBeChecked", count.unchecked},
                        {"notFixed", count.notFixed},
                        {"silenced", SilencedCount(run)},
                        {"skipped", run.plan.skipped}};
  // Made an object before the loop, so a run with no problems prints {} and not null.
  out["summary"]["byCode"] = Json::object();
  for (const auto& code : ProblemsByCode(run)) out["summary"]["byCode"][code.first] = code.second;
  // Text that is not UTF-8 (it cannot come from the views, which convert
  // every name) would stop the dump: replaced, never thrown.
  std::printf("%s\n", out.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
}
