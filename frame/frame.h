// The frame driver: once per host frame, the idle reset, the keyboard poll,
// the overlay pass over the host's bitmaps, then the host's own routine.
#pragma once

#include <cstdint>

#include "overlay/overlay.h"
#include "picker/picker.h"

// A gap longer than this between two frames closes both pickers.
constexpr uint32_t IdleResetMs = 700;

// What the frame driver keeps between frames.
struct FrameState {
  uint32_t lastFrameTick;   // PlatformTickCount at the previous frame; 0 before the first
  ReadableMemoState memo;   // the paint pass's memo of readable host regions
};

// The frame hook's work before the host's own per-frame routine, whose
// result it returns unchanged: the idle reset, the keyboard poll and the
// paint pass, on the frame's, the pickers' and the painter's state.
uint32_t RunFrame(FrameState& frame, PickerWorld& picker, PainterCaches& painter);

// Paints every open picker into each distinct host bitmap once, player 0
// first, when the current surface yields a view.
void PaintOpenPickers(ReadableMemoState& memo, const PickerWorld& picker, PainterCaches& painter);

// What the painter is told of a player's picker: the one place where a
// picker turns into plain values. A slot is shown selectable when it is both
// available and free.
RingPicture RingPictureOf(const PickerState& state, int32_t player);
