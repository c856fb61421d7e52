#!/usr/bin/env bash
# unpacked_release.sh FOLDER: the release archive unpacked into FOLDER, a
# game's folder holding game.exe, tried as a player tries it, where 32-bit
# Windows programs run (release_test.sh calls it through scripts/run32):
# started directly through the drop-in, checked with and without Wine's
# override, started by the launcher. Prints one line per check; exit 1 when
# any fails.
set -uo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
folder=$1
cd "$folder" || exit 1
wine="$here/cmake/wine-run.sh"
failed=0
# Each program's output goes to a file, never through a pipe: the first
# program of a Wine session starts its services, which hold the streams it
# was given for as long as the session lives, and a reader of a pipe would
# wait for them.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
run() {  # run COMMAND...: its output, as it printed it, into $output; its exit code into $code
  "$@" >"$log" 2>&1
  code=$?
  output=$(cat "$log")
}
expect() {  # expect WHAT CODE TEXT OUTPUT_CODE OUTPUT
  local what=$1 code=$2 text=$3 got=$4 output=$5
  if [ "$got" = "$code" ] && grep -qF -- "$text" <<<"$output"; then
    echo "unpacked: ok: $what"
  else
    echo "unpacked: FAILED: $what (exit $got, wanted $code and '$text'):"
    sed 's/^/    /' <<<"$output"
    failed=1
  fi
}
WINEDLLOVERRIDES="winmm=n,b" run "$wine" game.exe --expect-patched
expect "the game started directly has the picker through the archive's winmm.dll" 0 "patched sites: 9 of 9" $code "$output"
[ ! -e palring-loader.log ] || { echo "unpacked: FAILED: a start with the picker left palring-loader.log"; failed=1; }
WINEDLLOVERRIDES="winmm=n,b" run "$wine" palring-launch.exe --check game.exe
expect "--check with the override given to the start" 0 \
  "the picker would be active in game.exe started directly (the drop-in) and by palring-launch.exe" $code "$output"
expect "--check says the override holds only for such a start" 0 \
  "wine: the game loads the folder's winmm.dll only when started with WINEDLLOVERRIDES as this command has it" \
  $code "$output"
expect "--check reads the shipped palring.ini" 0 "palring.ini: every line is used" $code "$output"
run "$wine" palring-launch.exe --check game.exe
expect "--check without the override" 1 "started directly: Wine loads its own winmm.dll, not the drop-in" $code "$output"
run "$wine" palring-launch.exe game.exe --expect-patched
expect "the game started by the launcher has the picker" 0 "patched sites: 9 of 9" $code "$output"
exit $failed
