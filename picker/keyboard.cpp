// The machine's keyboard as a second input for the open picker.
#include "host/host.h"
#include "keys/key_settings.h"
#include "picker/picker.h"

namespace {
static_assert(Command::Up == 1u << 0 && Command::Right == 1u << 1 && Command::Down == 1u << 2 &&
                  Command::Left == 1u << 3 && Command::Confirm == 1u << 4 && Command::Cancel == 1u << 5 &&
                  Command::PageBack == 1u << 6 && Command::PageForward == 1u << 7,
              "command i of the key settings is Command bit i");

bool KeyDown(int virtualKey) { return PlatformKeyState(virtualKey) < 0; }
}  // namespace

void UseKeySettings(KeyboardState& keyboard, const uint8_t* text, uint32_t length) {
  keyboard.settings = DefaultKeySettings;
  ParseKeySettings(text, length, &keyboard.settings, nullptr);
  keyboard.settingsRead = 1;
}

void PollKeyboard(KeyboardState& keyboard) {
  // No settings file: today's map, as the zeroed record cannot hold it.
  const KeySettings& map = keyboard.settingsRead ? keyboard.settings : DefaultKeySettings;
  // Keys first, the foreground window only when a mapped key is down: with
  // no key down the window cannot change the result, and under Wine asking
  // for it is a round trip to the server on every frame. Reading a key's
  // state has no effect that the window test would have prevented, so the
  // result is the same as asking for the window first.
  uint32_t bits = 0;
  for (int c = 0; map.enabled && c < KeyCommandCount; ++c) {
    // The first key of a command is asked first.
    if ((map.keys[c][0] != 0 && KeyDown(map.keys[c][0])) || (map.keys[c][1] != 0 && KeyDown(map.keys[c][1]))) {
      bits |= 1u << c;
    }
  }
  if (bits != 0 && !PlatformForegroundIsOurs()) bits = 0;
  uint32_t newly = bits & ~keyboard.held;
  keyboard.held = bits;
  keyboard.edges |= newly;
}
