#!/usr/bin/env bash
# The programs around the plug-in open every file by its wide name: a narrow
# call passes the name through the system's 8-bit code page, and a folder
# such as "Игры" arrives as "????". Fails, naming the line, on any narrow
# file call in tools/.
#   wide_paths_test.sh [TREE]     check the tree (default: this checkout)
#   wide_paths_test.sh --planted  show that each kind of narrow call fails it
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

# "file:line: text" for every narrow call in the tree's tools/ sources. The
# loader's stub generator writes assembly, not file calls, and is left out.
narrow_calls() {
  local tree=$1
  grep -rnE "$narrow" --include='*.cpp' --include='*.h' "$tree/tools" 2>/dev/null | sed "s|^$tree/||"
}

check() {
  local found
  found=$(narrow_calls "$1")
  if [ -n "$found" ]; then
    while IFS= read -r line; do echo "FAIL: $line: a narrow file call (open it by its wide name, tools/wide_files.h)"; done <<<"$found"
    return 1
  fi
}

case "${1:-}" in
  --planted)
    status=0
    for plant in 'FILE* f = std::fopen(path.c_str(), "wb");' \
                 'HANDLE f = CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);' \
                 'stbi_write_png(path.c_str(), w, h, 3, rgb, w * 3);' \
                 'CreateDirectoryA(out.c_str(), nullptr);' \
                 'std::ofstream file(path);'; do
      copy=$(mktemp -d)
      cp -r "$here/tools" "$copy/"
      printf '%s\n' "$plant" >>"$copy/tools/demo/samples.cpp"
      if check "$copy" >/dev/null; then
        echo "FAIL: '$plant' planted in tools/demo/samples.cpp went unnoticed"
        status=1
      else
        echo "caught: $plant"
      fi
      rm -rf "$copy"
    done
    exit $status
    ;;
  *)
    tree="${1:-$here}"
    check "$tree" || exit 1
    echo "wide paths: $(find "$tree/tools" -name '*.cpp' -o -name '*.h' | wc -l) source files of tools/ read, no narrow file call"
    ;;
esac
