#!/usr/bin/env bash
# Every problem code the inspector can print is explained in the guide's
# "Problem codes" list, and the list names no code the inspector lacks.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
codes=$(sed -n 's/^constexpr const char [A-Za-z0-9]*\[\] = "\([a-z0-9-]*\)";$/\1/p' "$here/tools/inspect/problems.h" | sort)
listed=$(sed -n '/^Problem codes$/,/^[^ ]/p' "$here/docs/GUIDE.md" | sed -n 's/^  \([a-z0-9-][a-z0-9-]*\) .*/\1/p' | sort)
[ -n "$codes" ] || { echo "problem_codes: no codes found in problems.h" >&2; exit 1; }
if [ "$codes" != "$listed" ]; then
  echo "problem_codes: the guide's list and problems.h differ:" >&2
  diff <(echo "$codes") <(echo "$listed") >&2 || true
  exit 1
fi
used=$(grep -ho '\b[A-Z][A-Za-z0-9]*\b' $(ls "$here"/tools/inspect/*.cpp | grep -v /problems.cpp) | sort -u)
for name in $(sed -n 's/^constexpr const char \([A-Za-z0-9]*\)\[\].*/\1/p' "$here/tools/inspect/problems.h"); do
  grep -q "\b$name\b" <<<"$used" || { echo "problem_codes: $name is never reported" >&2; exit 1; }
done
echo "problem_codes: $(wc -l <<<"$codes") codes, each explained in the guide and reported by the inspector"
