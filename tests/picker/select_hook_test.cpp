// The select hook driven as the host drives it: five stack words per call.
#include "picker/picker.h"
#include "tests/support/host_test.h"
#include "tests/support/layers.h"

using namespace testhost;

namespace {
// These are bits of the host's button word, not Command bits; DecodeHostButtons translates between
// them. A and C both become Confirm, while LockOnly becomes no command at all.
constexpr uint32_t BtnUp = HostButton::Up, BtnRight = HostButton::Right, BtnDown = HostButton::Down,
                   BtnLeft = HostButton::Left, BtnA = HostButton::A, BtnC = HostButton::C, BtnCancel = HostButton::Cancel,
                   BtnPageBack = HostButton::PageBack, BtnPageForward = HostButton::PageForward,
                   BtnLockOnly = HostButton::LockOnly;
}  // namespace

// Every call to the hook stands for one poll by the host. A closed picker asks the host routine
// and may open on its answer; an open one handles the buttons itself and returns -1 until a
// confirm yields a palette index. Keyboard edges, taken palettes and debounce ticks are shared
// through Layers.picker, so the order of calls matters.
class SelectTest : public HostTest {
 protected:
  // Indexed by player: the players start on the cells of characters 2 and 3. Tests that need both
  // on one character set column[1] to 2.
  int32_t column[2] = {2, 3};
  int32_t row[2] = {0, 0};

  // Owner and player are the same here, so the buttons count. Tests about foreign owners call
  // SelectPalette directly.
  int32_t Hook(int32_t player, uint32_t buttons) {
    return SelectPalette(Layers.picker, Layers.scratch, buttons, player, &column[player], &row[player], player);
  }
  // The host reports palette `hostPalette` for the cell under the cursor.
  int32_t Open(int32_t player, int32_t hostPalette) {
    Recorder.selectResult = hostPalette;
    int32_t result = Hook(player, BtnA);
    // Back to "nothing chosen", so that a later call on a closed picker does not open it by
    // accident.
    Recorder.selectResult = -1;
    return result;
  }
  // Opens and lets go of every button, so the picker takes commands.
  void OpenReady(int32_t player, int32_t hostPalette) {
    ASSERT_EQ(-1, Open(player, hostPalette));
    ASSERT_EQ(1, Layers.picker.states[player].open);
    Hook(player, 0);
  }
  // One press and release of host buttons; returns the press's result.
  int32_t Tap(int32_t player, uint32_t buttons) {
    int32_t result = Hook(player, buttons);
    // A press that confirmed or cancelled has closed the picker, and a release call would then go
    // to the host routine and spoil the count of its calls.
    if (Layers.picker.states[player].open) Hook(player, 0);
    return result;
  }
  // Marks every slot on the pages after the first as present; entry k is page k / 12, slot k % 12.
  // Page 0 stays as the host's palettes made it.
  void GivePages(int32_t player, int32_t pages) {
    Layers.picker.states[player].library.pageCount = pages;
    for (int k = 12; k < pages * 12; ++k) Layers.picker.states[player].library.present[k] = 1;
  }
};

// There are only two picker states, so any other player number must be turned away before it is
// used as an index. The host's 9 comes back unchanged, and the routine receives the caller's own
// pointers.
TEST_F(SelectTest, ForeignPlayerNumbersPassStraightThrough) {
  for (int32_t player : {2, -1}) {
    Recorder.selectResult = 9;
    int32_t c = 1, r = 1;
    EXPECT_EQ(9, SelectPalette(Layers.picker, Layers.scratch, 0x123, 5, &c, &r, player));
    EXPECT_EQ(0x123u, Recorder.lastSelect.buttons);
    EXPECT_EQ(5, Recorder.lastSelect.owner);
    EXPECT_EQ(&c, Recorder.lastSelect.column);
    EXPECT_EQ(&r, Recorder.lastSelect.row);
    EXPECT_EQ(player, Recorder.lastSelect.player);
  }
  EXPECT_EQ(0, Layers.picker.states[0].open);
  EXPECT_EQ(0, Layers.picker.states[1].open);
}

