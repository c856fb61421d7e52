// The views a roster's CI reads, run as a CI job runs them: SARIF whose
// fixes give the bytes --fix writes, workflow annotations, and problems
// silenced on their line or for the whole run.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tests/inspect/inspect_run.h"

using namespace inspect_test;

namespace {

const std::string Colours(768, '\x40');

// Base64 as RFC 4648 has it, written here so that the check shares nothing
// with the encoder it checks.
std::string FromBase64(const std::string& text) {
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t bits = 0;
  int count = 0;
  for (const char letter : text) {
    const size_t value = letters.find(letter);
    if (value == std::string::npos) continue;  // '=' and anything else
    bits = bits << 6 | static_cast<uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

nlohmann::json Parsed(const std::string& output) { return nlohmann::json::parse(output, nullptr, false); }

// The results of a SARIF log with this rule id.
std::vector<nlohmann::json> ResultsOf(const nlohmann::json& log, const std::string& rule) {
  std::vector<nlohmann::json> found;
  for (const auto& result : log["runs"][0]["results"]) {
    if (result["ruleId"] == rule) found.push_back(result);
  }
  return found;
}

}  // namespace

// A mistyped key and a missing file: a rule for every kind, a result for
// each problem at its line, and the certain fix (the rename) as byte
// replacements that, applied to the definition, give exactly the file
// --fix writes.
TEST(InspectorCi, SarifFixesGiveTheBytesFixWrites) {
  TempTree tree;
  const std::string definition = "; mine\r\n[Files]\r\npla13 = a.act ; blue\r\npal14 = nope.act\r\n";
  tree.Write("c/c.def", definition);
  tree.Write("c/a.act", Colours);
  std::string output;
  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("c")) + " --format sarif"), &output)) << output;
  const nlohmann::json log = Parsed(output);
  ASSERT_FALSE(log.is_discarded()) << output;
  EXPECT_EQ("2.1.0", log["version"]);
  const nlohmann::json& rules = log["runs"][0]["tool"]["driver"]["rules"];
  std::vector<std::string> ids;
  for (const auto& rule : rules) ids.push_back(rule["id"]);
  for (const char* id : {"key-typo", "file-missing", "unused-silence"}) {
    EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), id)) << id;
  }
  const auto typo = ResultsOf(log, "key-typo");
  const auto missing = ResultsOf(log, "file-missing");
  ASSERT_EQ(1u, typo.size()) << output;
  ASSERT_EQ(1u, missing.size()) << output;
  EXPECT_EQ(3, typo[0]["locations"][0]["physicalLocation"]["region"]["startLine"]);
  EXPECT_EQ(4, missing[0]["locations"][0]["physicalLocation"]["region"]["startLine"]);
  EXPECT_EQ(rules[typo[0]["ruleIndex"].get<int>()]["id"], "key-typo");
  EXPECT_FALSE(missing[0].contains("fixes")) << "no certain fix for a file that is not there";
  ASSERT_TRUE(typo[0].contains("fixes")) << output;

  // The replacements, applied from the last to the first.
  std::string fixed = definition;
  const auto& replacements = typo[0]["fixes"][0]["artifactChanges"][0]["replacements"];
  for (size_t i = replacements.size(); i-- > 0;) {
    const auto& replacement = replacements[i];
    fixed.replace(replacement["deletedRegion"]["byteOffset"].get<size_t>(),
                  replacement["deletedRegion"]["byteLength"].get<size_t>(),
                  FromBase64(replacement["insertedContent"]["binary"].get<std::string>()));
  }
  EXPECT_EQ(1, RunProgram(Inspect("--fix " + Quoted(tree.Path("c"))), &output)) << output;
  EXPECT_EQ(ReadFileBytes(tree.Path("c/c.def")), fixed);
  EXPECT_EQ("; mine\r\n[Files]\r\npal13 = a.act ; blue\r\npal14 = nope.act\r\n", fixed);
}

// One annotation per problem, on its line; a problem of the whole file has
// no line; the closing line counts the characters.
TEST(InspectorCi, GithubAnnotatesEachProblem) {
  TempTree tree;
  tree.Write("roster/one/one.def", "[Files]\npla13 = a.act\npal14 = nope.act\n");
  tree.Write("roster/one/a.act", Colours);
  tree.Write("roster/two/two.def", "pal13 = a.act\n");
  tree.Write("roster/two/a.act", Colours);
  std::string output;
  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("roster")) + " --format github"), &output, tree.Path(""))) << output;
  const std::string one = Backslashed(tree.Path("roster")) + "\\one\\one.def";
  std::vector<std::string> annotations;
  for (size_t at = 0, end; (end = output.find('\n', at)) != std::string::npos; at = end + 1) {
    const std::string line = output.substr(at, end - at);
    if (line.rfind("::error ", 0) == 0) annotations.push_back(line);
  }
  ASSERT_EQ(4u, annotations.size()) << output;
  EXPECT_NE(std::string::npos, output.find(",line=2,title=key-typo::'pla13' never read")) << output;
  EXPECT_NE(std::string::npos, output.find(",line=3,title=file-missing::pal14 file missing")) << output;
  EXPECT_NE(std::string::npos, output.find("two.def,title=no-files-section::")) << "a whole-file problem: no line\n"
                                                                                 << output;
  EXPECT_NE(std::string::npos, output.find("two.def,line=1,title=outside-files::")) << output;
  for (const std::string& annotation : annotations) {
    EXPECT_EQ(std::string::npos, annotation.find('\\')) << "paths with '/' as CI names them: " << annotation;
    const size_t file = annotation.find("file=") + 5;
    EXPECT_EQ(std::string::npos, annotation.substr(file, annotation.find("::", file) - file).find(':'))
        << "a drive's ':' escaped in a property: " << annotation;
  }
  EXPECT_NE(std::string::npos, output.find("palring-inspect: 0 ok, 2 with problems, 0 cannot be checked")) << output;
  // The JSON of the same: a whole-file problem's line is null, never 0.
  EXPECT_EQ(1, RunProgram(Inspect(Quoted(tree.Path("roster/two")) + " --json"), &output)) << output;
  const nlohmann::json doc = Parsed(output);
  ASSERT_FALSE(doc.is_discarded()) << output;
  int wholeFile = 0;
  for (const auto& problem : doc["characters"][0]["problems"]) {
    if (problem["code"] != "no-files-section") {
      EXPECT_EQ(1, problem["line"]) << problem.dump();
      continue;
    }
    ++wholeFile;
    EXPECT_TRUE(problem["line"].is_null()) << problem.dump();
    EXPECT_TRUE(problem["causedBy"].is_null()) << problem.dump();
  }
  EXPECT_EQ(1, wholeFile) << output;
}

