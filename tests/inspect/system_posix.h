// What the native tests' stand-in for the system lets a test see: how often
// each path was read through ReadFileFacts since the test cleared it.
#pragma once

#include <map>
#include <string>

extern std::map<std::string, int> FileReads;
