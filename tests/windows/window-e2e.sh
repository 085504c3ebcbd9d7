#!/usr/bin/env bash
# The real voidpin.exe under Wine on a virtual X server with a window manager, driven from
# outside with xdotool as a user would, and looked at from inside with window-probe.exe:
# the window's place and stacking, both message boxes of "Mark Leak", the two file dialogs,
# the error box, dragging by the title strip, and "X". Then the designer's loop on real
# compilers' traces: the program started with a map, a second mark asked about, files
# dropped on the window by an X drag-and-drop source, which Wine hands on as WM_DROPFILES,
# and the marker put on the hole. Last the watch: saves of a real map beside the window, the
# leak view's Copy (the clipboard read back by window-probe) and Seal, and a drag while a long
# check runs.
#
#   window-e2e.sh VOIDPIN_EXE WINDOW_PROBE_EXE [LEAK_BENCH [VOIDPIN_MARK_EXE]]
#   (WINEPREFIX set to a ready prefix)
set -euo pipefail
# shellcheck source=../support/virtual-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/virtual-display.sh"
# shellcheck source=../support/e2e-common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../support/e2e-common.sh"

program=$1
probe=$2
leak_bench=${3:-}
mark_program=${4:-$(dirname "$program")/voidpin-mark.exe}
: "${WINEPREFIX:?WINEPREFIX must name a Wine prefix made with wineboot -i}"
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree=;mshtml="

readonly left=199 top=112 title="Voidpin 0.1B"
work=$(mktemp -d "${TMPDIR:-/tmp}/voidpin-e2e.XXXXXX")
voidpin_pid=""

cleanup() {
    # Wine first, while its display is still there; then the window manager and the display.
    wineserver -k 2>/dev/null || true
    [ -n "$voidpin_pid" ] && wait "$voidpin_pid" 2>/dev/null || true
    stop_virtual_display
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "window-e2e: $*" >&2
    if [ -n "$voidpin_pid" ]; then
        if kill -0 "$voidpin_pid" 2>/dev/null; then
            echo "window-e2e: voidpin is still running" >&2
        else
            echo "window-e2e: voidpin has ended" >&2
        fi
    fi
    [ -s "$work/voidpin.log" ] && sed 's/^/window-e2e: voidpin says: /' "$work/voidpin.log" >&2
    local shot="${TMPDIR:-/tmp}/voidpin-e2e-failure.png"
    import -window root "$shot" 2>/dev/null && echo "window-e2e: the screen is in $shot" >&2
    exit 1
}

# A wait that holds ends at once; one that does not counts as a failure only after this many
# times what a quiet machine needs, for a machine loaded by another build.
patience=${VOIDPIN_TEST_PATIENCE:-8}

# The window of exactly this title, once it is shown; empty after the timeout (in tenths of a
# second, times the patience unless a third argument says "brief").
window_named() {
    local found="" tenths=${2:-100}
    [ "${3:-}" = brief ] || tenths=$((tenths * patience))
    for _ in $(seq 1 "$tenths"); do
        found=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1) || true
        [ -n "$found" ] && break
        sleep 0.1
    done
    echo "$found"
}

wait_gone() {
    for _ in $(seq 1 $((50 * patience))); do
        [ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ] && return 0
        sleep 0.1
    done
    fail "\"$1\" is still open"
}

# A point of the window, in the window's own pixels.
click_at() {
    xdotool mousemove $((window_x + $1)) $((window_y + $2)) click 1
}

# What window-probe says about a box, as KEY=VALUE lines.
box_facts() {
    wine "$probe" box "$1" | tr -d '\r'
}

expect_box() {
    local caption=$1 text=$2 icon=$3 box facts
    box=$(window_named "$caption" 50)
    [ -n "$box" ] || fail "no box \"$caption\""
    facts=$(box_facts "$caption")
    [ "$facts" = "$(printf 'owner=%s\ntext=%s\nicon=%s' "$title" "$text" "$icon")" ] ||
        fail "box \"$caption\": expected text \"$text\", icon $icon, owner \"$title\"; got: $facts"
    xdotool windowactivate --sync "$box" key Return
    wait_gone "$caption"
}

