#!/usr/bin/env bash
# The demo in a real window on a real X display: Xvfb with a 24-bit screen,
# key presses through X (xdotool), a dump of the whole screen (xwd). Player 2
# walks to FULL and confirms, with keys the plug-in does not read itself, so
# the screen must come to show exactly the still that the headless demo paints
# after the same presses: the ring, in the same colours, pixel for pixel.
# Every wait is for something the screen shows, never for a frame time.
#   window_test.sh BIN_DIR WINDOW_CHECK_EXE
set -uo pipefail
bin=$1 check=$2
limit=${PALRING_WINDOW_WAIT:-180}  # seconds for any one thing to show
for tool in Xvfb xdotool xwd wine; do
  command -v "$tool" >/dev/null || { echo "window test: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
# A prefix of its own: a Wine session started without a display (every other
# test's) never shows a window, and tests run side by side.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
export WINEPREFIX="${PALRING_X11_PREFIX:-$HOME/.wine-palring-x11}"
work=$(mktemp -d)
xvfb= demo=
cleanup() {
  [ -n "$demo" ] && kill "$demo" 2>/dev/null
  # The session must not outlive its display: the next run would inherit it.
  wineserver -k 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
# A machine so slow that the demo's frames came further apart than the
# plug-in's idle limit cannot show a ring that stays open: that is the
# plug-in's rule, not a fault, and the test is skipped (77) rather than failed.
fail() {
  if grep -q '^slow frame' "$work/demo.log" 2>/dev/null; then
    echo "window test: skipped, this machine is too slow for the test: $(grep -m1 '^slow frame' "$work/demo.log")"
    exit 77
  fi
  echo "window test: $*"
  exit 1
}

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb=$!
for ((i = 0; i < limit * 10; i++)); do [ -s "$work/display" ] && break; sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -n 1 "$work/display")"

wineserver -k 2>/dev/null  # a session left by a run that was cut short
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot --init >/dev/null 2>&1
  wineserver -w
fi

# The stills, painted headless (no window): the screen at the start, and
# after the presses.
still() {
  (wine "$bin/palring-demo.exe" --press "$2" --out "$work/$1") >"$work/$1.log" 2>&1 \
    || { cat "$work/$1.log"; fail "the headless demo could not paint the still '$2'"; }
}
still start ""
still pressed "2:left 2:a"

wine "$bin/palring-demo.exe" --window --actual-size >"$work/demo.log" 2>&1 &
demo=$!
window=$(timeout "$limit" xdotool search --sync --onlyvisible --name 'Palette ring demo' 2>/dev/null | head -n 1)
[ -n "$window" ] || { cat "$work/demo.log"; fail "the demo's window did not appear"; }
xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"

shot() { xwd -root -silent >"$1"; }
# Waits until the screen shows still $1 exactly.
await_still() {
  local t0=$SECONDS
  until shot "$work/now.xwd" && wine "$check" "$work/now.xwd" "$work/$1/pressed.png" >"$work/check.log" 2>&1; do
    ((SECONDS - t0 < limit)) || return 1
    sleep 0.5
  done
}
# Holds a key until the screen changes, then lets go.
press() {
  local t0=$SECONDS
  shot "$work/before.xwd"
  xdotool keydown "$1"
  while shot "$work/now.xwd" && cmp -s "$work/now.xwd" "$work/before.xwd"; do
    ((SECONDS - t0 < limit)) || { xdotool keyup "$1"; fail "the screen did not change while $1 was held"; }
    sleep 0.2
  done
  xdotool keyup "$1"
}

await_still start || { cat "$work/check.log"; fail "the window never showed the select screen as the headless demo paints it"; }
press j   # player 2 to FULL
press u   # player 2 confirms palette 1: the ring opens
if ! await_still pressed; then
  wine "$check" "$work/now.xwd" "$work/pressed/pressed.png" "$bin/window-test-screen.png"
  fail "the window does not show the ring as the headless demo paints it"
fi
echo "window test: the window shows the ring exactly as the headless demo paints it"
