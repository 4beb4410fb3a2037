#!/bin/sh
# Registers or unregisters the stand-in Excel (fake-excel.dll) as "Excel.Application" in a wine prefix, making the
# prefix first when it does not exist yet. Usage:
#   fake-excel-registry.sh register|unregister <wine> <prefix> <fake-excel.dll>
# The DLL does the registry work itself (DllRegisterServer, DllUnregisterServer), run by wine's regsvr32.
set -eu
action=$1 wine=$2 prefix=$3 dll=$4
case $action in
register) flag= ;;
unregister) flag=/u ;;
*) echo "fake-excel-registry.sh: unknown action '$action' (register or unregister)" >&2; exit 2 ;;
esac
if [ ! -f "$dll" ]; then
    echo "fake-excel-registry.sh: $dll: File not found" >&2
    exit 1
fi
export WINEPREFIX="$prefix" WINEDEBUG=-all
if [ ! -f "$prefix/system.reg" ]; then
    mkdir -p "$prefix"
    "$wine" wineboot -i </dev/null >/dev/null 2>&1
fi
# Wine maps the whole Unix tree to drive Z:.
"$wine" regsvr32 /s $flag "Z:$(printf '%s' "$dll" | tr / '\\')" </dev/null
