#!/usr/bin/env bash
# Runs one Windows program under Wine the way the Windows tests need it; CMake hands it to CTest
# as the cross-compiling emulator, so "add_test(NAME x COMMAND x)" runs x.exe through here.
#
# Usage: wine-run.sh --sysroot DIR [--session DIR] PROGRAM.exe [ARGUMENTS...]
#   --sysroot  the Windows sysroot whose bin/ holds the DLLs and plugins/ the Qt plugins
#   --session  where the Wine prefix of this test run lives when TRAMORA_WINE_SESSION is unset
#
# All programs of one test run share one prefix (TRAMORA_WINE_SESSION, made by the first program
# under a lock: "wineboot -i" takes several seconds) and one lingering wineserver, so that a test
# program starts in a fraction of a second. The program's exit code is this script's; the CTest
# timeout kills the program with this script (one process group). The wineserver and Wine's own
# services run in sessions of their own: a killed test leaves them to the next test, and they go
# away when "wineserver -k" is run or after TRAMORA_WINESERVER_LINGER idle seconds.
set -euo pipefail

# --end-run PID MARK: the watcher. Waits for PID to end, then kills the processes whose
# environment holds TRAMORA_WINE_RUN=MARK: what the program started and left running, and the
# console hosts of its console programs. Wine's services and the desktop process, which other
# programs of the run may be using, stay.
if [ "${1:-}" = --end-run ]; then
    tail --pid="$2" -f /dev/null
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}
        pid=${pid%/environ}
        [ "$pid" != $$ ] || continue
        grep -qzx "TRAMORA_WINE_RUN=$3" "$environ" 2>/dev/null || continue
        case $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null) in
            [Cc]:\\windows\\system32\\conhost.exe*) ;;
            [Cc]:\\windows\\*) continue ;;
        esac
        kill -KILL "$pid" 2>/dev/null || true
    done
    exit 0
fi

sysroot="" session=""
while [ $# -gt 0 ]; do
    case $1 in
        --sysroot) sysroot=$2; shift 2 ;;
        --session) session=$2; shift 2 ;;
        --) shift; break ;;
        *) break ;;
    esac
done
[ $# -gt 0 ] || { echo "usage: $0 --sysroot DIR [--session DIR] PROGRAM.exe [ARGUMENTS...]" >&2; exit 2; }
[ -d "$sysroot/bin" ] || { echo "$0: no Windows sysroot at '$sysroot'" >&2; exit 2; }
session=${TRAMORA_WINE_SESSION:-$session}
[ -n "$session" ] || { echo "$0: set TRAMORA_WINE_SESSION or pass --session" >&2; exit 2; }

loader=/usr/lib/wine/wine64
[ -x "$loader" ] || loader=$(command -v wine64 || command -v wine)
server=/usr/lib/wine/wineserver64
[ -x "$server" ] || server=$(command -v wineserver)

# A Unix path as Windows sees it: Wine maps / to drive Z:.
windows_path() { local p; p=$(realpath -m "$1"); printf 'Z:%s' "${p//\//\\}"; }

mkdir -p "$session"
session=$(realpath "$session")
export WINEPREFIX="$session/prefix"
export WINEDEBUG=-all
export WINELOADER="$loader"

exec 9>"$session/init.lock"
flock 9
if [ ! -f "$WINEPREFIX/.tramora-ready" ]; then
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX" "$session/temp"
fi
# One server stays up between the programs (it refuses, status 2, when it already runs). Wine's
# services (and the desktop process) start with a new server: they are started here, detached
# from the program's output, which CTest would otherwise wait on until they end.
fresh_server=0
setsid -w "$server" -p"${TRAMORA_WINESERVER_LINGER:-60}" 2>/dev/null && fresh_server=1
if [ ! -f "$WINEPREFIX/.tramora-ready" ]; then
    # No Mono or Gecko installer prompts: nothing under test needs .NET or the HTML engine.
    WINEDLLOVERRIDES="mscoree,mshtml=" setsid -w "$loader" wineboot -i \
        </dev/null >"$session/wineboot.log" 2>&1 || { cat "$session/wineboot.log" >&2; exit 2; }
    # Temporary files on drive Z: as well, so that a program working in its temporary folder
    # still finds the Unix absolute paths ("/work/...") the tests are built with: Windows
    # resolves them against the current drive.
    for name in TEMP TMP; do
        "$loader" reg add 'HKCU\Environment' /v "$name" /t REG_SZ /d "$(windows_path "$session/temp")" /f \
            </dev/null >>"$session/wineboot.log" 2>&1
    done
    touch "$WINEPREFIX/.tramora-ready"
elif [ $fresh_server = 1 ]; then
    setsid -w "$loader" wineboot </dev/null >>"$session/wineboot.log" 2>&1
fi
flock -u 9
exec 9>&-

# Wine drops Unix variables named QT_*; WINEQT_X reaches the program as QT_X. Plugin paths of the
# host's Qt mean nothing to the Windows one and are left behind.
while IFS='=' read -r -d '' name value; do
    case $name in
        QT_PLUGIN_PATH | QT_QPA_PLATFORM_PLUGIN_PATH) ;;
        QT_*) export "WINE$name=$value" ;;
    esac
done < <(env -0)
export WINEQT_PLUGIN_PATH="$(windows_path "$sysroot/plugins")"
# Qt Test writes to the debugger channel when the program has no console.
export WINEQT_FORCE_STDERR_LOGGING=1
# The sysroot's DLLs (Qt, OpenSSL, curl, ...) for the program and whatever it starts.
export WINEPATH="$(windows_path "$sysroot/bin")${WINEPATH:+;$WINEPATH}"

# The program's output goes through a file: Wine's desktop and console hosts, which the program
# may start and which outlive it, inherit its output, and CTest would wait for them to close it.
output=$(mktemp "$session/output.XXXXXX")
# Windows processes the program starts live in sessions of their own, out of reach of the CTest
# timeout that kills the program: a watcher ends them, found by a mark in their environment,
# once the program is gone, so that none keeps the wineserver busy.
export TRAMORA_WINE_RUN="$$.$(date +%s%N)"
setsid -f "$0" --end-run "$$" "$TRAMORA_WINE_RUN" </dev/null >/dev/null 2>&1
"$loader" "$@" >"$output" 2>&1 &
program=$!
tail -n +1 -s 0.2 --pid="$program" -f "$output" || true
status=0
wait "$program" || status=$?
rm -f "$output"
exit "$status"
