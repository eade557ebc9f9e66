#!/usr/bin/env bash
# Times Find in the window (offscreen) side by side with `velmora-cli scan --json` on one
# volume, pinned to 2 cores and to 4, and sets their peak memory side by side:
#
#   cli      velmora-cli scan --json IMAGE >/dev/null
#   window   velmora_window_scan IMAGE 1: the window opens, picks the image, Find once
#   open     velmora_window_scan --open-only IMAGE: the same without the Find
#
# The window's Find is window - open (medians): the scan, the tree and the list it fills,
# and giving it all back at the end, as the command line's run does. The runs of the three
# alternate in ROUNDS rounds of RUNS runs each, so a busy machine slows all of them alike;
# the medians are over every run. velmora_window_scan's own clock of the Find click, over
# RUNS clicks in one process, is printed beside it.
# Peak memory: /usr/bin/time -v, MEM_RUNS runs each, median; for the window also what it
# held before the click, so its growth shows apart from the cost of Qt itself.
#
#   bench/compare-window.sh IMAGE
#
# Environment: VELMORA_CLI (default build/bin/velmora-cli, else build-bench/bin/velmora-cli;
# velmora_window_scan is taken from beside it), CORES (the core counts to pin to, "2 4";
# cores 0 to N-1), ROUNDS (5), RUNS (3), MEM_RUNS (3). The benchmarks are built with
# -DVELMORA_BENCH=ON.
set -Eeuo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
# shellcheck source=tools/script-helpers.sh
source "$ROOT/tools/script-helpers.sh"

CORES=${CORES:-2 4}
ROUNDS=${ROUNDS:-5}
RUNS=${RUNS:-3}
MEM_RUNS=${MEM_RUNS:-3}

[[ $# -eq 1 && $1 != -* ]] || { log "usage: $0 IMAGE"; exit 2; }
IMAGE=$1
[[ -f $IMAGE ]] || die "$IMAGE: no such image"

find_velmora_cli "$ROOT"
WINDOW_SCAN=$(dirname "$VELMORA_CLI")/velmora_window_scan
[[ -x $WINDOW_SCAN ]] || die "$WINDOW_SCAN not found: configure with -DVELMORA_BENCH=ON and build it"
need_tools hyperfine taskset python3
[[ -x /usr/bin/time ]] || die "/usr/bin/time not found (run scripts/install-deps.sh)"
export QT_QPA_PLATFORM=offscreen

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$TMP} # Qt wants one; a fresh folder is private
q() { printf '%q' "$1"; }

log "compare-window: $IMAGE; velmora-cli is $VELMORA_CLI"
cat "$IMAGE" >/dev/null # a warm page cache for every run

for n in $CORES; do
  pin="0-$((n - 1))"
  log "compare-window: pinned to cores $pin: $ROUNDS rounds of $RUNS runs"
  for round in $(seq "$ROUNDS"); do
    taskset -c "$pin" hyperfine --style none -N --output=null --warmup 1 --runs "$RUNS" \
      --export-json "$TMP/time-$n-$round.json" \
      -n cli "$(q "$VELMORA_CLI") scan --json $(q "$IMAGE")" \
      -n window "$(q "$WINDOW_SCAN") $(q "$IMAGE") 1" \
      -n open "$(q "$WINDOW_SCAN") --open-only $(q "$IMAGE")" >&2
  done
  taskset -c "$pin" "$WINDOW_SCAN" "$IMAGE" "$((ROUNDS * RUNS))" >"$TMP/clicks-$n.txt"
  for i in $(seq "$MEM_RUNS"); do
    taskset -c "$pin" /usr/bin/time -v -o "$TMP/mem-cli-$n-$i.txt" "$VELMORA_CLI" scan --json "$IMAGE" >/dev/null
    taskset -c "$pin" /usr/bin/time -v -o "$TMP/mem-window-$n-$i.txt" "$WINDOW_SCAN" "$IMAGE" 1 >"$TMP/held-$n-$i.txt"
  done
done

python3 - "$TMP" "$IMAGE" "$ROUNDS" "$MEM_RUNS" $CORES <<'PY'
import glob, json, os, re, statistics, sys
tmp, image, rounds, mem_runs, *cores = sys.argv[1:]
rounds, mem_runs = int(rounds), int(mem_runs)


def peak_mib(path):
    return int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", open(path).read()).group(1)) / 1024


print()
print(f"Find in the window (offscreen) against velmora-cli scan --json, {image}")
print("  warm page cache; medians of every run; window Find = window - open")
print()
hdr = (f"  {'cores':>5} {'cli s':>7} {'window s':>9} {'open s':>7} {'Find s':>7} {'ratio':>6} {'click s':>8} "
       f"{'click ratio':>11} {'cli RSS':>9} {'window RSS':>11} {'held before':>12} {'RSS ratio':>9}")
print(hdr)
print("  " + "-" * (len(hdr) - 2))
verdicts = []
for n in cores:
    times = {}
    for path in sorted(glob.glob(os.path.join(tmp, f"time-{n}-*.json"))):
        for r in json.load(open(path))["results"]:
            times.setdefault(r["command"], []).extend(r["times"])
    cli, window, opened = (statistics.median(times[k]) for k in ("cli", "window", "open"))
    find = window - opened
    click = float(re.search(r"median ([0-9.]+) s", open(os.path.join(tmp, f"clicks-{n}.txt")).read()).group(1))
    cli_rss = statistics.median(peak_mib(os.path.join(tmp, f"mem-cli-{n}-{i}.txt")) for i in range(1, mem_runs + 1))
    win_rss = statistics.median(peak_mib(os.path.join(tmp, f"mem-window-{n}-{i}.txt")) for i in range(1, mem_runs + 1))
    held = statistics.median(
        float(re.search(r"([0-9.]+) MiB resident before Find", open(os.path.join(tmp, f"held-{n}-{i}.txt")).read()).group(1))
        for i in range(1, mem_runs + 1))
    print(f"  {n:>5} {cli:>7.3f} {window:>9.3f} {opened:>7.3f} {find:>7.3f} {find / cli:>5.2f}x {click:>8.3f} "
          f"{click / cli:>10.2f}x {cli_rss:>5.1f} MiB {win_rss:>7.1f} MiB {held:>8.1f} MiB {win_rss / cli_rss:>8.2f}x")
    verdicts.append((n, find / cli, win_rss / cli_rss))
print()
for n, ratio, rss in verdicts:
    print(f"  {n} cores: window Find / velmora-cli {ratio:.2f}x, goal <= 1.15x {'met' if ratio <= 1.15 else 'MISSED'}; "
          f"peak memory {rss:.2f}x the CLI's, goal <= 1.10x {'met' if rss <= 1.10 else 'MISSED'}")
PY
