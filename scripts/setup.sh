#!/usr/bin/env bash
# Installs what the build and the tests need, when it is missing, and decides
# where this machine runs our 32-bit Windows programs (scripts/run32 asks):
#   native    this machine's own 32-bit Wine runs them;
#   emulated  this kernel (or its Wine) cannot run 32-bit code, so they run in
#             an emulated test machine, built here once.
# PALRING_RUN32=emulated (or native) forces the choice. Debian packages only;
# needs root for apt-get and for building the emulated machine.
set -euo pipefail
source "$(dirname "$0")/prelude.sh"
mkdir -p "$cache"

install_missing() {
  [ $# -gt 0 ] || return 0
  echo "setup: installing $*"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  if printf '%s\n' "$@" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
  fi
  if ! { $sudo apt-get update -q && DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -q --no-install-recommends "$@"; } \
    >"$cache/apt.log" 2>&1; then
    tail -n 5 "$cache/apt.log" >&2
    echo "setup: could not install $* from Debian's packages (log: $cache/apt.log); make apt-get work as root, then run the command again" >&2
    exit 1
  fi
}

missing=()
command -v i686-w64-mingw32-g++-posix >/dev/null || missing+=(g++-mingw-w64-i686)
command -v cmake >/dev/null || missing+=(cmake)
command -v zip >/dev/null && command -v unzip >/dev/null || missing+=(zip unzip)
command -v ninja >/dev/null || missing+=(ninja-build)
# What the test command runs besides the compilers: the CMake lists' check,
# the tree's copies, the planted faults.
command -v python3 >/dev/null || missing+=(python3)
command -v git >/dev/null || missing+=(git)
command -v patch >/dev/null || missing+=(patch)
[ -f /usr/src/googletest/CMakeLists.txt ] || missing+=(googletest)
[ -f /usr/include/stb/stb_image_write.h ] || missing+=(libstb-dev)
[ -f /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)
# The letters the inspector's pictures draw names in: every character of the
# Basic Multilingual Plane, built into the inspector.
[ -f /usr/share/unifont/unifont.hex ] || missing+=(unifont)
# zlib: the image fuzz target's witness of PNG's checks and image data.
[ -f /usr/include/zlib.h ] || missing+=(zlib1g-dev)
# The native sanitizer and fuzz build of the core: clang with its runtimes.
command -v clang++ >/dev/null || missing+=(clang)
install_missing ${missing[@]+"${missing[@]}"}
runtime="$(clang++ -print-runtime-dir 2>/dev/null || true)"
if [ ! -f "$runtime/libclang_rt.fuzzer-x86_64.a" ]; then
  major=$(clang++ -dumpversion | cut -d. -f1)
  install_missing "libclang-rt-$major-dev"
fi

# --- where 32-bit programs run -------------------------------------------------

# A 32-bit Linux program of 96 bytes that exits with 42 (int 0x80). A kernel
# that refuses it refuses every 32-bit Wine as well.
kernel_runs_32bit() {
  local probe="$cache/exit42-i386"
  echo 'f0VMRgEBAQAAAAAAAAAAAAIAAwABAAAAVIAECDQAAAAAAAAAAAAAADQAIAABAAAAAAAAAAEAAAAAAAAAAIAECACABAhgAAAAYAAAAAUAAAAAEAAAuAEAAAC7KgAAAM2A' \
    | base64 -d >"$probe"
  chmod +x "$probe"
  local rc=0
  "$probe" 2>/dev/null || rc=$?
  [ "$rc" -eq 42 ]
}

native_wine() {
  local need=()
  command -v wine >/dev/null || need+=(wine)
  dpkg -s wine32:i386 >/dev/null 2>&1 || need+=(wine32:i386)
  # The window test's display, keyboard and screen dump.
  command -v Xvfb >/dev/null || need+=(xvfb)
  command -v xauth >/dev/null || need+=(xauth)
  command -v xdotool >/dev/null || need+=(xdotool)
  command -v xwd >/dev/null || need+=(x11-apps)
  install_missing ${need[@]+"${need[@]}"}
  # A Wine prefix of our own, created once, before tests run in parallel.
  export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-palring}"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "setup: creating the Wine prefix $WINEPREFIX"
    "$here/cmake/wine-run.sh" wineboot --init >/dev/null 2>&1 || true
  fi
}

wine_runs_32bit() {
  local exe="$cache/idle32.exe"
  if [ ! -f "$exe" ] || [ "$here/scripts/vm/idle32.c" -nt "$exe" ]; then
    i686-w64-mingw32-gcc -O2 -s -o "$exe" "$here/scripts/vm/idle32.c"
  fi
  local rc=0
  timeout 120 "$here/cmake/wine-run.sh" "$exe" >/dev/null 2>&1 || rc=$?
  wine_rc=$rc
  [ "$rc" -eq 42 ]
}

choice=$(forced_run32)
case "${choice:=auto}" in
  native)
    native_wine
    mode=native why="forced by PALRING_RUN32=native" ;;
  emulated)
    mode=emulated why="forced by PALRING_RUN32=emulated" ;;
  auto)
    if ! kernel_runs_32bit; then
      mode=emulated why="this kernel refuses 32-bit programs"
    else
      native_wine
      if wine_runs_32bit; then
        mode=native why="a 32-bit program ran under this machine's Wine"
      else
        mode=emulated why="a 32-bit program under this machine's Wine failed (exit $wine_rc)"
      fi
    fi ;;
  *)
    echo "setup: PALRING_RUN32 is '$choice'; use native, emulated or leave it unset" >&2
    exit 2 ;;
esac
# A forced choice holds only while the variable is set; run32 reads it first.
[ "$choice" = auto ] && echo "$mode" >"$cache/mode"

if [ "$mode" = native ]; then
  echo "setup: 32-bit programs run natively, under this machine's Wine ($why)"
  exit 0
fi

echo "setup: 32-bit programs run in the emulated test machine ($why)"
missing=()
command -v qemu-system-x86_64 >/dev/null || missing+=(qemu-system-x86)
command -v debootstrap >/dev/null || missing+=(debootstrap)
command -v mkfs.ext4 >/dev/null || missing+=(e2fsprogs)
install_missing ${missing[@]+"${missing[@]}"}

# The image is stamped with its recipe: a changed recipe builds a new one.
stamp=$(cat "$here/scripts/vm/image.sh" "$here/scripts/vm/guest-init" "$here/scripts/vm/idle32.c" | sha256sum | cut -c1-12)
vm="$cache/vm-$stamp"
echo "$vm" >"$cache/vm-current"
if [ ! -f "$vm/stamp" ]; then
  exec 9>"$cache/setup.lock"
  flock 9
  [ -f "$vm/stamp" ] || "$here/scripts/vm/image.sh" "$vm" "$stamp"
fi
