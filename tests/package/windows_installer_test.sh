#!/usr/bin/env bash
# The 64-bit installer's round trip under wine, in a wine prefix of its own inside the build folder: a silent
# install into Program Files, the Start-menu entries starting in the folder that holds the lists, the installed
# command line writing CSV from those lists (and refusing xlsx by name), the installed window opening there without
# an error box (with WINDOW_OPENS, a helper that starts it and looks), a silent uninstall that leaves nothing.
# usage: windows_installer_test.sh INSTALLER LISTS_DIR WORK_DIR PROGRAM[,PROGRAM...] [WINDOW_OPENS]
set -euo pipefail
installer=$1 lists=$2 work=$3 programs=$4 window_opens=${5:-}
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
python=/usr/bin/python3
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }
# The prefix's drive Z: is the root of the file system.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

rm -rf "$work"
mkdir -p "$work/prefix" "$work/out"
export WINEPREFIX=$work/prefix WINEDEBUG=-all
# No menu entries in the user's desktop for the prefix's shortcuts; no offer to install Mono or Gecko.
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
"$wine" wineboot -i >/dev/null 2>&1 </dev/null

"$wine" "$(windows_path "$installer")" /S </dev/null || fail "the installer ended with status $?"
# Everything the installer started has ended once the prefix's server is gone.
"$wineserver" -w

folder="$WINEPREFIX/drive_c/Program Files/generace-dat"
menu="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Generace dat"
[ -d "$folder" ] || fail "nothing installed in C:\\Program Files\\generace-dat"

# The install folder holds the programs, the read-me, the uninstaller and the seven lists under their own names, and
# the wide set of the same seven in wide/.
expected=$( { tr , '\n' <<<"$programs"; echo README.txt; echo Uninstall.exe;
    (cd "$lists" && ls -1 -- *.csv wide/*.csv); } | sort)
actual=$(cd "$folder" && find . -type f -printf '%P\n' | sort)
[ "$actual" = "$expected" ] || fail "installed files:
$actual
expected:
$expected"
while IFS= read -r list; do
    cmp -s "$lists/$list" "$folder/$list" || fail "installed $list differs from the source's"
done < <(cd "$lists" && ls -1 -- *.csv wide/*.csv)

# Every entry but the uninstaller's starts in the install folder, where the window reads the lists.
[ -f "$menu/Uninstall.lnk" ] || fail "no Start-menu entry for the uninstaller in $menu"
entries=0
for link in "$menu"/*.lnk; do
    [ "$(basename "$link")" = Uninstall.lnk ] && continue
    entries=$((entries + 1))
    start=$("$python" "$here/read_shortcut.py" "$link")
    [ "$start" = 'C:\Program Files\generace-dat' ] || fail "$(basename "$link") starts in '$start'"
done
[ "$entries" -ge 1 ] || fail "no Start-menu entry for the programs in $menu"

# The installed command line, started in that folder: its lists load and a CSV comes out of them.
cd "$folder"
check=$("$wine" generace-cli.exe check-lists . 2>&1 </dev/null) || fail "check-lists in the install folder: $check"
out=$(windows_path "$work/out/persons.csv")
"$wine" generace-cli.exe -q -o "$out" --count 5 --seed 11 </dev/null || fail "generace-cli.exe ended with status $?"
"$python" - "$work/out/persons.csv" <<'PY' || fail "the CSV written from the installed lists"
import csv, sys
with open(sys.argv[1], encoding="utf-8", newline="") as f:
    rows = list(csv.reader(f))
assert len(rows) == 6, f"{len(rows)} rows, expected a header and 5 persons"
assert rows[0][:3] == ["Os.č.", "RČ", "Jméno"], rows[0][:3]
assert all(len(r) == len(rows[0]) and r[2] and r[3] for r in rows[1:]), rows
PY
set +e
refusal=$("$wine" generace-cli.exe -o "$(windows_path "$work/out/persons.xlsx")" 2>&1 </dev/null)
status=$?
set -e
[ "$status" -eq 2 ] && grep -q "writes CSV only, not xlsx" <<<"$refusal" || fail "xlsx asked: status $status, '$refusal'"
[ ! -e "$work/out/persons.xlsx" ] || fail "a refused xlsx left a file"
# Started elsewhere, it still finds the lists beside itself.
cd "$work/out"
"$wine" 'C:\Program Files\generace-dat\generace-cli.exe' -q -o elsewhere.csv --count 1 </dev/null ||
    fail "generace-cli.exe started outside its folder ended with status $?"
cd "$work"

# The installed window, started as its Start-menu entry starts it: a list it cannot load would show a box first.
if [ -n "$window_opens" ]; then
    # Without a window manager wine waits for every window it destroys unless its windows are unmanaged.
    "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 </dev/null
    # The window's wine server must be one started on the display, not one left from a program without it.
    "$wineserver" -w
    opened=$("$here/../winwindow/with-display.sh" "$wine" "$(windows_path "$window_opens")" \
        'C:\Program Files\generace-dat\generace-dat.exe' 'C:\Program Files\generace-dat' 2>&1 </dev/null) ||
        fail "the installed window in its folder: $opened"
fi

# The uninstaller copies itself away and returns at once; its copy has done its work when the server is gone.
"$wine" 'C:\Program Files\generace-dat\Uninstall.exe' /S </dev/null || fail "the uninstaller ended with status $?"
"$wineserver" -w
[ ! -e "$folder" ] || fail "left after uninstalling: $(ls -A "$folder")"
[ ! -e "$menu" ] || fail "Start-menu folder left after uninstalling: $(ls -A "$menu")"
if "$wine" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\generace-dat' >/dev/null 2>&1; then
    fail "the uninstall entry is still registered"
fi
"$wineserver" -k 2>/dev/null || true
echo "installed, started from its Start-menu folder, wrote CSV, uninstalled"
