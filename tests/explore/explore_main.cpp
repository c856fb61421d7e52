// The picker's explorer: every situation the real hooks can reach, every
// promise checked after every input.
//   explore                 the configurations the test command runs
//   explore --full          the largest profiles, each with its time
//   explore --config NAME   one configuration (--list names them)
//   explore --replay FILE   runs a replay the explorer wrote, input by input
//   --failure FILE          where a failure's replay is written (default:
//                           explore-failure.txt beside the program)
// Exit 0: every promise held; 1: one broke (the replay says how); 2: usage.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/posix.h"
#include "tests/explore/explorer.h"
#include "standin/host.h"

using namespace explore;

namespace {

// Holds the path of the temporary folder. main sets it before the first Prepare; it lives at
// namespace scope because the local Cleanup in main cannot use main's own automatic variables.
std::string Folder;

// Has to succeed before Explore or Replay runs on a configuration, as both work on the TheWorld
// that BuildWorld fills. On failure the reason is already printed, and callers just turn false
// into exit code 2.
bool Prepare(const Configuration& config) {
  std::string why;
  KeepMemoryMapReading(false);  // the world's records are about to be mapped
  // Configuration names such as crippled-alphabet/twelve contain a slash, so the hash, written as
  // a decimal number, gives each one a folder of a single level.
  if (!BuildWorld(config, Folder + "/" + std::to_string(std::hash<std::string>()(config.name)), &why)) {
    std::fprintf(stderr, "explore: %s: %s\n", config.name.c_str(), why.c_str());
    return false;
  }
  KeepMemoryMapReading(true);  // the world's records are all mapped now
  return true;
}

// Gives the path in up to three forms: tokens on standard output, a file RunReplay can read, and
// the demo's presses where the demo can make them.
void Report(const Configuration& config, const Exploration& e, const std::string& failureFile) {
  std::printf("explore: %s: promise broken: %s: %s\n", config.name.c_str(), e.broken.promise, e.broken.detail.c_str());
  // When the second run did not confirm the failure, Explore may have cut the replay after the
  // input at which that run stopped, so the count can be lower than the path the search found.
  std::printf("explore: the shortest way there from a clean load, %zu inputs%s:\n   ", e.replay.size(),
              e.replayConfirmed ? " (run again from a clean load: it breaks the same promise)"
                                : " (NOT confirmed by running it again from a clean load)");
  for (const Input& in : e.replay) std::printf(" %s", Token(in).c_str());
  std::printf("\n");
  // If the file cannot be opened, only the line naming it is left out; the tokens printed above
  // still give the whole path.
  if (FILE* f = std::fopen(failureFile.c_str(), "w")) {
    WriteReplay(f, config, e.replay);
    std::fclose(f);
    std::printf("explore: replay: scripts/explore.sh --replay %s\n", failureFile.c_str());
  }
  std::string presses;
  if (DemoPresses(e.replay, &presses)) std::printf("explore: in the demo: palring-demo --press \"%s\"\n", presses.c_str());
}

// Returns the program's exit code: 2 when the file or its configuration cannot be used, 1 when a
// promise broke, 0 when all held.
int RunReplay(const std::string& file) {
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "explore: cannot read %s\n", file.c_str());
    return 2;
  }
  std::string line, name;
  std::vector<Input> inputs;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string word;
    words >> word;
    // The name is looked up only after the whole file is read, so this line may stand anywhere;
    // with several, the last one counts.
    if (word == "config") {
      words >> name;
      continue;
    }
    // The first word is already read, hence the test at the end. A line may hold several inputs:
    // "1.tap:a +20 frame" adds three, so the row of tokens Report prints can be pasted as one
    // line.
    do {
      Input input;
      if (!ParseToken(word, &input)) {
        std::fprintf(stderr, "explore: %s: '%s' is not an input\n", file.c_str(), word.c_str());
        return 2;
      }
      inputs.push_back(input);
    } while (words >> word);
  }
  Configuration config;
  if (!FindConfiguration(name, &config)) {
    std::fprintf(stderr, "explore: %s: no configuration '%s' (a line 'config NAME' says which)\n", file.c_str(),
                 name.c_str());
    return 2;
  }
  if (!Prepare(config)) return 2;
  Broken broken;
  std::string log;
  // Replay returns the index of the input that broke a promise, or inputs.size() when none did.
  // For a failed canonical check that is the index of the check:canonical marker, not of an input
  // below it.
  const size_t at = Replay(config, inputs, &broken, &log);
  std::printf("replay %s, %zu inputs from a clean load:\n%s", config.name.c_str(), inputs.size(), log.c_str());
  if (at < inputs.size()) {
    std::printf("replay: input %zu (%s) broke a promise: %s: %s\n", at + 1, Token(inputs[at]).c_str(), broken.promise,
                broken.detail.c_str());
    return 1;
  }
  std::printf("replay: every promise held over %zu inputs\n", inputs.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // --full and --config each replace this whole list, so the later of the two on the command line
  // decides what runs.
  std::vector<Configuration> configs = DefaultConfigurations();
  // Beside the program, in the build folder, never in whatever folder it
  // was started from (where it would be committed by accident).
  const std::string program = argv[0];
  // Started as build/explore, the default is build/explore-failure.txt; with no slash in argv[0]
  // it is ./explore-failure.txt.
  const size_t cut = program.find_last_of('/');
  std::string replayFile, failureFile = (cut == std::string::npos ? std::string(".") : program.substr(0, cut)) +
                                        "/explore-failure.txt";
  bool full = false, verbose = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    Configuration one;
    if (a == "--full") {
      configs = FullConfigurations();
      full = verbose = true;
    } else if (a == "--verbose") {
      verbose = true;
    } else if (a == "--list") {
      for (const auto& c : DefaultConfigurations()) std::printf("%s\n", c.name.c_str());
      for (const auto& c : FullConfigurations()) std::printf("%s (--full)\n", c.name.c_str());
      // The lookup is part of the condition, so an unknown name drops through to the usage message
      // and exit 2.
      return 0;
    } else if (a == "--config" && i + 1 < argc && FindConfiguration(argv[i + 1], &one)) {
      configs = {one};
      verbose = true;
      ++i;
    } else if (a == "--replay" && i + 1 < argc) {
      replayFile = argv[++i];
    } else if (a == "--failure" && i + 1 < argc) {
      failureFile = argv[++i];
    } else {
      std::fprintf(stderr, "usage: explore [--full | --config NAME | --replay FILE] [--failure FILE] [--verbose] [--list]\n");
      return 2;
    }
  }

  testhost::PrepareHostImage();
  char folder[] = "/tmp/palring-explore-XXXXXX";
  // mkdtemp writes the final name over the X's, so it needs a writable array, and Folder can take
  // the path only afterwards.
  if (mkdtemp(folder) == nullptr) {
    std::fprintf(stderr, "explore: cannot make a temporary folder\n");
    return 2;
  }
  Folder = folder;
  // The destructor removes the folder on every return below, early ones included. The error_code
  // overload reports a failed removal there instead of throwing out of a destructor.
  struct Cleanup {
    ~Cleanup() { std::error_code ignored; std::filesystem::remove_all(Folder, ignored); }
  } cleanup;
  // Only the pointer is kept, so failureFile must stay unchanged and alive from here on, and the
  // call must follow the argument loop. During --replay the callback writes nothing, because only
  // Explore sets Searching.config.
  NoteSanitizerDeathReplay(failureFile.c_str());
  if (!replayFile.empty()) return RunReplay(replayFile);

  uint64_t states = 0, transitions = 0, samples = 0;
  uint32_t deepest = 0;
  double seconds = 0;
  // The first configuration that fails ends the run; those after it are not explored.
  for (const Configuration& config : configs) {
    if (!Prepare(config)) return 2;
    const Exploration e = Explore(config);
    if (!e.held) {
      Report(config, e, failureFile);
      return 1;
    }
    states += e.states;
    transitions += e.transitions;
    samples += e.soundnessSamples;
    seconds += e.seconds;
    // The other totals are sums over the configurations, this one is their maximum.
    deepest = e.deepest > deepest ? e.deepest : deepest;
    if (verbose) {
      std::printf("explore: %s: %llu states, %llu transitions, fixpoint, deepest %u inputs, %.1f s\n", config.name.c_str(),
                  static_cast<unsigned long long>(e.states), static_cast<unsigned long long>(e.transitions), e.deepest,
                  e.seconds);
      std::fflush(stdout);  // a long run shows each configuration as it ends
    }
  }
  std::printf("explore: %zu configurations%s, %llu states, %llu transitions, each to its fixpoint (deepest shortest path "
              "%u inputs); all %d promises held, %llu canonical-form samples agreed; %.0f s, %.0f states/s\n",
              configs.size(), full ? " (--full)" : "", static_cast<unsigned long long>(states),
              static_cast<unsigned long long>(transitions), deepest, PromiseCount,
              static_cast<unsigned long long>(samples), seconds, seconds > 0 ? states / seconds : 0.0);
  return 0;
}
