#!/usr/bin/env bash
# Measures the scan's speed and memory goals on one NTFS image and prints each
# figure beside its yardstick and its goal:
#
#   bench/scan-goals.sh IMAGE
#
# warm  velmora-cli scan --json IMAGE >/dev/null, against dd of exactly the MFT's
#       extents in 1 MiB blocks (the plain read any MFT scan has to do) and against
#       ntfsundelete -s IMAGE (ntfs-3g's lister of deleted files). Each command runs
#       pinned with taskset to 2 cores (CORES_2, 0,1) and to 4 (CORES_4, 0-3). The
#       timing is ROUNDS rounds (15) in each of which every command runs once, the
#       order reversed every other round, so that a change in the shared machine's
#       load falls on all of them alike; medians of the rounds.
#       Goals: velmora / dd <= 2.5x on 2 cores and <= 2.0x on 4; ntfsundelete /
#       velmora >= 5x.
# cold  the same velmora-cli and dd, the page cache dropped before every run
#       (echo 3 >/proc/sys/vm/drop_caches, so root only; otherwise this part is
#       skipped and the table says so); COLD_ROUNDS rounds (5), medians.
#       Goal: velmora / dd <= 1.3x. Only this machine's cache is dropped: on a
#       virtual machine the host may still hold the image, so that a cold dd
#       can take anything from the disk's time to nearly the warm time.
# peak  velmora-cli's peak resident memory under /usr/bin/time -v, median of
#       MEM_RUNS runs (3), against 64 MiB + 200 bytes per listed file (the
#       entries of the JSON's "files").
#
# Every command runs once untimed first, which also warms the page cache with
# exactly what it reads. Timings come from hyperfine (one run of each command
# per round). The cold part drops the cache of the whole machine: other work on
# it slows down for a moment.
#
# Environment: VELMORA_CLI (the binary; default build/bin/velmora-cli, else
# build-bench/bin/velmora-cli), ROUNDS, COLD_ROUNDS, MEM_RUNS, CORES_2, CORES_4,
# COLD=0 (leave the cold part out), GOALS_JSON (also write every figure to
# this file as JSON).
set -Eeuo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
# shellcheck source=tools/script-helpers.sh
source "$ROOT/tools/script-helpers.sh"

ROUNDS=${ROUNDS:-15}
COLD_ROUNDS=${COLD_ROUNDS:-5}
MEM_RUNS=${MEM_RUNS:-3}
CORES_2=${CORES_2:-0,1}
CORES_4=${CORES_4:-0-3}

