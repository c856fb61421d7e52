// The stand-in game's select screen as it draws it each frame: the grid of
// portraits, each player's frame and the panel of their choice so far.
#include "tools/demo/demo.h"
#include "tools/demo/samples.h"
#include "tools/pictures/pictures.h"

namespace demo {
namespace {

// The colours a character shows in palette `index` (0-95): the generated
// palette file's two vivid entries, or the game's fixed colours.
void PortraitColours(int32_t character, int32_t index, uint16_t* body, uint16_t* trim) {
  // The test reads the first character, so a sample without a palette file needs an empty string
  // here, not a null pointer.
  if (*Samples[character].folder == 0) {
    // Three pairs repeat over the whole range: index 4 gives 4 % 3 = 1, the same colours as index
    // 1.
    const uint16_t fixed[3][2] = {{Rgb(200, 200, 200), Rgb(90, 90, 90)},
                                  {Rgb(230, 190, 60), Rgb(120, 60, 20)},
                                  {Rgb(90, 160, 230), Rgb(30, 60, 120)}};
    *body = fixed[index % 3][0], *trim = fixed[index % 3][1];
    return;
  }
  // Indices here start at 0 and palette numbers at 1, so index 27 asks for palette 28.
  const std::string portrait = SamplePalette(character, index + 1);
  // Entry i takes the three bytes from 3 * i, so entry 200 is bytes 600 to 602 of the 768. The
  // casts keep values above 127 from turning negative where char is signed.
  auto at = [&](int i) {
    return Rgb(static_cast<uint8_t>(portrait[3 * i]), static_cast<uint8_t>(portrait[3 * i + 1]),
               static_cast<uint8_t>(portrait[3 * i + 2]));
  };
  *body = at(200), *trim = at(120);
}

// The character must be a valid index into Samples, as nothing here checks it; DrawScreen filters
// out negative ones first.
void DrawPortrait(int32_t x, int32_t y, int32_t size, int32_t character, int32_t palette) {
  uint16_t body, trim;
  PortraitColours(character, palette, &body, &trim);
  const int32_t width = BitmapWidth, height = BitmapHeight;
  FillRect(G.pixels, width, height, x, y, size, size, Rgb(24, 24, 40));
  // A simple figure: head, shoulders and a sash in the palette's two colours.
  FillRect(G.pixels, width, height, x + size * 3 / 8, y + size / 8, size / 4, size / 4, trim);
  FillRect(G.pixels, width, height, x + size / 4, y + size * 3 / 8, size / 2, size / 2, body);
  // Drawn after the body because it lies inside it: at size 48 the body covers rows 18 to 41 and
  // the sash rows 27 to 30.
  FillRect(G.pixels, width, height, x + size / 4, y + size * 9 / 16, size / 2, size / 10, trim);
}

}  // namespace

void DrawScreen() {
  const int32_t width = BitmapWidth, height = BitmapHeight;
  for (int32_t y = 0; y < height; ++y)
    FillRect(G.pixels, width, height, 0, y, width, 1, Rgb(16, 20 + y / 12, 48 + y / 8));
  PutText(G.pixels, width, height, 20, 16, "CHARACTER SELECT", 3, Rgb(255, 230, 120));
  PutText(G.pixels, width, height, 20, 40, "PALETTE RING DEMO", 2, Rgb(160, 170, 200));
  for (int32_t row = 0; row < Rows; ++row) {
    for (int32_t column = 0; column < Columns; ++column) {
      const int32_t x = (OriginX + column * (CellSize + CellGap)) * Zoom,
                    y = (OriginY + row * (CellSize + CellGap)) * Zoom;
      const int32_t character = CharacterAt(column, row);
      // An empty cell has no entry in Samples, so it must be left before the name is looked up.
      if (character < 0) {
        FillRect(G.pixels, width, height, x, y, CellSize * Zoom, CellSize * Zoom, Rgb(40, 40, 56));
        continue;
      }
      // The grid keeps to palette 0 whatever the players have chosen; a chosen palette shows in
      // the panel below.
      DrawPortrait(x, y, CellSize * Zoom, character, 0);
      PutText(G.pixels, width, height, x + 2, y + CellSize * Zoom - 12, Samples[character].name, 2, Rgb(230, 230, 230));
    }
  }
  const uint16_t playerColour[2] = {Rgb(255, 40, 40), Rgb(60, 110, 255)};
  for (int p = 0; p < 2; ++p) {
    const Player& pl = G.players[p];
    const int32_t x = (OriginX + pl.column * (CellSize + CellGap)) * Zoom,
                  y = (OriginY + pl.row * (CellSize + CellGap)) * Zoom;
    // P1's frame starts 6 pixels outside the cell and P2's 2, with the size shrunk on both sides
    // to match, so both can be seen when the players stand on one cell.
    const int32_t inset = p * 4;
    FrameRect(G.pixels, width, height, x - 6 + inset, y - 6 + inset, CellSize * Zoom + 12 - 2 * inset,
              CellSize * Zoom + 12 - 2 * inset, 3, playerColour[p]);
    // The panel below: the choice so far.
    const int32_t px = 20 + p * 320, py = 380;
    FillRect(G.pixels, width, height, px, py, 280, 84, Rgb(10, 10, 24));
    FrameRect(G.pixels, width, height, px, py, 280, 84, 2, playerColour[p]);
    PutText(G.pixels, width, height, px + 8, py + 8, p == 0 ? "P1" : "P2", 3, playerColour[p]);
    // A negative character means no choice yet, and this test also guards the index into Samples.
    if (pl.chosenCharacter >= 0) {
      DrawPortrait(px + 8, py + 30, 48, pl.chosenCharacter, pl.chosenPalette);
      PutText(G.pixels, width, height, px + 70, py + 36, Samples[pl.chosenCharacter].name, 2, Rgb(230, 230, 230));
      PutText(G.pixels, width, height, px + 70, py + 56, "PALETTE " + std::to_string(pl.chosenPalette + 1), 2,
               Rgb(255, 230, 120));
    } else {
      PutText(G.pixels, width, height, px + 70, py + 36, "-", 2, Rgb(150, 150, 170));
    }
  }
}

}  // namespace demo
