// PollKeyboard with the clock and keyboard seams of the test host.
#include <cstring>
#include <string>
#include <vector>

#include "keys/key_settings.h"
#include "picker/picker.h"
#include "tests/support/host_test.h"
#include "tests/support/layers.h"

using namespace testhost;

// Drives PollKeyboard through simulated keys. Each poll turns the keys that are down into command
// bits: held is the state of the latest sample, while edges collects newly pressed commands until
// the test clears it, as a consumer would.
class KeyboardTest : public HostTest {
 protected:
  // Replaces the whole keyboard state, so keys of an earlier call count as released unless they
  // are named again. No sample is taken until PollKeyboard runs.
  void Hold(std::initializer_list<int> keys) {
    for (bool& k : fakeinput::KeyDown) k = false;
    for (int k : keys) fakeinput::KeyDown[k] = true;
  }
};

TEST_F(KeyboardTest, KeyMap) {
  struct Row {
    int key;
    uint32_t command;
  } rows[] = {
      {'W', Command::Up},        {0x26, Command::Up},         {'D', Command::Right},
      {0x27, Command::Right},    {'S', Command::Down},        {0x28, Command::Down},
      {'A', Command::Left},      {0x25, Command::Left},       {0x0D, Command::Confirm},
      {0x20, Command::Confirm},  {0x08, Command::Cancel},     {'Q', Command::PageBack},
      {0x21, Command::PageBack}, {'E', Command::PageForward}, {0x22, Command::PageForward},
      {0x1B, 0} /* Escape does nothing */, {'X', 0},
  };
  for (const Row& r : rows) {
    // Clearing held matters as much as clearing edges: 'W' and 0x26 both mean Up, and with Up
    // still held from the first row the second would give no edge.
    Layers.picker.keyboard.edges = Layers.picker.keyboard.held = 0;
    Hold({r.key});
    PollKeyboard(Layers.picker.keyboard);
    EXPECT_EQ(r.command, Layers.picker.keyboard.edges) << "key " << r.key;
    EXPECT_EQ(r.command, Layers.picker.keyboard.held) << "key " << r.key;
  }
}

TEST_F(KeyboardTest, HeldKeysCountOnceUntilReleased) {
  // Both keys map to Up. Edges are kept per command and not per key, so ten samples of two keys
  // leave a single bit.
  Hold({'W', 0x26});
  for (int frame = 0; frame < 10; ++frame) PollKeyboard(Layers.picker.keyboard);
  EXPECT_EQ(Command::Up, Layers.picker.keyboard.edges);
  Layers.picker.keyboard.edges = 0;
  PollKeyboard(Layers.picker.keyboard);
  EXPECT_EQ(0u, Layers.picker.keyboard.edges) << "still held: nothing new";
  // One sample without the key has to be taken here, because it clears the held bit and lets the
  // next press count as new.
  Hold({});
  PollKeyboard(Layers.picker.keyboard);
  Hold({0x26});
  PollKeyboard(Layers.picker.keyboard);
  EXPECT_EQ(Command::Up, Layers.picker.keyboard.edges) << "released for one sample, pressed again";
}

// Each key is released before the next sample, yet its bit stays in edges. By the end held
// contains just Cancel, while edges has all three commands.
TEST_F(KeyboardTest, PressesAccumulateUntilConsumed) {
  Hold({'A'});
  PollKeyboard(Layers.picker.keyboard);
  Hold({'E'});
  PollKeyboard(Layers.picker.keyboard);
  Hold({0x08});
  PollKeyboard(Layers.picker.keyboard);
  EXPECT_EQ(Command::Left | Command::PageForward | Command::Cancel, Layers.picker.keyboard.edges);
}

TEST_F(KeyboardTest, AnotherApplicationInTheForegroundHearsNothing) {
  Hold({'W'});
  PollKeyboard(Layers.picker.keyboard);
  Layers.picker.keyboard.edges = 0;
  // With another window in front the sample sets held to 0 although 'W' is still down. That is why
  // the key makes a new edge on return.
  fakeinput::Foreground = 0;
  PollKeyboard(Layers.picker.keyboard);
  EXPECT_EQ(0u, Layers.picker.keyboard.held);
  EXPECT_EQ(0u, Layers.picker.keyboard.edges);
  fakeinput::Foreground = 1;
  PollKeyboard(Layers.picker.keyboard);
  EXPECT_EQ(Command::Up, Layers.picker.keyboard.edges) << "a key still held when we come back counts as new";
}

