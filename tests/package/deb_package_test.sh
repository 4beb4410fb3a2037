#!/usr/bin/env bash
# The Debian package that cpack made in BUILD_DIR, unpacked into a temporary root: the programs, the lists under their
# own names, the desktop entry with its icon, the man page; the packaged generace-cli writing a workbook from the
# packaged lists; lintian finding no error (its warnings are printed).
# usage: deb_package_test.sh BUILD_DIR LISTS_DIR WORK_DIR PROGRAM[,PROGRAM...]
set -euo pipefail
build=$1 lists=$2 work=$3 programs=$4
python=/usr/bin/python3

fail() { echo "FAIL: $*" >&2; exit 1; }

debs=("$build"/generace-dat_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "expected one generace-dat_*.deb in $build (run cpack first)"
deb=${debs[0]}
rm -rf "$work"
mkdir -p "$work/out"
root=$work/root
dpkg-deb -x "$deb" "$root"

for program in ${programs//,/ }; do
    [ -x "$root/usr/bin/$program" ] || fail "no /usr/bin/$program in the package"
done
packaged=$root/usr/share/generace-dat/lists
# The default lists, and the wide set beside them in wide/.
expected=$(cd "$lists" && ls -1 -- *.csv wide/*.csv | sort)
actual=$(cd "$packaged" && find . -type f -printf '%P\n' | sort)
[ "$actual" = "$expected" ] || fail "packaged lists:
$actual
expected:
$expected"
while IFS= read -r list; do
    cmp -s "$lists/$list" "$packaged/$list" || fail "packaged $list differs from the source's"
done <<<"$expected"
[ -f "$root/usr/share/man/man1/generace-cli.1.gz" ] || fail "no man page for generace-cli"
man -l "$root/usr/share/man/man1/generace-cli.1.gz" 2>&1 >/dev/null | { ! grep .; } || fail "the man page does not format cleanly"

if [[ ",$programs," == *,generace-dat,* ]]; then
    desktop=$root/usr/share/applications/generace-dat.desktop
    [ -f "$desktop" ] || fail "no desktop entry"
    # The entry's program and working folder are where the package puts them.
    for key in Exec Path; do
        value=$(sed -n "s/^$key=//p" "$desktop")
        [ -e "$root$value" ] || fail "the desktop entry's $key=$value is not in the package"
    done
    grep -qx "Icon=generace-dat" "$desktop" || fail "the desktop entry names no icon generace-dat"
    [ -f "$root/usr/share/icons/hicolor/48x48/apps/generace-dat.png" ] || fail "no 48x48 icon in hicolor"
    [ -f "$root/usr/share/icons/hicolor/scalable/apps/generace-dat.svg" ] || fail "no scalable icon in hicolor"
fi

# Started where no list file lies, so that only the packaged lists can be what it reads.
cd "$work/out"
"$root/usr/bin/generace-cli" -q -o persons.xlsx --count 4 --seed 9 || fail "generace-cli ended with status $?"
"$python" - persons.xlsx <<'PY' || fail "the workbook written from the packaged lists"
import sys
import openpyxl
rows = list(openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True))
assert len(rows) == 5, f"{len(rows)} rows, expected a header and 4 persons"
assert rows[0][:3] == ("Os.č.", "RČ", "Jméno"), rows[0][:3]
assert all(r[2] and r[3] for r in rows[1:]), rows
PY
# The lists it read are the packaged ones: without one of them it names that file.
rm "$packaged/ulice.csv"
set +e
missing=$("$root/usr/bin/generace-cli" -q -o other.xlsx --count 4 2>&1)
status=$?
set -e
[ "$status" -eq 1 ] && [ "$missing" = "generace-cli: $packaged/ulice.csv: File not found" ] ||
    fail "without the packaged ulice.csv: status $status, '$missing'"

# Errors fail the test; the warnings are shown for the reader.
lintian --fail-on error --tag-display-limit 0 "$deb" || fail "lintian reports errors"
echo "unpacked, wrote a workbook from the packaged lists, lintian without errors"
