// A real folder for one native test of the inspector, removed with what is
// in it when the test is done.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

struct TempFolder {
  TempFolder() {
    char name[] = "/tmp/palring-inspect-XXXXXX";
    path = mkdtemp(name) ? name : "";
  }
  ~TempFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  std::string path;
};
