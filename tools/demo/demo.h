// How the demo's parts meet.
//
//   game.cpp     the stand-in game: its records, the routines host_image.S
//                reaches, one frame of it, pressing buttons
//   screen.cpp   the game's own drawing of its select screen
//   story.cpp    the scripted session: the fourteen steps as one table, then
//                the screenshots and the contact sheet
//   claims.cpp   what a step claims, checked against what the game saw and
//                what was painted
//   presses.cpp  button lists ("2:left 2:a") and --press: buttons pressed in
//                turn, the screen written after
//   window.cpp   --window: the same game in a window, played with the keyboard
//   main.cpp     arguments and dispatch
//   samples.cpp  the sample characters
// Drawing and PNG output are tools/pictures/, shared with the inspector.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "host/host.h"

namespace demo {

// Game screen 320 x 240, drawn at twice that size.
constexpr int32_t GameWidth = 320, GameHeight = 240, Zoom = 2;
constexpr int32_t BitmapWidth = GameWidth * Zoom, BitmapHeight = GameHeight * Zoom;
constexpr int32_t Columns = 4, Rows = 2;
constexpr int32_t CellSize = 40, CellGap = 12, OriginX = 62, OriginY = 62;

// Host buttons, by their short names in this program.
constexpr uint32_t Up = HostButton::Up, Right = HostButton::Right, Down = HostButton::Down, Left = HostButton::Left,
                   A = HostButton::A, B = HostButton::B, C = HostButton::C, Cancel = HostButton::Cancel,
                   PageBack = HostButton::PageBack, PageForward = HostButton::PageForward;

// --- the stand-in game (game.cpp) -------------------------------------------------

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
};
extern Game G;
extern uint32_t Buttons[2];  // what each player holds in the next frame

uint32_t Addr(const void* p);
int32_t CharacterAt(int32_t column, int32_t row);

// Makes the host image range writable and lays out the game's records.
void BuildGame(const std::string& chars, bool window);
// The game's reset point, as the game reaches it when the screen opens.
void ResetGame();
// One frame: each player's select call, the cells' placement, the screen, the
// frame call (the plug-in paints, then the game presents).
void RunFrame();
void Frames(int n);
// Presses buttons for one frame and lets go for one, then waits until the
// plug-in would take the same direction again.
void Press(int player, uint32_t buttons);
// How many of the nine places hold the plug-in's changes.
int CountPatchedSites();
// The game's own drawing of its select screen into its bitmap (screen.cpp).
void DrawScreen();

// "2:left 2:a": player (1 or 2) and button, in turn.
struct ButtonPress {
  int player;  // 0 or 1
  uint32_t button;
};
// False, with the first item that is not PLAYER:BUTTON in `bad`, when the list
// does not read (presses.cpp).
bool ParsePresses(const std::string& list, std::vector<ButtonPress>* presses, std::string* bad);

// --- what a step claims (claims.cpp) ----------------------------------------------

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

// One screenshot of the session, with what the game knew at that moment.
struct Shot {
  std::string file, caption;
  std::vector<uint16_t> pixels;         // as presented
  std::vector<uint16_t> beforeOverlay;  // as the game drew it
  Player players[2];
};

// Empty when the shot shows what the claim says; else what does not hold.
std::string CheckStep(const StepClaim& claim, const Shot& shot);

// --- the clock -------------------------------------------------------------------------

// Played without a window, the plug-in's clock is the demo's (clock.cpp):
// false when palring.dll is not loaded or imports no GetTickCount.
bool UseSteadyClock();
bool SteadyClock();
void AdvanceClock(uint32_t milliseconds);
// --slow-frames: each frame takes this long more of the system's time, as
// on a machine far slower than any a game runs on (the session must not
// notice).
void SlowFrames(int32_t milliseconds);
int32_t FrameSlowness();
uint32_t Now();  // the clock the plug-in reads

// --- the ways to play ---------------------------------------------------------------

int RunSession(const std::string& out);                           // story.cpp
int RunPresses(const std::string& out, const std::string& list);  // presses.cpp
int RunWindow(int32_t zoomTimesTwo);                              // window.cpp

}  // namespace demo
