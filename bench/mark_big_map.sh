#!/usr/bin/env bash
# Marks a 256 MiB map, once with CR LF and once with LF-only line breaks, and compares the
# wall time with a dd copy of the same file that is flushed to disk, the floor for any tool
# that rewrites a map safely. Also reports voidpin-mark's peak resident memory.
#   bash bench/mark_big_map.sh [runs]      (default 3 runs each; the median is shown)
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-3}
size_mib=256
mark=${VOIDPIN_MARK:-build/bin/voidpin-mark}
if [ ! -x "$mark" ]; then
    cmake --preset dev >/dev/null
    cmake --build --preset dev -j"$(nproc)" --target voidpin-mark >/dev/null
fi

# On the same disk as the project, not in a memory-backed /tmp.
work=$(mktemp -d "$PWD/build/bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
printf '120.500000 -340.250000 64.000000\n' >"$work/trace.lin"

face='( -64 -64 -64 ) ( -64 -63 -64 ) ( -64 -64 -63 ) BRICK_WALL [ 0 1 0 0 ] [ 0 0 -1 0 ] 0 1 1'

make_map() { # $1: line break, $2: file; yes ends on a broken pipe, which is expected
    { printf '{\n"classname" "worldspawn"\n'; yes "$face$1" || true; } |
        head -c "$((size_mib << 20))" >"$2"
}

seconds() { date +%s.%N; }
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%-8s %10s %10s %7s %12s\n' "breaks" "dd (s)" "mark (s)" "ratio" "peak RSS"
for breaks in crlf lf; do
    if [ "$breaks" = crlf ]; then make_map $'\r' "$work/source.map"; else make_map '' "$work/source.map"; fi
    sync
    dd_times=() mark_times=() peaks=()
    for _ in $(seq "$runs"); do
        # dd overwrites the copy of the run before, as marking replaces the map: both then
        # free a 256 MiB file's blocks inside the timing.
        sync
        start=$(seconds)
        dd if="$work/source.map" of="$work/copy.map" bs=1M conv=fsync status=none
        dd_times+=("$(echo "$(seconds) - $start" | bc)")

        cp "$work/source.map" "$work/level.map"
        touch "$work/trace.lin" # a trace newer than the map, as after a compile
        sync
        start=$(seconds)
        /usr/bin/time -v -o "$work/time.txt" "$mark" "$work/trace.lin" "$work/level.map" >/dev/null
        mark_times+=("$(echo "$(seconds) - $start" | bc)")
        peaks+=("$(awk -F': ' '/Maximum resident set size/ { print $2 }' "$work/time.txt")")
    done
    dd_median=$(printf '%s\n' "${dd_times[@]}" | median)
    mark_median=$(printf '%s\n' "${mark_times[@]}" | median)
    peak=$(printf '%s\n' "${peaks[@]}" | sort -g | tail -1)
    printf '%-8s %10.3f %10.3f %7.2f %9s KiB\n' "$breaks" "$dd_median" "$mark_median" \
        "$(echo "$mark_median / $dd_median" | bc -l)" "$peak"
done