# Both dialogs of "Select Files", each by its title, a path typed into each.
select_files() {
    local leak=$1 map=$2 dialog
    click_at 49 157
    for step in "Please select LeakFile:$leak" "Please select MapFile:$map"; do
        dialog=$(window_named "${step%%:*}" 100)
        [ -n "$dialog" ] || fail "no dialog \"${step%%:*}\""
        xdotool windowactivate --sync "$dialog" type --delay 2 "${step#*:}"
        xdotool key Return
        wait_gone "${step%%:*}"
    done
}

expect_label() {
    wine "$probe" label "$title" "$@" >/dev/null || fail "label at $1,$2 does not show \"$6\""
}

# A display of our own, with a window manager: without one Wine waits on every close.
start_virtual_display "$work" || fail "no display to test on"

mkdir -p "$work/maps"
printf '120.500000 -340.250000 64.000000\n121.0 -340.0 64.0\n' >"$work/maps/trace.lin"
printf '{\r\n"classname" "worldspawn"\r\n}\r\n' >"$work/maps/level.map"
compiled "$work/maps/level.map" "$work/maps/trace.lin"
leak=$(winepath -w "$work/maps/trace.lin")
map=$(winepath -w "$work/maps/level.map")
missing=$(winepath -w "$work/maps/missing.lin")

# Wine's desktop process is started by the first program that needs it and keeps the display
# it found then: end whatever ran in this prefix without one.
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
# Then one server for the whole test, ended by cleanup: between one window's close and the
# next one's start a server of its own would be shutting down its session, and a program
# started while it does may never show its window.
wineserver -p </dev/null >/dev/null 2>&1
wine "$program" 2>"$work/voidpin.log" &
voidpin_pid=$!
window=$(window_named "$title" 600)
[ -n "$window" ] || fail "the window did not appear"

# Its place and size, and above other windows.
eval "$(xdotool getwindowgeometry --shell "$window")"
[ "$X,$Y,$WIDTH,$HEIGHT" = "$left,$top,199,220" ] || fail "window at $X,$Y size ${WIDTH}x$HEIGHT"
window_x=$X window_y=$Y
xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE || fail "not kept above"
shows_outline "$X" "$Y" 199 220 || fail "no outline round the window"
expect_label 62 33 131 13 F5E483 "<None>"
expect_label 117 171 58 13 FFFFFF "Mark Hole"

# "Mark Leak" before any file is chosen.
click_at 146 157
expect_box "Error" "Please select leakfile and mapfile" 0

# Both files chosen, their names shown, and the map marked.
select_files "$leak" "$map"
expect_label 62 33 131 13 F5E483 "trace.lin"
expect_label 62 49 132 13 F5E483 "level.map"
click_at 146 157
expect_box "Information" "Leak has been marked" 0
{
    printf '{\r\n"classname" "worldspawn"\r\n}\r\n'
    printf '%s\r\n' '{' '"classname" "LEAK_MARK"' '"targetname" "My_Leak"' '"health" "1"' '{' \
        '( 110 -240 74 ) ( 130 -240 74 ) ( 130 -440 74 ) RED [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1' \
        '( 110 -440 54 ) ( 130 -440 54 ) ( 130 -240 54 ) RED [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1' \
        '( 110 -240 74 ) ( 110 -440 74 ) ( 110 -440 54 ) RED [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1' \
        '( 130 -240 54 ) ( 130 -440 54 ) ( 130 -440 74 ) RED [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1' \
        '( 130 -240 74 ) ( 110 -240 74 ) ( 110 -240 54 ) RED [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1' \
        '( 130 -440 54 ) ( 110 -440 54 ) ( 110 -440 74 ) RED [ 1 0 0 0 ] [ 0 0 -1 0 ] 0 1 1' \
        '}' '}'
} >"$work/marked.map"
cmp -s "$work/marked.map" "$work/maps/level.map" || fail "the map does not end with the marker"

