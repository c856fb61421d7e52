#!/usr/bin/env bash
# The release archive is reproducible: built twice, from two checkouts at
# different paths into two build folders that share nothing, the archives
# are identical byte for byte, hold a SHA256SUMS that matches their files,
# and release.sh's last line is the archive's SHA-256. Both staged folders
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
want="palring-$version/palring.dll palring-$version/palring-loader.dll palring-$version/palring-launch.exe palring-$version/palring-inspect.exe palring-$version/GUIDE.txt palring-$version/SHA256SUMS "
check "the entries, in this order: $want(found: $entries)" [ "$entries" = "$want" ]
unpacked="$second/unpacked"
mkdir -p "$unpacked" && (cd "$unpacked" && unzip -q "$check/a/$zip")
check "SHA256SUMS matches the files" bash -c "cd '$unpacked/palring-$version' && sha256sum --quiet -c SHA256SUMS"
for f in palring.dll palring-loader.dll palring-launch.exe palring-inspect.exe; do
  check "$f holds no build path" bash -c "! grep -qaF -e '$here' -e '$second' '$unpacked/palring-$version/$f'"
done
echo "release check: $sumA, the same from both checkouts"
echo "release: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
