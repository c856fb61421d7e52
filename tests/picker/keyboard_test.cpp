// PollKeyboard with the clock and keyboard seams of the test host.
#include <string>

#include "picker/picker.h"
#include "tests/support/host_test.h"

using namespace testhost;

class KeyboardTest : public HostTest {
 protected:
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
    KeyEdges = KeyHeld = 0;
    Hold({r.key});
    PollKeyboard();
    EXPECT_EQ(r.command, KeyEdges) << "key " << r.key;
    EXPECT_EQ(r.command, KeyHeld) << "key " << r.key;
  }
}

TEST_F(KeyboardTest, HeldKeysCountOnceUntilReleased) {
  Hold({'W', 0x26});
  for (int frame = 0; frame < 10; ++frame) PollKeyboard();
  EXPECT_EQ(Command::Up, KeyEdges);
  KeyEdges = 0;
  PollKeyboard();
  EXPECT_EQ(0u, KeyEdges) << "still held: nothing new";
  Hold({});
  PollKeyboard();
  Hold({0x26});
  PollKeyboard();
  EXPECT_EQ(Command::Up, KeyEdges) << "released for one sample, pressed again";
}

TEST_F(KeyboardTest, PressesAccumulateUntilConsumed) {
  Hold({'A'});
  PollKeyboard();
  Hold({'E'});
  PollKeyboard();
  Hold({0x08});
  PollKeyboard();
  EXPECT_EQ(Command::Left | Command::PageForward | Command::Cancel, KeyEdges);
}

TEST_F(KeyboardTest, AnotherApplicationInTheForegroundHearsNothing) {
  Hold({'W'});
  PollKeyboard();
  KeyEdges = 0;
  fakeinput::Foreground = 0;
  PollKeyboard();
  EXPECT_EQ(0u, KeyHeld);
  EXPECT_EQ(0u, KeyEdges);
  fakeinput::Foreground = 1;
  PollKeyboard();
  EXPECT_EQ(Command::Up, KeyEdges) << "a key still held when we come back counts as new";
}

// The sample asks for the foreground window only when a mapped key is down
// (under Wine the question costs a server round trip every frame). Whatever
// the order of its calls, KeyEdges and KeyHeld must be exactly those of the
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
  const uint32_t heldBefore[] = {0, Command::Up, Command::Left | Command::Confirm};
  for (const Keys& k : keySets) {
    for (int foreground = 0; foreground < 2; ++foreground) {
      for (uint32_t held : heldBefore) {
        for (int open = 0; open < 4; ++open) {
          PickerStates[0].open = open & 1;
          PickerStates[1].open = open >> 1;
          Hold(k.down);
          fakeinput::Foreground = foreground;
          fakeinput::ForegroundQueries = 0;
          KeyHeld = held;
          KeyEdges = Command::Cancel;
          PollKeyboard();
          const uint32_t bits = foreground ? k.commands : 0;
          const std::string why = std::string(k.what) + (foreground ? ", ours in front" : ", another in front") +
                                  ", held before " + std::to_string(held) + ", pickers " + std::to_string(open);
          EXPECT_EQ(bits, KeyHeld) << why;
          EXPECT_EQ(Command::Cancel | (bits & ~held), KeyEdges) << why;
          EXPECT_EQ(k.commands != 0 ? 1 : 0, fakeinput::ForegroundQueries) << why;
        }
      }
    }
  }
}
