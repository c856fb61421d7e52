// Which characters a command line names: one definition file, a character
// folder, a roster folder of character folders, or a list of these.
#pragma once

#include <string>
#include <vector>

// One character to check: its definition file, or why none can be chosen.
struct Target {
  std::string name;         // its own folder's name (UTF-8), in every view
  std::string shown;        // the folder or file as the command line reached it, UTF-8
  std::wstring definition;  // empty when refused
  const char* refusalCode = nullptr;
  std::string refusal;
  int refusalExit = 0;
  std::string pictures;     // its own folder for pictures in a roster, unique in the run
};

struct Plan {
  std::vector<Target> targets;
  bool roster = false;               // one line per character and a summary
  std::vector<std::string> skipped;  // roster folders without a definition file (UTF-8)
  std::string note;                  // what was checked when a folder could be read two ways
};

// `asRoster`: a single folder is a roster of its character folders even when
// it holds a definition file of its own.
Plan PlanTargets(const std::vector<std::wstring>& inputs, bool asRoster);
