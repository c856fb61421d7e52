// The plug-in's one state record. Nothing runs at load: it is zero like any
// global, and the hooks hand each layer its part of it.
#include "plugin/state.h"

PluginState Plugin;
