#!/usr/bin/env bash
# The window's watch over many saves: the real program on a virtual X server of its own,
# started on a real Half-Life map that is saved again and again, sealed and leaking in turn,
# each save renamed over the map as an editor writes it. For each save it waits until the
# point files have come (or gone), and reports how long after the save that was (median and
# slowest), the window's resident memory after the first check and after the last, and the
# processor time the window takes over five idle seconds. Starts Xvfb and openbox and stops
# them, and the program, by PID.
#   bash bench/watch_window.sh [saves]      (default 1000)
set -euo pipefail
cd "$(dirname "$0")/.."

saves=${1:-1000}
voidpin=${VOIDPIN:-build/bin/voidpin}
if [ ! -x "$voidpin" ]; then
    cmake --preset dev >/dev/null
    cmake --build --preset dev -j"$(nproc)" --target voidpin voidpin_leak_bench_data >/dev/null
fi
voidpin=$(realpath "$voidpin")
data=${VOIDPIN_BENCH_DATA:-$(dirname "$voidpin")/../bench-data}
sealed=$data/real-maps/halflife/hlu-test_fog.map
leaky=$data/leak-bench-real/cases/hlu_test_fog_00036/hlu_test_fog_00036.map
if [ ! -f "$sealed" ] || [ ! -f "$leaky" ]; then
    python3 bench/bench_data.py --into "$data" real-maps leak-bench-real >/dev/null
fi

# shellcheck source=../tests/support/virtual-display.sh
source tests/support/virtual-display.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/voidpin-watch-bench.XXXXXX")
app_pid=""
cleanup() {
    if [ -n "$app_pid" ] && kill -0 "$app_pid" 2>/dev/null; then
        kill "$app_pid" 2>/dev/null || true
        wait "$app_pid" 2>/dev/null || true
    fi
    stop_virtual_display
    rm -rf "$work"
}
trap cleanup EXIT
start_virtual_display "$work" || { echo "watch_window: no display" >&2; exit 1; }
mkdir -m 700 "$work/runtime" "$work/maps"
export XDG_RUNTIME_DIR="$work/runtime"
map=$work/maps/hlu-test_fog.map
cp "$sealed" "$map"
chmod u+w "$map"

resident() { awk '/^VmRSS/ {print $2}' "/proc/$app_pid/status"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$app_pid/stat"; }
now() { date +%s.%N; }

(cd "$work/maps" && exec "$voidpin" hlu-test_fog.map) >"$work/voidpin.log" 2>&1 &
app_pid=$!

# Saves a map over the watched one and waits until the point file is there (or gone).
save_and_wait() { # save_and_wait SOURCE present|absent
    cp "$1" "$map.new"
    local saved
    saved=$(now)
    mv "$map.new" "$map"
    for _ in $(seq 6000); do
        if [ "$2" = present ]; then [ -s "$work/maps/hlu-test_fog.lin" ] && break
        else [ ! -e "$work/maps/hlu-test_fog.lin" ] && break; fi
        sleep 0.01
    done
    awk -v t0="$saved" -v t1="$(now)" 'BEGIN {printf "%.3f\n", t1 - t0}' >>"$work/latency"
}

save_and_wait "$leaky" present
sleep 0.5
first=$(resident)
for i in $(seq 2 "$saves"); do
    if ((i % 2)); then save_and_wait "$leaky" present; else save_and_wait "$sealed" absent; fi
done
sleep 0.5
last=$(resident)
ticks_before=$(cpu_ticks)
sleep 5
ticks_after=$(cpu_ticks)
hz=$(getconf CLK_TCK)

median=$(sort -g "$work/latency" | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}')
slowest=$(sort -g "$work/latency" | tail -n1)
echo "watch_window: $saves saves of hlu-test_fog.map, sealed and leaking in turn"
echo "watch_window: point file $median s after the save (median), $slowest s (slowest)"
echo "watch_window: resident memory $((first / 1024)) MiB after the first check," \
    "$((last / 1024)) MiB after the last"
awk -v t="$((ticks_after - ticks_before))" -v hz="$hz" \
    'BEGIN {printf "watch_window: %.2f s of processor time in 5 idle seconds\n", t / hz}'
