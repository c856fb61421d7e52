// The reports as pictures: each page of the ring as the game paints it, a
// sheet of every palette a character lists, and a roster's index page.
#include <windows.h>

#include <algorithm>
#include <cstdio>

#include "overlay/overlay.h"
#include "tools/authoring/views.h"
#include "tools/pictures/pictures.h"
#include "tools/wide_files.h"
#include "tools/wide_text.h"

namespace {

// These values match the index page's body colour #181c30, so the pictures blend into the page
// that shows them.
const uint16_t Background = Rgb(24, 28, 48);
const uint16_t Title = Rgb(255, 230, 120);
const uint16_t Label = Rgb(230, 230, 230);
const uint16_t Broken = Rgb(220, 60, 60);

// The path joins r->pictureFiles only after both the encoding and the write succeed, so a failed
// picture is not listed as written.
bool WritePicture(const std::wstring& file, const Canvas16& canvas, CharacterReport* r) {
  std::vector<uint8_t> png;
  if (!EncodePng(canvas.pixels.data(), canvas.width, canvas.height, 1, &png) || !WriteBytes(file, png.data(), png.size())) {
    return false;
  }
  r->pictureFiles.push_back(OneSeparator(Utf8(file)));
  return true;
}

// One page of the ring on a 320 x 240 game screen drawn at 640 x 480. Page
// 1 assumes the game offers all twelve of its own palettes.
void PaintPage(const CharacterReport& r, int32_t page, Canvas16* canvas) {
  const PaletteLibrary& library = r.library;
  canvas->Resize(640, 480);
  std::fill(canvas->pixels.begin(), canvas->pixels.end(), Background);
  // PaintRing reaches the pixels through row pointers into canvas->pixels. They are built after
  // Resize, which may move the buffer, and hold only until the next resize.
  std::vector<uint16_t*> rows(canvas->height);
  for (int32_t y = 0; y < canvas->height; ++y) rows[y] = &canvas->pixels[size_t(y) * canvas->width];
  const SurfaceView view{rows.data(), canvas->width, canvas->height, 16};
  RingPicture ring{};
  // The ring's place is in game units, the middle of 320 x 240; PaintRing gets that game size
  // along with the 640 x 480 view, so it can scale.
  ring.ringX = 160, ring.ringY = 120, ring.ringSize = 24;
  ring.page = page;
  ring.pageCount = library.pageCount;
  ring.swatches = library.swatchesValid ? library.swatches : nullptr;
  // Bit k stands for slot k. The first page sets all twelve bits without looking at the library; a
  // later page sets only palettes that are present, so page 1, slot 2 asks for present[14].
  uint32_t mask = page == 0 ? 0xfff : 0;
  for (int k = 0; page > 0 && k < SlotsPerPage; ++k) mask |= library.present[page * SlotsPerPage + k] ? 1u << k : 0;
  ring.selectableMask = mask;
  // The cursor goes to the lowest selectable slot: a mask of 0x008 gives slot 3. With no bit set
  // it stays at the 0 that the empty initialiser gave it.
  for (int32_t k = 0; k < SlotsPerPage; ++k) {
    if ((mask >> k) & 1) {
      ring.slot = k;
      break;
    }
  }
  PaintRing(view, ring, 320, 240);
  PutName(canvas->pixels.data(), canvas->width, canvas->height, 16, 12, r.name, 3, Title);
  PutName(canvas->pixels.data(), canvas->width, canvas->height, 16, 36,
          "page " + std::to_string(page + 1) + " of " + std::to_string(library.pageCount), 3, Label);
}

// The 16 x 16 grid is 96 pixels square and starts 24 below the tile's top, so it ends at 120 of
// 136 and leaves a gap before the next row. A larger Cell needs a larger TileHeight.
constexpr int32_t TileWidth = 320, TileHeight = 136, TileColumns = 3, Cell = 6, HeaderHeight = 40;

// One listed palette: its number and file, its 256 colours as a 16 x 16
// grid with the two the ring uses framed, or what keeps it from loading.
void PaintTile(const CharacterReport& r, const PaletteEntry& e, int32_t x, int32_t y, Canvas16* c) {
  uint16_t* px = c->pixels.data();
  const int32_t w = c->width, h = c->height;
  std::string label = "pal" + std::to_string(e.number) + " " + e.value;
  // At 8 pixels a character, the 304 free pixels hold 38: 35 bytes of the label are kept and three
  // dots added.
  if (NameWidth(label, 2) > TileWidth - 16) label = label.substr(0, (TileWidth - 16) / 8 - 3) + "...";
  PutName(px, w, h, x + 8, y + 6, label, 2, Label);
  const int32_t gx = x + 8, gy = y + 24;
  std::string state = e.state;
  std::replace(state.begin(), state.end(), '-', ' ');
  // The early return also guards the code below, which reads three bytes for every index up to 255
  // and so needs 768 bytes in e.colours.
  if (e.colours.empty()) {
    // Nothing the game reads: a crossed-out grid and why.
    FillRect(px, w, h, gx, gy, 16 * Cell, 16 * Cell, Rgb(40, 40, 40));
    for (int32_t i = 0; i < 16 * Cell; ++i) {
      FillRect(px, w, h, gx + i, gy + i, 2, 2, Broken);
      FillRect(px, w, h, gx + 16 * Cell - 2 - i, gy + i, 2, 2, Broken);
    }
    PutName(px, w, h, gx + 16 * Cell + 12, gy + 4, state, 2, Broken);
    return;
  }
  for (int k = 0; k < 256; ++k) {
    // Colours lie as red, green, blue triples. Colour 37 starts at byte 111 and lands in column 5,
    // row 2.
    const uint8_t* rgb = &e.colours[size_t(3) * k];
    FillRect(px, w, h, gx + (k % 16) * Cell, gy + (k / 16) * Cell, Cell, Cell, Rgb(rgb[0], rgb[1], rgb[2]));
  }
  for (int i = 0; i < 2; ++i) {
    const int k = r.swatches[i].index;
    const int32_t cx = gx + (k % 16) * Cell, cy = gy + (k / 16) * Cell;
    // A white frame around a black one shows up on light and dark colours alike. Both lie outside
    // the marked cell, covering edges of its neighbours but none of its own colour.
    FrameRect(px, w, h, cx - 2, cy - 2, Cell + 4, Cell + 4, 1, 0xFFFF);
    FrameRect(px, w, h, cx - 1, cy - 1, Cell + 2, Cell + 2, 1, 0x0000);
    // The ring's two halves: inner, then outer.
    const uint8_t* rgb = &e.colours[size_t(3) * k];
    const int32_t sx = gx + 16 * Cell + 12 + i * 44, sy = gy + 4;
    FillRect(px, w, h, sx, sy, 36, 36, Rgb(rgb[0], rgb[1], rgb[2]));
    FrameRect(px, w, h, sx, sy, 36, 36, 1, 0xFFFF);
    PutName(px, w, h, sx, sy + 42, std::to_string(k), 2, Label);
  }
  // The game reads a file of another format too, as junk colours: shown as
  // it would paint them, and marked.
  if (e.loads) {
    PutName(px, w, h, gx + 16 * Cell + 12, gy + 76, state, 2, Label);
  } else {
    PutName(px, w, h, gx + 16 * Cell + 12, gy + 76, state + ": junk", 2, Broken);
    FrameRect(px, w, h, gx - 2, gy - 2, 16 * Cell + 4, 16 * Cell + 4, 2, Broken);
  }
}

constexpr int32_t NoteHeight = 16;

void PaintPaletteSheet(const CharacterReport& r, Canvas16* canvas) {
  const int32_t count = static_cast<int32_t>(r.palettes.size());
  // Rounds up to whole rows: 7 palettes need 3. A character with none still gets one empty row
  // under the caption.
  const int32_t rows = std::max<int32_t>(1, (count + TileColumns - 1) / TileColumns);
  const int32_t notes = static_cast<int32_t>(r.sheetNotes.size());
  // With 3 rows and 2 notes the height is 40 + 408 + 8 + 32 = 488; without notes the extra 8
  // pixels of spacing go too.
  canvas->Resize(TileWidth * TileColumns, HeaderHeight + rows * TileHeight + (notes ? 8 + notes * NoteHeight : 0));
  std::fill(canvas->pixels.begin(), canvas->pixels.end(), Background);
  PutName(canvas->pixels.data(), canvas->width, canvas->height, 8, 10, r.sheetCaption, 3, Title);
  for (int32_t i = 0; i < count; ++i) {
    PaintTile(r, r.palettes[size_t(i)], (i % TileColumns) * TileWidth, HeaderHeight + (i / TileColumns) * TileHeight,
              canvas);
  }
  // The lines that name no palette, so that a mistyped key shows here too.
  for (int32_t i = 0; i < notes; ++i) {
    PutName(canvas->pixels.data(), canvas->width, canvas->height, 8, HeaderHeight + rows * TileHeight + 8 + i * NoteHeight,
            r.sheetNotes[size_t(i)], 2, Broken);
  }
}

// Works byte by byte because the escaped characters are ASCII, which never occurs inside a longer
// UTF-8 sequence. Quotes are escaped since the result is also used inside an alt attribute.
std::string Html(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// A relative link to a file: each byte outside the unreserved set escaped.
std::string Link(const std::string& folder, const std::string& file) {
  std::string out;
  for (const char c : folder + "/" + file) {
    // Without the unsigned type a UTF-8 byte such as 0xC3 could widen to a negative int and print
    // as FFFFFFC3, cut short by hex, which has room for the percent sign, two digits and the
    // terminator.
    const unsigned char b = static_cast<unsigned char>(c);
    if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '_' ||
        b == '.' || b == '~' || b == '/') {
      out += c;
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", b);
      out += hex;
    }
  }
  return out;
}

// Sort key for the index: characters with problems come first, then those that cannot be checked,
// then the rest.
int Rank(const CharacterReport& r) {
  const std::string v = Verdict(r);
  return v == "problems" ? 0 : v == "cannot be checked" ? 1 : 2;
}

}  // namespace

