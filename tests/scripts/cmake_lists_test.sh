#!/usr/bin/env bash
# Each source file of the tree is named in one CMake list, once: a file that
# two lists name is compiled twice (or drifts between builds), and one that
# no list names is built by nothing. Sources the build finds by a rule (the
# fuzz targets from fuzz/targets) are named by that rule, not listed.
#   cmake_lists_test.sh [TREE]    check the tree (default: this checkout)
#   cmake_lists_test.sh --planted show that a second naming and a forgotten file fail it
set -u
here="$(cd "$(dirname "$0")/../.." && pwd)"

check() {  # TREE
  python3 - "$1" <<'PY'
import os, re, subprocess, sys
tree = sys.argv[1]
# Each CMake file and the folder its relative names start from.
files = {'CMakeLists.txt': '', 'tools/CMakeLists.txt': 'tools/', 'tests/CMakeLists.txt': 'tests/',
         'cmake/sources.cmake': '', 'cmake/build_machine.cmake': '', 'cmake/googletest.cmake': ''}
named = {}
for name, base in files.items():
    path = os.path.join(tree, name)
    if not os.path.exists(path):
        continue
    for number, line in enumerate(open(path), 1):
        line = line.split('#')[0]
        # A file's properties and a generated file's rule name it, but list nothing.
        if 'set_source_files_properties' in line or 'OUTPUT ' in line:
            continue
        for match in re.finditer(r'[\w${}/.-]+\.(?:cpp|S)\b', line):
            written = match.group(0)
            source = re.sub(r'^\$\{(ROOT|PROJECT_SOURCE_DIR|PALRING_SOURCE_ROOT)\}/', '', written)
            if source != written:
                pass  # from the tree's top
            elif source.startswith('${CMAKE_CURRENT_SOURCE_DIR}/'):
                source = base + source[len('${CMAKE_CURRENT_SOURCE_DIR}/'):]
            elif source.startswith('$'):
                continue  # generated in the build folder
            elif name not in ('cmake/sources.cmake', 'cmake/build_machine.cmake'):
                source = base + source
            named.setdefault(source, []).append(f'{name}:{number}')
failed = False
for source, places in sorted(named.items()):
    if len(places) > 1:
        print(f'FAIL: {source} is named in {len(places)} places ({", ".join(places)}): name it in one list')
        failed = True
tracked = subprocess.run(['git', '-C', tree, 'ls-files', '*.cpp', '*.S'], capture_output=True, text=True).stdout.split()
if not tracked:
    tracked = [os.path.relpath(os.path.join(d, f), tree) for d, _, fs in os.walk(tree) for f in fs
               if f.endswith(('.cpp', '.S')) and '/build' not in d]
for source in tracked:
    if source not in named and not re.fullmatch(r'fuzz/fuzz_\w+\.cpp', source):
        print(f'FAIL: {source} is named in no CMake list: nothing builds it')
        failed = True
if failed:
    sys.exit(1)
print(f'cmake lists: {len(named)} sources, each named in one list')
PY
}

case "${1:-}" in
  --planted)
    status=0
    for plant in twice forgotten; do
      copy=$(mktemp -d)
      (cd "$here" && git ls-files -z | tar --null -T - -cf -) | tar -C "$copy" -xf -
      git -C "$copy" init -q && git -C "$copy" add -A >/dev/null 2>&1
      if [ "$plant" = twice ]; then
        # keys/key_settings.cpp compiled into the launcher again, as it once was.
        sed -i 's|add_executable(palring-launch launcher/launcher.cpp|add_executable(palring-launch ${PROJECT_SOURCE_DIR}/keys/key_settings.cpp launcher/launcher.cpp|' "$copy/tools/CMakeLists.txt"
      else
        printf '// a file no list names\n' >"$copy/tools/files/forgotten.cpp"
        git -C "$copy" add tools/files/forgotten.cpp
      fi
      if check "$copy" >/dev/null; then
        echo "FAIL: the planted fault ($plant) went unnoticed"
        status=1
      else
        echo "caught: $(check "$copy" | head -n 1)"
      fi
      rm -rf "$copy"
    done
    exit $status
    ;;
  *) check "${1:-$here}" ;;
esac
