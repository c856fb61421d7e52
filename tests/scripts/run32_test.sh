#!/usr/bin/env bash
# What scripts/run32 promises, checked where it runs commands now (here, or
# in the emulated test machine): the command's exit code, the current
# directory kept, PALRING_* variables passed, output streamed in order,
# standard error kept apart when the caller keeps it apart, and, in the
# emulated machine, a guest that hangs ended with a message and 125.
set -uo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
run32="$here/scripts/run32"
passed=0 failed=0
check() {
  if [ "$2" = "$3" ]; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    printf 'run32 test FAILED: %s\n  expected: %s\n  got:      %s\n' "$1" "$3" "$2"
  fi
}

mkdir -p "$here/build/run32 test"
out=$(cd "$here/build/run32 test" && PALRING_PROBE='a b;$c' "$run32" bash -c 'pwd; echo "$PALRING_PROBE"; echo one; echo two >&2; exit 7' 2>&1)
rc=$?
check "exit code passes through" "$rc" 7
check "directory, variable and output, in order" "$out" "$here/build/run32 test
a b;\$c
one
two"

# Standard error kept apart from standard output when the caller keeps it so.
"$run32" sh -c 'echo out; echo err >&2' >"$here/build/run32 test/out.txt" 2>"$here/build/run32 test/err.txt"
check "standard output alone on standard output" "$(cat "$here/build/run32 test/out.txt")" out
check "standard error alone on standard error" "$(cat "$here/build/run32 test/err.txt")" err

# A misspelt choice of where programs run is refused, not taken as one.
out=$(PALRING_RUN32=emulate "$run32" true 2>&1)
rc=$?
check "a PALRING_RUN32 of neither native nor emulated exits with 2" "$rc" 2
check "and says what it takes" "$out" "run32: PALRING_RUN32 is 'emulate'; use native, emulated or leave it unset"

if "$run32" --mode | grep -q emulated; then
  out=$(cd / && "$run32" pwd 2>&1)
  check "a directory the guest cannot see runs at the tree's top" "$(echo "$out" | tail -n 1)" "$here"
  check "and says so" "$(echo "$out" | grep -c '^run32: / lies outside the work tree')" 1
  # Into a file, what is printed after the guest's lines comes after them.
  log="$here/build/run32 test/order.log"
  { echo zero; "$run32" bash -c 'echo one; echo two'; echo three; } >"$log" 2>&1
  check "a log file keeps the guest's lines in order" "$(cat "$log")" "zero
one
two
three"
  # The guest's control folder under a folder of this test's own, so that
  # only the emulator this test started is looked for: other runs on the
  # machine may have guests of their own.
  own=$(mktemp -d "${TMPDIR:-/tmp}/run32-test.XXXXXX")
  out=$(TMPDIR="$own" PALRING_RUN32_TIMEOUT=15 "$run32" sleep 600 2>&1)
  rc=$?
  check "a hanging guest is ended with 125" "$rc" 125
  check "and says so" "$(echo "$out" | grep -c 'did not finish within 15 s')" 1
  check "its emulator is not left running" "$(pgrep -fc "qemu-system.*$own/" || true)" 0
  rm -rf "$own"
fi
echo "run32: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