# A leak file that is not there: the error box, captioned with the program's name.
select_files "$missing" "$map"
click_at 146 157
expect_box "Voidpin" "Cannot open file $missing." 1
cmp -s "$work/marked.map" "$work/maps/level.map" || fail "the map changed after the error"

# Moving over the title strip arms dragging; from the next position on it is the caption.
# Drags it by (60, 42) and waits for the window to get there: sets X and Y to where it is.
drag_title_strip() {
    local to_x=$((window_x + 60)) to_y=$((window_y + 42))
    xdotool mousemove $((window_x + 120)) $((window_y + 12))
    sleep 0.2
    xdotool mousemove $((window_x + 121)) $((window_y + 12))
    sleep 0.2
    xdotool mousedown 1
    for _ in 1 2 3 4 5 6; do
        xdotool mousemove_relative -- 10 7
        sleep 0.05
    done
    xdotool mouseup 1
    for _ in $(seq 1 20); do
        eval "$(xdotool getwindowgeometry --shell "$window")"
        [ "$X,$Y" = "$to_x,$to_y" ] && return 0
        sleep 0.1
    done
    return 1
}
drag_title_strip || fail "dragging the title strip left the window at $X,$Y"
window_x=$X window_y=$Y

# "X" ends the program, with exit code 0.
close_window() {
    click_at 185 12
    for _ in $(seq 1 100); do
        kill -0 "$voidpin_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$voidpin_pid" 2>/dev/null && fail "a click on \"X\" did not end the program"
    status=0
    wait "$voidpin_pid" || status=$?
    voidpin_pid=""
    [ "$status" = 0 ] || fail "voidpin ended with exit code $status"
}
close_window
echo "window-e2e: window, boxes, dialogs, drag and close all behave"

[ -d "$leak_bench/cases/leak13" ] || {
    echo "window-e2e: skipped the loop on real traces: no leak bench at '$leak_bench'"
    exit 0
}

# With TRACE and MAP shown as the chosen files, Mark Leak marks MAP once at TRACE's first point.
marks_at_first_point() { # marks_at_first_point TRACE MAP
    local trace=$1 map=$2 point
    expect_label 62 33 131 13 F5E483 "${trace##*/}"
    expect_label 62 49 132 13 F5E483 "${map##*/}"
    point=$(first_point "$trace")
    click_at 146 157
    expect_box "Information" "Leak has been marked" 0
    [ "$(markers_at "$point" "$map")" = 1 ] ||
        fail "no marker in $map at $trace's first point $point"
}
# Clicks Mark Leak until the question about a stale trace shows. Right after a box closes,
# Wine may not yet have enabled the window again, and a click that lands then is dropped; a
# click while the question is open goes nowhere, so a second one cannot mark twice.
click_for_question() {
    for _ in 1 2 3; do
        click_at 146 157
        [ -n "$(window_named "Voidpin" 50 brief)" ] && return 0
    done
    fail "no question about the stale trace"
}
# Answers the question about a stale trace with a key: y for Yes, n for No.
answer_question() {
    local box facts
    box=$(window_named "Voidpin" 50)
    [ -n "$box" ] || fail "no question about the stale trace"
    facts=$(box_facts "Voidpin")
    [ "$facts" = "$(printf 'owner=%s\ntext=%s\nicon=1' "$title" "The leak file is older than the \
map, so it may come from an earlier compile. Mark anyway?")" ] || fail "the question: $facts"
    xdotool windowactivate --sync "$box" key "$1"
    wait_gone "Voidpin"
}

loop="$work/loop"
lay_out_loop "$leak_bench" "$loop"

# "voidpin MAP" from the map's folder, as a compile tool runs it: the .pts beside it.
start_with_map() { # start_with_map FOLDER MAP: sets voidpin_pid, window, window_x, window_y
    (cd "$1" && exec wine "$program" "$2") 2>"$work/voidpin.log" &
    voidpin_pid=$!
    window=$(window_named "$title" 600)
    [ -n "$window" ] || fail "the window started with $1/$2 did not appear"
    eval "$(xdotool getwindowgeometry --shell "$window")"
    window_x=$X window_y=$Y
}
start_with_map "$loop/quake" leak13.map
marks_at_first_point "$loop/quake/leak13.pts" "$loop/quake/leak13.map"

