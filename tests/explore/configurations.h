// The configurations the explorer runs: which characters with which palette
// files, and which inputs. One picker in full detail with the other reduced
// (one-picker/*), the keyboard and the clock each over a small alphabet, and
// both pickers in full driven by taps (both-pickers/*).
#pragma once

#include <string>
#include <vector>

#include "tests/explore/inputs.h"

namespace explore {

struct Configuration {
  std::string name;
  std::vector<std::string> profiles;  // one per character
  std::vector<Input> alphabet;
  int deadEndPlayers;  // bit p: the alphabet gives player p+1 every way to reach a palette
};

// Those the test command runs, and with --full the largest as well.
std::vector<Configuration> DefaultConfigurations();
std::vector<Configuration> FullConfigurations();
// Those and crippled-alphabet/twelve, whose alphabet leaves player 1 a dead
// end on purpose (scripts/explore.sh --planted shows it is found).
bool FindConfiguration(const std::string& name, Configuration* out);

// Writes the characters' files under `folder`, points the stand-in host's
// records at them, loads each library with the plug-in's own loader, and
// fills TheWorld. Returns false with a reason when a profile is unknown.
bool BuildWorld(const Configuration& config, const std::string& folder, std::string* why);

}  // namespace explore
