#!/bin/sh
# Runs a command with the tests' process bridge (tests/support/process_bridge.py) listening
# on 127.0.0.1, its port in TRAMORA_PROCESS_BRIDGE, so that Windows tests under Wine can run
# the test servers and tools of this machine; then ends the bridge and every program it still
# runs. The exit status is the command's.
#   scripts/windows/with-process-bridge.sh wine build-win/tests/tst_uploader.exe
# WINEPREFIX, when set, is the prefix whose drive letters the bridge translates.
set -eu

bridge_script="$(cd "$(dirname "$0")/../.." && pwd)/tests/support/process_bridge.py"
state=$(mktemp -d)
/usr/bin/python3 "$bridge_script" --port-file "$state/port" >/dev/null &
bridge=$!
stop_bridge() {
    kill -TERM "$bridge" 2>/dev/null || true
    wait "$bridge" 2>/dev/null || true
    rm -rf "$state"
}
trap stop_bridge EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

waited=0
while [ ! -s "$state/port" ]; do
    if ! kill -0 "$bridge" 2>/dev/null || [ "$waited" -ge 100 ]; then
        echo "with-process-bridge.sh: the process bridge did not start" >&2
        exit 1
    fi
    sleep 0.1
    waited=$((waited + 1))
done
TRAMORA_PROCESS_BRIDGE=$(cat "$state/port")
export TRAMORA_PROCESS_BRIDGE

status=0
"$@" || status=$?
exit "$status"