# The mark made the map newer than its trace: a second mark asks first; No does nothing.
cp "$loop/quake/leak13.map" "$work/marked-once.map"
click_for_question
answer_question n
sleep 0.5
[ -z "$(xdotool search --onlyvisible --name '^Information$' 2>/dev/null)" ] ||
    fail "No went on to mark"
cmp -s "$work/marked-once.map" "$loop/quake/leak13.map" || fail "No changed the map"
click_for_question
answer_question y
expect_box "Information" "Leak has been marked" 0
quake_point=$(first_point "$loop/quake/leak13.pts")
[ "$(markers_at "$quake_point" "$loop/quake/leak13.map")" = 2 ] || fail "Yes did not mark"

# Dropped files: a text file changes nothing; a map alone brings the .lin beside it.
drop_files "$window_x" "$window_y" "$loop/hl/notes.txt" || true
sleep 0.5
expect_label 62 33 131 13 F5E483 "leak13.pts"
drop_taken "$window_x" "$window_y" "$loop/hl/leak13.map" ||
    fail "the window did not take the dropped map"
marks_at_first_point "$loop/hl/leak13.lin" "$loop/hl/leak13.map"
close_window
echo "window-e2e: started with a map, asked about a stale trace, took dropped files"

# Mark Hole: the qbsp trace starts at the leaking entity, the marker goes on the hole.
# Clicked until its box shows, as a click right after a box may be dropped (see above).
click_mark_hole_for() { # click_mark_hole_for CAPTION
    for _ in 1 2 3; do
        click_at 146 177
        [ -n "$(window_named "$1" 50 brief)" ] && return 0
    done
    fail "Mark Hole showed no box \"$1\""
}
hole="$work/hole"
lay_out_loop "$leak_bench" "$hole"
start_with_map "$hole/quake" leak13.map
click_mark_hole_for "Information"
facts=$(box_facts "Information")
xdotool windowactivate --sync "$(window_named "Information" 50)" key Return
wait_gone "Information"
[ "$(grep -c LEAK_MARK "$hole/quake/leak13.map")" = 1 ] || fail "Mark Hole did not mark once"
centre=$(marker_centre "$hole/quake/leak13.map") || fail "no marker in $hole/quake/leak13.map"
in_hole "$leak_bench" leak13 "$centre" || fail "the marker at $centre is not in leak13's hole"
[ "$facts" = "$(printf 'owner=%s\ntext=%s\nicon=0' "$title" \
    "Leak has been marked at the hole ($centre)")" ] || fail "Mark Hole's box: $facts"
expect_label 117 171 58 13 F5E483 "Mark Hole" # lit, and still lit after its box

# A map without brushes has no hole: the error box, and the map keeps every byte.
printf '{\r\n"classname" "worldspawn"\r\n}\r\n' >"$hole/hl/leak13.map"
compiled "$hole/hl/leak13.map" "$hole/hl/leak13.lin" "$hole/hl/leak13.pts"
cp -p "$hole/hl/leak13.map" "$work/no-brushes.map"
drop_taken "$window_x" "$window_y" "$hole/hl/leak13.map" ||
    fail "the window did not take the dropped map without brushes"
expect_label 62 49 132 13 F5E483 "leak13.map"
click_mark_hole_for "Voidpin"
expect_box "Voidpin" "No hole found along the trace in $(winepath -w "$hole/hl/leak13.lin")." 1
cmp -s "$work/no-brushes.map" "$hole/hl/leak13.map" || fail "Mark Hole changed a map without brushes"
[ "$hole/hl/leak13.map" -ot "$hole/hl/leak13.lin" ] || fail "Mark Hole touched a map without brushes"
close_window
echo "window-e2e: Mark Hole marked the hole, and left a map without brushes alone"