TEST_F(SelectTest, ClosedPathRefusesBadReportsAndReturnsTheHostResult) {
  struct Case {
    const char* why;
    // The arguments are the host, the column value, the row value and the column pointer itself,
    // so a case can spoil either what the pointer refers to or where it points.
    void (*spoil)(FakeHost&, int32_t*, int32_t*, int32_t**);
    int32_t hostResult;
  } cases[] = {
      {"host chose nothing", [](FakeHost&, int32_t*, int32_t*, int32_t**) {}, -1},
      {"column pointer on a no-access page",
       [](FakeHost&, int32_t*, int32_t*, int32_t** col) { *col = static_cast<int32_t*>(NoAccessPage()); }, 5},
      {"column pointer on a guard page",
       [](FakeHost&, int32_t*, int32_t*, int32_t** col) { *col = static_cast<int32_t*>(GuardPage()); }, 5},
      {"row -1", [](FakeHost&, int32_t*, int32_t* r, int32_t**) { *r = -1; }, 5},
      {"column count 0", [](FakeHost&, int32_t*, int32_t*, int32_t**) { SetHostWord(HostAddress::GridColumns, 0); }, 5},
      {"column count 65", [](FakeHost&, int32_t*, int32_t*, int32_t**) { SetHostWord(HostAddress::GridColumns, 65); }, 5},
      {"null grid", [](FakeHost&, int32_t*, int32_t*, int32_t**) { SetHostWord(HostAddress::GridCells, 0); }, 5},
      {"grid on a no-access page",
       [](FakeHost&, int32_t*, int32_t*, int32_t**) { SetHostWord(HostAddress::GridCells, Address(NoAccessPage())); }, 5},
      // The grid placed so that the wrapped address is a no-access page,
      // wherever the test's memory happens to lie.
      {"row so large the cell address wraps round, onto a no-access page",
       [](FakeHost&, int32_t* c, int32_t* r, int32_t**) {
         *r = 0x01000000;
         // Works backwards from the address wanted: the grid base is the no-access page less index
         // * CellSize, modulo 2^32. Adding the offset again wraps round to exactly that page,
         // which a check of the base alone would not notice.
         const uint32_t index = uint32_t(*r) * HostWord(HostAddress::GridColumns) + uint32_t(*c);
         SetHostWord(HostAddress::GridCells, Address(NoAccessPage()) - index * GridField::CellSize);
       },
       5},
      {"empty cell", [](FakeHost&, int32_t* c, int32_t* r, int32_t**) { *c = 7; *r = 3; }, 5},
      {"character without host palettes",
       [](FakeHost& h, int32_t*, int32_t*, int32_t**) { h.SetPresentMask(2, 0xf000); }, 5},
      {"character index past the count",
       [](FakeHost& h, int32_t*, int32_t*, int32_t**) { FakeHost::Word(h.Cell(2, 0), 0) = 99; }, 5},
  };
  for (const Case& c : cases) {
    ResetState();
    ReleaseTestMemory();
    host.Build();
    // This cell holds character 2, so if a refused report had been stored, the state's character
    // would read 2 and not 0.
    int32_t col = 2, r = 0;
    int32_t* colPointer = &col;
    c.spoil(host, &col, &r, &colPointer);
    Recorder.selectResult = c.hostResult;
    EXPECT_EQ(c.hostResult, SelectPalette(Layers.picker, Layers.scratch, BtnA, 0, colPointer, &r, 0)) << c.why;
    EXPECT_EQ(0, Layers.picker.states[0].open) << c.why;
    EXPECT_EQ(0, Layers.picker.states[0].character) << c.why << ": state untouched";
  }
}

