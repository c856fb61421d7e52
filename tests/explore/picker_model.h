// What the picker should do, written from its rules alone: it works on the
// canonical record and never calls the plug-in. The explorer compares it
// with the real hooks after every input.
#pragma once

#include "tests/explore/inputs.h"
#include "tests/explore/situation.h"

namespace explore {

struct ModelStep {
  Situation after;
  Observation seen;
  bool reset;      // the input closed everything: the reset point or the idle gap
  bool idleGap;    // of those, the idle gap
};

ModelStep ModelApply(const World& world, const Situation& before, const Input& input);

// Whether palette `palette` of `character` exists as the picker offers it:
// palettes 0-11 by the host's present mask, the others by their files.
bool ModelPaletteExists(const World& world, const Situation& s, int character, int palette);

}  // namespace explore
