// What the picker remembers between two host calls, plus what the host and
// the machine show it, in one canonical record: two situations that behave
// alike from here on compare equal byte for byte.
//
// Times are kept as ages, each capped where no rule can tell a longer one
// apart (a direction's repeat window, the idle gap), with the clock's own
// distance from its 32-bit wrap where that can still matter. Fields that the
// next opening overwrites are zero while a picker is closed; caches are left
// out (the painter has its own tests).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/explore/rules.h"

namespace explore {

constexpr int WorldCharacters = 3;
constexpr uint32_t NavAgeCap = rules::RepeatWindowMs;  // 90 or more: the same direction acts again
constexpr uint32_t FrameAgeCap = rules::IdleGapMs + 1;  // more than 700: the idle reset
// Where the clock stands: far from 0 on both sides, a little before its
// wrap, a little after it passed 0, or far again after that. The wrap comes
// once: a tick taken after it is never met again from the far side, so an
// age at its cap stays there.
enum ClockPhase : uint8_t { ClockFar = 0, ClockBeforeWrap = 1, ClockSinceZero = 2, ClockFarAfterWrap = 3 };
constexpr uint32_t FarClock = 0x40000000;           // a far clock is realised here
constexpr uint32_t FarClockAfterWrap = 0x10000000;  // and one that has wrapped here
constexpr uint32_t FarAfterWrapEnd = 0x20000000;    // readings from 701 up to this have wrapped
constexpr uint32_t WrapLead = 90;          // the wrap input sets the clock this far before 0

struct PickerView {
  uint8_t open, slot, page, confirmLock;
  int8_t character;
  uint8_t navAge;        // capped at NavAgeCap
  uint8_t navDirection;  // kept while closed: the repeat rule reads it
  uint8_t navTickZero;   // the last direction's tick is 0 (a reset's): its age is the clock's own reading
  uint16_t heldButtons, availableMask, selectableMask, hostPresentMask;
};

struct HeldPalette {
  uint8_t player, character, palette, pad;
};

struct Situation {
  PickerView pickers[2];
  HeldPalette taken[rules::TakenEntries];  // the used entries, sorted; the rest zero
  uint8_t takenCount;
  uint8_t keyEdges, keyHeld;
  uint8_t keysDown;  // command i's first key is down
  uint8_t foreground;
  uint8_t frameTickZero;  // the last frame read the clock as 0, or there was none
  uint8_t clockPhase;
  uint8_t pad;
  uint16_t frameAge;    // capped at FrameAgeCap; 0 when frameTickZero
  uint16_t clockValue;  // before the wrap: ms to 0; since zero: ms since 0
  uint32_t loadTicks;
  uint32_t hostPresent[WorldCharacters], hostUsed[WorldCharacters];
};
static_assert(sizeof(Situation) % 4 == 0, "no tail padding to compare");

bool operator==(const Situation& a, const Situation& b);
struct SituationHash {
  size_t operator()(const Situation& s) const;
};

// The fixed facts of one configuration: its characters and their palette
// files as written (what the real load made of them is the bridge's).
struct Profile {
  uint8_t present[rules::Palettes];  // palette files written and readable
  int32_t pageCount;             // what the rules say a load gives
  uint32_t hostPresent;          // the host record's present mask at start
};
struct World {
  int characterCount;
  Profile profiles[WorldCharacters];
  bool symmetric;  // characters 0 and 1 are interchangeable
};
extern World TheWorld;

// The clean load: what the plug-in and the stand-in host hold before any call.
Situation CleanLoad(const World& world);
// The clock reading a situation stands for, and the phase and value of one.
uint32_t ClockReading(const Situation& s);
void SetClockPhase(Situation& s, uint32_t now);
// The same situation with characters 0 and 1 exchanged.
Situation SwapCharacters(const Situation& s);
// The representative of s's class, without the host's used masks; `swapped`
// tells whether characters were exchanged.
Situation Canonical(const World& world, const Situation& s, bool* swapped);
// Zeroes what the next opening overwrites, and sorts the taken palettes.
void Tidy(Situation& s);

std::string Describe(const Situation& s);

}  // namespace explore
