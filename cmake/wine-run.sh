#!/usr/bin/env bash
# Runs one Windows program under Wine without noise or dialogs; exit code passes through.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-palring}"
unset DISPLAY
exec wine "$@"
