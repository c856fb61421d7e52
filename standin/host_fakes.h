// The recording fakes of the host's routines (standin/host.cpp), and how a
// build puts them where the plug-in calls the host.
#pragma once

#include <cstdint>

namespace testhost {

int32_t __cdecl FakeSelect(uint32_t buttons, int32_t owner, int32_t* column, int32_t* row, int32_t player);
void __cdecl FakeSound(uint32_t context, int32_t group, uint32_t number, uint32_t zero);
uint32_t __cdecl FakePlacement(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t e, uint32_t f);
uint32_t __cdecl FakeFrame();
uint32_t __cdecl FakeSurfaceLookup(uint32_t handle, uint32_t zero);

// Makes the plug-in's calls of the host's routines reach the fakes.
void InstallHostRoutines();

}  // namespace testhost
