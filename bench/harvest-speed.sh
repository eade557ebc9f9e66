#!/usr/bin/env bash
# Measures the record harvest's read speed on one image against dd over the same bytes:
#
#   bench/harvest-speed.sh IMAGE
#
# warm  velmora_harvest_image IMAGE against dd if=IMAGE bs=1M of=/dev/null, both pinned with
#       taskset to 2 cores (CORES, 0,1), ROUNDS (10) runs each by hyperfine after a warm-up.
# cold  the same with the page cache dropped before every run (root only; else skipped);
#       COLD_ROUNDS (3).
# Goal: dd's time / the harvest's time >= 0.90, warm and cold.
#
# Environment: HARVEST (the binary; default build/bin/velmora_harvest_image, built with
# -DVELMORA_BENCH=ON), ROUNDS, COLD_ROUNDS, CORES, COLD=0 (leave the cold part out).
set -Eeuo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
IMAGE=${1:?usage: harvest-speed.sh IMAGE}
HARVEST=${HARVEST:-$ROOT/build/bin/velmora_harvest_image}
ROUNDS=${ROUNDS:-10}
COLD_ROUNDS=${COLD_ROUNDS:-3}
CORES=${CORES:-0,1}
COLD=${COLD:-1}
[[ -x $HARVEST ]] || { echo "no $HARVEST: configure with -DVELMORA_BENCH=ON and build velmora_harvest_image" >&2; exit 1; }
command -v hyperfine >/dev/null || { echo "hyperfine is needed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
harvest="taskset -c $CORES $HARVEST $IMAGE"
dd="taskset -c $CORES dd if=$IMAGE bs=1M of=/dev/null status=none"

median() { python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"]; print(" ".join("%.4f" % x["median"] for x in r))' "$1"; }
ratio() { python3 -c 'import sys; h,d=map(float,sys.argv[1:]); print("%.2f" % (d/h))' "$1" "$2"; }

"$HARVEST" "$IMAGE" | head -3
hyperfine -N --warmup 1 --runs "$ROUNDS" --export-json "$work/warm.json" "$harvest" "$dd" >/dev/null
read -r h d < <(median "$work/warm.json")
echo "warm: harvest ${h}s, dd ${d}s, dd/harvest $(ratio "$h" "$d") (goal >= 0.90)"

if [[ $COLD == 1 && -w /proc/sys/vm/drop_caches ]]; then
  hyperfine -N --runs "$COLD_ROUNDS" --prepare 'sh -c "sync; echo 3 >/proc/sys/vm/drop_caches"' \
    --export-json "$work/cold.json" "$harvest" "$dd" >/dev/null
  read -r h d < <(median "$work/cold.json")
  echo "cold: harvest ${h}s, dd ${d}s, dd/harvest $(ratio "$h" "$d") (goal >= 0.90)"
else
  echo "cold: skipped (COLD=0, or /proc/sys/vm/drop_caches not writable)"
fi
