#!/usr/bin/env bash
# The animated wings side by side with a bare Qt Quick window animating one 18 x 14 item the
# same way, all at once on one virtual X server so they share the machine's load: CPU time of
# each over the same seconds, and the frames each drew; with them the timer's countdown, which
# draws once a second. Then the animations again with animation time at 30 Hz.
# usage: bench/wing-animation.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=${1:-build}
seconds=${2:-60}
source "$(dirname "$0")/desktop.sh"

# run PIECES… [-- ARGUMENTS…]: the pieces at once, then each one's CPU next to the bare window's.
run() {
    local pieces=() runs=()
    while [[ $# -gt 0 && $1 != -- ]]; do pieces+=("$1"); shift; done
    [[ $# -gt 0 ]] && shift
    for piece in "${pieces[@]}"; do
        "$build/bin/WingAnimation" "$piece" "$seconds" "$@" >"$work/$piece.out" &
        runs+=($!)
    done
    wait "${runs[@]}"
    for piece in "${pieces[@]}"; do cat "$work/$piece.out"; done
    for piece in "${pieces[@]:1}"; do
        awk 'NR == FNR && /CPU/ {bare = $4} NR > FNR && /CPU/ {printf "  %s: %.2f x the bare window\n", $1, $4 / bare}' \
            "$work/bare.out" "$work/$piece.out"
    done
}

run bare waveform steam timer
run bare waveform steam -- --hz 30
