#!/usr/bin/env bash
# Builds the plug-in (build/bin/palring.dll) and everything around it.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build" -G Ninja >/dev/null
cmake --build "$here/build"
echo "built: $here/build/bin/palring.dll"