// The sample asks for the foreground window only when a mapped key is down
// (under Wine the question costs a server round trip every frame). Whatever
// the order of its calls, Layers.picker.keyboard.edges and Layers.picker.keyboard.held must be exactly those of the
// plain rule: keys count only while our window is in the foreground.
TEST_F(KeyboardTest, ForegroundIsAskedOnlyWhenItMattersWithTheSameResult) {
  struct Keys {
    std::initializer_list<int> down;
    uint32_t commands;  // what they map to
    const char* what;
  } keySets[] = {
      {{}, 0, "no key down"},
      {{'X', 0x1B}, 0, "only unmapped keys down"},
      {{'W'}, Command::Up, "one mapped key"},
      {{0x26, 'E', 'X'}, Command::Up | Command::PageForward, "two mapped keys and an unmapped one"},
  };
  // Up overlaps two of the key sets, which tests that a held command makes no new edge. Left and
  // Confirm occur in none of them, so they must disappear from held.
  const uint32_t heldBefore[] = {0, Command::Up, Command::Left | Command::Confirm};
  for (const Keys& k : keySets) {
    for (int foreground = 0; foreground < 2; ++foreground) {
      for (uint32_t held : heldBefore) {
        // The two low bits open the two pickers independently: 0 is none, 1 the first, 2 the
        // second, 3 both. The expected values below do not use them, so open pickers must make no
        // difference.
        for (int open = 0; open < 4; ++open) {
          Layers.picker.states[0].open = open & 1;
          Layers.picker.states[1].open = open >> 1;
          Hold(k.down);
          fakeinput::Foreground = foreground;
          fakeinput::ForegroundQueries = 0;
          Layers.picker.keyboard.held = held;
          // An unconsumed press that none of the key sets contains; it must survive the sample,
          // which may add bits but not remove them.
          Layers.picker.keyboard.edges = Command::Cancel;
          PollKeyboard(Layers.picker.keyboard);
          const uint32_t bits = foreground ? k.commands : 0;
          const std::string why = std::string(k.what) + (foreground ? ", ours in front" : ", another in front") +
                                  ", held before " + std::to_string(held) + ", pickers " + std::to_string(open);
          EXPECT_EQ(bits, Layers.picker.keyboard.held) << why;
          // With 0x26 and 'E' down in our window and Up held before, bits is Up and PageForward,
          // and only PageForward joins the waiting Cancel.
          EXPECT_EQ(Command::Cancel | (bits & ~held), Layers.picker.keyboard.edges) << why;
          // One question per sample is enough for two mapped keys, and none is asked when no
          // mapped key is down, even if held has to be cleared.
          EXPECT_EQ(k.commands != 0 ? 1 : 0, fakeinput::ForegroundQueries) << why;
        }
      }
    }
  }
}

// A remapped command acts on its new keys and no longer on its old ones; the
// other commands keep theirs.
TEST_F(KeyboardTest, RemappedCommandsFollowTheFile) {
  const char text[] = "[Keyboard]\nconfirm = F5\nright = L, Numpad6\n";
  // The size leaves out the literal's closing zero, so the parser gets just the bytes a file would
  // hold.
  UseKeySettings(Layers.picker.keyboard, reinterpret_cast<const uint8_t*>(text), sizeof text - 1);
  // 0x74 is F5 and 0x66 is the 6 of the number pad. A line in the settings replaces both default
  // keys of its command, so 0x0D, 0x20, 'D' and 0x27 give 0, while Up and Cancel, which are not
  // listed, keep theirs.
  struct Row {
    int key;
    uint32_t command;
  } rows[] = {{0x74, Command::Confirm}, {0x0D, 0}, {0x20, 0}, {'L', Command::Right}, {0x66, Command::Right},
              {'D', 0},                 {0x27, 0}, {'W', Command::Up}, {0x08, Command::Cancel}};
  for (const Row& r : rows) {
    Layers.picker.keyboard.edges = Layers.picker.keyboard.held = 0;
    Hold({r.key});
    PollKeyboard(Layers.picker.keyboard);
    EXPECT_EQ(r.command, Layers.picker.keyboard.edges) << "key " << r.key;
  }
}

// enabled = 0 leaves only the game's buttons; a file the parser can use
// nothing of leaves today's map.
TEST_F(KeyboardTest, DisabledAndDamagedSettings) {
  const char off[] = "[Keyboard]\nenabled = 0\n";
  UseKeySettings(Layers.picker.keyboard, reinterpret_cast<const uint8_t*>(off), sizeof off - 1);
  for (int key : {0x57, 0x0D, 0x20, 0x08, 0x51, 0x22}) {
    Layers.picker.keyboard.edges = Layers.picker.keyboard.held = 0;
    Hold({key});
    PollKeyboard(Layers.picker.keyboard);
    EXPECT_EQ(0u, Layers.picker.keyboard.edges) << key;
  }
  // Each line fails in its own way: an unknown key name, a command without a value, names with no
  // comma between them, a switch that is neither 0 nor 1, and bytes that are not text.
  const char damaged[] = "[Keyboard]\nconfirm = Retrun\nright\nup = W Up Z\nenabled = 2\n\x01\x02\xFF";
  UseKeySettings(Layers.picker.keyboard, reinterpret_cast<const uint8_t*>(damaged), sizeof damaged - 1);
  // The settings before this call were disabled, so equality also shows that a call starts from
  // the defaults and not from the previous settings. The comparison covers the whole struct, byte
  // for byte.
  EXPECT_EQ(0, std::memcmp(&DefaultKeySettings, &Layers.picker.keyboard.settings, sizeof(KeySettings)));
  Layers.picker.keyboard.edges = Layers.picker.keyboard.held = 0;
  Hold({0x0D});
  PollKeyboard(Layers.picker.keyboard);
  EXPECT_EQ(Command::Confirm, Layers.picker.keyboard.edges);
}
