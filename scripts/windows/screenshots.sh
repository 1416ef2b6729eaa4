#!/usr/bin/env bash
# The Windows program as an office would get it: builds the ZIP against the demo central on this
# machine, unpacks it into an empty folder, prepares the demo office there with the Windows demo
# tool, starts the program under Wine (fresh prefix, the "windows" platform plugin) on a virtual
# display, saves a PNG of each tab, presses "Iniciar Processo de Envio" and waits until the
# demo central holds the valid sets, then saves the sending list.
#
#   scripts/windows/screenshots.sh [FOLDER]        (default: build-win-demo/screenshots)
#
# FOLDER also gets timings.txt (seconds to the window, packages received) and what the demo
# central received. TRAMORA_WINDOWS_BUILD names the build folder (default build-win-demo);
# TRAMORA_KEEP_SCRATCH=1 keeps the unpacked folder, the Wine prefix and the logs.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(realpath -m "${TRAMORA_WINDOWS_BUILD:-$root/build-win-demo}")"
out="$(realpath -m "${1:-$build/screenshots}")"

for tool in Xvfb xdotool xwd convert unzip; do
    command -v "$tool" >/dev/null || {
        echo "screenshots: $tool is missing (Debian: xvfb xdotool x11-apps imagemagick unzip)" >&2
        exit 1
    }
done
loader=/usr/lib/wine/wine64
[ -x "$loader" ] || loader=$(command -v wine64 || command -v wine)
server=/usr/lib/wine/wineserver64
[ -x "$server" ] || server=$(command -v wineserver)

TRAMORA_WINDOWS_BUILD="$build" "$root/scripts/build-windows.sh" \
    -DTRAMORA_CENTRAL_FTP_HOST=127.0.0.1 -DTRAMORA_CENTRAL_FTP_PORT=2122 \
    -DTRAMORA_CENTRAL_HTTPS_BASE=https://127.0.0.1:2443
# The demo tool is no part of the ZIP; it runs from the unpacked folder, beside the DLLs.
cmake --build "$build" --target tramora-demo-workspace
version="$(sed -n 's/^#define TRAMORA_VERSION_TEXT "\(.*\)"$/\1/p' "$build/src/generated/BuildVersion.h")"
zip="$(ls "$build"/tramora-*-windows-*.zip | head -1)"

scratch="$(mktemp -d)"
export TRAMORA_DEMO_DIR="$scratch/central"
export WINEPREFIX="$scratch/prefix" WINEDEBUG=-all WINELOADER="$loader"
# No Mono or Gecko installer prompts: the program needs neither .NET nor the HTML engine.
export WINEDLLOVERRIDES="mscoree,mshtml="
xvfb=""
finish() {
    "$server" -k 2>/dev/null || true
    "$root/scripts/demo-central" stop >/dev/null || true
    [ -z "$xvfb" ] || kill "$xvfb" 2>/dev/null || true
    if [ "${TRAMORA_KEEP_SCRATCH:-}" = 1 ]; then
        echo "screenshots: scratch kept in $scratch" >&2
    else
        rm -rf "$scratch"
    fi
}
trap finish EXIT

