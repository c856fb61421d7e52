// The views a roster's CI reads, from the same problems the text and the
// JSON word: workflow annotations (one a problem, on its line) and a SARIF
// 2.1.0 log (a rule per kind of problem, a result per problem, the certain
// fixes as byte replacements of the definition, silenced problems with
// their suppression).
#include <cstdio>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "tools/inspect/views.h"
#include "tools/inspect/problem_table.h"
#include "tools/inspect/wording.h"

namespace {

using Json = nlohmann::ordered_json;

// The definition's path with '/' between its parts, as annotations and
// code-scanning tools name files.
std::string Slashed(std::string path) {
  for (char& letter : path) letter = letter == '\\' ? '/' : letter;
  return path;
}

// An annotation's property or message, escaped as the workflow commands
// read them.
std::string Escaped(const std::string& text, bool property) {
  std::string out;
  for (const char letter : text) {
    if (letter == '%') out += "%25";
    else if (letter == '\r') out += "%0D";
    else if (letter == '\n') out += "%0A";
    else if (property && letter == ':') out += "%3A";
    else if (property && letter == ',') out += "%2C";
    else out += letter;
  }
  return out;
}

// A URI reference for a file path: relative paths as they are, absolute
// ones as file: URIs; every byte outside the unreserved set and '/' escaped.
std::string Uri(const std::string& path) {
  const std::string slashed = Slashed(path);
  const bool drive = slashed.size() >= 2 && slashed[1] == ':';
  return (drive ? "file:///" : slashed.compare(0, 2, "//") == 0 ? "file:" : "") + UriPath(slashed, drive);
}

std::string Base64(const std::string& bytes) {
  static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    const uint32_t a = static_cast<unsigned char>(bytes[i]);
    const uint32_t b = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    const uint32_t c = i + 2 < bytes.size() ? static_cast<unsigned char>(bytes[i + 2]) : 0;
    const uint32_t triple = a << 16 | b << 8 | c;
    out += Letters[(triple >> 18) & 63];
    out += Letters[(triple >> 12) & 63];
    out += i + 1 < bytes.size() ? Letters[(triple >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? Letters[triple & 63] : '=';
  }
  return out;
}

// Bytes as SARIF content: always exactly (base64), and as text as well
// when they are ASCII, the one case where the text is sure to be the same
// characters.
Json Content(const std::string& bytes) {
  Json content{{"binary", Base64(bytes)}};
  bool ascii = true;
  for (const char letter : bytes) ascii = ascii && static_cast<unsigned char>(letter) < 0x80;
  if (ascii) content["text"] = bytes;
  return content;
}

Json Location(const CharacterReport& report, int32_t line) {
  Json physical{{"artifactLocation", {{"uri", Uri(report.definition)}}}};
  if (line > 0) physical["region"] = {{"startLine", line}};
  return Json{{"physicalLocation", physical}};
}

// A certain fix as SARIF: the definition's bytes it replaces, and for a
// conversion the new raw palette it writes (inserted into an empty file).
Json FixOf(const CharacterReport& report, const Problem& problem) {
  const ProblemFix& fix = problem.fix;
  Json changes = Json::array();
  changes.push_back(
      {{"artifactLocation", {{"uri", Uri(report.definition)}}},
       {"replacements",
        Json::array({{{"deletedRegion", {{"byteOffset", fix.offset}, {"byteLength", fix.length}}},
                      {"insertedContent", Content(fix.text)}}})}});
  if (fix.kind == MendKind::Converted && !fix.made.exists) {
    changes.push_back({{"artifactLocation", {{"uri", Uri(fix.made.shown)}}},
                       {"replacements",
                        Json::array({{{"deletedRegion", {{"byteOffset", 0}, {"byteLength", 0}}},
                                      {"insertedContent",
                                       Content(std::string(fix.made.bytes.begin(), fix.made.bytes.end()))}}})}});
  }
  return Json{{"description", {{"text", ProblemMessage(problem)}}}, {"artifactChanges", changes}};
}

Json Result(const CharacterReport& report, const Problem& problem, const Silence* silence) {
  Json result{{"ruleId", CodeOf(problem.kind)},
              {"ruleIndex", static_cast<int32_t>(problem.kind)},
              {"level", "error"},
              {"message", {{"text", ProblemMessage(problem)}}},
              {"locations", Json::array({Location(report, problem.line)})}};
  if (problem.fix.certain) result["fixes"] = Json::array({FixOf(report, problem)});
  if (silence != nullptr) {
    result["suppressions"] =
        Json::array({{{"kind", *silence == Silence::OnItsLine ? "inSource" : "external"},
                      {"justification", *silence == Silence::OnItsLine ? "palring-inspect: ignore on the line"
                                                                       : "palring-inspect --ignore"}}});
  }
  return result;
}

}  // namespace

std::string UriPath(const std::string& path, bool keepColon) {
  std::string out;
  for (const char letter : path) {
    const unsigned char byte = static_cast<unsigned char>(letter);
    if ((byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
        letter == '-' || letter == '.' || letter == '_' || letter == '~' || letter == '/' || (keepColon && letter == ':')) {
      out += letter;
    } else {
      char escape[4];
      std::snprintf(escape, sizeof escape, "%%%02X", byte);
      out += escape;
    }
  }
  return out;
}

void PrintGithub(const Run& run) {
  for (const CharacterReport& report : run.characters) {
    for (const Problem& problem : report.problems) {
      std::string properties = "file=" + Escaped(Slashed(report.definition), true);
      if (problem.line > 0) properties += ",line=" + std::to_string(problem.line);
      properties += ",title=" + Escaped(CodeOf(problem.kind), true);
      std::printf("::error %s::%s\n", properties.c_str(), Escaped(ProblemMessage(problem), false).c_str());
    }
  }
  const VerdictCount count = CountVerdicts(run);
  std::printf("palring-inspect: %d ok, %d with problems, %d cannot be checked%s\n", count.ok, count.problems,
              count.unchecked, SilencedCount(run) > 0 ? (", " + std::to_string(SilencedCount(run)) + " silenced").c_str() : "");
}

void PrintSarif(const Run& run) {
  Json rules = Json::array();
  for (int k = 0; k < ProblemKindCount; ++k) {
    rules.push_back({{"id", ProblemRows[k].code},
                     {"shortDescription", {{"text", ProblemRows[k].meaning}}},
                     {"defaultConfiguration", {{"level", "error"}}}});
  }
  Json results = Json::array();
  for (const CharacterReport& report : run.characters) {
    for (const Problem& problem : report.problems) results.push_back(Result(report, problem, nullptr));
    for (const SilencedProblem& silenced : report.silenced) {
      results.push_back(Result(report, silenced.problem, &silenced.by));
    }
  }
  const Json log{
      {"$schema", "https://json.schemastore.org/sarif-2.1.0.json"},
      {"version", "2.1.0"},
      {"runs", Json::array({{{"tool", {{"driver", {{"name", "palring-inspect"},
                                                   {"version", PALRING_VERSION},
                                                   {"rules", rules}}}}},
                             {"results", results}}})}};
  std::printf("%s\n", log.dump(2).c_str());
}
