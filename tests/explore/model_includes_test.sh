#!/usr/bin/env bash
# The explorer's model of the picker, and the canonical record it reads,
# include nothing of the plug-in: a second opinion only where it was reached
# on its own. Follows every quoted include from the model's files, and fails,
# naming the chain, on any that reaches a folder of the plug-in or the
# stand-in host (which sees the plug-in). The bridge (bridge.h/.cpp) is the
# one file of the explorer that may.
#   model_includes_test.sh [TREE]   check the tree (default: this checkout)
#   model_includes_test.sh --planted  show that a planted include fails it
set -u
here="$(cd "$(dirname "$0")/../.." && pwd)"
model_files="tests/explore/picker_model.cpp tests/explore/situation.cpp tests/explore/directions.cpp"
forbidden='^(clockface|host|palettes|overlay|picker|frame|plugin|tests/support)/'

check() {
  local tree=$1 status=0 file include
  local -a queue=() seen=()
  for file in $model_files; do queue+=("$file:$file"); done
  while [ ${#queue[@]} -gt 0 ]; do
    local item=${queue[0]}
    queue=("${queue[@]:1}")
    file=${item%%:*}
    local chain=${item#*:}
    case " ${seen[*]-} " in *" $file "*) continue ;; esac
    seen+=("$file")
    [ -f "$tree/$file" ] || continue
    while read -r include; do
      if [[ $include =~ $forbidden ]]; then
        echo "FAIL: $chain -> $include: the model includes the plug-in"
        status=1
      else
        queue+=("$include:$chain -> $include")
      fi
    done < <(sed -nE 's/^[[:space:]]*#[[:space:]]*include[[:space:]]+"([^"]+)".*/\1/p' "$tree/$file")
  done
  [ $status -eq 0 ] && echo "model includes: ${#seen[@]} files of the model and its record, none of the plug-in"
  return $status
}

if [ "${1:-}" = --planted ]; then
  copy=$(mktemp -d)
  trap 'rm -rf "$copy"' EXIT
  mkdir -p "$copy/tests"
  cp -r "$here/tests/explore" "$copy/tests/"
  sed -i 's|#include "tests/explore/rules.h"|#include "tests/explore/rules.h"\n#include "frame/frame.h"|' "$copy/tests/explore/situation.h"
  if check "$copy" >/dev/null; then
    echo "FAIL: an include of frame/ planted in the canonical record went unnoticed"
    exit 1
  fi
  echo "caught: an include of frame/ planted in tests/explore/situation.h"
  exit 0
fi
check "${1:-$here}"
