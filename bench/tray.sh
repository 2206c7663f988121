#!/usr/bin/env bash
# What the tray icon costs: Orlet's memory with its icon and menu shown to a tray host on a
# private session bus, and with the icon turned off in its settings, each run alone.
# usage: bench/tray.sh BUILD_DIR
set -euo pipefail
build=${1:-build-bench}
source "$(dirname "$0")/desktop.sh"
session_peers
"$build/tests/e2e/TrayWatcher" >"$work/watcher.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do grep -q . "$work/bus" && dbus-send --session --print-reply \
    --dest=org.freedesktop.DBus / org.freedesktop.DBus.NameHasOwner \
    string:org.kde.StatusNotifierWatcher 2>/dev/null | grep -q true && break; sleep 0.05; done

run() {
    local name=$1 shown=$2
    mkdir -p "$XDG_CONFIG_HOME/orlet"
    echo "{\"menubar.show\": $shown}" >"$XDG_CONFIG_HOME/orlet/defaults.json"
    "$build/bin/Orlet" 2>"$work/orlet-$name.log" &
    local orlet=$!
    pids+=($orlet)
    sleep 5 # start-up done, the icon registered
    printf '%-16s %s\n' "$name" "$(memory "$orlet")"
    kill -TERM "$orlet"
    wait "$orlet" || true # alone: shared pages would otherwise lower the next one's PSS
}

run "tray icon" true
grep -c '^item ' "$work/watcher.log" | sed 's/^/items registered with the host: /'
run "no tray icon" false
