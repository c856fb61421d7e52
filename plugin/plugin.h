// Host attachment: the entry point, the patch table and pass, and the two
// small hooks that hand host calls on by a jump.
#pragma once

#include <cstdint>

// Applies the patch table once: each record is checked against the bytes the
// host must hold, then written with one store between two VirtualProtect calls.
void InstallPatches();
