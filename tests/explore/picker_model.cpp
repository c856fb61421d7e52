// The picker's rules, restated over the canonical record.
#include "tests/explore/picker_model.h"

#include "tests/explore/directions.h"
#include "tests/explore/rules.h"

namespace explore {

namespace {

using namespace rules;

// Newly pressed host buttons and the command each gives.
struct ButtonCommand {
  // `buttons` is a mask, and any one of its bits newly pressed is enough to give `command`.
  uint32_t buttons, command;
};
// A, B and C all give Confirm. ButtonLockOnly has no row, so it can hold the confirm lock but
// never gives a command. Up and A newly pressed together (0x011) give Up | Confirm, 0x11.
constexpr ButtonCommand Decoding[] = {
    {ButtonUp, Up},         {ButtonRight, Right},        {ButtonDown, Down},
    {ButtonLeft, Left},     {ButtonA | ButtonB | ButtonC, Confirm},
    {ButtonCancel, Cancel}, {ButtonPageBack, Back},      {ButtonPageForward, Forward},
};
constexpr uint32_t ConfirmCmd = Confirm, CancelCmd = Cancel;
constexpr int SlotsPerPage = Slots;

uint32_t Commands(uint32_t newly) {
  uint32_t out = 0;
  for (const ButtonCommand& d : Decoding) {
    if (newly & d.buttons) out |= d.command;
  }
  return out;
}

// Carries one input through the rules. It changes its own copy of the situation and gathers in
// `seen` what the input showed; ModelApply fills the first two fields by position, so `world` and
// `s` must stay first.
struct Step {
  const World& world;
  Situation s;
  Observation seen{};
  bool reset = false, idleGap = false;

  // Before the wrap `clockValue` counts the ms left, so 1000 reads as 4294966296. A reading of
  // exactly 0 matters to the callers, which record it in the tick-zero flags.
  uint32_t Now() const {
    if (s.clockPhase == ClockBeforeWrap) return 0u - s.clockValue;
    if (s.clockPhase == ClockSinceZero) return s.clockValue;
    return s.clockPhase == ClockFarAfterWrap ? FarClockAfterWrap : FarClock;  // stands for any reading far from 0
  }

  // The count goes on past four although the list of players stops there, so a surplus sound still
  // shows.
  void Sound(int player) {
    if (seen.soundCount < 4) seen.soundPlayers[seen.soundCount] = static_cast<uint8_t>(player);
    ++seen.soundCount;
  }

  bool Taken(int character, int palette) const {
    for (int i = 0; i < s.takenCount; ++i) {
      if (s.taken[i].character == character && s.taken[i].palette == palette) return true;
    }
    return false;
  }

  // The masks of a picker's current page, from the host record and the files.
  void Masks(PickerView& v) {
    // Page 0 follows the host's mask and later pages the profile's files: slot 3 of page 2 is
    // palette 27. A palette that exists but is held stays available and only loses its selectable
    // bit.
    v.hostPresentMask = static_cast<uint16_t>(s.hostPresent[v.character] & HostPaletteBits);
    uint16_t available = 0, selectable = 0;
    for (int k = 0; k < SlotsPerPage; ++k) {
      const int palette = v.page * SlotsPerPage + k;
      const bool exists = v.page == 0 ? ((v.hostPresentMask >> k) & 1) != 0
                                      : world.profiles[v.character].present[palette] != 0;
      if (!exists) continue;
      available |= static_cast<uint16_t>(1u << k);
      if (!Taken(v.character, palette)) selectable |= static_cast<uint16_t>(1u << k);
    }
    v.availableMask = available;
    v.selectableMask = selectable;
  }

  // The range test comes first because callers may pass -1, which must not become a shift count.
  static bool Selectable(const PickerView& v, int slot) {
    return slot >= 0 && slot < SlotsPerPage && ((v.availableMask & v.selectableMask) >> slot & 1) != 0;
  }
  static int FirstSelectable(const PickerView& v) {
    for (int k = 0; k < SlotsPerPage; ++k) {
      if (Selectable(v, k)) return k;
    }
    return -1;
  }

