#!/usr/bin/env bash
# The whole application on a virtual X server with real peers (a private session bus, mpv with
# its MPRIS plugin, the orlet helper): each live activity in turn, its CPU over the same seconds
# as a bare Qt Quick window animating the same way beside it; then what is left running once
# everything ended; then the memory after every activity and pop-up showed, next to the bare
# window's.
# usage: bench/app-wings.sh BUILD_DIR [SECONDS] [--damage]
#   --damage: the frames each drew and the area they repainted instead, from the software
#   renderer's own log, to see that only the animated items are redrawn.
set -euo pipefail
build=${1:-build-bench}
seconds=${2:-60}
damage=${3:-}
source "$(dirname "$0")/desktop.sh"

session_peers
[[ $damage ]] && export QT_LOGGING_RULES="qt.scenegraph.softwarecontext.renderer.debug=true;com.brambleowl.orlet.app.debug=true"

# The user allowed the orlet helper earlier, so its reports are not held for an answer; the
# load alerts are off, as the other work on a shared machine would pop them up mid-measure.
mkdir -p "$XDG_CONFIG_HOME/orlet"
apps=$(printf '[{"id":"path:%s","name":"Bench","allowed":true}]' "$(readlink -f "$build/bin/orlet")")
echo "{\"alerts.enabled\": false, \"welcome.shown\": true, \"activity.apps\": {\"base64\": \"$(printf %s "$apps" | base64 -w0)\"}}" \
    >"$XDG_CONFIG_HOME/orlet/defaults.json"

"$build/bin/Orlet" 2>"$work/orlet.log" &
orlet=$!
pids+=($orlet)
sleep 5

# Frames drawn in a log from byte $2 on: all, those that repainted something, and the bounds
# and mean area of what they repainted.
frames() {
    tail -c +"$(($2 + 1))" "$1" | awk '
        /softwarecontext.renderer: render QRegion/ {
            n++
            if ($0 ~ /QRegion\(null\)/) next
            s = $0
            if (s ~ /bounds=/) sub(/.*bounds=\(/, "", s); else sub(/.*render QRegion\(/, "", s)
            split(s, p, /[ ,x)]/)
            x = p[1]; y = p[2]; w = p[3]; h = p[4]
            m++; area += w * h
            if (m == 1 || x < x0) x0 = x
            if (m == 1 || y < y0) y0 = y
            if (m == 1 || x + w > x1) x1 = x + w
            if (m == 1 || y + h > y1) y1 = y + h
        }
        END {
            if (m == 0) { printf "%d frames, none repainted anything", n; exit }
            printf "%d frames, %d repainted within %d,%d %dx%d, %.0f px each", n, m, x0, y0, x1 - x0, y1 - y0, area / m
        }'
}

# compare NAME BARE…: the bare window starts beside the application; after 3 s both (and the
# application's media helper) are measured over the same seconds.
compare() {
    local name=$1
    shift
    "$@" >/dev/null 2>"$work/bare.log" &
    local bare=$!
    pids+=($bare)
    sleep 3
    local helper
    helper=$(pgrep -P "$orlet" -x orlet-media || true)
    local o0 b0 h0=0 o1 b1 h1=0 from bareFrom
    from=$(stat -c %s "$work/orlet.log") bareFrom=$(stat -c %s "$work/bare.log")
    o0=$(cpu_ticks "$orlet") b0=$(cpu_ticks "$bare")
    [[ $helper ]] && h0=$(cpu_ticks "$helper")
    sleep "$seconds"
    o1=$(cpu_ticks "$orlet") b1=$(cpu_ticks "$bare")
    [[ $helper ]] && h1=$(cpu_ticks "$helper")
    if [[ $damage ]]; then
        echo "$name: Orlet $(frames "$work/orlet.log" "$from")"
        tail -c +"$((from + 1))" "$work/orlet.log" | grep -E "Live activity|pops|Pop-up" | sed "s/^/  while measured: /" || true
        echo "$name: bare window $(frames "$work/bare.log" "$bareFrom")"
    else
        awk -v n="$name" -v o=$((o1 - o0)) -v b=$((b1 - b0)) -v h=$((h1 - h0)) -v t="$ticks" -v s="$seconds" \
            'BEGIN {printf "%-18s Orlet %.2f %%, its media helper %.2f %%, bare window %.2f %% of one core over %d s",
                    n, 100 * o / t / s, 100 * h / t / s, 100 * b / t / s, s
                    if (b > 0) printf ": %.2f x the bare window", o / b
                    printf "\n"}'
    fi
    kill "$bare"
    wait "$bare" 2>/dev/null || true
}

url() { "$build/bin/Orlet" "$1" >/dev/null 2>&1; }

# Music: a tone looping in mpv, which the media helper finds on the session bus.
play_tone 10
sleep 5
compare "waveform" "$build/bin/WingAnimation" bare 100000
kill "$mpv"
sleep 5

# An agent without progress: thinking dots.
"$build/bin/orlet" run --title Build -- sleep $((seconds + 60)) >/dev/null 2>&1 &
run=$!
pids+=($run)
sleep 3
compare "agent thinking" "$build/bin/BareQuickWindow" BareThinkingDot.qml
kill "$run"
sleep 8

url orlet://awake/on
sleep 5
compare "keep-awake cup" "$build/bin/WingAnimation" bare 100000
url orlet://awake/off
sleep 5

url orlet://timer/25
sleep 5
# Beside a still bare window: the countdown alone, once a second.
compare "timer" "$build/bin/BareQuickWindow"
url orlet://timer/off
sleep 5

for severity in success warning critical; do
    "$build/bin/orlet" notify --severity "$severity" "Bench $severity" >/dev/null 2>&1
    sleep 6
done

[[ $damage ]] && exit 0

# Everything ended: nothing shown, nothing should run.
before=$(cpu_ticks "$orlet")
polls=$(wakeups "$orlet")
after=$(cpu_ticks "$orlet")
awk -v d=$((after - before)) -v t="$ticks" -v s="$seconds" -v w="$polls" \
    'BEGIN {printf "%-18s Orlet %.3f %% of one core over %d s, %d event-loop wake-ups\n", "all ended", 100 * d / t / s, s, w}'

helper=$(pgrep -P "$orlet" -x orlet-media || true)
echo "after every activity and pop-up: Orlet $(memory "$orlet")${helper:+, its media helper $(memory "$helper")}"
kill -TERM "$orlet"
wait "$orlet" || true # alone: shared pages would otherwise lower the next one's PSS
"$build/bin/BareQuickWindow" 2>/dev/null &
bare=$!
pids+=($bare)
sleep 3
echo "bare Qt Quick window: $(memory "$bare")"
echo "renderer: ${QT_QUICK_BACKEND:-software (default)}"
