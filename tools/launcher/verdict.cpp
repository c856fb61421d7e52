// The launcher's verdict on a game: all nine places as expected, or which
// differ, how, and the likely cause in plain words.
#include "tools/launcher/verdict.h"

#include <cstdio>

namespace {

// A place that could not be read never matches, so it is listed as differing.
bool SameBytes(const SiteReading& reading, const uint8_t* expected, int count) {
  if (!reading.readable) return false;
  for (int i = 0; i < count; ++i) {
    if (reading.bytes[i] != expected[i]) return false;
  }
  return true;
}

// A place another program has rewritten still holds a call or a jump; a
// place of another build holds whatever that build has there.
bool LooksRewritten(const SiteReading& reading, const HostPatchSite& site) {
  if (!reading.readable) return false;
  // A target of 0 marks the place that holds a compare, not a call. Its first byte still in place
  // beside other bytes that differ suggests a changed operand.
  if (site.target == 0) return reading.bytes[0] == CompareLimitBytes[0];
  return reading.bytes[0] == CallOpcode || reading.bytes[0] == 0xE9;  // or a jump
}

// Pads to six digits, so 0x1234 is shown as 0x001234; the buffer has room for all eight digits of
// a larger address.
std::string Address(uint32_t address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%06x", static_cast<unsigned>(address));
  return text;
}

// What a place holds, in the words for where its bytes came from.
std::string Found(const SiteReading& site, int count) {
  // The gap is asked before `readable`, since a zero tail has bytes to show but needs the words on
  // where they came from.
  switch (site.gap) {
    case SiteGap::None: break;
    case SiteGap::ZeroTail:
      return HexBytes(site.bytes, count) + " (past the bytes its section has in the file: zeros in the game)";
    case SiteGap::InNoSection: return "nothing: no section of the file holds it";
    case SiteGap::PastFileEnd: return "nothing: the file is cut short before it";
    case SiteGap::Unreadable: return "nothing readable";
  }
  return site.readable ? HexBytes(site.bytes, count) : std::string("nothing readable");
}

// The places that do not hold the expected bytes, one detail line each, and
// the cause the pattern suggests.
int ListDiffering(const SiteReading sites[HostPatchSiteCount], SiteVerdict* verdict, std::string* cause) {
  int differing = 0, rewritten = 0;
  for (int i = 0; i < HostPatchSiteCount; ++i) {
    // Five bytes is the room given for a place's code; `count` says how many of them this place
    // uses.
    uint8_t expected[5];
    const int count = HostPatchSiteBytes(HostPatchSites[i], expected);
    if (SameBytes(sites[i], expected, count)) continue;
    ++differing;
    rewritten += LooksRewritten(sites[i], HostPatchSites[i]) ? 1 : 0;
    verdict->details.push_back("  " + Address(HostPatchSites[i].site) + " " + HostPatchSites[i].name + ": found " +
                               Found(sites[i], count) + ", expected " + HexBytes(expected, count));
  }
  // The test for all places comes first, so a game that differs everywhere is called another build
  // even if each place looks rewritten. After it, 3 differing with 3 rewritten points to a mod,
  // and 3 with 1 leaves both causes open. With nothing differing a cause is still set, but the
  // callers do not print it.
  if (differing == HostPatchSiteCount) {
    *cause = "another build of the game: none of the places holds the code the plug-in knows";
  } else if (rewritten == differing) {
    *cause = "a place already rewritten, for instance by another mod";
  } else {
    *cause = "another build of the game, or a place rewritten by another mod";
  }
  return differing;
}

std::string Differ(int differing) {
  return std::to_string(differing) + " of the " + std::to_string(HostPatchSiteCount) + " places " +
         (differing == 1 ? "differs" : "differ");
}

}  // namespace

std::string HexBytes(const uint8_t* bytes, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) {
    // Holds a space, two digits and the closing zero; the first byte goes without the space.
    char two[4];
    std::snprintf(two, sizeof two, "%s%02X", i ? " " : "", bytes[i]);
    out += two;
  }
  return out;
}

SiteVerdict JudgeGameFile(const SiteReading sites[HostPatchSiteCount], const std::string& game) {
  SiteVerdict verdict{false, "", {}};
  std::string cause;
  const int differing = ListDiffering(sites, &verdict, &cause);
  // One differing place is enough to make the verdict inactive.
  verdict.active = differing == 0;
  verdict.line = verdict.active
                     ? "the picker would be active: all nine places in " + game + " hold the code the plug-in expects"
                     : "the picker would not be active in " + game + ": " + Differ(differing) + " (" + cause +
                           "); the plug-in would change nothing";
  return verdict;
}

// Looks first for the plug-in's own changes in the running game, and compares with the original
// bytes only when not every place has them.
SiteVerdict JudgeLoadedGame(const SiteReading sites[HostPatchSiteCount], const PluginImage& plugin,
                            const std::string& game) {
  int redirected = 0;
  for (int i = 0; i < HostPatchSiteCount; ++i) {
    const SiteReading& site = sites[i];
    if (!site.readable) continue;
    if (HostPatchSites[i].target == 0) {
      // The comparison adds 1 or 0: the compare must keep its first two bytes and hold the raised
      // limit as its third.
      redirected += site.bytes[0] == CompareLimitBytes[0] && site.bytes[1] == CompareLimitBytes[1] &&
                    site.bytes[2] == RaisedCompareLimit;
      continue;
    }
    // Puts the call's four displacement bytes together, lowest first; the cast keeps the top byte
    // from being shifted into an int's sign bit.
    const uint32_t rel =
        site.bytes[1] | site.bytes[2] << 8 | site.bytes[3] << 16 | static_cast<uint32_t>(site.bytes[4]) << 24;
    // The displacement counts from the end of the call, and unsigned wrapping makes backward calls
    // come out right: 0x401000 + 5 + 0xFFFFFF00 gives 0x400F05.
    const uint32_t target = HostPatchSites[i].site + CallLength + rel;
    // One comparison checks both ends of the plug-in's image, because a target below its base
    // wraps to a huge number. With base 0x10000000 and size 0x8000, target 0x10001234 gives 0x1234
    // and counts.
    redirected += site.bytes[0] == CallOpcode && target - plugin.base < plugin.size;
  }
  SiteVerdict verdict{false, "", {}};
  if (redirected == HostPatchSiteCount) {
    verdict.active = true;
    verdict.line = "the picker is active: the plug-in changed all nine places in " + game;
    return verdict;
  }
  std::string cause;
  // Places that do lead into the plug-in differ from the original bytes too, so a partly changed
  // game lists them here.
  const int differing = ListDiffering(sites, &verdict, &cause);
  // With no place differing the game's code is untouched, and the line gives another reason in
  // place of a cause.
  verdict.line = differing > 0 ? "the picker is not active in " + game + ": " + Differ(differing) + " (" + cause +
                                     "); the plug-in changed nothing and the game runs without it"
                               : "the picker is not active in " + game +
                                     ": the game's code could not be made writable; the plug-in changed nothing and "
                                     "the game runs without it";
  return verdict;
}
