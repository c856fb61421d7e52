// The plug-in's globals as a test resets them, and the clock and keyboard
// seams: linked into unit tests, which contain the plug-in's code. The
// end-to-end tests load the built DLL instead and do not link this file.
#include <cstring>

#include "frame/frame.h"
#include "overlay/overlay.h"
#include "picker/picker.h"
#include "tests/support/test_host.h"

namespace testhost {

void ResetPluginState() {
  std::memset(PickerStates, 0, sizeof PickerStates);
  std::memset(TakenPalettes, 0, sizeof TakenPalettes);
  KeyEdges = 0;
  KeyHeld = 0;
  std::memset(LastNavTick, 0, sizeof LastNavTick);
  std::memset(LastNavDirection, 0, sizeof LastNavDirection);
  std::memset(CellPositions, 0, sizeof CellPositions);
  CellPositionsUsed = 0;
  LastFrameTick = 0;
  LoadTicks = 0;
  std::memset(RingMaskCache, 0, sizeof RingMaskCache);
  ResetRecorder();
  fakeinput::Reset();
}

}  // namespace testhost
