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
  int16_t ringX, ringY;  // where the opening placed the ring, game-screen pixels
  uint8_t ringSize, pad[3];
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
  uint8_t placed;       // bit c: the host has placed character c's cell, at the world's position for it
  // The idle clock: the time since the last frame less the time palette
  // loads took since, capped at FrameAgeCap; 0 when frameTickZero. The
  // frame hook's rule reads only that difference; the loads' own time is
  // kept too (capped alike), so that a hook that forgot to take it off
  // shows.
  uint16_t frameAge;
  uint16_t loadTicks;
  uint16_t clockValue;  // before the wrap: ms to 0; since zero: ms since 0
  uint16_t pad2;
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
// The host's select layout, as the world's records hold it: character c
// sits in cell (c, 0), and the host's placement input puts its graphic at
// (placedX[c], placedY[c]).
struct Layout {
  int32_t originX, originY, spacing, cellWidth, cellHeight, recordedOffsetX, recordedOffsetY;
  float placedX[WorldCharacters], placedY[WorldCharacters];
};
struct World {
  int characterCount;
  Layout layout;
  Profile profiles[WorldCharacters];
  bool symmetric;  // characters 0 and 1 are interchangeable
};
extern World TheWorld;

// Where the rules put the ring of an opening on character c's cell: from
// the host's recorded position for it when `recorded`, else from the grid;
// the defaults when the layout's cell size or spacing is out of range.
struct RingPlace {
  int16_t x, y;
  uint8_t size;
};
RingPlace PlaceOf(const World& world, int character, bool recorded);

// The clean load: what the plug-in and the stand-in host hold before any call.
Situation CleanLoad(const World& world);
// The clock reading a situation stands for, and the phase and value of one.
uint32_t ClockReading(const Situation& s);
void SetClockPhase(Situation& s, uint32_t now);
// The same situation with characters 0 and 1 exchanged.
Situation SwapCharacters(const World& world, const Situation& s);
// The representative of s's class, without the host's used masks; `swapped`
// tells whether characters were exchanged.
Situation Canonical(const World& world, const Situation& s, bool* swapped);
// Zeroes what the next opening overwrites, and sorts the taken palettes.
void Tidy(Situation& s);

std::string Describe(const Situation& s);

}  // namespace explore