  // Tries the slots listed in AheadOf in their order, with 'a' and 'b' standing for 10 and 11. If
  // none is selectable it walks the ring: from slot 0, Right tries 1 up to 11, and Left tries 11
  // down to 1. Returns -1 when no slot it tried can be chosen.
  static int Navigate(const PickerView& v, uint32_t direction) {
    const int from = v.slot;
    const int d = direction == Up ? 0 : direction == Down ? 2 : direction == Left ? 3 : 1;
    for (const char* k = AheadOf[from][d]; *k != 0; ++k) {
      const int slot = *k <= '9' ? *k - '0' : *k - 'a' + 10;
      if (Selectable(v, slot)) return slot;
    }
    const bool clockwise = direction == Right || direction == Down;
    for (int j = 1; j < SlotsPerPage; ++j) {
      const int k = clockwise ? (from + j) % SlotsPerPage : (from + SlotsPerPage - j) % SlotsPerPage;
      if (Selectable(v, k)) return k;
    }
    return -1;
  }

  // The host's routine answers first. A negative answer, or a character with no host palettes,
  // goes straight back; otherwise the answer only picks the starting slot, and the call returns -1
  // because nothing is confirmed yet.
  int32_t ClosedPath(int player, int character, int32_t answer, uint32_t loadMs) {
    ++seen.hostSelects;
    if (answer < 0) return answer;
    if ((s.hostPresent[character] & HostPaletteBits) == 0) return answer;
    PickerView& v = s.pickers[player];
    v.open = 1;
    // The button that made the pick is probably still down. The lock and the full held mask keep
    // it from counting as a new press or a confirm in the next call.
    v.confirmLock = 1;
    v.heldButtons = static_cast<uint16_t>(AllButtons);
    v.page = 0;
    v.character = static_cast<int8_t>(character);
    // Opening gives up the player's earlier choice.
    int kept = 0;
    // Compacts the table in place. It must run before Masks, or the player's own earlier palette
    // would look taken.
    for (int i = 0; i < s.takenCount; ++i) {
      if (s.taken[i].player != player) s.taken[kept++] = s.taken[i];
    }
    s.takenCount = static_cast<uint8_t>(kept);
    const RingPlace ring = PlaceOf(world, character, (s.placed >> character & 1) != 0);
    v.ringX = ring.x, v.ringY = ring.y, v.ringSize = ring.size;
    // The load takes its time off nobody's idle clock: the frame's rule
    // counts the gap without it.
    Advance(loadMs, false);
    s.loadTicks = static_cast<uint16_t>(s.loadTicks + loadMs < FrameAgeCap ? s.loadTicks + loadMs : FrameAgeCap);
    Masks(v);
    // Answer 14 starts on slot 2. If that slot is not selectable the first selectable one is used,
    // or slot 0 when there is none.
    int slot = answer % SlotsPerPage;
    if (!Selectable(v, slot)) slot = FirstSelectable(v);
    v.slot = static_cast<uint8_t>(slot < 0 ? 0 : slot);
    return -1;
  }

