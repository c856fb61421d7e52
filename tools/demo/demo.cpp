// palring-demo: a small stand-in for the game's two-player select screen,
// with the plug-in loaded into it. The game's code at the plug-in's patch
// sites is in this executable's image (host_image.S); its records, bitmaps
// and routines are here.
//
//   palring-demo [--chars DIR] [--out DIR]   scripted session, PNG screenshots (default)
//   palring-demo --press "2:left 2:a" [--out DIR]
//                                            presses those buttons in turn (player 1 or 2:
//                                            up, down, left, right, a, b, c, cancel, pageback,
//                                            pageforward), then writes the screen as pressed.png
//   palring-demo --window [--chars DIR] [--actual-size]
//                                            the same screen in a window, played with the
//                                            keyboard; --actual-size shows it 1:1, not 1.5:1
//   palring-demo --make-samples DIR          writes the sample characters
//   palring-demo --expect-patched            does not load the plug-in; exits 0 when all
//                                            nine sites were changed (by a launcher)
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "host/host.h"
#include "overlay/overlay.h"
#include "palettes/palettes.h"
#include "picker/picker.h"
#include "tools/demo/samples.h"
#include "tools/demo/screen.h"

// The call sites and host routines of host_image.S.
extern "C" {
int32_t __cdecl DemoSelectSite(uint32_t buttons, int32_t owner, int32_t* column, int32_t* row, int32_t player);
uint32_t __cdecl DemoPlacementSite(uint32_t key, uint32_t word, float x, float y, float sx, float sy);
uint32_t __cdecl DemoFrameSite();
int32_t __cdecl DemoPaletteSite1(int32_t index);
int32_t __cdecl DemoPaletteLimitSite(int32_t index);
}
using ResetSiteFn = void(__attribute__((thiscall))*)(void*);
extern "C" uint8_t DemoResetSite[];

