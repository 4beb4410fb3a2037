#!/usr/bin/env bash
# The committed list files, the default set and the wide one, are byte for byte what tools/build-lists.py makes from
# data/sources: nobody edited a list by hand without its facts, and nobody changed the facts without the lists.
# usage: rebuild_lists_test.sh SOURCE_ROOT PYTHON
set -euo pipefail
root=$1 python=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$python" "$root/tools/build-lists.py" --sources "$root/data/sources" --out "$work"
status=0
made=$(cd "$work" && ls -1 -- *.csv wide/*.csv)
committed=$(cd "$root/data" && ls -1 -- *.csv wide/*.csv)
if [ "$made" != "$committed" ]; then
    printf 'the script makes:\n%s\ndata/ holds:\n%s\n' "$made" "$committed"
    status=1
fi
while IFS= read -r list; do
    if [ -f "$root/data/$list" ] && ! cmp -s "$work/$list" "$root/data/$list"; then
        echo "data/$list differs from what tools/build-lists.py makes; run it and commit the result"
        status=1
    fi
done <<<"$made"
exit $status
