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
    local left=$1 top=$2
    shift 2
    /usr/bin/python3 "$E2E_SUPPORT_DIR/xdnd-drop.py" $((left + 100)) $((top + 190)) "$@"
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