// The mask 0x005 offers slots 0 and 2. Palette 14 lies beyond the host's twelve and folds back to
// slot 2 on page 0.
TEST_F(SelectTest, OpeningPutsTheCursorOnTheHostPalette) {
  host.SetPresentMask(2, 0x004 | 0x001);
  EXPECT_EQ(-1, Open(0, 14));
  const PickerState& s = Layers.picker.states[0];
  EXPECT_EQ(1, s.open);
  EXPECT_EQ(0, s.page);
  EXPECT_EQ(2, s.slot) << "14 mod 12";
  EXPECT_EQ(2, s.character);
  EXPECT_EQ(0x005u, s.availableMask);
  EXPECT_EQ(1, Recorder.selectCalls);
  EXPECT_EQ(0, Recorder.soundCalls) << "no sound on opening";

  Hook(0, BtnA);
  EXPECT_EQ(1, Recorder.selectCalls) << "an open picker does not call the host routine";
}

// Player 1 confirms palette 5 first, so player 0 cannot start there although the host reports it.
// The slot stays in the available mask and is missing only from the selectable one.
TEST_F(SelectTest, OpeningOnATakenPaletteMovesToTheFirstSelectable) {
  column[1] = 2;  // both players on character 2
  OpenReady(1, 5);
  EXPECT_EQ(5, Tap(1, BtnA));
  host.SetPresentMask(2, 0xfff);
  EXPECT_EQ(-1, Open(0, 5));
  EXPECT_EQ(0, Layers.picker.states[0].slot);
  EXPECT_EQ(0xfffu & ~(1u << 5), Layers.picker.states[0].selectableMask);
}

// Character 2 has only palette 3, and player 1 takes it. The cursor then rests on slot 0, which is
// not even available, so moving and confirming both have to cope with a cursor on an unusable
// slot.
TEST_F(SelectTest, NoSelectableSlotLeavesTheCursorOnZero) {
  host.SetPresentMask(2, 0x008);
  column[1] = 2;
  OpenReady(1, 3);
  EXPECT_EQ(3, Tap(1, BtnA));
  Open(0, 3);
  EXPECT_EQ(1, Layers.picker.states[0].open);
  EXPECT_EQ(0, Layers.picker.states[0].slot);
  EXPECT_EQ(-1, Tap(0, BtnRight)) << "nothing to move to";
  EXPECT_EQ(0, Layers.picker.states[0].slot);
  EXPECT_EQ(-1, Tap(0, BtnA)) << "nothing to confirm";
  EXPECT_EQ(1, Layers.picker.states[0].open);
}

// The button that chose the character is normally still down when the picker opens. Without the
// lock, the same press would confirm a palette on the very next call.
TEST_F(SelectTest, ConfirmLockHoldsUntilEveryLockButtonIsReleased) {
  ASSERT_EQ(-1, Open(0, 0));
  EXPECT_EQ(-1, Hook(0, BtnA)) << "first call after opening never acts";
  EXPECT_EQ(-1, Hook(0, BtnLockOnly)) << "0x400 keeps the lock";
  EXPECT_EQ(-1, Hook(0, BtnLockOnly | BtnC)) << "a confirm pressed under the lock is ignored";
  EXPECT_EQ(1, Layers.picker.states[0].confirmLock);
  EXPECT_EQ(-1, Hook(0, BtnRight)) << "released: the lock goes on this call";
  EXPECT_EQ(0, Layers.picker.states[0].confirmLock);
  EXPECT_EQ(1, Layers.picker.states[0].slot) << "and the direction on it acts";
  EXPECT_EQ(1, Tap(0, BtnC));
}

// The keyboard is used because a confirm button of the host would itself keep the lock on. Release
// and confirm cannot happen in one call; the confirm needs a later one.
TEST_F(SelectTest, ConfirmOnTheReleasingCallIsStillIgnored) {
  ASSERT_EQ(-1, Open(0, 0));
  // A keyboard confirm reaches the call that releases the lock: still ignored.
  Layers.picker.keyboard.edges = Command::Confirm;
  EXPECT_EQ(-1, Hook(0, 0));
  EXPECT_EQ(1, Layers.picker.states[0].open);
}

