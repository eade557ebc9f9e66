#!/usr/bin/env bash
# Times the restore of every deleted file of a volume side by side with ntfsundelete
# and with a plain copy of the same tree, each pinned to 2 cores and then to 4:
#
#   velmora       velmora-cli restore IMAGE --out DIR          (scan, then every listed file)
#   ntfsundelete  ntfsundelete -u -T -m '*' -d DIR IMAGE       (ntfs-3g; every deleted file)
#   cp -r         cp -r of the tree velmora restored, into DIR (what creating the files costs)
#
# in alternating rounds, and prints the medians and the ratios velmora/ntfsundelete (goal:
# at most 0.8) and velmora/cp -r (goal: at most 1.2) for each set of cores.
#
#   bench/compare-restore-all.sh [IMAGE]
#
# Without IMAGE it uses (and builds once, as bench/compare-scan.sh does) the 300,000-file
# volume build/bench/bench300k.img. Every command writes into a fresh, empty folder on
# the same file system: OUT_DIR, by default /dev/shm (tmpfs, so that the disk's write-back
# does not decide the race) when it has room, else build/bench. The folder is emptied and
# synced before each timed run, outside the timing. All timings are taken with a warm page
# cache: the image is read once and every command runs once before it is timed.
#
# Environment: VELMORA_CLI (the binary; default build/bin/velmora-cli, else
# build-bench/bin/velmora-cli), VELMORA_BEFORE (a second velmora-cli, such as the build
# before a change, timed beside the first), RUNS (rounds per set of cores, 5; a round runs
# each command once), CORE_SETS (taskset core lists, "0,1 0-3"), OUT_DIR (see above).
set -Eeuo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
# shellcheck source=tools/script-helpers.sh
source "$ROOT/tools/script-helpers.sh"

RUNS=${RUNS:-5}
CORE_SETS=${CORE_SETS:-0,1 0-3}
read -ra CORES <<<"$CORE_SETS"

bench_image "$ROOT" "$HERE" "$@"

find_velmora_cli "$ROOT"
[[ -z ${VELMORA_BEFORE:-} || -x $VELMORA_BEFORE ]] || die "VELMORA_BEFORE: $VELMORA_BEFORE is not a program"
need_tools hyperfine ntfsundelete taskset python3 cp stat df

# --- where the outputs go: three trees of the restored size must fit -------------
image_mib=$(($(stat -c %s "$IMAGE") >> 20))
if [[ -z ${OUT_DIR:-} ]]; then
  OUT_DIR="$ROOT/build/bench"
  # the restored files take at most the volume's size; tmpfs holds the tree and one copy
  if [[ -d /dev/shm && $(df -m --output=avail /dev/shm | tail -1) -gt $((2 * image_mib)) ]]; then
    OUT_DIR=/dev/shm
  fi
fi
mkdir -p "$OUT_DIR"
TMP=$(mktemp -d "$OUT_DIR/.compare-restore-all.XXXXXX")
trap 'rm -rf "$TMP"' EXIT
FS_TYPE=$(stat -f -c %T "$TMP")
log "compare-restore-all: $IMAGE; outputs in $TMP ($FS_TYPE)"
log "compare-restore-all: velmora-cli is $VELMORA_CLI"

# --- warm the page cache; the first runs are untimed and checked -----------------
log "compare-restore-all: warming the page cache"
cat "$IMAGE" >/dev/null
mkdir -p "$TMP/tree" "$TMP/out"
status=0
"$VELMORA_CLI" restore "$IMAGE" --out "$TMP/tree" >"$TMP/velmora.out" 2>"$TMP/velmora.err" || status=$?
# 3: restored, but some files are not exactly what was deleted (overwritten ones)
[[ $status -eq 0 || $status -eq 3 ]] || { tail -5 "$TMP/velmora.err" >&2; die "velmora-cli restore failed ($status)"; }
ntfsundelete -u -T -m '*' -d "$TMP/out" "$IMAGE" >/dev/null 2>&1 || die "ntfsundelete failed on $IMAGE"
read -r FILES BYTES < <(find "$TMP/tree" -type f -printf '%s\n' | awk '{n++; s+=$1} END {print n+0, s+0}')
NTFSUNDELETE_FILES=$(find "$TMP/out" -type f | wc -l)
log "compare-restore-all: velmora restores $FILES files ($((BYTES >> 20)) MiB); ntfsundelete writes $NTFSUNDELETE_FILES"

