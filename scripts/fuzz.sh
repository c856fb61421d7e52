#!/usr/bin/env bash
# The long run of the definition text generator: random and mutated definition
# texts, each placed flush against a no-access page, checked against a model.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build" -G Ninja >/dev/null
cmake --build "$here/build" --target definition_fuzz
"$here/scripts/run32" "$here/build/tests/definition_fuzz.exe" "$@"