namespace {

// Game screen 320 x 240, drawn at twice that size.
constexpr int32_t GameWidth = 320, GameHeight = 240, Zoom = 2;
constexpr int32_t BitmapWidth = GameWidth * Zoom, BitmapHeight = GameHeight * Zoom;
constexpr int32_t Columns = 4, Rows = 2;
constexpr int32_t CellSize = 40, CellGap = 12, OriginX = 62, OriginY = 62;

// Host buttons.
constexpr uint32_t Up = 0x001, Right = 0x002, Down = 0x004, Left = 0x008, A = 0x010, B = 0x020, C = 0x040,
                   Cancel = 0x080, PageBack = 0x100, PageForward = 0x200;

struct Player {
  int32_t column, row;
  uint32_t previous;        // the game's own edge detection
  int32_t chosenCharacter;  // -1: none yet
  int32_t chosenPalette;    // 0-95
};

struct Game {
  std::string chars;
  uint8_t* main;
  uint8_t* characters;
  uint8_t* grid;
  uint8_t* layout;
  uint8_t* surface;
  uint8_t* bitmapRecord;
  uint8_t* driver;
  uint16_t* pixels;
  Player players[2];
  int sounds;
  int frames;
  int lastHostPalette;
  bool window;
  HWND hwnd;
  std::vector<uint16_t> capture;        // the last presented frame
  std::vector<uint16_t> beforeOverlay;  // that frame as the game drew it, before the plug-in painted
} G;

uint32_t& Word(uint8_t* record, uint32_t offset) { return *reinterpret_cast<uint32_t*>(record + offset); }
uint32_t Addr(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }
void SetGlobal(uint32_t address, uint32_t value) { *reinterpret_cast<volatile uint32_t*>(address) = value; }

uint8_t* Block(uint32_t size) {
  return static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

int32_t CharacterAt(int32_t column, int32_t row) {
  return static_cast<int32_t>(Word(G.grid, static_cast<uint32_t>((row * Columns + column) * 1080)));
}

// --- the game's routines, reached from host_image.S --------------------------

extern "C" int32_t __cdecl DemoSelectRoutine(uint32_t buttons, int32_t owner, int32_t* column, int32_t* row,
                                             int32_t player) asm("_DemoSelectRoutine");
extern "C" int32_t __cdecl DemoSelectRoutine(uint32_t buttons, int32_t owner, int32_t* column, int32_t* row,
                                             int32_t player) {
  Player& p = G.players[player & 1];
  const uint32_t held = owner == player ? buttons : 0;
  const uint32_t newly = held & ~p.previous;
  p.previous = held;
  if (newly & Left) *column = (*column + Columns - 1) % Columns;
  if (newly & Right) *column = (*column + 1) % Columns;
  if (newly & Up) *row = (*row + Rows - 1) % Rows;
  if (newly & Down) *row = (*row + 1) % Rows;
  if (CharacterAt(*column, *row) < 0) return -1;
  // The three attack buttons choose the game's palettes 1, 2 and 3.
  if (newly & A) return 0;
  if (newly & B) return 1;
  if (newly & C) return 2;
  return -1;
}

extern "C" uint32_t __cdecl DemoPlacementRoutine(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) asm(
    "_DemoPlacementRoutine");
extern "C" uint32_t __cdecl DemoPlacementRoutine(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
  return 0;
}

extern "C" void __cdecl DemoPaletteRoutine(int32_t index) asm("_DemoPaletteRoutine");
extern "C" void __cdecl DemoPaletteRoutine(int32_t index) { G.lastHostPalette = index; }

extern "C" void __attribute__((thiscall)) DemoResetRoutine(void*) asm("_DemoResetRoutine");
extern "C" void __attribute__((thiscall)) DemoResetRoutine(void*) {
  for (Player& p : G.players) p.chosenCharacter = -1;
}

extern "C" void __cdecl DemoSoundRoutine(uint32_t, int32_t, uint32_t, uint32_t) asm("_DemoSoundRoutine");
extern "C" void __cdecl DemoSoundRoutine(uint32_t, int32_t, uint32_t, uint32_t) { ++G.sounds; }

extern "C" uint32_t __cdecl DemoSurfaceLookup(uint32_t handle, uint32_t) asm("_DemoSurfaceLookup");
extern "C" uint32_t __cdecl DemoSurfaceLookup(uint32_t handle, uint32_t) {
  return handle >= 1 && handle <= 3 ? Addr(G.surface) : 0;
}

void Present();
extern "C" uint32_t __cdecl DemoFrameRoutine() asm("_DemoFrameRoutine");
extern "C" uint32_t __cdecl DemoFrameRoutine() {
  Present();
  return static_cast<uint32_t>(++G.frames);
}

// --- the game's records --------------------------------------------------------

void SetString(uint8_t* at, const std::string& text, uint32_t room) {
  std::memset(at, 0, room);
  std::memcpy(at, text.data(), text.size() < room - 1 ? text.size() : room - 1);
}

void BuildGame() {
  G.main = Block(0xc000);
  G.characters = Block(SampleCount * 0xe30);
  G.grid = Block(Columns * Rows * 1080);
  G.layout = Block(4096);
  G.surface = Block(4096);
  G.driver = Block(4096);
  G.bitmapRecord = Block(0x40 + 4 * BitmapHeight);
  G.pixels = reinterpret_cast<uint16_t*>(Block(BitmapWidth * BitmapHeight * 2));

  Word(G.main, MainField::CharacterRecords) = Addr(G.characters);
  Word(G.main, MainField::CharacterCount) = SampleCount;
  Word(G.main, MainField::SoundContext) = 1;
  Word(G.main, MainField::SurfaceA) = 1;
  Word(G.main, MainField::SurfaceB) = 2;
  Word(G.main, MainField::SurfaceC) = 3;
  for (int s = 0; s < SampleCount; ++s) {
    uint8_t* record = G.characters + s * 0xe30;
    Word(record, CharacterField::PresentMask) = Samples[s].hostPresentMask;
    SetString(record + CharacterField::Directory, *Samples[s].folder ? G.chars + "/" + Samples[s].folder : "", 0x200);
    SetString(record + CharacterField::DefinitionFile, Samples[s].definition, 0x200);
  }
  for (int32_t i = 0; i < Columns * Rows; ++i) {
    Word(G.grid, static_cast<uint32_t>(i * 1080)) = static_cast<uint32_t>(i < SampleCount ? i : -1);
    Word(G.grid, static_cast<uint32_t>(i * 1080) + GridField::PlacementKey) = 0x100 + static_cast<uint32_t>(i);
  }
  Word(G.layout, LayoutField::OriginX) = OriginX;
  Word(G.layout, LayoutField::OriginY) = OriginY;
  Word(G.layout, LayoutField::Spacing) = CellGap;
  Word(G.layout, LayoutField::CellWidth) = CellSize;
  Word(G.layout, LayoutField::CellHeight) = CellSize;
  Word(G.layout, LayoutField::SoundGroup) = 1;
  Word(G.layout, LayoutField::SoundGroup + 4) = 1;

  Word(G.surface, SurfaceField::ObjectDepth) = 16;
  Word(G.surface, SurfaceField::ObjectBitmap) = Addr(G.bitmapRecord);
  Word(G.driver, 0) = 16;
  Word(G.bitmapRecord, SurfaceField::BitmapWidth) = BitmapWidth;
  Word(G.bitmapRecord, SurfaceField::BitmapHeight) = BitmapHeight;
  Word(G.bitmapRecord, SurfaceField::BitmapDriver) = Addr(G.driver);
  for (int32_t y = 0; y < BitmapHeight; ++y) {
    Word(G.bitmapRecord, SurfaceField::BitmapRows + 4 * static_cast<uint32_t>(y)) = Addr(G.pixels + y * BitmapWidth);
  }

  SetGlobal(HostAddress::GridColumns, Columns);
  SetGlobal(HostAddress::GridCells, Addr(G.grid));
  SetGlobal(HostAddress::SelectLayout, Addr(G.layout));
  SetGlobal(HostAddress::MainObject, Addr(G.main));
  SetGlobal(HostAddress::GameWidth, GameWidth);
  SetGlobal(HostAddress::GameHeight, GameHeight);

  G.players[0] = Player{0, 0, 0, -1, 0};
  G.players[1] = Player{3, 0, 0, -1, 0};
}

// --- drawing the select screen -------------------------------------------------

// The colours a character shows in palette `index` (0-95): the generated
// palette file's two vivid entries, or the game's fixed colours.
void PortraitColours(int32_t character, int32_t index, uint16_t* body, uint16_t* trim) {
  if (*Samples[character].folder == 0) {
    const uint16_t fixed[3][2] = {{Rgb(200, 200, 200), Rgb(90, 90, 90)},
                                  {Rgb(230, 190, 60), Rgb(120, 60, 20)},
                                  {Rgb(90, 160, 230), Rgb(30, 60, 120)}};
    *body = fixed[index % 3][0], *trim = fixed[index % 3][1];
    return;
  }
  const std::string p = SamplePalette(character, index + 1);
  auto at = [&](int i) {
    return Rgb(static_cast<uint8_t>(p[3 * i]), static_cast<uint8_t>(p[3 * i + 1]), static_cast<uint8_t>(p[3 * i + 2]));
  };
  *body = at(200), *trim = at(120);
}

void DrawPortrait(int32_t x, int32_t y, int32_t size, int32_t character, int32_t palette) {
  uint16_t body, trim;
  PortraitColours(character, palette, &body, &trim);
  const int32_t w = BitmapWidth, h = BitmapHeight;
  FillRect(G.pixels, w, h, x, y, size, size, Rgb(24, 24, 40));
  // A simple figure: head, shoulders and a sash in the palette's two colours.
  FillRect(G.pixels, w, h, x + size * 3 / 8, y + size / 8, size / 4, size / 4, trim);
  FillRect(G.pixels, w, h, x + size / 4, y + size * 3 / 8, size / 2, size / 2, body);
  FillRect(G.pixels, w, h, x + size / 4, y + size * 9 / 16, size / 2, size / 10, trim);
}

void DrawScreen() {
  const int32_t w = BitmapWidth, h = BitmapHeight;
  for (int32_t y = 0; y < h; ++y) FillRect(G.pixels, w, h, 0, y, w, 1, Rgb(16, 20 + y / 12, 48 + y / 8));
  PutText(G.pixels, w, h, 20, 16, "CHARACTER SELECT", 3, Rgb(255, 230, 120));
  PutText(G.pixels, w, h, 20, 40, "PALETTE RING DEMO", 2, Rgb(160, 170, 200));
  for (int32_t row = 0; row < Rows; ++row) {
    for (int32_t column = 0; column < Columns; ++column) {
      const int32_t x = (OriginX + column * (CellSize + CellGap)) * Zoom, y = (OriginY + row * (CellSize + CellGap)) * Zoom;
      const int32_t character = CharacterAt(column, row);
      if (character < 0) {
        FillRect(G.pixels, w, h, x, y, CellSize * Zoom, CellSize * Zoom, Rgb(40, 40, 56));
        continue;
      }
      DrawPortrait(x, y, CellSize * Zoom, character, 0);
      PutText(G.pixels, w, h, x + 2, y + CellSize * Zoom - 12, Samples[character].name, 2, Rgb(230, 230, 230));
    }
  }
  const uint16_t playerColour[2] = {Rgb(255, 40, 40), Rgb(60, 110, 255)};
  for (int p = 0; p < 2; ++p) {
    const Player& pl = G.players[p];
    const int32_t x = (OriginX + pl.column * (CellSize + CellGap)) * Zoom,
                  y = (OriginY + pl.row * (CellSize + CellGap)) * Zoom;
    const int32_t inset = p * 4;
    FrameRect(G.pixels, w, h, x - 6 + inset, y - 6 + inset, CellSize * Zoom + 12 - 2 * inset,
              CellSize * Zoom + 12 - 2 * inset, 3, playerColour[p]);
    // The panel below: the choice so far.
    const int32_t px = 20 + p * 320, py = 380;
    FillRect(G.pixels, w, h, px, py, 280, 84, Rgb(10, 10, 24));
    FrameRect(G.pixels, w, h, px, py, 280, 84, 2, playerColour[p]);
    PutText(G.pixels, w, h, px + 8, py + 8, p == 0 ? "P1" : "P2", 3, playerColour[p]);
    if (pl.chosenCharacter >= 0) {
      DrawPortrait(px + 8, py + 30, 48, pl.chosenCharacter, pl.chosenPalette);
      PutText(G.pixels, w, h, px + 70, py + 36, Samples[pl.chosenCharacter].name, 2, Rgb(230, 230, 230));
      PutText(G.pixels, w, h, px + 70, py + 56, "PALETTE " + std::to_string(pl.chosenPalette + 1), 2,
               Rgb(255, 230, 120));
    } else {
      PutText(G.pixels, w, h, px + 70, py + 36, "-", 2, Rgb(150, 150, 170));
    }
  }
}

// --- one frame of the game --------------------------------------------------------

uint32_t Buttons[2];

void RunFrame() {
  for (int32_t p = 0; p < 2; ++p) {
    Player& pl = G.players[p];
    const int32_t result = DemoSelectSite(Buttons[p], p, &pl.column, &pl.row, p);
    if (result >= 0 && DemoPaletteLimitSite(result)) {
      // The game loads the chosen palette (the plug-in keeps indices of 12
      // and up away from that routine) and shows the choice.
      DemoPaletteSite1(result);
      pl.chosenCharacter = CharacterAt(pl.column, pl.row);
      pl.chosenPalette = result;
    }
  }
  for (int32_t i = 0; i < Columns * Rows; ++i) {
    const float x = static_cast<float>(OriginX + (i % Columns) * (CellSize + CellGap));
    const float y = static_cast<float>(OriginY + (i / Columns) * (CellSize + CellGap));
    DemoPlacementSite(0x100 + static_cast<uint32_t>(i), 0, x, y, 1.0f, 1.0f);
  }
  DrawScreen();
  G.beforeOverlay.assign(G.pixels, G.pixels + BitmapWidth * BitmapHeight);
  DemoFrameSite();  // the plug-in paints its rings, then the game presents
}

// --- headless session -------------------------------------------------------------

struct Shot {
  std::string file, caption;
  std::vector<uint16_t> pixels;         // as presented
  std::vector<uint16_t> beforeOverlay;  // as the game drew it
  Player players[2];
};
std::vector<Shot> Shots;

void Present() {
  G.capture.assign(G.pixels, G.pixels + BitmapWidth * BitmapHeight);
  if (G.window && G.hwnd) InvalidateRect(G.hwnd, nullptr, FALSE);
}

void Frames(int n) {
  for (int i = 0; i < n; ++i) {
    RunFrame();
    Sleep(G.window ? 16 : 1);
  }
}

// Presses buttons for one frame and lets go for one.
void Press(int player, uint32_t buttons) {
  Buttons[player] = buttons;
  Frames(1);
  const DWORD pressed = GetTickCount();  // the plug-in read its clock before this
  Buttons[player] = 0;
  Frames(1);
  // The picker takes the same direction again only 90 ms after it last did,
  // by its own clock: wait for that clock, however long the frames took.
  while (GetTickCount() - pressed < 90) Sleep(10);
}

void Shoot(const std::string& caption) {
  char name[32];
  std::snprintf(name, sizeof name, "step%02d.png", static_cast<int>(Shots.size()) + 1);
  Shots.push_back(Shot{name, caption, G.capture, G.beforeOverlay, {G.players[0], G.players[1]}});
  std::printf("  %-11s %s\n", name, caption.c_str());
}

// --- what each caption claims, checked against what the game sees ------------
//
// The game sees the choices its select routine reported and the pixels the
// plug-in painted into its bitmap. A step holds when the choices are the
// claimed ones and the bitmap is, pixel for pixel, the game's own drawing with
// exactly the claimed rings painted over it: the plug-in's painter, linked
// here, paints the claimed rings (ring, page, cursor, dark taken palettes)
// from the same character files for the comparison.

enum SampleIndex : int32_t { Twelve = 0, Gaps = 1, Full = 2, Plain = 3, NoCharacter = -1 };

struct RingClaim {
  int32_t character;  // NoCharacter: the ring is closed
  int32_t page;       // 0-based
  int32_t slot;       // cursor slot
  // 0: the other player's choice made since this ring last acted is not
  // shown dark yet (a ring sees it at its next page turn, opening or confirm)
  int32_t showsTaken = 1;
};
constexpr RingClaim Closed{NoCharacter, 0, 0};

struct ChoiceClaim {
  int32_t character;  // NoCharacter: none reported
  int32_t palette;    // 0-95
};
constexpr ChoiceClaim NoChoice{NoCharacter, -1};

struct StepClaim {
  int32_t over[2];  // the character under each player's cursor
  RingClaim ring[2];
  ChoiceClaim choice[2];
};

const char* const PlayerName[2] = {"P1", "P2"};

std::string CharacterName(int32_t character) { return character >= 0 ? Samples[character].name : "-"; }

// The ring the plug-in would paint for `player` with this claim, from the
// same character records and files, ring placement and taken palettes.
PickerState ClaimedPicker(int32_t player, const RingClaim& ring, const StepClaim& claim, const Shot& shot) {
  PickerState state{};
  state.open = 1;
  state.character = ring.character;
  state.ringX = DefaultRingX, state.ringY = DefaultRingY, state.ringSize = DefaultRingSize;
  const Player& p = shot.players[player];
  const uint32_t cell = Addr(G.grid) + static_cast<uint32_t>((p.row * Columns + p.column) * 1080);
  PlaceRing(state, cell, p.column, p.row);
  LoadPaletteLibrary(state, ring.character);
  // A choice stands, and is taken from the other player, while its picker is
  // closed; opening again gives it up.
  for (TakenPalette& t : TakenPalettes) t.used = 0;
  for (int32_t q = 0; q < 2 && ring.showsTaken; ++q) {
    if (claim.choice[q].character >= 0 && claim.ring[q].character < 0) {
      TakenPalettes[q] = TakenPalette{1, q, claim.choice[q].character, claim.choice[q].palette};
    }
  }
  state.page = ring.page;
  state.slot = ring.slot;
  RecomputeSlotMasks(state);
  return state;
}

// How many pixels of the presented frame differ from the game's drawing with
// the given rings painted over it (player 0 first, as the plug-in paints).
int32_t DifferingPixels(const PickerState* rings[2], const Shot& shot) {
  static std::vector<uint16_t> expected;
  expected = shot.beforeOverlay;
  std::vector<uint16_t*> rows(BitmapHeight);
  for (int32_t y = 0; y < BitmapHeight; ++y) rows[y] = &expected[size_t(y) * BitmapWidth];
  const SurfaceView view{rows.data(), BitmapWidth, BitmapHeight, 16};
  for (int32_t player = 0; player < 2; ++player) {
    if (rings[player] != nullptr) PaintRing(view, *rings[player], player, GameWidth, GameHeight);
  }
  int32_t differing = 0;
  for (size_t i = 0; i < expected.size(); ++i) differing += expected[i] != shot.pixels[i];
  return differing;
}

std::string Describe(const RingClaim& ring) {
  if (ring.character < 0) return "no ring";
  return "the ring of " + CharacterName(ring.character) + " on page " + std::to_string(ring.page + 1) +
         " with the cursor on palette " + std::to_string(ring.page * 12 + ring.slot + 1);
}

// Empty when the step holds; else what did not.
std::string CheckStep(const StepClaim& claim, const Shot& shot) {
  for (int32_t player = 0; player < 2; ++player) {
    const Player& p = shot.players[player];
    const int32_t over = CharacterAt(p.column, p.row);
    if (over != claim.over[player]) {
      return std::string(PlayerName[player]) + "'s cursor is on " + CharacterName(over) + ", not on " +
             CharacterName(claim.over[player]);
    }
    const ChoiceClaim& want = claim.choice[player];
    if (p.chosenCharacter != want.character || (want.character >= 0 && p.chosenPalette != want.palette)) {
      return std::string(PlayerName[player]) + " has " +
             (p.chosenCharacter >= 0 ? CharacterName(p.chosenCharacter) + " palette " + std::to_string(p.chosenPalette + 1)
                                     : std::string("no choice")) +
             ", not " +
             (want.character >= 0 ? CharacterName(want.character) + " palette " + std::to_string(want.palette + 1)
                                  : std::string("no choice"));
    }
  }
  PickerState states[2];
  const PickerState* rings[2] = {nullptr, nullptr};
  for (int32_t player = 0; player < 2; ++player) {
    if (claim.ring[player].character >= 0) {
      states[player] = ClaimedPicker(player, claim.ring[player], claim, shot);
      rings[player] = &states[player];
    }
  }
  const int32_t differing = DifferingPixels(rings, shot);
  if (differing == 0) return "";
  // Say which ring is off, and what the screen shows instead when it is
  // another page or cursor, or no ring at all.
  for (int32_t player = 0; player < 2; ++player) {
    const RingClaim& ring = claim.ring[player];
    const PickerState* saved = rings[player];
    std::string shown;
    rings[player] = nullptr;
    if (ring.character >= 0 && DifferingPixels(rings, shot) == 0) shown = "no ring";
    const int32_t character = ring.character >= 0 ? ring.character : claim.over[player];
    PickerState other = ClaimedPicker(player, RingClaim{character, 0, 0}, claim, shot);
    for (int32_t page = 0; shown.empty() && character >= 0 && page < other.pageCount; ++page) {
      for (int32_t slot = 0; shown.empty() && slot < SlotsPerPage; ++slot) {
        PickerState candidate = ClaimedPicker(player, RingClaim{character, page, slot}, claim, shot);
        rings[player] = &candidate;
        if (DifferingPixels(rings, shot) == 0) shown = Describe(RingClaim{character, page, slot});
      }
    }
    rings[player] = saved;
    if (!shown.empty()) {
      return std::string(PlayerName[player]) + ": expected " + Describe(ring) + ", the screen shows " + shown;
    }
  }
  return std::to_string(differing) + " pixels differ from the game's screen with " + Describe(claim.ring[0]) +
         " for P1 and " + Describe(claim.ring[1]) + " for P2";
}

int RunSession(const std::string& out) {
  CreateDirectoryA(out.c_str(), nullptr);
  // Each step: the presses, then the screenshot and what its caption claims.
  // The claims are checked once the session is over: checking reads files
  // and paints, and that time between frames must not become the game's.
  std::vector<StepClaim> claims;
  auto step = [&](const std::string& caption, const StepClaim& claim) {
    Shoot(caption);
    claims.push_back(claim);
  };
  Frames(2);
  step("the select screen: two players, four characters", {{Twelve, Plain}, {Closed, Closed}, {NoChoice, NoChoice}});
  Press(0, Right); Press(0, Right); Press(1, Left); Press(1, Left);
  step("P1 on FULL (96 palettes), P2 on GAPS", {{Full, Gaps}, {Closed, Closed}, {NoChoice, NoChoice}});
  Press(0, A); Frames(1);
  step("P1 confirms FULL: the ring opens on page 1 of 8 at palette 1",
       {{Full, Gaps}, {{Full, 0, 0}, Closed}, {NoChoice, NoChoice}});
  Press(0, Right); Press(0, Right); Press(0, Down);
  step("P1 moves around the ring", {{Full, Gaps}, {{Full, 0, 3}, Closed}, {NoChoice, NoChoice}});
  Press(0, PageForward); Press(0, PageForward);
  step("P1 turns to page 3", {{Full, Gaps}, {{Full, 2, 3}, Closed}, {NoChoice, NoChoice}});
  Press(1, B); Frames(1);
  step("P2 opens GAPS at palette 2; host palette 8 and others are missing",
       {{Full, Gaps}, {{Full, 2, 3}, {Gaps, 0, 1}}, {NoChoice, NoChoice}});
  Press(1, PageForward);
  step("P2 page 2: only the palettes with files are offered",
       {{Full, Gaps}, {{Full, 2, 3}, {Gaps, 1, 1}}, {NoChoice, NoChoice}});
  Press(1, PageBack); Press(0, A);
  step("P1 takes a palette from page 3",
       {{Full, Gaps}, {Closed, {Gaps, 0, 1}}, {{Full, 27}, NoChoice}});
  Press(0, Left); Press(0, B); Frames(1);
  step("P1 opens GAPS too, also at palette 2 (its earlier choice is given up)",
       {{Gaps, Gaps}, {{Gaps, 0, 1}, {Gaps, 0, 1}}, {{Full, 27}, NoChoice}});
  Press(0, A);
  step("P1 takes palette 2 of GAPS", {{Gaps, Gaps}, {Closed, {Gaps, 0, 1, 0}}, {{Gaps, 1}, NoChoice}});
  Press(1, A);
  step("P2 tries palette 2 as well: refused and shown dark; P2's ring stays open",
       {{Gaps, Gaps}, {Closed, {Gaps, 0, 1}}, {{Gaps, 1}, NoChoice}});
  Press(1, Cancel);
  step("P2 cancels", {{Gaps, Gaps}, {Closed, Closed}, {{Gaps, 1}, NoChoice}});
  Press(1, A); Press(1, PageForward); Press(1, PageForward); Press(1, Right);
  step("P2 reopens GAPS and goes to page 3", {{Gaps, Gaps}, {Closed, {Gaps, 2, 5}}, {{Gaps, 1}, NoChoice}});
  Press(1, A); Frames(2);
  step("both players have chosen", {{Gaps, Gaps}, {Closed, Closed}, {{Gaps, 1}, {Gaps, 29}}});

  std::string failed;
  for (size_t i = 0; i < Shots.size() && failed.empty(); ++i) {
    const std::string why = CheckStep(claims[i], Shots[i]);
    if (!why.empty()) failed = "step " + std::to_string(i + 1) + " (" + Shots[i].file + "): " + why;
  }
  bool ok = true;
  for (const Shot& s : Shots) ok = ok && SavePng(out + "/" + s.file, s.pixels.data(), BitmapWidth, BitmapHeight, 1);
  // Contact sheet: every step at half size, numbered, three to a row.
  const int32_t columns = 3, tw = BitmapWidth / 2, th = BitmapHeight / 2, pad = 24;
  const int32_t rows = (static_cast<int32_t>(Shots.size()) + columns - 1) / columns;
  Canvas16 sheet;
  sheet.Resize(columns * (tw + 8) + 8, rows * (th + pad + 8) + 8);
  std::fill(sheet.pixels.begin(), sheet.pixels.end(), Rgb(30, 30, 30));
  for (size_t i = 0; i < Shots.size(); ++i) {
    const int32_t ox = 8 + static_cast<int32_t>(i % columns) * (tw + 8);
    const int32_t oy = 8 + static_cast<int32_t>(i / columns) * (th + pad + 8);
    for (int32_t y = 0; y < th; ++y) {
      for (int32_t x = 0; x < tw; ++x) sheet.Set(ox + x, oy + pad + y, Shots[i].pixels[size_t(2 * y) * BitmapWidth + 2 * x]);
    }
    PutText(sheet.pixels.data(), sheet.width, sheet.height, ox, oy + 4, std::to_string(i + 1), 3, Rgb(255, 230, 120));
  }
  ok = ok && SavePng(out + "/contact-sheet.png", sheet.pixels.data(), sheet.width, sheet.height, 1);
  std::printf("screenshots: %s (step01.png ... step%02d.png, contact-sheet.png)\n", out.c_str(),
              static_cast<int>(Shots.size()));
  std::printf("result: P1 %s palette %d, P2 %s palette %d\n",
              G.players[0].chosenCharacter >= 0 ? Samples[G.players[0].chosenCharacter].name : "-",
              G.players[0].chosenPalette + 1,
              G.players[1].chosenCharacter >= 0 ? Samples[G.players[1].chosenCharacter].name : "-",
              G.players[1].chosenPalette + 1);
  if (!ok) std::printf("!! the screenshots could not all be written\n");
  if (!failed.empty()) {
    std::printf("!! the session did not go as its captions say, first at %s\n", failed.c_str());
    return 1;
  }
  std::printf("checked: every step happened as its caption says\n");
  return ok ? 0 : 1;
}

// Presses the listed buttons in turn (none for an empty list), each as the
// scripted session does, and writes the screen after the last one: a still that the window test
// compares with what a real display shows after the same keys.
int RunPresses(const std::string& out, const std::string& list) {
  struct Name {
    const char* text;
    uint32_t button;
  };
  static const Name names[] = {{"up", Up},   {"down", Down}, {"left", Left},         {"right", Right},
                               {"a", A},     {"b", B},       {"c", C},               {"cancel", Cancel},
                               {"pageback", PageBack},       {"pageforward", PageForward}};
  CreateDirectoryA(out.c_str(), nullptr);
  Frames(2);
  size_t at = 0;
  while (at < list.size()) {
    const size_t end = std::min(list.find(' ', at), list.size());
    const std::string item = list.substr(at, end - at);
    at = end + 1;
    if (item.empty()) continue;
    const size_t colon = item.find(':');
    const int player = item[0] - '1';
    uint32_t button = 0;
    for (const Name& n : names) {
      if (colon == 1 && item.substr(2) == n.text) button = n.button;
    }
    if ((player != 0 && player != 1) || button == 0) {
      std::fprintf(stderr, "--press: '%s' is not PLAYER:BUTTON (1 or 2; up down left right a b c cancel pageback pageforward)\n",
                   item.c_str());
      return 2;
    }
    Press(player, button);
    Frames(1);
  }
  const std::string file = out + "/pressed.png";
  if (!SavePng(file, G.capture.data(), BitmapWidth, BitmapHeight, 1)) {
    std::fprintf(stderr, "cannot write %s\n", file.c_str());
    return 1;
  }
  std::printf("pressed: %s\n", file.c_str());
  return 0;
}

// --- window mode ------------------------------------------------------------------

bool KeyDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

uint32_t KeyboardButtons(int player) {
  struct Key {
    int vk;
    uint32_t button;
  };
  static const Key keys[2][12] = {
      {{VK_UP, Up}, {'W', Up}, {VK_RIGHT, Right}, {'D', Right}, {VK_DOWN, Down}, {'S', Down}, {VK_LEFT, Left},
       {'A', Left}, {VK_RETURN, A}, {VK_SPACE, B}, {VK_BACK, Cancel}, {'E', PageForward}},
      {{'I', Up}, {'L', Right}, {'K', Down}, {'J', Left}, {'U', A}, {'O', Cancel}, {'P', PageForward},
       {'Y', PageBack}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
  };
  if (GetForegroundWindow() != G.hwnd) return 0;
  uint32_t b = 0;
  for (const Key& k : keys[player]) {
    if (k.vk != 0 && KeyDown(k.vk)) b |= k.button;
  }
  if (player == 0 && KeyDown('Q')) b |= PageBack;
  return b;
}

LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    // 32-bit pixels for the screen: every display driver takes them.
    static std::vector<uint32_t> screen;
    screen.resize(G.capture.size());
    for (size_t i = 0; i < G.capture.size(); ++i) {
      const uint32_t p = G.capture[i], r = p >> 11, g = (p >> 5) & 63, b = p & 31;
      screen[i] = (r << 3 | r >> 2) << 16 | (g << 2 | g >> 4) << 8 | (b << 3 | b >> 2);
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = BitmapWidth;
    info.bmiHeader.biHeight = -BitmapHeight;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    RECT r;
    GetClientRect(hwnd, &r);
    if (!screen.empty()) {
      StretchDIBits(dc, 0, 0, r.right, r.bottom, 0, 0, BitmapWidth, BitmapHeight, screen.data(), &info, DIB_RGB_COLORS,
                    SRCCOPY);
    }
    EndPaint(hwnd, &ps);
    return 0;
  }
  if (message == WM_DESTROY) {
    PostQuitMessage(0);
    return 0;
  }
  return DefWindowProcA(hwnd, message, w, l);
}

int RunWindow(int32_t zoomTimesTwo) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpszClassName = "PalringDemo";
  RegisterClassA(&wc);
  RECT r{0, 0, BitmapWidth * zoomTimesTwo / 2, BitmapHeight * zoomTimesTwo / 2};
  AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
  G.hwnd = CreateWindowA("PalringDemo", "Palette ring demo - P1: arrows/WASD, Return, Backspace, Q/E - P2: IJKL, U, O, Y/P",
                         WS_OVERLAPPEDWINDOW | WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                         r.bottom - r.top, nullptr, nullptr, wc.hInstance, nullptr);
  if (G.hwnd == nullptr) {
    std::fprintf(stderr, "cannot open a window (no display?)\n");
    return 1;
  }
  MSG msg;
  DWORD lastFrame = GetTickCount();
  for (;;) {
    // A machine too slow for the game: frames further apart than the
    // plug-in's idle limit close its rings, as when a game leaves the screen.
    const DWORD now = GetTickCount();
    if (now - lastFrame > IdleResetMs) {
      std::printf("slow frame: %lu ms apart (the plug-in closes its rings after %u)\n",
                  static_cast<unsigned long>(now - lastFrame), IdleResetMs);
      std::fflush(stdout);
    }
    lastFrame = now;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) return 0;
      TranslateMessage(&msg);
      DispatchMessageA(&msg);
    }
    Buttons[0] = KeyboardButtons(0);
    Buttons[1] = KeyboardButtons(1);
    RunFrame();
    Sleep(16);
  }
}

