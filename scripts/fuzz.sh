#!/usr/bin/env bash
# Builds the libFuzzer targets of the readers with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer (build-fuzz) and runs each for a bounded time, starting from a
# copy of its seed corpus in tests/fuzz/corpus so that the repository stays as it is. Fails
# when a target finds a crash, a leak or a broken property; the input that did it is kept
# in build-fuzz/run/<target>/ and the target's output is shown.
#
# VOIDPIN_FUZZ_SECONDS sets the time for all targets together (default 60), shared evenly.
set -euo pipefail
cd "$(dirname "$0")/.."

targets=(fuzz_leak_point fuzz_leak_file fuzz_marker_size fuzz_marker_inputs fuzz_line_breaks
    fuzz_map_stream fuzz_map_file fuzz_trace_file fuzz_shader_script)
seconds=$(( ${VOIDPIN_FUZZ_SECONDS:-60} / ${#targets[@]} ))
[ "$seconds" -ge 1 ] || seconds=1
# Leak files past the 4096-byte limit of their first line.
declare -A max_len=([fuzz_leak_file]=6000 [fuzz_map_file]=8192)
# The bytes that the number readers look for, so that mutations find them at once.
declare -A dict_option=(
    [fuzz_leak_point]=-dict=tests/fuzz/numbers.dict
    [fuzz_leak_file]=-dict=tests/fuzz/numbers.dict
    [fuzz_marker_size]=-dict=tests/fuzz/numbers.dict
    [fuzz_map_stream]=-dict=tests/fuzz/map.dict
)

echo "== fuzz targets (build-fuzz), ${seconds}s each"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

# Scratch files (the leak file target writes one per input) go to memory where it can.
scratch_base=/dev/shm
[ -d "$scratch_base" ] && [ -w "$scratch_base" ] || scratch_base=${TMPDIR:-/tmp}
scratch=$(mktemp -d "$scratch_base/voidpin-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

failed=()
for target in "${targets[@]}"; do
    run=build-fuzz/run/$target
    corpus=$run/corpus
    # The corpus grown by earlier runs stays; the seeds are put back in case they changed.
    mkdir -p "$corpus"
    cp tests/fuzz/corpus/"$target"/* "$corpus"/
    rm -f "$run"/crash-* "$run"/leak-* "$run"/timeout-* "$run"/oom-*
    log=$run/fuzz.log

    status=0
    TMPDIR=$scratch ASAN_OPTIONS=abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
        build-fuzz/bin/"$target" -max_total_time="$seconds" -print_final_stats=1 \
        -max_len="${max_len[$target]:-4096}" ${dict_option[$target]:-} \
        -artifact_prefix="$run/" "$corpus" \
        >"$log" 2>&1 || status=$?

    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    if [ -z "$runs" ]; then
        runs=$(sed -n 's/.*#\([0-9][0-9]*\).*/\1/p' "$log" | tail -n 1)
    fi
    if [ "$status" -eq 0 ]; then
        echo "fuzz: $target: ${runs:-?} executions, nothing found"
    else
        echo "fuzz: $target: FAILED after ${runs:-?} executions (exit $status); its output:" >&2
        tail -n 60 "$log" >&2
        ls "$run"/crash-* "$run"/leak-* "$run"/timeout-* "$run"/oom-* 2>/dev/null >&2 || true
        failed+=("$target")
    fi
done

if [ ${#failed[@]} -ne 0 ]; then
    echo "fuzz: found faults in: ${failed[*]}" >&2
    exit 1
fi
