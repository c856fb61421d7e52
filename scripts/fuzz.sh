#!/usr/bin/env bash
# Long fuzz runs. First the libFuzzer targets of the native sanitizer build
# (fuzz/targets lists them), each for SECONDS
# (default 300), keeping every new input in fuzz/corpus/<target>; then
# the Windows build's generator of definition texts against its model, for
# INPUTS (default 2,000,000; 0 skips it) from SEED (default 1), where 32-bit
# programs run, and the launcher's reading of game files (as many inputs, the
# same seed). Each target's line says its inputs per second.
#   ./scripts/fuzz.sh [SECONDS] [INPUTS] [SEED]
set -euo pipefail
source "$(dirname "$0")/prelude.sh"
seconds="${1:-300}"
set_up
PALRING_SETUP_DONE=1 "$here/scripts/native.sh" --build-only >/dev/null
build="$here/build/native"
for target in $(fuzz_targets); do
  log="$build/fuzz_$target.log"
  status=0
  fuzz_run "$build" "$target" "$seconds" "$log" "$here/fuzz/corpus/$target" || status=$?
  stat() { sed -n "s/^stat::$1: *//p" "$log"; }
  if [ "$status" -ne 0 ]; then
    grep -E 'ERROR|SUMMARY|fuzz_' "$log" | head -n 20
    echo "fuzz_$target: found a fault (log: $log; the input: $build/crash-*)"
    exit 1
  fi
  echo "fuzz_$target: $(stat average_exec_per_sec) inputs/s ($(stat number_of_executed_units) inputs in $seconds s), $(stat new_units_added) new inputs kept in fuzz/corpus/$target"
done
[ "${2:-2000000}" = 0 ] && exit 0
"$here/scripts/configure.sh" "$here" "$here/build"
cmake --build "$here/build" --target definition_fuzz program_fuzz palring-demo
"$here/scripts/run32" "$here/build/tests/definition_fuzz.exe" "${2:-2000000}" "${3:-1}"
# The launcher's reading of game files, as many inputs again, from the demo.
"$here/scripts/run32" "$here/build/tests/program_fuzz.exe" "${2:-2000000}" "${3:-1}" "$here/build/bin/palring-demo.exe"