std::string ExeFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s = path;
  return s.substr(0, s.find_last_of("\\/"));
}

int CountPatchedSites() {
  const uint32_t sites[8] = {0x40f03b, 0x4107cb, 0x40ff6e, 0x40f600, 0x4124bb, 0x412a1d, 0x42bf0b, 0x42cb0d};
  const uint32_t hostRel[8] = {0x1A00, 0x6D10, 0x404DD, 0x381B, 0x960, 0x3FE, 0xFFFE6F10, 0xFFFE651E};
  int patched = 0;
  for (int i = 0; i < 8; ++i) {
    uint32_t rel;
    std::memcpy(&rel, reinterpret_cast<const void*>(sites[i] + 1), 4);
    patched += rel != hostRel[i];
  }
  patched += *reinterpret_cast<const uint8_t*>(0x43c2ab) == 0x60;
  return patched;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = "screenshots", chars = ExeFolder() + "/chars";
  std::string presses;
  bool pressing = false, window = false, loadPlugin = true, expectPatched = false, actualSize = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--make-samples" && i + 1 < argc) return WriteSamples(argv[i + 1]) ? 0 : 1;
    if (a == "--window") window = true;
    else if (a == "--actual-size") actualSize = true;
    else if (a == "--press" && i + 1 < argc) presses = argv[++i], pressing = true;
    else if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--chars" && i + 1 < argc) chars = argv[++i];
    else if (a == "--expect-patched") expectPatched = true, loadPlugin = false;
    else if (a == "--no-plugin") loadPlugin = false;
    else {
      std::fprintf(stderr, "usage: palring-demo [--window [--actual-size]] [--out DIR] [--press LIST] [--chars DIR]\n"
                           "                    [--no-plugin] [--expect-patched]\n"
                           "       palring-demo --make-samples DIR\n");
      return 2;
    }
  }
  if (expectPatched) {
    const int patched = CountPatchedSites();
    std::printf("patched sites: %d of 9\n", patched);
    return patched == 9 ? 0 : 1;
  }
  DWORD old;
  VirtualProtect(reinterpret_cast<void*>(0x401000), 0xBF000, PAGE_EXECUTE_READWRITE, &old);
  G.chars = chars;
  G.window = window;
  BuildGame();
  if (loadPlugin) {
    const std::string dll = ExeFolder() + "/palring.dll";
    if (LoadLibraryA(dll.c_str()) == nullptr) {
      std::fprintf(stderr, "cannot load %s\n", dll.c_str());
      return 3;
    }
  }
  std::printf("plug-in: %d of 9 sites patched\n", CountPatchedSites());
  int object = 0;
  reinterpret_cast<ResetSiteFn>(reinterpret_cast<void*>(DemoResetSite))(&object);
  if (window) return RunWindow(actualSize ? 2 : 3);
  return pressing ? RunPresses(out, presses) : RunSession(out);
}
