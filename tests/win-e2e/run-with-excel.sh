#!/bin/sh
# Runs a Windows test program under wine in the stand-in Excel's prefix, on a display, with the stand-in's record in
# a fresh file. Usage: run-with-excel.sh <wine> <prefix> <record> <program> [<argument>...]
# The prefix's windows go unmanaged, as in the shared one: without a window manager wine would wait for every
# window it destroys.
set -eu
wine=$1 prefix=$2 record=$3
shift 3
export WINEPREFIX="$prefix" WINEDEBUG=-all
rm -f "$record"
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1
# A wine server still running from a program without a display (registering the stand-in, say) would hand ours its
# display-less desktop, where no window can be made: ours starts once that one is gone.
"$(dirname "$wine")/wineserver" -w
# Wine maps the Unix tree to drive Z:, and Windows takes "/" for "\".
export GD_FAKE_EXCEL_RECORD="Z:$record"
exec "$(dirname "$0")/../winwindow/with-display.sh" "$wine" "$@"
