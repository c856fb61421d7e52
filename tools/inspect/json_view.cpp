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

Json KeyOrNull(const char* key) { return *key == 0 ? Json() : Json(key); }

Json ProblemJson(const Problem& p, const std::vector<Problem>& all) {
  return Json{{"code", CodeOf(p.code)},
              {"line", p.line > 0 ? Json(p.line) : Json()},
              {"message", ProblemMessage(p)},
              {"causedBy", p.cause >= 0 ? Json(p.cause) : Json()},
              {"because", p.cause >= 0 ? Json(Because(all[size_t(p.cause)])) : Json()}};
}

// What --fix or --add did: each change with its line, the files written,
// what is left; null fields where there is nothing to say.
Json Fix(const CharacterReport& r) {
  const CharacterFix& f = r.fix;
  Json fix;
  fix["dryRun"] = f.dryRun;
  fix["written"] = f.written;
  fix["refused"] = KeyOrNull(KeyOf(f.refusal));
  fix["reason"] = f.Refused() ? Json(RefusalWords(r)) : Json();
  fix["backup"] = f.backup.empty() ? Json() : Json(f.backup);
  fix["changes"] = Json::array();
  for (const MendChange& c : f.plan.changes) {
    fix["changes"].push_back(Json{{"change", KeyOf(c.kind)},
                                  {"line", c.line > 0 ? Json(c.line) : Json()},
                                  {"before", c.before.empty() ? Json() : Json(c.before)},
                                  {"after", c.after},
                                  {"message", MendWords(c)}});
  }
  fix["files"] = Json::array();
  for (const MendFile& file : f.plan.files) {
    fix["files"].push_back(Json{{"file", file.shown},
                                {"from", file.from},
                                {"format", PaletteKindKey(file.kind)},
                                {"colours", file.colours},
                                {"existing", file.exists}});
  }
  fix["left"] = Json::array();
  for (const Problem& p : f.plan.left) {
    Json left = ProblemJson(p, f.plan.left);
    left["why"] = p.fix.why.empty() ? Json() : Json(p.fix.why);
    fix["left"].push_back(left);
  }
  fix["notAdded"] = f.plan.notAdded;
  fix["notPalettes"] = f.plan.notPalettes;
  fix["diff"] = f.dryRun && !f.diff.empty() ? Json(f.diff) : Json();
  return fix;
}

Json Character(const CharacterReport& r) {
  Json c;
  c["name"] = r.name;
  c["definition"] = r.definition;
  c["verdict"] = Verdict(r);
  c["exitCode"] = r.code;
  c["encoding"] = KeyOrNull(KeyOf(r.encoding));
  c["bytes"] = r.bytes;
  c["notes"] = ReportNotes(r);
  c["listing"] = Json::array();
  // A line the game does not use carries its problem's code; its problem
  // is in "problems" with the same line.
  for (const ListedLine& l : r.listing) {
    Json code;
    for (const Problem& p : r.problems) {
      if (p.about.line == l.line && l.line > 0) code = CodeOf(p.code);
    }
    c["listing"].push_back(Json{{"line", l.line}, {"text", l.text}, {"verdict", LineVerdict(r, l)}, {"code", code}});
  }
  c["palettesListed"] = r.listed;
  c["palettesLoaded"] = r.loaded;
  c["palettesInJunkColours"] = r.junk;
  c["pages"] = r.checked ? r.library.pageCount : 0;
  c["highestPalette"] = r.highest > 0 ? Json(r.highest) : Json();
  c["darkSlots"] = r.darkSlots;
  if (r.swatchPalette == 0) {
    c["swatches"] = Json();
  } else {
    Json colours = Json::array();
    for (const SwatchColour& s : r.swatches) {
      colours.push_back(Json{{"index", s.index}, {"rgb", {s.rgb[0], s.rgb[1], s.rgb[2]}}});
    }
    c["swatches"] = Json{{"palette", r.swatchPalette}, {"colours", colours}};
  }
  c["ring"] = r.checked ? Json(RingLines(r)) : Json::array();
  c["palettes"] = Json::array();
  for (const PaletteEntry& e : r.palettes) {
    c["palettes"].push_back(Json{{"number", e.number},
                                 {"line", e.line},
                                 {"value", e.value},
                                 {"file", e.file},
                                 {"state", KeyOf(e.state)},
                                 {"reason", EntryReason(e)},
                                 {"format", e.opened ? Json(PaletteKindKey(e.kind)) : Json()},
                                 {"loads", e.loads}});
  }
  const CharacterImage& image = r.image;
  const bool drawn = image.state == ImageState::Drawn;
  c["image"] = image.state == ImageState::None ? Json()
                                               : Json{{"file", image.file},
                                                      {"state", KeyOf(image.state)},
                                                      {"reason", drawn ? Json() : Json(ImageReason(image))},
                                                      {"format", image.isImage ? Json(PaletteKindKey(image.kind)) : Json()},
                                                      {"width", drawn ? Json(image.width) : Json()},
                                                      {"height", drawn ? Json(image.height) : Json()}};
  c["pictures"] = r.pictureFiles;
  c["sheet"] = r.checked ? Json{{"caption", SheetCaption(r)}, {"notes", SheetNotes(r)}} : Json();
  c["problems"] = Json::array();
  for (const Problem& p : r.problems) c["problems"].push_back(ProblemJson(p, r.problems));
  if (r.fix.asked) c["fix"] = Fix(r);
  return c;
}

}  // namespace

void PrintJson(const Run& run) {
  Json out;
  out["schema"] = "palring-inspect";
  out["version"] = JsonSchemaVersion;
  out["exitCode"] = run.code;
  out["roster"] = run.plan.roster;
  const std::string note = PlanNoteText(run.plan);
  out["note"] = note.empty() ? Json() : Json(note);
  out["index"] = run.indexFile.empty() ? Json() : Json(run.indexFile);
  out["characters"] = Json::array();
  for (const CharacterReport& r : run.characters) {
    if (run.problemsOnly && std::string(Verdict(r)) == "ok") continue;
    out["characters"].push_back(Character(r));
  }
  const VerdictCount count = CountVerdicts(run);
  out["summary"] = Json{{"characters", run.characters.size()},
                        {"ok", count.ok},
                        {"withProblems", count.problems},
                        {"cannotBeChecked", count.unchecked},
                        {"notFixed", count.notFixed},
                        {"skipped", run.plan.skipped}};
  // Text that is not UTF-8 (it cannot come from the views, which convert
  // every name) would stop the dump: replaced, never thrown.
  std::printf("%s\n", out.dump(2, ' ', false, Json::error_handler_t::replace).c_str());
}
