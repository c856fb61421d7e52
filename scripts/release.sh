#!/usr/bin/env bash
# Builds a release archive: build/release/palring-VERSION.zip with the DLL,
# the launcher, the inspector and the player's and author's guide.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
version="$(cat "$here/VERSION")"
"$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build" -G Ninja >/dev/null
cmake --build "$here/build" --target palring palring-launch palring-inspect
stage="$here/build/release/palring-$version"
rm -rf "$stage" "$stage.zip"
mkdir -p "$stage"
cp "$here/build/bin/palring.dll" "$here/build/bin/palring-launch.exe" "$here/build/bin/palring-inspect.exe" "$stage/"
# Windows line ends for Notepad.
sed 's/$/\r/' "$here/docs/GUIDE.md" > "$stage/GUIDE.txt"
(cd "$here/build/release" && cmake -E tar cf "palring-$version.zip" --format=zip "palring-$version")
echo "release: $stage.zip"
(cd "$here/build/release" && cmake -E tar tf "palring-$version.zip")
