// The clock and the keyboard, the two services tests replace with their own.
#include <windows.h>

#include "host/host.h"

uint32_t PlatformTickCount() { return GetTickCount(); }

int PlatformForegroundIsOurs() {
  DWORD pid = 0;
  HWND window = GetForegroundWindow();
  if (window != nullptr) GetWindowThreadProcessId(window, &pid);
  return pid == GetCurrentProcessId() ? 1 : 0;
}

int16_t PlatformKeyState(int virtualKey) { return GetAsyncKeyState(virtualKey); }