# The watch: a real map saved beside the window, as an editor saves it.
bench_data=$(dirname "$leak_bench")
sealed_map="$bench_data/real-maps/halflife/hlu-test_fog.map"
leaky_map="$bench_data/leak-bench-real/cases/hlu_test_fog_00036/hlu_test_fog_00036.map"
[ -f "$sealed_map" ] && [ -f "$leaky_map" ] || {
    echo "window-e2e: skipped the watch: no real maps beside the leak bench at '$bench_data'"
    exit 0
}
# Waits until the information line shows TEXT in RRGGBB, centred across the window.
expect_line() { # expect_line RRGGBB TEXT [TENTHS]
    for _ in $(seq 1 $((${3:-100} * patience))); do
        wine "$probe" label "$title" 6 195 187 13 "$1" "$2" centred >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    fail "the information line does not show \"$2\" in $1"
}
# Waits until the test holds, for files the watch writes or takes away.
wait_until() { # wait_until WHAT TEST...
    local what=$1
    shift
    for _ in $(seq 1 $((100 * patience))); do
        "$@" && return 0
        sleep 0.1
    done
    fail "$what"
}
since() { awk -v t0="$1" -v t1="$(date +%s.%N)" 'BEGIN {printf "%.1f", t1 - t0}'; }
watched="$work/watched"
mkdir -p "$watched"
cp "$sealed_map" "$watched/hlu-test_fog.map"
chmod u+w "$watched/hlu-test_fog.map"
start_with_map "$watched" hlu-test_fog.map
expect_line FFFFFF "hlu-test_fog.map is sealed" 300
# Saved as an editor that writes a new file and renames it over the map.
cp "$leaky_map" "$watched/hlu-test_fog.map.new"
saved=$(date +%s.%N)
mv "$watched/hlu-test_fog.map.new" "$watched/hlu-test_fog.map"
wait_until "no .lin and .pts beside the map after a save that opens a hole" \
    test -s "$watched/hlu-test_fog.lin" -a -s "$watched/hlu-test_fog.pts"
