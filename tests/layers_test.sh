#!/usr/bin/env bash
# The plug-in's folders, and the tools' rooms above them, stand in layers; a
# folder includes only its own headers and those of the folders below it.
# Fails, naming the line, on any include that points up or across, and on a
# cycle of includes among the inspector's files.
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
  "overlay:bytes clockface host"
  "keys:bytes"
  "picker:bytes clockface host palettes keys"
  "frame:bytes clockface host palettes overlay keys picker"
  "plugin:bytes clockface host palettes overlay keys picker frame"
  # The programs around the plug-in: its folders below them, never the
  # other way, and each tool's room on the rooms it stands on.
  "tools/words:"
  "tools/console:"
  "tools/files:"
  "tools/pictures:tools/files"
  "tools/palette_formats:bytes palettes"
  "tools/loader:host"
  "tools/launcher:bytes host keys palettes tools/console tools/files tools/words"
  "tools/inspect:bytes host overlay palettes tools/console tools/files tools/palette_formats tools/pictures tools/words"
  "tools/demo:frame host overlay palettes picker tools/files tools/pictures"
)
folders=$(for l in "${layers[@]}"; do printf '%s ' "${l%%:*}"; done)

# "folder included-folder file:line" for every include of a folder above
# (a plug-in folder, or a tool's room such as tools/files).
edges() {
  local tree=$1 from
  for from in $folders; do
    [ -d "$tree/$from" ] || continue
    grep -HnE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"[a-z_]+/' "$tree/$from"/*.h "$tree/$from"/*.cpp "$tree/$from"/*.S \
      2>/dev/null | sed -E "s|^$tree/||; s|^([^:]+:[0-9]+):.*\"(tools/[a-z_]+\|[a-z_]+)/.*|$from \\2 \\1|"
  done
}

# The inspector's files as modules (a name's .h and .cpp): the includes
# between them must have no cycle, so that a reader can start at the
# bottom and read up.
inspector_cycle() {
  local tree=$1 file module
  for file in "$tree"/tools/inspect/*.h "$tree"/tools/inspect/*.cpp; do
    module=$(basename "$file"); module=${module%.*}
    echo "$module $module"
    grep -hoE '^[[:space:]]*#[[:space:]]*include[[:space:]]+"tools/inspect/[a-z_]+\.h"' "$file" |
      sed -E 's|.*tools/inspect/([a-z_]+)\.h.*|\1|' | while read -r to; do
        [ "$to" = "$module" ] || echo "$module $to"
      done
  done | tsort 2>&1 >/dev/null | grep -v '^tsort: -: input contains a loop:$' | sed 's/^tsort: /  /'
}

# Every layer is handed its state: a layer's header that declares a global
# the plug-in changes (an extern that is not const) is reaching state by
# name. The native stand-in of the host's routines (host/posix.h) is a test
# seam, not the plug-in's state.
globals() {
  local tree=$1 from
  for from in $folders; do
    # The tools' own globals (the demo game's record) are not the plug-in's.
    case "$from" in plugin | tools/*) continue ;; esac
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
    # A tool's folder the list does not know is no layer of ours to judge,
    # but the plug-in reaching into the tools is always wrong.
    case " $folders " in
      *" $to "*) ;;
      *) case "$to" in tools | tools/*) ;; *) continue ;; esac ;;
    esac
    allowed=""
    for l in "${layers[@]}"; do [ "${l%%:*}" = "$from" ] && allowed=" ${l#*:} "; done
    case "$allowed" in
      *" $to "*) ;;
      *) echo "FAIL: $where: $from/ includes $to/, which does not stand below it"; status=1 ;;
    esac
  done < <(edges "$tree")
  local cycle
  cycle=$(inspector_cycle "$tree")
  if [ -n "$cycle" ]; then
    echo "FAIL: tools/inspect/'s files include one another in a cycle:"
    echo "$cycle"
    status=1
  fi
  return $status
}

case "${1:-}" in
  --graph)
    edges "${2:-$here}" | awk '$1 != $2 {print $1 " -> " $2}' | sort | uniq -c | awk '{print $2, $3, $4, "(" $1 ")"}'
    ;;
  --planted)
    copy=$(mktemp -d)
    trap 'rm -rf "$copy"' EXIT
    for f in $folders; do mkdir -p "$copy/$(dirname "$f")" && cp -r "$here/$f" "$copy/$f"; done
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
    cp "$here/picker/picker.h" "$copy/picker/picker.h"
    echo '#include "tools/files/files.h"' >>"$copy/palettes/library.cpp"
    if check "$copy" >/dev/null; then
      echo "FAIL: an include of the tools planted in palettes/library.cpp went unnoticed"
      exit 1
    fi
    echo "caught: an include of the tools planted in palettes/library.cpp"
    cp "$here/palettes/library.cpp" "$copy/palettes/library.cpp"
    echo '#include "tools/inspect/wording.h"' >>"$copy/tools/inspect/fact_words.cpp"
    if check "$copy" >/dev/null; then
      echo "FAIL: a cycle planted in tools/inspect (fact_words.cpp including wording.h, which includes fact_words.h) went unnoticed"
      exit 1
    fi
    echo "caught: a cycle planted in tools/inspect (fact_words.cpp including wording.h, which includes fact_words.h)"
    ;;
  *)
    check "${1:-$here}" || exit 1
    echo "layers hold: $(edges "${1:-$here}" | awk '$1 != $2' | wc -l) includes between the plug-in's folders, none upwards"
    ;;
esac
