#!/usr/bin/env bash
# Checks the standalone program as a user meets it: on an X display of its own (Xvfb, 1920 x 1200)
# with the openbox window manager (minimising and activation need one), with its own HOME, TMPDIR
# and XDG_RUNTIME_DIR, so it touches neither the other tests' display nor anyone's settings.
# Every wait polls for its condition with a generous limit.
#
#   standalone-check.sh <program> <check> [screenshot tool]
#
# Checks: single-instance, quit-signals, no-display, window, settings, screenshot (the screenshot
# tool's picture of a saved state is the window's picture of it). `close-times` measures how
# long quitting takes (close button, SIGTERM, SIGINT: from the request to the end of the process)
# and prints the figures; it is a measurement and checks nothing.
# Exits 77 (skipped) when a tool it needs is missing (tools/install-packages.sh installs them).
# PINDREL_CHECK_KEEP=1 keeps its folder (pictures, the program's output) for a look afterwards.
set -u
program=$1
check=$2

for tool in Xvfb openbox xdotool xwininfo xprop import compare convert; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is missing; skipped"
        exit 77
    fi
done

work=$(mktemp -d)
started_pids=()
xvfb_pid=""
wm_pid=""
cleanup() {
    for pid in "${started_pids[@]}"; do
        kill -KILL "$pid" 2>/dev/null
    done
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
    if [ -n "${PINDREL_CHECK_KEEP:-}" ]; then
        echo "pictures and output kept in $work"
    else
        rm -rf "$work"
    fi
}
trap cleanup EXIT

fail() {
    echo "FAIL ($check): $*"
    for f in "$work"/run*.err; do
        [ -s "$f" ] && { echo "--- $(basename "$f")"; head -20 "$f"; }
    done
    exit 1
}

now_ms() { date +%s%3N; }

# Whether the process runs (a process that ended stays a zombie until it is waited for).
running() { [ -e "/proc/$1" ] && [ "$(awk '{print $3}' "/proc/$1/stat" 2>/dev/null)" != Z ]; }
ended() { ! running "$1"; }

# Runs the command until it succeeds; false once the limit (seconds) has passed.
wait_for() {
    local limit_ms=$(($1 * 1000))
    shift
    local start
    start=$(now_ms)
    until "$@"; do
        [ $(($(now_ms) - start)) -ge $limit_ms ] && return 1
        sleep 0.1
    done
}

#==============================================================================
# The display, the window manager and the user's folders.
export HOME="$work/home" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$HOME" "$TMPDIR" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
settings="$HOME/.config/Pindrel/Pindrel.settings"
# The window's own settings say the first-run tips were seen, and its update cache holds today's
# check: the program shows no tips over what is checked and asks no address.
window_settings="$HOME/.config/Nemorra Audio/Pindrel"
mkdir -p "$window_settings"
printf '<PindrelSettings firstRunTipsDone="1"/>\n' >"$window_settings/Settings.xml"
printf '%s\r\n\r\n\r\n' "$(date +%Y-%m-%d)" >"$window_settings/update.txt"

# A display number well away from the usual ones (":0" is where the framework goes without
# DISPLAY); Xvfb refuses one that is taken, and writes the number once it accepts clients.
xvfb_ready_or_gone() { [ -s "$work/display" ] || ! running "$xvfb_pid"; }
for _ in $(seq 1 20); do
    Xvfb ":$((300 + RANDOM % 600))" -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3>"$work/display" \
        >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    wait_for 60 xvfb_ready_or_gone
    [ -s "$work/display" ] && break
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=""
done
[ -n "$xvfb_pid" ] || fail "Xvfb did not start"
export DISPLAY=":$(head -1 "$work/display")"

# openbox is started again if it ends before it manages the screen (seen once on a loaded machine);
# a failure shows what both servers said.
wm_running() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wm_ready_or_gone() { wm_running || ! running "$wm_pid"; }
for _ in 1 2 3; do
    openbox --sm-disable >>"$work/openbox.log" 2>&1 &
    wm_pid=$!
    wait_for 60 wm_ready_or_gone
    { wm_running || running "$wm_pid"; } && break
done
if ! wm_running; then
    running "$xvfb_pid" || echo "Xvfb has ended"
    for f in xvfb.log openbox.log; do
        [ -s "$work/$f" ] && { echo "--- $f"; tail -20 "$work/$f"; }
    done
    fail "openbox did not start"
