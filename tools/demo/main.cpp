// palring-demo: a small stand-in for the game's two-player select screen,
// with the plug-in loaded into it. demo.h says how its parts meet.
//
//   palring-demo [--chars DIR] [--out DIR]   scripted session, PNG screenshots (default)
//   palring-demo --press "2:left 2:a" [--out DIR]
//                                            presses those buttons in turn (player 1 or 2:
//                                            up, down, left, right, a, b, c, cancel, pageback,
//                                            pageforward), then writes the screen as pressed.png
//   palring-demo --window [--chars DIR] [--actual-size]
//                                            the same screen in a window, played with the
//                                            keyboard; --actual-size shows it 1:1, not 1.5:1
//   palring-demo --make-samples DIR          writes the sample characters
//   palring-demo --expect-patched            does not load the plug-in; exits 0 when all
//                                            nine sites were changed (by a launcher)
#include <windows.h>

#include <cstdio>
#include <string>

#include "tools/demo/demo.h"
#include "tools/demo/samples.h"

namespace {

std::string ExeFolder() {
  char path[MAX_PATH];
  GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string s = path;
  return s.substr(0, s.find_last_of("\\/"));
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = "screenshots", chars = ExeFolder() + "/chars";
  std::string presses;
  bool pressing = false, window = false, loadPlugin = true, expectPatched = false, actualSize = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--make-samples" && i + 1 < argc) return WriteSamples(argv[i + 1]) ? 0 : 1;
    if (a == "--window") window = true;
    else if (a == "--actual-size") actualSize = true;
    else if (a == "--press" && i + 1 < argc) presses = argv[++i], pressing = true;
    else if (a == "--out" && i + 1 < argc) out = argv[++i];
    else if (a == "--chars" && i + 1 < argc) chars = argv[++i];
    else if (a == "--expect-patched") expectPatched = true, loadPlugin = false;
    else if (a == "--no-plugin") loadPlugin = false;
    else {
      std::fprintf(stderr, "usage: palring-demo [--window [--actual-size]] [--out DIR] [--press LIST] [--chars DIR]\n"
                           "                    [--no-plugin] [--expect-patched]\n"
                           "       palring-demo --make-samples DIR\n");
      return 2;
    }
  }
  if (expectPatched) {
    const int patched = demo::CountPatchedSites();
    std::printf("patched sites: %d of 9\n", patched);
    return patched == 9 ? 0 : 1;
  }
  demo::BuildGame(chars, window);
  if (loadPlugin) {
    const std::string dll = ExeFolder() + "/palring.dll";
    if (LoadLibraryA(dll.c_str()) == nullptr) {
      std::fprintf(stderr, "cannot load %s\n", dll.c_str());
      return 3;
    }
  }
  std::printf("plug-in: %d of 9 sites patched\n", demo::CountPatchedSites());
  demo::ResetGame();
  if (window) return demo::RunWindow(actualSize ? 2 : 3);
  return pressing ? demo::RunPresses(out, presses) : demo::RunSession(out);
}
