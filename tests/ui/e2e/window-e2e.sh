#!/usr/bin/env bash
# The real program on a virtual X server with a real window manager, driven like a user
# with xdotool: where the window opens, what it shows, the file dialogs, marking, the
# drag of the title strip and "X". Starts its own Xvfb and openbox and stops them by PID.
# Then the designer's loop on real compilers' traces: the window started with a map, a
# second mark asked about, files dropped on it by an X drag-and-drop source, and the marker
# put on the hole. Last the watch: saves of a real map beside the window, the leak view whole
# on the screen, its Copy (read back from the clipboard with xclip) and Seal, and a drag while
# a long check runs.
# Usage: window-e2e.sh path/to/voidpin [path/to/leak-bench [path/to/voidpin-mark]]
set -uo pipefail
# shellcheck source=../../support/virtual-display.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/virtual-display.sh"
# shellcheck source=../../support/e2e-common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/e2e-common.sh"

VOIDPIN=${1:?usage: window-e2e.sh path/to/voidpin [path/to/leak-bench [path/to/voidpin-mark]]}
LEAK_BENCH=${2:-}
VOIDPIN_MARK=${3:-$(dirname "$VOIDPIN")/voidpin-mark}
ACCENT='#F5E483'
WHITE='#FFFFFF'
BLACK='#000000'

passed=0
failed=0
APP_PID=""
WORK=$(mktemp -d "${TMPDIR:-/tmp}/voidpin-e2e.XXXXXX")

die() {
    echo "window-e2e: $*" >&2
    exit 1
}

