#!/usr/bin/env bash
# Runs a Windows program under wine as the cross tests run it, again when
# wine itself failed: on a loaded machine wine now and then faults at a
# process's start or end ("wine: Unhandled page fault ..." or "wine client
# error: ..." on standard error), or ends it in failure with nothing
# printed, where the program did nothing wrong. A fault of the program's
# own shows on every try, and then its last try is what the caller sees.
#   scripts/wine_run.sh PROGRAM.exe ARG...
set -uo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cat >"$tmp/in"
for try in 1 2 3 4 5; do
  wine "$@" <"$tmp/in" >"$tmp/out" 2>"$tmp/err"
  status=$?
  # Wine's own failure: its message, or a process that failed without a
  # word (the programs always say why they fail).
  grep -q '^wine' "$tmp/err" && continue
  [ "$status" -ne 0 ] && [ ! -s "$tmp/out" ] && [ ! -s "$tmp/err" ] && continue
  break
done
cat "$tmp/out"
cat "$tmp/err" >&2
exit "$status"
