#!/usr/bin/env bash
# Scores voidpin-mark --locate on the five leak benches (box rooms, Quake 2 and 3 traces,
# brushes that do not seal, real maps, real maps with an entity moved outside), a hit being a point inside the hole's box grown by 16
# units on every side. Prints hits per set, game and trace beside the trace's first point, and
# the slowest answer. Then scores --check, the map's own leak check, on the same sets and on
# real-maps and leak-bench-multi (bench/score_leak_check.py): its verdicts, its holes, and its
# speed against the compilers'. The sets are the project's, bench/data/, unpacked under build/bench-data
# (or VOIDPIN_BENCH_DATA) the first time and whenever an archive changes (bench/bench_data.py).
#   bash bench/leak_bench.sh [--check] [--misses] [--serial] [--sets=A,B] [--check-first] [--big]
#     --check  exit 1 when a set scores below the figures reached (bench/score_leak_benches.py,
#              bench/score_leak_check.py)
#     --misses name every miss
#     --serial one answer at a time, so that the slowest answer's time means something
#     --check-first  also score the first place --check lists for each map, beside the
#              trace's answer, and name the answers that miss where it hits
#     --sets=A,B  score only these sets (leak-bench, leak-bench-q2q3, leak-bench-sealers,
#              leak-bench-real, leak-bench-outside)
#     --big    also time --locate and --check on two generated maps, and give their peak
#              memory: 110 000 brushes with a trace of 10 000 points (bench/make_big_leak.awk),
#              and a hall of 60 000 crates of 24 heights (bench/make_crate_hall.awk)
set -euo pipefail
cd "$(dirname "$0")/.."

big=0 score=() first=()
for argument in "$@"; do
    case $argument in
    --check | --misses | --serial | --sets=*) score+=("$argument") ;;
    --check-first) first=("$argument") ;;
    --big) big=1 ;;
    *) echo "usage: bash bench/leak_bench.sh [--check] [--misses] [--serial] [--sets=A,B] [--check-first] [--big]" >&2; exit 2 ;;
    esac
done

mark=${VOIDPIN_MARK:-build/bin/voidpin-mark}
if [ ! -x "$mark" ]; then
    cmake --preset dev >/dev/null
    cmake --build --preset dev -j"$(nproc)" --target voidpin-mark >/dev/null
fi
python3 bench/score_leak_benches.py "$mark" "${score[@]}" "${first[@]}"
echo "== the map's own check"
python3 bench/score_leak_check.py "$mark" "${score[@]}"

# Times --locate and --check three times each on a generated map and gives their peak memory.
time_map() {
    local name=$1 map=$2 trace=$3 run start seconds peak cpu
    for run in 1 2 3; do
        start=$(date +%s.%N)
        /usr/bin/time -v -o "$bigwork/time.txt" "$mark" --locate "$trace" "$map" >"$bigwork/hole"
        seconds=$(echo "$(date +%s.%N) - $start" | bc)
        peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$bigwork/time.txt")
        cpu=$(awk -F': ' '/(User|System) time/ { s += $2 } END { print s }' "$bigwork/time.txt")
        printf '%s, run %d: hole %s in %.3f s (%.3f s of processor time), peak memory %d KiB\n' \
            "$name" "$run" "$(cat "$bigwork/hole")" "$seconds" "$cpu" "$peak"
    done
    for run in 1 2 3; do
        start=$(date +%s.%N)
        /usr/bin/time -v -o "$bigwork/time.txt" "$mark" --check "$map" >"$bigwork/check" ||
            [ $? = 3 ]
        seconds=$(echo "$(date +%s.%N) - $start" | bc)
        peak=$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$bigwork/time.txt")
        printf '%s, check %d: %s in %.3f s, peak memory %d KiB\n' "$name" "$run" \
            "$(head -1 "$bigwork/check")" "$seconds" "$peak"
    done
}

if [ "$big" = 1 ]; then
    # On the same disk as the project, not in a memory-backed /tmp.
    mkdir -p build
    bigwork=$(mktemp -d "$PWD/build/leak-bench.XXXXXX")
    trap 'rm -rf "$bigwork"' EXIT
    awk -v map="$bigwork/big.map" -v trace="$bigwork/big.pts" -f bench/closed_hall.awk \
        -f bench/make_big_leak.awk \
        2>"$bigwork/brushes"
    printf 'large map: %s, %s trace points, %s MiB\n' "$(cat "$bigwork/brushes")" \
        "$(wc -l <"$bigwork/big.pts")" "$(($(stat -c %s "$bigwork/big.map") >> 20))"
    time_map "large map" "$bigwork/big.map" "$bigwork/big.pts"
    awk -v map="$bigwork/hall.map" -v trace="$bigwork/hall.pts" -f bench/closed_hall.awk \
        -f bench/make_crate_hall.awk \
        2>"$bigwork/brushes"
    printf 'crate hall: %s, crates of 24 heights, %s MiB\n' "$(cat "$bigwork/brushes")" \
        "$(($(stat -c %s "$bigwork/hall.map") >> 20))"
    time_map "crate hall" "$bigwork/hall.map" "$bigwork/hall.pts"
fi