fi

#==============================================================================
# The program.
runs=0
# Starts the program in the background: its process id in $started, its output in run<n>.out/.err.
start_program() {
    runs=$((runs + 1))
    "$program" "$@" >"$work/run$runs.out" 2>"$work/run$runs.err" &
    started=$!
    started_pids+=("$started")
}

# Waits for the process to end within the limit (seconds) and sets $status to its exit status.
expect_end_within() {
    local pid=$1 limit=$2 what=$3
    wait_for "$limit" ended "$pid" || fail "$what: still running after $limit s"
    wait "$pid" 2>/dev/null
    status=$?
    forget "$pid"
}

# A process that was waited for is no longer this script's: its id may be anyone's now.
forget() {
    local kept=() pid
    for pid in "${started_pids[@]}"; do
        [ "$pid" != "$1" ] && kept+=("$pid")
    done
    started_pids=("${kept[@]}")
}

window_ids() { xdotool search --name '^Pindrel$' 2>/dev/null; }
pindrel_windows() { xwininfo -root -tree | grep -c '"Pindrel": ("Pindrel"'; }
mapped() { xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsViewable"; }
unmapped() { xwininfo -id "$1" 2>/dev/null | grep -q "Map State: IsUnMapped"; }
one_window_shown() { [ "$(window_ids | wc -l)" -eq 1 ] && mapped "$(window_ids)"; }
menu_open() { xwininfo -root -tree | grep -q '"menu": ("Pindrel"'; }

# Whether the window shows more than one colour (a window is mapped a while before it is painted).
painted() {
    import -window "$window" "$work/painted.png" 2>/dev/null \
        && [ "$(convert "$work/painted.png" -format '%[fx:int(1000*standard_deviation)]' info:)" -gt 20 ]
}

# Starts the program and waits for its window to be painted; $window holds its id, $wx and $wy its
# position, $ww and $wh its size.
start_with_window() {
    start_program "$@"
    wait_for 60 one_window_shown || fail "no window within 60 s"
    window=$(window_ids)
    wait_for 60 painted || fail "the window was not painted within 60 s"
    read_geometry
}

read_geometry() {
    local info
    info=$(xwininfo -id "$window")
    wx=$(echo "$info" | awk '/Absolute upper-left X/ {print $4}')
    wy=$(echo "$info" | awk '/Absolute upper-left Y/ {print $4}')
    ww=$(echo "$info" | awk '/^ *Width:/ {print $2}')
    wh=$(echo "$info" | awk '/^ *Height:/ {print $2}')
}

# Waits until the window has the size (and, unless "-", the place) given: the window manager may
# frame and place a new or restarted window after its first paint. Fails with what it last read.
geometry_is() {
    read_geometry
    [ "$ww" -eq "$1" ] && [ "$wh" -eq "$2" ] && { [ "$3" = - ] || [ "$wx" -eq "$3" ]; } && { [ "$4" = - ] || [ "$wy" -eq "$4" ]; }
}
expect_geometry() {
    wait_for 20 geometry_is "$1" "$2" "$3" "$4" || fail "$5: the window is $ww x $wh at $wx, $wy, not $1 x $2 at $3, $4"
}

# The editor sits 4 px in from the window's left edge and 34 px below its top (frame and title bar);
# points inside it are given in the editor's units (scale 1).
click_editor() {
    read_geometry
    xdotool mousemove $((wx + 4 + $1)) $((wy + 34 + $2)) click 1
}

# Pixels that differ by more than 5 % (edges of a few drawn shapes vary by a step or two between
# two runs that show the same thing).
differing_pixels() { compare -metric AE -fuzz 5% "$1" "$2" null: 2>&1 | awk '{printf "%d\n", $1}'; }
alike() { [ "$(differing_pixels "$1" "$2")" -le 50 ]; }
differing_exactly() { compare -metric AE "$1" "$2" null: 2>&1 | awk '{printf "%d\n", $1}'; }

# A picture of the step grid (the editor's grid area, 688 x 398 at 278, 276), once the window has
# stopped changing: two pictures in a row alike. The pointer is parked off the window first.
grid_picture() {
    xdotool mousemove 0 0
    local previous="$work/grid-previous.png" out=$1 start
    start=$(now_ms)
    import -window "$window" -crop 688x398+282+310 +repage "$previous" 2>/dev/null
    while :; do
        sleep 0.3
        import -window "$window" -crop 688x398+282+310 +repage "$out" 2>/dev/null
        alike "$previous" "$out" && return 0
        cp "$out" "$previous"
        [ $(($(now_ms) - start)) -ge 20000 ] && fail "the window kept changing"
    done
}

# Presses GENERATE and waits for the grid to change; the grid's picture is left in $1.
generate_new_groove() {
    local before="$work/grid-before.png"
    grid_picture "$before"
    click_editor 729 33
    local start
    start=$(now_ms)
    while :; do
        grid_picture "$1"
        [ "$(differing_pixels "$before" "$1")" -gt 1000 ] && return 0
        [ $(($(now_ms) - start)) -ge 20000 ] && fail "GENERATE did not change the grid"
    done
}

expect_saved_state() {
    local what=$1
    [ -f "$settings" ] || fail "$what: no settings file at $settings"
    for key in filterState windowX windowY; do
        grep -q "<VALUE name=\"$key\" val=\"[^\"]" "$settings" || fail "$what: $key not saved"
    done
    # The device setup is kept even when no device could be opened (as on a machine without one).
    grep -A1 '<VALUE name="audioSetup"' "$settings" | grep -q "<DEVICESETUP" || fail "$what: audioSetup not saved"
}

# Ends the program that runs as `window` in a way given as a command, expects it gone within 3 s
# with status 0 and its state saved, restarts it and expects the same groove in the grid.
expect_quit_keeps_state() {
    local how=$1 what=$2 pid=$started
    generate_new_groove "$work/grid-saved.png"
    $how "$pid"
    expect_end_within "$pid" 3 "$what"
    [ "$status" -eq 0 ] || fail "$what: ended with status $status"
    expect_saved_state "$what"
    start_with_window
    grid_picture "$work/grid-restored.png"
    alike "$work/grid-saved.png" "$work/grid-restored.png" || fail "$what: the restarted program shows another groove"
}

send_term() { kill -TERM "$1"; }
send_int() { kill -INT "$1"; }
press_close_button() {
    read_geometry
    xdotool mousemove $((wx + ww - 23)) $((wy + 19)) click 1
}

stop_program() {
    local pid=$started
    kill -TERM "$pid"
    expect_end_within "$pid" 10 "stopping"
}

#==============================================================================
case "$check" in
single-instance)
    start_with_window
    first=$started
    first_window=$window
    xdotool windowminimize "$first_window"
    wait_for 10 unmapped "$first_window" || fail "the window was not minimised"

    start_program
    second=$started
    expect_end_within "$second" 5 "a second start"
    [ "$status" -eq 0 ] || fail "a second start ended with status $status"
    wait_for 10 mapped "$first_window" || fail "the running window was not brought back"
    [ "$(pindrel_windows)" -eq 1 ] || fail "$(pindrel_windows) windows after a second start"
    running "$first" || fail "the first program ended"

    # A program killed outright leaves its socket; the next start takes it over.
    kill -KILL "$first"
    expect_end_within "$first" 10 "the killed program"
    start_with_window
    sleep 1
    running "$started" || fail "the start after a killed program ended"
    stop_program

    # Two starts at once: one runs, the other hands over and ends with 0.
    start_program
    a=$started
    start_program
    b=$started
    wait_for 30 one_window_shown || fail "two starts at once: no single window"
    either_ended() { ended "$a" || ended "$b"; }
    wait_for 10 either_ended || fail "two starts at once: both still run"
    if ended "$a"; then
        handed=$a kept=$b
    else
        handed=$b kept=$a
    fi
    expect_end_within "$handed" 1 "two starts at once"
    [ "$status" -eq 0 ] || fail "two starts at once: the one that handed over ended with $status"
    running "$kept" || fail "two starts at once: neither runs"
    [ "$(pindrel_windows)" -eq 1 ] || fail "two starts at once: $(pindrel_windows) windows"
    started=$kept
    stop_program
    ;;