  // One call on an open picker: cancel, then page, then direction, then confirm. Returns the
  // confirmed palette, or -1. A call for the other player's buttons counts as nothing held, which
  // also releases the lock, but it can still take keyboard commands.
  int32_t OpenPath(int player, uint32_t buttons, bool own) {
    PickerView& v = s.pickers[player];
    const uint32_t held = own ? buttons : 0;
    uint32_t command = Commands(held & ~static_cast<uint32_t>(v.heldButtons));
    v.heldButtons = static_cast<uint16_t>(held);
    // The keyboard drives player 0's picker, and player 1's only while player 0's is closed.
    // Clearing the edges makes each one count for a single call.
    if (player == 0 || !s.pickers[0].open) {
      command |= s.keyEdges;
      s.keyEdges = 0;
    }
    // The call that releases the lock still loses its confirm, so a confirm from the keyboard is
    // dropped there too.
    if (v.confirmLock) {
      if ((held & LockGroup) == 0) v.confirmLock = 0;
      command &= ~ConfirmCmd;
    }
    if (command & CancelCmd) {
      v.open = 0;
      return -1;
    }
    const int pages = world.profiles[v.character].pageCount;
    // Forward wins when both page commands come together. Adding `pages - 1` steps back without
    // going negative: from page 0 of 3, Back gives page 2.
    if ((command & (Back | Forward)) && pages > 1) {
      v.page = static_cast<uint8_t>((command & Forward) ? (v.page + 1) % pages : (v.page + pages - 1) % pages);
      Masks(v);
      Sound(player);
      if (!Selectable(v, v.slot)) {
        const int first = FirstSelectable(v);
        if (first >= 0) v.slot = static_cast<uint8_t>(first);
      }
    }
    uint32_t direction = 0;
    // One direction a call, the first in this order: Up with Right moves up.
    for (uint32_t d : {Up, Down, Left, Right}) {
      if (direction == 0 && (command & d)) direction = d;
    }
    const uint32_t now = Now();
    // When the last move was stamped at clock reading 0, its age is the clock reading itself, and
    // `navAge` is not used.
    const uint32_t age = v.navTickZero ? now : v.navAge;
    // A new direction counts at once, the same one only after the repeat window. The stamp is
    // renewed even if no slot can be reached, so a blocked press also starts the window.
    if (direction != 0 && (direction != v.navDirection || age >= NavAgeCap)) {
      v.navDirection = static_cast<uint8_t>(direction);
      v.navAge = 0;
      v.navTickZero = now == 0;
      const int next = Navigate(v, direction);
      if (next >= 0 && next != v.slot) {
        v.slot = static_cast<uint8_t>(next);
        Sound(player);
      }
    }
    if ((command & ConfirmCmd) == 0) return -1;
    // The other player may have confirmed a palette since these masks were made, so they are made
    // again before the slot is accepted.
    Masks(v);
    if (!Selectable(v, v.slot)) return -1;
    const int palette = v.page * SlotsPerPage + v.slot;
    // Opening removed this player's earlier entry, so the table holds at most one entry a player.
    s.taken[s.takenCount++] = HeldPalette{static_cast<uint8_t>(player), static_cast<uint8_t>(v.character),
                                          static_cast<uint8_t>(palette), 0};
    // Only the first twelve palettes have a bit in the host's mask; confirming palette 14 leaves
    // it as it was.
    if (palette < HostPalettes) s.hostUsed[v.character] |= 1u << palette;
    v.open = 0;
    return palette;
  }

  // The picker's state before the call decides the path. The count goes on past the two results
  // that are stored.
  int32_t Select(int player, uint32_t buttons, bool own, int character, int32_t answer, uint32_t loadMs = 0) {
    const int32_t result = s.pickers[player].open ? OpenPath(player, buttons, own)
                                                  : ClosedPath(player, character, answer, loadMs);
    if (seen.selectCalls < 2) seen.results[seen.selectCalls] = result;
    ++seen.selectCalls;
    return result;
  }

  // Held keys are forgotten too, so a key still down counts as newly pressed at the next frame.
  // The host's used masks are left alone.
  void ResetAll() {
    reset = true;
    s.pickers[0].open = 0;
    s.pickers[1].open = 0;
    s.keyEdges = 0;
    s.keyHeld = 0;
    for (PickerView& v : s.pickers) v.navTickZero = 1;
    s.takenCount = 0;
  }

  // Ages stop at their caps, and those stamped at reading 0 do not move, as the clock itself
  // measures them. From 300 ms before the wrap, 500 ms leads to 200 since zero, if that is below
  // FrameAgeCap; from the cap on, the clock is simply far.
  void Advance(uint32_t ms, bool idleToo = true) {
    for (PickerView& v : s.pickers) {
      if (!v.navTickZero) v.navAge = static_cast<uint8_t>(v.navAge + ms < NavAgeCap ? v.navAge + ms : NavAgeCap);
    }
    if (!s.frameTickZero && idleToo) s.frameAge = static_cast<uint16_t>(s.frameAge + ms < FrameAgeCap ? s.frameAge + ms : FrameAgeCap);
    uint64_t sinceZero = 0;
    if (s.clockPhase == ClockFar || s.clockPhase == ClockFarAfterWrap) return;
    if (s.clockPhase == ClockBeforeWrap) {
      if (ms < s.clockValue) {
        s.clockValue = static_cast<uint16_t>(s.clockValue - ms);
        return;
      }
      sinceZero = ms - s.clockValue;
    } else {
      sinceZero = uint64_t{s.clockValue} + ms;
    }
    if (sinceZero < FrameAgeCap) {
      s.clockPhase = ClockSinceZero;
      s.clockValue = static_cast<uint16_t>(sinceZero);
    } else {
      s.clockPhase = ClockFarAfterWrap;
      s.clockValue = 0;
    }
  }

