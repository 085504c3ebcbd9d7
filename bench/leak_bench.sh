#!/usr/bin/env bash
# Scores voidpin-mark --locate on the leak bench: every case and trace of
# ../shared/leak-bench/, a hit being a point inside the hole's box grown by 16 units on every
# side. Prints hit rates per kind and per trace, the total "N/72 hits" and the time taken.
#   bash bench/leak_bench.sh [--check] [--big]
#     --check  exit 1 unless every answer is a hit
#     --big    also time --locate on a generated map of 100 000 brushes with a trace of
#              10 000 points, and give its peak memory
set -euo pipefail
cd "$(dirname "$0")/.."

check=0 big=0
for argument in "$@"; do
    case $argument in
    --check) check=1 ;;
    --big) big=1 ;;
    *) echo "usage: bash bench/leak_bench.sh [--check] [--big]" >&2; exit 2 ;;
    esac
done

bench=${VOIDPIN_LEAK_BENCH:-../shared/leak-bench}
mark=${VOIDPIN_MARK:-build/bin/voidpin-mark}
if [ ! -x "$mark" ]; then
    cmake --preset dev >/dev/null
    cmake --build --preset dev -j"$(nproc)" --target voidpin-mark >/dev/null
fi
if [ ! -f "$bench/truth.json" ]; then
    echo "leak_bench: no bench at $bench" >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
answers=$work/answers.tsv
: >"$answers"

start=$(date +%s.%N)
for folder in "$bench"/cases/*/; do
    id=$(basename "$folder")
    for trace in quake hl-lin hl-pts; do
        case $trace in
        quake) leak=$folder/quake/$id.pts map=$folder/quake/$id.map ;;
        hl-lin) leak=$folder/hl/$id.lin map=$folder/hl/$id.map ;;
        hl-pts) leak=$folder/hl/$id.pts map=$folder/hl/$id.map ;;
        esac
        if point=$("$mark" --locate "$leak" "$map" 2>"$work/error"); then
            printf '%s\t%s\t%s\n' "$id" "$trace" "$point" >>"$answers"
        else
            printf '%s\t%s\t(no answer: %s)\n' "$id" "$trace" "$(cat "$work/error")" >&2
        fi
    done
done
elapsed=$(echo "$(date +%s.%N) - $start" | bc)

# truth.json holds one case a line; awk takes the numbers it needs from each.
awk -F'\t' -v elapsed="$elapsed" '
    FNR == NR {
        if (match($0, /"leak[0-9]+"/)) {
            id = substr($0, RSTART + 1, RLENGTH - 2)
            line = $0
            match(line, /"kind": "[a-z_]+"/); kind[id] = substr(line, RSTART + 9, RLENGTH - 10)
            match(line, /"hole": \{"max": \[[-0-9., ]+\], "min": \[[-0-9., ]+\]\}/)
            hole = substr(line, RSTART, RLENGTH)
            gsub(/[^-0-9., ]/, " ", hole)
            n = split(hole, v, /[ ,]+/)
            k = 0
            for (i = 1; i <= n; i++) if (v[i] != "") numbers[++k] = v[i]
            for (a = 1; a <= 3; a++) { hi[id, a] = numbers[a]; lo[id, a] = numbers[a + 3] }
            ids[++cases] = id
        }
        next
    }
    {
        split($3, p, " ")
        hit = 1
        for (a = 1; a <= 3; a++)
            if (p[a] == "" || p[a] + 0 < lo[$1, a] - 16 || p[a] + 0 > hi[$1, a] + 16) hit = 0
        answered[$1, $2] = hit
        if (!hit) printf "miss\t%s\t%s\t%s\n", $1, $2, $3 > "/dev/stderr"
    }
    END {
        split("quake hl-lin hl-pts", traces, " ")
        total = 0; hits = 0
        for (c = 1; c <= cases; c++) {
            id = ids[c]
            for (t = 1; t <= 3; t++) {
                h = ((id, traces[t]) in answered) ? answered[id, traces[t]] : 0
                kindHits[kind[id]] += h; kindAll[kind[id]]++
                traceHits[traces[t]] += h; traceAll[traces[t]]++
                hits += h; total++
            }
        }
        printf "%-14s %s\n", "kind", "hits"
        for (k in kindAll) printf "%-14s %d/%d\n", k, kindHits[k], kindAll[k] | "sort"
        close("sort")
        printf "%-14s %s\n", "trace", "hits"
        for (t = 1; t <= 3; t++) printf "%-14s %d/%d\n", traces[t], traceHits[traces[t]], traceAll[traces[t]]
        printf "%d/%d hits in %.2f s\n", hits, total, elapsed
        print hits == total ? "all" : "some" > "'"$work"'/verdict"
    }' "$bench/truth.json" "$answers"

if [ "$check" = 1 ] && [ "$(cat "$work/verdict")" != all ]; then
    echo "leak_bench: not every answer is a hit" >&2
    exit 1
fi

if [ "$big" = 1 ]; then
    # On the same disk as the project, not in a memory-backed /tmp.
    mkdir -p build
    bigwork=$(mktemp -d "$PWD/build/leak-bench.XXXXXX")
    trap 'rm -rf "$work" "$bigwork"' EXIT
    awk -v map="$bigwork/big.map" -v trace="$bigwork/big.pts" -f bench/make_big_leak.awk \
        2>"$bigwork/brushes"
    printf 'large map: %s, %s trace points, %s MiB\n' "$(cat "$bigwork/brushes")" \
        "$(wc -l <"$bigwork/big.pts")" "$(($(stat -c %s "$bigwork/big.map") >> 20))"
    for run in 1 2 3; do
        start=$(date +%s.%N)
        /usr/bin/time -v -o "$bigwork/time.txt" "$mark" --locate "$bigwork/big.pts" \
            "$bigwork/big.map" >"$bigwork/hole"
        seconds=$(echo "$(date +%s.%N) - $start" | bc)
        peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$bigwork/time.txt")
        cpu=$(awk -F': ' '/(User|System) time/ { s += $2 } END { print s }' "$bigwork/time.txt")
        printf 'run %d: hole %s in %.3f s (%.3f s of processor time), peak memory %d KiB\n' \
            "$run" "$(cat "$bigwork/hole")" "$seconds" "$cpu" "$peak"
    done
fi
