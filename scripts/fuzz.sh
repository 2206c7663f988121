#!/usr/bin/env bash
# Runs each libFuzzer target for a bounded time from the seeds in fuzz/corpus; any crash, leak
# or undefined behaviour fails the run and leaves the reproducer in build-fuzz/crashes.
# Targets run JOBS at a time (one per core), so the whole run takes a fraction of the sum.
set -euo pipefail
seconds=${1:-60}
jobs=${JOBS:-$(nproc)}
mkdir -p build-fuzz/crashes

fuzz_one() {
    local target=$1 seeds=$2 corpus log runs
    corpus=$(mktemp -d)
    log=$(mktemp)
    cp "fuzz/corpus/$seeds/"* "$corpus/"
    if ! "build-fuzz/bin/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
        -print_final_stats=1 -artifact_prefix=build-fuzz/crashes/ "$corpus" >"$log" 2>&1; then
        tail -n 60 "$log"
        echo "$target failed; reproducer in build-fuzz/crashes/"
        rm -rf "$corpus"
        return 1
    fi
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo '?')
    echo "$target: $runs inputs in ${seconds}s, no failure"
    rm -rf "$corpus" "$log"
}

running=0
failed=0
for pair in DecodeFuzzer:decode AgentHookFuzzer:agent-hook TextFuzzer:text ActivityFuzzer:activity \
    ConnectorFuzzer:connector PendingFuzzer:pending HttpResponseFuzzer:http-response; do
    if ((running >= jobs)); then
        wait -n || failed=1
        running=$((running - 1))
    fi
    fuzz_one "${pair%%:*}" "${pair#*:}" &
    running=$((running + 1))
done
while ((running > 0)); do
    wait -n || failed=1
    running=$((running - 1))
done
exit "$failed"
