// Whether the plug-in attaches to a game, and why not, from the bytes at the
// nine places it changes: read from the game's file before it runs, or from
// its memory once the plug-in has been loaded. Plain computation over what
// the caller read; the reading is the launcher's.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"

// The bytes found at one place, or none when the place could not be read
// (not in the file's sections, an unmapped page).
// Why a place shows no bytes of its own in the file or the game.
enum class SiteGap : int32_t {
  None,         // its bytes were read
  ZeroTail,     // past the bytes its section has in the file: zeros in the game (bytes holds them)
  InNoSection,  // no section of the file holds it
  PastFileEnd,  // its section's bytes lie past the end of a file cut short
  Unreadable,   // the game's memory there could not be read
};

struct SiteReading {
  bool readable;
  uint8_t bytes[5];
  SiteGap gap = SiteGap::None;
};

struct SiteVerdict {
  bool active;                       // the picker is (or would be) active
  std::string line;                  // one line for the player
  std::vector<std::string> details;  // one line per place that differs
};

// The plug-in's image in the game's memory; its hooks lie inside it.
struct PluginImage {
  uint32_t base;
  uint32_t size;
};

// From the executable file: the plug-in would attach when all nine places
// hold the expected bytes.
SiteVerdict JudgeGameFile(const SiteReading sites[HostPatchSiteCount], const std::string& game);

// From the game's memory after the plug-in was loaded: active when all nine
// places now lead into the plug-in (calls into its image, the compare raised
// to 96). Otherwise the places that still differ from the expected bytes are
// named; when none does, the game's pages refused the change.
SiteVerdict JudgeLoadedGame(const SiteReading sites[HostPatchSiteCount], const PluginImage& plugin,
                            const std::string& game);

// "E8 1B 38 00 00"
std::string HexBytes(const uint8_t* bytes, int count);
