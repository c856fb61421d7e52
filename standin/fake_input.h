// The clock and the keyboard as a unit test sets them: the only platform
// services the tests replace.
#pragma once

#include <cstdint>

namespace fakeinput {
extern uint32_t Now;
extern uint32_t StepPerRead;  // the clock moves on by this much after each read
extern uint32_t StepAfterNextRead;  // and by this much after the next read only (a slow load)
extern int Foreground;       // 1: our process owns the foreground window
extern int ForegroundQueries;  // how often the plug-in asked for it
extern bool KeyDown[256];
void Reset();
}  // namespace fakeinput
