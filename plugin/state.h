// Everything the plug-in keeps between two calls from the host, in one
// record: zero at load like any global, and one whole to clear between test
// cases or to save and restore. Each layer reaches its part through the
// names its own header declares (PickerStates, RingMaskCache, ...), which
// state.cpp binds to the fields below; no layer includes this header, and
// tests/plugin/check_objects.sh fails the build's tests on any mutable global
// of the plug-in outside this record.
#pragma once

#include "frame/frame.h"
#include "host/host.h"
#include "overlay/overlay.h"
#include "palettes/palettes.h"
#include "picker/picker.h"

struct PluginState {
  // host/: the paint pass's memo of readable regions
  ReadableMemoState readableMemo;
  // palettes/: scratch of one load
  PaletteScratch paletteScratch;
  // overlay/: caches of the ring's raster and finished pictures
  RingMask ringMaskCache[RingMaskEntries];
  RingCanvas ringCanvases[2];
  // picker/: the pickers and what the select hook remembers
  PickerState pickerStates[2];
  TakenPalette takenPalettes[TakenPaletteCount];
  uint32_t keyEdges;
  uint32_t keyHeld;
  KeySettings keySettings;
  int32_t keySettingsRead;
  uint32_t lastNavTick[2];
  uint32_t lastNavDirection[2];
  uint32_t loadTicks;
  CellPosition cellPositions[CellPositionCount];
  int32_t cellPositionsUsed;
  // frame/
  uint32_t lastFrameTick;
};

extern PluginState Plugin;
