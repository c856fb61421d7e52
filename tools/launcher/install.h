// The whole install as --check judges it: the game, the palring.dll each way
// of starting would load, the drop-in loader under whatever name it was
// saved, and on Wine whether the game would load the drop-in at all. The
// launcher gathers the facts (files, versions, the registry); this is plain
// computation over them, and the words for each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/launcher/verdict.h"

// What a palring.dll file is.
enum class PluginState : int32_t {
  Good,          // palring's 32-bit DLL, whole, and the system maps it
  Missing,       // no file of that name
  Folder,        // a folder has the name
  Unreadable,    // there, but it could not be read
  NotLibrary,    // not a Windows DLL at all (a text, an archive, a program)
  OtherMachine,  // a DLL for another processor (the 64-bit build of something)
  CutShort,      // a DLL whose file ends before its sections do
  NotPalring,    // a whole 32-bit DLL, but not palring's (another mod's, renamed)
  DoesNotLoad,   // palring's by its headers, but the system refuses to map it
};

struct PluginFacts {
  std::string where;    // "beside the launcher", "in the game's folder"
  std::string shown;    // its path, as shown
  PluginState state = PluginState::Missing;
  uint64_t size = 0;          // the file's size
  uint64_t wholeSize = 0;     // CutShort: the size its sections need
  std::string version;        // Good: its ProductVersion ("" unknown)
};

// A loader of ours, or another file, under one of the names players save it as.
enum class LoaderName : int32_t {
  Winmm,          // winmm.dll: the name the game loads
  DoubledDll,     // winmm.dll.dll: renamed while Explorer hid the extension
  NoExtension,    // winmm: renamed with the extension shown, and it typed away
  Unrenamed,      // palring-loader.dll: copied but never renamed
};
constexpr int LoaderNameCount = 4;
extern const char* const LoaderFileNames[LoaderNameCount];

struct LoaderFile {
  bool present = false;
  bool ours = false;        // its version resource names palring's loader
  std::string version;      // ours: its version
};

// How Wine would load winmm.dll for the game.
enum class WineOrder : int32_t {
  Unset,         // no override: Wine's own winmm.dll
  NativeFirst,   // "native, builtin" or "native": the folder's file first
  BuiltinFirst,  // "builtin" first: Wine's own
  Disabled,      // "" : no winmm.dll at all
};
struct WineFacts {
  bool underWine = false;
  WineOrder environment = WineOrder::Unset;  // this command's WINEDLLOVERRIDES
  WineOrder registry = WineOrder::Unset;     // the prefix: the game's own setting, else the global one
  std::string registryWhere;                 // "for game.exe" or "for every program"
};
// WINEDLLOVERRIDES as Wine reads it ("mscoree,mshtml=;winmm=n,b"): the
// order it gives `dll`, Unset when it names it not.
WineOrder OverrideIn(const std::string& overrides, const std::string& dll);
// One registry value ("native,builtin", "n,b", "builtin", "").
WineOrder OrderOf(const std::string& value);

struct InstallFacts {
  std::string game;               // the game's file name
  SiteVerdict places;             // the nine places in its file
  bool noPlaceInFile = false;     // none of the nine lies in the file at all: not the game
  bool importsWinmm = false;
  bool launcherInGameFolder = false;  // then both palring.dll are one file
  PluginFacts launcherPlugin;     // beside the launcher
  PluginFacts folderPlugin;       // in the game's folder (the drop-in's)
  LoaderFile loaders[LoaderNameCount];
  WineFacts wine;
  std::string launcherVersion;
};

struct InstallVerdict {
  bool active = false;             // the picker would be active every way the install starts the game
  std::string line;                // the verdict, first
  std::vector<std::string> parts;  // one line per part, then the nine places' details
};

InstallVerdict JudgeInstall(const InstallFacts& facts);

// "palring.dll in the game's folder: palring 1.1.0, a whole 32-bit DLL the system loads"
std::string PluginLine(const PluginFacts& plugin);
