// The per-player ring picker: its state, the select hook that opens, drives
// and closes it, directional navigation, ring placement and keyboard input.
//
// All its state is one PickerWorld, handed to each operation by its owner
// (the plug-in's one state record; a test's own), zero at load. Everything
// here runs on the host's select-screen thread, one call at a time; there
// are no locks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "clockface/clockface.h"
#include "host/host.h"
#include "palettes/palettes.h"
#include "keys/key_settings.h"

// CommandBits: what a player asks of an open picker.
namespace Command {
constexpr uint32_t Up = 0x01;
constexpr uint32_t Right = 0x02;
constexpr uint32_t Down = 0x04;
constexpr uint32_t Left = 0x08;
constexpr uint32_t Confirm = 0x10;
constexpr uint32_t Cancel = 0x20;
constexpr uint32_t PageBack = 0x40;
constexpr uint32_t PageForward = 0x80;
}  // namespace Command

constexpr int TakenPaletteCount = 16;
constexpr int CellPositionCount = 96;

// Held, these host buttons keep the confirm lock of a freshly opened picker.
constexpr uint32_t ConfirmLockButtons = HostButton::Attack | HostButton::Cancel | HostButton::PageBack |
                                        HostButton::PageForward | HostButton::LockOnly;
// A repeated direction is acted on again only after this many milliseconds.
constexpr uint32_t NavigationRepeatMs = 90;

// Ring centre and size a picker gets when the host layout says nothing better,
// in game-screen pixels.
constexpr int32_t DefaultRingX = 160;
constexpr int32_t DefaultRingY = 120;
constexpr int32_t DefaultRingSize = 14;

struct PickerState {
  int32_t open;              // 0/1
  int32_t slot;              // cursor slot 0-11 on the current page
  int32_t character;         // host character index offered
  int32_t confirmLock;       // set at opening; confirm ignored while set
  uint32_t heldButtons;      // host buttons of the previous open-path call; all after opening
  uint32_t availableMask;    // bit k: palette at slot k of this page exists
  uint32_t selectableMask;   // availableMask without palettes taken for this character
  uint32_t hostPresentMask;  // copy of the host record's present mask (palettes 0-11)
  int32_t page;              // 0 .. library.pageCount - 1
  PaletteLibrary library;    // the character's palettes, as the last load found them
  int32_t ringX, ringY;      // ring centre, game-screen pixels
  int32_t ringSize;          // base size, game-screen pixels
};

struct TakenPalette {
  int32_t used;
  int32_t player;
  int32_t character;
  int32_t palette;  // 0-95
};

struct CellPosition {
  uint32_t key;
  float x;  // as the host passed it, bit for bit
  float y;
};

// The keyboard as the picker reads it.
struct KeyboardState {
  uint32_t edges;         // CommandBits pressed on the keyboard, not yet consumed
  uint32_t held;          // CommandBits whose keys were down at the last poll
  KeySettings settings;   // the keys of each command, when settingsRead
  int32_t settingsRead;   // 1 once a settings file was applied
};

// Where the host last placed each cell's graphic (first CellPositionCount keys).
struct PlacementMemory {
  CellPosition positions[CellPositionCount];
  int32_t used;
};

// Everything the picker keeps between two calls from the host.
struct PickerWorld {
  PickerState states[2];  // indexed by player number 0 or 1
  TakenPalette taken[TakenPaletteCount];
  KeyboardState keyboard;
  uint32_t lastNavTick[2];
  uint32_t lastNavDirection[2];
  // Milliseconds the select hook spent loading palette libraries since the
  // last frame: the frame hook takes them off the idle gap and clears them,
  // so the plug-in's own slowness never looks like the host leaving the screen.
  uint32_t loadTicks;
  PlacementMemory placements;
};

// --- select hook and its helpers ------------------------------------------

// What the select hook answers the host's select routine's call with, for
// the picker world and the palette scratch of its loads. Returns -1 while
// nothing is chosen, 0-95 for a confirmed palette, or the host routine's own
// result where the call passes through.
int32_t SelectPalette(PickerWorld& world, PaletteScratch& scratch, uint32_t buttons, int32_t owner, int32_t* column,
                      int32_t* row, int32_t player);

// Maps newly pressed host button bits to CommandBits.
uint32_t DecodeHostButtons(uint32_t newlyPressed);

void RecomputeSlotMasks(PickerState& state, const TakenPalette (&taken)[TakenPaletteCount]);
int32_t FirstSelectableSlot(const PickerState& state);
void PlayCursorSound(int32_t player);
void ResetAllPickers(PickerWorld& world);

// --- navigation -------------------------------------------------------------

// The slot a direction command moves the cursor to: the nearest selectable
// slot ahead on the screen, else the next one around the ring; never the
// current slot; -1 when no other slot is selectable.
int32_t NavigateRing(const PickerState& state, uint32_t direction);

// --- ring placement ---------------------------------------------------------

// What the placement hook does with the host placement routine's call:
// remembers the latest position of every key (first CellPositionCount keys),
// then forwards all six words.
uint32_t RememberPlacement(PlacementMemory& memory, uint32_t key, uint32_t word, uint32_t x, uint32_t y, uint32_t f5,
                           uint32_t f6);

// Centres and sizes an opening picker's ring on its grid cell. `cell` is the
// cell's address, known readable; column and row are non-negative.
void PlaceRing(const PlacementMemory& memory, PickerState& state, uint32_t cell, int32_t column, int32_t row);

// Truncates a float to int32 toward zero; NaN, infinities and values outside
// the 32-bit range give INT32_MIN.
int32_t TruncateToInt32(float value);

// --- keyboard ---------------------------------------------------------------

// The player's keyboard settings (the text of palring.ini, read once by the
// plug-in's entry point): today's map with every usable line applied.
void UseKeySettings(KeyboardState& keyboard, const uint8_t* text, uint32_t length);
// Samples the key map once and adds newly pressed commands to the edges.
void PollKeyboard(KeyboardState& keyboard);

static_assert(sizeof(TakenPalette) == 16 && sizeof(CellPosition) == 12, "record sizes");
