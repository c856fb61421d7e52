// The canonical record: what it means, apart from the plug-in that it is
// read from (bridge.cpp).
#include "tests/explore/situation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>


namespace explore {

// Turns a picker situation into one comparable form, so that a search can recognise a state it has
// met before. SetClockPhase and Tidy drop differences that don't matter, Canonical then picks one
// of two mirror-image records, and equality and the hash work on the raw bytes of the result. That
// makes each leftover byte significant: a record has to be tidied before it is compared or hashed.
// The functions that need the configuration take it as a parameter instead of reading TheWorld.
World TheWorld;

// Pad fields take part in the comparison too, so a stray value in one makes two otherwise equal
// situations differ.
bool operator==(const Situation& a, const Situation& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

size_t SituationHash::operator()(const Situation& s) const {
  // FNV-1a over the words: the record has no padding that is not zeroed.
  uint64_t h = 1469598103934665603ull;
  const uint32_t* w = reinterpret_cast<const uint32_t*>(&s);
  // Whole 32-bit words are mixed instead of single bytes; the header's assertion that the size
  // divides by 4 means no tail is missed.
  for (size_t i = 0; i < sizeof s / 4; ++i) h = (h ^ w[i]) * 1099511628211ull;
  // Folding the high bits down lets them still count where size_t is narrower than 64 bits or a
  // table uses the low bits.
  return static_cast<size_t>(h ^ (h >> 29));
}

uint32_t ClockReading(const Situation& s) {
  // Unsigned subtraction gives the reading before the wrap: a value of 90 becomes 4294967206,
  // which SetClockPhase turns back into 90.
  if (s.clockPhase == ClockBeforeWrap) return 0u - s.clockValue;
  if (s.clockPhase == ClockSinceZero) return s.clockValue;
  // A far phase keeps no exact reading, so a fixed one stands for it; each constant lies in the
  // range that SetClockPhase maps to the same phase.
  return s.clockPhase == ClockFarAfterWrap ? FarClockAfterWrap : FarClock;
}

void SetClockPhase(Situation& s, uint32_t now) {
  if (now < FrameAgeCap) {
    s.clockPhase = ClockSinceZero;
    s.clockValue = static_cast<uint16_t>(now);
  } else if (now > 0u - 1000u) {
    // The test is strict, so the distance stored here runs from 1 to 999 and fits 16 bits; a
    // reading exactly 1000 before the wrap counts as far.
    s.clockPhase = ClockBeforeWrap;
    s.clockValue = static_cast<uint16_t>(0u - now);
  } else {
    s.clockPhase = now < FarAfterWrapEnd ? ClockFarAfterWrap : ClockFar;
    // With the value zeroed, all readings within one far phase give the same bytes.
    s.clockValue = 0;
  }
}

void Tidy(Situation& s) {
  for (PickerView& p : s.pickers) {
    if (p.open) continue;
    // These three outlive the closing because the repeat rule reads them at the next opening; the
    // rest of a closed picker is reset.
    const uint8_t navAge = p.navAge, navDirection = p.navDirection, navTickZero = p.navTickZero;
    p = PickerView{};
    p.navAge = navAge;
    p.navDirection = navDirection;
    p.navTickZero = navTickZero;
  }
  for (PickerView& p : s.pickers) {
    // With a tick of 0 the age is simply the clock's reading, which the record already holds, so a
    // second copy would split equal situations. This applies to open pickers as well.
    if (p.navTickZero) p.navAge = 0;
  }
  // The order in which palettes were taken must not matter. Comparing bytes sorts by player, then
  // character, then palette. takenCount must not exceed TakenEntries.
  std::sort(s.taken, s.taken + s.takenCount, [](const HeldPalette& a, const HeldPalette& b) {
    return std::memcmp(&a, &b, sizeof a) < 0;
  });
  for (int i = s.takenCount; i < rules::TakenEntries; ++i) s.taken[i] = HeldPalette{};
  if (s.frameTickZero) s.frameAge = 0, s.loadTicks = 0;
  for (PickerView& p : s.pickers) {
    for (uint8_t& b : p.pad) b = 0;
  }
}

Situation CleanLoad(const World& world) {
  Situation s{};
  s.foreground = 1;
  s.frameTickZero = 1;
  // FarClock falls in the ClockFar phase, so a clean load starts with a clock that has yet to
  // wrap.
  SetClockPhase(s, FarClock);
  for (PickerView& p : s.pickers) p.navTickZero = 1;
  for (int c = 0; c < world.characterCount; ++c) s.hostPresent[c] = world.profiles[c].hostPresent;
  return s;
}

RingPlace PlaceOf(const World& world, int character, bool recorded) {
  const Layout& l = world.layout;
  const int32_t w = l.cellWidth, h = l.cellHeight, gap = l.spacing;
  // Cells of 3 to 299 pixels and spacing of -49 to 99 are accepted, ends included; one value
  // outside its range gives the whole default ring, not just a default for that value.
  if (w < 3 || w > 299 || h < 3 || h > 299 || gap < -49 || gap > 99) {
    return RingPlace{int16_t(rules::DefaultRingX), int16_t(rules::DefaultRingY), uint8_t(rules::DefaultRingSize)};
  }
  const int32_t column = character, row = 0;
  // The centre of the cell: with width 28, spacing 2, originX 10 and character 1, x is 30 * 1 + 10
  // + 14 = 54.
  int32_t x = (w + gap) * column + l.originX + w / 2, y = (h + gap) * row + l.originY + h / 2;
  if (recorded) {
    // The recorded position less the layout's offsets is the cell's top-left
    // corner (the world's positions are finite and small).
    x = static_cast<int32_t>(l.placedX[character]) - l.recordedOffsetX + w / 2;
    y = static_cast<int32_t>(l.placedY[character]) - l.recordedOffsetY + h / 2;
  }
  // Half the shorter side keeps the ring inside the cell; the largest, 299 / 2 = 149, still fits a
  // byte.
  return RingPlace{int16_t(x), int16_t(y), uint8_t((w < h ? w : h) / 2)};
}

Situation SwapCharacters(const World& world, const Situation& s) {
  Situation t = s;
  auto swap = [](int c) { return c == 0 ? 1 : c == 1 ? 0 : c; };
  for (PickerView& p : t.pickers) {
    if (!p.open) continue;
    // The ring moves with the character to the other cell: placed as it was,
    // from the grid or from the host's record.
    const int from = p.character, to = swap(from);
    // The record doesn't say which way the ring was placed, so its position is matched against
    // both, the grid first. If neither matches, the ring stays put and only the character changes.
    for (bool recorded : {false, true}) {
      const RingPlace was = PlaceOf(world, from, recorded);
      if (p.ringX != was.x || p.ringY != was.y || p.ringSize != was.size) continue;
      const RingPlace now = PlaceOf(world, to, recorded);
      p.ringX = now.x, p.ringY = now.y, p.ringSize = now.size;
      break;
    }
    p.character = static_cast<int8_t>(to);
  }
  // Exchanges bits 0 and 1 and keeps the others: 101 in binary becomes 110.
  t.placed = static_cast<uint8_t>((t.placed & ~3u) | (t.placed & 1) << 1 | (t.placed >> 1 & 1));
  for (int i = 0; i < t.takenCount; ++i) t.taken[i].character = static_cast<uint8_t>(swap(t.taken[i].character));
  std::swap(t.hostPresent[0], t.hostPresent[1]);
  std::swap(t.hostUsed[0], t.hostUsed[1]);
  // Renaming the characters can put the taken entries out of order, so they are sorted again
  // before anyone compares bytes.
  Tidy(t);
  return t;
}

// Expects s to be tidied already: the exchanged copy goes through Tidy, but the copy of s does
// not.
Situation Canonical(const World& world, const Situation& s, bool* swapped) {
  *swapped = false;
  Situation c = s;
  // The plug-in only ever sets bits of the host's used masks and never reads
  // them: every write is checked as it happens, and what has gathered there
  // tells nothing about what comes next.
  for (uint32_t& used : c.hostUsed) used = 0;
  if (!world.symmetric) return c;
  Situation t = SwapCharacters(world, c);
  // Taking the smaller of the two byte strings gives a situation and its mirror image the same
  // representative. On a tie s is kept and swapped stays false.
  if (std::memcmp(&t, &c, sizeof c) < 0) {
    *swapped = true;
    return t;
  }
  return c;
}

std::string Describe(const Situation& s) {
  std::string out;
  char line[400];
  for (int p = 0; p < 2; ++p) {
    const PickerView& v = s.pickers[p];
    if (v.open) {
      std::snprintf(line, sizeof line,
                    "player %d: open on character %d, page %d, slot %d, lock %d, held %04x, selectable %03x, ring at "
                    "%d,%d size %d; ",
                    p + 1, v.character, v.page, v.slot, v.confirmLock, v.heldButtons,
                    v.availableMask & v.selectableMask, v.ringX, v.ringY, v.ringSize);
    } else {
      std::snprintf(line, sizeof line, "player %d: closed; ", p + 1);
    }
    out += line;
  }
  out += "taken:";
  for (int i = 0; i < s.takenCount; ++i) {
    std::snprintf(line, sizeof line, " player %d character %d palette %d;", s.taken[i].player + 1,
                  s.taken[i].character, s.taken[i].palette);
    out += line;
  }
  if (s.takenCount == 0) out += " none;";
  std::snprintf(line, sizeof line, " keyboard edges %02x held %02x down %02x%s", s.keyEdges, s.keyHeld, s.keysDown,
                s.foreground ? "" : " (another window in front)");
  out += line;
  for (int p = 0; p < 2; ++p) {
    if (s.pickers[p].navTickZero) {
      std::snprintf(line, sizeof line, "; player %d's last direction %x, at tick 0", p + 1, s.pickers[p].navDirection);
    } else {
      // An age at its cap means that long or longer, so it is printed with ">= ".
      std::snprintf(line, sizeof line, "; player %d's last direction %x, %s%d ms ago", p + 1, s.pickers[p].navDirection,
                    s.pickers[p].navAge >= NavAgeCap ? ">= " : "", s.pickers[p].navAge);
    }
    out += line;
  }
  if (s.frameTickZero) {
    out += "; no frame yet, or the last read the clock as 0";
  } else {
    std::snprintf(line, sizeof line, "; last frame %s%d ms ago, less %s%d ms of loads since",
                  s.frameAge >= FrameAgeCap ? ">= " : "", s.frameAge, s.loadTicks >= FrameAgeCap ? ">= " : "",
                  s.loadTicks);
    out += line;
  }
  if (s.placed != 0) {
    std::snprintf(line, sizeof line, "; cells placed by the host %x", s.placed);
    out += line;
  }
  if (s.clockPhase == ClockBeforeWrap) std::snprintf(line, sizeof line, "; clock %d ms before its wrap", s.clockValue);
  else if (s.clockPhase == ClockSinceZero) std::snprintf(line, sizeof line, "; clock at %d ms", s.clockValue);
  else if (s.clockPhase == ClockFarAfterWrap) std::snprintf(line, sizeof line, "; clock far past its wrap");
  else std::snprintf(line, sizeof line, "; clock far before its wrap");
  out += line;
  return out;
}

}  // namespace explore