// The owner argument is 1 while the player is 0, so the buttons read as 0. That is why a held A
// does not keep the lock and Right does not move the cursor.
TEST_F(SelectTest, ButtonsOfAnotherOwnerCountAsNothing) {
  ASSERT_EQ(-1, Open(0, 0));
  EXPECT_EQ(-1, SelectPalette(Layers.picker, Layers.scratch, BtnA, 1, &column[0], &row[0], 0));
  EXPECT_EQ(0, Layers.picker.states[0].confirmLock) << "lock released: nothing held";
  EXPECT_EQ(-1, SelectPalette(Layers.picker, Layers.scratch, BtnRight, 1, &column[0], &row[0], 0));
  EXPECT_EQ(0, Layers.picker.states[0].slot);
  EXPECT_EQ(0, Tap(0, BtnA));
}

// Bits 0x10, 0x20 and 0x40 all map to Confirm, so the ten meaningful host bits fold into eight
// commands and 0x3ff gives 0xff. From 0x400 upward nothing decodes.
TEST_F(SelectTest, HostButtonDecoding) {
  struct Row {
    uint32_t host;
    uint32_t command;
  } rows[] = {
      {0x001, Command::Up},       {0x002, Command::Right},      {0x004, Command::Down},
      {0x008, Command::Left},     {0x010, Command::Confirm},    {0x020, Command::Confirm},
      {0x040, Command::Confirm},  {0x080, Command::Cancel},     {0x100, Command::PageBack},
      {0x200, Command::PageForward}, {0x400, 0},                {0xfffff800, 0},
      {0x070, Command::Confirm},  {0x3ff, 0xff},
  };
  for (const Row& r : rows) EXPECT_EQ(r.command, DecodeHostButtons(r.host)) << std::hex << r.host;
}

TEST_F(SelectTest, CancelWinsOverConfirmAndDoesNothingElse) {
  OpenReady(0, 0);
  // A second page makes the page turn possible, so an unchanged page shows that cancel stopped it
  // and not that there was nowhere to go.
  GivePages(0, 2);
  EXPECT_EQ(-1, Hook(0, BtnCancel | BtnA | BtnPageForward | BtnRight));
  EXPECT_EQ(0, Layers.picker.states[0].open);
  EXPECT_EQ(0, Layers.picker.states[0].page);
  EXPECT_EQ(0, Layers.picker.states[0].slot);
  EXPECT_EQ(0, Recorder.soundCalls);
  for (const TakenPalette& t : Layers.picker.taken) EXPECT_EQ(0, t.used);
}

// The page number moves round modulo the page count. The case with both buttons starts on page 1
// of 3, where forward gives 2 and back would give 0.
TEST_F(SelectTest, PageTurns) {
  struct Case {
    int32_t pages;
    int32_t startPage;
    uint32_t buttons;
    int32_t expectedPage;
    int sounds;
    const char* why;
  } cases[] = {
      {3, 0, BtnPageBack, 2, 1, "back from page 0 wraps to the last page"},
      {3, 2, BtnPageForward, 0, 1, "forward from the last page wraps to 0"},
      {3, 1, BtnPageBack | BtnPageForward, 2, 1, "forward wins when both are pressed"},
      {1, 0, BtnPageForward, 0, 0, "one page: nothing, not even a sound"},
      {8, 7, BtnPageForward, 0, 1, "eight pages"},
  };
  for (const Case& c : cases) {
    ResetState();
    host.Build();
    OpenReady(0, 0);
    GivePages(0, c.pages);
    Layers.picker.states[0].page = c.startPage;
    Tap(0, c.buttons);
    EXPECT_EQ(c.expectedPage, Layers.picker.states[0].page) << c.why;
    EXPECT_EQ(c.sounds, Recorder.soundCalls) << c.why;
  }
}

