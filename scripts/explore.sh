#!/usr/bin/env bash
# The picker's explorer (tests/explore), natively under the sanitizers: every
# situation the real hooks can reach from a clean load, breadth first to the
# fixpoint, every promise checked after every input.
#   ./scripts/explore.sh              the configurations the test command runs
#   ./scripts/explore.sh --full       the largest profiles, each with its time
#   ./scripts/explore.sh --replay F   runs a replay the explorer wrote, input by input
#   ./scripts/explore.sh --planted    each fault in tests/explore/planted, alone, in a
#                                     copy of the tree: the explorer must catch it;
#                                     and an alphabet with a dead end on purpose
#   ./scripts/explore.sh --config NAME | --list | --verbose
# Exit 0: every promise held (--planted: every fault caught, each with a replay
# that breaks the promise again from a clean load); 1: a promise broke (its
# replay is in build/native/explore-failure.txt), or a fault went uncaught or
# no longer applies; 2: the build or the options failed.
set -euo pipefail
source "$(dirname "$0")/prelude.sh"
set_up
native_build() {  # SOURCE BUILD: configures and builds the explorer alone
  "$here/scripts/configure.sh" --native "$1" "$2"
  cmake --build "$2" --target explore >"$2/explore-build.log" 2>&1 || { tail -n 30 "$2/explore-build.log"; return 2; }
}

if [ "${1:-}" != --planted ]; then
  build="$here/build/native"
  native_build "$here" "$build" || exit 2
  exec "$build/explore" --failure "$build/explore-failure.txt" "$@"
fi

# Each fault in a copy of the tree, one at a time; the copy keeps its build
# between faults, so only the patched file is compiled again.
work="$here/build/planted"
tree="$work/tree"
rm -rf "$tree"
mkdir -p "$tree"
tar -C "$here" --exclude=./build --exclude=./.git -cf - . | tar -C "$tree" -xmf -
failed=0
count=0
for patch in "$here"/tests/explore/planted/*.patch; do
  name=$(basename "$patch" .patch)
  count=$((count + 1))
  files=$(sed -n 's|^+++ b/||p' "$patch")
  if ! patch -d "$tree" -p1 --forward --silent <"$patch" >/dev/null 2>&1; then
    echo "planted $name: FAILED: the patch no longer applies"
    failed=1
  elif ! native_build "$tree" "$work/build"; then
    echo "planted $name: FAILED: the patched tree does not build"
    failed=1
  else
    replay="$work/$name.replay"
    rm -f "$replay"
    set +e
    output=$("$work/build/explore" --failure "$replay" 2>&1)
    status=$?
    set -e
    promise=$(printf '%s\n' "$output" | sed -n 's/^explore: [^ ]*: promise broken: \([a-z-]*\):.*/\1/p' | head -n 1)
    if [ "$status" -eq 0 ] || [ -z "$promise" ]; then
      echo "planted $name: FAILED: not caught (the explorer said: $(printf '%s\n' "$output" | tail -n 1))"
      failed=1
    elif ! printf '%s\n' "$output" | grep -q 'run again from a clean load: it breaks the same promise' || [ ! -s "$replay" ] ||
      "$work/build/explore" --replay "$replay" >"$work/$name.replay.log" 2>&1 ||
      ! grep -q "broke a promise: $promise:" "$work/$name.replay.log"; then
      echo "planted $name: FAILED: caught ($promise), but its replay file does not break the promise again (--replay)"
      failed=1
    else
      echo "planted $name: caught: $promise; replay: $(grep -v '^#' "$replay" | grep -v '^config' | tr '\n' ' ')"
    fi
  fi
  # Back to the sources as they are, with fresh times so the next build sees them.
  for f in $files; do cp "$here/$f" "$tree/$f"; done
done
# The dead-end analysis against an alphabet that leaves a dead end on purpose.
count=$((count + 1))
output=""
if native_build "$tree" "$work/build"; then
  output=$("$work/build/explore" --config crippled-alphabet/twelve --failure "$work/crippled-alphabet.replay" 2>&1 || true)
fi
if printf '%s\n' "$output" | grep -q 'promise broken: no-dead-end'; then
  echo "planted crippled-alphabet (no fault, an alphabet without a way out): caught: no-dead-end; replay: $(grep -v '^#' "$work/crippled-alphabet.replay" | grep -v '^config' | tr '\n' ' ')"
else
  echo "planted crippled-alphabet: FAILED: the dead end was not found"
  failed=1
fi
if [ "$failed" -ne 0 ]; then
  echo "explore: a planted fault was not caught (above)"
  exit 1
fi
echo "explore: all $count planted faults caught (the dead end among them), each with a replay from a clean load"
