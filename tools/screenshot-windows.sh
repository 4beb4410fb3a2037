#!/usr/bin/env bash
# Takes the picture of the Windows window, docs/window-windows.png: the 64-bit generace-dat.exe under wine on a
# virtual display of its own, opened in a folder that holds the shipped lists, as wine draws it without a window
# manager (its own frame and caption). Needs xvfb, wine64, x11-apps (xwd), x11-utils (xwininfo) and netpbm.
# The caption's buttons are drawn in wine's Marlett font, which Debian ships apart (fonts-wine): the script puts that
# one font into the picture's own prefix only, so that the fonts of the window tests' shared prefix stay as they are.
# usage: tools/screenshot-windows.sh [BUILD_DIR [PNG]]    (defaults: build-win, docs/window-windows.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" = --on-display ]; then
    exe=$2 out=$3 wine=/usr/lib/wine/wine64
    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT
    cp "$root"/data/*.csv "$work"/
    (cd "$work" && exec "$wine" "$exe" </dev/null >/dev/null 2>&1) &
    program=$!
    window=
    for _ in $(seq 300); do
        window=$(xwininfo -root -tree | awk '/"Generace dat"/ { print $1; exit }')
        [ -n "$window" ] && xwininfo -id "$window" | grep -q IsViewable && break
        window=
        sleep 0.2
    done
    [ -n "$window" ] || { echo "screenshot-windows.sh: the window did not open" >&2; exit 1; }
    # The window is mapped before wine has painted all of its controls.
    sleep 2
    geometry=$(xwininfo -id "$window")
    value() { awk -F: -v key="$1" '$1 ~ key { gsub(/ /, "", $2); print $2 }' <<<"$geometry"; }
    xwd -root -silent | xwdtopnm 2>/dev/null |
        pamcut -left "$(value 'Absolute upper-left X')" -top "$(value 'Absolute upper-left Y')" \
            -width "$(value 'Width')" -height "$(value 'Height')" | pnmtopng >"$out"
    kill "$program" 2>/dev/null || true
    /usr/lib/wine/wineserver -k 2>/dev/null || true
    exit 0
fi

build=$(cd "${1:-$root/build-win}" && pwd)
out=${2:-$root/docs/window-windows.png}
exe=$build/src/win/generace-dat.exe
[ -f "$exe" ] || { echo "screenshot-windows.sh: no $exe: build the Windows window first (as tools/test.sh does)" >&2; exit 1; }
# A prefix of the picture's own, its windows unmanaged so that wine draws their frames itself.
export WINEPREFIX=$build/screenshot-wine WINEDEBUG=-all
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    /usr/lib/wine/wine64 wineboot -i </dev/null >/dev/null 2>&1
fi
/usr/lib/wine/wine64 reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
marlett=$WINEPREFIX/drive_c/windows/Fonts/marlett.ttf
if [ ! -f "$marlett" ]; then
    if [ -f /usr/share/wine/fonts/marlett.ttf ]; then
        cp /usr/share/wine/fonts/marlett.ttf "$marlett"
    else
        fonts=$(mktemp -d)
        (cd "$fonts" && apt-get download -q fonts-wine >/dev/null 2>&1 && dpkg-deb -x fonts-wine_*.deb .)
        cp "$fonts/usr/share/wine/fonts/marlett.ttf" "$marlett"
        rm -rf "$fonts"
    fi
fi
xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" --on-display "$exe" "$(realpath -m "$out")"
echo "wrote $out"
