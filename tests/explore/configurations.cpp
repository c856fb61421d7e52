// Profiles of palette files and the alphabets of each configuration.
#include "plugin/plugin.h"
#include "plugin/state.h"
#include "tests/explore/configurations.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <fstream>

#include "tests/explore/bridge.h"

namespace explore {

namespace {

struct ProfileRecipe {
  const char* name;
  std::vector<int> keys;     // pal<n> keys the definition names
  std::vector<int> missing;  // of those, files not written
  uint32_t hostPresent;
};

std::vector<int> Range(int from, int to) {
  std::vector<int> out;
  for (int n = from; n <= to; ++n) out.push_back(n);
  return out;
}

const std::vector<ProfileRecipe>& Recipes() {
  static const std::vector<ProfileRecipe> recipes = {
      {"none", {}, {}, 0xfff},
      {"one", {1}, {}, 0x001},
      {"twelve", Range(1, 12), {}, 0xfff},
      {"thirteen", Range(1, 13), {}, 0xfff},
      {"twentyfour", Range(1, 24), {}, 0xfff},
      {"ninetysix", Range(1, 96), {}, 0xfff},
      // host palettes at 12, 2, 5 and 7 o'clock; page 2 empty; 4 pages
      {"gaps", {2, 5, 14, 37}, {}, 0x0a5},
      {"missing", Range(1, 24), {20, 24}, 0xfff},
      // the last palette of page 2 missing, then page 3 whole
      {"page-end", Range(1, 36), {24}, 0xfff},
      // the only palette named on page 3 missing: two pages, not three
      {"boundary", Range(1, 25), {25}, 0xfff},
  };
  return recipes;
}

bool Contains(const std::vector<int>& list, int n) {
  for (int v : list) {
    if (v == n) return true;
  }
  return false;
}

Input Hold(int player, uint32_t buttons) { return Input{InputKind::Hold, uint8_t(player), 0, 0, buttons, 0}; }
Input Tap(int player, uint32_t buttons) { return Input{InputKind::Tap, uint8_t(player), 0, 0, buttons, 0}; }
Input Other(int player, uint32_t buttons) { return Input{InputKind::Other, uint8_t(player), 0, 0, buttons, 0}; }
Input Pick(int player, int character, int answer) {
  return Input{InputKind::Pick, uint8_t(player), uint8_t(character), int16_t(answer), 0, 0};
}
Input Simple(InputKind kind, uint32_t value = 0) { return Input{kind, 0, 0, 0, 0, value}; }
Input Present(int character, uint32_t mask) { return Input{InputKind::Present, 0, uint8_t(character), 0, 0, mask}; }
Input UsedClear(int character) { return Input{InputKind::UsedClear, 0, uint8_t(character), 0, 0, 0}; }
Input Place(int character) { return Input{InputKind::Place, 0, uint8_t(character), 0, 0, 0}; }
Input SlowPick(int player, int character, uint32_t loadMs) {
  return Input{InputKind::Pick, uint8_t(player), uint8_t(character), 0, 0, loadMs};
}

const ProfileRecipe* FindRecipe(const std::string& profile) {
  for (const ProfileRecipe& p : Recipes()) {
    if (profile == p.name) return &p;
  }
  return nullptr;
}

uint32_t HostPresentOf(const std::string& profile) {
  const ProfileRecipe* recipe = FindRecipe(profile);
  return recipe != nullptr ? recipe->hostPresent : 0;
}

// Player 1 in full: every held word that matters, picks whose slot is there
// and is not, the other owner; player 2 reduced to opening, confirming and
// cancelling.
Configuration OnePicker(const std::string& profile) {
  Configuration c{"one-picker/" + profile, {profile, "one"}, {}, 1};
  using namespace HostButton;
  for (uint32_t held : {0u, Up, Right, Down, Left, A, Cancel, PageBack, PageForward, LockOnly, Up | A,
                        PageBack | PageForward}) {
    c.alphabet.push_back(Hold(0, held));
  }
  for (int answer : {0, 7, 13}) c.alphabet.push_back(Pick(0, 0, answer));
  c.alphabet.push_back(Pick(0, 1, 0));
  c.alphabet.push_back(Other(0, A));
  for (int answer : {0, 7}) c.alphabet.push_back(Pick(1, 0, answer));
  c.alphabet.push_back(Pick(1, 1, 0));
  c.alphabet.push_back(Tap(1, A));
  c.alphabet.push_back(Tap(1, Cancel));
  c.alphabet.push_back(Simple(InputKind::Tick, 90));
  c.alphabet.push_back(Simple(InputKind::Reset));
  return c;
}

// The page rules of a library: turning both ways, moving along a page, confirming.
Configuration Pages(const std::string& profile) {
  Configuration c{"pages/" + profile, {profile, "one"}, {}, 0};
  using namespace HostButton;
  for (uint32_t held : {0u, Right, Left, A, PageBack, PageForward, PageBack | PageForward}) {
    c.alphabet.push_back(Hold(0, held));
  }
  for (int answer : {0, 13}) c.alphabet.push_back(Pick(0, 0, answer));
  c.alphabet.push_back(Pick(1, 0, 0));
  c.alphabet.push_back(Tap(1, A));
  c.alphabet.push_back(Simple(InputKind::Tick, 90));
  return c;
}

// The host changing a character's masks under an open picker.
Configuration HostMasks(const std::string& profile) {
  Configuration c{"host-masks/" + profile, {profile, "one"}, {}, 0};
  using namespace HostButton;
  for (uint32_t held : {0u, Up, Right, A, PageForward}) c.alphabet.push_back(Hold(0, held));
  for (int answer : {0, 13}) c.alphabet.push_back(Pick(0, 0, answer));
  c.alphabet.push_back(Pick(1, 0, 0));
  c.alphabet.push_back(Tap(1, A));
  for (uint32_t mask : {0x000u, 0x001u, HostPresentOf(profile)}) c.alphabet.push_back(Present(0, mask));
  c.alphabet.push_back(UsedClear(0));
  c.alphabet.push_back(Simple(InputKind::Tick, 90));
  c.alphabet.push_back(Simple(InputKind::Reset));
  return c;
}

// The keyboard between two pickers: keys, the window in front, frames. The
// clock stands still here (clock/* moves it), so each key counts once.
Configuration Keyboard(const std::string& profile) {
  Configuration c{"keyboard/" + profile, {profile, "one"}, {}, 0};
  c.alphabet = {Pick(0, 0, 0), Pick(1, 0, 1), Hold(0, 0), Hold(1, 0)};
  for (uint32_t command : {0u, 4u}) c.alphabet.push_back(Simple(InputKind::Key, command));  // up, confirm
  c.alphabet.push_back(Simple(InputKind::Window, 0));
  c.alphabet.push_back(Simple(InputKind::Window, 1));
  c.alphabet.push_back(Simple(InputKind::Frame));
  c.alphabet.push_back(Simple(InputKind::Reset));
  return c;
}

// Every key of the map, each tapped between two frames, into one open picker.
Configuration Keys(const std::string& profile) {
  Configuration c{"keys/" + profile, {profile, "one"}, {}, 0};
  c.alphabet = {Pick(0, 0, 0), Hold(0, 0), Simple(InputKind::Window, 0), Simple(InputKind::Window, 1)};
  for (uint32_t key = 0; key < KeyCommandCount * KeysPerCommand; ++key) {
    if (DefaultKeySettings.keys[key / KeysPerCommand][key % KeysPerCommand] != 0) {
      c.alphabet.push_back(Simple(InputKind::KeyTap, key));
    }
  }
  return c;
}

// Every clock rule: the repeat window, the idle gap, the wrap, a tick of 0,
// and openings whose palette load takes time below, at and past the gap.
Configuration Clock(const std::string& profile) {
  Configuration c{"clock/" + profile, {profile, "one"}, {}, 0};
  c.alphabet = {Pick(0, 0, 0), Hold(0, 0), Hold(0, HostButton::Up), Simple(InputKind::Key, 0), Simple(InputKind::Frame),
                Simple(InputKind::Reset), Simple(InputKind::Wrap)};
  for (uint32_t ms : {89u, 90u, 700u, 701u}) c.alphabet.push_back(Simple(InputKind::Tick, ms));
  for (uint32_t ms : {600u, 700u, 701u}) c.alphabet.push_back(SlowPick(0, 0, ms));
  return c;
}

// Where each opening puts its ring: the grid, and the cell's position once
// the host has placed it, for both players on two characters.
Configuration Placement(const std::string& profile) {
  Configuration c{"placement/" + profile, {profile, "one"}, {}, 0};
  using namespace HostButton;
  for (int player = 0; player < 2; ++player) {
    for (int character = 0; character < 2; ++character) c.alphabet.push_back(Pick(player, character, 0));
    c.alphabet.push_back(Hold(player, 0));
    c.alphabet.push_back(Hold(player, Cancel));
  }
  c.alphabet.push_back(Place(0));
  c.alphabet.push_back(Place(1));
  return c;
}

// Both pickers in full over two characters with equal libraries, by taps.
Configuration BothPickers(const std::string& profile) {
  Configuration c{"both-pickers/" + profile, {profile, profile}, {}, 3};
  using namespace HostButton;
  for (int player = 0; player < 2; ++player) {
    for (int answer : {0, 1}) c.alphabet.push_back(Pick(player, 0, answer));
    c.alphabet.push_back(Pick(player, 1, 0));
    for (uint32_t button : {Right, Left, A, Cancel, PageForward}) c.alphabet.push_back(Tap(player, button));
  }
  return c;
}

// A dead end on purpose, to show the analysis finds one: player 1 can only
// confirm where its cursor stands, and the host can take that palette away
// and offer another.
Configuration CrippledAlphabet() {
  Configuration c{"crippled-alphabet/twelve", {"twelve", "one"}, {}, 1};
  c.alphabet = {Pick(0, 0, 0), Hold(0, 0), Hold(0, HostButton::A), Present(0, 0x002)};
  return c;
}

}  // namespace

std::vector<Configuration> DefaultConfigurations() {
  std::vector<Configuration> out;
  for (const char* p : {"thirteen", "gaps"}) out.push_back(OnePicker(p));
  for (const char* p : {"none", "one", "twelve", "twentyfour", "missing", "page-end", "boundary"}) out.push_back(Pages(p));
  out.push_back(HostMasks("gaps"));
  out.push_back(Keyboard("twelve"));
  out.push_back(Keys("thirteen"));
  out.push_back(Clock("twelve"));
  out.push_back(Placement("thirteen"));
  out.push_back(BothPickers("thirteen"));
  out.push_back(BothPickers("gaps"));
  return out;
}

std::vector<Configuration> FullConfigurations() {
  std::vector<Configuration> out;
  for (const char* p : {"none", "one", "twelve", "twentyfour", "missing", "ninetysix"}) out.push_back(OnePicker(p));
  out.push_back(Pages("ninetysix"));
  out.push_back(HostMasks("twentyfour"));
  out.push_back(Keys("ninetysix"));
  out.push_back(BothPickers("twentyfour"));
  return out;
}

bool FindConfiguration(const std::string& name, Configuration* out) {
  std::vector<Configuration> all = DefaultConfigurations();
  for (const Configuration& c : FullConfigurations()) all.push_back(c);
  all.push_back(CrippledAlphabet());
  for (const Configuration& c : all) {
    if (c.name == name) return *out = c, true;
  }
  return false;
}

bool BuildWorld(const Configuration& config, const std::string& folder, std::string* why) {
  World& w = TheWorld;
  w = World{};
  w.characterCount = static_cast<int>(config.profiles.size());
  w.symmetric = w.characterCount >= 2 && config.profiles[0] == config.profiles[1];
  // The stand-in host's grid with offsets of its own, and a place for each
  // cell's graphic that is off the grid (one with a fraction, one negative).
  w.layout = Layout{10, 20, 4, 40, 30, 5, 6, {100.9f, 150.5f, 200.25f}, {-3.7f, 40.2f, 80.75f}};
  Host.Build(w.characterCount);
  for (const auto& [field, value] :
       {std::pair{LayoutField::OriginX, w.layout.originX}, {LayoutField::OriginY, w.layout.originY},
        {LayoutField::Spacing, w.layout.spacing}, {LayoutField::CellWidth, w.layout.cellWidth},
        {LayoutField::CellHeight, w.layout.cellHeight}, {LayoutField::RecordedOffsetX, w.layout.recordedOffsetX},
        {LayoutField::RecordedOffsetY, w.layout.recordedOffsetY}}) {
    testhost::FakeHost::Word(Host.layout, field) = static_cast<uint32_t>(value);
  }
  mkdir(folder.c_str(), 0700);
  for (int c = 0; c < w.characterCount; ++c) {
    const ProfileRecipe* recipe = FindRecipe(config.profiles[c]);
    if (recipe == nullptr) return *why = "no profile named " + config.profiles[c], false;
    const std::string dir = folder + "/c" + std::to_string(c);
    mkdir(dir.c_str(), 0700);
    std::ofstream def(dir + "/fighter.def", std::ios::binary);
    def << "[Files]\n";
    Profile& profile = w.profiles[c];
    profile.hostPresent = recipe->hostPresent;
    int last = 0;
    for (int n : recipe->keys) {
      const std::string file = "pal" + std::to_string(n) + ".act";
      def << "pal" << n << " = " << file << "\n";
      if (Contains(recipe->missing, n)) continue;
      std::ofstream palette(dir + "/" + file, std::ios::binary);
      for (int i = 0; i < 256; ++i) palette.put(char(i)).put(char(n * 7)).put(char(255 - i));
      profile.present[n - 1] = 1;
      last = n > last ? n : last;
    }
    // A page for every twelve palettes up to the last one there.
    profile.pageCount = last == 0 ? 1 : (last + rules::Slots - 1) / rules::Slots;
    def.close();
    Host.SetCharacterFiles(c, dir.c_str(), "fighter.def");
    Host.SetPresentMask(c, recipe->hostPresent);
    LoadPaletteLibrary(Plugin.paletteScratch, Loaded[c], c);
  }
  return true;
}

}  // namespace explore