TEST_F(SelectTest, PageTurnKeepsASelectableSlotElseMovesToTheFirst) {
  OpenReady(0, 4);
  GivePages(0, 2);
  // Slots 4 and 0 are removed from page 1, so neither staying put nor falling back to slot 0 would
  // pass; the first selectable slot is 1.
  Layers.picker.states[0].library.present[12 + 4] = 0;
  Layers.picker.states[0].library.present[12 + 0] = 0;
  Tap(0, BtnPageForward);
  EXPECT_EQ(1, Layers.picker.states[0].slot) << "slot 4 is absent on page 1; first selectable is 1";
  Tap(0, BtnPageForward);
  EXPECT_EQ(1, Layers.picker.states[0].slot) << "slot 1 is fine on page 0";

  // A page with nothing on it keeps the slot where it was.
  for (int k = 12; k < 24; ++k) Layers.picker.states[0].library.present[k] = 0;
  Tap(0, BtnPageForward);
  EXPECT_EQ(1, Layers.picker.states[0].page);
  EXPECT_EQ(1, Layers.picker.states[0].slot);
  EXPECT_EQ(0u, Layers.picker.states[0].availableMask);
}

// The order within a call is page turn, move, confirm: page 0 becomes 1, slot 0 becomes 1, and the
// result is 1 * 12 + 1 = 13.
TEST_F(SelectTest, PageTurnAndMoveAndConfirmInOneCall) {
  OpenReady(0, 0);
  GivePages(0, 3);
  EXPECT_EQ(12 + 1, Hook(0, BtnPageForward | BtnRight | BtnA)) << "confirm acts on the resulting slot";
  EXPECT_EQ(2, Recorder.soundCalls) << "page turn and move each sound once, confirm is silent";
}

// From slot 3, up and left lead to 2 while right and down lead to 4, so for each pair the final
// slot tells which direction was taken.
TEST_F(SelectTest, OneDirectionPerCallInPriorityOrder) {
  struct Case {
    uint32_t buttons;
    int32_t start;
    int32_t expected;
  } cases[] = {
      {BtnUp | BtnRight, 3, 2},  // up wins over right
      {BtnDown | BtnLeft, 3, 4},  // down wins over left
      {BtnLeft | BtnRight, 3, 2},  // left wins over right
  };
  for (const Case& c : cases) {
    ResetState();
    host.Build();
    OpenReady(0, c.start);
    Tap(0, c.buttons);
    EXPECT_EQ(c.expected, Layers.picker.states[0].slot) << std::hex << c.buttons;
  }
}

TEST_F(SelectTest, RepeatedDirectionIsDebounced) {
  OpenReady(0, 0);
  fakeinput::Now = 5000;
  Tap(0, BtnRight);
  EXPECT_EQ(1, Layers.picker.states[0].slot);
  fakeinput::Now = 5089;
  Tap(0, BtnRight);
  EXPECT_EQ(1, Layers.picker.states[0].slot) << "89 ms later: ignored";
  // The wait is counted from the last direction acted on, at 5000. Had the ignored press at 5089
  // restarted it, only 1 ms would have passed here.
  fakeinput::Now = 5090;
  Tap(0, BtnRight);
  EXPECT_EQ(2, Layers.picker.states[0].slot) << "90 ms later: acted on";
  Tap(0, BtnLeft);
  EXPECT_EQ(1, Layers.picker.states[0].slot) << "a different direction acts at once";
  Tap(0, BtnRight);
  EXPECT_EQ(2, Layers.picker.states[0].slot) << "and so does switching back";
  EXPECT_EQ(4, Recorder.soundCalls) << "one sound per move that changed the slot";
}

