#!/usr/bin/env bash
# Long fuzz runs. First the three libFuzzer targets of the native sanitizer
# build (definition reader, ring mask cache, painter), each for SECONDS
# (default 300), keeping every new input in native/fuzz/corpus/<target>; then
# the Windows build's generator of definition texts against its model, for
# INPUTS (default 2,000,000) from SEED (default 1), where 32-bit programs run.
#   ./scripts/fuzz.sh [SECONDS] [INPUTS] [SEED]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-300}"
"$here/scripts/setup.sh"
PALRING_SETUP_DONE=1 "$here/scripts/native.sh" --build-only >/dev/null
build="$here/build/native"
for target in definition ring_mask painter; do
  max=4096
  [ "$target" = definition ] && max=70000
  echo "fuzz_$target for $seconds s (new inputs kept in native/fuzz/corpus/$target)"
  "$build/fuzz_$target" -max_total_time="$seconds" -max_len="$max" -artifact_prefix="$build/" \
    -print_final_stats=1 "$here/native/fuzz/corpus/$target" 2>&1 | grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec|stat::new_units_added)|ERROR|SUMMARY|fuzz_'
done
"$here/scripts/configure.sh" "$here" "$here/build"
cmake --build "$here/build" --target definition_fuzz
"$here/scripts/run32" "$here/build/tests/definition_fuzz.exe" "${2:-2000000}" "${3:-1}"