[[ $# -eq 1 && $1 != -* ]] || { log "usage: $0 IMAGE"; exit 2; }
IMAGE=$1
[[ -f $IMAGE || -b $IMAGE ]] || die "$IMAGE: no such image"

find_velmora_cli "$ROOT"
need_tools hyperfine ntfsundelete dd taskset python3
[[ -x /usr/bin/time ]] || die "/usr/bin/time not found (run scripts/install-deps.sh)"
# taskset refuses a core set that names no core this process may use; a set that
# names only some of them would quietly pin to fewer cores than the label says
for cores in "$CORES_2" "$CORES_4"; do
  missing=$(python3 -c '
import os, sys
cores = set()
for part in sys.argv[1].split(","):
    a, _, b = part.partition("-")
    cores.update(range(int(a), int(b or a) + 1))
print(len(cores - os.sched_getaffinity(0)))' "$cores")
  ((missing == 0)) || die "core set $cores names $missing core(s) this process may not use ($(nproc) available)"
done

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

write_mft_dd_script "$IMAGE" "$TMP/dd-mft.sh"
log "scan-goals: $IMAGE: MFT of $MFT_BYTES bytes in $MFT_EXTENTS extent(s); velmora-cli is $VELMORA_CLI"

q() { printf '%q' "$1"; }
VELMORA="$(q "$VELMORA_CLI") scan --json $(q "$IMAGE")"
DD="bash $(q "$TMP/dd-mft.sh")"
UNDELETE="ntfsundelete -s $(q "$IMAGE")"

# --- untimed first runs: the page cache, what velmora-cli lists, its memory -----
log "scan-goals: first runs (untimed) and $MEM_RUNS runs under /usr/bin/time -v"
bash "$TMP/dd-mft.sh"
ntfsundelete -s "$IMAGE" >/dev/null 2>"$TMP/undelete.err" ||
  { cat "$TMP/undelete.err" >&2; die "ntfsundelete -s failed on $IMAGE"; }
"$VELMORA_CLI" scan --json "$IMAGE" >"$TMP/velmora.json" 2>"$TMP/velmora.err" ||
  { cat "$TMP/velmora.err" >&2; die "velmora-cli scan --json failed on $IMAGE"; }
for i in $(seq "$MEM_RUNS"); do
  /usr/bin/time -v -o "$TMP/mem-$i.time" "$VELMORA_CLI" scan --json "$IMAGE" >/dev/null
done

# --- warm: alternating rounds, pinned to 2 and to 4 cores ------------------------
commands=(
  "velmora 2" "taskset -c $CORES_2 $VELMORA"
  "dd 2" "taskset -c $CORES_2 $DD"
  "ntfsundelete 2" "taskset -c $CORES_2 $UNDELETE"
  "velmora 4" "taskset -c $CORES_4 $VELMORA"
  "dd 4" "taskset -c $CORES_4 $DD"
  "ntfsundelete 4" "taskset -c $CORES_4 $UNDELETE"
)
# round_args I NAME CMD NAME CMD...: hyperfine's -n NAME CMD pairs, reversed when I is odd
round_args() {
  local i=$1 k
  shift
  local pairs=("$@") n=$(($# / 2))
  ARGS=()
  for ((k = 0; k < n; k++)); do
    local j=$((i % 2 ? n - 1 - k : k))
    ARGS+=(-n "${pairs[2 * j]}" "${pairs[2 * j + 1]}")
  done
}
log "scan-goals: $ROUNDS warm rounds (velmora-cli, dd and ntfsundelete on cores $CORES_2 and $CORES_4)"
for ((i = 1; i <= ROUNDS; i++)); do
  round_args "$i" "${commands[@]}"
  hyperfine --style none -N --output=null --runs 1 --warmup 0 \
    --export-json "$TMP/warm-$i.json" "${ARGS[@]}" >/dev/null || die "warm round $i failed"
done

# --- cold: the page cache dropped before every run -------------------------------
DROP="sh -c 'sync; echo 3 >/proc/sys/vm/drop_caches'"
cold=skipped
if [[ ${COLD:-1} == 0 ]]; then
  cold="left out (COLD=0)"
elif [[ $(id -u) -ne 0 ]]; then
  cold="skipped: dropping the page cache needs root"
elif ! (sync && echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null; then
  cold="skipped: /proc/sys/vm/drop_caches cannot be written here"
else
  cold=measured
  # what another process keeps mapped stays cached, and its reads would be warm
  kept=$(fincore -b -n -o RES "$IMAGE" 2>/dev/null || echo 0)
  if ((kept > 1048576)); then
    cold="measured, but $((kept / 1048576)) MiB of the image stayed cached after the drop (mapped by another process?): these runs are partly warm"
    log "scan-goals: $cold"
  fi
  commands=(
    "velmora 2" "taskset -c $CORES_2 $VELMORA"
    "dd 2" "taskset -c $CORES_2 $DD"
    "velmora 4" "taskset -c $CORES_4 $VELMORA"
    "dd 4" "taskset -c $CORES_4 $DD"
  )
  log "scan-goals: $COLD_ROUNDS cold rounds (the page cache dropped before every run)"
  for ((i = 1; i <= COLD_ROUNDS; i++)); do
    round_args "$i" "${commands[@]}"
    hyperfine --style none -N --output=null --runs 1 --warmup 0 --prepare "$DROP" \
      --export-json "$TMP/cold-$i.json" "${ARGS[@]}" >/dev/null || die "cold round $i failed"
  done
fi

# --- the table ------------------------------------------------------------------
python3 - "$TMP" "$IMAGE" "$VELMORA_CLI" "$MFT_BYTES" "$MFT_EXTENTS" "$MEM_RUNS" "$cold" \
  "$CORES_2" "$CORES_4" "${GOALS_JSON:-}" <<'PY'
import glob, json, os, re, statistics, sys

tmp, image, cli, mft_bytes, mft_extents, mem_runs, cold, cores2, cores4, goals_json = sys.argv[1:]
mft_bytes, mft_extents, mem_runs = int(mft_bytes), int(mft_extents), int(mem_runs)
MiB = 1 << 20


def times(kind):
    out = {}
    for path in sorted(glob.glob(os.path.join(tmp, f"{kind}-*.json"))):
        for r in json.load(open(path))["results"]:
            out.setdefault(r["command"], []).extend(r["times"])
    return out


def peak_kib(path):
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", open(path).read()).group(1))


with open(os.path.join(tmp, "velmora.json"), "rb") as f:
    listed = len(json.load(f)["files"])
peaks = sorted(peak_kib(os.path.join(tmp, f"mem-{i}.time")) * 1024 for i in range(1, mem_runs + 1))
peak = statistics.median(peaks)
rss_goal = 64 * MiB + 200 * listed

warm = times("warm")
cold_times = times("cold") if cold.startswith("measured") else {}
med = lambda xs: statistics.median(xs)
verdict = lambda ok: "met" if ok else "MISSED"
figures = {"image": image, "velmora_cli": cli, "cores_on_machine": os.cpu_count(),
           "mft_bytes": mft_bytes, "mft_extents": mft_extents, "listed_files": listed,
           "rounds": len(warm["velmora 2"]), "cold": cold, "warm": {}, "cold_cache": {}}


def cell(xs):
    return f"{med(xs):.3f} s ({min(xs):.3f}-{max(xs):.3f})"


load = os.getloadavg()[0]
print()
print(f"Scan goals for {image}")
print(f"  MFT {mft_bytes / MiB:.1f} MiB in {mft_extents} extent(s); velmora-cli lists {listed:,} files")
print(f"  velmora-cli: {cli}")
print(f"  machine: {os.cpu_count()} cores, load average {load:.1f} at the end; "
      f"medians (min-max) of {figures['rounds']} alternating rounds, hyperfine")
if figures["rounds"] < 15:
    print(f"  (only {figures['rounds']} rounds: the goals are judged on at least 15)")
print()
col = 40
print(f"  {'warm page cache, ' + str(figures['rounds']) + ' rounds':<{col}} {'2 cores (' + cores2 + ')':<30} {'4 cores (' + cores4 + ')':<30}")
rows = [("velmora-cli scan --json", "velmora"), ("dd of the MFT's extents, bs=1M", "dd"),
        ("ntfsundelete -s", "ntfsundelete")]
for label, key in rows:
    print(f"  {label:<{col}} {cell(warm[key + ' 2']):<30} {cell(warm[key + ' 4']):<30}")


PER_ROUND = "  median of the rounds' ratios"


def round_ratio(a, b):
    # the ratio within each round, where both ran under the same load; their median
    return med([x / y for x, y in zip(a, b)])


line_dd, line_nu, line_dd_r, line_nu_r = [], [], [], []
for cores, goal in (("2", 2.5), ("4", 2.0)):
    v, d, u = med(warm["velmora " + cores]), med(warm["dd " + cores]), med(warm["ntfsundelete " + cores])
    vd = round_ratio(warm["velmora " + cores], warm["dd " + cores])
    uv = round_ratio(warm["ntfsundelete " + cores], warm["velmora " + cores])
    line_dd.append(f"{v / d:.2f}x  goal <= {goal}x  {verdict(v / d <= goal)}")
    line_nu.append(f"{u / v:.2f}x  goal >= 5x  {verdict(u / v >= 5)}")
    line_dd_r.append(f"{vd:.2f}x")
    line_nu_r.append(f"{uv:.2f}x")
    figures["warm"][cores + "_cores"] = {
        "velmora_s": v, "dd_s": d, "ntfsundelete_s": u, "velmora_over_dd": v / d,
        "velmora_over_dd_goal": goal, "ntfsundelete_over_velmora": u / v,
        "ntfsundelete_over_velmora_goal": 5.0,
        "velmora_over_dd_median_of_rounds": vd, "ntfsundelete_over_velmora_median_of_rounds": uv}
print(f"  {'velmora / dd':<{col}} {line_dd[0]:<30} {line_dd[1]:<30}")
print(f"  {PER_ROUND:<{col}} {line_dd_r[0]:<30} {line_dd_r[1]:<30}")
print(f"  {'ntfsundelete / velmora':<{col}} {line_nu[0]:<30} {line_nu[1]:<30}")
print(f"  {PER_ROUND:<{col}} {line_nu_r[0]:<30} {line_nu_r[1]:<30}")
print()
if cold.startswith("measured"):
    n = len(cold_times["velmora 2"])
    if cold != "measured":
        print(f"  cold cache {cold}")
    print(f"  {'cold page cache, ' + str(n) + ' rounds':<{col}} "
          f"{'2 cores (' + cores2 + ')':<30} {'4 cores (' + cores4 + ')':<30}")
    for label, key in rows[:2]:
        print(f"  {label:<{col}} {cell(cold_times[key + ' 2']):<30} {cell(cold_times[key + ' 4']):<30}")
    line, line_r = [], []
    for cores in ("2", "4"):
        v, d = med(cold_times["velmora " + cores]), med(cold_times["dd " + cores])
        vd = round_ratio(cold_times["velmora " + cores], cold_times["dd " + cores])
        line.append(f"{v / d:.2f}x  goal <= 1.3x  {verdict(v / d <= 1.3)}")
        line_r.append(f"{vd:.2f}x")
        figures["cold_cache"][cores + "_cores"] = {"velmora_s": v, "dd_s": d, "velmora_over_dd": v / d,
                                                   "velmora_over_dd_goal": 1.3, "rounds": n,
                                                   "velmora_over_dd_median_of_rounds": vd}
    print(f"  {'velmora / dd':<{col}} {line[0]:<30} {line[1]:<30}")
    print(f"  {PER_ROUND:<{col}} {line_r[0]:<30} {line_r[1]:<30}")
else:
    print(f"  cold cache: {cold}")
print()
print(f"  {'peak RSS of velmora-cli scan --json':<{col}} {peak / MiB:.1f} MiB (median of {len(peaks)}: "
      + ", ".join(f"{p / MiB:.1f}" for p in peaks) + ")")
print(f"  {'yardstick 64 MiB + 200 B per listed file':<{col}} {rss_goal / MiB:.1f} MiB "
      f"(64 + 200 B x {listed:,} = {200 * listed / MiB:.1f} MiB)   "
      f"{peak / rss_goal:.2f}x the yardstick  goal <= 1x  {verdict(peak <= rss_goal)}")
figures["peak_rss_bytes"] = peak
figures["peak_rss_runs_bytes"] = peaks
figures["peak_rss_goal_bytes"] = rss_goal
if goals_json:
    with open(goals_json, "w") as f:
        json.dump(figures, f, indent=1)
PY
