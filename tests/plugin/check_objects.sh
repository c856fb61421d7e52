#!/usr/bin/env bash
# The plug-in's object files hold nothing that needs a C runtime to start (no
# constructor or destructor lists, no thread-local data, no CRT sections),
# and no writable data but the one state record in plugin/state.cpp: a
# global kept anywhere else would escape the tests' reset between cases.
# Usage: check_objects.sh OBJDUMP OBJECT...
set -u
objdump=$1
shift
status=0
for object in "$@"; do
  sections=$("$objdump" -h "$object")
  found=$(awk '{print $2}' <<<"$sections" | grep -E '^\.(ctors|dtors|init_array|fini_array|tls|CRT)' || true)
  if [ -n "$found" ]; then
    echo "FAIL: $object has $found"
    status=1
  fi
  case "$(basename "$object")" in state.cpp.*) continue ;; esac
  writable=$(awk '$2 ~ /^\.(data|bss)/ && $3 !~ /^0+$/ {print $2 " of 0x" $3 " bytes"}' <<<"$sections")
  if [ -n "$writable" ]; then
    echo "FAIL: $object keeps state outside the plug-in's state record: $writable"
    status=1
  fi
done
[ $status -eq 0 ] && echo "checked $# object files: no constructors, no TLS, no state outside the record"
exit $status
