// --check's verdict on the whole install: each way the install starts the
// game (the launcher, the drop-in) and every part that way needs, the first
// part that fails named in the verdict's own line.
#include "tools/launcher/install.h"

#include "tools/words/words.h"

// The order must follow LoaderName's values, because OurLoader returns an index into this table
// and JudgeDropIn casts that index back to a LoaderName.
const char* const LoaderFileNames[LoaderNameCount] = {"winmm.dll", "winmm.dll.dll", "winmm", "palring-loader.dll"};

namespace {

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  // Text of blanks alone, or none, ends here; substr given npos as its start would throw.
  if (first == std::string::npos) return "";
  // For " n,b " first is 1 and the last letter stands at 3, so 3 + 1 - 1 = 3 characters are kept.
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// The part of a plug-in's line after its place: what the file is.
std::string StateWords(const PluginFacts& plugin) {
  const std::string size = std::to_string(plugin.size) + " bytes";
  // There is no default, so a compiler that checks enum switches can point out a state added
  // without words; the empty return below only serves a value outside the enum.
  switch (plugin.state) {
    case PluginState::Good:
      return "palring " + (plugin.version.empty() ? std::string("(version unknown)") : plugin.version) +
             ", a whole 32-bit DLL the system loads";
    case PluginState::Missing: return "missing (looked for " + plugin.shown + ")";
    case PluginState::Folder: return "a folder, not the plug-in";
    case PluginState::Unreadable: return "there but cannot be read (held by another program?)";
    case PluginState::NotLibrary: return "not a DLL at all (" + size + " of something else)";
    case PluginState::OtherMachine: return "a DLL for another processor, not the 32-bit build";
    case PluginState::CutShort:
      // With no whole size known there is no total to set the file's size against, so the line
      // says only where the bytes end.
      if (plugin.wholeSize == 0) return "cut short: its " + size + " end inside its headers";
      return "cut short: " + std::to_string(plugin.size) + " of its " + std::to_string(plugin.wholeSize) +
             " bytes (a copy or a download that stopped)";
    case PluginState::NotPalring: return "a 32-bit DLL, but not palring's (another program's file under its name)";
    case PluginState::DoesNotLoad: return "palring's by its headers, but the system will not load it";
  }
  return "";
}

// One way of starting the game: whether the picker comes with it, and why not.
struct Way {
  // A way that is not judged cannot hold the verdict down, even with works left false;
  // JudgeInstall tests this flag before the other.
  bool judged = false;
  bool works = false;
  std::string why;  // the first thing in the way, for the verdict's line
};

// The loader of ours the folder holds, by the name it was saved under; -1: none.
int OurLoader(const InstallFacts& facts) {
  // The lowest index wins: with our loader saved both as winmm.dll and as palring-loader.dll the
  // answer is 0, and the leftover copy goes unmentioned.
  for (int n = 0; n < LoaderNameCount; ++n) {
    if (facts.loaders[n].present && facts.loaders[n].ours) return n;
  }
  return -1;
}

// A loader saved under a name meant as winmm.dll is a drop-in that was set
// up; one under its own name is only a file copied along (a build's folder,
// everything of a release copied), named but not judged.
bool DropInMeant(int loader) { return loader >= 0 && loader != static_cast<int>(LoaderName::Unrenamed); }

// Gives only the setting's words; JudgeWine appends where the setting was found.
std::string WineSetting(WineOrder order) {
  switch (order) {
    case WineOrder::Unset: return "no override for winmm";
    case WineOrder::NativeFirst: return "winmm as \"native, builtin\"";
    case WineOrder::BuiltinFirst: return "winmm as \"builtin\" first";
    case WineOrder::Disabled: return "winmm disabled";
  }
  return "";
}

constexpr char WineAdvice[] =
    "set winecfg, Libraries, winmm as \"native, builtin\" (or start the game with WINEDLLOVERRIDES=\"winmm=n,b\")";

// Whether Wine would load the folder's winmm.dll; the line says from where
// the answer comes.
bool JudgeWine(const WineFacts& wine, std::vector<std::string>* parts, std::string* why) {
  // The environment decides as soon as it says anything, and Disabled counts as saying something;
  // the registry is asked only when the environment is Unset.
  const WineOrder effective = wine.environment != WineOrder::Unset ? wine.environment : wine.registry;
  const std::string registry = WineSetting(wine.registry) + " in Wine's settings " + wine.registryWhere;
  if (effective == WineOrder::NativeFirst) {
    // With the registry at native first, a start from anywhere finds the drop-in. Otherwise only
    // this command's environment brings it in, so the answer is still true but the line adds the
    // advice for other starts.
    if (wine.registry == WineOrder::NativeFirst && wine.environment != WineOrder::BuiltinFirst) {
      parts->push_back("wine: the game loads the folder's winmm.dll (" + registry + ")");
    } else {
      parts->push_back("wine: the game loads the folder's winmm.dll only when started with WINEDLLOVERRIDES as this "
                       "command has it (" + registry + "): for a start from a shortcut or a front-end too, " +
                       WineAdvice);
    }
    return true;
  }
  // Names the setting that decided, by the same test that chose `effective`, so the reader is sent
  // to the one to change.
  const std::string source = wine.environment != WineOrder::Unset ? WineSetting(wine.environment) +
                                                                        " in this command's WINEDLLOVERRIDES"
                                                                  : registry;
  // Disabled, BuiltinFirst and Unset all come this far. Unset fails like BuiltinFirst, since
  // without an override Wine takes its own winmm.dll.
  if (effective == WineOrder::Disabled) {
    *why = "Wine's override disables winmm.dll";
    parts->push_back("wine: the game would load no winmm.dll at all (" + source + "), and may not start: " +
                     WineAdvice);
  } else {
    *why = "Wine loads its own winmm.dll, not the drop-in";
    parts->push_back("wine: the game would load Wine's own winmm.dll, not the drop-in (" + source + "): " +
                     WineAdvice);
  }
  return false;
}

// The drop-in's way: the loader under the name the game loads, the game
// loading it, palring.dll beside it, and on Wine the override.
Way JudgeDropIn(const InstallFacts& facts, std::vector<std::string>* parts) {
  Way way;
  const LoaderFile& winmm = facts.loaders[static_cast<int>(LoaderName::Winmm)];
  const int ours = OurLoader(facts);
  // Asked before any file name, because a game that does not import winmm.dll is not helped by
  // renaming or copying a loader.
  if (!facts.importsWinmm) {
    parts->push_back("drop-in: " + facts.game + " imports no winmm.dll, so it never loads the drop-in: start it with "
                     "palring-launch.exe " + facts.game);
    // Counts against the install only when someone set a drop-in up; otherwise the line above is a
    // note and the verdict rests on the launcher.
    way.judged = DropInMeant(ours);
    way.why = facts.game + " never loads the drop-in";
    return way;
  }
  // A drop-in that is absent is no failure: judged stays false, and the line only tells how to get
  // one or why not to replace the file already there.
  if (ours < 0) {
    parts->push_back(winmm.present
                         ? "drop-in: the game's folder already holds a winmm.dll that is not palring's loader (another "
                           "mod's, or a copy of the system's); replacing it takes away what it does: start the game "
                           "with palring-launch.exe"
                         : "drop-in: not installed: to start the game directly with the picker, copy palring's "
                           "winmm.dll (palring-loader.dll in a build) into the game's folder, beside palring.dll");
    return way;
  }
  // From here `ours` is 0 to 3, and judged comes out true for the first three names and false for
  // palring-loader.dll.
  way.judged = DropInMeant(ours);
  const std::string saved = LoaderFileNames[ours];
  // Only Winmm goes on to the checks below the switch; the other names return with works still
  // false and the reason in way.why.
  switch (static_cast<LoaderName>(ours)) {
    case LoaderName::Winmm: break;
    case LoaderName::DoubledDll:
    case LoaderName::NoExtension:
      way.why = "the drop-in is saved as " + saved + ", a name the game never loads";
      parts->push_back("drop-in: " + saved + " in the game's folder is palring's loader under a name the game never "
                       "loads (" + (ours == static_cast<int>(LoaderName::DoubledDll)
                                        ? "'.dll' twice: Explorer hid the one already there"
                                        : "no '.dll'") +
                       "): rename it to winmm.dll (where Explorer hides extensions, type just winmm)");
      return way;
    case LoaderName::Unrenamed:
      way.why = "the drop-in is saved as " + saved + ", a name the game never loads";
      parts->push_back(winmm.present
                           ? "drop-in: palring-loader.dll in the game's folder keeps its own name, which the game "
                             "never loads, beside a winmm.dll that is not palring's (another mod's, or a copy of the "
                             "system's): renaming it over that file takes away what it does; start the game with "
                             "palring-launch.exe instead, or remove palring-loader.dll"
                           : "drop-in: palring-loader.dll in the game's folder keeps its own name, which the game "
                             "never loads: to start the game directly with the picker, rename it to winmm.dll");
      return way;
  }
  const LoaderFile& loader = facts.loaders[ours];
  const std::string version = loader.version.empty() ? "(version unknown)" : loader.version;
  std::string versions;
  // Differing versions only add a remark to the line and leave works alone. An unknown loader
  // version is not compared, since it would differ from everything.
  if (facts.folderPlugin.state == PluginState::Good && !loader.version.empty() &&
      loader.version != facts.folderPlugin.version) {
    versions = " (palring.dll beside it is " + facts.folderPlugin.version + "; both from one release is safest)";
  }
  parts->push_back("drop-in: in place: winmm.dll in the game's folder is palring's loader " + version + versions);
  // The loader alone does not bring the picker: the palring.dll in the game's folder must be good
  // as well.
  way.works = facts.folderPlugin.state == PluginState::Good;
  if (!way.works) way.why = "palring.dll in the game's folder is " + StateWords(facts.folderPlugin);
  if (facts.wine.underWine) {
    std::string wineWhy;
    // JudgeWine stands first in the condition so that its line is added even when the plug-in has
    // already failed. Its reason is taken only while the way still works, which keeps the first
    // failure as the one the verdict names.
    if (!JudgeWine(facts.wine, parts, &wineWhy) && way.works) {
      way.works = false;
      way.why = wineWhy;
    }
  }
  return way;
}

}  // namespace

