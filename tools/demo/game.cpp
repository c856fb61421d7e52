// The stand-in game: a small two-player select screen whose code at the
// plug-in's patch sites is in this executable's image (host_image.S). Its
// records, bitmap and routines are here, and one frame of it.
#include <windows.h>

#include <algorithm>
#include <cstring>

#include "host/host.h"
#include "picker/picker.h"
#include "tools/demo/demo.h"
#include "tools/demo/samples.h"
#include "tools/pictures/pictures.h"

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

namespace demo {

Game G;
uint32_t Buttons[2];

uint32_t Addr(const void* p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

namespace {

uint32_t& Word(uint8_t* record, uint32_t offset) { return *reinterpret_cast<uint32_t*>(record + offset); }
void SetGlobal(uint32_t address, uint32_t value) { *reinterpret_cast<volatile uint32_t*>(address) = value; }

uint8_t* Block(uint32_t size) {
  return static_cast<uint8_t*>(VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
}

}  // namespace

int32_t CharacterAt(int32_t column, int32_t row) {
  return static_cast<int32_t>(Word(G.grid, static_cast<uint32_t>(row * Columns + column) * GridField::CellSize));
}

namespace {

// The game shows its frame: the capture is what a screenshot or the window
// shows.
void Present() {
  G.capture.assign(G.pixels, G.pixels + BitmapWidth * BitmapHeight);
  if (G.window && G.hwnd) InvalidateRect(G.hwnd, nullptr, FALSE);
}

}  // namespace
}  // namespace demo

using namespace demo;

// --- the game's routines, reached from host_image.S --------------------------

extern "C" int32_t __cdecl DemoSelectRoutine(uint32_t buttons, int32_t owner, int32_t* column, int32_t* row,
                                             int32_t player) asm("_DemoSelectRoutine");
extern "C" int32_t __cdecl DemoSelectRoutine(uint32_t buttons, int32_t owner, int32_t* column, int32_t* row,
                                             int32_t player) {
  Player& seat = G.players[player & 1];
  const uint32_t held = owner == player ? buttons : 0;
  const uint32_t newly = held & ~seat.previous;
  seat.previous = held;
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
  for (Player& player : G.players) player.chosenCharacter = -1;
}

extern "C" void __cdecl DemoSoundRoutine(uint32_t, int32_t, uint32_t, uint32_t) asm("_DemoSoundRoutine");
extern "C" void __cdecl DemoSoundRoutine(uint32_t, int32_t, uint32_t, uint32_t) { ++G.sounds; }

extern "C" uint32_t __cdecl DemoSurfaceLookup(uint32_t handle, uint32_t) asm("_DemoSurfaceLookup");
extern "C" uint32_t __cdecl DemoSurfaceLookup(uint32_t handle, uint32_t) {
  return handle >= 1 && handle <= 3 ? Addr(G.surface) : 0;
}

extern "C" uint32_t __cdecl DemoFrameRoutine() asm("_DemoFrameRoutine");
extern "C" uint32_t __cdecl DemoFrameRoutine() {
  Present();
  return static_cast<uint32_t>(++G.frames);
}

namespace demo {
namespace {

// --- the game's records --------------------------------------------------------

void SetString(uint8_t* at, const std::string& text, uint32_t room) {
  std::memset(at, 0, room);
  std::memcpy(at, text.data(), text.size() < room - 1 ? text.size() : room - 1);
}

}  // namespace

void BuildGame(const std::string& chars, bool window) {
  DWORD old;
  VirtualProtect(reinterpret_cast<void*>(0x401000), 0xBF000, PAGE_EXECUTE_READWRITE, &old);
  G.chars = chars;
  G.window = window;
  G.main = Block(MainField::Span);
  G.characters = Block(SampleCount * CharacterField::Size);
  G.grid = Block(Columns * Rows * GridField::CellSize);
  G.layout = Block(LayoutField::Span);
  G.surface = Block(SurfaceField::ObjectSpan);
  G.driver = Block(4096);
  G.bitmapRecord = Block(SurfaceField::BitmapRows + 4 * BitmapHeight);
  G.pixels = reinterpret_cast<uint16_t*>(Block(BitmapWidth * BitmapHeight * 2));

  Word(G.main, MainField::CharacterRecords) = Addr(G.characters);
  Word(G.main, MainField::CharacterCount) = SampleCount;
  Word(G.main, MainField::SoundContext) = 1;
  Word(G.main, MainField::SurfaceA) = 1;
  Word(G.main, MainField::SurfaceB) = 2;
  Word(G.main, MainField::SurfaceC) = 3;
  for (int s = 0; s < SampleCount; ++s) {
    uint8_t* record = G.characters + s * CharacterField::Size;
    Word(record, CharacterField::PresentMask) = Samples[s].hostPresentMask;
    SetString(record + CharacterField::Directory, *Samples[s].folder ? G.chars + "/" + Samples[s].folder : "",
              CharacterField::DirectoryRoom);
    SetString(record + CharacterField::DefinitionFile, Samples[s].definition, CharacterField::DefinitionFileRoom);
  }
  for (int32_t i = 0; i < Columns * Rows; ++i) {
    const uint32_t cell = static_cast<uint32_t>(i) * GridField::CellSize;
    Word(G.grid, cell + GridField::CharacterIndex) = static_cast<uint32_t>(i < SampleCount ? i : -1);
    Word(G.grid, cell + GridField::PlacementKey) = 0x100 + static_cast<uint32_t>(i);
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

void ResetGame() {
  int object = 0;
  reinterpret_cast<ResetSiteFn>(reinterpret_cast<void*>(DemoResetSite))(&object);
}

// --- one frame of the game --------------------------------------------------------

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

void Frames(int count) {
  for (int i = 0; i < count; ++i) {
    RunFrame();
    if (FrameSlowness() > 0) Sleep(static_cast<DWORD>(FrameSlowness()));
    if (SteadyClock()) AdvanceClock(16);
    else Sleep(G.window ? 16 : 1);
  }
}

// Presses buttons for one frame and lets go for one.
void Press(int player, uint32_t buttons) {
  Buttons[player] = buttons;
  Frames(1);
  const uint32_t pressed = Now();  // the plug-in read its clock before this
  Buttons[player] = 0;
  Frames(1);
  // The picker takes the same direction again only after its repeat time,
  // by its own clock: wait for that clock, however long the frames took.
  if (SteadyClock() && Now() - pressed < NavigationRepeatMs) AdvanceClock(NavigationRepeatMs - (Now() - pressed));
  while (Now() - pressed < NavigationRepeatMs) Sleep(10);
}

// Only what the plug-in did counts: a call that leads into a loaded
// palring.dll, whoever loaded it; another mod's rewrite of a place does not.
// The compare limit has no target to follow: it counts while palring.dll is
// in the process, since the plug-in raises it together with the eight calls
// or not at all.
int CountPatchedSites() {
  const HMODULE plugin = GetModuleHandleW(L"palring.dll");
  if (plugin == nullptr) return 0;
  const uint8_t* base = reinterpret_cast<const uint8_t*>(plugin);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const uintptr_t start = reinterpret_cast<uintptr_t>(base), end = start + nt->OptionalHeader.SizeOfImage;
  int patched = 0;
  for (const HostPatchSite& place : HostPatchSites) {
    const uint8_t* site = reinterpret_cast<const uint8_t*>(static_cast<uintptr_t>(place.site));
    if (place.target == 0) {
      patched += site[CompareImmediateOffset] == RaisedCompareLimit;
      continue;
    }
    uint32_t rel;
    std::memcpy(&rel, site + 1, 4);
    const uintptr_t to = place.site + CallLength + rel;
    patched += site[0] == CallOpcode && to >= start && to < end;
  }
  return patched;
}

}  // namespace demo
