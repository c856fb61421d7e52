// The plug-in's one state record as a whole-plug-in test (the explorer)
// clears it: the record as loaded, and the seams. Layer tests do not link
// this file; the end-to-end tests load the built DLL instead.
#include <cstring>

#include "plugin/state.h"
#include "standin/host.h"

namespace testhost {

void ResetPluginRecord() {
  std::memset(&Plugin, 0, sizeof Plugin);  // the plug-in as loaded: every global it keeps is in the record
  ResetState();
}

}  // namespace testhost
