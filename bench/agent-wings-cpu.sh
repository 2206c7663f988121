#!/usr/bin/env bash
# The agent wings' thinking dots next to a bare Qt Quick window animating one dot the same way,
# on a virtual X server: CPU of each over the same interval.
# usage: bench/agent-wings-cpu.sh BUILD_DIR [SECONDS [thinking|waiting]]
set -euo pipefail
build=${1:-build-bench}
seconds=${2:-60}
state=${3:-thinking}
work=$(mktemp -d)
display=:$((200 + RANDOM % 100))
cleanup() {
    kill "${pids[@]}" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
pids=()
trap cleanup EXIT

Xvfb "$display" -screen 0 1440x900x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done

mkdir -p "$work/home" "$work/runtime" && chmod 700 "$work/runtime"
export DISPLAY=$display HOME=$work/home XDG_CONFIG_HOME=$work/home/.config \
    XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
"$build/bin/AgentWingsCpu" "$seconds" "$state" 2>/dev/null
echo "renderer: ${QT_QUICK_BACKEND:-software (default)}"
