#!/usr/bin/env bash
# Line coverage of the core's modules from the native run: the native unit
# tests and a replay of the fuzz corpora, in an instrumented build of their
# own (build/native-coverage). Prints llvm-cov's report per file, then the
# readers of outside bytes (the byte cursor, the definition and palring.ini
# readers, the palette walks and the image decoder) as the native unit tests
# alone run them: their branches, and each branch condition never taken one
# way, as FILE:LINE: the condition (the README names the ones left and why).
set -euo pipefail
source "$(dirname "$0")/prelude.sh"
set_up
build="$here/build/native-coverage"
"$here/scripts/configure.sh" --native "$here" "$build" -DPALRING_COVERAGE=ON
cmake --build "$build"
rm -f "$build"/*.profraw
LLVM_PROFILE_FILE="$build/tests.profraw" "$build/native_tests" --gtest_brief=1 >/dev/null
targets=$(fuzz_targets)
for target in $targets; do
  LLVM_PROFILE_FILE="$build/$target.profraw" fuzz_run "$build" "$target" replay /dev/null "$here/fuzz/corpus/$target"
done
llvm-profdata merge -o "$build/all.profdata" "$build"/*.profraw
objects=(-object "$build/native_tests")
for target in $targets; do objects+=(-object "$build/fuzz_$target"); done
llvm-cov report "${objects[@]:1}" -instr-profile="$build/all.profdata" \
  "$here"/palettes/*.cpp "$here"/overlay/*.cpp "$here"/keys/*.cpp "$here"/picker/*.cpp "$here"/frame/*.cpp "$here"/host/records.cpp

readers=("$here/bytes/bytes.h" "$here/bytes/text_mark.h" "$here/palettes/definition.cpp" "$here/keys/key_settings.cpp"
  "$here/tools/palette_formats/reading.h" "$here/tools/palette_formats/palette_files.cpp"
  "$here/tools/palette_formats/indexed_image.cpp")
llvm-profdata merge -o "$build/tests.profdata" "$build/tests.profraw"
echo
echo "The readers, as the native unit tests run them:"
llvm-cov report "$build/native_tests" -instr-profile="$build/tests.profdata" "${readers[@]}" |
  awk 'NF >= 13 && $1 != "Filename" {print $1 ": " $(NF-2) " branch outcomes, " $(NF-1) " never taken (" $NF " taken)"}'
echo
echo "Branch conditions the native unit tests never take one way:"
llvm-cov show "$build/native_tests" -instr-profile="$build/tests.profdata" -show-branches=count "${readers[@]}" |
  awk -v top="$here/" '
    /^\/.*:$/ { file = substr($0, 1, length($0) - 1); sub(top, "", file); next }
    /^ *[0-9]+\|/ { match($0, /^ *[0-9]+\|[^|]*\|/); text = substr($0, RLENGTH + 1); next }
    /Branch \(/ && (/True: 0,/ || /False: 0\]/) {
      match($0, /\([0-9]+:[0-9]+\)/); where = substr($0, RSTART + 1, RLENGTH - 2); split(where, lc, ":")
      way = /True: 0,/ ? "never true" : "never false"
      snippet = substr(text, lc[2], 60); sub(/[;{].*$/, "", snippet)
      print file ":" lc[1] ": " way ": " snippet
    }' | sort -u -t: -k1,1 -k2,2n -k3
