#!/usr/bin/env bash
# Checks a desktop entry: desktop-file-validate has nothing to say, it opens files with
# %F, and every type of its MimeType= is known to the shared MIME database once the
# types file given is added (which also maps *.E01 to the EWF type). Exits 77 (skipped)
# where desktop-file-validate or update-mime-database is missing.
# Usage: validate-desktop-entry.sh DESKTOP_FILE MIME_TYPES_XML
set -euo pipefail
desktop=$1 types=$2

for tool in desktop-file-validate update-mime-database; do
    command -v "$tool" >/dev/null || { echo "$tool is missing: skipped"; exit 77; }
done
fail() { echo "FAIL: $*" >&2; exit 1; }

report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
[[ -z $report ]] || fail "desktop-file-validate has remarks: $report"
grep -qx 'Exec=velmora %F' "$desktop" || fail "Exec= does not open the files it is given with %F"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/mime/packages"
cp "$types" "$scratch/mime/packages/velmora.xml"
shared=/usr/share/mime/packages/freedesktop.org.xml
[[ -f $shared ]] && cp "$shared" "$scratch/mime/packages/"
XDG_DATA_DIRS=$scratch update-mime-database "$scratch/mime" >/dev/null 2>"$scratch/errors" || fail "update-mime-database: $(cat "$scratch/errors")"
[[ ! -s $scratch/errors ]] || fail "update-mime-database: $(cat "$scratch/errors")"

mime_types=$(sed -n 's/^MimeType=//p' "$desktop" | tr ';' '\n' | sed '/^$/d')
for type in application/x-raw-disk-image application/x-ewf-image application/x-vhd-disk \
            application/x-vhdx-disk application/x-vmdk-disk application/x-qemu-disk; do
    grep -qx "$type" <<<"$mime_types" || fail "MimeType= lacks $type"
done
while read -r type; do
    grep -qx "$type" "$scratch/mime/types" || fail "$type is in MimeType= but no MIME database defines it"
done <<<"$mime_types"
grep -q '^[0-9]*:application/x-ewf-image:\*\.e01$' "$scratch/mime/globs2" || fail "*.E01 is not an EWF image"
echo "desktop entry OK: $(wc -l <<<"$mime_types") image types"