  void Frame() {
    const uint32_t now = Now();
    // A gap of exactly 700 ms is still allowed. The reset must come before the keys are read
    // below, so that keys down now give fresh edges.
    if (!s.frameTickZero && s.frameAge > IdleGapMs) {
      idleGap = true;
      ResetAll();
    }
    s.frameTickZero = now == 0;
    s.frameAge = 0;
    s.loadTicks = 0;
    // With another window in front, every key counts as up. A key still down when ours returns
    // therefore gives a new edge.
    uint8_t on = s.foreground ? s.keysDown : 0;
    // Edges add up over frames until an open picker's select call takes them.
    s.keyEdges |= static_cast<uint8_t>(on & ~s.keyHeld);
    s.keyHeld = on;
    ++seen.frameCalls;
    seen.frameResult = HostFrameResult;
  }
};

}  // namespace

// `palette` must not be negative, since it is used as a shift count.
bool ModelPaletteExists(const World& world, const Situation& s, int character, int palette) {
  if (palette < rules::HostPalettes) return ((s.hostPresent[character] & rules::HostPaletteBits) >> palette & 1) != 0;
  return palette < rules::Palettes && world.profiles[character].present[palette] != 0;
}

// `before` is copied, never changed. Both results start at -1, so inputs with fewer than two
// select calls compare equal, and Tidy runs last, on the finished situation.
ModelStep ModelApply(const World& world, const Situation& before, const Input& in) {
  Step step{world, before};
  step.seen.results[0] = step.seen.results[1] = -1;
  switch (in.kind) {
    case InputKind::Hold: step.Select(in.player, in.buttons, true, 0, -1); break;
    case InputKind::Pick: step.Select(in.player, rules::ButtonA, true, in.character, in.answer, in.value); break;
    case InputKind::Other: step.Select(in.player, in.buttons, false, 0, -1); break;
    case InputKind::Tap:
      step.Select(in.player, in.buttons, true, 0, -1);
      step.Select(in.player, 0, true, 0, -1);
      step.Advance(TapPauseMs);
      break;
    case InputKind::Frame: step.Frame(); break;
    case InputKind::Reset: step.ResetAll(); break;
    case InputKind::Tick: step.Advance(in.value); break;
    case InputKind::Wrap:
      step.Advance(0x7fffffff);  // any jump this long leaves every age at its cap
      // Advance has moved the clock as well as the ages, so its phase and value are set over again
      // here.
      step.s.clockPhase = ClockBeforeWrap;
      step.s.clockValue = WrapLead;
      break;
    case InputKind::Key: step.s.keysDown ^= static_cast<uint8_t>(1u << in.value); break;
    // Value 5 is the second key of command 2, bit 0x04. The second frame lets the key come up, so
    // that the next tap gives an edge again.
    case InputKind::KeyTap: {
      // Either key of a command turns the command on.
      const uint8_t command = static_cast<uint8_t>(1u << (in.value / 2)), before = step.s.keysDown;
      step.s.keysDown |= command;
      step.Frame();
      step.s.keysDown = before;
      step.Frame();
      break;
    }
    case InputKind::Window: step.s.foreground = static_cast<uint8_t>(in.value); break;
    case InputKind::Present: step.s.hostPresent[in.character] = in.value; break;
    case InputKind::UsedClear: step.s.hostUsed[in.character] = 0; break;
    case InputKind::Place: step.s.placed |= static_cast<uint8_t>(1u << in.character); break;
    case InputKind::CanonicalCheck: break;
  }
  Tidy(step.s);
  return ModelStep{step.s, step.seen, step.reset, step.idleGap};
}

}  // namespace explore