// Both the writer and the index take their names from here, so links and files agree. An unchecked
// character gives an empty list.
std::vector<std::string> PagePictureNames(const CharacterReport& r) {
  std::vector<std::string> names;
  for (int32_t page = 0; r.checked && page < r.library.pageCount; ++page) {
    names.push_back("page-" + std::to_string(page + 1) + ".png");
  }
  return names;
}

// Stops at the first failure; pictures written before it stay on disk and in r->pictureFiles. One
// canvas serves all, as each painter resizes and refills it first.
bool WritePictures(const std::wstring& folder, CharacterReport* r) {
  if (!MakeFolders(folder)) return false;
  Canvas16 canvas;
  const std::vector<std::string> pages = PagePictureNames(*r);
  for (size_t page = 0; page < pages.size(); ++page) {
    PaintPage(*r, static_cast<int32_t>(page), &canvas);
    if (!WritePicture(folder + L"\\" + Wide(pages[page]), canvas, r)) return false;
  }
  PaintPaletteSheet(*r, &canvas);
  return WritePicture(folder + L"\\palettes.png", canvas, r);
}

bool WriteIndex(const std::wstring& folder, const Run& run) {
  if (!MakeFolders(folder)) return false;
  std::vector<const CharacterReport*> order;
  for (const CharacterReport& r : run.characters) order.push_back(&r);
  // The stable sort keeps the roster's order among characters of equal rank. Only pointers into
  // run.characters move, so the run itself is unchanged.
  std::stable_sort(order.begin(), order.end(),
                   [](const CharacterReport* a, const CharacterReport* b) { return Rank(*a) < Rank(*b); });
  std::string html =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>palring-inspect: roster</title>\n"
      "<style>body{font-family:sans-serif;background:#181c30;color:#ddd}a{color:#fe8}"
      "section{border-top:1px solid #445;padding:8px}img{height:160px;margin:4px}"
      ".problems{color:#f88}.ok{color:#8f8}</style></head><body>\n"
      "<h1>Roster: " + std::to_string(run.characters.size()) + " characters</h1>\n";
  for (const CharacterReport* r : order) {
    const std::string verdict = Verdict(*r);
    // There are just two styles, so "cannot be checked" takes the red one as well.
    html += "<section class=\"character\"><h2>" + Html(r->name) + " <span class=\"" +
            (verdict == "ok" ? "ok" : "problems") + "\">" + verdict + "</span></h2>\n";
    if (!r->problems.empty()) {
      html += "<ul>\n";
      for (const std::string& p : SummarisedProblems(*r)) html += "<li>" + Html(p) + "</li>\n";
      html += "</ul>\n";
    }
    // Only checked characters get links, matching PagePictureNames. The index does not test that
    // the pictures exist; it relies on WritePictures having filled the folder that r->pictures
    // names.
    if (r->checked) {
      for (const std::string& page : PagePictureNames(*r)) {
        const std::string link = Link(r->pictures, page);
        html += "<a href=\"" + link + "\"><img src=\"" + link + "\" alt=\"" + Html(r->name + " " + page) + "\"></a>\n";
      }
      const std::string sheet = Link(r->pictures, "palettes.png");
      html += "<p><a href=\"" + sheet + "\">every palette of " + Html(r->name) + "</a></p>\n";
    }
    html += "</section>\n";
  }
  html += "</body></html>\n";
  const std::wstring file = folder + L"\\index.html";
  return WriteBytes(file, html.data(), html.size());
}