// 0x40 - 0xFFFFFFF0 is 0x50, or 80 ms, and too early; 0x4A - 0xFFFFFFF0 is 0x5A, exactly 90. The
// subtraction must stay unsigned for the clock's wrap to cancel out.
TEST_F(SelectTest, DebounceUsesTheUnsignedClockDifference) {
  OpenReady(0, 0);
  fakeinput::Now = 0xFFFFFFF0u;
  Tap(0, BtnRight);
  fakeinput::Now = 0x40;  // 0x50 ms later across the wrap
  Tap(0, BtnRight);
  EXPECT_EQ(1, Layers.picker.states[0].slot);
  fakeinput::Now = 0x4A;  // 90 ms after 0xFFFFFFF0
  Tap(0, BtnRight);
  EXPECT_EQ(2, Layers.picker.states[0].slot);
}

TEST_F(SelectTest, DirectionWithNowhereToGoStillCountsForTheDebounce) {
  host.SetPresentMask(2, 0x001);
  OpenReady(0, 0);
  fakeinput::Now = 7000;
  Tap(0, BtnRight);
  EXPECT_EQ(0, Layers.picker.states[0].slot);
  EXPECT_EQ(0, Recorder.soundCalls);
  // Direction and tick are stored even though the cursor stayed put. Only a press that the
  // debounce itself ignores leaves them as they were.
  EXPECT_EQ(Command::Right, Layers.picker.lastNavDirection[0]);
  EXPECT_EQ(7000u, Layers.picker.lastNavTick[0]);
  host.SetPresentMask(2, 0x003);
  RecomputeSlotMasks(Layers.picker.states[0], Layers.picker.taken);
  fakeinput::Now = 7050;
  Tap(0, BtnRight);
  EXPECT_EQ(0, Layers.picker.states[0].slot) << "still within 90 ms of the last right";
}

TEST_F(SelectTest, ConfirmReturnsThePaletteIndexAndMarksTheHostRecord) {
  OpenReady(0, 3);
  EXPECT_EQ(3, Tap(0, BtnA));
  EXPECT_EQ(0, Layers.picker.states[0].open);
  // A confirm is recorded twice: as a bit in the host's own character record, and in the taken
  // entry with the player's index, which keeps the other player off the palette.
  EXPECT_EQ(1u << 3, host.UsedMask(2));
  EXPECT_EQ(1, Layers.picker.taken[0].used);
  EXPECT_EQ(0, Layers.picker.taken[0].player);
  EXPECT_EQ(2, Layers.picker.taken[0].character);
  EXPECT_EQ(3, Layers.picker.taken[0].palette);
  EXPECT_EQ(0, Recorder.soundCalls) << "confirm is silent";

  FakeHost::Word(host.Character(3), CharacterField::UsedMask) = 0x80000000u;
  column[1] = 3;
  OpenReady(1, 2);
  GivePages(1, 3);
  // Page 2, slot 7 is palette 2 * 12 + 7 = 31. The host's record is marked only for palettes of
  // the first page.
  Layers.picker.states[1].page = 2;
  Layers.picker.states[1].slot = 7;
  EXPECT_EQ(31, Tap(1, BtnA));
  EXPECT_EQ(0x80000000u, host.UsedMask(3)) << "palettes past 12 leave the host record alone";
}

// The new bit is ORed into the word, giving 0xA0000801. Overwriting it would lose marks that the
// host keeps there.
TEST_F(SelectTest, UsedMaskUpdateKeepsOtherBits) {
  FakeHost::Word(host.Character(2), CharacterField::UsedMask) = 0xA0000001u;
  OpenReady(0, 11);
  EXPECT_EQ(11, Tap(0, BtnA));
  EXPECT_EQ(0xA0000001u | (1u << 11), host.UsedMask(2));
}

