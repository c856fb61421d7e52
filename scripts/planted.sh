#!/usr/bin/env bash
# The tests shown to be strong: each fault planted on purpose, alone, in a
# copy of the tree, must be caught. Two lists, each with its own judge:
#   readers   tests/planted/*.patch (a comparison off by one, a step skipped,
#             two values swapped, in the image decoder, the palette walks, the
#             byte cursor, the definition and palring.ini readers, the
#             inspector's checks and mends, the painter's caches): the native
#             unit tests or a fuzz target's test run (fuzz/targets) must fail;
#   explorer  tests/explore/planted/*.patch (the picker's rules broken): the
#             explorer must break a promise, and the replay it writes must
#             break the same promise again from a clean load; and an alphabet
#             with a dead end on purpose must be found to have one.
# Says per fault what caught it. The copy keeps its build between faults, so
# only the patched files are compiled again; each patched file is put back
# from the copy's own first state, never from the work tree (which may be
# changing while the faults run). A fault whose patch does not apply, or
# whose tree does not build, proves nothing: it fails the run.
#   ./scripts/planted.sh [readers|explorer|all] [NAME...]   (default: all, every fault)
# Exit 0: every fault caught; 1: one was not, no longer applies or does not
# build; 2: the copy does not build, a NAME names no fault, or the options
# are wrong.
set -euo pipefail
source "$(dirname "$0")/prelude.sh"
list="${1:-all}"
[ $# -gt 0 ] && shift
case "$list" in
  readers | explorer | all) ;;
  *) echo "usage: planted.sh [readers|explorer|all] [NAME...]" >&2; exit 2 ;;
esac
set_up
work="$here/build/planted"
tree="$work/tree"
build="$work/build"
# Every name given must be a fault of the lists asked for.
for name in "$@"; do
  known=""
  for each in readers explorer; do
    case "$list" in all | "$each") ;; *) continue ;; esac
    [ -f "$here/tests/$( [ "$each" = readers ] && echo planted || echo explore/planted )/$name.patch" ] && known=1
  done
  if [ -z "$known" ]; then
    echo "planted: no fault named $name in the $list list (tests/planted/, tests/explore/planted/)" >&2
    exit 2
  fi
done
rm -rf "$tree" "$work/pristine"
copy_tree "$tree"
"$here/scripts/configure.sh" --native "$tree" "$build"

# What each list builds, and where its faults are.
targets_of() {
  case "$1" in
    readers) echo "native_tests $(fuzz_targets | sed 's/^/fuzz_/' | tr '\n' ' ')" ;;
    explorer) echo explore ;;
  esac
}
folder_of() {
  case "$1" in
    readers) echo "$here/tests/planted" ;;
    explorer) echo "$here/tests/explore/planted" ;;
  esac
}

# judge_readers NAME: what caught the fault, or nothing.
judge_readers() {
  local name=$1 caught=""
  if ! "$build/native_tests" --gtest_brief=1 >"$work/$name.tests.log" 2>&1; then
    caught="native tests: $(sed -n 's/^\[  FAILED  \] \([A-Za-z0-9_.]*\).*/\1/p' "$work/$name.tests.log" | sort -u | tr '\n' ' ')"
    [ "$caught" = "native tests: " ] && caught="native tests: $(grep -m1 -E 'ERROR|SUMMARY' "$work/$name.tests.log")"
  fi
  local target
  for target in $(fuzz_targets); do
    rm -rf "$work/corpus-$target"
    mkdir -p "$work/corpus-$target"
    if ! fuzz_run "$build" "$target" test "$work/$name.fuzz_$target.log" "$work/corpus-$target" \
        "$here/fuzz/corpus/$target"; then
      caught="${caught:+$caught; }fuzz_$target"
    fi
    rm -rf "$work/corpus-$target"
  done
  echo "$caught"
}