// "; palring-inspect: ignore CODE" silences that problem on its line,
// --ignore everywhere; a silence that silences nothing is a problem of its
// own. Silenced problems change no exit code and are counted apart, the
// same in text, JSON and SARIF.
TEST(InspectorCi, SilencesOnTheirLineAndForTheRun) {
  TempTree tree;
  const std::string silenced = "[Files]\r\npla13 = a.act ; palring-inspect: ignore key-typo\r\npal14 = nope.act\r\n";
  tree.Write("c/a.act", Colours);
  struct Case {
    const char* why;
    std::string definition;
    const char* options;
    int code;
    const char* text;       // in the text view
    const char* silencedBy; // the first silenced problem's "by" in the JSON ("" none)
    const char* sarifKind;  // its SARIF suppression
  } cases[] = {
      {"a silence on the line, a missing file left", silenced, "", 1, "problems: 1; 1 silenced", "line", "inSource"},
      {"and the missing file silenced for the run", silenced, " --ignore file-missing", 0,
       "problems: none; every palette that is listed loads; 2 silenced", "line", "inSource"},
      {"--ignore alone", "[Files]\r\npal14 = nope.act\r\n", " --ignore file-missing,key-typo", 0,
       "problems: none; every palette that is listed loads; 1 silenced", "ignore", "external"},
      {"a silence of a code the line has not", "[Files]\r\npal13 = a.act ; palring-inspect: ignore file-missing\r\n", "",
       1, "c\\c.def:2: unused-silence 'ignore file-missing' silences nothing on this line", "", ""},
      {"a silence of no code at all", "[Files]\r\npal13 = a.act ; palring-inspect: ignore no-such\r\n", "", 1,
       "(no problem has that code)", "", ""},
      {"an unused silence silenced for the run", "[Files]\r\npal13 = a.act ; palring-inspect: ignore no-such\r\n",
       " --ignore unused-silence", 0, "1 silenced", "ignore", "external"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    tree.Write("c/c.def", c.definition);
    std::string text, json, sarif;
    EXPECT_EQ(c.code, RunProgram(Inspect("c" + std::string(c.options)), &text, tree.Path(""))) << text;
    EXPECT_NE(std::string::npos, text.find(c.text)) << text;
    EXPECT_EQ(c.code, RunProgram(Inspect("c --json" + std::string(c.options)), &json, tree.Path(""))) << json;
    EXPECT_EQ(c.code, RunProgram(Inspect("c --format sarif" + std::string(c.options)), &sarif, tree.Path("")))
        << sarif;
    const nlohmann::json report = Parsed(json), log = Parsed(sarif);
    ASSERT_FALSE(report.is_discarded()) << json;
    ASSERT_FALSE(log.is_discarded()) << sarif;
    const nlohmann::json& quiet = report["characters"][0]["silenced"];
    EXPECT_EQ(report["summary"]["silenced"], quiet.size());
    if (*c.silencedBy == 0) {
      EXPECT_TRUE(quiet.empty()) << json;
      continue;
    }
    ASSERT_FALSE(quiet.empty()) << json;
    EXPECT_EQ(c.silencedBy, quiet[0]["by"]) << json;
    int suppressed = 0;
    for (const auto& result : log["runs"][0]["results"]) {
      if (!result.contains("suppressions")) continue;
      ++suppressed;
      if (result["ruleId"] == quiet[0]["code"]) EXPECT_EQ(c.sarifKind, result["suppressions"][0]["kind"]) << sarif;
    }
    EXPECT_EQ(static_cast<int>(quiet.size()), suppressed) << sarif;
  }
  std::string output;
  EXPECT_EQ(2, RunProgram(Inspect("c --ignore no-such-code"), &output, tree.Path(""))) << output;
  EXPECT_NE(std::string::npos, output.find("--ignore: no problem has the code 'no-such-code'")) << output;
  EXPECT_EQ(2, RunProgram(Inspect("--fix c --format sarif"), &output, tree.Path(""))) << output;
}

// A silenced problem is the author's word that it is meant: --fix leaves it.
TEST(InspectorCi, FixLeavesSilencedProblems) {
  TempTree tree;
  const std::string definition = "[Files]\r\npla13 = a.act ; palring-inspect: ignore key-typo\r\npla15 = a.act\r\n";
  tree.Write("c/c.def", definition);
  tree.Write("c/a.act", Colours);
  std::string output;
  EXPECT_EQ(0, RunProgram(Inspect("--fix c"), &output, tree.Path(""))) << output;
  EXPECT_EQ("[Files]\r\npla13 = a.act ; palring-inspect: ignore key-typo\r\npal15 = a.act\r\n",
            ReadFileBytes(tree.Path("c/c.def")));
}
