# Sourced first by every script here (and by the test scripts that need it):
#   here          the tree's top
#   cache         the folder kept between runs: the emulated machine, the mode
#                 setup.sh chose (PALRING_CACHE moves it)
#   forced_run32  where PALRING_RUN32 forces 32-bit programs to run (native or
#                 emulated), or nothing when it is unset or auto
#   set_up        sets the machine up (scripts/setup.sh) unless the script that
#                 called this one did already (PALRING_SETUP_DONE=1); what
#                 setup.sh says goes to standard error, so that a script's
#                 standard output is its own
#   copy_tree     the tree, or one of its revisions, copied to a folder
#   fuzz_targets, fuzz_run   the libFuzzer targets as fuzz/targets lists them
#   heartbeat     runs a long step, saying once a minute that it is still at it
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cache="${PALRING_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/palring}"

forced_run32() {
  case "${PALRING_RUN32:-auto}" in
    auto) ;;
    *) echo "$PALRING_RUN32" ;;
  esac
}

set_up() {
  [ -n "${PALRING_SETUP_DONE:-}" ] || "$here/scripts/setup.sh" >&2
}

# copy_tree DEST [REV]: the files of the tree as they stand, committed or not
# (what git would commit: nothing it ignores, no build), or those of revision
# REV, into DEST, with fresh times so that a build there sees them all.
copy_tree() {
  local dest=$1 rev=${2:-}
  mkdir -p "$dest"
  if [ -n "$rev" ]; then
    git -C "$here" archive --format=tar "$rev" | tar -C "$dest" -xmf -
  elif git -C "$here" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$here" && git ls-files -co --exclude-standard -z | while IFS= read -r -d '' file; do
      [ -e "$file" ] && printf '%s\0' "$file"
    done | tar --null -T - -cf -) | tar -C "$dest" -xmf -
  else
    tar -C "$here" --exclude=./build --exclude=./.git -cf - . | tar -C "$dest" -xmf -
  fi
}

# The targets' names, in fuzz/targets' order.
fuzz_targets() {
  awk '!/^#/ && NF {print $1}' "$here/fuzz/targets"
}

# fuzz_run BUILD TARGET HOW LOG [CORPUS...]: runs BUILD/fuzz_TARGET over the
# corpus folders (the first takes what it finds), what it prints into LOG;
# its exit code is the fuzzer's (non-zero: a fault, whose input is
# BUILD/crash-*). HOW is
#   test      the fixed number of inputs fuzz/targets gives, from seed 1, each
#             no longer than its test-run length: the same run every time
#   replay    each input of the corpus once, whatever its length
#   SECONDS   a long run of that many seconds, inputs up to the long-run length
fuzz_run() {
  local build=$1 target=$2 how=$3 log=$4
  shift 4
  local inputs test_length long_length
  read -r inputs test_length long_length < <(awk -v name="$target" '!/^#/ && $1 == name {print $2, $3, $4}' \
    "$here/fuzz/targets")
  [ -n "$inputs" ] || { echo "fuzz_run: $target is not in fuzz/targets" >&2; return 2; }
  local runs=-1 options=()
  case "$how" in
    test) runs=$inputs options=(-seed=1 -max_len="$test_length" -len_control=0) ;;
    replay) runs=0 ;;
    *) options=(-max_total_time="$how" -max_len="$long_length" -print_final_stats=1) ;;
  esac
  "$build/fuzz_$target" -runs="$runs" "${options[@]}" -artifact_prefix="$build/" "$@" >"$log" 2>&1
}

# heartbeat WHAT COMMAND...: runs COMMAND (its output as it comes) and, while
# it runs, says once a minute that WHAT is still under way and for how long,
# so that no stretch of the test command is silent for minutes. Its exit
# code is COMMAND's.
# The script's own standard output, kept when this is sourced: the step's
# output may go to a log, its heartbeat still reaches the person watching.
exec {heartbeat_out}>&1
heartbeat() {
  local what=$1
  shift
  "$@" &
  local job=$! started=$SECONDS said=$SECONDS
  while kill -0 "$job" 2>/dev/null; do
    sleep 1
    if [ $((SECONDS - said)) -ge 60 ]; then
      said=$SECONDS
      echo "... still $what ($(((SECONDS - started) / 60)) min so far)" >&"$heartbeat_out"
    fi
  done
  wait "$job"
}
