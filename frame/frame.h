// The frame driver: once per host frame, the idle reset, the keyboard poll,
// the overlay pass over the host's bitmaps, then the host's own routine.
#pragma once

#include <cstdint>

#include "overlay/overlay.h"
#include "picker/picker.h"

// A gap longer than this between two frames closes both pickers.
constexpr uint32_t IdleResetMs = 700;

// GetTickCount at the previous frame; 0 before the first. Its storage is
// part of the plug-in's one state record (plugin/state.h).
extern uint32_t& LastFrameTick;

// Stands in for the host's per-frame routine; returns its result unchanged.
extern "C" uint32_t __cdecl FrameHook();

// Paints every open picker into each distinct host bitmap once, player 0
// first, when the current surface yields a view.
void PaintOpenPickers();

// What the painter is told of a player's picker: the one place where a
// picker turns into plain values. A slot is shown selectable when it is both
// available and free.
RingPicture RingPictureOf(const PickerState& state, int32_t player);

// Paints player `player`'s ring into `view`, with the host's game screen size.
void PaintOverlay(const SurfaceView& view, int32_t player);
