// The inspector over a roster the size roster maintainers keep: 300
// characters of 96 palette files each (a few of them in another format,
// one key mistyped), on this machine's own processor. The check and
// `--fix --dry-run` are each timed against reading every file of the
// roster once, in the same run, so the ratio says what the inspector adds
// to the reading it cannot avoid (the plug-in's own load is served the
// check's reads: each file is read once). Run through ./scripts/bench.sh
// roster.
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "tools/inspect/checks.h"
#include "tools/inspect/mend.h"

namespace {

constexpr int Characters = 300;
constexpr int PalettesEach = 96;
constexpr int Rounds = 5;

struct Character {
  std::string folder, definition;
  std::vector<std::string> files;
};

std::vector<Character> MakeRoster(const std::string& root) {
  std::vector<Character> roster;
  for (int c = 0; c < Characters; ++c) {
    Character ch;
    ch.folder = root + "/c" + std::to_string(c) + "/";
    std::filesystem::create_directories(ch.folder);
    std::string text = "[Info]\r\nName = Character " + std::to_string(c) + "\r\n\r\n[Files]\r\n";
    for (int k = 1; k <= PalettesEach; ++k) {
      const bool jasc = k % 24 == 0;
      const std::string name = "p" + std::to_string(k) + (jasc ? ".pal" : ".act");
      std::string bytes;
      if (jasc) {
        bytes = "JASC-PAL\r\n0100\r\n256\r\n";
        for (int i = 0; i < 256; ++i) bytes += std::to_string((i + k + c) & 255) + " " + std::to_string(i) + " 7\r\n";
      } else {
        bytes.resize(768);
        for (int i = 0; i < 768; ++i) bytes[i] = static_cast<char>(i * 7 + k * 13 + c);
      }
      std::ofstream(ch.folder + name, std::ios::binary) << bytes;
      ch.files.push_back(ch.folder + name);
      text += (k == 50 ? "pla" : "pal") + std::to_string(k) + " = " + name + "\r\n";
    }
    ch.definition = ch.folder + "char.def";
    std::ofstream(ch.definition, std::ios::binary) << text;
    roster.push_back(ch);
  }
  return roster;
}

// What every mode must do at least: each file of the roster read once.
size_t ReadAll(const std::vector<Character>& roster) {
  size_t bytes = 0;
  for (const Character& ch : roster) {
    bytes += ReadFileFacts(ch.definition).bytes.size();
    for (const std::string& f : ch.files) bytes += ReadFileFacts(f).bytes.size();
  }
  return bytes;
}

// The check as palring-inspect makes it, with the plug-in's own load.
size_t Check(const Character& ch, FilesRead* read, MendInput* forFix) {
  std::unique_ptr<CheckContext> context(new CheckContext());
  context->read = read;
  const FileFacts text = ReadFileFacts(ch.definition);
  ReadDefinitionText(text.bytes, &context->definition);
  context->definition.base = context->definition.shownBase = ch.folder;
  CharacterReport report;
  CheckDefinition(*context, ch.folder.c_str(), "char.def", &report);
  if (forFix != nullptr) *forFix = MendInput{text.bytes, ch.folder, ch.folder, read};
  return report.problems.size();
}

size_t CheckAll(const std::vector<Character>& roster) {
  size_t problems = 0;
  for (const Character& ch : roster) {
    FilesRead read;
    problems += Check(ch, &read, nullptr);
  }
  return problems;
}

size_t DryRunAll(const std::vector<Character>& roster) {
  size_t changes = 0;
  for (const Character& ch : roster) {
    FilesRead read;
    MendInput input;
    Check(ch, &read, &input);
    changes += PlanMends(input).changes.size();
  }
  return changes;
}

template <typename Work>
double Median(Work work, size_t* answer) {
  std::vector<double> times;
  for (int r = 0; r < Rounds; ++r) {
    const auto start = std::chrono::steady_clock::now();
    *answer = work();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
}

}  // namespace

int main() {
  char name[] = "/tmp/palring-bench-roster-XXXXXX";
  if (!mkdtemp(name)) return 1;
  const std::string root = name;
  const std::vector<Character> roster = MakeRoster(root);
  std::printf("palring inspector benchmark, native (x86-64, %d characters of %d palette files; median of %d runs)\n",
              Characters, PalettesEach, Rounds);
  size_t bytes = 0, problems = 0, changes = 0;
  ReadAll(roster);  // the files in the system's cache for every mode alike
  const double read = Median([&] { return ReadAll(roster); }, &bytes);
  const double check = Median([&] { return CheckAll(roster); }, &problems);
  const double dry = Median([&] { return DryRunAll(roster); }, &changes);
  std::printf("roster read once:        %8.1f ms (%zu bytes)\n", read, bytes);
  // The goals: the check at most 1.5 times, the dry run at most 2 times a
  // bare read of every file once ("met" only where it is).
  std::printf("roster check:            %8.1f ms, %.2fx reading it once (%zu problems); goal 1.50x: %s\n", check,
              check / read, problems, check <= 1.5 * read ? "met" : "MISSED");
  std::printf("roster --fix --dry-run:  %8.1f ms, %.2fx reading it once (%zu changes); goal 2.00x: %s\n", dry, dry / read,
              changes, dry <= 2.0 * read ? "met" : "MISSED");
  std::filesystem::remove_all(root);
  return 0;
}
