// The spine of the plug-in: the select hook and the state it drives.
#include "host/host.h"
#include "palettes/palettes.h"
#include "picker/picker.h"

namespace {

// Bits 0 to 11, one for each palette the host itself can hold; anything above them in a host mask
// word is dropped.
constexpr uint32_t AllSlotsMask = 0xfff;

// The range test must come before the shift, since shifting by a negative slot is undefined. The
// answer is only as fresh as the last RecomputeSlotMasks.
int SlotSelectable(const PickerState& state, int32_t slot) {
  uint32_t both = state.availableMask & state.selectableMask;
  return slot >= 0 && slot < SlotsPerPage && ((both >> slot) & 1u) != 0;
}

// The closed-path checks on the host's report: the cell under the player's
// cursor must be a readable grid cell holding a character with at least one
// host palette. Returns the cell's address, or 0 with nothing changed.
uint32_t FindOpenedCell(int32_t* column, int32_t* row, int32_t* character) {
  if (!IsReadable(column, 4) || !IsReadable(row, 4)) return 0;
  int32_t c = *column;
  int32_t r = *row;
  if (c < 0 || r < 0) return 0;
  int32_t columns = static_cast<int32_t>(HostWord(HostAddress::GridColumns));
  if (columns < 1 || columns > 64) return 0;
  uint32_t grid = HostWord(HostAddress::GridCells);
  if (grid == 0) return 0;
  // The host's own 32-bit address arithmetic: unsigned, so a huge row wraps
  // (defined) and is then refused by the readable-range test.
  uint32_t index = static_cast<uint32_t>(r) * static_cast<uint32_t>(columns) +
                   static_cast<uint32_t>(c);
  // With 10 columns, column 3 of row 2 gives index 23, so the cell starts 23 cell sizes past the
  // grid.
  uint32_t cell = grid + index * GridField::CellSize;
  if (!IsReadable(cell, GridField::CellSize)) return 0;
  int32_t characterIndex = RecordInt(cell, GridField::CharacterIndex);
  if (characterIndex < 0) return 0;
  uint32_t record = HostCharacter(characterIndex);
  if (record == 0 || (RecordWord(record, CharacterField::PresentMask) & AllSlotsMask) == 0) return 0;
  *character = characterIndex;
  return cell;
}

// The host's own routine runs first, and a refusal (negative) passes through untouched. An
// accepted choice on a usable cell is held back: the ring opens, the host is told -1, and the
// final palette comes later from Confirm.
int32_t ClosedPath(PickerWorld& world, PaletteScratch& scratch, PickerState& state, uint32_t buttons, int32_t owner,
                   int32_t* column, int32_t* row, int32_t player) {
  int32_t result = CallHostSelect(buttons, owner, column, row, player);
  if (result < 0) return result;
  int32_t character = 0;
  uint32_t cell = FindOpenedCell(column, row, &character);
  if (cell == 0) return result;

  state.open = 1;
  // Keeps the press that opened the ring from also confirming in it; OpenPath lifts the lock once
  // the buttons are up.
  state.confirmLock = 1;
  state.heldButtons = HostButton::AllBits;  // nothing held at opening counts as new
  state.page = 0;
  state.character = character;
  // Opening again gives up this player's earlier choice.
  for (TakenPalette& taken : world.taken) {
    // Must happen before the masks are computed below, or the player's own old palette would show
    // as taken.
    if (taken.used != 0 && taken.player == player) taken.used = 0;
  }
  state.library.swatchesValid = 0;
  // These defaults stand whenever PlaceRing returns early without a usable layout.
  state.ringX = DefaultRingX;
  state.ringY = DefaultRingY;
  state.ringSize = DefaultRingSize;
  PlaceRing(world.placements, state, cell, *column, *row);
  const uint32_t loadStart = PlatformTickCount();
  LoadPaletteLibrary(scratch, state.library, character);
  // The unsigned difference stays right when the tick counter wraps.
  world.loadTicks += PlatformTickCount() - loadStart;
  // Needs the character, page and library set above, as the masks are built from all three.
  RecomputeSlotMasks(state, world.taken);

  int32_t slot = result % SlotsPerPage;
  if (!SlotSelectable(state, slot)) slot = FirstSelectableSlot(state);
  // With nothing selectable the cursor rests on slot 0, which Confirm then refuses.
  state.slot = slot >= 0 ? slot : 0;
  return -1;
}

void TurnPage(PickerWorld& world, PickerState& state, uint32_t command, int32_t player) {
  // Going back adds pageCount - 1 so the sum never turns negative: with 8 pages, page 0 goes to (0
  // + 7) % 8 = 7. If both page commands arrive, forward wins. The caller ensures there is more
  // than one page.
  int32_t step = (command & Command::PageForward) != 0 ? 1 : state.library.pageCount - 1;
  state.page = (state.page + step) % state.library.pageCount;
  RecomputeSlotMasks(state, world.taken);
  PlayCursorSound(player);
  if (!SlotSelectable(state, state.slot)) {
    int32_t first = FirstSelectableSlot(state);
    if (first >= 0) state.slot = first;
  }
}

void MoveCursor(PickerWorld& world, PickerState& state, uint32_t command, int32_t player) {
  // Only one direction is taken per call, vertical before horizontal, so a diagonal moves as Up or
  // Down.
  uint32_t direction = 0;
  if (command & Command::Up) {
    direction = Command::Up;
  } else if (command & Command::Down) {
    direction = Command::Down;
  } else if (command & Command::Left) {
    direction = Command::Left;
  } else if (command & Command::Right) {
    direction = Command::Right;
  }
  if (direction == 0) return;
  uint32_t now = PlatformTickCount();
  // Only the same direction is held back within the repeat time; a different one acts at once. The
  // tick is stored for accepted moves only, so ignored ones don't extend the wait.
  bool repeat = direction == world.lastNavDirection[player] &&
                static_cast<uint32_t>(now - world.lastNavTick[player]) < NavigationRepeatMs;
  if (repeat) return;
  world.lastNavDirection[player] = direction;
  world.lastNavTick[player] = now;
  int32_t next = NavigateRing(state, direction);
  if (next >= 0 && next != state.slot) {
    state.slot = next;
    PlayCursorSound(player);
  }
}

// Returns the palette and closes the ring, or returns -1 and leaves it open when the slot can't be
// had.
int32_t Confirm(PickerWorld& world, PickerState& state, int32_t player) {
  // A palette the other player has just taken is refused.
  RecomputeSlotMasks(state, world.taken);
  if (!SlotSelectable(state, state.slot)) return -1;
  // With twelve slots a page, slot 5 of page 2 is palette 29.
  int32_t palette = state.page * SlotsPerPage + state.slot;
  for (TakenPalette& taken : world.taken) {
    if (taken.used == 0) {
      taken = TakenPalette{1, player, state.character, palette};
      break;
    }
  }
  // Only palettes of the first page have a bit in the host's used mask; the test also keeps the
  // shift within the word.
  if (palette < SlotsPerPage) {
    uint32_t record = HostCharacter(state.character);
    if (record != 0) {
      volatile uint32_t* used = reinterpret_cast<volatile uint32_t*>(record + CharacterField::UsedMask);
      *used = *used | (1u << palette);
    }
  }
  state.open = 0;
  return palette;
}

int32_t OpenPath(PickerWorld& world, PickerState& state, uint32_t buttons, int32_t owner, int32_t player) {
  uint32_t current = owner == player ? buttons : 0;
  // Only presses that were up on the previous call remain: held 0011 and current 0110 leave 0100.
  uint32_t newly = current & ~state.heldButtons;
  state.heldButtons = current;
  uint32_t command = DecodeHostButtons(newly);

  // The keyboard belongs to player 0's picker while it is open, else to player 1's.
  if (player == 0 || world.states[0].open == 0) {
    command |= world.keyboard.edges;
    // Clearing the edges makes each key press act once, for one picker.
    world.keyboard.edges = 0;
  }
  if (state.confirmLock != 0) {
    // Confirm is dropped even in the call that sees the release, so the next call is the earliest
    // that can confirm.
    if ((current & ConfirmLockButtons) == 0) state.confirmLock = 0;
    command &= ~Command::Confirm;
  }
  // Cancel beats everything else in the same call. Its -1 equals the "still choosing" answer; only
  // state.open tells them apart.
  if (command & Command::Cancel) {
    state.open = 0;
    return -1;
  }
  if ((command & (Command::PageBack | Command::PageForward)) != 0 && state.library.pageCount > 1) {
    TurnPage(world, state, command, player);
  }
  // Runs after the page turn and before Confirm, so a confirm in the same call takes the slot just
  // moved to.
  MoveCursor(world, state, command, player);
  if ((command & Command::Confirm) == 0) return -1;
  return Confirm(world, state, player);
}

}  // namespace

