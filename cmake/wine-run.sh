#!/usr/bin/env bash
# Runs one Windows program under Wine without noise or dialogs; exit code passes through.
# Overrides the caller gives (WINEDLLOVERRIDES="winmm=n,b" for the drop-in) come after ours.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=${WINEDLLOVERRIDES:+;$WINEDLLOVERRIDES}"
export WINEPREFIX="${WINEPREFIX:-$HOME/.wine-palring}"
unset DISPLAY
# The first program of a Wine session starts the session's own services,
# which inherit its standard output and hold it open as long as the session
# lives: a caller reading that output to its end ($(...), a pipe) then waits
# for ever wherever a session is kept up (the emulated machine keeps one).
# So where this start would open a new session, a program holding none of
# our streams opens it first.
if wineserver </dev/null >/dev/null 2>&1; then
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1 || true
fi
exec wine "$@"
