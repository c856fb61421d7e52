// The plug-in's globals as a test resets them, and the clock and keyboard
// seams: linked into unit tests, which contain the plug-in's code. The
// end-to-end tests load the built DLL instead and do not link this file.
#include <cstring>

#include "plugin/state.h"
#include "tests/support/test_host.h"

namespace testhost {

void ResetPluginState() {
  std::memset(&Plugin, 0, sizeof Plugin);  // the plug-in as loaded: every global it keeps is in the record
  ResetRecorder();
  fakeinput::Reset();
}

}  // namespace testhost
