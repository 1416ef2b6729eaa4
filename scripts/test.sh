#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds with -Werror and the address and
# undefined-behaviour sanitizers, and runs every test with CTest. Then the same for the Windows
# build, cross-compiled with mingw-w64 (-Werror, no sanitizers there) and run under Wine;
# TRAMORA_SKIP_WINDOWS=1 leaves that stage out.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${TRAMORA_TEST_BUILD:-$root/build-test}"

"$root/scripts/install-deps.sh"
"$root/scripts/check-format.sh"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTRAMORA_STRICT=ON
cmake --build "$build" --parallel "$(nproc)"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp"
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
TRAMORA_FUZZ_BUILD="$build/fuzz" "$root/scripts/fuzz-smoke.sh"

[ "${TRAMORA_SKIP_WINDOWS:-0}" = 1 ] && exit 0

windows_started=$SECONDS
windows_build="${TRAMORA_WINDOWS_TEST_BUILD:-$root/build-win-test}"
sysroot="$("$root/scripts/windows/sysroot.sh")"
cmake -S "$root" -B "$windows_build" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$sysroot/toolchain-x86_64-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Debug -DTRAMORA_STRICT=ON -DBUILD_TESTING=ON -DTRAMORA_BUILD_BENCHMARKS=OFF \
    -DTRAMORA_LINUX_BUILD="$build"
cmake --build "$windows_build" --parallel "$(nproc)"

# One Wine prefix for the whole run, gone afterwards with its server and temporary files.
TRAMORA_WINE_SESSION="$(mktemp -d "${TMPDIR:-/tmp}/tramora-wine.XXXXXX")"
# Open to other accounts: vsftpd's sessions run as "ftp" and must reach the tests' folders.
chmod 755 "$TRAMORA_WINE_SESSION"
export TRAMORA_WINE_SESSION
end_wine_session() {
    if [ -d "$TRAMORA_WINE_SESSION/prefix" ]; then
        WINEPREFIX="$TRAMORA_WINE_SESSION/prefix" wineserver -k 2>/dev/null || true
        WINEPREFIX="$TRAMORA_WINE_SESSION/prefix" wineserver -w 2>/dev/null || true
    fi
    rm -rf "$TRAMORA_WINE_SESSION"
    echo "Windows build and tests under Wine: $((SECONDS - windows_started)) s"
}
trap end_wine_session EXIT
# Wine cannot wait for a Linux program: the Windows tests have the bridge start the test servers.
"$root/scripts/windows/with-process-bridge.sh" \
    ctest --test-dir "$windows_build" --output-on-failure --parallel 2
