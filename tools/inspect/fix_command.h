// --fix and --add: each character's mends worked out (mend.h), shown first
// (--dry-run writes nothing), then written safely: new raw palettes never
// over a file, the definition through a temporary file beside it moved over
// the old one in one step, the old one kept as NAME.def.bak.
#pragma once

#include <string>

#include "tools/inspect/report.h"

// Mends the character of `definition` into report->fix (and, once written,
// report holds the check of the mended file). `addFolder`: --add's folder
// instead of --fix. Returns the character's exit code.
int FixCharacter(const std::wstring& definition, bool dryRun, const std::wstring* addFolder, CharacterReport* report);
