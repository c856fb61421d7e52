// The reports as pictures: each page of the ring as the game paints it, a
// sheet of every palette a character lists, and a roster's index page.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <memory>

#include "overlay/overlay.h"
#include "overlay/painter_caches.h"
#include "tools/inspect/problems.h"
#include "tools/inspect/problem_table.h"
#include "tools/inspect/views.h"
#include "tools/inspect/wording.h"
#include "tools/pictures/pictures.h"
#include "tools/files/files.h"

namespace {

constexpr uint16_t Background = Rgb(24, 28, 48);
constexpr uint16_t Title = Rgb(255, 230, 120);
constexpr uint16_t Label = Rgb(230, 230, 230);
constexpr uint16_t Broken = Rgb(220, 60, 60);
constexpr uint16_t Twin = Rgb(255, 170, 40);  // a palette a player could not tell from another

// `text` cut at blanks into lines no wider than `width` pixels at `scale`
// (a word wider than that alone is cut where it must be).
std::vector<std::string> Wrapped(const std::string& text, int32_t width, int32_t scale) {
  std::vector<std::string> lines;
  std::string line;
  size_t at = 0;
  while (at < text.size()) {
    size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    std::string word = text.substr(at, end - at);
    at = end + 1;
    const std::string joined = line.empty() ? word : line + " " + word;
    if (NameWidth(joined, scale) <= width) {
      line = joined;
      continue;
    }
    if (!line.empty()) lines.push_back(line);
    while (NameWidth(word, scale) > width && word.size() > 1) {
      size_t cut = word.size() - 1;
      while (cut > 1 && NameWidth(word.substr(0, cut), scale) > width) --cut;
      // Never inside a character's bytes.
      while (cut > 1 && (static_cast<unsigned char>(word[cut]) & 0xC0) == 0x80) --cut;
      lines.push_back(word.substr(0, cut));
      word = word.substr(cut);
    }
    line = word;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

// Each (text, colour) wrapped to `width`, as the lines to put.
std::vector<std::pair<std::string, uint16_t>> WrappedAll(const std::vector<std::pair<std::string, uint16_t>>& notes,
                                                         int32_t width, int32_t scale) {
  std::vector<std::pair<std::string, uint16_t>> out;
  for (const auto& note : notes) {
    for (const std::string& line : Wrapped(note.first, width, scale)) out.push_back({line, note.second});
  }
  return out;
}

// The palettes that look like palette `number` (same-file or same-colours,
// either way round): a player offered both could not tell them apart.
std::vector<int32_t> TwinsOf(const CharacterReport& report, int32_t number) {
  std::vector<int32_t> twins;
  for (const Problem& problem : report.problems) {
    if (RowOf(problem.kind).mark != PictureMark::Twin) continue;
    if (problem.entry.number == number) twins.push_back(problem.otherPalette);
    if (problem.otherPalette == number) twins.push_back(problem.entry.number);
  }
  return twins;
}

// A file's state in a word or two on its tile: a file of another format
// too short to be read is skipped by the game for its size.
std::string StateWords(const PaletteEntry& entry) {
  std::string state = KeyOf(entry.state);
  std::replace(state.begin(), state.end(), '-', ' ');
  if ((entry.state == PaletteState::WrongFormat || entry.state == PaletteState::NotAPalette) &&
      !GameReadsColours(entry.size))
    state = "too short (" + std::string(PaletteKindKey(entry.kind)) + ")";
  return state;
}

// Whether the ring shows palette `number` in colours that look like an
// empty slot (dark-ring-colours).
bool DarkInRing(const CharacterReport& report, int32_t number) {
  for (const Problem& problem : report.problems) {
    if (RowOf(problem.kind).mark == PictureMark::DarkSlot && problem.entry.number == number) return true;
  }
  return false;
}
const char DarkLegend[] = "red \"dark\": ring colours like an empty slot (or once --fix converts it)";

const char TwinLegend[] = "amber frame: looks the same as the palette named (the same file, or the same colours)";

std::string TwinWords(const std::vector<int32_t>& twins) {
  std::string words = "same as";
  for (size_t i = 0; i < twins.size(); ++i) words += (i ? ", pal" : " pal") + std::to_string(twins[i]);
  return words;
}

bool WritePicture(const std::wstring& file, const Canvas16& canvas, std::vector<std::string>* written) {
  std::vector<uint8_t> png;
  if (!EncodePng(canvas.pixels.data(), canvas.width, canvas.height, 1, &png) ||
      !WriteWhole(file, png.data(), png.size())) {
    return false;
  }
  written->push_back(OneSeparator(Utf8(file)));
  return true;
}

// A picture's title inside its picture: at scale 3 where it fits, else
// at 2, else cut short with "..." at a character's edge.
void PutTitle(uint16_t* pixels, int32_t width, int32_t height, int32_t x, int32_t y, std::string title) {
  const int32_t room = width - x - 8;
  if (NameWidth(title, 3) <= room) {
    PutName(pixels, width, height, x, y, title, 3, Title);
    return;
  }
  if (NameWidth(title, 2) > room) {
    while (!title.empty() && NameWidth(title + "...", 2) > room) {
      size_t cut = title.size() - 1;
      while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;
      title.resize(cut);
    }
    title += "...";
  }
  PutName(pixels, width, height, x, y + 3, title, 2, Title);
}

// A mark beside a ring slot: a square (no text) or a tag, and the box it
// covers.
struct Mark {
  Box box;
  uint16_t fill;
  std::string text;
  uint16_t ink;
};

// One page of the ring on a 320 x 240 game screen drawn at 640 x 480. Page
// 1 assumes the game offers all twelve of its own palettes.
void PaintPage(const CharacterReport& report, int32_t page, PainterCaches& caches, Canvas16* canvas) {
  const PaletteLibrary& library = report.library;
  canvas->Resize(640, 480);
  std::fill(canvas->pixels.begin(), canvas->pixels.end(), Background);
  std::vector<uint16_t*> rows(canvas->height);
  for (int32_t y = 0; y < canvas->height; ++y) rows[y] = &canvas->pixels[size_t(y) * canvas->width];
  const SurfaceView view{rows.data(), canvas->width, canvas->height, 16};
  RingPicture ring{};
  ring.ringX = 160, ring.ringY = 120, ring.ringSize = 24;
  ring.page = page;
  ring.pageCount = library.pageCount;
  SetRingColours(ring, library.swatchesValid ? library.swatches : nullptr);
  // The game's own twelve are taken to be there: the inspector has no game.
  const uint32_t mask = PageSlots(library, page, (1u << SlotsPerPage) - 1);
  ring.selectableMask = mask;
  for (int32_t k = 0; k < SlotsPerPage; ++k) {
    if ((mask >> k) & 1) {
      ring.slot = k;
      break;
    }
  }
  PaintRing(caches, view, ring, 320, 240);
  uint16_t* pixels = canvas->pixels.data();
  const int32_t width = canvas->width, height = canvas->height;
  PutTitle(pixels, width, height, 16, 12, report.name);
  PutName(pixels, width, height, 16, 36,
          "page " + std::to_string(page + 1) + " of " + std::to_string(library.pageCount), 3, Label);

  // A slot whose file is of another format looks like any other on the
  // ring: a red square outside it says so. The marks are drawn once the
  // legend's height is known, below.
  const RingGeometry geometry = ComputeRingGeometry(ring, canvas->width, canvas->height, 320, 240);
  std::vector<Mark> marks;
  bool junkOnPage = false;
  for (const PaletteEntry& entry : report.palettes) {
    const int32_t index = entry.number - 1;
    if (entry.loads || entry.colours.empty() || index / SlotsPerPage != page) continue;
    const int32_t slot = index % SlotsPerPage, radius = geometry.radii.cursorOuter + 12;
    const int32_t x = static_cast<int32_t>(geometry.centerX) + RingSin[slot] * radius / 1000;
    const int32_t y = static_cast<int32_t>(geometry.centerY) - RingCos[slot] * radius / 1000;
    marks.push_back(Mark{x - 5, y - 5, 11, 11, Broken, "", 0xFFFF});
    junkOnPage = true;
  }
  // A slot that looks like another: an amber tag outside it with the
  // other's number.
  bool twinOnPage = false;
  for (const PaletteEntry& entry : report.palettes) {
    const int32_t index = entry.number - 1;
    const std::vector<int32_t> twins = TwinsOf(report, entry.number);
    if (twins.empty() || index / SlotsPerPage != page) continue;
    const int32_t slot = index % SlotsPerPage, radius = geometry.radii.cursorOuter + 30;
    const int32_t x = static_cast<int32_t>(geometry.centerX) + RingSin[slot] * radius / 1000;
    const int32_t y = static_cast<int32_t>(geometry.centerY) - RingCos[slot] * radius / 1000;
    std::string tag;
    for (const int32_t twin : twins) tag += (tag.empty() ? "=" : ",") + std::to_string(twin);
    const int32_t tagWidth = NameWidth(tag, 2);
    marks.push_back(Mark{x - tagWidth / 2 - 3, y - 9, tagWidth + 6, 18, Twin, tag, 0x0000});
    twinOnPage = true;
  }
  // A slot in colours that look empty: a red tag further out.
  bool darkOnPage = false;
  for (const PaletteEntry& entry : report.palettes) {
    const int32_t index = entry.number - 1;
    if (!DarkInRing(report, entry.number) || index / SlotsPerPage != page) continue;
    const int32_t slot = index % SlotsPerPage, radius = geometry.radii.cursorOuter + 52;
    const int32_t x = static_cast<int32_t>(geometry.centerX) + RingSin[slot] * radius / 1000;
    const int32_t y = static_cast<int32_t>(geometry.centerY) - RingCos[slot] * radius / 1000;
    const int32_t tagWidth = NameWidth("dark", 2);
    marks.push_back(Mark{x - tagWidth / 2 - 3, y - 9, tagWidth + 6, 18, Broken, "dark", 0xFFFF});
    darkOnPage = true;
  }
  std::vector<std::pair<std::string, uint16_t>> legend;
  if (!library.swatchesValid) {
    legend.push_back({"no palette of this character loads: these are the ring's own colours", Broken});
  }
  legend.push_back({page == 0 ? "bright: a palette that can be chosen (1-12: the game's own)"
                              : "bright: a palette that loads, in its two ring colours",
                    Label});
  if (page > 0) legend.push_back({"dark: nothing there to choose (no file, or one that does not load)", Label});
  bool ownWithoutFile = false;
  for (int32_t k = 0; k < SlotsPerPage; ++k) ownWithoutFile = ownWithoutFile || !library.present[k];
  if (page == 0 && ownWithoutFile && library.swatchesValid) {
    legend.push_back({"grey: one of the game's own palettes, with no file here to give its two colours", Label});
  }
  legend.push_back({"enlarged, with a rim: the cursor, on the first slot that can be chosen", Label});
  if (junkOnPage) legend.push_back({"red square: a file of another format, offered in junk colours", Broken});
  if (twinOnPage) {
    legend.push_back({"amber =N: looks the same as each palette named (same file or colours)", Twin});
  }
  if (darkOnPage) legend.push_back({DarkLegend, Broken});
  // Below the ring there is room for six lines: each says its piece in one.
  const std::string zero = SwatchZeroPageNote(report);
  if (!zero.empty()) legend.push_back({zero, Label});
  legend = WrappedAll(legend, width - 32, 2);
  int32_t y = height - 12 - static_cast<int32_t>(legend.size()) * 16;
  // The page dots' row, which no mark may hide, and the legend's top.
  const int32_t dotsHalf = geometry.dotSpacing * library.pageCount / 2 + 6;
  const Box dots{static_cast<int32_t>(geometry.centerX) - dotsHalf, static_cast<int32_t>(geometry.centerY) + geometry.dotOffset - 6,
                 2 * dotsHalf, 12};
  std::vector<Box> boxes;
  for (const Mark& mark : marks) boxes.push_back(mark.box);
  KeepApart(dots, y - 2, static_cast<int32_t>(geometry.centerX), &boxes);
  for (size_t i = 0; i < marks.size(); ++i) marks[i].box = boxes[i];
  for (const Mark& mark : marks) {
    if (mark.text.empty()) {
      FillRect(pixels, width, height, mark.box.x + 1, mark.box.y + 1, mark.box.w - 2, mark.box.h - 2, mark.fill);
      FrameRect(pixels, width, height, mark.box.x, mark.box.y, mark.box.w, mark.box.h, 1, mark.ink);
      continue;
    }
    FillRect(pixels, width, height, mark.box.x, mark.box.y, mark.box.w, mark.box.h, mark.fill);
    PutName(pixels, width, height, mark.box.x + 3, mark.box.y + 2, mark.text, 2, mark.ink);
  }
  for (const auto& line : legend) {
    PutName(pixels, width, height, 16, y, line.first, 2, line.second);
    y += 16;
  }
}

constexpr int32_t NoteHeight = 16;

// The file name at the end of a path.
std::string LastName(const std::string& path) {
  const size_t cut = path.find_last_of("\\/");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

constexpr int32_t TileWidth = 320, TileHeight = 136, TileColumns = 3, Cell = 6, HeaderHeight = 40;

// One listed palette: its number and file, its 256 colours as a 16 x 16
// grid with the two the ring uses framed, or what keeps it from loading.
void PaintTile(const CharacterReport& report, const PaletteEntry& entry, int32_t x, int32_t y, Canvas16* canvas) {
  uint16_t* pixels = canvas->pixels.data();
  const int32_t width = canvas->width, height = canvas->height;
  std::string label = "pal" + std::to_string(entry.number) + " " + entry.value;
  if (NameWidth(label, 2) > TileWidth - 16) label = label.substr(0, (TileWidth - 16) / 8 - 3) + "...";
  PutName(pixels, width, height, x + 8, y + 6, label, 2, Label);
  const int32_t gx = x + 8, gy = y + 24;
  const std::string state = StateWords(entry);
  if (entry.colours.empty()) {
    // Nothing the game reads: a crossed-out grid and why.
    FillRect(pixels, width, height, gx, gy, 16 * Cell, 16 * Cell, Rgb(40, 40, 40));
    for (int32_t i = 0; i < 16 * Cell; ++i) {
      FillRect(pixels, width, height, gx + i, gy + i, 2, 2, Broken);
      FillRect(pixels, width, height, gx + 16 * Cell - 2 - i, gy + i, 2, 2, Broken);
    }
    PutName(pixels, width, height, gx + 16 * Cell + 12, gy + 4, state, 2, Broken);
    return;
  }
  for (int k = 0; k < 256; ++k) {
    const uint8_t* rgb = &entry.colours[size_t(3) * k];
    FillRect(pixels, width, height, gx + (k % 16) * Cell, gy + (k / 16) * Cell, Cell, Cell,
             Rgb(rgb[0], rgb[1], rgb[2]));
  }
  for (int i = 0; i < 2; ++i) {
    const int colour = report.swatches[i].index;
    const int32_t cx = gx + (colour % 16) * Cell, cy = gy + (colour / 16) * Cell;
    FrameRect(pixels, width, height, cx - 2, cy - 2, Cell + 4, Cell + 4, 1, 0xFFFF);
    FrameRect(pixels, width, height, cx - 1, cy - 1, Cell + 2, Cell + 2, 1, 0x0000);
    // The ring's two halves: inner, then outer.
    const uint8_t* rgb = &entry.colours[size_t(3) * colour];
    const int32_t sx = gx + 16 * Cell + 12 + i * 44, sy = gy + 4;
    FillRect(pixels, width, height, sx, sy, 36, 36, Rgb(rgb[0], rgb[1], rgb[2]));
    FrameRect(pixels, width, height, sx, sy, 36, 36, 1, 0xFFFF);
    PutName(pixels, width, height, sx, sy + 42, std::to_string(colour), 2, Label);
  }
  const std::vector<int32_t> twins = TwinsOf(report, entry.number);
  if (!twins.empty()) {
    FrameRect(pixels, width, height, x + 2, y + 2, TileWidth - 4, TileHeight - 4, 2, Twin);
    PutName(pixels, width, height, gx + 16 * Cell + 12, gy + 60, TwinWords(twins), 2, Twin);
  }
  if (DarkInRing(report, entry.number))
    PutName(pixels, width, height, gx + 16 * Cell + 12, gy + 92, "ring: looks dark", 2, Broken);
  // The game reads a file of another format too, as junk colours: shown as
  // it would paint them, and marked.
  if (entry.loads) {
    PutName(pixels, width, height, gx + 16 * Cell + 12, gy + 76, state, 2, Label);
  } else {
    PutName(pixels, width, height, gx + 16 * Cell + 12, gy + 76, state + ": junk", 2, Broken);
    FrameRect(pixels, width, height, gx - 2, gy - 2, 16 * Cell + 4, 16 * Cell + 4, 2, Broken);
  }
}


// Whether any listed palette looks like another.
bool AnyTwins(const CharacterReport& report) {
  for (const PaletteEntry& entry : report.palettes) {
    if (!TwinsOf(report, entry.number).empty()) return true;
  }
  return false;
}

void PaintPaletteSheet(const CharacterReport& report, Canvas16* canvas) {
  const int32_t count = static_cast<int32_t>(report.palettes.size());
  std::vector<std::pair<std::string, uint16_t>> said;
  for (const std::string& note : SheetNotes(report)) said.push_back({note, Broken});
  if (AnyTwins(report)) said.push_back({TwinLegend, Twin});
  if (std::any_of(report.problems.begin(), report.problems.end(),
                  [](const Problem& problem) { return RowOf(problem.kind).mark == PictureMark::DarkSlot; })) {
    said.push_back({"\"ring: looks dark\": its two ring colours look like an empty slot (a file --fix converts: once "
                    "converted)",
                    Broken});
  }
  const std::string zero = SwatchZeroNote(report);
  if (!zero.empty()) said.push_back({zero, Label});
  const std::vector<std::pair<std::string, uint16_t>> sheetNotes = WrappedAll(said, TileWidth * TileColumns - 16, 2);
  const int32_t notes = static_cast<int32_t>(sheetNotes.size());
  // Nothing listed: the notes that say why, where the tiles would be.
  const int32_t rows = std::max<int32_t>(notes ? 0 : 1, (count + TileColumns - 1) / TileColumns);
  canvas->Resize(TileWidth * TileColumns, HeaderHeight + rows * TileHeight + (notes ? 8 + notes * NoteHeight : 0));
  std::fill(canvas->pixels.begin(), canvas->pixels.end(), Background);
  PutTitle(canvas->pixels.data(), canvas->width, canvas->height, 8, 10, SheetCaption(report));
  for (int32_t i = 0; i < count; ++i) {
    PaintTile(report, report.palettes[size_t(i)], (i % TileColumns) * TileWidth,
              HeaderHeight + (i / TileColumns) * TileHeight, canvas);
  }
  // The lines that name no palette, so that a mistyped key shows here too.
  for (int32_t i = 0; i < notes; ++i) {
    PutName(canvas->pixels.data(), canvas->width, canvas->height, 8,
            HeaderHeight + rows * TileHeight + 8 + i * NoteHeight, sheetNotes[size_t(i)].first, 2,
            sheetNotes[size_t(i)].second);
  }
}

constexpr int32_t ImageBox = 160, CharacterCellWidth = 192, CharacterCellHeight = 228, CharacterColumns = 6;
constexpr uint16_t ClearLight = Rgb(70, 74, 96), ClearDark = Rgb(52, 56, 76);

// The image in one palette, fitted to the box: small sprites enlarged by a
// whole factor (up to 4), large ones sampled down. Colour 0 is drawn as the
// clear checks, as the game leaves a sprite's colour 0 unpainted.
void PaintImageIn(const CharacterImage& image, const uint8_t* colours, int32_t x, int32_t y, Canvas16* canvas) {
  const int32_t longest = std::max(image.width, image.height);
  int32_t drawnWidth, drawnHeight;
  if (longest <= ImageBox) {
    const int32_t zoom = std::min<int32_t>(4, ImageBox / longest);
    drawnWidth = image.width * zoom, drawnHeight = image.height * zoom;
  } else {
    drawnWidth = std::max<int32_t>(1, int32_t(int64_t(image.width) * ImageBox / longest));
    drawnHeight = std::max<int32_t>(1, int32_t(int64_t(image.height) * ImageBox / longest));
  }
  const int32_t left = x + (ImageBox - drawnWidth) / 2, top = y + (ImageBox - drawnHeight) / 2;
  for (int32_t py = 0; py < drawnHeight; ++py) {
    const size_t row = size_t(int64_t(py) * image.height / drawnHeight) * size_t(image.width);
    for (int32_t px = 0; px < drawnWidth; ++px) {
      const uint8_t colour = image.indices[row + size_t(int64_t(px) * image.width / drawnWidth)];
      const uint16_t clear = ((px / 8 + py / 8) & 1) ? ClearLight : ClearDark;
      canvas->Set(left + px, top + py,
                  colour == 0 ? clear : Rgb(colours[3 * colour], colours[3 * colour + 1], colours[3 * colour + 2]));
    }
  }
}

// One listed palette: its number and file, then the character in it, or
// what keeps the palette from loading.
void PaintCharacterCell(const CharacterReport& report, const PaletteEntry& entry, int32_t x, int32_t y,
                        Canvas16* canvas) {
  uint16_t* pixels = canvas->pixels.data();
  const int32_t width = canvas->width, height = canvas->height;
  PutName(pixels, width, height, x + 8, y + 6, "pal" + std::to_string(entry.number), 2, Title);
  std::string file = entry.value;
  const size_t room = (CharacterCellWidth - 16) / 8;
  if (NameWidth(file, 2) > CharacterCellWidth - 16) {
    // Its end, which names the file, cut on a character's first byte.
    size_t from = file.size() - (room - 3);
    while (from < file.size() && (static_cast<unsigned char>(file[from]) & 0xC0) == 0x80) ++from;
    file = "..." + file.substr(from);
  }
  PutName(pixels, width, height, x + 8, y + 22, file, 2, Label);
  const int32_t bx = x + (CharacterCellWidth - ImageBox) / 2, by = y + 40;
  const std::string state = StateWords(entry);
  if (entry.colours.empty()) {
    FillRect(pixels, width, height, bx, by, ImageBox, ImageBox, Rgb(40, 40, 40));
    for (int32_t i = 0; i + 2 <= ImageBox; ++i) {
      FillRect(pixels, width, height, bx + i, by + i, 2, 2, Broken);
      FillRect(pixels, width, height, bx + ImageBox - 2 - i, by + i, 2, 2, Broken);
    }
    PutName(pixels, width, height, x + 8, by + ImageBox + 8, state, 2, Broken);
    return;
  }
  PaintImageIn(report.image, entry.colours.data(), bx, by, canvas);
  const std::vector<int32_t> twins = TwinsOf(report, entry.number);
  if (!twins.empty()) {
    FrameRect(pixels, width, height, bx - 6, by - 6, ImageBox + 12, ImageBox + 12, 2, Twin);
    PutName(pixels, width, height, x + 8, by + ImageBox + 8 + (entry.loads ? 0 : 16), TwinWords(twins), 2, Twin);
  }
  if (!entry.loads) {
    FrameRect(pixels, width, height, bx - 3, by - 3, ImageBox + 6, ImageBox + 6, 2, Broken);
    PutName(pixels, width, height, x + 8, by + ImageBox + 8, std::string(PaletteKindKey(entry.kind)) + ": junk", 2,
            Broken);
  }
}

const char* const CharacterLegend[] = {
    "checks: colour 0, which the game leaves clear",
    "red frame: a file of another format or none, drawn in the junk colours the game reads from it",
    "crossed out: no colours the game reads (the word under it says why)",
};

void PaintCharacterSheet(const CharacterReport& report, Canvas16* canvas) {
  const int32_t count = static_cast<int32_t>(report.palettes.size());
  const int32_t columns = std::max<int32_t>(1, std::min<int32_t>(count, CharacterColumns));
  const int32_t rows = std::max<int32_t>(1, (count + columns - 1) / columns);
  // As wide as its cells (two at the least, for the legend's lines): a
  // character of one palette is not a picture mostly empty.
  const int32_t width = std::max<int32_t>(columns, 2) * CharacterCellWidth;
  std::vector<std::pair<std::string, uint16_t>> said;
  // Nothing listed: why, as palettes.png says it, where the cells would be.
  if (count == 0) said.push_back({SheetNotes(report).front() + "; there is nothing to draw the image in", Broken});
  for (const char* line : CharacterLegend) said.push_back({line, Label});
  if (AnyTwins(report)) said.push_back({TwinLegend, Twin});
  const std::string zero = SwatchZeroNote(report);
  if (!zero.empty()) said.push_back({zero, Label});
  const std::vector<std::pair<std::string, uint16_t>> lines = WrappedAll(said, width - 16, 2);
  const int32_t legend = static_cast<int32_t>(lines.size());
  canvas->Resize(width, HeaderHeight + rows * CharacterCellHeight + 8 + (legend + 1) * NoteHeight);
  std::fill(canvas->pixels.begin(), canvas->pixels.end(), Background);
  uint16_t* pixels = canvas->pixels.data();
  const int32_t canvasWidth = canvas->width, height = canvas->height;
  PutTitle(pixels, canvasWidth, height, 8, 10,
           report.name + " in each palette: " + LastName(report.image.file) + " (" + std::to_string(report.image.width) +
               " x " + std::to_string(report.image.height) + ")");
  for (int32_t i = 0; i < count; ++i) {
    PaintCharacterCell(report, report.palettes[size_t(i)], (i % columns) * CharacterCellWidth,
                       HeaderHeight + (i / columns) * CharacterCellHeight, canvas);
  }
  int32_t y = count == 0 ? HeaderHeight + 8 : HeaderHeight + rows * CharacterCellHeight + 8;
  for (const auto& line : lines) {
    PutName(pixels, canvasWidth, height, 8, y, line.first, 2, line.second);
    y += NoteHeight;
  }
}

std::string Html(const std::string& text) {
  std::string out;
  for (const char letter : text) {
    switch (letter) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += letter;
    }
  }
  return out;
}

// A relative link to a file.
std::string Link(const std::string& folder, const std::string& file) { return UriPath(folder + "/" + file, false); }

int Rank(const CharacterReport& report) {
  switch (VerdictOf(report)) {
    case CharacterVerdict::Problems: return 0;
    case CharacterVerdict::CannotBeChecked: return 1;
    case CharacterVerdict::Ok:
    case CharacterVerdict::NotFixed: break;
  }
  return 2;
}

}  // namespace

std::vector<std::string> PagePictureNames(const CharacterReport& report) {
  std::vector<std::string> names;
  for (int32_t page = 0; report.checked && page < report.library.pageCount; ++page) {
    names.push_back("page-" + std::to_string(page + 1) + ".png");
  }
  return names;
}

bool WritePictures(const std::wstring& folder, const CharacterReport& report, std::vector<std::string>* written) {
  if (!MakeFolders(folder)) return false;
  Canvas16 canvas;
  // The painter's caches, as the plug-in keeps them (a megabyte: on the heap).
  const std::unique_ptr<PainterCaches> caches(new PainterCaches());
  const std::vector<std::string> pages = PagePictureNames(report);
  for (size_t page = 0; page < pages.size(); ++page) {
    PaintPage(report, static_cast<int32_t>(page), *caches, &canvas);
    if (!WritePicture(folder + L"\\" + Wide(pages[page]), canvas, written)) return false;
  }
  PaintPaletteSheet(report, &canvas);
  if (!WritePicture(folder + L"\\palettes.png", canvas, written)) return false;
  if (report.image.state != ImageState::Drawn) return true;
  PaintCharacterSheet(report, &canvas);
  return WritePicture(folder + L"\\" + Wide(CharacterSheetName), canvas, written);
}

bool WriteIndex(const std::wstring& folder, const Run& run) {
  if (!MakeFolders(folder)) return false;
  std::vector<const CharacterReport*> order;
  for (const CharacterReport& report : run.characters) order.push_back(&report);
  std::stable_sort(order.begin(), order.end(), [](const CharacterReport* left, const CharacterReport* right) {
    return Rank(*left) < Rank(*right);
  });
  std::string html =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>palring-inspect: roster</title>\n"
      "<style>body{font-family:sans-serif;background:#181c30;color:#ddd}a{color:#fe8}"
      "section{border-top:1px solid #445;padding:8px}img{margin:4px;max-width:100%}"
      ".pages{display:flex;overflow-x:auto}"
      ".problems{color:#f88}.ok{color:#8f8}</style></head><body>\n"
      "<h1>Roster: " +
      std::to_string(run.characters.size()) + (run.characters.size() == 1 ? " character" : " characters") + "</h1>\n";
  // What the roster holds but was not checked, so the page is the whole
  // story.
  if (!run.plan.skipped.empty()) {
    html += "<p>Skipped, without a definition file:";
    for (const std::string& skippedFolder : run.plan.skipped)
      html += " " + Html(skippedFolder) + (&skippedFolder == &run.plan.skipped.back() ? "" : ",");
    html += "</p>\n";
  }
  const std::string note = TargetsNoteText(run.plan);
  if (!note.empty()) html += "<p>" + Html(note) + "</p>\n";
  for (const CharacterReport* report : order) {
    const CharacterVerdict verdict = VerdictOf(*report);
    html += "<section class=\"character\"><h2>" + Html(report->name) + " <span class=\"" +
            (verdict == CharacterVerdict::Ok ? "ok" : "problems") + "\">" + KeyOf(verdict) + "</span></h2>\n";
    if (!report->problems.empty()) {
      html += "<ul>\n";
      for (const std::string& problemLine : SummarisedProblems(*report)) html += "<li>" + Html(problemLine) + "</li>\n";
      html += "</ul>\n";
    }
    if (report->checked) {
      // At their own size, where the ring's numbers can be read: the
      // character in every palette first, then the ring's pages side by side.
      if (report->image.state == ImageState::Drawn) {
        const std::string link = Link(report->pictures, CharacterSheetName);
        html += "<p><a href=\"" + link + "\"><img src=\"" + link + "\" alt=\"" +
                Html(report->name + " in each palette") + "\"></a></p>\n";
      } else {
        html += "<p>" + Html(ImageLine(*report)) + "</p>\n";
      }
      html += "<div class=\"pages\">\n";
      for (const std::string& page : PagePictureNames(*report)) {
        const std::string link = Link(report->pictures, page);
        html += "<a href=\"" + link + "\"><img src=\"" + link + "\" width=\"640\" height=\"480\" alt=\"" +
                Html(report->name + " " + page) + "\"></a>\n";
      }
      html += "</div>\n";
      const std::string sheet = Link(report->pictures, "palettes.png");
      html += "<p><a href=\"" + sheet + "\">every palette of " + Html(report->name) + "</a></p>\n";
    }
    html += "</section>\n";
  }
  html += "</body></html>\n";
  const std::wstring file = folder + L"\\index.html";
  return WriteWhole(file, html.data(), html.size());
}
