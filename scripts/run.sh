#!/usr/bin/env bash
# Installs what is missing, builds the application against the demo central on this machine
# (scripts/demo-central), prepares a demo office in its workspace, starts both and stops the
# demo central when the application ends.
# Its workspace (Data, XML, PDF, Schema, ...) is made beside the built executable; what the
# demo central receives is kept in build/demo-central/recebidos.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TRAMORA_BUILD:-$root/build}"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF \
    -DTRAMORA_CENTRAL_FTP_HOST=127.0.0.1 -DTRAMORA_CENTRAL_FTP_PORT=2122 \
    -DTRAMORA_CENTRAL_HTTPS_BASE=https://127.0.0.1:2443
cmake --build "$build" --parallel "$(nproc)" --target tramora tramora-check tramora-demo-workspace

# The demo office: CNS 123456, drop folders in the workspace and a few sets to send.
"$build/bin/tramora-demo-workspace" "$build/bin"

export TRAMORA_DEMO_DIR="$build/demo-central"
# The demo central publishes the application's own version, so the start asks and goes on.
version="$(sed -n 's/^#define TRAMORA_VERSION_TEXT "\(.*\)"$/\1/p' "$build/src/generated/BuildVersion.h")"
mkdir -p "$TRAMORA_DEMO_DIR/atualizacao"
printf '%s' "$version" >"$TRAMORA_DEMO_DIR/atualizacao/eOluEnvioVersao.txt"
"$root/scripts/demo-central" start --ca-into "$build/bin/Data"
trap '"$root/scripts/demo-central" stop' EXIT
"$build/bin/tramora"