# judge_explorer NAME: the promise broken and its replay, or "FAILED: why".
judge_explorer() {
  local name=$1 replay="$work/$1.replay" output status promise
  rm -f "$replay"
  set +e
  output=$("$build/explore" --failure "$replay" 2>&1)
  status=$?
  set -e
  # No reader in these pipelines stops early: under pipefail, a writer cut
  # off by it would fail the whole judgement in silence.
  promise=$(sed -n 's/^explore: [^ ]*: promise broken: \([a-z-]*\):.*/\1/p' <<<"$output" | sed -n 1p)
  if [ "$status" -eq 0 ] || [ -z "$promise" ]; then
    echo "FAILED: not caught (the explorer said: $(tail -n 1 <<<"$output"))"
  elif ! grep -q 'run again from a clean load: it breaks the same promise' <<<"$output" || [ ! -s "$replay" ] ||
    "$build/explore" --replay "$replay" >"$work/$name.replay.log" 2>&1 ||
    ! grep -q "broke a promise: $promise:" "$work/$name.replay.log"; then
    echo "FAILED: caught ($promise), but its replay file does not break the promise again (--replay)"
  else
    echo "$promise; replay: $(grep -v '^#' "$replay" | grep -v '^config' | tr '\n' ' ')"
  fi
}

failed=0
count=0
lists=("$list")
[ "$list" = all ] && lists=(readers explorer)
for each in "${lists[@]}"; do
  read -r -a targets <<<"$(targets_of "$each")"
  cmake --build "$build" --target "${targets[@]}" >"$work/build.log" 2>&1 || { tail -n 30 "$work/build.log"; exit 2; }
  patches=()
  if [ $# -gt 0 ]; then
    for name in "$@"; do
      [ -f "$(folder_of "$each")/$name.patch" ] && patches+=("$(folder_of "$each")/$name.patch")
    done
  else
    patches=("$(folder_of "$each")"/*.patch)
  fi
  for patch in "${patches[@]}"; do
    name=$(basename "$patch" .patch)
    count=$((count + 1))
    files=$(sed -n 's|^+++ b/||p' "$patch")
    for f in $files; do mkdir -p "$work/pristine/$(dirname "$f")" && cp "$tree/$f" "$work/pristine/$f"; done
    if ! patch -d "$tree" -p1 --forward --silent <"$patch" >/dev/null 2>&1; then
      echo "planted $name: FAILED: the patch no longer applies"
      failed=1
    elif ! cmake --build "$build" --target "${targets[@]}" >"$work/$name.build.log" 2>&1; then
      # A fault that does not build is no fault the tests could meet.
      echo "planted $name: FAILED: the patched tree does not build ($work/$name.build.log)"
      failed=1
    elif [ "$each" = readers ]; then
      caught=$(judge_readers "$name")
      if [ -n "$caught" ]; then
        echo "planted $name: caught by $caught"
      else
        echo "planted $name: FAILED: not caught ($(head -n 1 "$patch"))"
        failed=1
      fi
    else
      verdict=$(judge_explorer "$name")
      case "$verdict" in
        FAILED:*) failed=1 ;;
        *) verdict="caught: $verdict" ;;
      esac
      echo "planted $name: $verdict"
    fi
    # Back to the copy's sources as they were, with fresh times so the next
    # build sees them.
    for f in $files; do cp "$work/pristine/$f" "$tree/$f" && touch "$tree/$f"; done
  done
  if [ "$each" = explorer ] && [ $# -eq 0 ]; then
    # The dead-end analysis against an alphabet that leaves a dead end on purpose.
    count=$((count + 1))
    output=""
    if cmake --build "$build" --target explore >"$work/build.log" 2>&1; then
      output=$("$build/explore" --config crippled-alphabet/twelve --failure "$work/crippled-alphabet.replay" 2>&1 || true)
    fi
    if grep -q 'promise broken: no-dead-end' <<<"$output"; then
      echo "planted crippled-alphabet (no fault, an alphabet without a way out): caught: no-dead-end; replay: $(grep -v '^#' "$work/crippled-alphabet.replay" | grep -v '^config' | tr '\n' ' ')"
    else
      echo "planted crippled-alphabet: FAILED: the dead end was not found"
      failed=1
    fi
  fi
done
if [ "$count" -eq 0 ]; then
  echo "planted: no fault named $* in the $list list" >&2
  exit 2
fi
if [ "$failed" -ne 0 ]; then
  echo "planted: a planted fault was not caught, or proves nothing (above)"
  exit 1
fi
echo "planted: all $count planted faults caught ($list)"