stop() {
    local pid=$1
    if [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; then
        kill "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
    fi
}

cleanup() {
    stop "$APP_PID"
    stop_virtual_display
    if ((failed > 0)) && [[ -f $WORK/shot.png ]]; then
        cp "$WORK/shot.png" "${TMPDIR:-/tmp}/voidpin-e2e-last-failure.png"
        echo "window-e2e: last screenshot kept in ${TMPDIR:-/tmp}/voidpin-e2e-last-failure.png"
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT

check() { # check "what" command...
    local what=$1
    shift
    if "$@"; then
        echo "ok     $what"
        passed=$((passed + 1))
    else
        echo "FAILED $what"
        failed=$((failed + 1))
    fi
}

# Polls a command until it succeeds, up to the given number of tenths of a second.
# A wait that holds ends at once; one that does not counts as a failure only after this many
# times what a quiet machine needs, for a machine loaded by another build.
PATIENCE=${VOIDPIN_TEST_PATIENCE:-8}
wait_for() {
    local tenths=$(($1 * PATIENCE))
    shift
    for ((i = 0; i < tenths; i++)); do
        "$@" >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

for tool in Xvfb openbox xdotool xprop xwininfo import convert; do
    command -v "$tool" >/dev/null || die "$tool is missing: run scripts/install-deps.sh"
done
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || die "python3-xlib is missing: run scripts/install-deps.sh"
[[ -x $VOIDPIN ]] || die "no program at $VOIDPIN: build it first"

start_virtual_display "$WORK" || die "no display to test on"

mkdir -m 700 "$WORK/runtime" "$WORK/maps"
export XDG_RUNTIME_DIR="$WORK/runtime"
printf '1024.000000 -512.500000 64.250000\n0 0 0\n' >"$WORK/maps/e1m1.lin"
printf '{\n"classname" "worldspawn"\n}\n' >"$WORK/maps/e1m1.map"
compiled "$WORK/maps/e1m1.map" "$WORK/maps/e1m1.lin"

# Starts the program in a folder, where the file dialogs open, with these arguments.
start_voidpin() { # start_voidpin FOLDER [ARGUMENT...]
    local folder=$1
    shift
    (cd "$folder" && exec "$VOIDPIN" "$@") >"$WORK/voidpin.log" 2>&1 &
    APP_PID=$!
    wait_for 150 xdotool search --onlyvisible --name '^Voidpin 0\.1B$' ||
        die "the window did not appear within $((15 * PATIENCE)) s: $(cat "$WORK/voidpin.log")"
    WID=$(xdotool search --onlyvisible --name '^Voidpin 0\.1B$' | head -n1)
}
start_voidpin "$WORK/maps"

geometry() { # prints "left top width height" of the window
    xwininfo -id "$WID" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
        /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}'
}

# A screenshot of the window's 199 x 220 pixels as "x,y #RRGGBB" lines.
shoot() {
    local left top
    read -r left top _ < <(geometry)
    import -window root "$WORK/shot.png"
    convert "$WORK/shot.png" -crop "199x220+$left+$top" +repage -depth 8 txt:- |
        awk 'NR > 1 {sub(":", "", $1); print $1, $3}' >"$WORK/shot.txt"
}
pixel_is() { grep -qx "$1,$2 $3" "$WORK/shot.txt"; }
# Number of pixels of a colour in the rectangle left, top, right, bottom (inclusive).
count_in() {
    awk -v l="$1" -v t="$2" -v r="$3" -v b="$4" -v c="$5" '
        {split($1, p, ","); if (p[1] >= l && p[1] <= r && p[2] >= t && p[2] <= b && $2 == c) n++}
        END {print n + 0}' "$WORK/shot.txt"
}
lit() { (($(count_in "$@" "$ACCENT") > 0)); }
unlit() { (($(count_in "$@" "$ACCENT") == 0)); }
# Takes screenshots until the condition holds on one, for up to two seconds (times the
# patience): the window may not have repainted yet when the pointer has just moved.
shows() {
    for _ in $(seq $((20 * PATIENCE))); do
        shoot
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Moves the pointer to a window pixel in two steps, so that the last step is a real move.
point_at() {
    local left top
    read -r left top _ < <(geometry)
    xdotool mousemove $((left + $1 - 1)) $((top + $2))
    sleep 0.1
    xdotool mousemove $((left + $1)) $((top + $2))
    sleep 0.3
}

# Answers an open-file dialog with a name in its folder. Enter may first close the name
# box's completion list, so it is pressed until the dialog has gone.
answer_dialog() {
    local title=$1 name=$2 dialog
    wait_for 100 xdotool search --onlyvisible --name "^$title\$" || return 1
    dialog=$(xdotool search --onlyvisible --name "^$title\$" | head -n1)
    sleep 0.3
    xdotool type --delay 20 "$name"
    for _ in 1 2 3; do
        xdotool key Return
        PATIENCE=1 wait_for 10 sh -c "! xdotool search --onlyvisible --name '^$title\$'" && return 0
    done
    return 1
}

# Waits for a message box with this caption and closes it with Enter.
close_box() {
    wait_for 100 xdotool search --onlyvisible --name "^$1\$" || return 1
    sleep 0.2
    xdotool key Return
    wait_for 50 sh -c "! xdotool search --onlyvisible --name '^$1\$'"
}

# --- Start: place, size, no frame, above other windows, its look.
check "opens at (199, 112), 199 x 220" [ "$(geometry)" = "199 112 199 220" ]
check "stays on top (_NET_WM_STATE_ABOVE)" \
    wait_for 30 sh -c "xprop -id $WID _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE"
point_at 150 190
check "outline: single line top and left, double right and bottom" \
    shows eval 'pixel_is 0 0 $WHITE && pixel_is 198 0 $WHITE && pixel_is 0 219 $WHITE &&
          pixel_is 197 100 $WHITE && pixel_is 198 100 $WHITE && pixel_is 196 100 $BLACK &&
          pixel_is 100 218 $WHITE && pixel_is 100 219 $WHITE && pixel_is 100 217 $BLACK &&
          pixel_is 1 100 $BLACK && pixel_is 197 210 $WHITE && pixel_is 196 210 $BLACK'
check "title strip's bottom edge at y 24 across the window" \
    shows eval 'pixel_is 1 24 $WHITE && pixel_is 197 24 $WHITE && pixel_is 100 23 $BLACK'
check "frames outlined and filled black" \
    shows eval 'pixel_is 174 4 $WHITE && pixel_is 193 20 $WHITE && pixel_is 176 6 $BLACK &&
          pixel_is 102 150 $WHITE && pixel_is 190 165 $WHITE && pixel_is 103 164 $BLACK &&
          pixel_is 102 170 $WHITE && pixel_is 190 185 $WHITE && pixel_is 103 184 $BLACK &&
          pixel_is 150 167 $BLACK && pixel_is 6 86 $WHITE && pixel_is 82 102 $WHITE && pixel_is 7 87 $BLACK'
check "file labels and fields in AccentColor, captions white" \
    shows eval 'lit 62 33 192 45 && lit 7 87 81 101 && unlit 117 151 175 163 &&
          unlit 117 171 174 183 && unlit 18 151 80 163'
check "Mark Hole's caption in its box, white" shows eval '(($(count_in 117 171 174 183 $WHITE) > 20))'

# --- Mark Leak lights only once both files are chosen.
point_at 140 156
shoot
check "Mark Leak stays white without files" unlit 117 151 175 163
point_at 140 176
shoot
check "Mark Hole stays white without files" unlit 117 171 174 183
point_at 30 155
xdotool click 1
check "the leak file's dialog takes a name" answer_dialog "Please select LeakFile" e1m1.lin
check "the map file's dialog takes a name" answer_dialog "Please select MapFile" e1m1.map
point_at 150 190
point_at 140 156
check "Mark Leak lights once both files are chosen" shows lit 117 151 175 163
point_at 140 176
check "Mark Hole lights once both files are chosen" shows lit 117 171 174 183
point_at 150 167
check "the background between them turns both white" \
    shows eval 'unlit 117 151 175 163 && unlit 117 171 174 183'
point_at 140 156

# --- A double click on Mark Leak marks the map once.
xdotool click --repeat 2 --delay 60 1
check "Mark Leak reports \"Information\"" close_box Information
sleep 0.5
check "no second box" sh -c "! xdotool search --onlyvisible --name '^Information\$'"
check "the map holds exactly one marker" [ "$(grep -c LEAK_MARK "$WORK/maps/e1m1.map")" = 1 ]

# --- A failure shows the error box captioned with the program's name; the window goes on.
rm "$WORK/maps/e1m1.lin"
point_at 141 156
xdotool click 1
check "a missing leak file gives the error box \"Voidpin\"" close_box Voidpin

# --- Dragging the title strip moves the window, once dragging is armed.
# Moves the pointer onto the strip, then drags it by (100, 60) in five steps.
drag_title_strip() {
    local left top step
    point_at 120 10
    read -r left top _ < <(geometry)
    xdotool mousedown 1
    sleep 0.3
    for step in 1 2 3 4 5; do
        xdotool mousemove $((left + 120 + step * 20)) $((top + 10 + step * 12))
        sleep 0.1
    done
    sleep 0.2
    xdotool mouseup 1
    sleep 0.3
}
drag_title_strip
check "the window followed the drag by (100, 60)" [ "$(geometry)" = "299 172 199 220" ]

# --- "X" ends the program with exit code 0.
close_window() {
    point_at 185 12
    xdotool click 1
    if wait_for 100 sh -c "! kill -0 $APP_PID"; then
        wait "$APP_PID"
        code=$?
        APP_PID=""
        check "X ends the program with exit code 0" [ "$code" = 0 ]
    else
        check "X ends the program" false
    fi
}
close_window

# --- The loop: compile, start the window with the map (or drop the map on it), mark.
mark_leak() {
    point_at 140 156
    xdotool click 1
}
mark_hole() {
    point_at 140 176
    xdotool click 1
}

if [[ -d $LEAK_BENCH/cases/leak13 ]]; then
    LOOP="$WORK/loop"
    lay_out_loop "$LEAK_BENCH" "$LOOP"

    # "voidpin MAP" from the map's folder, as a compile tool runs it: the .pts beside it.
    start_voidpin "$LOOP/quake" leak13.map
    quake_point=$(first_point "$LOOP/quake/leak13.pts")
    mark_leak
    check "started with a map, Mark Leak marks it" close_box Information
    check "at the first point of the .pts beside it ($quake_point)" \
        [ "$(markers_at "$quake_point" "$LOOP/quake/leak13.map")" = 1 ]

    # The mark made the map newer than its trace: a second mark asks first.
    cp "$LOOP/quake/leak13.map" "$WORK/marked-once.map"
    mark_leak
    check "a second mark asks about the stale trace" wait_for 50 \
        xdotool search --onlyvisible --name '^Voidpin$'
    sleep 0.2
    xdotool key n
    check "No closes the question" wait_for 50 sh -c "! xdotool search --onlyvisible --name '^Voidpin\$'"
    sleep 0.5
    check "and shows nothing more" sh -c "! xdotool search --onlyvisible --name '^Information\$'"
    check "and leaves the map as it was" cmp -s "$WORK/marked-once.map" "$LOOP/quake/leak13.map"
    mark_leak
    wait_for 50 xdotool search --onlyvisible --name '^Voidpin$'
    sleep 0.2
    xdotool key y
    check "Yes marks anyway" close_box Information
    check "a second marker" [ "$(markers_at "$quake_point" "$LOOP/quake/leak13.map")" = 2 ]
    cp "$LOOP/quake/leak13.map" "$WORK/marked-twice.map"

    # Dropped files: other files are refused; a map alone brings the .lin beside it.
    read -r left top _ < <(geometry)
    drop_files "$left" "$top" "$LOOP/hl/notes.txt"
    check "a dropped text file is refused" [ $? = 2 ]
    check "a map dropped on the window is taken" drop_taken "$left" "$top" "$LOOP/hl/leak13.map"
    hl_point=$(first_point "$LOOP/hl/leak13.lin")
    mark_leak
    check "Mark Leak marks the dropped map" close_box Information
    check "at the first point of the .lin beside it ($hl_point)" \
        [ "$(markers_at "$hl_point" "$LOOP/hl/leak13.map")" = 1 ]
    check "and leaves the other map alone" cmp -s "$WORK/marked-twice.map" "$LOOP/quake/leak13.map"
    close_window

    # Mark Hole: the qbsp trace starts at the leaking entity, the marker goes on the hole.
    HOLE="$WORK/hole"
    lay_out_loop "$LEAK_BENCH" "$HOLE"
    start_voidpin "$HOLE/quake" leak13.map
    mark_hole
    check "Mark Hole reports \"Information\"" close_box Information
    check "the map holds exactly one marker" [ "$(grep -c LEAK_MARK "$HOLE/quake/leak13.map")" = 1 ]
    centre=$(marker_centre "$HOLE/quake/leak13.map")
    check "centred inside leak13's hole ($centre)" in_hole "$LEAK_BENCH" leak13 "$centre"
    point_at 60 200 # the information line, which changes no colour
    check "Mark Hole stays lit after its box" shows lit 117 171 174 183

    # A map without brushes has no hole: the error box, and the map keeps every byte.
    printf '{\r\n"classname" "worldspawn"\r\n}\r\n' >"$HOLE/hl/leak13.map"
    compiled "$HOLE/hl/leak13.map" "$HOLE/hl/leak13.lin" "$HOLE/hl/leak13.pts"
    cp -p "$HOLE/hl/leak13.map" "$WORK/no-brushes.map"
    read -r left top _ < <(geometry)
    check "a map without brushes dropped on the window is taken" \
        drop_taken "$left" "$top" "$HOLE/hl/leak13.map"
    mark_hole
    check "Mark Hole on it gives the error box \"Voidpin\"" close_box Voidpin
    check "and the map keeps every byte" cmp -s "$WORK/no-brushes.map" "$HOLE/hl/leak13.map"
    check "and its time" [ "$HOLE/hl/leak13.map" -ot "$HOLE/hl/leak13.lin" ]
    close_window
else
    echo "skipped the loop on real traces: no leak bench at '$LEAK_BENCH'"
fi

# --- The watch: a real map saved beside the window, as an editor saves it.
BENCH_DATA=$(dirname "$LEAK_BENCH")
SEALED_MAP=$BENCH_DATA/real-maps/halflife/hlu-test_fog.map
LEAKY_MAP=$BENCH_DATA/leak-bench-real/cases/hlu_test_fog_00036/hlu_test_fog_00036.map
GREY='#808080'
# The information line's pixels in a colour: the line is grey, white or AccentColor.
line_in() { (($(count_in 6 195 192 207 "$1") > 20)); }
line_only_in() {
    local colour
    line_in "$1" || return 1
    for colour in "$GREY" "$WHITE" "$ACCENT"; do
        [[ $colour == "$1" ]] && continue
        (($(count_in 6 195 192 207 "$colour") == 0)) || return 1
    done
}
# Seconds since the given time (from date +%s.%N), to a tenth.
since() { awk -v t0="$1" -v t1="$(date +%s.%N)" 'BEGIN {printf "%.1f", t1 - t0}'; }
if [[ -f $SEALED_MAP && -f $LEAKY_MAP ]]; then
    WATCHED=$WORK/watched
    mkdir -p "$WATCHED"
    cp "$SEALED_MAP" "$WATCHED/hlu-test_fog.map"
    chmod u+w "$WATCHED/hlu-test_fog.map"
    start_voidpin "$WATCHED" hlu-test_fog.map
    check "a sealed map: the line says so in white" shows line_only_in "$WHITE"
    # Saved as an editor that writes a new file and renames it over the map.
    cp "$LEAKY_MAP" "$WATCHED/hlu-test_fog.map.new"
    saved=$(date +%s.%N)
    mv "$WATCHED/hlu-test_fog.map.new" "$WATCHED/hlu-test_fog.map"
    check "a save that opens a hole puts SDHLT's .lin and .pts beside the map" \
        wait_for 100 test -s "$WATCHED/hlu-test_fog.lin" -a -s "$WATCHED/hlu-test_fog.pts"
    echo "       (after $(since "$saved") s)"
    check "and the line says it leaks, in AccentColor" shows line_only_in "$ACCENT"
    # A click on the line opens the leak view, a window of its own.
    point_at 100 200
    xdotool click 1
    check "a click on the line opens the leak view" \
        wait_for 100 xdotool search --onlyvisible --name '^Voidpin: hlu-test_fog.map leaks 1$'
    VIEW=$(xdotool search --onlyvisible --name '^Voidpin: hlu-test_fog.map leaks 1$' | head -n1)
    view_shot() { # the leak view's pixels as "x,y #RRGGBB" lines
        import -window "$VIEW" -depth 8 txt:- 2>/dev/null |
            awk 'NR > 1 {sub(":", "", $1); print $1, $3}' >"$WORK/view.txt"
    }
    view_red() { view_shot && (($(grep -c ' #DC0000$' "$WORK/view.txt") > 50)); }
    read -r view_width view_height < <(xwininfo -id "$VIEW" | awk '/Width:/ {w=$NF} /Height:/ {h=$NF} END {print w, h}')
    check "at least 400 x 300 (${view_width:-?} x ${view_height:-?})" \
        [ "${view_width:-0}" -ge 400 -a "${view_height:-0}" -ge 300 ]
    # Its frame too: openbox tells the frame's extents once it has put one round the view.
    view_on_screen() {
        local x y w h extents fl fr ft fb
        read -r x y w h < <(xwininfo -id "$VIEW" | awk '/Absolute upper-left X/ {x=$NF}
            /Absolute upper-left Y/ {y=$NF} /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
        extents=$(xprop -id "$VIEW" _NET_FRAME_EXTENTS | grep -o '[0-9, ]*$' | tr -d ' ')
        IFS=, read -r fl fr ft fb <<<"$extents"
        [[ -n $fb ]] && ((x - fl >= 0 && y - ft >= 0 && x + w + fr <= 1024 && y + h + fb <= 768))
    }
    check "whole on the 1024 x 768 screen, its frame too" wait_for 50 view_on_screen
    check "showing the hole and the path in red" wait_for 30 view_red
    # Saved in place.
    cat "$SEALED_MAP" >"$WATCHED/hlu-test_fog.map"
    saved=$(date +%s.%N)
    check "a sealed save takes the point files away" \
        wait_for 100 test ! -e "$WATCHED/hlu-test_fog.lin" -a ! -e "$WATCHED/hlu-test_fog.pts"
    echo "       (after $(since "$saved") s)"
    check "and the line says it is sealed again" shows line_only_in "$WHITE"
    check "and so does the leak view, without its picture" \
        eval 'wait_for 100 xdotool search --onlyvisible --name "^Voidpin: hlu-test_fog.map is sealed\$" &&
              ! view_red'
    xdotool windowactivate --sync "$VIEW" key Escape
    check "Esc closes the leak view" \
        wait_for 50 sh -c "! xdotool search --onlyvisible --name '^Voidpin: hlu-test_fog'"
    check "and the small window goes on" kill -0 "$APP_PID"

    # The hole opened again, and closed from the leak view: C copies the seal, S writes it.
    cp "$LEAKY_MAP" "$WATCHED/hlu-test_fog.map.new"
    mv "$WATCHED/hlu-test_fog.map.new" "$WATCHED/hlu-test_fog.map"
    check "the hole opened again: the line says it leaks" \
        eval 'wait_for 100 test -s "$WATCHED/hlu-test_fog.pts" && shows line_only_in "$ACCENT"'
    point_at 100 200
    xdotool click 1
    check "the leak view opens again" \
        wait_for 100 xdotool search --onlyvisible --name '^Voidpin: hlu-test_fog.map leaks 1$'
    VIEW=$(xdotool search --onlyvisible --name '^Voidpin: hlu-test_fog.map leaks 1$' | head -n1)
    if [[ -x $VOIDPIN_MARK ]]; then
        "$VOIDPIN_MARK" --seal --print "$WATCHED/hlu-test_fog.map" >"$WORK/seal.txt" 2>/dev/null
        check "voidpin-mark --seal --print finds a seal" test -s "$WORK/seal.txt"
    else
        echo "       (no voidpin-mark at '$VOIDPIN_MARK': the seal is compared with nothing)"
        : >"$WORK/seal.txt"
    fi
    clipboard_holds() { # clipboard_holds FILE: the clipboard's text is FILE's bytes
        xclip -selection clipboard -o >"$WORK/clipboard.txt" 2>/dev/null &&
            cmp -s "$1" "$WORK/clipboard.txt"
    }
    if command -v xclip >/dev/null && [[ -s $WORK/seal.txt ]]; then
        xdotool windowactivate --sync "$VIEW" key c
        check "C puts the seal on the clipboard, as voidpin-mark --seal --print writes it" \
            wait_for 100 clipboard_holds "$WORK/seal.txt"
        # Something else copied meanwhile; xclip serves it until the window takes it back.
        printf 'other text' >"$WORK/other.txt"
        xclip -selection clipboard -i "$WORK/other.txt" </dev/null >/dev/null 2>&1
        wait_for 20 clipboard_holds "$WORK/other.txt"
        xdotool windowactivate --sync "$VIEW" key ctrl+c
        check "and so does Ctrl+C" wait_for 100 clipboard_holds "$WORK/seal.txt"
    else
        echo "       (no xclip or no seal to compare: the clipboard is not read back)"
    fi
    cp "$WATCHED/hlu-test_fog.map" "$WORK/before-seal.map"
    xdotool windowactivate --sync "$VIEW" key s
    if [[ -s $WORK/seal.txt ]]; then
        check "S appends the seal to the map, as voidpin-mark --seal does" \
            wait_for 100 sh -c "cat '$WORK/before-seal.map' '$WORK/seal.txt' |
                cmp -s - '$WATCHED/hlu-test_fog.map'"
    else
        check "S writes the map" wait_for 100 sh -c "! cmp -s '$WORK/before-seal.map' \
            '$WATCHED/hlu-test_fog.map'"
    fi
    check "the watch checks the sealed map: its point files go" \
        wait_for 100 test ! -e "$WATCHED/hlu-test_fog.lin" -a ! -e "$WATCHED/hlu-test_fog.pts"
    check "and the line says it is sealed" shows line_only_in "$WHITE"
    check "and so does the leak view" \
        wait_for 100 xdotool search --onlyvisible --name '^Voidpin: hlu-test_fog.map is sealed$'
    close_window

    # A check of several seconds: 60 000 crates in a hall with a window in its wall.
    awk -v map="$WATCHED/hall.map" -v trace="$WORK/hall.trace" \
        -f "$(dirname "${BASH_SOURCE[0]}")/../../../bench/closed_hall.awk" \
        -f "$(dirname "${BASH_SOURCE[0]}")/../../../bench/make_crate_hall.awk"
    start_voidpin "$WATCHED" hall.map
    drag_title_strip
    shoot
    check "while the check runs the window follows a drag of its title strip" \
        eval '[ "$(geometry)" = "299 172 199 220" ] && line_only_in "$GREY"'
    check "and the check ends in a leak" \
        eval 'PATIENCE=$((PATIENCE * 4)) wait_for 150 shows line_only_in "$ACCENT"'
    close_window
else
    echo "skipped the watch: no real maps beside the leak bench at '$BENCH_DATA'"
fi

echo "$passed passed, $failed failed"
((failed == 0))
