// Running the built programs as a person runs them, from the tool tests.
#pragma once

#include <windows.h>

#include <cstdio>
#include <string>

#include "standin/temp_tree.h"

inline std::string Bin;     // the folder with the built programs
inline std::string Source;  // the source tree, where the fixtures are

// Runs a command line (UTF-8) in `folder`, returns its exit code and what it
// printed.
inline int RunProgram(const std::string& command, std::string* output, const std::string& folder = Bin) {
  char temp[MAX_PATH];
  GetTempPathA(MAX_PATH, temp);
  const std::string log = std::string(temp) + "palring-tool-output-" + std::to_string(GetCurrentProcessId()) + ".txt";
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  HANDLE out = CreateFileA(log.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit, CREATE_ALWAYS, 0, nullptr);
  PROCESS_INFORMATION process{};
  std::wstring line = TempTree::Wide(command);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdOutput = out;
  startup.hStdError = out;
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, TempTree::Wide(folder).c_str(), &startup,
                      &process)) {
    CloseHandle(out);
    return -1;
  }
  WaitForSingleObject(process.hProcess, 120000);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  CloseHandle(out);
  output->clear();
  if (FILE* f = std::fopen(log.c_str(), "rb")) {
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) output->append(buffer, n);
    std::fclose(f);
  }
  DeleteFileA(log.c_str());
  return static_cast<int>(code);
}

inline std::string Quoted(const std::string& s) { return "\"" + s + "\""; }
inline std::string Program(const char* name) { return Quoted(Bin + "/" + name); }

// The line of `output` that holds `text`, or "".
inline std::string LineWith(const std::string& output, const std::string& text) {
  const size_t at = output.find(text);
  if (at == std::string::npos) return "";
  const size_t start = output.rfind('\n', at);
  const size_t end = output.find('\n', at);
  return output.substr(start == std::string::npos ? 0 : start + 1, end - (start == std::string::npos ? 0 : start + 1));
}
