// The explorer's one bridge between the canonical record and the real
// plug-in: the only file of the record's side that sees the plug-in's
// globals, the fakes and the stand-in host's records.
#include "plugin/plugin.h"
#include "plugin/state.h"
#include "tests/explore/bridge.h"

#include <cstring>

#include "frame/frame.h"
#include "standin/fake_input.h"

namespace explore {

// BuildWorld fills both of these: it builds Host with one character per profile and loads each
// character's palettes into Loaded. Capture and Realise index them by the same character number,
// so a world has to be built before either is called.
testhost::FakeHost Host;
PaletteLibrary Loaded[WorldCharacters];

namespace {

// Unsigned subtraction keeps the age right across a clock wrap: now 5 and then 0xFFFFFFFB give 10.
// A tick later than now comes out huge and is cut to the cap.
uint32_t Age(uint32_t now, uint32_t then, uint32_t cap) {
  const uint32_t age = now - then;
  return age < cap ? age : cap;
}

}  // namespace

Situation Capture(const World& world, bool* libraryStray) {
  Situation s{};
  const uint32_t now = fakeinput::Now;
  *libraryStray = false;
  for (int p = 0; p < 2; ++p) {
    const PickerState& real = Plugin.picker.states[p];
    PickerView& v = s.pickers[p];
    v.open = static_cast<uint8_t>(real.open);
    v.slot = static_cast<uint8_t>(real.slot);
    v.page = static_cast<uint8_t>(real.page);
    v.confirmLock = static_cast<uint8_t>(real.confirmLock);
    v.character = static_cast<int8_t>(real.character);
    v.heldButtons = static_cast<uint16_t>(real.heldButtons);
    v.availableMask = static_cast<uint16_t>(real.availableMask);
    v.selectableMask = static_cast<uint16_t>(real.selectableMask);
    v.hostPresentMask = static_cast<uint16_t>(real.hostPresentMask);
    v.ringX = static_cast<int16_t>(real.ringX);
    v.ringY = static_cast<int16_t>(real.ringY);
    v.ringSize = static_cast<uint8_t>(real.ringSize);
    // The cap is applied before the cast, so a long wait is stored as the cap and not as its low
    // eight bits.
    v.navAge = static_cast<uint8_t>(Age(now, Plugin.picker.lastNavTick[p], NavAgeCap));
    v.navDirection = static_cast<uint8_t>(Plugin.picker.lastNavDirection[p]);
    // A tick of 0 gets its own flag because its age alone would look like that of any other old
    // tick.
    v.navTickZero = Plugin.picker.lastNavTick[p] == 0;
    if (real.open) {
      const bool known = real.character >= 0 && real.character < world.characterCount;
      // An open picker on a character outside the world has no load to compare with and counts as
      // stray. The null test comes first, so memcmp never sees that case.
      const PaletteLibrary* load = known ? &Loaded[real.character] : nullptr;
      if (load == nullptr || std::memcmp(real.library.present, load->present, sizeof load->present) != 0 ||
          real.library.pageCount != load->pageCount) {
        *libraryStray = true;
      }
    }
  }
  for (const TakenPalette& t : Plugin.picker.taken) {
    if (t.used == 0) continue;
    // Used entries are packed to the front in table order; which table row each one stood in is
    // not kept.
    s.taken[s.takenCount++] = HeldPalette{static_cast<uint8_t>(t.player), static_cast<uint8_t>(t.character),
                                          static_cast<uint8_t>(t.palette), 0};
  }
  s.keyEdges = static_cast<uint8_t>(Plugin.picker.keyboard.edges);
  s.keyHeld = static_cast<uint8_t>(Plugin.picker.keyboard.held);
  for (int c = 0; c < KeyCommandCount; ++c) {
    // Only the first key of each command is recorded, and Realise presses only that one.
    if (fakeinput::KeyDown[DefaultKeySettings.keys[c][0]]) s.keysDown |= static_cast<uint8_t>(1u << c);
  }
  s.foreground = static_cast<uint8_t>(fakeinput::Foreground);
  s.frameTickZero = Plugin.frame.lastFrameTick == 0;
  // The idle rule reads the gap less the loads' time, which it never
  // exceeds: that difference is all the record keeps of either.
  const uint32_t sinceFrame = now - Plugin.frame.lastFrameTick, loads = Plugin.picker.loadTicks < sinceFrame ? Plugin.picker.loadTicks : sinceFrame;
  // With neither value at its cap, a gap of 650 ms holding 600 ms of loading is stored as 50 here
  // and 600 below.
  s.frameAge = static_cast<uint16_t>(Age(sinceFrame - loads, 0, FrameAgeCap));
  s.loadTicks = static_cast<uint16_t>(Age(loads, 0, FrameAgeCap));
  SetClockPhase(s, now);
  // The host's placements: a bit for each character's cell recorded at the
  // world's position for it; anything else recorded is stray.
  for (int32_t i = 0; i < Plugin.picker.placements.used && i < CellPositionCount; ++i) {
    const CellPosition& p = Plugin.picker.placements.positions[i];
    bool known = false;
    for (int c = 0; c < world.characterCount; ++c) {
      if (p.key != testhost::FakeHost::Word(Host.Cell(c, 0), GridField::PlacementKey)) continue;
      // The positions are compared as raw bytes, so a placement that is off by even a rounding
      // step is stray.
      known = std::memcmp(&p.x, &world.layout.placedX[c], 4) == 0 && std::memcmp(&p.y, &world.layout.placedY[c], 4) == 0;
      if (known) s.placed |= static_cast<uint8_t>(1u << c);
    }
    if (!known) *libraryStray = true;
  }
  for (int c = 0; c < world.characterCount; ++c) {
    s.hostPresent[c] = testhost::FakeHost::Word(Host.Character(c), CharacterField::PresentMask);
    s.hostUsed[c] = testhost::FakeHost::Word(Host.Character(c), CharacterField::UsedMask);
  }
  Tidy(s);
  return s;
}

// The clock is set first because the ticks below are written as distances back from it. Fields the
// record does not hold are cleared or rebuilt, so nothing of the previous situation in them
// carries over.
void Realise(const World& world, const Situation& s) {
  const uint32_t now = ClockReading(s);
  fakeinput::Now = now;
  fakeinput::StepPerRead = 0;
  fakeinput::Foreground = s.foreground;
  std::memset(fakeinput::KeyDown, 0, sizeof fakeinput::KeyDown);
  for (int c = 0; c < KeyCommandCount; ++c) {
    if (s.keysDown & (1u << c)) fakeinput::KeyDown[DefaultKeySettings.keys[c][0]] = true;
  }
  for (int p = 0; p < 2; ++p) {
    const PickerView& v = s.pickers[p];
    PickerState& real = Plugin.picker.states[p];
    // Clearing the whole state leaves a closed picker with an empty library, whatever it showed
    // before.
    std::memset(&real, 0, sizeof real);
    real.open = v.open;
    real.slot = v.slot;
    real.page = v.page;
    real.confirmLock = v.confirmLock;
    real.character = v.character;
    real.heldButtons = v.heldButtons;
    real.availableMask = v.availableMask;
    real.selectableMask = v.selectableMask;
    real.hostPresentMask = v.hostPresentMask;
    // The record keeps no library, so it is copied from the character's load. That stands for the
    // real one only while Capture reports no stray.
    if (v.open && v.character >= 0 && v.character < world.characterCount) real.library = Loaded[v.character];
    real.ringX = v.ringX;
    real.ringY = v.ringY;
    real.ringSize = v.ringSize;
    // A tick at its cap stands for any older one, but never for 0.
    Plugin.picker.lastNavTick[p] = v.navTickZero ? 0 : now - v.navAge;
    // With now 40 and an age of 40 the tick would land on 0 and read back as navTickZero. One
    // millisecond earlier avoids that, and an age already at its cap still reads back as the cap.
    if (!v.navTickZero && Plugin.picker.lastNavTick[p] == 0) Plugin.picker.lastNavTick[p] = now - v.navAge - 1;
    Plugin.picker.lastNavDirection[p] = v.navDirection;
  }
  std::memset(Plugin.picker.taken, 0, sizeof Plugin.picker.taken);
  for (int i = 0; i < s.takenCount; ++i) {
    Plugin.picker.taken[i] = TakenPalette{1, s.taken[i].player, s.taken[i].character, s.taken[i].palette};
  }
  Plugin.picker.keyboard.edges = s.keyEdges;
  Plugin.picker.keyboard.held = s.keyHeld;
  // This undoes the split made in Capture: at now 5000, an age of 50 and loads of 600 put the last
  // frame at 4350, a gap of 650 again.
  Plugin.frame.lastFrameTick = s.frameTickZero ? 0 : now - s.frameAge - s.loadTicks;
  Plugin.picker.loadTicks = s.loadTicks;
  Plugin.picker.placements.used = 0;
  std::memset(Plugin.picker.placements.positions, 0, sizeof Plugin.picker.placements.positions);
  for (int c = 0; c < world.characterCount; ++c) {
    if (!(s.placed & (1u << c))) continue;
    // Placements are packed in character order, whatever order the host made them in. The key is
    // read from the host's own cell, which is what Capture matches it against.
    Plugin.picker.placements.positions[Plugin.picker.placements.used++] = CellPosition{testhost::FakeHost::Word(Host.Cell(c, 0), GridField::PlacementKey),
                                                      world.layout.placedX[c], world.layout.placedY[c]};
  }
  for (int c = 0; c < world.characterCount; ++c) {
    testhost::FakeHost::Word(Host.Character(c), CharacterField::PresentMask) = s.hostPresent[c];
    testhost::FakeHost::Word(Host.Character(c), CharacterField::UsedMask) = s.hostUsed[c];
  }
}

}  // namespace explore
