#!/usr/bin/env bash
# Runs one Windows program under Wine without noise or dialogs; exit code passes through.
# Overrides the caller gives (WINEDLLOVERRIDES="winmm=n,b" for the drop-in) come after ours.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-palring}"
unset DISPLAY
exec wine "$@"
