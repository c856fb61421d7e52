// The scripted two-player session: fourteen steps, each the buttons pressed
// (player 1 or 2 and a button, in turn), the frames let run after them, and
// what must hold on the screenshot that follows. The contact sheet shows the
// steps in this order. To add a step, add a row.
#include <algorithm>
#include <cstdio>

#include "tools/demo/demo.h"
#include "tools/demo/samples.h"
#include "tools/pictures/pictures.h"
#include "tools/files/files.h"

namespace demo {
namespace {

struct Step {
  const char* caption;
  const char* presses;  // as for --press
  int thenFrames;       // frames run after the presses, before the screenshot
  StepClaim claim;      // P1, P2: the character under the cursor; the ring; the choice the game has
};

const Step Story[] = {
    {"the select screen: two players, four characters", "", 2,
     {{Twelve, Plain}, {Closed, Closed}, {NoChoice, NoChoice}}},
    {"P1 on FULL (96 palettes), P2 on GAPS", "1:right 1:right 2:left 2:left", 0,
     {{Full, Gaps}, {Closed, Closed}, {NoChoice, NoChoice}}},
    {"P1 confirms FULL: the ring opens on page 1 of 8 at palette 1", "1:a", 1,
     {{Full, Gaps}, {{Full, 0, 0}, Closed}, {NoChoice, NoChoice}}},
    {"P1 moves around the ring", "1:right 1:right 1:down", 0,
     {{Full, Gaps}, {{Full, 0, 3}, Closed}, {NoChoice, NoChoice}}},
    {"P1 turns to page 3", "1:pageforward 1:pageforward", 0,
     {{Full, Gaps}, {{Full, 2, 3}, Closed}, {NoChoice, NoChoice}}},
    {"P2 opens GAPS at palette 2; host palette 8 and others are missing", "2:b", 1,
     {{Full, Gaps}, {{Full, 2, 3}, {Gaps, 0, 1}}, {NoChoice, NoChoice}}},
    {"P2 page 2: only the palettes with files are offered", "2:pageforward", 0,
     {{Full, Gaps}, {{Full, 2, 3}, {Gaps, 1, 1}}, {NoChoice, NoChoice}}},
    {"P1 takes a palette from page 3", "2:pageback 1:a", 0,
     {{Full, Gaps}, {Closed, {Gaps, 0, 1}}, {{Full, 27}, NoChoice}}},
    {"P1 opens GAPS too, also at palette 2 (its earlier choice is given up)", "1:left 1:b", 1,
     {{Gaps, Gaps}, {{Gaps, 0, 1}, {Gaps, 0, 1}}, {{Full, 27}, NoChoice}}},
    {"P1 takes palette 2 of GAPS", "1:a", 0,
     {{Gaps, Gaps}, {Closed, {Gaps, 0, 1, 0}}, {{Gaps, 1}, NoChoice}}},
    {"P2 tries palette 2 as well: refused and shown dark; P2's ring stays open", "2:a", 0,
     {{Gaps, Gaps}, {Closed, {Gaps, 0, 1}}, {{Gaps, 1}, NoChoice}}},
    {"P2 cancels", "2:cancel", 0,
     {{Gaps, Gaps}, {Closed, Closed}, {{Gaps, 1}, NoChoice}}},
    {"P2 reopens GAPS and goes to page 3", "2:a 2:pageforward 2:pageforward 2:right", 0,
     {{Gaps, Gaps}, {Closed, {Gaps, 2, 5}}, {{Gaps, 1}, NoChoice}}},
    {"both players have chosen", "2:a", 2,
     {{Gaps, Gaps}, {Closed, Closed}, {{Gaps, 1}, {Gaps, 29}}}},
};

// A caption broken into lines of at most `width` pixels at `scale`, at
// its blanks.
std::vector<std::string> Wrapped(const std::string& caption, int32_t width, int32_t scale) {
  std::vector<std::string> lines(1);
  size_t at = 0;
  while (at < caption.size()) {
    size_t end = caption.find(' ', at);
    if (end == std::string::npos) end = caption.size();
    const std::string word = caption.substr(at, end - at);
    const std::string longer = lines.back().empty() ? word : lines.back() + " " + word;
    if (!lines.back().empty() && NameWidth(longer, scale) > width) {
      lines.push_back(word);
    } else {
      lines.back() = longer;
    }
    at = end + 1;
  }
  return lines;
}

// Every step at half size, numbered, three to a row, its caption under it
// in the picture itself: the sheet says what each step shows without the
// terminal beside it.
bool SaveContactSheet(const std::string& file, const std::vector<Shot>& shots) {
  const int32_t columns = 3, tw = BitmapWidth / 2, th = BitmapHeight / 2, pad = 24;
  const int32_t scale = 2, lineHeight = 7 * scale, captionLines = 3, captionHeight = captionLines * lineHeight + 4;
  const int32_t rows = (static_cast<int32_t>(shots.size()) + columns - 1) / columns;
  const int32_t cellHeight = pad + th + captionHeight + 8;
  Canvas16 sheet;
  sheet.Resize(columns * (tw + 8) + 8, rows * cellHeight + 8);
  std::fill(sheet.pixels.begin(), sheet.pixels.end(), Rgb(30, 30, 30));
  for (size_t i = 0; i < shots.size(); ++i) {
    const int32_t ox = 8 + static_cast<int32_t>(i % columns) * (tw + 8);
    const int32_t oy = 8 + static_cast<int32_t>(i / columns) * cellHeight;
    for (int32_t y = 0; y < th; ++y) {
      for (int32_t x = 0; x < tw; ++x)
        sheet.Set(ox + x, oy + pad + y, shots[i].pixels[size_t(2 * y) * BitmapWidth + 2 * x]);
    }
    PutText(sheet.pixels.data(), sheet.width, sheet.height, ox, oy + 4, std::to_string(i + 1), 3, Rgb(255, 230, 120));
    const std::vector<std::string> lines = Wrapped(shots[i].caption, tw, scale);
    for (size_t line = 0; line < lines.size() && line < size_t(captionLines); ++line) {
      PutName(sheet.pixels.data(), sheet.width, sheet.height, ox, oy + pad + th + 6 + static_cast<int32_t>(line) * lineHeight,
              lines[line], scale, Rgb(225, 225, 225));
    }
  }
  return SavePng(file, sheet.pixels.data(), sheet.width, sheet.height, 1);
}

std::string ChoiceOf(const Player& player) {
  return std::string(player.chosenCharacter >= 0 ? Samples[player.chosenCharacter].name : "-") + " palette " +
         std::to_string(player.chosenPalette + 1);
}

}  // namespace

int RunSession(const std::string& out) {
  // Why the pictures could not all be written: the first write that failed
  // and the system's reason.
  std::string unwritten;
  if (!MakeFolders(Wide(out))) unwritten = "cannot make the folder " + OneSeparator(out) + ": " + LastFailure();
  // The claims are checked once the session is over: checking reads files
  // and paints, and that time between frames must not become the game's.
  std::vector<Shot> shots;
  for (const Step& step : Story) {
    std::vector<ButtonPress> presses;
    std::string bad;
    if (!ParsePresses(step.presses, &presses, &bad)) {
      std::printf("!! the story's step '%s' presses '%s', which is no button\n", step.caption, bad.c_str());
      return 1;
    }
    for (const ButtonPress& press : presses) Press(press.player, press.button);
    Frames(step.thenFrames);
    char name[32];
    std::snprintf(name, sizeof name, "step%02d.png", static_cast<int>(shots.size()) + 1);
    shots.push_back(Shot{name, step.caption, G.capture, G.beforeOverlay, {G.players[0], G.players[1]}});
    std::printf("  %-11s %s\n", name, step.caption);
  }

  std::string failed;
  for (size_t i = 0; i < shots.size() && failed.empty(); ++i) {
    const std::string why = CheckStep(Story[i].claim, shots[i]);
    if (!why.empty()) failed = "step " + std::to_string(i + 1) + " (" + shots[i].file + "): " + why;
  }
  const std::string folder = OneSeparator(out);
  for (const Shot& shot : shots) {
    const std::string file = folder + "\\" + shot.file;
    if (unwritten.empty() && !SavePng(file, shot.pixels.data(), BitmapWidth, BitmapHeight, 1)) {
      unwritten = "cannot write " + file + ": " + LastFailure();
    }
  }
  if (unwritten.empty() && !SaveContactSheet(folder + "\\contact-sheet.png", shots)) {
    unwritten = "cannot write " + folder + "\\contact-sheet.png: " + LastFailure();
  }
  const bool ok = unwritten.empty();
  if (ok) {
    std::printf("screenshots: %s (step01.png ... step%02d.png, contact-sheet.png)\n", folder.c_str(),
                static_cast<int>(shots.size()));
  }
  std::printf("result: P1 %s, P2 %s\n", ChoiceOf(G.players[0]).c_str(), ChoiceOf(G.players[1]).c_str());
  if (!ok) std::printf("!! the screenshots could not all be written: %s\n", unwritten.c_str());
  if (!failed.empty()) {
    std::printf("!! the session did not go as its captions say, first at %s\n", failed.c_str());
    return 1;
  }
  std::printf("checked: every step happened as its caption says\n");
  return ok ? 0 : 1;
}

}  // namespace demo
