#!/usr/bin/env bash
# Long fuzz runs. First the libFuzzer targets of the native sanitizer build
# (fuzz/targets lists them), each for SECONDS
# (default 300), keeping every new input in fuzz/corpus/<target>; then
# the Windows build's generator of definition texts against its model, for
# INPUTS (default 2,000,000; 0 skips it) from SEED (default 1), where 32-bit
# programs run. Each target's line says its inputs per second.
#   ./scripts/fuzz.sh [SECONDS] [INPUTS] [SEED]
set -euo pipefail
source "$(dirname "$0")/prelude.sh"
seconds="${1:-300}"
set_up
PALRING_SETUP_DONE=1 "$here/scripts/native.sh" --build-only >/dev/null
build="$here/build/native"
grep -v '^#' "$here/fuzz/targets" | while read -r target _ _ max; do
  log="$build/fuzz_$target.log"
  status=0
  "$build/fuzz_$target" -max_total_time="$seconds" -max_len="$max" -artifact_prefix="$build/" \
    -print_final_stats=1 "$here/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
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
cmake --build "$here/build" --target definition_fuzz
"$here/scripts/run32" "$here/build/tests/definition_fuzz.exe" "${2:-2000000}" "${3:-1}"
