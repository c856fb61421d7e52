#!/usr/bin/env bash
# Builds the plug-in (build/bin/palring.dll), the demo game, the launcher and
# the inspector, then plays the demo's scripted two-player session headless
# and writes its screenshots to build/screenshots.
set -euo pipefail
source "$(dirname "$0")/prelude.sh"
set_up
"$here/scripts/configure.sh" "$here" "$here/build"
cmake --build "$here/build"
echo
echo "built: $here/build/bin/palring.dll (with palring-launch.exe, palring-inspect.exe, palring-demo.exe)"
echo "running the demo: a scripted two-player session on the bundled sample characters"
# The emulated machine is silent while it boots: say what the wait is for.
if "$here/scripts/run32" --mode | grep -q emulated; then
  echo "(in the emulated test machine, which takes about 15 s to start before the demo's first line)"
fi
cd "$here/build/bin"
"$here/scripts/run32" ./palring-demo.exe --out "$here/build/screenshots"
echo
echo "look at: $here/build/screenshots/contact-sheet.png (and step01.png ... in the same folder)"
