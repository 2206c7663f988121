#!/usr/bin/env bash
# Orlet left alone on a virtual X server: CPU time, event-loop wake-ups, RSS and PSS, and the
# time to the first frame, side by side with a bare Qt Quick window of the same size.
# usage: bench/idle.sh BUILD_DIR [SECONDS]
set -euo pipefail
build=${1:-build-bench}
seconds=${2:-60}
source "$(dirname "$0")/desktop.sh"

measure() {
    local name=$1 pid=$2
    sleep 3 # let start-up work finish
    local before wakeups after
    before=$(cpu_ticks "$pid")
    wakeups=$(wakeups "$pid")
    after=$(cpu_ticks "$pid")
    awk -v n="$name" -v d=$((after - before)) -v t="$ticks" -v s="$seconds" -v w="$wakeups" -v m="$(memory "$pid")" \
        'BEGIN {printf "%-22s CPU %.3f %% of one core over %d s, %d event-loop wake-ups, %s\n", n, 100 * d / t / s, s, w, m}'
}

ORLET_REPORT_STARTUP=1 "$build/bin/Orlet" 2>"$work/orlet.log" &
orlet=$!
pids+=($orlet)
measure "Orlet" "$orlet"
grep -o 'first frame after [0-9]* ms' "$work/orlet.log" | sed 's/^/Orlet: /' || true
kill -TERM "$orlet"
wait "$orlet" || true # alone: shared pages would otherwise lower the next one's PSS

"$build/bin/BareQuickWindow" 2>/dev/null &
bare=$!
pids+=($bare)
measure "bare Qt Quick window" "$bare"
echo "renderer: ${QT_QUICK_BACKEND:-software (default)}"

# The weather tab created and destroyed a thousand times in one process (views load on each hover).
if [ -x "$build/bin/ViewChurn" ]; then
    "$build/bin/ViewChurn" 1000 2>/dev/null
fi
