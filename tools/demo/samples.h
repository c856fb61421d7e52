// The demo's sample characters: definition files and generated palette files.
#pragma once

#include <cstdint>
#include <string>

struct SampleCharacter {
  const char* name;       // shown on the select screen
  const char* folder;     // below the characters folder; empty: no definition file
  const char* definition;
  uint32_t hostPresentMask;  // which of the twelve host palettes the game offers
};

constexpr int SampleCount = 4;
extern const SampleCharacter Samples[SampleCount];

// Palette `number` (1-96) of sample `sample`, 768 bytes: generated colours
// whose two most vivid entries (200 and 120) become the ring's swatches.
std::string SamplePalette(int sample, int number);

// Writes every sample character below `folder` (UTF-8, made when missing).
// Returns false on a write error.
bool WriteSamples(const std::string& folder);
