// palring.ini beside the plug-in's own file: read once, right after a patch
// pass that succeeded, through the wide-character calls (a game folder of any
// name), and handed to the picker's key settings. No file, or one that cannot
// be read, leaves today's keys.
#include <windows.h>

#include "palettes/palettes.h"
#include "picker/key_settings.h"
#include "picker/picker.h"
#include "plugin/plugin.h"
#include "plugin/state.h"

namespace {
constexpr DWORD PathChars = 1024;
constexpr wchar_t SettingsName[] = L"palring.ini";
}  // namespace

void ReadSettingsFile(void* module) {
  wchar_t path[PathChars];
  const DWORD n = GetModuleFileNameW(static_cast<HMODULE>(module), path, PathChars);
  if (n == 0 || n >= PathChars) return;
  DWORD cut = n;
  while (cut > 0 && path[cut - 1] != L'\\' && path[cut - 1] != L'/') --cut;
  const DWORD nameChars = sizeof SettingsName / sizeof SettingsName[0];
  if (cut + nameChars > PathChars) return;
  for (DWORD i = 0; i < nameChars; ++i) path[cut + i] = SettingsName[i];
  HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  // The palette loads' definition scratch is free at load: no picker has
  // opened yet. A file longer than it is read for its first part, as
  // settings never are.
  uint8_t* const text = Plugin.paletteScratch.definition;
  DWORD got = 0;
  const bool read =
      GetFileType(file) == FILE_TYPE_DISK && ReadFile(file, text, MaxDefinitionBytes, &got, nullptr) != 0;
  CloseHandle(file);
  // Decoded as --check decodes it: a file Notepad saved with a byte-order
  // mark, UTF-8 or UTF-16, means what it says.
  if (read) UseKeySettings(Plugin.picker.keyboard, text, DecodeKeySettingsText(text, got, nullptr));
}
