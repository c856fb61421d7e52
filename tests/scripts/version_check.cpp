// The shipped binaries carry the version of VERSION where Windows' file
// properties look for it: read back through the system's version API from
// every binary of both release builds that tests/scripts/release_test.sh
// left in build/release-check.
//
//   version_check VERSION FOLDER...
//
// Exits 0 when every binary in every folder shows it, 1 otherwise, and 77
// (skipped) when no release check has run.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring Wide(const std::string& text) {
  std::wstring out(text.size() + 1, L'\0');
  out.resize(static_cast<size_t>(
      MultiByteToWideChar(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], static_cast<int>(out.size()))));
  return out;
}

std::string Narrow(const wchar_t* text) {
  char out[512];
  const int n = WideCharToMultiByte(CP_UTF8, 0, text, -1, out, sizeof out, nullptr, nullptr);
  return n > 0 ? std::string(out) : std::string();
}

// Empty when `file` shows `version` as product "palring"; else what is off.
std::string Check(const std::string& file, const std::string& name, const std::string& version) {
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(Wide(file).c_str(), &ignored);
  if (size == 0) return "no version resource";
  std::string block(size, '\0');
  if (!GetFileVersionInfoW(Wide(file).c_str(), 0, size, &block[0])) return "the version resource cannot be read";
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) || fixed == nullptr ||
      fixed->dwSignature != 0xFEEF04BD) {
    return "no fixed version block";
  }
  unsigned major = 0, minor = 0, patch = 0;
  std::sscanf(version.c_str(), "%u.%u.%u", &major, &minor, &patch);
  if (fixed->dwFileVersionMS != (major << 16 | minor) || fixed->dwFileVersionLS != (patch << 16) ||
      fixed->dwProductVersionMS != fixed->dwFileVersionMS || fixed->dwProductVersionLS != fixed->dwFileVersionLS) {
    return "fixed file or product version is not " + version;
  }
  struct Expect {
    const wchar_t* key;
    std::string value;  // empty: any non-empty text
  } expected[] = {
      {L"ProductName", "palring"}, {L"FileVersion", version}, {L"ProductVersion", version},
      {L"OriginalFilename", name}, {L"FileDescription", ""},
  };
  for (const Expect& e : expected) {
    wchar_t* value = nullptr;
    const std::wstring key = std::wstring(L"\\StringFileInfo\\040904B0\\") + e.key;
    if (!VerQueryValueW(block.data(), key.c_str(), reinterpret_cast<void**>(&value), &length) || length == 0) {
      return Narrow(e.key) + " missing";
    }
    const std::string text = Narrow(value);
    if (e.value.empty() ? text.empty() : text != e.value) return Narrow(e.key) + " is '" + text + "'";
  }
  return "";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: version_check VERSION FOLDER...\n");
    return 2;
  }
  const std::string version = argv[1];
  // The name in the release, and the name the binary was built under.
  const struct {
    const char* name;
    const char* built;
  } shipped[] = {{"palring.dll", "palring.dll"},
                 {"winmm.dll", "palring-loader.dll"},
                 {"palring-launch.exe", "palring-launch.exe"},
                 {"palring-inspect.exe", "palring-inspect.exe"}};
  const int perRelease = static_cast<int>(sizeof shipped / sizeof shipped[0]);
  int checked = 0, failed = 0;
  for (int i = 2; i < argc; ++i) {
    for (const auto& binary : shipped) {
      const std::string file = std::string(argv[i]) + "/" + binary.name;
      if (GetFileAttributesW(Wide(file).c_str()) == INVALID_FILE_ATTRIBUTES) continue;
      ++checked;
      // Wine answers a query of a file named as one of its own libraries
      // (winmm.dll) with its built-in library's resource: ask a copy.
      char temp[MAX_PATH];
      GetTempPathA(MAX_PATH, temp);
      const std::string copy = std::string(temp) + "palring-version-" + std::to_string(GetCurrentProcessId()) + ".dll";
      const bool copied = std::string(binary.name) != binary.built &&
                          CopyFileW(Wide(file).c_str(), Wide(copy).c_str(), FALSE);
      const std::string why = Check(copied ? copy : file, binary.built, version);
      if (copied) DeleteFileW(Wide(copy).c_str());
      std::printf("%s %s: %s\n", why.empty() ? "ok    " : "FAILED", file.c_str(),
                  why.empty() ? ("palring " + version).c_str() : why.c_str());
      failed += why.empty() ? 0 : 1;
    }
  }
  if (checked == 0) {
    std::printf("no release built: run tests/scripts/release_test.sh first (the test command does)\n");
    return 77;
  }
  if (checked != perRelease * (argc - 2)) {
    std::printf("FAILED: %d of %d binaries found\n", checked, perRelease * (argc - 2));
    return 1;
  }
  return failed == 0 ? 0 : 1;
}
