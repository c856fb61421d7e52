// The plug-in's one state record. Nothing runs at load: it is zero like any
// global, and the hooks hand each layer its part of it.
#include "plugin/state.h"

PluginState Plugin;

// The record is the plug-in's whole memory, in the game's own process: kept
// small (the benchmark prints its parts).
static_assert(sizeof(PluginState) <= 1200000, "the plug-in's state record grew past 1.2 MB");
