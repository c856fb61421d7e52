// Everything the plug-in keeps between two calls from the host, in one
// record: zero at load like any global, and one whole to clear between test
// cases or to save and restore. Each layer's part is a type of its own,
// declared in the layer's header; only the hook entry points and the patch
// pass (plugin/) reach the record, and they hand each layer its part.
// tests/plugin/check_objects.sh fails the build's tests on any mutable
// global of the plug-in outside this record.
#pragma once

#include "frame/frame.h"
#include "overlay/overlay.h"
#include "overlay/painter_caches.h"
#include "palettes/palettes.h"
#include "picker/picker.h"

struct PluginState {
  PaletteScratch paletteScratch;  // palettes/: scratch of one load (and of reading palring.ini)
  PainterCaches painter;          // overlay/: the ring masks and finished pictures
  PickerWorld picker;             // picker/: the pickers and what the select hook remembers
  FrameState frame;               // frame/: the previous frame's time, the paint pass's memo
  int32_t sse2;                   // plugin/: the processor has SSE2, asked at attach (runtime.cpp's copy)
};

extern PluginState Plugin;
