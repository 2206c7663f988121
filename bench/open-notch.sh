#!/usr/bin/env bash
# The whole application with the notch held open by the pointer resting on it, on a virtual X
# server with real peers (a private session bus, a PulseAudio null sink, mpv with its MPRIS
# plugin): the system tab at the default sampling interval, then the media tab while a track
# plays. Each is measured over the same seconds as a bare Qt Quick window of the open notch's
# size redrawing one text once a second.
# usage: bench/open-notch.sh BUILD_DIR [SECONDS] [--shots]
#   --shots: a screenshot of each tab as measured, kept in /tmp, to see what was measured.
set -euo pipefail
build=${1:-build-bench}
seconds=${2:-60}
shots=${3:-}
source "$(dirname "$0")/desktop.sh"

session_peers

# The load alerts are off, as the other work on a shared machine would pop them up mid-measure;
# the sampling interval is left at its default.
mkdir -p "$XDG_CONFIG_HOME/orlet"
echo '{"alerts.enabled": false, "welcome.shown": true}' >"$XDG_CONFIG_HOME/orlet/defaults.json"

"$build/bin/Orlet" 2>"$work/orlet.log" &
orlet=$!
pids+=($orlet)
sleep 5

# The pointer comes to rest on the closed notch at the top of the screen and stays on the open
# one, as a person's would.
read -r width _ < <(xdpyinfo | awk '/dimensions:/ {split($2, d, "x"); print d[1], d[2]}')
xdotool mousemove $((width / 2)) 10
sleep 1
xdotool mousemove $((width / 2)) 100
url() { "$build/bin/Orlet" "$1" >/dev/null 2>&1; }
# Nanoseconds on a processor of every living thread of process $1: finer than the clock ticks
# of its stat line, which at these loads count a handful a minute. Threads that end meanwhile
# take theirs with them, so the ticks are printed beside.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {print s + 0}'; }

# measure NAME: after 5 s for the tab to settle, the application, its media helper and the bare
# window beside it over the same seconds.
measure() {
    local name=$1
    "$build/bin/BareQuickWindow" BareOpenText.qml >/dev/null 2>&1 &
    local bare=$!
    pids+=($bare)
    sleep 2
    # Below the notch, so neither covers the other.
    local window
    for window in $(xdotool search --sync --onlyvisible --pid "$bare"); do
        xdotool windowmove "$window" 0 400
    done
    sleep 3
    [[ $shots ]] && import -window root "/tmp/open-notch-$name.png"
    local helper o0 b0 h0=0 o1 b1 h1=0 t0 t1
    helper=$(pgrep -P "$orlet" -x orlet-media || true)
    [[ $helper ]] || echo "$name: no media helper running"
    t0=$(cpu_ticks "$orlet")
    o0=$(cpu_ns "$orlet") b0=$(cpu_ns "$bare")
    [[ $helper ]] && h0=$(cpu_ns "$helper")
    sleep "$seconds"
    o1=$(cpu_ns "$orlet") b1=$(cpu_ns "$bare")
    [[ $helper ]] && h1=$(cpu_ns "$helper")
    t1=$(cpu_ticks "$orlet")
    awk -v n="$name" -v o=$((o1 - o0)) -v b=$((b1 - b0)) -v h=$((h1 - h0)) -v s="$seconds" \
        -v t=$((t1 - t0)) -v hz="$ticks" -v l="$(cut -d' ' -f1 /proc/loadavg)" \
        'BEGIN {printf "%-12s Orlet %.3f %% + its media helper %.3f %% = %.3f %% of one core over %d s (Orlet by clock ticks %.2f %%); bare window %.3f %%",
                n, o / s / 1e7, h / s / 1e7, (o + h) / s / 1e7, s, 100 * t / hz / s, b / s / 1e7
                if (b > 0) printf ": %.2f x the bare window", (o + h) / b
                printf " (load %s)\n", l}'
    kill "$bare"
    wait "$bare" 2>/dev/null || true
}

url orlet://tab/system
measure "system tab"

# A tone looping in mpv, which the media helper finds on the session bus.
play_tone 300
sleep 3
url orlet://tab/media
measure "media tab"
echo "renderer: ${QT_QUICK_BACKEND:-software (default)}"
