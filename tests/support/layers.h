// The layers' state as a unit test owns it: the same parts the plug-in's one
// record holds, handed to each layer's operations as the plug-in's hooks hand
// theirs. A layer's tests link this, never the plug-in's record.
#pragma once

#include "frame/frame.h"
#include "overlay/overlay.h"
#include "overlay/painter_caches.h"
#include "palettes/palettes.h"
#include "picker/picker.h"

struct LayerState {
  PaletteScratch scratch;
  PainterCaches painter;
  PickerWorld picker;
  FrameState frame;
};

extern LayerState Layers;
