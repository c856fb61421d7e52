#!/usr/bin/env bash
# Builds a release archive: BUILD/release/palring-VERSION.zip, which unpacks into
# the game's folder as it is: the DLL, the drop-in loader under the name the
# game loads (winmm.dll), the launcher, the inspector, palring.ini with every
# key at its default, the player's and author's guide, the changelog and
# SHA256SUMS, with no folder of their own. Prints the archive's SHA-256 last.
#
#   scripts/release.sh [BUILD]      BUILD: the build folder (default: build)
#
# The same commit gives the same archive byte for byte on any machine and at
# any checkout or build path: the binaries carry no time stamp and no path,
# every entry has the commit's time and fixed permissions, in a fixed order.
set -euo pipefail
source "$(dirname "$0")/prelude.sh"
build="${1:-$here/build}"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac
version="$(tr -d '[:space:]' < "$here/VERSION")"
set_up
"$here/scripts/configure.sh" "$here" "$build"
cmake --build "$build" --target palring palring-loader palring-launch palring-inspect >&2

# Every entry's time: SOURCE_DATE_EPOCH when set, else the commit's, so that
# a rebuild of it matches; a tree outside git takes a fixed one. Zip keeps
# local times: UTC here.
epoch="${SOURCE_DATE_EPOCH:-$(git -C "$here" log -1 --format=%ct 2>/dev/null || echo 946684800)}"
export TZ=UTC

# Staged under the names the archive gives them, in a folder of its own so
# that a build's bin never mixes in.
stage="$build/release/palring-$version"
zip="$build/release/palring-$version.zip"
rm -rf "$stage" "$zip"
mkdir -p "$stage"
cp "$build/bin/palring.dll" "$build/bin/palring-launch.exe" "$build/bin/palring-inspect.exe" "$stage/"
cp "$build/bin/palring-loader.dll" "$stage/winmm.dll"
# Windows line ends for Notepad.
sed 's/$/\r/' "$here/docs/GUIDE.md" > "$stage/GUIDE.txt"
sed 's/$/\r/' "$here/docs/CHANGES.md" > "$stage/CHANGES.txt"
sed 's/$/\r/' "$here/docs/palring.ini" > "$stage/palring.ini"
files=(palring.dll winmm.dll palring.ini palring-launch.exe palring-inspect.exe GUIDE.txt CHANGES.txt)
(cd "$stage" && sha256sum "${files[@]}" > SHA256SUMS)
files+=(SHA256SUMS)
chmod 0644 "${files[@]/#/$stage/}"
chmod 0755 "$stage"
touch -d "@$epoch" "${files[@]/#/$stage/}" "$stage"
# -X: no owner or extra time fields; -D: no folder entries; names in this order.
(cd "$stage" && zip -q -X -D "$zip" "${files[@]}")
echo "release: $zip" >&2
unzip -Z1 "$zip" >&2
sha256sum "$zip" | cut -d' ' -f1
