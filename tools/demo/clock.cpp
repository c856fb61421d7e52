// The headless session's clock. The plug-in inside reads the system's tick
// count through its import of GetTickCount; played without a window, the
// demo answers that call itself, with a clock that moves 16 ms a frame (a
// game at 60 frames a second) and by the picker's repeat time between
// presses: the session then plays the same on any machine, however slowly
// it runs its frames (the plug-in's idle limit never closes a ring because
// the machine was busy).
#include <windows.h>

#include "tools/demo/demo.h"

namespace {

DWORD steadyTicks = 1000;
bool steady = false;
int32_t slowness = 0;

DWORD WINAPI SteadyTickCount() { return steadyTicks; }

// palring.dll's slot for kernel32's GetTickCount, or null.
DWORD* TickCountSlot(HMODULE plugin) {
  auto* base = reinterpret_cast<uint8_t*>(plugin);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  if (imports.VirtualAddress == 0) return nullptr;
  for (auto* library = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); library->Name != 0;
       ++library) {
    if (lstrcmpiA(reinterpret_cast<const char*>(base + library->Name), "kernel32.dll") != 0) continue;
    if (library->OriginalFirstThunk == 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + library->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA32*>(base + library->FirstThunk);
    for (; names->u1.AddressOfData != 0; ++names, ++slots) {
      if (names->u1.Ordinal & IMAGE_ORDINAL_FLAG32) continue;
      const auto* named = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
      if (lstrcmpA(reinterpret_cast<const char*>(named->Name), "GetTickCount") == 0) return &slots->u1.Function;
    }
  }
  return nullptr;
}

}  // namespace

namespace demo {

bool UseSteadyClock() {
  const HMODULE plugin = GetModuleHandleW(L"palring.dll");
  DWORD* slot = plugin != nullptr ? TickCountSlot(plugin) : nullptr;
  DWORD was = 0;
  if (slot == nullptr || !VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &was)) return false;
  *slot = reinterpret_cast<DWORD>(&SteadyTickCount);
  VirtualProtect(slot, sizeof *slot, was, &was);
  steady = true;
  return true;
}

bool SteadyClock() { return steady; }

void AdvanceClock(uint32_t milliseconds) { steadyTicks += milliseconds; }

void SlowFrames(int32_t milliseconds) { slowness = milliseconds > 0 ? milliseconds : 0; }
int32_t FrameSlowness() { return slowness; }

uint32_t Now() { return steady ? steadyTicks : GetTickCount(); }

}  // namespace demo
