// --press: buttons pressed in turn, each as the scripted session presses
// them, and the screen written after the last one: a still that the window
// test compares with what a real display shows after the same keys.
#include <algorithm>
#include <cstdio>

#include "tools/demo/demo.h"
#include "tools/pictures/pictures.h"
#include "tools/files/files.h"

namespace demo {

// Splits the list at spaces into 0-based players and button bits: "2:left 2:a" gives {1, Left} and
// {1, A}. Names match in lower case only, doubled spaces are skipped, and an empty list reads as
// no presses. On failure the items before the bad one stay in the vector.
bool ParsePresses(const std::string& list, std::vector<ButtonPress>* presses, std::string* bad) {
  struct Name {
    const char* text;
    uint32_t button;
  };
  static const Name names[] = {{"up", Up},   {"down", Down}, {"left", Left},         {"right", Right},
                               {"a", A},     {"b", B},       {"c", C},               {"cancel", Cancel},
                               {"pageback", PageBack},       {"pageforward", PageForward}};
  presses->clear();
  size_t at = 0;
  while (at < list.size()) {
    // After the last space find gives npos, so the minimum ends the last item at the list's end.
    const size_t end = std::min(list.find(' ', at), list.size());
    const std::string item = list.substr(at, end - at);
    at = end + 1;
    if (item.empty()) continue;
    const size_t colon = item.find(':');
    const int player = item[0] - '1';
    uint32_t button = 0;
    for (const Name& named : names) {
      // "10:a" has its colon at index 2, so button stays 0, which marks a bad item.
      if (colon == 1 && item.substr(2) == named.text) button = named.button;
    }
    if ((player != 0 && player != 1) || button == 0) {
      *bad = item;
      return false;
    }
    presses->push_back(ButtonPress{player, button});
  }
  return true;
}

int RunPresses(const std::string& out, const std::string& list) {
  std::vector<ButtonPress> presses;
  std::string bad;
  if (!ParsePresses(list, &presses, &bad)) {
    std::fprintf(stderr,
                 "--press: '%s' is not PLAYER:BUTTON (1 or 2; up down left right a b c cancel pageback pageforward)\n",
                 bad.c_str());
    return 2;
  }
  if (!MakeFolders(Wide(out))) {
    std::fprintf(stderr, "cannot make the folder %s: %s\n", OneSeparator(out).c_str(), LastFailure().c_str());
    return 1;
  }
  // G.capture is empty until a frame is presented; these give even an empty list a picture to
  // save.
  Frames(2);
  for (const ButtonPress& press : presses) {
    Press(press.player, press.button);
    // Press waits out the repeat time after its last frame, so one more captures the screen after
    // that wait.
    Frames(1);
  }
  const std::string file = OneSeparator(out + "/pressed.png");
  if (!SavePng(file, G.capture.data(), BitmapWidth, BitmapHeight, 1)) {
    std::fprintf(stderr, "cannot write %s: %s\n", file.c_str(), LastFailure().c_str());
    return 1;
  }
  std::printf("pressed: %s\n", file.c_str());
  return 0;
}

}  // namespace demo