# A Unix path as Windows sees it: Wine maps / to drive Z:.
windows_path() { local p; p=$(realpath -m "$1"); printf 'Z:%s' "${p//\//\\}"; }
# The screen with every window of the program laid on it: Wine draws some of them (its message
# boxes) off screen, where only a grab of the window itself finds their pixels.
shot() {
    local picture="$scratch/shot.png" id geometry
    xwd -root -silent | convert xwd:- "$picture"
    for id in $(xdotool search --onlyvisible --name "^Tramora" 2>/dev/null); do
        geometry=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ { x = $NF }
            /Absolute upper-left Y/ { y = $NF } END { printf "+%d+%d", x, y }')
        import -window "$id" "$scratch/window.png" 2>/dev/null || continue
        convert "$picture" "$scratch/window.png" -geometry "$geometry" -composite "$picture"
    done
    mv "$picture" "$out/$1.png"
}
say() { echo "screenshots: $*" >&2; }
# Prints the first visible window whose title matches PATTERN, waiting up to TRIES times
# INTERVAL seconds; prints nothing when none came.
wait_for_window() {
    local pattern=$1 tries=$2 interval=$3 id=""
    for _ in $(seq 1 "$tries"); do
        id=$(xdotool search --onlyvisible --name "$pattern" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && break
        sleep "$interval"
    done
    echo "$id"
}
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { print b - a }'; }

mkdir -p "$out" "$scratch/app"
rm -f "$out"/*.png
unzip -q "$zip" -d "$scratch/app"
app="$(find "$scratch/app" -mindepth 1 -maxdepth 1 -type d -print -quit)"

# The virtual display; Xvfb writes the display number it took once it is ready.
Xvfb -displayfd 8 -screen 0 1280x900x24 -nolisten tcp 8>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 1 100); do
    [ -s "$scratch/display" ] && break
    sleep 0.1
done
[ -s "$scratch/display" ] || { say "Xvfb did not start"; cat "$scratch/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -1 "$scratch/display")"

started=$(date +%s.%N)
"$loader" wineboot -i </dev/null >"$scratch/wineboot.log" 2>&1
"$server" -w
booted=$(date +%s.%N)

# The demo office (CNS 123456, drop folders and sets in the workspace), written by the Windows
# tool so that the store carries this Wine computer's key and Windows paths.
cp "$build/bin/tramora-demo-workspace.exe" "$app/"
"$loader" "$app/tramora-demo-workspace.exe" "$(windows_path "$app")" </dev/null \
    >"$scratch/demo-workspace.log" 2>&1 || { cat "$scratch/demo-workspace.log" >&2; exit 1; }
rm "$app/tramora-demo-workspace.exe"

# The demo central publishes the program's own version, so the start goes on without updating.
mkdir -p "$TRAMORA_DEMO_DIR/atualizacao"
printf '%s' "$version" >"$TRAMORA_DEMO_DIR/atualizacao/eOluEnvioVersao.txt"
"$root/scripts/demo-central" start --ca-into "$app/Data" >/dev/null

# Wine passes Unix variables named QT_* on only as WINEQT_*.
launched=$(date +%s.%N)
(cd "$app" && WINEQT_QPA_PLATFORM=windows exec "$loader" "$app/tramora.exe" \
    </dev/null >"$scratch/tramora.log" 2>&1) &
window=$(wait_for_window "^Tramora - " 1200 0.1)
shown=$(date +%s.%N)
[ -n "$window" ] || { say "no window within 120 s"; shot no-window; cat "$scratch/tramora.log" >&2; exit 1; }
sleep 3

# The tabs are found by the keyboard, whatever their width in Wine's fonts: the tab bar holds
# the focus at the start (a click on the banner, which takes none, gives the window the
# keyboard) and Ctrl+Tab walks the tabs.
xdotool mousemove --window "$window" 500 40 click 1
sleep 0.5
tabs=8
for tab in $(seq 1 "$tabs"); do
    sleep 1
    shot "tab-$tab"
    [ "$tab" = "$tabs" ] || xdotool key ctrl+Tab
done

# Back to "04 - Validação" (the fifth tab), Tab onto "Iniciar Processo de Envio", Space.
for _ in 1 2 3 4 5; do xdotool key ctrl+Tab; sleep 0.3; done
sleep 1
xdotool key Tab
sleep 0.3
shot send-focus
xdotool key space
pressed=$(date +%s.%N)
# A package has arrived when its ZIP has; the sending is over when none came for 10 s (the
# send queue looks every 3 s), or after 2 minutes.
received="$TRAMORA_DEMO_DIR/recebidos"
count=0 last=0 tick=0 delivered=$pressed
while :; do
    count=$(find "$received" -type f -name '*.zip' | wc -l)
    now=$(date +%s.%N)
    [ "$count" = "$last" ] || delivered=$now
    last=$count
    if [ "$count" -gt 0 ] && [ "$(seconds "$delivered" "$now" | cut -d. -f1)" -ge 10 ]; then break; fi
    [ "$(seconds "$pressed" "$now" | cut -d. -f1)" -lt 120 ] || break
    # The list while it sends: a small package comes and goes within a few seconds.
    tick=$((tick + 1))
    if [ "$tick" -le 30 ]; then shot "sending-$(printf %02d "$tick")"; else sleep 0.5; fi
done
# The box that ends a manual sending ("Fim do processo ..."): its OK button sits in its
# lower right corner (keys do not reach it without a window manager to give it the focus; the
# first press may only activate the box, and Wine lets one as quick as "xdotool click" pass).
box=$(wait_for_window '^Tramora$' 60 0.5)
shot sending-end
if [ -n "$box" ]; then
    eval "$(xdotool getwindowgeometry --shell "$box")"
    xdotool mousemove --window "$box" $((WIDTH - 50)) $((HEIGHT - 22))
    for _ in 1 2 3; do
        sleep 0.3
        xdotool mousedown 1
        sleep 0.2
        xdotool mouseup 1
        sleep 1
        xdotool search --onlyvisible --name '^Tramora$' >/dev/null 2>&1 || break
    done
    ! xdotool search --onlyvisible --name '^Tramora$' >/dev/null 2>&1 || say "the closing box stays open"
else
    say "no box at the end of the sending"
fi
shot sending-list
# "06 - Enviados", the last tab, with what just arrived: reached backwards from "04 - Validação"
# round the first tab, because "Sobre" on the way forwards takes the keys for its own tabs.
for _ in 1 2 3 4 5; do xdotool key ctrl+shift+Tab; sleep 0.3; done
sleep 2
shot deliveries

# What arrived, and the figures.
rm -rf "$out/recebidos"
cp -r "$received" "$out/recebidos"
{
    printf 'wineboot -i (fresh prefix): %.1f s\n' "$(seconds "$started" "$booted")"
    printf 'wine tramora.exe to visible window: %.1f s\n' "$(seconds "$launched" "$shown")"
    printf 'send pressed to last package received: %.1f s\n' \
        "$(seconds "$pressed" "$delivered")"
    echo "packages (ZIP) received by the demo central: $count"
    echo "sets refused (Recusado): $(find "$app/Recusado" -name '*.xml' | wc -l)"
    echo "sets left in XML: $(find "$app/XML" -name '*.xml' | wc -l)"
    (cd "$received" && find . -type f | sort)
} | tee "$out/timings.txt"
cp "$scratch/tramora.log" "$out/tramora-wine.log"
echo "screenshots in $out"
[ "$count" -gt 0 ] || { say "the demo central received nothing"; exit 1; }