uint32_t DecodeHostButtons(uint32_t newly) {
  uint32_t command = 0;
  if (newly & HostButton::Up) command |= Command::Up;
  if (newly & HostButton::Right) command |= Command::Right;
  if (newly & HostButton::Down) command |= Command::Down;
  if (newly & HostButton::Left) command |= Command::Left;
  if (newly & HostButton::Attack) command |= Command::Confirm;
  if (newly & HostButton::Cancel) command |= Command::Cancel;
  if (newly & HostButton::PageBack) command |= Command::PageBack;
  if (newly & HostButton::PageForward) command |= Command::PageForward;
  return command;
}

int32_t SelectPalette(PickerWorld& world, PaletteScratch& scratch, uint32_t buttons, int32_t owner, int32_t* column,
                      int32_t* row, int32_t player) {
  // The cast turns a negative player into a huge number, so one comparison keeps the two-entry
  // arrays from being indexed out of range.
  if (static_cast<uint32_t>(player) > 1) return CallHostSelect(buttons, owner, column, row, player);
  PickerState& state = world.states[player];
  if (state.open == 0) return ClosedPath(world, scratch, state, buttons, owner, column, row, player);
  return OpenPath(world, state, buttons, owner, player);
}

void RecomputeSlotMasks(PickerState& state, const TakenPalette (&taken)[TakenPaletteCount]) {
  uint32_t record = HostCharacter(state.character);
  // Without a character record the previous mask is kept.
  if (record != 0) state.hostPresentMask = RecordWord(record, CharacterField::PresentMask) & AllSlotsMask;

  const uint32_t bits = PageSlots(state.library, state.page, state.hostPresentMask);
  uint32_t selectable = bits;
  for (const TakenPalette& t : taken) {
    if (t.used == 0 || t.character != state.character) continue;
    // Palette 29 gives 5 on page 2 and clears that bit; on page 1 it gives 17 and is ignored.
    int32_t k = t.palette - state.page * SlotsPerPage;
    if (k >= 0 && k < SlotsPerPage) selectable &= ~(1u << k);
  }
  state.availableMask = bits;
  state.selectableMask = selectable;
}

