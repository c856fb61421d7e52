#!/usr/bin/env bash
# Builds a release archive: BUILD/release/palring-VERSION.zip with the DLL, the drop-in loader,
# the launcher, the inspector, the player's and author's guide and SHA256SUMS,
# and prints the archive's own SHA-256 last.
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

stage="$build/release/palring-$version"
zip="$build/release/palring-$version.zip"
rm -rf "$stage" "$zip"
mkdir -p "$stage"
cp "$build/bin/palring.dll" "$build/bin/palring-loader.dll" "$build/bin/palring-launch.exe" "$build/bin/palring-inspect.exe" "$stage/"
# Windows line ends for Notepad.
sed 's/$/\r/' "$here/docs/GUIDE.md" > "$stage/GUIDE.txt"
files=(palring.dll palring-loader.dll palring-launch.exe palring-inspect.exe GUIDE.txt)
(cd "$stage" && sha256sum "${files[@]}" > SHA256SUMS)
files+=(SHA256SUMS)
chmod 0644 "${files[@]/#/$stage/}"
chmod 0755 "$stage"
touch -d "@$epoch" "${files[@]/#/$stage/}" "$stage"
# -X: no owner or extra time fields; -D: no folder entries; names in this order.
(cd "$build/release" && zip -q -X -D "$zip" "${files[@]/#/palring-$version/}")
echo "release: $zip" >&2
(cd "$build/release" && unzip -Z1 "$zip") >&2
sha256sum "$zip" | cut -d' ' -f1
