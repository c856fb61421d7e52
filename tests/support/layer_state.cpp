// The layers' state of unit tests, cleared between cases as the plug-in is
// at load, with the recorder and the clock and keyboard seams.
#include <cstring>

#include "standin/fake_input.h"
#include "tests/support/layers.h"
#include "standin/host.h"

LayerState Layers;

namespace testhost {

void ResetState() {
  std::memset(&Layers, 0, sizeof Layers);
  ResetRecorder();
  fakeinput::Reset();
}

}  // namespace testhost
