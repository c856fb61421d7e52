#!/usr/bin/env bash
# Every problem code the inspector can print is explained in the guide's
# "Problem codes" list, the list names no code the inspector lacks, and
# every kind of the table is raised by some check.
set -euo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
rows=$(sed -n 's/^ *{ProblemKind::\([A-Za-z0-9]*\), "\([a-z0-9-]*\)".*/\1 \2/p' "$here/tools/inspect/problem_table.cpp")
codes=$(awk '{print $2}' <<<"$rows" | sort)
listed=$(sed -n '/^Problem codes$/,/^[^ ]/p' "$here/docs/GUIDE.md" | sed -n 's/^  \([a-z0-9-][a-z0-9-]*\) .*/\1/p' | sort)
[ -n "$codes" ] || { echo "problem_codes: no rows found in problem_table.cpp" >&2; exit 1; }
kinds=$(sed -n '/^enum class ProblemKind/,/^};/p' "$here/tools/inspect/problems.h" | sed -n 's/^  \([A-Za-z0-9]*\),$/\1/p')
if [ "$kinds" != "$(awk '{print $1}' <<<"$rows")" ]; then
  echo "problem_codes: the table's rows are not the kinds in their order" >&2
  exit 1
fi
if [ "$codes" != "$listed" ]; then
  echo "problem_codes: the guide's list and the table differ:" >&2
  diff <(echo "$codes") <(echo "$listed") >&2 || true
  exit 1
fi
used=$(cat $(ls "$here"/tools/inspect/*.cpp | grep -v /problem_table.cpp) | grep -o 'ProblemKind::[A-Za-z0-9]*' | sort -u)
for name in $kinds; do
  grep -qx "ProblemKind::$name" <<<"$used" || { echo "problem_codes: $name is never reported" >&2; exit 1; }
done
echo "problem_codes: $(wc -l <<<"$codes") codes, each explained in the guide and reported by the inspector"