quit-signals)
    for signal in term int; do
        start_with_window
        expect_quit_keeps_state "send_$signal" "SIG${signal^^}"

        # With the Options menu open the menu is closed first, and the program still ends.
        click_editor 34 -17
        wait_for 10 menu_open || fail "the Options menu did not open"
        pid=$started
        "send_$signal" "$pid"
        expect_end_within "$pid" 3 "SIG${signal^^} with the Options menu open"
        [ "$status" -eq 0 ] || fail "SIG${signal^^} with the menu open: status $status"
        expect_saved_state "SIG${signal^^} with the menu open"
    done
    ;;

no-display)
    env -u DISPLAY "$program" >"$work/run0.out" 2>"$work/run0.err" &
    pid=$!
    started_pids+=("$pid")
    expect_end_within "$pid" 10 "without a display"
    [ "$status" -eq 1 ] || fail "without a display: status $status"
    grep -qF "Pindrel: no display to open a window on. Set DISPLAY to an X server." "$work/run0.err" \
        || fail "without a display: no message"
    [ -z "$(find "$HOME" -name '*.settings')" ] || fail "without a display: a settings file was written"
    ;;

window)
    start_with_window
    xwininfo -id "$window" | grep -q 'xwininfo: Window id: .* "Pindrel"' || fail "the window is not titled Pindrel"
    # Centred, whole, on the 1920 x 1200 display when no position was saved.
    expect_geometry 1288 838 316 181 "the first window"

    # The OPTIONS button opens the framework's menu; "Reset To Default State" keeps the window.
    # The title bar is drawn as the active window's in both pictures (its text dims otherwise).
    # The pointer passes through the editor on its way off the window, so that no control of the
    # title bar keeps a hover or pressed look from a motion the program saw late.
    title_picture() {
        xdotool windowactivate --sync "$window" 2>/dev/null
        read_geometry
        xdotool mousemove $((wx + 644)) $((wy + 500))
        sleep 0.2
        xdotool mousemove 0 0
        sleep 0.2
        import -window "$window" -crop 1288x34+0+0 +repage "$1" 2>/dev/null
    }
    title_settled() {
        title_picture "$work/title-before.png" && title_picture "$work/title-again.png" \
            && alike "$work/title-before.png" "$work/title-again.png"
    }
    wait_for 30 title_settled || fail "the title bar does not settle"
    click_editor 34 -17
    wait_for 10 menu_open || fail "OPTIONS opened no menu"
    menu_geometry=$(xwininfo -root -tree | grep '"menu": ("Pindrel"' | grep -o '+[0-9]*+[0-9]*$' | head -1)
    mx=$(echo "$menu_geometry" | cut -d+ -f2)
    my=$(echo "$menu_geometry" | cut -d+ -f3)
    # Its last item sits just above the menu's bottom edge.
    menu_height=$(xwininfo -root -tree | grep '"menu": ("Pindrel"' | grep -o '[0-9]*x[0-9]*+' | head -1 | cut -dx -f2 | tr -d +)
    # The menu takes a click only on an item the pointer has been over.
    xdotool mousemove $((mx + 40)) $((my + menu_height - 17))
    sleep 0.5
    xdotool mousemove $((mx + 41)) $((my + menu_height - 17))
    sleep 0.5
    xdotool click 1
    wait_for 10 sh -c '! xwininfo -root -tree | grep -q "\"menu\": (\"Pindrel\""' || fail "the menu stayed open"
    expect_geometry 1288 838 - - "after the reset"
    title_restored() {
        title_picture "$work/title-after.png" && alike "$work/title-before.png" "$work/title-after.png"
    }
    wait_for 30 title_restored \
        || fail "after the reset the title bar looks different ($(differing_pixels "$work/title-before.png" "$work/title-after.png") pixels differ)"

    # The window never grows past its display, whatever the window manager is asked for.
    xdotool windowmove "$window" 0 0
    xdotool windowsize "$window" 3000 2000
    sleep 1
    wait_for 10 sh -c "xwininfo -id $window | awk '/^ *Width:/ {w=\$2} /^ *Height:/ {h=\$2} END {exit !(w <= 1920 && h <= 1200)}'" \
        || { read_geometry; fail "the window grew to $ww x $wh on a 1920 x 1200 display"; }

    # What a growing window adds before the program paints is the window's dark colour: the
    # program is stopped while the window manager enlarges the window.
    xdotool windowsize "$window" 1288 838
    xdotool windowmove "$window" 100 100
    sleep 1
    kill -STOP "$started"
    xdotool windowsize "$window" 1600 1000
    sleep 1
    import -window root "$work/grown.png"
    kill -CONT "$started"
    pixel=$(convert "$work/grown.png" -format '%[fx:int(255*max(max(p{1600,1050}.r,p{1600,1050}.g),p{1600,1050}.b))]' info:)
    [ "$pixel" -le 60 ] || fail "the added strip is not dark (brightest channel $pixel of 255)"

    # The close button keeps the state as SIGTERM does; the next start opens where it was.
    xdotool windowsize "$window" 1288 838
    xdotool windowmove "$window" 200 150
    sleep 1
    expect_quit_keeps_state press_close_button "the close button"
    expect_geometry 1288 838 200 150 "reopened"
    stop_program

    # A saved position of -100 for either coordinate centres the window.
    sed -i 's/<VALUE name="windowX" val="[^"]*"/<VALUE name="windowX" val="-100"/' "$settings"
    start_with_window
    expect_geometry 1288 838 316 181 "with windowX -100"
    stop_program
    ;;