// A taken palette stays available but is not selectable, so the two masks part at bit 4. The claim
// lasts until its owner opens the picker again or everything is reset.
TEST_F(SelectTest, PlayersCannotTakeTheSamePalette) {
  column[1] = 2;
  OpenReady(0, 4);
  EXPECT_EQ(4, Tap(0, BtnA));
  OpenReady(1, 4);
  EXPECT_EQ(0, Layers.picker.states[1].slot) << "4 is taken, cursor goes to the first selectable";
  EXPECT_TRUE(Layers.picker.states[1].availableMask & (1u << 4));
  EXPECT_FALSE(Layers.picker.states[1].selectableMask & (1u << 4));

  // Player 0 opens again and gives up palette 4; player 1's next recompute sees it.
  OpenReady(0, 4);
  // Player 1's masks do not follow by themselves when player 0 lets go, so they are recomputed
  // here by hand. What makes a slot selectable again is the cleared taken entry, not the host's
  // used mask, whose bit outlives a reopening.
  RecomputeSlotMasks(Layers.picker.states[1], Layers.picker.taken);
  EXPECT_TRUE(Layers.picker.states[1].selectableMask & (1u << 4));
}

TEST_F(SelectTest, ConfirmIsRefusedWhenTheOtherPlayerJustTookThePalette) {
  column[1] = 2;
  OpenReady(0, 6);
  // Both cursors may rest on palette 6, because only a confirm claims it. Player 1 confirms first,
  // and player 0's masks from its last call are out of date by then.
  OpenReady(1, 6);
  EXPECT_EQ(6, Tap(1, BtnA));
  EXPECT_EQ(-1, Tap(0, BtnA)) << "the masks are recomputed before the confirm";
  EXPECT_EQ(1, Layers.picker.states[0].open);
  EXPECT_EQ(0, Recorder.soundCalls);
  // A different character's palette 6 is no obstacle.
  column[1] = 3;
  OpenReady(1, 6);
  EXPECT_EQ(6, Tap(1, BtnA));
}

// One keyboard serves both players. The call that reads the edges clears them, so a key acts once
// and for one player; player 1 gets them only when player 0's picker is closed.
TEST_F(SelectTest, KeyboardGoesToPlayerZeroWhileItsPickerIsOpen) {
  OpenReady(0, 0);
  OpenReady(1, 0);
  Layers.picker.keyboard.edges = Command::Right;
  Hook(1, 0);
  EXPECT_EQ(Command::Right, Layers.picker.keyboard.edges) << "player 1 leaves the keyboard alone";
  Hook(0, 0);
  EXPECT_EQ(0u, Layers.picker.keyboard.edges);
  EXPECT_EQ(1, Layers.picker.states[0].slot);
  EXPECT_EQ(0, Layers.picker.states[1].slot);

  Layers.picker.keyboard.edges = Command::Cancel;
  Hook(0, 0);
  EXPECT_EQ(0, Layers.picker.states[0].open);
  Layers.picker.keyboard.edges = Command::Right;
  Hook(1, 0);
  EXPECT_EQ(1, Layers.picker.states[1].slot) << "with player 0 closed the keyboard reaches player 1";
}

// Edges pile up while no picker is open and wait for the first call on an open one. Opening
// returns before the keyboard is read.
TEST_F(SelectTest, KeysPressedBeforeOpeningAreActedOnByTheFirstOpenCall) {
  Layers.picker.keyboard.edges = Command::Cancel;
  ASSERT_EQ(-1, Open(0, 0));
  EXPECT_EQ(Command::Cancel, Layers.picker.keyboard.edges) << "opening does not touch the keyboard";
  Hook(0, 0);
  EXPECT_EQ(0, Layers.picker.states[0].open) << "a pending Backspace closes the new picker";

  Layers.picker.keyboard.edges = Command::Confirm | Command::Down;
  ASSERT_EQ(-1, Open(0, 0));
  // A is still held, so the lock stays on and drops the keyboard's confirm, while Down from slot 0
  // moves to slot 1. The lock holds back confirms only.
  EXPECT_EQ(-1, Hook(0, BtnA)) << "a pending confirm is swallowed by the lock";
  EXPECT_EQ(1, Layers.picker.states[0].open);
  EXPECT_EQ(1, Layers.picker.states[0].slot) << "a pending direction moves once";
}

