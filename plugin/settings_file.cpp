// palring.ini beside the plug-in's own file: read once, right after a patch
// pass that succeeded, through the wide-character calls (a game folder of any
// name), and handed to the picker's key settings. No file, or one that cannot
// be read, leaves today's keys.
#include <windows.h>

#include "host/host.h"
#include "keys/key_settings.h"
#include "picker/picker.h"
#include "plugin/plugin.h"

namespace {
constexpr DWORD PathChars = 1024;
constexpr wchar_t SettingsName[] = L"palring.ini";
}  // namespace

void ReadSettingsFile(void* module, KeyboardState& keyboard, uint8_t* scratch, uint32_t scratchBytes) {
  wchar_t path[PathChars];
  const DWORD n = GetModuleFileNameW(static_cast<HMODULE>(module), path, PathChars);
  if (n == 0 || n >= PathChars) return;
  DWORD cut = n;
  while (cut > 0 && path[cut - 1] != L'\\' && path[cut - 1] != L'/') --cut;
  const DWORD nameChars = sizeof SettingsName / sizeof SettingsName[0];
  if (cut + nameChars > PathChars) return;
  for (DWORD i = 0; i < nameChars; ++i) path[cut + i] = SettingsName[i];
  // A file longer than the scratch is read for its first part, as settings
  // never are.
  uint32_t got = 0;
  if (!ReadWholeFileWide(path, scratch, scratchBytes, &got)) return;
  // Decoded as --check decodes it: a file Notepad saved with a byte-order
  // mark, UTF-8 or UTF-16, means what it says.
  UseKeySettings(keyboard, scratch, DecodeKeySettingsText(scratch, got, nullptr));
}
