#!/usr/bin/env bash
# Checks the AppStream metadata: `appstreamcli validate` passes without the network, its
# newest release is the program's version and it launches the desktop entry named.
# Exits 77 (skipped) where appstreamcli is missing.
# Usage: validate-appstream.sh METAINFO_FILE VERSION DESKTOP_FILE_NAME
set -euo pipefail
metainfo=$1 version=$2 desktop_name=$3

command -v appstreamcli >/dev/null || { echo "appstreamcli is missing: skipped"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

report=$(appstreamcli validate --no-net --no-color "$metainfo" 2>&1) || fail "appstreamcli validate: $report"
newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n1 | cut -d'"' -f2)
[[ $newest == "$version" ]] || fail "the newest release is $newest, the program is $version: add a <release>"
grep -q "<launchable type=\"desktop-id\">$desktop_name</launchable>" "$metainfo" \
    || fail "the metadata does not launch $desktop_name"
for element in '<screenshot' '<description>' '<content_rating' '<releases>'; do
    grep -q "$element" "$metainfo" || fail "the metadata has no $element"
done
echo "AppStream metadata OK: release $newest"
