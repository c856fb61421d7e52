#!/usr/bin/env bash
# The plug-in's folders stand in layers; a folder includes only its own
# headers and those of the folders below it. Fails, naming the line, on any
# include that points up or across.
#   layers_test.sh [TREE]          check the tree (default: this checkout)
#   layers_test.sh --graph [TREE]  print the include graph of the folders
#   layers_test.sh --planted       show that a planted upward include fails
set -u
here="$(cd "$(dirname "$0")/.." && pwd)"

# Each folder and the folders it may include, lowest layer first.
layers=(
  "bytes:"
  "clockface:"
  "host:"
  "palettes:bytes clockface host"
  "overlay:clockface host"
  "keys:bytes"
  "picker:bytes clockface host palettes keys"
  "frame:bytes clockface host palettes overlay keys picker"
  "plugin:bytes clockface host palettes overlay keys picker frame"
)
folders=$(for l in "${layers[@]}"; do printf '%s ' "${l%%:*}"; done)

# "folder included-folder file:line" for every include of a plug-in folder.
edges() {
  local tree=$1 from
  for from in $folders; do
    [ -d "$tree/$from" ] || continue
    grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z]+/' "$tree/$from"/*.h "$tree/$from"/*.cpp "$tree/$from"/*.S \
      2>/dev/null | sed -E "s|^$tree/||; s|^([^:]+:[0-9]+):.*\"([a-z]+)/.*|$from \\2 \\1|"
  done
}

# Every layer is handed its state: a layer's header that declares a global
# the plug-in changes (an extern that is not const) is reaching state by
# name. The native stand-in of the host's routines (host/posix.h) is a test
# seam, not the plug-in's state.
globals() {
  local tree=$1 from
  for from in $folders; do
    [ "$from" = plugin ] && continue
    [ -d "$tree/$from" ] || continue
    grep -HnE '^[[:space:]]*extern[[:space:]]' "$tree/$from"/*.h 2>/dev/null | grep -vE 'extern[[:space:]]+"C"|extern[[:space:]]+const[[:space:]]' |
      grep -v "^$tree/host/posix.h:" | sed "s|^$tree/||"
  done
}

check() {
  local tree=$1 status=0 from to where allowed
  while read -r line; do
    [ -n "$line" ] && { echo "FAIL: $line: a layer's header declares a global of the plug-in's state"; status=1; }
  done < <(globals "$tree")
  while read -r from to where; do
    [ "$from" = "$to" ] && continue
    case " $folders " in *" $to "*) ;; *) continue ;; esac
    allowed=""
    for l in "${layers[@]}"; do [ "${l%%:*}" = "$from" ] && allowed=" ${l#*:} "; done
    case "$allowed" in
      *" $to "*) ;;
      *) echo "FAIL: $where: $from/ includes $to/, which does not stand below it"; status=1 ;;
    esac
  done < <(edges "$tree")
  return $status
}

case "${1:-}" in
  --graph)
    edges "${2:-$here}" | awk '$1 != $2 {print $1 " -> " $2}' | sort | uniq -c | awk '{print $2, $3, $4, "(" $1 ")"}'
    ;;
  --planted)
    copy=$(mktemp -d)
    trap 'rm -rf "$copy"' EXIT
    for f in $folders; do cp -r "$here/$f" "$copy/"; done
    echo '#include "picker/picker.h"' >>"$copy/overlay/painter.cpp"
    if check "$copy" >/dev/null; then
      echo "FAIL: an include of picker/ planted in overlay/painter.cpp went unnoticed"
      exit 1
    fi
    echo "caught: an include of picker/ planted in overlay/painter.cpp"
    cp "$here/overlay/painter.cpp" "$copy/overlay/painter.cpp"
    echo 'extern PickerWorld& Pickers;' >>"$copy/picker/picker.h"
    if check "$copy" >/dev/null; then
      echo "FAIL: a global of the state planted in picker/picker.h went unnoticed"
      exit 1
    fi
    echo "caught: a global of the state planted in picker/picker.h"
    ;;
  *)
    check "${1:-$here}" || exit 1
    echo "layers hold: $(edges "${1:-$here}" | awk '$1 != $2' | wc -l) includes between the plug-in's folders, none upwards"
    ;;
esac
