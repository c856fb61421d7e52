#!/usr/bin/env bash
# The release archive is reproducible: built twice, from two checkouts at
# different paths into two build folders that share nothing, the archives
# are identical byte for byte, hold a SHA256SUMS that matches their files,
# and release.sh's last line is the archive's SHA-256; unpacked into a
# game's folder, it works as the guide's first steps say. Both staged folders
# are left in build/release-check/ for the version test in ctest, which
# reads each binary's version resource through the Windows version API.
set -euo pipefail
source "$(dirname "$0")/../../scripts/prelude.sh"
check="$here/build/release-check"
second="$(mktemp -d)"
trap 'rm -rf "$second"' EXIT
rm -rf "$check"
mkdir -p "$check"
# The tree as it stands, committed or not, at another path; one time for both.
copy_tree "$second"
export SOURCE_DATE_EPOCH="$(git -C "$here" log -1 --format=%ct 2>/dev/null || echo 946684800)"
version="$(tr -d '[:space:]' < "$here/VERSION")"
zip="release/palring-$version.zip"

passed=0 failed=0
check() {  # check WHAT COMMAND...: one counted check
  local what="$1"
  shift
  if "$@"; then passed=$((passed + 1)); else echo "release check: FAILED: $what"; failed=$((failed + 1)); fi
}
sumA="$("$here/scripts/release.sh" "$check/a" 2>"$check/a.log" | tail -n 1)" || { tail -n 20 "$check/a.log"; exit 1; }
sumB="$("$second/scripts/release.sh" "$second/other/build" 2>"$check/b.log" | tail -n 1)" || { tail -n 20 "$check/b.log"; exit 1; }
mkdir -p "$check/b/release"
cp -r "$second/other/build/release/." "$check/b/release/"

check "the two archives are identical ($sumA, $sumB)" cmp -s "$check/a/$zip" "$check/b/$zip"
check "release.sh's last line is the archive's SHA-256" [ "$sumA" = "$(sha256sum "$check/a/$zip" | cut -d' ' -f1)" ]
entries="$(unzip -Z1 "$check/a/$zip" | tr '\n' ' ')"
want="palring.dll winmm.dll palring.ini palring-launch.exe palring-inspect.exe GUIDE.txt CHANGES.txt SHA256SUMS "
check "the entries, in this order, with no folder of their own: $want(found: $entries)" [ "$entries" = "$want" ]
unpacked="$second/unpacked"
mkdir -p "$unpacked" && (cd "$unpacked" && unzip -q "$check/a/$zip")
check "SHA256SUMS matches the files" bash -c "cd '$unpacked' && sha256sum --quiet -c SHA256SUMS"
for f in palring.dll winmm.dll palring-launch.exe palring-inspect.exe; do
  check "$f holds no build path" bash -c "! grep -qaF -e '$here' -e '$second' '$unpacked/$f'"
done
check "winmm.dll is the drop-in loader as built" cmp -s "$unpacked/winmm.dll" "$check/a/bin/palring-loader.dll"
check "CHANGES.txt names this version" grep -q "^$version"$'\r'"\$" "$unpacked/CHANGES.txt"
check "the text files have Windows line ends" bash -c "! grep -qv \$'\r\$' '$unpacked/palring.ini' '$unpacked/GUIDE.txt' '$unpacked/CHANGES.txt'"
# Unpacked into a game's folder whose name has a space, accents and CJK
# letters, as a player does it: the game started directly and by the
# launcher, checked with and without Wine's override.
game="$check/Mes jeux/ゲーム é"
cmake --build "$check/a" --target palring-demo >"$check/demo.log" 2>&1 || { tail -n 20 "$check/demo.log"; exit 1; }
mkdir -p "$game" && (cd "$game" && unzip -q "$check/a/$zip") && cp "$check/a/bin/palring-demo.exe" "$game/game.exe"
check "the archive unpacked into a game's folder works as the guide says" "$here/scripts/run32" \
  "$here/tests/scripts/unpacked_release.sh" "$game"
echo "release check: $sumA, the same from both checkouts"
echo "release: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
