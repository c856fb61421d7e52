// The Windows entry point: on process attach the plug-in patches the host.
// It runs under the system's loader lock, often nested in the drop-in
// loader's own entry point, at the game's start. What it does there is safe
// under that lock: it changes page protections and writes the game's bytes,
// reads one small settings file with kernel32's file calls, and pins its own
// module (which takes the lock again on this same thread). It starts no
// thread, waits on none and loads no library: nothing that could wait for a
// lock this thread holds.
#include <windows.h>

#include "plugin/plugin.h"
#include "plugin/state.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  DisableThreadLibraryCalls(module);  // result ignored: nothing depends on it
  Plugin.sse2 = ProcessorHasSse2();
  SetWideMoves(Plugin.painter, Plugin.sse2);
  if (InstallPatches()) {
    // The palette loads' definition scratch is free at load: no picker has
    // opened yet.
    ReadSettingsFile(module, Plugin.picker.keyboard, Plugin.paletteScratch.definition,
                     sizeof Plugin.paletteScratch.definition);
    // From now on the game's calls lead into this DLL, and unloading it would
    // send the next one into freed memory: a FreeLibrary from whoever loaded
    // it (a loader, an injector that tidies up) must leave it in place. A
    // game left as it was may unload it freely. If the pin is refused there
    // is nothing better to do than go on.
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                       reinterpret_cast<LPCWSTR>(module), &self);
  }
  return TRUE;
}
