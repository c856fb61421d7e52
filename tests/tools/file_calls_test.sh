#!/usr/bin/env bash
# The programs around the plug-in reach files one way: through the files room
# (tools/files/), by wide names. Fails, naming the line, on
#   - a narrow file call anywhere in tools/ (it passes the name through the
#     8-bit code page, and a folder such as "Игры" arrives as "????");
#   - a wide file call outside tools/files/, but in the drop-in loader, which
#     runs inside the game without the C++ runtime the room needs
#     (files.h names it);
#   - a file of tools/ outside a room (a folder of its own);
#   - state kept in a function-level static of tools/ (a constant table is
#     fine): state is a parameter.
#   file_calls_test.sh [TREE]     check the tree (default: this checkout)
#   file_calls_test.sh --planted  show that each kind of fault fails it
set -u
here="$(cd "$(dirname "$0")/../.." && pwd)"

# C and C++ file streams, the image library's own file calls, and the
# system's narrow calls that take a file or folder name.
narrow='(\b(std::)?(fopen|freopen|_open|_wfopen_s)[[:space:]]*\()|\bstd::(i|o)?fstream\b|'
narrow+='\bstbi_(write_(png|bmp|tga|jpg|hdr)|load|loadf|load_16|info|is_hdr)[[:space:]]*\(|\bstbi_load_from_file\b|'
narrow+='\b(CreateFile|GetFileAttributes|GetFileAttributesEx|CreateDirectory|RemoveDirectory|DeleteFile|CopyFile|'
narrow+='MoveFile|MoveFileEx|FindFirstFile|FindFirstFileEx|GetFullPathName|GetShortPathName|GetLongPathName|'
narrow+='SetCurrentDirectory|GetCurrentDirectory|GetModuleFileName|LoadLibrary|LoadLibraryEx|CreateProcess|'
narrow+='ShellExecute|GetTempPath|GetTempFileName|SearchPath|GetPrivateProfileString|WritePrivateProfileString)A\b'
# The system's file calls that belong to the room alone.
room='\b(CreateFileW|ReadFile|WriteFile|GetFileSizeEx|GetFileAttributesW|CreateDirectoryW|DeleteFileW|CopyFileW|'
room+='MoveFileW|MoveFileExW|ReplaceFileW|FindFirstFileW|FindNextFileW|GetFullPathNameW|GetShortPathNameW|'
room+='SetCurrentDirectoryW|GetCurrentDirectoryW|GetTempPathW)\b'

sources() {  # TREE: tools/'s C++ sources
  find "$1/tools" -name '*.cpp' -o -name '*.h'
}

faults() {  # TREE: "file:line: text: why" for every fault
  local tree=$1
  grep -nE "$narrow" $(sources "$tree") /dev/null | sed "s|^$tree/||; s|\$|: a narrow file call (open it by its wide name, tools/files/files.h)|"
  grep -nE "$room" $(sources "$tree" | grep -v -e '/tools/files/' -e '/tools/loader/') /dev/null |
    sed "s|^$tree/||; s|\$|: a file call outside the files room (call tools/files/files.h)|"
  find "$tree/tools" -maxdepth 1 -type f ! -name CMakeLists.txt | sed "s|^$tree/||; s|\$|: a file outside a room (give it the folder of what it serves)|"
  grep -nE '^[[:space:]]+static[[:space:]]' $(sources "$tree") /dev/null | grep -vE 'static[[:space:]]+(const|constexpr)[[:space:]]' |
    sed "s|^$tree/||; s|\$|: state in a function-level static (hand it in as a parameter)|"
}

check() {
  local found
  found=$(faults "$1")
  if [ -n "$found" ]; then
    while IFS= read -r line; do echo "FAIL: $line"; done <<<"$found"
    return 1
  fi
}

case "${1:-}" in
  --planted)
    status=0
    # Each fault as a line added to a file, or as a file of its own.
    while IFS='|' read -r file plant; do
      copy=$(mktemp -d)
      cp -r "$here/tools" "$copy/"
      printf '%s\n' "$plant" >>"$copy/$file"
      if check "$copy" >/dev/null; then
        echo "FAIL: '$plant' planted in $file went unnoticed"
        status=1
      else
        echo "caught: $plant ($file)"
      fi
      rm -rf "$copy"
    done <<'PLANTS'
tools/demo/samples.cpp|FILE* f = std::fopen(path.c_str(), "wb");
tools/demo/samples.cpp|HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
tools/demo/samples.cpp|stbi_write_png(path.c_str(), w, h, 3, rgb, w * 3);
tools/demo/samples.cpp|CreateDirectoryA(out.c_str(), nullptr);
tools/demo/samples.cpp|std::ofstream file(path);
tools/inspect/image.cpp|HANDLE f = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
tools/launcher/launcher.cpp|const DWORD n = GetFullPathNameW(name.c_str(), MAX_PATH, full, nullptr);
tools/inspect/fix_command.cpp|MoveFileExW(a.c_str(), b.c_str(), MOVEFILE_REPLACE_EXISTING);
tools/inspect/roster.cpp|HANDLE find = FindFirstFileW(pattern.c_str(), &found);
tools/loose.h|inline int Loose() { return 1; }
tools/demo/claims.cpp|  static int calls = 0;
PLANTS
    exit $status
    ;;
  *)
    tree="${1:-$here}"
    check "$tree" || exit 1
    echo "file calls: $(sources "$tree" | wc -l) source files of tools/ read: every file call in the files room, by wide names; every file in a room; no function-level state"
    ;;
esac
