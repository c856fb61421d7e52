#include "tools/launcher/key_settings_check.h"

#include <cstdint>

#include "bytes/text_mark.h"
#include "keys/key_settings.h"
#include "tools/words/words.h"

namespace {

// A section name that is "Keyboard" misspelt (at most two letters added,
// dropped, changed or swapped, letter case aside), or "Keyboard" itself in
// a header left unclosed: the word the report points at, without the
// header's '['.
bool NearKeyboard(std::string word) {
  if (!word.empty() && word[0] == '[') word.erase(0, 1);
  const size_t first = word.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  word = LowerAscii(word.substr(first, word.find_last_not_of(" \t") + 1 - first));
  return word.size() <= 16 && EditDistance(word, "keyboard") <= 2;
}

// The command a misspelt name means (at most two letters off, letter case
// aside), or "" when none is that near.
std::string NearCommand(const std::string& word) {
  const std::string typed = LowerAscii(word);
  std::string nearest;
  size_t best = 3;
  for (int command = 0; command <= KeyCommandCount; ++command) {
    const std::string name = command == KeyLineEnabled ? "enabled" : KeyCommandNames[command];
    const size_t distance = EditDistance(typed, name);
    if (distance < best) best = distance, nearest = name;
  }
  return nearest;
}

// A word of the file as it can be printed: a byte no editor shows (a zero,
// a control character) stands as '?', so no line is cut short in print.
std::string Printable(std::string word) {
  for (char& letter : word) letter = static_cast<unsigned char>(letter) < 0x20 && letter != '\t' ? '?' : letter;
  return word;
}

std::string Keys(const KeySettings& settings, int command) {
  std::string out;
  for (int k = 0; k < KeysPerCommand; ++k) {
    const char* name = KeyName(settings.keys[command][k]);
    if (settings.keys[command][k] != 0 && name != nullptr) out += (out.empty() ? "" : ", ") + std::string(name);
  }
  return out.empty() ? "none" : out;
}

const char* Why(KeyLineFault fault) {
  switch (fault) {
    case KeyLineFault::NoEquals: return "no '=' (write command = key)";
    case KeyLineFault::UnknownName: return "no such command (up, right, down, left, confirm, cancel, pageback, "
                                           "pageforward, enabled)";
    case KeyLineFault::UnknownKey: return "no key has that name (W, Up, Return, PageUp, F5, Numpad8, ...)";
    case KeyLineFault::NoKey: return "no key after '='";
    case KeyLineFault::TooManyKeys: return "more than two keys";
    case KeyLineFault::BadEnabled: return "enabled is 0 or 1";
    case KeyLineFault::Repeated: return "given on an earlier line, which counts";
    case KeyLineFault::OtherSection: return "a section the plug-in does not read; it reads only [Keyboard]";
    case KeyLineFault::UnclosedHeader: return "a header without ']': no section begins here";
    case KeyLineFault::BeforeAnySection: return "before any section; the plug-in reads only lines under [Keyboard]";
    case KeyLineFault::UnderOtherSection: return "not under [Keyboard]";
    case KeyLineFault::None: break;
  }
  return "";
}

// What the plug-in does instead of what the line asks.
std::string Instead(const KeyLineReport& reported, const KeySettings& settings) {
  if (reported.command == KeyLineEnabled) {
    return settings.enabled ? "the keyboard stays on" : "the keyboard is off, as another line says";
  }
  if (reported.command >= 0 && reported.command < KeyCommandCount) {
    return std::string(KeyCommandNames[reported.command]) + " keeps its keys (" + Keys(settings, reported.command) +
           ")";
  }
  return "nothing changes";
}

}  // namespace

std::vector<std::string> CheckKeySettings(std::string bytes, const std::string& shown) {
  std::vector<std::string> out;
  // Read as the plug-in reads it: the same decoding, the same parser, and
  // each line quoted from the text the parser saw.
  uint8_t* raw = reinterpret_cast<uint8_t*>(&bytes[0]);
  ByteCursor start(raw, bytes.size());
  const bool marked = TakeTextMark(start) != TextMark::None;
  TextMark encoding = TextMark::None;
  const std::string text(bytes.data(), DecodeKeySettingsText(raw, static_cast<uint32_t>(bytes.size()), &encoding));
  if (IsUtf16(encoding) && !marked) {
    out.push_back(shown + ": saved as UTF-16 without a byte-order mark; read as UTF-16, as the plug-in reads it");
  }
  KeySettings settings = DefaultKeySettings;
  KeyFileReport report{};
  ParseKeySettings(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), &settings,
                   &report);
  const int kept = report.count < MaxKeyLineReports ? report.count : MaxKeyLineReports;
  const auto word = [&](const KeyLineReport& reported) {
    return Printable(text.substr(reported.lineStart + reported.column, reported.length));
  };
  for (int i = 0; i < kept; ++i) {
    const KeyLineReport& reported = report.lines[i];
    std::string why = Why(reported.fault);
    if (reported.fault == KeyLineFault::UnderOtherSection) {
      std::string header = "the header";
      for (int h = 0; h < kept; ++h) {
        const KeyLineReport& above = report.lines[h];
        if (above.line != reported.sectionLine) continue;
        header = above.fault == KeyLineFault::OtherSection ? "[" + word(above) + "]" : "'" + word(above) + "'";
      }
      why = "under " + header + " (line " + std::to_string(reported.sectionLine) + "), " + why;
    }
    if (reported.fault == KeyLineFault::UnknownName) {
      const std::string meant = NearCommand(word(reported));
      if (!meant.empty()) why = "no such command; did you mean " + meant + "?";
    }
    const bool header = reported.fault == KeyLineFault::OtherSection || reported.fault == KeyLineFault::UnclosedHeader;
    if (header && NearKeyboard(word(reported))) {
      if (reported.fault == KeyLineFault::OtherSection)
        why = "a misspelt [Keyboard]? the plug-in reads only [Keyboard]";
      if (reported.fault == KeyLineFault::UnclosedHeader) why += " (write [Keyboard])";
    }
    out.push_back(shown + ": line " + std::to_string(reported.line) + " not used: '" + word(reported) + "': " + why +
                  "; " + Instead(reported, settings));
  }
  if (report.count > MaxKeyLineReports) {
    out.push_back(shown + ": and " + std::to_string(report.count - MaxKeyLineReports) + " more lines not used");
  }
  if (report.count == 0) out.push_back(shown + ": every line is used");
  if (!settings.enabled) {
    out.push_back(shown + ": the keyboard is off (enabled = 0): only the game's buttons move the ring");
    return out;
  }
  for (int a = 0; a < KeyCommandCount; ++a) {
    for (int b = a + 1; b < KeyCommandCount; ++b) {
      for (int ka = 0; ka < KeysPerCommand; ++ka) {
        for (int kb = 0; kb < KeysPerCommand; ++kb) {
          const int32_t key = settings.keys[a][ka];
          if (key == 0 || key != settings.keys[b][kb]) continue;
          const char* name = KeyName(key);
          out.push_back(shown + ": " + (name ? name : "a key") + " is a key of both " + KeyCommandNames[a] + " (" +
                        Keys(settings, a) + ") and " + KeyCommandNames[b] + " (" + Keys(settings, b) +
                        "): pressing it does both");
        }
      }
    }
  }
  return out;
}

std::string DefaultKeysInUse() {
  std::string out;
  for (int c = 0; c < KeyCommandCount; ++c) {
    out += (out.empty() ? "" : "; ") + std::string(KeyCommandNames[c]) + " = " + Keys(DefaultKeySettings, c);
  }
  return out;
}
