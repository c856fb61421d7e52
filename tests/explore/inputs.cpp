// The alphabet run against the real hooks, and its notation.
#include "plugin/plugin.h"
#include "plugin/state.h"
#include "tests/explore/inputs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "frame/frame.h"
#include "tests/explore/bridge.h"
#include "standin/fake_input.h"

namespace explore {

namespace {

// One table serves Buttons, ParseButtons and DemoPresses, so a new button needs a single row here.
struct ButtonName {
  const char* name;
  uint32_t bits;
  const char* demo;  // the demo's name for it, or null
};
constexpr ButtonName ButtonNames[] = {
    {"up", HostButton::Up, "up"},          {"right", HostButton::Right, "right"},
    {"down", HostButton::Down, "down"},    {"left", HostButton::Left, "left"},
    {"a", HostButton::A, "a"},             {"b", HostButton::B, "b"},
    {"c", HostButton::C, "c"},             {"cancel", HostButton::Cancel, "cancel"},
    {"pageback", HostButton::PageBack, "pageback"}, {"pageforward", HostButton::PageForward, "pageforward"},
    {"lock", HostButton::LockOnly, nullptr},
};
// Indexed by the command number that Key and KeyTap carry in value. Apply uses the same number as
// first index into DefaultKeySettings.keys, so both must keep one order.
const char* const CommandNames[KeyCommandCount] = {"up", "right", "down", "left", "confirm", "cancel", "pageback", "pageforward"};

// Names come out in table order, joined by plus signs: Up and A together give "up+a". Bits without
// a row in the table are dropped silently.
std::string Buttons(uint32_t bits) {
  if (bits == 0) return "-";
  std::string out;
  for (const ButtonName& b : ButtonNames) {
    if ((bits & b.bits) == 0) continue;
    if (!out.empty()) out += "+";
    out += b.name;
  }
  return out;
}

// Reads what Buttons writes, with the names in any order. On false, bits may already hold the
// names read before the unknown one.
bool ParseButtons(const std::string& text, uint32_t* bits) {
  *bits = 0;
  if (text == "-") return true;
  size_t at = 0;
  // The comparison includes the end of the text so that a trailing plus is caught: for "up+" the
  // last round looks up an empty name, finds none and refuses. For "up+a" the rounds start at 0
  // and 3, and the next start, 5, ends the loop.
  while (at <= text.size()) {
    size_t end = text.find('+', at);
    if (end == std::string::npos) end = text.size();
    const std::string name = text.substr(at, end - at);
    bool known = false;
    for (const ButtonName& b : ButtonNames) {
      if (name == b.name) *bits |= b.bits, known = true;
    }
    if (!known) return false;
    at = end + 1;
  }
  return true;
}

// Calls the plug-in's select hook once and books the outcome in o. column and row are locals whose
// addresses the hook gets, so anything it writes there ends with this call.
int32_t Select(uint32_t buttons, int32_t owner, int32_t character, int32_t player, Observation& o) {
  int32_t column = character, row = 0;
  const int before = testhost::Recorder.selectCalls;
  const int32_t result = SelectHook(buttons, owner, &column, &row, player);
  // The recorder counts on through both calls of a Tap, so only the difference made by this call
  // is added.
  o.hostSelects = static_cast<uint8_t>(o.hostSelects + testhost::Recorder.selectCalls - before);
  // Two results are enough: a Tap, the input with the most select calls, makes two.
  if (o.selectCalls < 2) o.results[o.selectCalls] = result;
  ++o.selectCalls;
  return result;
}

}  // namespace

// Compares raw bytes, so entries that were never filled count too. Results of calls not made must
// therefore hold the same value on both sides, the -1 Apply starts them with.
bool operator==(const Observation& a, const Observation& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Explore and the canonical check's random draw use this to pass over inputs that mean nothing in
// s. The marker is refused so that neither ever takes it as an ordinary input. Replay does not
// ask, and runs whatever the file holds.
bool Applicable(const Input& input, const Situation& s) {
  if (input.kind == InputKind::CanonicalCheck) return false;
  if (input.kind == InputKind::Pick) return s.pickers[input.player].open == 0;
  if (input.kind == InputKind::Wrap) return s.clockPhase == ClockFar;
  return true;
}

// Runs one input against the situation the plug-in holds now and returns what it showed. The
// situation changes in place; callers read it afterwards with Capture.
Observation Apply(const Input& in) {
  Observation o{};
  o.results[0] = o.results[1] = -1;
  // Resetting first makes every count below belong to this input alone.
  testhost::ResetRecorder();
  testhost::Recorder.selectResult = -1;
  testhost::Recorder.frameResult = HostFrameResult;
  const int32_t player = in.player;
  switch (in.kind) {
    case InputKind::Hold:
      Select(in.buttons, player, 0, player, o);
      break;
    case InputKind::Pick:
      testhost::Recorder.selectResult = in.answer;
      // The load is the first thing an opening times: the clock moves on
      // by the load's time between its two readings.
      fakeinput::StepAfterNextRead = in.value;
      Select(HostButton::A, player, in.character, player, o);
      // If the hook read no clock, the step would still be waiting and would land in a later
      // input.
      fakeinput::StepAfterNextRead = 0;
      break;
    case InputKind::Other:
      // Owner and player differ here: for player 0 the hook is told owner 1.
      Select(in.buttons, 1 - player, 0, player, o);
      break;
    case InputKind::Tap:
      // Press and release share one clock time; the pause follows the release, so it separates
      // this tap from the next input.
      Select(in.buttons, player, 0, player, o);
      Select(0, player, 0, player, o);
      fakeinput::Now += TapPauseMs;
      break;
    case InputKind::Frame:
      o.frameResult = FrameHook();
      break;
    case InputKind::Reset:
      ResetAllPickers(Plugin.picker);
      break;
    case InputKind::Tick:
      fakeinput::Now += in.value;
      break;
    case InputKind::Wrap:
      // Unsigned subtraction puts the clock WrapLead before the 32-bit counter returns to zero: a
      // lead of 100 would give 4294967196.
      fakeinput::Now = 0u - WrapLead;
      break;
    case InputKind::Key: {
      // Toggles the command's first key and leaves it so: one Key input presses, the next
      // releases. No frame runs here, so a hook sees the change only with a later input.
      bool& down = fakeinput::KeyDown[DefaultKeySettings.keys[in.value][0]];
      down = !down;
      break;
    }
    case InputKind::KeyTap: {
      // value packs command and key as 2 * command + key: 5 is command 2, down, with its second
      // key. The frames see the key down, then up, and only the second frame's result is kept. A
      // key that an earlier Key left down ends up released.
      bool& down = fakeinput::KeyDown[DefaultKeySettings.keys[in.value / 2][in.value % 2]];
      down = true;
      o.frameResult = FrameHook();
      down = false;
      o.frameResult = FrameHook();
      break;
    }
    case InputKind::Window:
      fakeinput::Foreground = static_cast<int>(in.value);
      break;
    case InputKind::Present:
      // Written straight into the host's record with no hook called, as a change the host makes by
      // itself.
      testhost::FakeHost::Word(Host.Character(in.character), CharacterField::PresentMask) = in.value;
      break;
    case InputKind::UsedClear:
      testhost::FakeHost::Word(Host.Character(in.character), CharacterField::UsedMask) = 0;
      break;
    case InputKind::Place: {
      // The key comes from the character's own first cell, so the hook gets the one the record
      // holds. The coordinates are passed as bit patterns, hence memcpy and not a numeric
      // conversion.
      const uint32_t key = testhost::FakeHost::Word(Host.Cell(in.character, 0), GridField::PlacementKey);
      uint32_t x, y;
      std::memcpy(&x, &TheWorld.layout.placedX[in.character], 4);
      std::memcpy(&y, &TheWorld.layout.placedY[in.character], 4);
      PlacementHook(key, 0, x, y, 0, 0);
      break;
    }
    case InputKind::CanonicalCheck:
      break;  // the replay runs the check itself
  }
  o.frameCalls = static_cast<uint8_t>(testhost::Recorder.frameCalls);
  // At most four sounds are noted; soundCount stops there too.
  for (int i = 0; i < testhost::Recorder.soundCalls && i < 4; ++i) {
    const testhost::SoundCall& call = testhost::Recorder.sounds[i];
    // 9 marks a sound that matches neither player's context, group and number. It stays visible in
    // comparisons, and Describe prints it as player 10.
    uint8_t who = 9;
    if (call.context == 0x5000 && call.group == 7 && call.number == 70) who = 0;
    if (call.context == 0x5000 && call.group == 8 && call.number == 80) who = 1;
    o.soundPlayers[o.soundCount++] = who;
  }
  return o;
}

// The notation of replay files and reports. Players are written from 1 and stored from 0, while
// characters count from 0 in both.
std::string Token(const Input& in) {
  const std::string who = std::to_string(in.player + 1);
  switch (in.kind) {
    case InputKind::Hold: return who + ".hold:" + Buttons(in.buttons);
    case InputKind::Pick:
      // A load time of zero is left out; ParseToken then puts zero back.
      return who + ".pick:c" + std::to_string(in.character) + "/" + std::to_string(in.answer) +
             (in.value ? "/load=" + std::to_string(in.value) : "");
    case InputKind::Other: return who + ".other:" + Buttons(in.buttons);
    case InputKind::Tap: return who + ".tap:" + Buttons(in.buttons);
    case InputKind::Frame: return "frame";
    case InputKind::Reset: return "reset";
    case InputKind::Tick: return "+" + std::to_string(in.value);
    case InputKind::Wrap: return "wrap";
    case InputKind::Key: return std::string("key:") + CommandNames[in.value];
    case InputKind::KeyTap:
      return std::string("keytap:") + CommandNames[in.value / 2] + (in.value % 2 ? "/2" : "/1");
    case InputKind::Window: return in.value ? "window:ours" : "window:other";
    case InputKind::Present: {
      char mask[16];
      std::snprintf(mask, sizeof mask, "%03x", in.value);
      return "host:c" + std::to_string(in.character) + ".present=" + mask;
    }
    case InputKind::UsedClear: return "host:c" + std::to_string(in.character) + ".used=0";
    case InputKind::Place: return "host:c" + std::to_string(in.character) + ".placed";
    case InputKind::CanonicalCheck: return "check:canonical";
  }
  return "?";
}

// Tries the fixed words first, then the prefixes, then the forms that begin with a player. On
// false, in may be partly filled and must not be used.
bool ParseToken(const std::string& t, Input* in) {
  *in = Input{};
  // The comma operator sets the kind and then returns true; the lines below use the same form.
  if (t == "frame") return in->kind = InputKind::Frame, true;
  if (t == "reset") return in->kind = InputKind::Reset, true;
  if (t == "wrap") return in->kind = InputKind::Wrap, true;
  if (t == "check:canonical") return in->kind = InputKind::CanonicalCheck, true;
  if (t == "window:ours" || t == "window:other") {
    in->kind = InputKind::Window;
    in->value = t == "window:ours";
    return true;
  }
  if (t.size() > 1 && t[0] == '+') {
    char* end = nullptr;
    in->kind = InputKind::Tick;
    in->value = static_cast<uint32_t>(std::strtoul(t.c_str() + 1, &end, 10));
    // Digits must reach the end of the token: "+25" is 25, "+25x" is refused.
    return *end == 0;
  }
  if (t.rfind("keytap:", 0) == 0) {
    in->kind = InputKind::KeyTap;
    for (int c = 0; c < KeyCommandCount; ++c) {
      if (t.substr(7) == std::string(CommandNames[c]) + "/1") return in->value = static_cast<uint32_t>(2 * c), true;
      if (t.substr(7) == std::string(CommandNames[c]) + "/2") return in->value = static_cast<uint32_t>(2 * c + 1), true;
    }
    return false;
  }
  if (t.rfind("key:", 0) == 0) {
    in->kind = InputKind::Key;
    for (int c = 0; c < KeyCommandCount; ++c) {
      if (t.substr(4) == CommandNames[c]) return in->value = static_cast<uint32_t>(c), true;
    }
    return false;
  }
  int character = 0;
  unsigned mask = 0;
  char tail[8];
  if (std::sscanf(t.c_str(), "host:c%d.present=%x%7s", &character, &mask, tail) == 2) {
    in->kind = InputKind::Present;
    in->character = static_cast<uint8_t>(character);
    in->value = mask;
    return character >= 0 && character < WorldCharacters;
  }
  if (std::sscanf(t.c_str(), "host:c%d.placed%7s", &character, tail) == 1) {
    in->kind = InputKind::Place;
    in->character = static_cast<uint8_t>(character);
    return character >= 0 && character < WorldCharacters;
  }
  if (std::sscanf(t.c_str(), "host:c%d.used=0%7s", &character, tail) == 1) {
    in->kind = InputKind::UsedClear;
    in->character = static_cast<uint8_t>(character);
    return character >= 0 && character < WorldCharacters;
  }
  if (t.size() < 3 || (t[0] != '1' && t[0] != '2') || t[1] != '.') return false;
  in->player = static_cast<uint8_t>(t[0] - '1');
  const size_t colon = t.find(':');
  if (colon == std::string::npos) return false;
  const std::string verb = t.substr(2, colon - 2), rest = t.substr(colon + 1);
  if (verb == "pick") {
    int answer = 0;
    unsigned load = 0;
    // The last conversion catches leftover text, which makes the count one too high.
    // "c0/3/load=20" converts three values in the first form; "c0/3" fails that one, converts two
    // in the second and keeps a load of 0; "c0/3x" yields three there and is refused.
    if (std::sscanf(rest.c_str(), "c%d/%d/load=%u%7s", &character, &answer, &load, tail) != 3 &&
        std::sscanf(rest.c_str(), "c%d/%d%7s", &character, &answer, tail) != 2) {
      return false;
    }
    in->value = load;
    in->kind = InputKind::Pick;
    in->character = static_cast<uint8_t>(character);
    in->answer = static_cast<int16_t>(answer);
    // The range is tested on the int, not on the narrowed byte, so -1 is refused although
    // in->character then holds 255.
    return character >= 0 && character < WorldCharacters;
  }
  if (verb == "hold") in->kind = InputKind::Hold;
  else if (verb == "other") in->kind = InputKind::Other;
  else if (verb == "tap") in->kind = InputKind::Tap;
  else return false;
  return ParseButtons(rest, &in->buttons);
}

// Turns a replay into the demo's --press text, or returns false at the first input the demo has no
// press for, such as a hold, a key or a host change. presses then holds only the part before it.
bool DemoPresses(const std::vector<Input>& inputs, std::string* presses) {
  presses->clear();
  for (const Input& in : inputs) {
    if (in.kind == InputKind::Tick) continue;  // the demo waits out the repeat time after each press
    const char* name = nullptr;
    // Apply makes a Pick by pressing A, so the demo's "a" stands for it. A pick with a load time
    // has no such press.
    if (in.kind == InputKind::Pick && in.value == 0) name = "a";
    for (const ButtonName& b : ButtonNames) {
      // The match is exact: a tap of two buttons equals no row and ends the conversion, as does
      // lock, whose demo name is null.
      if (in.kind == InputKind::Tap && in.buttons == b.bits) name = b.demo;
    }
    if (name == nullptr) return false;
    if (!presses->empty()) *presses += " ";
    *presses += std::to_string(in.player + 1) + ":" + name;
  }
  return true;
}

// One select call with result 3, one host frame and a sound for each player read "result 3; host
// select 0, host frame 1, sounds 2 (player 1,2)". frameResult is not printed, so two observations
// can compare unequal and still read the same.
std::string Describe(const Observation& o) {
  std::string out;
  char part[80];
  for (int i = 0; i < o.selectCalls && i < 2; ++i) {
    std::snprintf(part, sizeof part, "%sresult %d", i ? ", " : "", o.results[i]);
    out += part;
  }
  std::snprintf(part, sizeof part, "%shost select %d, host frame %d, sounds %d", out.empty() ? "" : "; ",
                o.hostSelects, o.frameCalls, o.soundCount);
  out += part;
  for (int i = 0; i < o.soundCount; ++i) {
    std::snprintf(part, sizeof part, "%s%d", i ? "," : " (player ", o.soundPlayers[i] + 1);
    out += part;
    if (i + 1 == o.soundCount) out += ")";
  }
  return out;
}

}  // namespace explore