echo "window-e2e: the point files came $(since "$saved") s after the save"
expect_line F5E483 "hlu-test_fog.map leaks: 1 hole"
# The point file is the leak file now: Mark Leak marks at its first point.
marks_at_first_point "$watched/hlu-test_fog.lin" "$watched/hlu-test_fog.map"
# A click on the line opens the leak view, a window of its own, at least 400 x 300.
expect_line F5E483 "hlu-test_fog.map leaks: 1 hole"
click_at 100 200
view=$(window_named "Voidpin: hlu-test_fog.map leaks 1" 100)
[ -n "$view" ] || fail "a click on the line of a leaking map opened no leak view"
eval "$(xdotool getwindowgeometry --shell "$view")"
[ "$WIDTH" -ge 400 ] && [ "$HEIGHT" -ge 300 ] || fail "the leak view is ${WIDTH}x$HEIGHT"
# Whole on the 1024 x 768 screen, with whatever frame the window manager put round it.
view_on_screen() {
    local x y w h fl=0 fr=0 ft=0 fb=0 extents
    read -r x y w h < <(xwininfo -id "$view" | awk '/Absolute upper-left X/ {x=$NF}
        /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
    extents=$(xprop -id "$view" _NET_FRAME_EXTENTS 2>/dev/null | grep -o '[0-9, ]*$' | tr -d ' ')
    [ -n "$extents" ] && IFS=, read -r fl fr ft fb <<<"$extents"
    echo "$x,$y ${w}x$h, frame $fl,$fr,$ft,$fb" >"$work/view-place.txt"
    [ -n "$h" ] && ((x - fl >= 0 && y - ft >= 0 && x + w + fr <= 1024 && y + h + fb <= 768))
}
for _ in $(seq 1 $((20 * patience))); do
    view_on_screen && break
    sleep 0.1
done
view_on_screen || fail "the leak view is not whole on the screen: $(cat "$work/view-place.txt")"
red_in_view() {
    (($(import -window "$view" -depth 8 txt:- 2>/dev/null | grep -c '#DC0000') > 50))
}
wait_until "the leak view shows no hole in red" red_in_view
# Saved in place.
cat "$sealed_map" >"$watched/hlu-test_fog.map"
saved=$(date +%s.%N)
wait_until "the point files are still there after a sealed save" \
    test ! -e "$watched/hlu-test_fog.lin" -a ! -e "$watched/hlu-test_fog.pts"
echo "window-e2e: the point files went $(since "$saved") s after the save"
expect_line FFFFFF "hlu-test_fog.map is sealed"
[ -n "$(window_named "Voidpin: hlu-test_fog.map is sealed" 100)" ] ||
    fail "the leak view does not say that the map is sealed"
wait_until "the leak view still shows the hole" eval '! red_in_view'
xdotool windowactivate --sync "$view" key Escape
wait_gone "Voidpin: hlu-test_fog.map is sealed"
kill -0 "$voidpin_pid" 2>/dev/null || fail "Esc on the leak view ended the program"

# The hole opened again, and closed from the leak view: C copies the seal, S writes it.
cp "$leaky_map" "$watched/hlu-test_fog.map.new"
mv "$watched/hlu-test_fog.map.new" "$watched/hlu-test_fog.map"
expect_line F5E483 "hlu-test_fog.map leaks: 1 hole"
click_at 100 200
view=$(window_named "Voidpin: hlu-test_fog.map leaks 1" 100)
[ -n "$view" ] || fail "a click on the line opened no leak view the second time"
[ -f "$mark_program" ] || fail "no voidpin-mark.exe at $mark_program to compare the seal with"
wine "$mark_program" --seal --print "$(winepath -w "$watched/hlu-test_fog.map")" \
    >"$work/seal.txt" 2>/dev/null || fail "voidpin-mark.exe --seal --print failed"
[ -s "$work/seal.txt" ] || fail "voidpin-mark.exe --seal --print found no seal"
clipboard_holds_seal() {
    wine "$probe" clipboard >"$work/clipboard.txt" 2>/dev/null && cmp -s "$work/seal.txt" "$work/clipboard.txt"
}
xdotool windowactivate --sync "$view" key c
wait_until "C put no seal on the clipboard as voidpin-mark --seal --print writes it" \
    clipboard_holds_seal
cp "$watched/hlu-test_fog.map" "$work/before-seal.map"
xdotool windowactivate --sync "$view" key s
wait_until "S did not append the seal to the map as voidpin-mark --seal does" \
    sh -c "cat '$work/before-seal.map' '$work/seal.txt' | cmp -s - '$watched/hlu-test_fog.map'"
wait_until "the point files are still there after the seal" \
    test ! -e "$watched/hlu-test_fog.lin" -a ! -e "$watched/hlu-test_fog.pts"
expect_line FFFFFF "hlu-test_fog.map is sealed"
[ -n "$(window_named "Voidpin: hlu-test_fog.map is sealed" 100)" ] ||
    fail "the leak view does not say that the sealed map is sealed"
echo "window-e2e: the leak view copied the seal to the clipboard and sealed the map"
close_window

# A check of several seconds (60 000 crates in a hall with a window in its wall): the window
# follows a drag of its title strip meanwhile.
awk -v map="$watched/hall.map" -v trace="$work/hall.trace" \
    -f "$(dirname "${BASH_SOURCE[0]}")/../../bench/closed_hall.awk" \
    -f "$(dirname "${BASH_SOURCE[0]}")/../../bench/make_crate_hall.awk"
start_with_map "$watched" hall.map
expect_line 808080 "Checking hall.map" 50
drag_title_strip || fail "dragging the title strip during a check left the window at $X,$Y"
window_x=$X window_y=$Y
wine "$probe" label "$title" 6 195 187 13 808080 "Checking hall.map" centred >/dev/null ||
    fail "the check was over before the drag was"
expect_line F5E483 "hall.map leaks: 1 hole" 600
close_window
echo "window-e2e: the watch followed saves by rename and in place, and a drag during a check"
