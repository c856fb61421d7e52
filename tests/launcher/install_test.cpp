// --check's judgement of an install from its facts, natively: how Wine's
// overrides are read, and which way of starting counts where the files
// themselves cannot be set up under Wine (an override given to one start).
#include <gtest/gtest.h>

#include <string>

#include "tools/launcher/install.h"

TEST(Install, ReadsWinesOverridesAsWineDoes) {
  struct Case {
    const char* overrides;
    WineOrder order;
  } cases[] = {
      {"", WineOrder::Unset},
      {"mscoree,mshtml=", WineOrder::Unset},
      {"mscoree,mshtml=;winmm=n,b", WineOrder::NativeFirst},
      {"winmm=native", WineOrder::NativeFirst},
      {"WINMM.DLL=n", WineOrder::NativeFirst},
      {" winmm , dsound = b,n", WineOrder::BuiltinFirst},
      {"winmm=", WineOrder::Disabled},
      {"winmm=n;winmm=b", WineOrder::BuiltinFirst},  // the later entry wins
      {"*=n", WineOrder::NativeFirst},
      {"winmm=b;*=n", WineOrder::BuiltinFirst},      // its own name before every library
      {"*=b;*=n", WineOrder::NativeFirst},
      {"winmmx=n;xwinmm=n", WineOrder::Unset},
      {"winmm", WineOrder::Unset},                    // no order at all: no entry
  };
  for (const Case& c : cases) EXPECT_EQ(c.order, OverrideIn(c.overrides, "winmm")) << c.overrides;
  EXPECT_EQ(WineOrder::NativeFirst, OrderOf("native,builtin"));
  EXPECT_EQ(WineOrder::BuiltinFirst, OrderOf("builtin"));
  EXPECT_EQ(WineOrder::Disabled, OrderOf(""));
}

namespace {

InstallFacts WholeDropIn() {
  InstallFacts facts;
  facts.game = "game.exe";
  facts.places.active = true;
  facts.importsWinmm = true;
  facts.launcherVersion = "1.1.0";
  for (PluginFacts* plugin : {&facts.launcherPlugin, &facts.folderPlugin}) {
    plugin->state = PluginState::Good;
    plugin->version = "1.1.0";
  }
  facts.launcherPlugin.where = "beside the launcher";
  facts.folderPlugin.where = "in the game's folder";
  facts.loaders[static_cast<int>(LoaderName::Winmm)] = LoaderFile{true, true, "1.1.0"};
  facts.wine.underWine = true;
  facts.wine.registryWhere = "for every program";
  return facts;
}

bool HasPart(const InstallVerdict& verdict, const std::string& text) {
  for (const std::string& part : verdict.parts) {
    if (part.find(text) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

// Where the override comes from decides the words: the prefix's setting
// holds for every start, this command's environment for starts made as it
// was, and an environment that says builtin wins over the prefix here.
TEST(Install, SaysWhereWinesOverrideComesFrom) {
  struct Case {
    const char* name;
    WineOrder environment, registry;
    bool active;
    const char* says;
  } cases[] = {
      {"set in the prefix", WineOrder::Unset, WineOrder::NativeFirst, true,
       "wine: the game loads the folder's winmm.dll (winmm as \"native, builtin\" in Wine's settings for every program)"},
      {"given to this command only", WineOrder::NativeFirst, WineOrder::Unset, true,
       "wine: the game loads the folder's winmm.dll only when started with WINEDLLOVERRIDES as this command has it"},
      {"nowhere", WineOrder::Unset, WineOrder::Unset, false,
       "wine: the game would load Wine's own winmm.dll, not the drop-in (no override for winmm in Wine's settings"},
      {"builtin here over the prefix", WineOrder::BuiltinFirst, WineOrder::NativeFirst, false,
       "(winmm as \"builtin\" first in this command's WINEDLLOVERRIDES)"},
      {"disabled", WineOrder::Unset, WineOrder::Disabled, false, "the game would load no winmm.dll at all"},
  };
  for (const Case& c : cases) {
    InstallFacts facts = WholeDropIn();
    facts.wine.environment = c.environment;
    facts.wine.registry = c.registry;
    const InstallVerdict verdict = JudgeInstall(facts);
    EXPECT_EQ(c.active, verdict.active) << c.name << ": " << verdict.line;
    EXPECT_TRUE(HasPart(verdict, c.says)) << c.name;
  }
  InstallFacts windows = WholeDropIn();
  windows.wine.underWine = false;
  EXPECT_TRUE(JudgeInstall(windows).active);
  EXPECT_FALSE(HasPart(JudgeInstall(windows), "wine:")) << "said only where it matters";
}

// Every way the install offers is judged, and only those: a loader under
// its own name is a file copied along, not a drop-in set up.
TEST(Install, JudgesEachWayTheInstallOffers) {
  InstallFacts facts = WholeDropIn();
  facts.wine.registry = WineOrder::NativeFirst;
  EXPECT_EQ("the picker would be active in game.exe started directly (the drop-in)", JudgeInstall(facts).line);

  facts.launcherInGameFolder = true;
  EXPECT_EQ("the picker would be active in game.exe started directly (the drop-in) and by palring-launch.exe",
            JudgeInstall(facts).line);

  InstallFacts versions = facts;
  versions.loaders[0].version = "1.0.0";
  EXPECT_TRUE(JudgeInstall(versions).active) << "another version of the loader still loads the plug-in";
  EXPECT_TRUE(HasPart(JudgeInstall(versions), "palring's loader 1.0.0 (palring.dll beside it is 1.1.0"));

  InstallFacts cut = facts;
  cut.launcherInGameFolder = false;
  cut.folderPlugin.state = PluginState::CutShort;
  cut.folderPlugin.size = 1000;
  cut.folderPlugin.wholeSize = 45568;
  EXPECT_FALSE(JudgeInstall(cut).active) << "the launcher's own palring.dll elsewhere does not rescue the drop-in";
  EXPECT_EQ("the picker would not be active in game.exe started directly: palring.dll in the game's folder is cut "
            "short: 1000 of its 45568 bytes (a copy or a download that stopped)",
            JudgeInstall(cut).line);

  InstallFacts copiedAlong = facts;
  copiedAlong.loaders[0] = LoaderFile{};
  copiedAlong.loaders[static_cast<int>(LoaderName::Unrenamed)] = LoaderFile{true, true, "1.1.0"};
  EXPECT_TRUE(JudgeInstall(copiedAlong).active);
  EXPECT_EQ("the picker would be active in game.exe started by palring-launch.exe", JudgeInstall(copiedAlong).line);

  InstallFacts noWinmm = facts;
  noWinmm.importsWinmm = false;
  EXPECT_FALSE(JudgeInstall(noWinmm).active) << "a drop-in the game never loads";
  EXPECT_TRUE(HasPart(JudgeInstall(noWinmm), "game.exe imports no winmm.dll, so it never loads the drop-in"));

  InstallFacts refused = facts;
  refused.places.active = false;
  refused.places.line = "the picker would not be active in game.exe: 1 of the 9 places differs";
  const InstallVerdict verdict = JudgeInstall(refused);
  EXPECT_FALSE(verdict.active);
  EXPECT_FALSE(HasPart(verdict, "drop-in")) << "no advice to install what changes nothing";
}
