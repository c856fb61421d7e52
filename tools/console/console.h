// The console a tool was started in, as the person sees it.
#pragma once

#include <windows.h>

// A person who double-clicked a tool (or dropped a file on it) has a console
// of the tool's own, which closes with it: what it printed is gone before
// anyone reads it. From a console of their own, a script or CI it is false.
inline bool ConsoleClosesWithUs() {
  DWORD mode = 0, processes[2];
  return GetConsoleMode(GetStdHandle(STD_OUTPUT_HANDLE), &mode) && GetConsoleProcessList(processes, 2) == 1;
}