# --- timings ------------------------------------------------------------------
q() { printf '%q' "$1"; }
clean="rm -rf $(q "$TMP/out"); mkdir $(q "$TMP/out"); sync"
# One round runs each command once, so that a change in the machine's load between
# rounds touches every command alike; the medians are taken over the rounds.
for cores in "${CORES[@]}"; do
  pin="taskset -c $cores"
  before=()
  [[ -n ${VELMORA_BEFORE:-} ]] &&
    before=(-n "velmora before" "$pin $(q "$VELMORA_BEFORE") restore $(q "$IMAGE") --out $(q "$TMP/out")")
  for round in $(seq "$RUNS"); do
    log "compare-restore-all: timing on cores $cores, round $round of $RUNS"
    # -i: velmora-cli ends with 3 when some restored files were overwritten before the scan
    hyperfine --style basic -N -i --output=null --runs 1 --prepare "bash -c $(q "$clean")" \
      --export-json "$TMP/times-$cores-$round.json" \
      -n velmora "$pin $(q "$VELMORA_CLI") restore $(q "$IMAGE") --out $(q "$TMP/out")" \
      -n ntfsundelete "$pin ntfsundelete -u -T -m $(q "*") -d $(q "$TMP/out") $(q "$IMAGE")" \
      -n "cp -r" "$pin cp -r $(q "$TMP/tree") $(q "$TMP/out/tree")" "${before[@]}" >&2
  done
done

# --- the table ------------------------------------------------------------------
python3 - "$TMP" "$IMAGE" "$FS_TYPE" "$FILES" "$BYTES" "$NTFSUNDELETE_FILES" "$RUNS" "${CORES[@]}" <<'PY'
import json, os, statistics, sys
tmp, image, fs_type, files, size, nu_files, runs, *core_sets = sys.argv[1:]
print()
print(f"Restore of every deleted file of {image}: velmora {int(files):,} files, {int(size) / (1 << 20):,.0f} MiB; "
      f"ntfsundelete {int(nu_files):,} files")
print(f"  warm page cache; each run into a fresh folder on {fs_type}; timed with hyperfine; medians of {runs} "
      f"alternating rounds, in seconds")
print()
hdr = f"  {'cores':<6} {'velmora':>8} {'ntfsundelete':>13} {'cp -r':>7}   {'velmora/ntfsundelete':>20} {'velmora/cp -r':>14}"
print(hdr)
print("  " + "-" * (len(hdr) - 2))
verdict = lambda ratio, goal: "met" if ratio <= goal else "MISSED"
for cores in core_sets:
    times = {}
    for round in range(1, int(runs) + 1):
        for r in json.load(open(os.path.join(tmp, f"times-{cores}-{round}.json")))["results"]:
            times.setdefault(r["command"], []).extend(r["times"])
    results = {command: {"median": statistics.median(t)} for command, t in times.items()}
    v, n, c = (results[k]["median"] for k in ("velmora", "ntfsundelete", "cp -r"))
    print(f"  {cores:<6} {v:>8.2f} {n:>13.2f} {c:>7.2f}   {v / n:>8.2f} (<= 0.8 {verdict(v / n, 0.8):>6}) "
          f"{v / c:>5.2f} (<= 1.2 {verdict(v / c, 1.2):>6})")
    if "velmora before" in results:
        b = results["velmora before"]["median"]
        print(f"  {'':<6} {'before':>8} {b:>8.2f} s: {b / n:.2f}x ntfsundelete, {b / c:.2f}x cp -r; now {b / v:.2f}x as fast")
PY
