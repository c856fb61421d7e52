#!/usr/bin/env bash
# The plug-in's object files hold nothing that needs a C runtime to start:
# no constructor or destructor lists, no thread-local data, no CRT sections.
# Usage: check_objects.sh OBJDUMP OBJECT...
set -u
objdump=$1
shift
status=0
for object in "$@"; do
  found=$("$objdump" -h "$object" | awk '{print $2}' | grep -E '^\.(ctors|dtors|init_array|fini_array|tls|CRT)' || true)
  if [ -n "$found" ]; then
    echo "FAIL: $object has $found"
    status=1
  fi
done
[ $status -eq 0 ] && echo "checked $# object files: no constructors, no TLS"
exit $status
