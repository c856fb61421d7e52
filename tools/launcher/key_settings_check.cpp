#include "tools/launcher/key_settings_check.h"

#include <cstdint>

#include "picker/key_settings.h"

namespace {

std::string Keys(const KeySettings& s, int command) {
  std::string out;
  for (int k = 0; k < KeysPerCommand; ++k) {
    const char* name = KeyName(s.keys[command][k]);
    if (s.keys[command][k] != 0 && name != nullptr) out += (out.empty() ? "" : ", ") + std::string(name);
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
    case KeyLineFault::None: break;
  }
  return "";
}

}  // namespace

std::vector<std::string> CheckKeySettings(const std::string& text, const std::string& shown) {
  std::vector<std::string> out;
  KeySettings settings = DefaultKeySettings;
  static KeyFileReport report;
  ParseKeySettings(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()), &settings,
                   &report);
  // The report gives line numbers; the line's own text is found again here.
  // Line ends as the parser counts them: \n, \r\n or a lone \r.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' || text[i] == '\n') {
      if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
      lines.emplace_back();
    } else {
      lines.back() += text[i];
    }
  }
  for (int i = 0; i < report.count && i < MaxKeyLineReports; ++i) {
    const KeyLineReport& r = report.lines[i];
    const std::string line = r.line - 1 < static_cast<int32_t>(lines.size()) ? lines[r.line - 1] : "";
    const std::string word = r.column < line.size() ? line.substr(r.column, r.length) : "";
    out.push_back(shown + ": line " + std::to_string(r.line) + " not used: '" + word + "': " + Why(r.fault));
  }
  if (report.count > MaxKeyLineReports) {
    out.push_back(shown + ": and " + std::to_string(report.count - MaxKeyLineReports) + " more lines not used");
  }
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
