# Sourced by the end-to-end tests: an X server of their own on a free display number, with
# openbox as window manager, each waited for until ready and stopped by its PID.

# start_virtual_display DIR: exports DISPLAY; keeps its logs in DIR. On failure says why on
# standard error and returns 1.
start_virtual_display() {
    local dir=$1 i
    # A machine loaded by another build may need many times what a quiet one does; a server
    # that is ready ends the wait at once.
    local tenths=$((100 * ${VOIDPIN_TEST_PATIENCE:-8}))
    # Xvfb chooses a free display number itself and writes it once it accepts clients.
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
    VIRTUAL_XVFB_PID=$!
    for ((i = 0; i < tenths; i++)); do
        grep -q '[0-9]' "$dir/display" 2>/dev/null && break
        sleep 0.1
    done
    if ! grep -q '[0-9]' "$dir/display" 2>/dev/null; then
        echo "Xvfb did not start within $((tenths / 10)) s: $(cat "$dir/xvfb.log")" >&2
        return 1
    fi
    export DISPLAY=":$(tr -d '[:space:]' <"$dir/display")"

    openbox --sm-disable >"$dir/openbox.log" 2>&1 &
    VIRTUAL_WM_PID=$!
    for ((i = 0; i < tenths; i++)); do
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    echo "openbox did not take the display $DISPLAY within $((tenths / 10)) s: $(cat "$dir/openbox.log")" >&2
    return 1
}

# Stops the window manager, then the X server, each by the PID it was started with.
stop_virtual_display() {
    local pid
    for pid in "${VIRTUAL_WM_PID:-}" "${VIRTUAL_XVFB_PID:-}"; do
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
        fi
    done
    VIRTUAL_WM_PID="" VIRTUAL_XVFB_PID=""
}