// Joins the place and the state, as in "plug-in: palring.dll in the game's folder: a folder, not
// the plug-in".
std::string PluginLine(const PluginFacts& plugin) {
  return "plug-in: palring.dll " + plugin.where + ": " + StateWords(plugin);
}

// Only the first letter after trimming and lowering decides: "Native,Builtin" and "n" give
// NativeFirst, "b,n" gives BuiltinFirst, and a word starting with another letter gives Unset.
WineOrder OrderOf(const std::string& value) {
  const std::string order = LowerAscii(Trimmed(value));
  // An empty value is a setting in its own right, no library at all; without this test it would
  // fall through to Unset.
  if (order.empty()) return WineOrder::Disabled;
  return order[0] == 'n' ? WineOrder::NativeFirst : order[0] == 'b' ? WineOrder::BuiltinFirst : WineOrder::Unset;
}

// `dll` is compared as given, so it must be lower case and without ".dll". In
// "mscoree,mshtml=;winmm=n,b" the first entry names neither "winmm" nor "*", and the second sets
// `named` to NativeFirst.
WineOrder OverrideIn(const std::string& overrides, const std::string& dll) {
  // A later entry wins, as Wine reads them; the library's own name wins
  // over "*", every library.
  WineOrder named = WineOrder::Unset, every = WineOrder::Unset;
  size_t start = 0;
  // An empty string gets one pass with an empty entry, which has no "=", and the result is Unset.
  while (start <= overrides.size()) {
    size_t end = overrides.find(';', start);
    if (end == std::string::npos) end = overrides.size();
    const std::string entry = overrides.substr(start, end - start);
    // Moved on before the checks, so that the continue for an entry without "=" cannot repeat the
    // same entry for ever.
    start = end + 1;
    const size_t equals = entry.find('=');
    if (equals == std::string::npos) continue;
    const std::string names = entry.substr(0, equals);
    size_t from = 0;
    while (from <= names.size()) {
      size_t comma = names.find(',', from);
      if (comma == std::string::npos) comma = names.size();
      std::string name = LowerAscii(Trimmed(names.substr(from, comma - from)));
      from = comma + 1;
      // "winmm.dll" becomes "winmm" and so matches; a name that is nothing but ".dll" is left as
      // it is.
      if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dll") == 0) name.resize(name.size() - 4);
      if (name == dll) named = OrderOf(entry.substr(equals + 1));
      if (name == "*") every = OrderOf(entry.substr(equals + 1));
    }
  }
  // A named entry whose value is not understood is Unset too, and so gives way to "*".
  return named != WineOrder::Unset ? named : every;
}

