# shellcheck shell=bash
# Sourced by the window's end-to-end tests, the Linux program's and the Windows program's
# under Wine, which drive the same window the same way: the files of a compile as the
# designer's loop finds them, where a marker lands, and files dropped on the window.

E2E_SUPPORT_DIR=$(dirname "${BASH_SOURCE[0]}")

# As a compile leaves them: the map saved, then the trace written.
compiled() { # compiled MAP TRACE...
    touch -d '2 minutes ago' "$1"
    shift
    touch -d '1 minute ago' "$@"
}

# The leak bench's leak13 in DIR as each compiler leaves it: quake/ with the map and its .pts,
# hl/ with the map, its .lin and .pts, and a text file that is no trace.
lay_out_loop() { # lay_out_loop LEAK_BENCH DIR
    local bench=$1 dir=$2
    mkdir -p "$dir/quake" "$dir/hl"
    cp "$bench"/cases/leak13/quake/leak13.{map,pts} "$dir/quake/"
    cp "$bench"/cases/leak13/hl/leak13.{map,lin,pts} "$dir/hl/"
    chmod -R u+w "$dir" # the bench's files are kept read-only
    printf 'not a trace\n' >"$dir/hl/notes.txt"
    compiled "$dir/quake/leak13.map" "$dir/quake/leak13.pts"
    compiled "$dir/hl/leak13.map" "$dir/hl/leak13.lin" "$dir/hl/leak13.pts"
}

# The first point of a trace, each number cut toward zero.
first_point() { awk 'NR == 1 {printf "%d %d %d", int($1), int($2), int($3)}' "$1"; }

# How many default markers (20,200,20) around that point the map holds, by their top face.
markers_at() { # markers_at "X Y Z" MAP
    local x y z
    read -r x y z <<<"$1"
    grep -cF "( $((x - 10)) $((y + 100)) $((z + 10)) ) ( $((x + 10)) $((y + 100)) $((z + 10)) )" "$2"
}

# Drops files on the lower part of the window whose top-left corner is at LEFT TOP, as a file
# manager would; its exit status is 2 when the window refused them.
drop_files() { # drop_files LEFT TOP FILE...
    # Named apart from the callers' own left and top, which may be read-only.
    local x=$(($1 + 100)) y=$(($2 + 190))
    shift 2
    /usr/bin/python3 "$E2E_SUPPORT_DIR/xdnd-drop.py" "$x" "$y" "$@"
}

# The same for a drop the window should take: a box that has just closed may still cover
# the window for a moment on a busy machine, so it is tried again for a while.
drop_taken() { # drop_taken LEFT TOP FILE...
    for _ in 1 2 3 4 5; do
        drop_files "$@" && return 0
        sleep 0.5
    done
    return 1
}

# The centre of the last marker in the map, "X Y Z": the middle of the box its faces span.
marker_centre() { # marker_centre MAP
    awk '
        { sub(/\r$/, "") }
        /^"classname"/ { marking = ($0 == "\"classname\" \"LEAK_MARK\""); points = 0 }
        marking && /^\(/ {
            line = $0
            for (k = 0; k < 3; k++) {
                from = index(line, "("); to = index(line, ")")
                split(substr(line, from + 1, to - from - 1), p, " ")
                for (a = 1; a <= 3; a++) {
                    if (points == 0 || p[a] + 0 < low[a]) low[a] = p[a] + 0
                    if (points == 0 || p[a] + 0 > high[a]) high[a] = p[a] + 0
                }
                points++
                line = substr(line, to + 1)
            }
            centre = sprintf("%d %d %d", (low[1] + high[1]) / 2, (low[2] + high[2]) / 2,
                             (low[3] + high[3]) / 2)
        }
        END { if (centre == "") exit 1; print centre }' "$1"
}

# Whether the point "X Y Z" lies in the hole box that the leak bench gives for the case.
in_hole() { # in_hole LEAK_BENCH CASE "X Y Z"
    /usr/bin/python3 - "$1/truth.json" "$2" "$3" <<'PYTHON'
import json
import sys

hole = json.load(open(sys.argv[1]))[sys.argv[2]]["hole"]
point = [float(n) for n in sys.argv[3].split()]
sys.exit(0 if all(hole["min"][i] <= point[i] <= hole["max"][i] for i in range(3)) else 1)
PYTHON
}

# Whether the window at LEFT TOP, WIDTH x HEIGHT on the screen shows its outline: a single
# white line along its top and left edges, a double one along its right and bottom edges,
# black inside them. Looked at a few times, as the window may not have painted yet.
shows_outline() { # shows_outline LEFT TOP WIDTH HEIGHT
    local corner="+$1+$2" width=$3 height=$4 shot status=1
    shot=$(mktemp "${TMPDIR:-/tmp}/voidpin-outline.XXXXXX")
    for _ in $(seq 1 20); do
        if import -window root "png:$shot" 2>/dev/null &&
            convert "png:$shot" -crop "${width}x$height$corner" +repage -depth 8 txt:- |
            awk -v w="$width" -v h="$height" '
                NR > 1 { sub(":", "", $1); colour[$1] = substr($3, 1, 7) }
                END {
                    x = int(w / 2); y = int(h / 2)
                    n = split("0," y " 1," y " " x ",0 " x ",1 " w - 1 "," y " " w - 2 "," y " " \
                              w - 3 "," y " " x "," h - 1 " " x "," h - 2 " " x "," h - 3, at, " ")
                    split("#FFFFFF #000000 #FFFFFF #000000 #FFFFFF #FFFFFF #000000 #FFFFFF " \
                          "#FFFFFF #000000", want, " ")
                    for (i = 1; i <= n; i++)
                        if (colour[at[i]] != want[i]) exit 1
                }'; then
            status=0
            break
        fi
        sleep 0.1
    done
    rm -f "$shot"
    return $status
}
