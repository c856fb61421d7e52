// A throw-away folder tree under the system's temporary folder, for tests that
// load real files. Paths given to it use '/' and are relative to its root.
#pragma once

#include <windows.h>

#include <string>

class TempTree {
 public:
  TempTree() {
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    static int counter;
    root = std::string(temp) + "palring-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++counter);
    CreateDirectoryA(root.c_str(), nullptr);
  }
  ~TempTree() { Remove(root); }

  // Absolute path of `relative` (no trailing separator for "").
  std::string Path(const std::string& relative) const { return relative.empty() ? root : root + "/" + relative; }

  void Folder(const std::string& relative) {
    std::string path = root;
    size_t at = 0;
    while (at <= relative.size()) {
      size_t slash = relative.find('/', at);
      if (slash == std::string::npos) slash = relative.size();
      path += "/" + relative.substr(at, slash - at);
      CreateDirectoryA(path.c_str(), nullptr);
      at = slash + 1;
    }
  }

  void Write(const std::string& relative, const std::string& bytes) {
    size_t slash = relative.rfind('/');
    if (slash != std::string::npos) Folder(relative.substr(0, slash));
    HANDLE f = CreateFileA(Path(relative).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (f != INVALID_HANDLE_VALUE) {
      WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
      CloseHandle(f);
    }
  }

 private:
  static void Remove(const std::string& path) {
    WIN32_FIND_DATAA entry;
    HANDLE find = FindFirstFileA((path + "/*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        std::string child = path + "/" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          Remove(child);
        } else {
          DeleteFileA(child.c_str());
        }
      } while (FindNextFileA(find, &entry));
      FindClose(find);
    }
    RemoveDirectoryA(path.c_str());
  }
  std::string root;
};

// Sets the process's current directory for the life of the object.
class CurrentDirectory {
 public:
  explicit CurrentDirectory(const std::string& path) {
    GetCurrentDirectoryA(MAX_PATH, previous);
    SetCurrentDirectoryA(path.c_str());
  }
  ~CurrentDirectory() { SetCurrentDirectoryA(previous); }

 private:
  char previous[MAX_PATH];
};
