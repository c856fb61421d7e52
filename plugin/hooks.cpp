// The hooks' entry points: the host calls these where it called its own
// routines. Each is the one place where the plug-in's state record meets a
// layer: it hands the layer its part and the host's arguments, nothing more.
#include "frame/frame.h"
#include "picker/picker.h"
#include "plugin/plugin.h"
#include "plugin/state.h"

extern "C" int32_t __cdecl SelectHook(uint32_t buttons, int32_t owner, int32_t* column, int32_t* row,
                                      int32_t player) {
  return SelectPalette(Plugin.picker, Plugin.paletteScratch, buttons, owner, column, row, player);
}

extern "C" uint32_t __cdecl PlacementHook(uint32_t key, uint32_t word, uint32_t x, uint32_t y, uint32_t f5,
                                          uint32_t f6) {
  return RememberPlacement(Plugin.picker.placements, key, word, x, y, f5, f6);
}

extern "C" uint32_t __cdecl FrameHook() { return RunFrame(Plugin.frame, Plugin.picker, Plugin.painter); }

extern "C" void __cdecl ResetHookResetPickers() { ResetAllPickers(Plugin.picker); }
