#!/usr/bin/env bash
# The notch on its two backends in one run: Orlet on a virtual X server, then on a private
# headless sway with native layer-shell panels, each left alone and then with a tone playing in
# mpv (the waveform wings animate): CPU over the same seconds, and memory, one after the other
# so neither shares the other's pages.
# usage: bench/wayland.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=${1:-build-bench}
seconds=${2:-60}
source "$(dirname "$0")/desktop.sh"
session_peers

# sway refuses root: as root it runs as nobody, in a runtime folder of its own that Orlet, root,
# may still enter.
sway_runtime=$work/sway-runtime
mkdir -p "$sway_runtime" && chmod 700 "$sway_runtime"
printf 'xwayland disable\noutput * bg #6a8bb0 solid_color\noutput HEADLESS-1 resolution 1440x900\n' \
    >"$work/sway.conf"
as_user=()
if [ "$(id -u)" = 0 ]; then
    chown nobody:nogroup "$sway_runtime"
    chmod 755 "$work"
    chmod 644 "$work/sway.conf"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
env -i PATH="$PATH" XDG_RUNTIME_DIR="$sway_runtime" WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman "${as_user[@]}" sway -c "$work/sway.conf" >"$work/sway.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do ls "$sway_runtime"/wayland-* >/dev/null 2>&1 && break; sleep 0.05; done
socket=$(basename "$(ls "$sway_runtime"/wayland-? | head -1)")

# measure NAME PID: CPU over `seconds` after start-up, and memory at the end.
measure() {
    local before after
    before=$(cpu_ticks "$2")
    sleep "$seconds"
    after=$(cpu_ticks "$2")
    awk -v n="$1" -v d=$((after - before)) -v t="$ticks" -v s="$seconds" -v m="$(memory "$2")" \
        'BEGIN {printf "%-30s CPU %.3f %% of one core over %d s, %s\n", n, 100 * d / t / s, s, m}'
}

# run BACKEND ENVIRONMENT…: Orlet idle, then with the tone playing.
run() {
    local backend=$1
    shift
    env "$@" "$build/bin/Orlet" 2>"$work/orlet-$backend.log" &
    local orlet=$!
    pids+=($orlet)
    sleep 4
    grep -o 'Notch panels on [^:]*' "$work/orlet-$backend.log" | head -1 | sed "s/^/$backend: /" || true
    measure "$backend, idle" "$orlet"
    play_tone 30
    sleep 4
    measure "$backend, waveform playing" "$orlet"
    kill "$mpv"
    kill -TERM "$orlet"
    wait "$orlet" || true
}

run X11 ORLET_BACKEND=x11
run Wayland -u DISPLAY ORLET_BACKEND=wayland WAYLAND_DISPLAY="$sway_runtime/$socket" \
    QT_QPA_PLATFORM=wayland
