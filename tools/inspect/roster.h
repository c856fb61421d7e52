// Which characters a command line names: one definition file, a character
// folder, a roster folder of character folders, or a list of these.
#pragma once

#include <string>
#include <vector>

#include "tools/inspect/report.h"

// One character to check: its definition file, or why none can be chosen.
struct Target {
  std::string name;         // its own folder's name (UTF-8), in every view
  std::string shown;        // the folder or file as the command line reached it, UTF-8
  std::wstring definition;  // empty when refused
  Problem refusal{};        // why none can be chosen (when `definition` is empty)
  int refusalExit = 0;
  std::string pictures;     // its own folder for pictures in a roster, unique in the run
};

enum class TargetsNote : int32_t {
  None,
  OwnDefinitionsLeft,     // a roster folder also holds definition files of its own, not checked
  NoCharacterFolders,     // a roster folder holds no character folder
  CharacterFoldersLeft,   // a character folder also holds character folders, not checked
};

struct RunTargets {
  std::vector<Target> targets;
  bool roster = false;               // one line per character and a summary
  std::vector<std::string> skipped;  // roster folders without a definition file (UTF-8)
  // What was checked when a folder could be read two ways (wording.h words it):
  TargetsNote note = TargetsNote::None;
  std::string folder;                // the folder, as the command line named it
  std::vector<std::string> others;   // what it also holds: its own definition files, or its character folders
};

// `asRoster`: a single folder is a roster of its character folders even when
// it holds a definition file of its own.
RunTargets FindTargets(const std::vector<std::wstring>& inputs, bool asRoster);
