// The picker's promises, each with a name a report and a planted fault can
// point at, checked after every input.
#pragma once

#include <string>

#include "tests/explore/picker_model.h"

namespace explore {

struct Broken {
  const char* promise;
  std::string detail;
};

// The plug-in's own state right after the input, before it is made
// canonical: ranges the canonical record could not hold.
bool CheckRanges(const World& world, Broken* broken);

// Everything the input showed, against the rules and the model.
bool CheckPromises(const World& world, const Situation& before, const Input& input, const Observation& seen,
                   const Situation& after, bool libraryStray, const ModelStep& model, Broken* broken);

// The promises by name, in the order they are checked.
extern const char* const PromiseNames[];
extern const int PromiseCount;

}  // namespace explore