// Player 1 is used so that group and number must come from that player's own settings in the fake
// layout.
TEST_F(SelectTest, CursorSoundUsesThePlayersGroupAndNumber) {
  OpenReady(1, 0);
  Tap(1, BtnRight);
  ASSERT_EQ(1, Recorder.soundCalls);
  EXPECT_EQ(0x5000u, Recorder.sounds[0].context);
  EXPECT_EQ(8, Recorder.sounds[0].group);
  EXPECT_EQ(80u, Recorder.sounds[0].number);
  EXPECT_EQ(0u, Recorder.sounds[0].zero);
}

// The sound is an extra: when its data is missing or unreadable the move still happens, without a
// sound call.
TEST_F(SelectTest, CursorSoundIsSilencedByBadHostData) {
  struct Case {
    const char* why;
    void (*spoil)(FakeHost&);
  } cases[] = {
      {"no sound context", [](FakeHost& h) { FakeHost::Word(h.main, MainField::SoundContext) = 0; }},
      {"negative group", [](FakeHost& h) { FakeHost::Word(h.layout, LayoutField::SoundGroup) = 0xffffffffu; }},
      {"null layout", [](FakeHost&) { SetHostWord(HostAddress::SelectLayout, 0); }},
      {"layout readable for 0x2a3 bytes only",
       [](FakeHost&) { SetHostWord(HostAddress::SelectLayout, Address(BytesBeforeNoAccess(0x2a3))); }},
      {"main object on a guard page", [](FakeHost&) { SetHostWord(HostAddress::MainObject, Address(GuardPage())); }},
  };
  for (const Case& c : cases) {
    ResetState();
    host.Build();
    OpenReady(0, 0);
    // Spoiled only after opening, so the opening itself runs on a complete host and just the
    // cursor sound meets the bad data.
    c.spoil(host);
    Tap(0, BtnRight);
    EXPECT_EQ(1, Layers.picker.states[0].slot) << c.why;
    EXPECT_EQ(0, Recorder.soundCalls) << c.why;
  }
}

TEST_F(SelectTest, ResetClosesBothPickersAndClearsInputState) {
  column[1] = 2;
  OpenReady(0, 1);
  EXPECT_EQ(1, Tap(0, BtnA));
  OpenReady(0, 2);
  OpenReady(1, 3);
  fakeinput::Now = 500;
  // Right from slot 3 moves to 4 and stores tick 500 with the direction, which gives the reset
  // something to clear and something to keep.
  Tap(1, BtnRight);
  Layers.picker.keyboard.edges = 0x81;
  Layers.picker.keyboard.held = 0x02;
  Layers.picker.placements.used = 3;
  ResetAllPickers(Layers.picker);
  EXPECT_EQ(0, Layers.picker.states[0].open);
  EXPECT_EQ(0, Layers.picker.states[1].open);
  EXPECT_EQ(0u, Layers.picker.keyboard.edges);
  EXPECT_EQ(0u, Layers.picker.keyboard.held);
  EXPECT_EQ(0u, Layers.picker.lastNavTick[1]);
  EXPECT_EQ(Command::Right, Layers.picker.lastNavDirection[1]) << "kept";
  EXPECT_EQ(3, Layers.picker.placements.used) << "kept";
  EXPECT_EQ(4, Layers.picker.states[1].slot) << "other fields kept";
  for (const TakenPalette& t : Layers.picker.taken) EXPECT_EQ(0, t.used);
  EXPECT_EQ(1u << 1, host.UsedMask(2)) << "host bits are not cleared";

  // The first direction after a reset acts even when it repeats the last one.
  OpenReady(1, 4);
  // Only 20 ms after the last Right, which the debounce would ignore. As the reset put the tick to
  // 0, the difference is 520 and the move acts, even though the stored direction is still Right.
  fakeinput::Now = 520;
  Tap(1, BtnRight);
  EXPECT_EQ(3, Layers.picker.states[1].slot) << "right from 4 is 3 on the clock face";
}
