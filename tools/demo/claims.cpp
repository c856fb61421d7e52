// What each step of the story claims, checked against what the game sees.
//
// The game sees the choices its select routine reported and the pixels the
// plug-in painted into its bitmap. A step holds when the choices are the
// claimed ones and the bitmap is, pixel for pixel, the game's own drawing with
// exactly the claimed rings painted over it: the plug-in's painter, linked
// here, paints the claimed rings (ring, page, cursor, dark taken palettes)
// from the same character files for the comparison.
#include "frame/frame.h"
#include "overlay/overlay.h"
#include "overlay/painter_caches.h"
#include "palettes/palettes.h"
#include "picker/picker.h"
#include "tools/demo/demo.h"
#include "tools/demo/samples.h"

namespace demo {
namespace {

const char* const PlayerName[2] = {"P1", "P2"};

// The claims' own picker world, load scratch and painter caches: the
// plug-in's are in the DLL the game loaded, out of the claims' reach.
PickerWorld ClaimWorld;
PaletteScratch ClaimScratch;
PainterCaches ClaimPainter;

std::string CharacterName(int32_t character) { return character >= 0 ? Samples[character].name : "-"; }

// The ring the plug-in would paint for `player` with this claim, from the
// same character records and files, ring placement and taken palettes.
PickerState ClaimedPicker(int32_t player, const RingClaim& ring, const StepClaim& claim, const Shot& shot) {
  PickerState state{};
  state.open = 1;
  state.character = ring.character;
  state.ringX = DefaultRingX, state.ringY = DefaultRingY, state.ringSize = DefaultRingSize;
  const Player& seat = shot.players[player];
  const uint32_t cell = Addr(G.grid) + static_cast<uint32_t>(seat.row * Columns + seat.column) * GridField::CellSize;
  PlaceRing(ClaimWorld.placements, state, cell, seat.column, seat.row);
  LoadPaletteLibrary(ClaimScratch, state.library, ring.character);
  // A choice stands, and is taken from the other player, while its picker is
  // closed; opening again gives it up.
  for (TakenPalette& taken : ClaimWorld.taken) taken.used = 0;
  for (int32_t q = 0; q < 2 && ring.showsTaken; ++q) {
    if (claim.choice[q].character >= 0 && claim.ring[q].character < 0) {
      ClaimWorld.taken[q] = TakenPalette{1, q, claim.choice[q].character, claim.choice[q].palette};
    }
  }
  state.page = ring.page;
  state.slot = ring.slot;
  RecomputeSlotMasks(state, ClaimWorld.taken);
  return state;
}

// How many pixels of the presented frame differ from the game's drawing with
// the given rings painted over it (player 0 first, as the plug-in paints).
int32_t DifferingPixels(const PickerState* rings[2], const Shot& shot) {
  std::vector<uint16_t> expected = shot.beforeOverlay;
  std::vector<uint16_t*> rows(BitmapHeight);
  for (int32_t y = 0; y < BitmapHeight; ++y) rows[y] = &expected[size_t(y) * BitmapWidth];
  const SurfaceView view{rows.data(), BitmapWidth, BitmapHeight, 16};
  for (int32_t player = 0; player < 2; ++player) {
    if (rings[player] != nullptr)
      PaintRing(ClaimPainter, view, RingPictureOf(*rings[player], player), GameWidth, GameHeight);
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
}  // namespace

std::string CheckStep(const StepClaim& claim, const Shot& shot) {
  for (int32_t player = 0; player < 2; ++player) {
    const Player& seat = shot.players[player];
    const int32_t over = CharacterAt(seat.column, seat.row);
    if (over != claim.over[player]) {
      return std::string(PlayerName[player]) + "'s cursor is on " + CharacterName(over) + ", not on " +
             CharacterName(claim.over[player]);
    }
    const ChoiceClaim& want = claim.choice[player];
    if (seat.chosenCharacter != want.character || (want.character >= 0 && seat.chosenPalette != want.palette)) {
      return std::string(PlayerName[player]) + " has " +
             (seat.chosenCharacter >= 0
                  ? CharacterName(seat.chosenCharacter) + " palette " + std::to_string(seat.chosenPalette + 1)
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
    for (int32_t page = 0; shown.empty() && character >= 0 && page < other.library.pageCount; ++page) {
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

}  // namespace demo