settings)
    # Files that hang, crash or block the framework's reader: each is moved aside, the program
    # starts on its defaults, says so, and its next settings file is its own.
    mkdir -p "$(dirname "$settings")"
    for kind in instruction nesting fifo; do
        rm -f "$settings" "$settings.broken"
        case "$kind" in
        instruction) printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES><?x?>y</PROPERTIES>\n' >"$settings" ;;
        nesting) python3 -c "import sys; sys.stdout.write('<PROPERTIES>' + '<a>' * 120000 + '</a>' * 120000 + '</PROPERTIES>')" >"$settings" ;;
        fifo) mkfifo "$settings" ;;
        esac
        start_with_window
        grep -q "moved to $settings.broken" "$work/run$runs.err" || fail "$kind: no message on the error output"
        [ -e "$settings.broken" ] || fail "$kind: the file was not moved aside"
        stop_program
        [ -f "$settings" ] && grep -q '<VALUE name="filterState"' "$settings" || fail "$kind: no new settings file"
    done
    ;;

screenshot)
    tool=${3:?screenshot needs the screenshot tool}
    # A groove of the program's own, saved on quitting and shown again by the next start; the
    # tool draws the same settings file at the editor's size.
    start_with_window
    stop_program
    start_with_window
    expect_geometry 1288 838 - - "restarted"
    xdotool mousemove 0 0
    # The editor's picture once two in a row are the same.
    editor_picture() { import -window "$window" -crop 1280x800+4+34 +repage "$1" 2>/dev/null; }
    settled() {
        editor_picture "$work/window-before.png" && sleep 0.5 && editor_picture "$work/window.png" \
            && [ "$(differing_exactly "$work/window-before.png" "$work/window.png")" -eq 0 ]
    }
    wait_for 60 settled || fail "the window kept changing"
    "$tool" "$work/tool.png" --form standalone --size 1280x800 --settings "$settings" >"$work/tool.out" 2>&1 \
        || fail "the screenshot tool failed: $(cat "$work/tool.out")"
    # Every pixel counts: with the transport stopped nothing in the window moves by itself (the
    # playhead, the beat counter and the row LEDs move only while it plays, and the pointer is
    # off the window, so no tooltip or hover shows). The window's picture has no alpha channel.
    convert "$work/tool.png" -alpha off "$work/tool-opaque.png"
    differing=$(differing_exactly "$work/window.png" "$work/tool-opaque.png")
    if [ "$differing" -ne 0 ]; then
        compare "$work/window.png" "$work/tool-opaque.png" "$work/difference.png" 2>/dev/null
        fail "$differing pixels of the window differ from the tool's picture (PINDREL_CHECK_KEEP=1 keeps difference.png)"
    fi
    stop_program
    ;;

close-times)
    # Measured from the request to the end of the process, as its parent sees it. (A process that
    # is not waited for stays a zombie, which `kill -0` and pgrep still count as running.)
    for how in press_close_button send_term send_int; do
        times=()
        for _ in 1 2 3 4 5; do
            start_with_window
            sleep 2
            pid=$started
            t0=$(now_ms)
            $how "$pid"
            wait "$pid"
            times+=($(($(now_ms) - t0)))
            forget "$pid"
        done
        echo "$how: ${times[*]} ms"
    done
    ;;

*)
    echo "unknown check: $check"
    exit 2
    ;;
esac
echo "$check: passed"
