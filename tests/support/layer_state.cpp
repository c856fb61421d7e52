// The layers' state of unit tests, cleared between cases as the plug-in is
// at load, with the recorder and the clock and keyboard seams.
#include <cstring>

#include "tests/support/fake_input.h"
#include "tests/support/layers.h"
#include "tests/support/test_host.h"

LayerState Layers;

namespace testhost {

void ResetState() {
  std::memset(&Layers, 0, sizeof Layers);
  ResetRecorder();
  fakeinput::Reset();
}

}  // namespace testhost
