// Host attachment: the entry point, the patch table and pass, and the two
// small hooks that hand host calls on by a jump.
#pragma once

#include <cstdint>

// One change to the host's code. A call record matches a near call
// E8 rel32 at `site` whose target is `hostTarget`, and redirects it to `hook`;
// the compare record matches 83 FE 0C at `site` and raises its immediate.
struct PatchRecord {
  uint32_t site;
  uint32_t length;       // 5 for a call, 3 for the compare
  uint32_t hostTarget;   // call: the routine the host calls there; compare: 0
  uint32_t expectedRel;  // call: hostTarget - (site + 5), as the host holds it
  const void* hook;      // call: where the call goes instead; compare: null
};

constexpr int PatchCount = 9;
extern const PatchRecord PatchTable[PatchCount];

// Applies the patch table once, all nine records or none: only when every
// site is readable and holds exactly its expected bytes, and every site could
// be made writable, is each written with one store; the protections are then
// put back. Otherwise no byte of the host changes. Nothing is reported.
void InstallPatches();

// Stand in for the host's palette-indexed routine (index below 12 passes on,
// signed; others return at once with the index in EAX) and its reset point
// (pickers reset, then on to the host routine). Both keep ECX, EDX and the
// host's stack exactly as the host set them; see small_hooks.S.
extern "C" void PaletteGuardHook();
extern "C" void ResetHook();

// Called by ResetHook: ResetAllPickers with C linkage for the assembly.
extern "C" void __cdecl ResetHookResetPickers();
