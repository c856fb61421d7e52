// Host attachment: the entry point, the patch table and pass, and the two
// small hooks that hand host calls on by a jump.
#pragma once

#include <cstdint>

// Applies the nine changes of HostPatchSites once, all or none: only when
// every site is readable and holds exactly its expected bytes, and every site
// could be made writable, is each written with one store; the protections
// are then put back. Otherwise no byte of the host changes. Returns 1 when
// the nine changes were made, 0 when none was.
int InstallPatches();

// Whether the processor has SSE2 (runtime.cpp; the DLL's own copy and the
// painter's copies use it only where Plugin.sse2 says so).
int ProcessorHasSse2();

// Applies palring.ini from the folder of `module` (the plug-in's own file) to
// `keyboard`, once, read into `scratch`; nothing when there is no such file.
struct KeyboardState;
void ReadSettingsFile(void* module, KeyboardState& keyboard, uint8_t* scratch, uint32_t scratchBytes);

// Stand in for the host's palette-indexed routine (index below 12 passes on,
// signed; others return at once with the index in EAX) and its reset point
// (pickers reset, then on to the host routine). Both keep ECX, EDX and the
// host's stack exactly as the host set them; see small_hooks.S.
extern "C" void PaletteGuardHook();
extern "C" void ResetHook();

// The entry points of the three hooks the host calls like its own routines
// (hooks.cpp): each hands the layer that does the work its part of the
// plug-in's state record.
extern "C" int32_t __cdecl SelectHook(uint32_t buttons, int32_t owner, int32_t* column, int32_t* row,
                                      int32_t player);
extern "C" uint32_t __cdecl PlacementHook(uint32_t key, uint32_t word, uint32_t x, uint32_t y, uint32_t f5,
                                          uint32_t f6);
extern "C" uint32_t __cdecl FrameHook();

// Called by ResetHook: ResetAllPickers of the plug-in's pickers, with C
// linkage for the assembly.
extern "C" void __cdecl ResetHookResetPickers();
