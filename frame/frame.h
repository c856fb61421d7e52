// The frame driver: once per host frame, the idle reset, the keyboard poll,
// the overlay pass over the host's bitmaps, then the host's own routine.
#pragma once

#include <cstdint>

// A gap longer than this between two frames closes both pickers.
constexpr uint32_t IdleResetMs = 700;

// GetTickCount at the previous frame; 0 before the first.
extern uint32_t LastFrameTick;

// Stands in for the host's per-frame routine; returns its result unchanged.
extern "C" uint32_t __cdecl FrameHook();

// Paints every open picker into each distinct host bitmap once, player 0
// first, when the current surface yields a view.
void PaintOpenPickers();
