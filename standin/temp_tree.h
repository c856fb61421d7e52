// A throw-away folder tree under the system's temporary folder, for tests that
// load real files. Paths given to it use '/' and are relative to its root;
// they are UTF-8, so a test can name any folder Windows can hold.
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
  ~TempTree() { Remove(Wide(root)); }

  // Absolute path of `relative` (no trailing separator for "").
  std::string Path(const std::string& relative) const { return relative.empty() ? root : root + "/" + relative; }

  void Folder(const std::string& relative) {
    std::string path = root;
    size_t at = 0;
    while (at <= relative.size()) {
      size_t slash = relative.find('/', at);
      if (slash == std::string::npos) slash = relative.size();
      path += "/" + relative.substr(at, slash - at);
      CreateDirectoryW(Wide(path).c_str(), nullptr);
      at = slash + 1;
    }
  }

  void Write(const std::string& relative, const std::string& bytes) {
    size_t slash = relative.rfind('/');
    if (slash != std::string::npos) Folder(relative.substr(0, slash));
    HANDLE f = CreateFileW(Wide(Path(relative)).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    DWORD written = 0;
    if (f != INVALID_HANDLE_VALUE) {
      WriteFile(f, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
      CloseHandle(f);
    }
  }

  static std::wstring Wide(const std::string& utf8) {
    std::wstring out(utf8.size() + 1, L'\0');
    out.resize(static_cast<size_t>(
        MultiByteToWideChar(CP_UTF8, 0, utf8.c_str(), static_cast<int>(utf8.size()), &out[0], static_cast<int>(out.size()))));
    return out;
  }

 private:
  static void Remove(const std::wstring& path) {
    WIN32_FIND_DATAW entry;
    HANDLE find = FindFirstFileW((path + L"/*").c_str(), &entry);
    if (find != INVALID_HANDLE_VALUE) {
      do {
        std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        std::wstring child = path + L"/" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
          Remove(child);
        } else {
          DeleteFileW(child.c_str());
        }
      } while (FindNextFileW(find, &entry));
      FindClose(find);
    }
    RemoveDirectoryW(path.c_str());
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
