#!/usr/bin/env bash
# Every interface text is translated: lupdate run on the sources over a copy of each translation file
# must find no new (unfinished) text and no text that the sources no longer hold (obsolete).
# Arguments: the lupdate program, the source folder.
set -euo pipefail
lupdate=$1
src=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for ts in "$src"/translations/*.ts; do
    copy="$work/$(basename "$ts")"
    cp "$ts" "$copy"
    extra=()
    case "$(basename "$ts")" in *_fr.ts) extra=(-pluralonly) ;; esac
    (cd "$src" && "$lupdate" -silent -locations none -extensions cpp,h,ui "${extra[@]}" src -ts "$copy")
    bad=$(grep -c 'type="unfinished"\|type="obsolete"\|type="vanished"' "$copy" || true)
    if [ "$bad" -ne 0 ]; then
        echo "FAIL: $(basename "$ts") has $bad unfinished or obsolete entries after lupdate:" >&2
        grep -B3 'type="unfinished"\|type="obsolete"\|type="vanished"' "$copy" | grep '<source>' >&2 || true
        status=1
    fi
    if ! cmp -s "$ts" "$copy"; then
        echo "FAIL: $(basename "$ts") is not up to date; run: cmake --build build --target vosk_lupdate" >&2
        diff "$ts" "$copy" | head -20 >&2 || true
        status=1
    fi
done
[ $status -eq 0 ] && echo "PASS"
exit $status
