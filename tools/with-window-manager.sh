#!/usr/bin/env bash
# Runs a command on the current X display with a window manager (openbox) beside it, and stops
# the window manager afterwards; the command's status is the script's. Without openbox, or when a
# window manager already runs, the command runs alone.
#   xvfb-run -a bash tools/with-window-manager.sh ctest --test-dir build
set -u
wm=""
if command -v openbox >/dev/null 2>&1 && [ -n "${DISPLAY:-}" ]; then
    openbox --sm-disable >/dev/null 2>&1 &
    wm=$!
    # Give it a moment to claim the display; it exits at once when another one runs.
    if command -v xprop >/dev/null 2>&1; then
        for _ in $(seq 1 50); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
            kill -0 "$wm" 2>/dev/null || break
            sleep 0.1
        done
    else
        sleep 1
    fi
    kill -0 "$wm" 2>/dev/null || wm=""
fi
"$@"
status=$?
if [ -n "$wm" ]; then
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
fi
exit $status
