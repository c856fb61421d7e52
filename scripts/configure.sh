#!/usr/bin/env bash
# configure.sh SOURCE BUILD [CMAKE ARGS...]
# configure.sh --native TREE BUILD [CMAKE ARGS...]
# Configures BUILD from SOURCE with Ninja, as every script here does; with
# --native, the host-independent core of the tree TREE for this machine's
# own processor with clang (cmake/build_machine.cmake), the one native
# configure step of every script. A build
# folder that was configured somewhere else (a checkout moved or copied with
# its build folder) is noticed and started afresh, with one line saying so,
# instead of CMake's error about its cache.
set -euo pipefail
native=()
if [ "${1:-}" = --native ]; then
  shift
  native=(-DPALRING_BUILD_MACHINE=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++)
fi
source_dir="$(cd "$1" && pwd)"
build="$2"
shift 2
mkdir -p "$build"
build="$(cd "$build" && pwd)"
cache="$build/CMakeCache.txt"
if [ -f "$cache" ]; then
  was_build=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$cache")
  was_source=$(sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$cache")
  if [ "$was_build" != "$build" ] || [ "$was_source" != "$source_dir" ]; then
    echo "configure: $build was configured at ${was_build:-another place} (sources ${was_source:-unknown}); starting it afresh here" >&2
    rm -rf "$cache" "$build/CMakeFiles" "$build/build.ninja" "$build/.ninja_deps" "$build/.ninja_log" "$build/CTestTestfile.cmake" "$build/cmake_install.cmake"
  fi
fi
cmake -S "$source_dir" -B "$build" -G Ninja "${native[@]}" "$@" >/dev/null
