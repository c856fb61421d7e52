#!/usr/bin/env bash
# Installs what the build and the tests need, when it is missing: the 32-bit
# mingw-w64 cross compilers, Wine (32-bit), CMake, Ninja, googletest sources
# and the stb headers. Debian packages only; needs root for apt-get.
set -euo pipefail

missing=()
command -v i686-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-i686)
command -v cmake >/dev/null || missing+=(cmake)
command -v ninja >/dev/null || missing+=(ninja-build)
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
[ -f /usr/include/stb/stb_image_write.h ] || missing+=(libstb-dev)
command -v wine >/dev/null || missing+=(wine)
dpkg -s wine32:i386 >/dev/null 2>&1 || missing+=(wine32:i386)

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  $sudo apt-get update -q
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# A Wine prefix of our own, created once, before tests run in parallel.
here="$(cd "$(dirname "$0")/.." && pwd)"
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-palring}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "setup: creating the Wine prefix $WINEPREFIX"
  "$here/cmake/wine-run.sh" wineboot --init >/dev/null 2>&1 || true
fi