int32_t FirstSelectableSlot(const PickerState& state) {
  for (int32_t k = 0; k < SlotsPerPage; ++k) {
    if (SlotSelectable(state, k)) return k;
  }
  return -1;
}

// Stays silent if any host record it needs is unreadable or unset.
void PlayCursorSound(int32_t player) {
  uint32_t main = HostWord(HostAddress::MainObject);
  uint32_t layout = HostWord(HostAddress::SelectLayout);
  if (!IsReadable(main, MainField::SoundSpan) || !IsReadable(layout, LayoutField::SoundSpan)) return;
  uint32_t context = RecordWord(main, MainField::SoundContext);
  if (context == 0) return;
  int32_t group = RecordInt(layout, LayoutField::SoundGroup + 4 * player);
  if (group < 0) return;
  uint32_t number = RecordWord(layout, LayoutField::SoundNumber + 4 * player);
  CallHostSound(context, group, number);
}

// Leaves page, slot and masks stale, since ClosedPath sets them afresh before a ring is used
// again.
void ResetAllPickers(PickerWorld& world) {
  world.states[0].open = 0;
  world.states[1].open = 0;
  world.keyboard.edges = 0;
  world.keyboard.held = 0;
  world.lastNavTick[0] = 0;
  world.lastNavTick[1] = 0;
  for (TakenPalette& taken : world.taken) taken.used = 0;
}
