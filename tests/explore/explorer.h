// Breadth first over every situation the picker can reach from a clean load,
// until no new one appears, checking the promises after every input; then
// the graph itself for dead ends. A broken promise comes back as the
// shortest input sequence that breaks it, confirmed by running it again.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

#include "tests/explore/configurations.h"
#include "tests/explore/promises.h"

namespace explore {

struct Exploration {
  uint64_t states = 0, transitions = 0;
  uint32_t deepest = 0;           // the longest of the shortest paths, in inputs
  uint64_t soundnessSamples = 0;  // concrete situations checked against their canonical one
  double seconds = 0;
  bool held = true;
  Broken broken;
  std::vector<Input> replay;  // when !held: from a clean load to the broken promise
  bool replayConfirmed = false;
};

// The configuration's world must be built (BuildWorld).
Exploration Explore(const Configuration& config);

// Runs `inputs` from a clean load, checking every promise on the way.
// Returns the number of inputs run before one broke a promise (all of them
// when none did); `log`, when set, gets a line per input.
size_t Replay(const Configuration& config, const std::vector<Input>& inputs, Broken* broken, std::string* log);

// A replay as a file holds it: a comment, the configuration, an input a line.
void WriteReplay(FILE* out, const Configuration& config, const std::vector<Input>& inputs);

// The name of the current path, for a sanitizer report that ends the process.
void NoteSanitizerDeathReplay(const char* replayFile);

}  // namespace explore
