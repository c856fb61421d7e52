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
//                                            nine sites call into a palring.dll that
//                                            someone else loaded (a launcher, a drop-in)
// Without --chars the sample characters are in the demo's own folder, made
// there when they are missing.
#include <windows.h>
#include <mmsystem.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tools/demo/demo.h"
#include "tools/demo/samples.h"
#include "tools/files/files.h"

namespace {

// The demo's own folder, in wide characters: any name Windows can hold.
std::wstring ExeFolder() { return FolderPart(ProgramPath()); }

bool HasSamples(const std::string& chars) {
  for (const SampleCharacter& sample : Samples) {
    if (*sample.folder == 0) continue;
    const std::string definition = chars + "/" + sample.folder + "/" + sample.definition;
    if (!Exists(Wide(definition))) return false;
  }
  return true;
}

// The demo imports winmm.dll as games of its kind do (timers, joysticks,
// sound), so that the drop-in loader can stand in for it: the answer shows
// that the real library's functions still answer through it.
void SayTimer() {
  TIMECAPS caps{};
  if (timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR && caps.wPeriodMin >= 1) {
    std::printf("timer: winmm answers (periods of %u to %u ms)\n", caps.wPeriodMin, caps.wPeriodMax);
  } else {
    std::printf("timer: winmm does not answer\n");
  }
}

}  // namespace

// Wide arguments, kept as UTF-8: folders of any name Windows can hold.
int wmain(int argc, wchar_t** wideArgv) {
  std::vector<std::string> argv(static_cast<size_t>(argc));
  for (int i = 0; i < argc; ++i) argv[i] = Utf8(wideArgv[i]);
  std::string out = "screenshots", chars;
  std::string presses;
  bool pressing = false, window = false, loadPlugin = true, expectPatched = false, actualSize = false;
  for (int i = 1; i < argc; ++i) {
    const std::string& argument = argv[i];
    if (argument == "--make-samples" && i + 1 < argc) return WriteSamples(argv[i + 1]) ? 0 : 1;
    if (argument == "--window") window = true;
    else if (argument == "--actual-size") actualSize = true;
    else if (argument == "--press" && i + 1 < argc) presses = argv[++i], pressing = true;
    else if (argument == "--out" && i + 1 < argc) out = argv[++i];
    else if (argument == "--chars" && i + 1 < argc) chars = argv[++i];
    else if (argument == "--expect-patched") expectPatched = true, loadPlugin = false;
    else if (argument == "--no-plugin") loadPlugin = false;
    else if (argument == "--slow-frames" && i + 1 < argc) demo::SlowFrames(std::atoi(argv[++i].c_str()));
    else {
      std::fprintf(stderr, "usage: palring-demo [--window [--actual-size]] [--out DIR] [--press LIST] [--chars DIR]\n"
                           "                    [--no-plugin] [--expect-patched] [--slow-frames MS]\n"
                           "       palring-demo --make-samples DIR\n");
      return 2;
    }
  }
  SayTimer();
  if (expectPatched) {
    const int patched = demo::CountPatchedSites();
    std::printf("patched sites: %d of 9\n", patched);
    return patched == 9 ? 0 : 1;
  }
  out = Utf8(FullPath(Wide(out)));
  if (chars.empty()) {
    // The game's records hold 8-bit folder names, relative to the game's
    // folder as a game's own are: so the demo works in a folder of any name.
    EnterFolder(ExeFolder());
    chars = "chars";
    if (!HasSamples(chars)) {
      if (!WriteSamples(chars) || !HasSamples(chars)) {
        std::printf("the sample characters are missing from %s\\chars and cannot be made there\n",
                    Utf8(ExeFolder()).c_str());
        return 1;
      }
      std::printf("the sample characters were missing: made them in %s\\chars\n", Utf8(ExeFolder()).c_str());
    }
  } else if (!HasSamples(chars)) {
    std::printf("the sample characters are missing from %s: make them with palring-demo --make-samples %s\n",
                OneSeparator(chars).c_str(), OneSeparator(chars).c_str());
    return 1;
  } else {
    // Entered, so that the records name it "." whatever its name.
    if (!EnterFolder(Wide(chars))) {
      std::printf("the characters folder %s cannot be entered: %s\n", OneSeparator(chars).c_str(), LastFailure().c_str());
      return 1;
    }
    chars = ".";
  }
  demo::BuildGame(chars, window);
  if (loadPlugin) {
    const std::wstring dll = ExeFolder() + L"\\palring.dll";
    if (LoadLibraryW(dll.c_str()) == nullptr) {
      std::fprintf(stderr, "cannot load %s\n", Utf8(dll).c_str());
      return 3;
    }
  }
  std::printf("plug-in: %d of 9 sites patched\n", demo::CountPatchedSites());
  // Without a window the session plays on the demo's own clock, 16 ms a
  // frame: the same on any machine.
  if (!window && demo::CountPatchedSites() > 0 && !demo::UseSteadyClock()) {
    std::printf("the plug-in's clock cannot be set to the session's; it plays on the system's\n");
  }
  demo::ResetGame();
  if (window) return demo::RunWindow(actualSize ? 2 : 3);
  return pressing ? demo::RunPresses(out, presses) : demo::RunSession(out);
}
