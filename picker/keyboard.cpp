// The machine's keyboard as a second input for the open picker.
#include "host/host.h"
#include "picker/picker.h"

namespace {
struct KeyMapRow {
  uint32_t command;
  int firstKey;
  int secondKey;  // 0: none
};

// Virtual-key codes; the first key of a row is asked first.
const KeyMapRow KeyMap[] = {
    {Command::Up, 0x57 /* W */, 0x26 /* VK_UP */},
    {Command::Right, 0x44 /* D */, 0x27 /* VK_RIGHT */},
    {Command::Down, 0x53 /* S */, 0x28 /* VK_DOWN */},
    {Command::Left, 0x41 /* A */, 0x25 /* VK_LEFT */},
    {Command::Confirm, 0x0D /* VK_RETURN */, 0x20 /* VK_SPACE */},
    {Command::Cancel, 0x08 /* VK_BACK */, 0},
    {Command::PageBack, 0x51 /* Q */, 0x21 /* VK_PRIOR */},
    {Command::PageForward, 0x45 /* E */, 0x22 /* VK_NEXT */},
};

bool KeyDown(int virtualKey) { return PlatformKeyState(virtualKey) < 0; }
}  // namespace

void PollKeyboard() {
  // Keys first, the foreground window only when a mapped key is down: with
  // no key down the window cannot change the result, and under Wine asking
  // for it is a round trip to the server on every frame. Reading a key's
  // state has no effect that the window test would have prevented, so the
  // result is the same as asking for the window first.
  uint32_t bits = 0;
  for (const KeyMapRow& row : KeyMap) {
    if (KeyDown(row.firstKey) || (row.secondKey != 0 && KeyDown(row.secondKey))) bits |= row.command;
  }
  if (bits != 0 && !PlatformForegroundIsOurs()) bits = 0;
  uint32_t newly = bits & ~KeyHeld;
  KeyHeld = bits;
  KeyEdges |= newly;
}
