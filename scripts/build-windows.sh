#!/usr/bin/env bash
# Builds the 64-bit Windows program on Linux with the mingw-w64 cross compiler and packs it:
# <build>/tramora-<version>-windows-x86_64.zip holds one folder with tramora.exe,
# tramora-check.exe, the DLLs and Qt plugins they load and Qt's Portuguese texts.
# TRAMORA_WINDOWS_BUILD names the build folder (default build-win); the arguments go to CMake
# (e.g. -DTRAMORA_CENTRAL_FTP_HOST=<host> -DTRAMORA_CENTRAL_HTTPS_BASE=https://<host>).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TRAMORA_WINDOWS_BUILD:-$root/build-win}"

sysroot="$("$root/scripts/windows/sysroot.sh")"
cmake -S "$root" -B "$build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$sysroot/toolchain-x86_64-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DTRAMORA_BUILD_BENCHMARKS=OFF "$@"
cmake --build "$build" --target tramora tramora-check --parallel "$(nproc)"
(cd "$build" && cpack -G ZIP)
