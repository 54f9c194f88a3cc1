#!/usr/bin/env bash
# Drags the real editor's export tiles and a row handle into a window of another program, as a
# producer drags into a host, on an X server of its own (so no other test moves its pointer), and
# reads the dropped files back:
#   drag-check.sh <pindrel_dragsource> <pindrel_droptarget> <python3> <check-export-files.py>
# Every wait polls for its condition (a line printed, a file present, a window mapped) with a
# generous limit.
set -u
exec </dev/null # nothing here reads the terminal
source_tool=$1
target_tool=$2
python=$3
checker=$4

for tool in Xvfb xdotool xwininfo xprop xlsatoms; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is missing (tools/install-packages.sh installs it); skipped"
        exit 77
    fi
done

work=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    for p in "${pids[@]}"; do wait "$p" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' TERM INT
# Everything started here runs under a time limit of its own, so nothing outlives a run that
# was killed before it could clean up.
limit=(timeout 900)
# A temporary folder whose name a receiver misreads unless the paths are sent percent-encoded.
export HOME=$work TMPDIR="$work/tmp %41"
mkdir -p "$TMPDIR"
private=$TMPDIR/Pindrel-$(id -u)
out=$work/source.out
log=$work/drops.log

fail() {
    echo "FAIL: $*"
    for f in source.out source.err target.out target.err drops.log xvfb.log; do
        [ -s "$work/$f" ] && { echo "--- $f"; tail -n 40 "$work/$f"; }
    done
    exit 1
}

# waitfor <seconds> <what> <command...>: runs the command until it succeeds.
waitfor() {
    local limit=$1 what=$2
    shift 2
    local end=$((SECONDS + limit))
    until "$@"; do
        [ $SECONDS -lt $end ] || fail "gave up waiting for $what"
        running || fail "a program ended while waiting for $what"
        sleep 0.05
    done
}
# Whether the X server and the programs started so far still run.
running() {
    local p
    for p in "${pids[@]}"; do kill -0 "$p" 2>/dev/null || return 1; done
}
lines() { grep -c -- "$1" "$2" 2>/dev/null; }
more_lines() { [ "$(lines "$1" "$2")" -gt "$3" ]; }
answers() { xwininfo -root >/dev/null 2>&1; }
viewable() {
    local id
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"
}
all_exist() {
    local p
    for p in "$@"; do [ -f "$p" ] || return 1; done
}

# The server picks a free display itself and tells its number; -noreset keeps what the first
# client below makes when it leaves.
"${limit[@]}" Xvfb -displayfd 3 -screen 0 2560x1440x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
pids+=($!)
waitfor 60 "the X server" test -s "$work/display"
export DISPLAY=:$(head -n 1 "$work/display")
unset XAUTHORITY
waitfor 60 "the X server to answer" answers
# Without a window manager the server lacks the atoms of the window-manager protocols, and the
# framework's windows then fail at once (BadAtom on WM_PROTOCOLS): make them.
for atom in WM_PROTOCOLS WM_TAKE_FOCUS WM_DELETE_WINDOW _NET_WM_PING WM_STATE WM_CHANGE_STATE; do
    xprop -root -f PINDREL_DRAG_CHECK 32a -set PINDREL_DRAG_CHECK "$atom" && xlsatoms -name "$atom" >/dev/null \
        || fail "cannot make the atom $atom"
done

touch "$out"
"${limit[@]}" "$source_tool" >"$out" 2>"$work/source.err" &
pids+=($!)
waitfor 120 "the editor" grep -q '^ready$' "$out"
waitfor 60 "the editor's window to be mapped" viewable "Pindrel drag source"

read -r _ wx wy ww wh < <(grep '^window ' "$out")
tx=$((wx + ww + 40))
ty=$((wy + 100))
touch "$log" "$work/target.out"
"${limit[@]}" "$target_tool" "$log" "$tx" "$ty" 400 400 >"$work/target.out" 2>"$work/target.err" &
pids+=($!)
waitfor 60 "the drop target" grep -q '^ready$' "$work/target.out"
waitfor 60 "the drop target's window to be mapped" viewable "Pindrel drop target"

# drag <component> <shift: 0|1> <form for check-export-files.py>
drag() {
    local what=$1 shift_held=$2 form=$3
    local x y w h
    read -r _ _ x y w h < <(grep "^$what " "$out") || fail "$what is not on screen"
    local cx=$((x + w / 2)) cy=$((y + h / 2))
    local starts ends drops hovers
    starts=$(lines '^drag ' "$out")
    ends=$(lines '^end$' "$out")
    drops=$(lines '^drop$' "$log")
    hovers=$(lines '^hover$' "$log")

    xdotool mousemove "$cx" "$cy"
    [ "$shift_held" = 1 ] && xdotool keydown shift
    xdotool mousedown 1
    xdotool mousemove "$((cx + 2))" "$cy"  # within the threshold
    xdotool mousemove "$((cx + 12))" "$cy" # past it: the files are written, then the drag starts
    waitfor 120 "$what to hand its files over" more_lines '^drag ' "$out" "$starts"
    local written=()
    mapfile -t written < <(awk '/^drag /{n=0; delete p; next} /^path /{p[n++]=substr($0,6)} END{for(i=0;i<n;i++) print p[i]}' "$out")
    [ ${#written[@]} -gt 0 ] || fail "$what handed over no files"
    waitfor 60 "the files of $what" all_exist "${written[@]}"
    [ "$shift_held" = 1 ] && xdotool keyup shift

    # Into the target, until it has seen the drag move twice: by then its answer to the first
    # position has reached the source, which then drops on release.
    local i=0 end=$((SECONDS + 60))
    until more_lines '^hover$' "$log" "$((hovers + 1))"; do
        [ $SECONDS -lt $end ] || fail "the drag of $what never reached the target"
        running || fail "a program ended while dragging $what"
        grep -q '^refused$' "$out" && fail "the drag of $what could not start"
        xdotool mousemove "$((tx + 150 + i % 2 * 5))" "$((ty + 150))"
        i=$((i + 1))
        sleep 0.05
    done
    xdotool mouseup 1
    waitfor 60 "the drop of $what" more_lines '^drop$' "$log" "$drops"
    waitfor 60 "the drag of $what to end" more_lines '^end$' "$out" "$ends"

    local dropped=()
    mapfile -t dropped < <(awk '/^drop$/{n=0; delete p; inside=1; next} /^end$/{inside=0; next} inside{p[n++]=$0} END{for(i=0;i<n;i++) print p[i]}' "$log")
    local same=1 k
    [ ${#dropped[@]} -eq ${#written[@]} ] || same=0
    for k in "${!written[@]}"; do [ "${dropped[$k]-}" = "${written[$k]}" ] || same=0; done
    if [ $same = 0 ]; then
        printf 'written: %s\n' "${written[@]}"
        printf 'dropped: %s\n' "${dropped[@]}"
        fail "$what: the dropped paths are not the written ones"
    fi
    "$python" "$checker" --drag "$form" "$private" "${dropped[@]}" || fail "$what: the dropped files do not read back"
    echo "$what (shift $shift_held): ${#dropped[@]} file(s) dropped"
}

drag "tile 0" 0 midi-clip
drag "tile 1" 0 midi-rows
drag "tile 2" 0 stems
drag "tile 3" 0 loop
drag "handle 8" 0 row-wav
drag "handle 8" 1 row-mid
drag "tile 1" 0 midi-rows
grep -q '^refused$' "$out" && fail "a drag could not start"
echo "every tile and the row handle dropped their files into another program"