// The game's own places come first, then the two ways of starting it. Parts are added in reading
// order, and the verdict's line is put together last from the two ways.
InstallVerdict JudgeInstall(const InstallFacts& facts) {
  InstallVerdict verdict;
  // With the places wrong no loader or plug-in can help, so the rest is not looked at and active
  // stays false.
  if (!facts.places.active) {
    verdict.line = facts.places.line;
    verdict.parts = facts.places.details;
    int differing = 0;
    // Each detail that is not empty stands for one differing place, so this count tells another
    // build, where all differ, from a game changed in part.
    for (const std::string& detail : facts.places.details) differing += detail.empty() ? 0 : 1;
    verdict.parts.push_back(
        facts.noPlaceInFile ? facts.game + " is not the game the plug-in is made for: none of the nine places lies "
                                           "in its code, so no install of the plug-in changes anything in it"
        : differing == HostPatchSiteCount
            ? facts.game + " is another build of the game, or another program: no install of the plug-in changes "
                           "anything in it"
            : "no install of the plug-in changes this: it leaves a game whose places differ as it is");
    return verdict;
  }
  verdict.parts.push_back("game: all nine places in " + facts.game + " hold the code the plug-in expects");
  const bool dropInFound = DropInMeant(OurLoader(facts));
  Way launcher;
  // A launcher kept elsewhere is left out once a drop-in has been set up. One in the game's folder
  // is judged together with the drop-in.
  launcher.judged = facts.launcherInGameFolder || !dropInFound;
  if (launcher.judged || !facts.launcherInGameFolder) {
    verdict.parts.push_back(PluginLine(facts.launcherPlugin));
  }
  // With the launcher in the game's folder both facts describe one file, and a second line would
  // repeat the first.
  if (dropInFound && !facts.launcherInGameFolder) {
    verdict.parts.push_back(PluginLine(facts.folderPlugin));
  }
  // Only a remark, as for the drop-in: a version mismatch does not make the launcher's way fail.
  if (facts.launcherPlugin.state == PluginState::Good && !facts.launcherPlugin.version.empty() &&
      facts.launcherPlugin.version != facts.launcherVersion) {
    verdict.parts.push_back("launcher: palring-launch " + facts.launcherVersion + " beside palring.dll " +
                            facts.launcherPlugin.version + "; both from one release is safest");
  }
  launcher.works = facts.launcherPlugin.state == PluginState::Good;
  if (!launcher.works) launcher.why = "palring.dll " + facts.launcherPlugin.where + " is " + StateWords(facts.launcherPlugin);
  const Way dropIn = JudgeDropIn(facts, &verdict.parts);

  // At least one way is judged: the launcher is passed over only when a drop-in was meant, and
  // JudgeDropIn then judges that one. The test therefore cannot pass for want of anything to test.
  verdict.active = (!launcher.judged || launcher.works) && (!dropIn.judged || dropIn.works);
  if (verdict.active) {
    const std::string ways = dropIn.judged && launcher.judged ? "started directly (the drop-in) and by palring-launch.exe"
                             : dropIn.judged                  ? "started directly (the drop-in)"
                                                              : "started by palring-launch.exe";
    verdict.line = "the picker would be active in " + facts.game + " " + ways;
  } else {
    // When the launcher is not the failure, the drop-in must be, and its `why` is filled in. This
    // stays a reference because the next line compares addresses to tell which way it is.
    const Way& failed = launcher.judged && !launcher.works ? launcher : dropIn;
    const std::string how = &failed == &launcher ? "started by palring-launch.exe" : "started directly";
    verdict.line = "the picker would not be active in " + facts.game + " " + how + ": " + failed.why;
    // With both ways failing the line opens with the launcher's reason, and the drop-in's follows
    // here.
    if (launcher.judged && !launcher.works && dropIn.judged && !dropIn.works) {
      verdict.line += "; nor started directly: " + dropIn.why;
    }
  }
  return verdict;
}
