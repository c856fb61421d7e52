// The explorer's alphabet: each input is one or two real calls into the
// plug-in's hooks, or a change of what the host and the machine show it
// (the clock, a key, the window in front, a character record's masks).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/explore/situation.h"

namespace explore {

enum class InputKind : uint8_t {
  Hold,     // player's select call with these host buttons held (owner: the player)
  Pick,     // closed picker: the host's routine answers `answer` for `character`'s cell; an
            // opening's palette load takes `value` ms
  Other,    // player's select call with these buttons, owner the other player
  Tap,      // two calls, the buttons pressed then nothing held, and the repeat time waited out
  Frame,    // the frame hook
  Reset,    // the host's reset point
  Tick,     // the clock moves on by `value` ms
  Wrap,     // the clock jumps to WrapLead ms before its wrap
  Key,      // command `value`'s first key goes down or comes up
  KeyTap,   // key `value` of the map (command * 2 + which) down for a frame, then up for one
  Window,   // `value` 1: our window in front, 0: another
  Present,  // the host sets character's present mask to `value`
  UsedClear,  // the host clears character's used mask
  Place,      // the host places character's cell graphic at the world's position for it
  // Not a call: in a replay, the situation reached here and its canonical
  // one must show the same through the inputs that follow (the sampled
  // check of the canonical form, written out so that it replays).
  CanonicalCheck,
};

struct Input {
  InputKind kind;
  uint8_t player;     // 0 or 1
  uint8_t character;  // Pick, Present, UsedClear
  int16_t answer;     // Pick
  uint32_t buttons;   // Hold, Other, Tap
  uint32_t value;     // Pick (load ms), Tick, Key, KeyTap, Window, Present
};

// What the calls of one input returned and what they made the host do.
struct Observation {
  int32_t results[2];     // select calls' results, in order
  uint8_t selectCalls;    // how many select calls the input made
  uint8_t hostSelects;    // how often the host's select routine ran
  uint8_t frameCalls;     // how often the host's frame routine ran
  uint8_t soundCount;
  uint8_t soundPlayers[4];  // whose cursor sound, in order; 9: not a sound the host set up
  uint32_t frameResult;
};
bool operator==(const Observation& a, const Observation& b);

// A tap waits as the demo's presses do, so that the next one always counts.
constexpr uint32_t TapPauseMs = 90;

// What the host's frame routine returns; the frame hook must hand it back.
constexpr uint32_t HostFrameResult = 0x5EED;

// Whether `input` means anything in `s` (a pick needs a closed picker, the
// wrap a clock far from it).
bool Applicable(const Input& input, const Situation& s);
// Runs the input against the real hooks and fakes, from whatever the plug-in holds now.
Observation Apply(const Input& input);

// The notation: one token an input, e.g. 1.hold:up+a 2.pick:c0/14 frame +90.
std::string Token(const Input& input);
bool ParseToken(const std::string& token, Input* input);
// The demo's --press form ("1:a 1:up"), when every input is a pick or a tap of one button.
bool DemoPresses(const std::vector<Input>& inputs, std::string* presses);
std::string Describe(const Observation& o);

}  // namespace explore
