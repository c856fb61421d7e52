// The bridge between the canonical record and the real plug-in: reading the
// record from the plug-in's globals, the clock and keyboard fakes and the
// stand-in host's records, and writing it back. The model never includes it.
#pragma once

#include "palettes/palettes.h"
#include "picker/picker.h"
#include "tests/explore/situation.h"
#include "standin/host.h"

namespace explore {

extern testhost::FakeHost Host;                // character c sits in cell (c, 0)
extern PaletteLibrary Loaded[WorldCharacters];  // LoadPaletteLibrary's result, per character

// Reads the plug-in's globals, the fakes and the host records. A picker whose
// library is not its character's load, or a placement the host never made,
// sets `libraryStray`.
Situation Capture(const World& world, bool* libraryStray);
// Writes a situation into the plug-in's globals, the fakes and the host records.
void Realise(const World& world, const Situation& s);

}  // namespace explore
