// The promises, checked in a fixed order: the first one broken is reported.
#include "plugin/plugin.h"
#include "plugin/state.h"
#include "tests/explore/promises.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "tests/explore/bridge.h"

namespace explore {

// The calls to Fail repeat these names as literals, so a renamed promise must be changed in both
// places.
const char* const PromiseNames[] = {
    "pickers-in-range",        "library-as-loaded",         "no-palette-held-twice",
    "confirmed-palette-was-free", "results-in-range",       "host-used-mask-as-confirmed",
    "nothing-open-after-reset", "keyboard-routing",         "sounds-as-model",
    "agrees-with-model",       "canonical-form-sound",      "no-dead-end",
    "no-sanitizer-report",
};
const int PromiseCount = sizeof PromiseNames / sizeof PromiseNames[0];

namespace {

// Declared apart from its body because GCC does not take the attribute on a definition. It has the
// compiler check the arguments from the fourth on against the format in the third.
bool Fail(Broken* broken, const char* promise, const char* format, ...) __attribute__((format(printf, 3, 4)));
bool Fail(Broken* broken, const char* promise, const char* format, ...) {
  // Measured first, then written whole: both sides of a disagreement are
  // what the reader needs.
  va_list args, again;
  va_start(args, format);
  // The measuring pass uses up `args`, so the writing pass needs its own copy.
  va_copy(again, args);
  const int length = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string text(length > 0 ? static_cast<size_t>(length) : 0, '\0');
  // The extra byte is for the terminator, which lands on the string's own.
  if (length > 0) std::vsnprintf(&text[0], text.size() + 1, format, again);
  va_end(again);
  broken->promise = promise;
  broken->detail = text;
  // Always false, so that a check can report and leave in one return statement.
  return false;
}

// Gives "0", or for example "2 (player 1,2)". Players are shown counting from 1, so the mark 9 for
// a foreign sound reads as 10. Past four sounds only the count grows.
std::string Sounds(const Observation& o) {
  std::string out = std::to_string(o.soundCount);
  for (int i = 0; i < o.soundCount && i < 4; ++i) out += (i ? "," : " (player ") + std::to_string(o.soundPlayers[i] + 1);
  return o.soundCount ? out + ")" : out;
}

}  // namespace

// Reads the plug-in's live state. Closed pickers are skipped, as their fields need not hold
// anything meaningful, and the page is checked against the count in the picker's own library.
bool CheckRanges(const World& world, Broken* broken) {
  for (int p = 0; p < 2; ++p) {
    const PickerState& s = Plugin.picker.states[p];
    if (s.open == 0) continue;
    const int32_t pages = s.library.pageCount;
    if (pages < 1 || pages > MaxPages || s.page < 0 || s.page >= pages || s.slot < 0 || s.slot >= SlotsPerPage ||
        s.character < 0 || s.character >= world.characterCount) {
      return Fail(broken, "pickers-in-range", "player %d's open picker: page %d of %d, slot %d, character %d", p + 1,
                  s.page, pages, s.slot, s.character);
    }
  }
  return true;
}

// Returns at the first broken promise. The narrow checks come before the full comparison with the
// model, so a fault is reported under its most telling name.
bool CheckPromises(const World& world, const Situation& before, const Input& in, const Observation& seen,
                   const Situation& after, bool libraryStray, const ModelStep& model, Broken* broken) {
  if (libraryStray) return Fail(broken, "library-as-loaded", "an open picker offers another library than its character's");

  // Each pair of entries is looked at once. It must differ both in palette and in player: two
  // players may not share a palette, nor one player hold two.
  for (int i = 0; i < after.takenCount; ++i) {
    for (int j = i + 1; j < after.takenCount; ++j) {
      const HeldPalette &a = after.taken[i], &b = after.taken[j];
      if (a.character == b.character && a.palette == b.palette) {
        return Fail(broken, "no-palette-held-twice", "palette %d of character %d is held by player %d and player %d",
                    a.palette, a.character, a.player + 1, b.player + 1);
      }
      if (a.player == b.player) {
        return Fail(broken, "no-palette-held-twice", "player %d holds two palettes (%d of character %d, %d of character %d)",
                    a.player + 1, a.palette, a.character, b.palette, b.character);
      }
    }
  }

  // Where the host answers nothing, a result of 0 or more is the picker's confirm.
  const bool hostAnswers = in.kind == InputKind::Pick;
  // Gathers the used bits that this input's confirms should add, for the mask check further down.
  uint32_t confirmedBits[WorldCharacters] = {};
  for (int call = 0; call < seen.selectCalls && call < 2; ++call) {
    const int32_t r = seen.results[call];
    // Passed over: -1, which confirms nothing, and on a pick the host's own answer handed back,
    // provided the host's routine really ran. Any other result of a pick fails just below.
    if (r == -1 || (hostAnswers && r == in.answer && seen.hostSelects > 0)) continue;
    if (r < 0 || r >= MaxPalettes || hostAnswers) {
      return Fail(broken, "results-in-range", "select call %d of %s returned %d", call + 1, Token(in).c_str(), r);
    }
    // Judged by the situation before the input, since a confirm closes the picker and adds the
    // palette to the table.
    const PickerView& picker = before.pickers[in.player];
    if (!picker.open) {
      return Fail(broken, "confirmed-palette-was-free", "%s returned palette %d with no picker open", Token(in).c_str(), r);
    }
    if (!ModelPaletteExists(world, before, picker.character, r)) {
      return Fail(broken, "confirmed-palette-was-free", "player %d confirmed palette %d of character %d, which does not exist",
                  in.player + 1, r, picker.character);
    }
    for (int i = 0; i < before.takenCount; ++i) {
      const HeldPalette& t = before.taken[i];
      if (t.player != in.player && t.character == picker.character && t.palette == r) {
        return Fail(broken, "confirmed-palette-was-free", "player %d confirmed palette %d of character %d, held by player %d",
                    in.player + 1, r, picker.character, t.player + 1);
      }
    }
    // Later pages have no bit in the host's mask, so confirming there must leave it unchanged.
    if (r < SlotsPerPage) confirmedBits[picker.character] |= 1u << r;
  }

  for (int c = 0; c < world.characterCount; ++c) {
    // A mask the host has just cleared starts from 0, the others from what they were. From 0x005,
    // confirming palette 3 must give exactly 0x00d; a bit too many fails like a missing one.
    const uint32_t start = in.kind == InputKind::UsedClear && in.character == c ? 0 : before.hostUsed[c];
    if (after.hostUsed[c] != (start | confirmedBits[c])) {
      return Fail(broken, "host-used-mask-as-confirmed", "character %d's used mask went from %03x to %03x after %s",
                  c, before.hostUsed[c], after.hostUsed[c], Token(in).c_str());
    }
  }

  // Whether a frame came after an idle gap is taken from the model, as the input's kind alone does
  // not tell.
  if ((in.kind == InputKind::Reset || model.idleGap) &&
      (after.pickers[0].open || after.pickers[1].open || after.takenCount != 0)) {
    return Fail(broken, "nothing-open-after-reset", "after %s%s: %s", Token(in).c_str(),
                model.idleGap ? " (an idle gap)" : "", Describe(after).c_str());
  }

  if (after.keyEdges != model.after.keyEdges || after.keyHeld != model.after.keyHeld) {
    return Fail(broken, "keyboard-routing", "after %s the keyboard's pending commands are %02x (held %02x), the model's %02x (%02x)",
                Token(in).c_str(), after.keyEdges, after.keyHeld, model.after.keyEdges, model.after.keyHeld);
  }

  // All four entries are compared whatever the count, so the unused ones must match as well.
  if (seen.soundCount != model.seen.soundCount ||
      !std::equal(seen.soundPlayers, seen.soundPlayers + 4, model.seen.soundPlayers)) {
    return Fail(broken, "sounds-as-model", "%s played %s sounds, the model %s", Token(in).c_str(), Sounds(seen).c_str(),
                Sounds(model.seen).c_str());
  }

  // Comes last and catches any difference in the situation or the observation that the checks
  // above did not name. Both sides are written out in full.
  if (!(after == model.after) || !(seen == model.seen)) {
    return Fail(broken, "agrees-with-model", "after %s\n  the plug-in: %s; %s\n  the model:   %s; %s", Token(in).c_str(),
                Describe(seen).c_str(), Describe(after).c_str(), Describe(model.seen).c_str(),
                Describe(model.after).c_str());
  }
  return true;
}

}  // namespace explore
