// A path as printed: every '/' as '\', the one separator Windows shows.
#pragma once

#include <string>

inline std::string OneSeparator(std::string path) {
  for (char& c : path) c = c == '/' ? '\\' : c;
  return path;
}
