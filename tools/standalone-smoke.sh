#!/usr/bin/env bash
# Starts the standalone program on the current display and checks that it is
# still running a few seconds later (it quits only when asked).
set -u
program=$1
if [ -z "${DISPLAY:-}" ]; then
    echo "no display; skipped"
    exit 77
fi
home=$(mktemp -d)
HOME=$home timeout -s TERM 5 "$program" >/dev/null 2>&1
rc=$?
rm -rf "$home"
if [ $rc -eq 124 ]; then
    echo "standalone ran until stopped"
    exit 0
fi
echo "standalone ended early with status $rc"
exit 1
