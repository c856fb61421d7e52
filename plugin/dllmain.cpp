// The Windows entry point: on process attach the plug-in patches the host.
#include <windows.h>

#include "plugin/plugin.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  DisableThreadLibraryCalls(module);  // result ignored: nothing depends on it
  InstallPatches();
  return TRUE;
}
