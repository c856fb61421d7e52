#!/usr/bin/env bash
# The readers' tests shown to be strong: each fault in tests/tools/planted
# (a comparison off by one, a step skipped, two values swapped, in the image
# decoder, the palette walks, the byte cursor, the definition and palring.ini
# readers, the inspector's checks and mends), alone, in a copy of the tree, must fail the native unit tests or
# a short fixed-seed run of a fuzz target. Says per fault what caught it.
#   ./scripts/planted-readers.sh [NAME...]   (default: every fault)
# Exit 0: every fault caught; 1: one was not, or no longer applies; 2: the
# copy does not build.
set -euo pipefail
source "$(dirname "$0")/prelude.sh"
set_up
work="$here/build/planted-readers"
tree="$work/tree"
rm -rf "$tree"
mkdir -p "$tree"
tar -C "$here" --exclude=./build --exclude=./.git -cf - . | tar -C "$tree" -xmf -
build="$work/build"
targets=(native_tests fuzz_image fuzz_definition fuzz_mend)
"$here/scripts/configure.sh" --native "$tree" "$build"
cmake --build "$build" --target "${targets[@]}" >"$work/build.log" 2>&1 || { tail -n 30 "$work/build.log"; exit 2; }

patches=()
if [ $# -gt 0 ]; then
  for name in "$@"; do patches+=("$here/tests/tools/planted/$name.patch"); done
else
  patches=("$here"/tests/tools/planted/*.patch)
fi
failed=0
for patch in "${patches[@]}"; do
  name=$(basename "$patch" .patch)
  files=$(sed -n 's|^+++ b/||p' "$patch")
  if ! (cd "$tree" && patch -s -p1 <"$patch" >/dev/null 2>&1); then
    echo "planted $name: FAILED: the patch no longer applies"
    failed=1
    continue
  fi
  caught=""
  if ! cmake --build "$build" --target "${targets[@]}" >"$work/$name.build.log" 2>&1; then
    caught="the build (it no longer compiles)"
  else
    if ! "$build/native_tests" --gtest_brief=1 >"$work/$name.tests.log" 2>&1; then
      caught="native tests: $(sed -n 's/^\[  FAILED  \] \([A-Za-z0-9_.]*\).*/\1/p' "$work/$name.tests.log" | sort -u | tr '\n' ' ')"
      [ "$caught" = "native tests: " ] && caught="native tests: $(grep -m1 -E 'ERROR|SUMMARY' "$work/$name.tests.log")"
    fi
    # Each target with as many inputs as take it some seconds.
    for run in image:20000 definition:20000 mend:1500; do
      target=${run%%:*}
      mkdir -p "$work/corpus-$target"
      if ! "$build/fuzz_$target" -seed=1 -runs="${run##*:}" -max_len=4096 -len_control=0 -artifact_prefix="$work/" \
          "$work/corpus-$target" "$here/fuzz/corpus/$target" >"$work/$name.fuzz_$target.log" 2>&1; then
        caught="${caught:+$caught; }fuzz_$target"
      fi
      rm -rf "$work/corpus-$target"
    done
  fi
  if [ -n "$caught" ]; then
    echo "planted $name: caught by $caught"
  else
    echo "planted $name: FAILED: not caught ($(head -n 1 "$patch"))"
    failed=1
  fi
  # Back to the sources as they are, with fresh times so the next build sees them.
  for f in $files; do cp "$here/$f" "$tree/$f" && touch "$tree/$f"; done
done
if [ "$failed" -ne 0 ]; then
  echo "planted-readers: a planted fault was not caught (above)"
  exit 1
fi
echo "planted-readers: all ${#patches[@]} planted faults in the readers and checks caught"
