#!/usr/bin/env bash
# The agent wings' thinking dots next to a bare Qt Quick window animating one dot the same way,
# on a virtual X server: CPU of each over the same interval.
# usage: bench/agent-wings-cpu.sh BUILD_DIR [SECONDS [thinking|waiting]]
set -euo pipefail
build=${1:-build-bench}
seconds=${2:-60}
state=${3:-thinking}
source "$(dirname "$0")/desktop.sh"
"$build/bin/AgentWingsCpu" "$seconds" "$state" 2>/dev/null
echo "renderer: ${QT_QUICK_BACKEND:-software (default)}"
