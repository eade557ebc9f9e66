#!/usr/bin/env bash
# Times `velmora-cli scan` on a large NTFS volume side by side with other tools
# that list deleted files, and with the plain read of the MFT that any of them
# has to do:
#
#   velmora      velmora-cli scan --json IMAGE >/dev/null
#   ntfsundelete ntfsundelete -s IMAGE >/dev/null        (ntfs-3g; lists every deleted file)
#   fls          fls -r -d -p IMAGE >/dev/null           (The Sleuth Kit)
#   dd MFT       dd of exactly the MFT's extents, one dd per extent, in 1 MiB blocks (the
#                fastest way to read them)
#
# and prints the medians, the ratios ntfsundelete/velmora and velmora/dd, and
# velmora-cli's peak memory. Then bench/scan-goals.sh measures the scan's goals on
# the same image (pinned to 2 and to 4 cores, alternating runs, cold cache, peak
# memory against 64 MiB + 200 bytes per listed file) and prints them; GOALS=0
# leaves that out.
#
#   bench/compare-scan.sh [IMAGE]
#
# Without IMAGE it builds (once; later runs reuse it) the 300,000-file volume
# build/bench/bench300k.img with bench/make-bench-volume.sh, which needs root and
# FUSE and takes 1.5 to 4 minutes the first time. All timings are taken with a
# warm page cache: the image is read once and every command runs once before it
# is timed.
#
# Environment: VELMORA_CLI (the binary; default build/bin/velmora-cli, else
# build-bench/bin/velmora-cli), RUNS (timed runs of each fast command, 10),
# FLS_RUNS (timed runs of fls, 2), MEM_RUNS (runs under /usr/bin/time -v, 3), SOURCES
# (1: also scan the volume as a GPT partition and as E01, VHDX and QCOW2; see the end).
set -Eeuo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
# shellcheck source=tools/script-helpers.sh
source "$ROOT/tools/script-helpers.sh"

RUNS=${RUNS:-10}
FLS_RUNS=${FLS_RUNS:-2}
MEM_RUNS=${MEM_RUNS:-3}

bench_image "$ROOT" "$HERE" "$@"

find_velmora_cli "$ROOT"
need_tools hyperfine ntfsundelete fls dd python3
[[ -x /usr/bin/time ]] || die "/usr/bin/time not found (run scripts/install-deps.sh)"

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

# --- the MFT's extents, and a script that reads exactly them -------------------
write_mft_dd_script "$IMAGE" "$TMP/dd-mft.sh"
CLUSTER=$MFT_CLUSTER

log "compare-scan: $IMAGE: MFT of $MFT_BYTES bytes in $MFT_EXTENTS extent(s), $CLUSTER-byte clusters"
log "compare-scan: velmora-cli is $VELMORA_CLI"

# --- warm the page cache, and count what each tool lists ------------------------
# This pass is also every command's untimed first run.
log "compare-scan: warming the page cache and counting what each tool lists"
cat "$IMAGE" >/dev/null
bash "$TMP/dd-mft.sh"
timed() { # timed NAME COMMAND...: one run, output to $TMP/NAME.out, resources to $TMP/NAME.time
  local name=$1
  shift
  /usr/bin/time -v -o "$TMP/$name.time" "$@" >"$TMP/$name.out" 2>"$TMP/$name.err" ||
    { cat "$TMP/$name.err" >&2; die "$name failed: $*"; }
}
timed velmora "$VELMORA_CLI" scan --json "$IMAGE"
timed ntfsundelete ntfsundelete -s "$IMAGE"
timed fls fls -r -d -p "$IMAGE"

# velmora-cli's peak memory over a few more runs
for i in $(seq "$MEM_RUNS"); do
  /usr/bin/time -v -o "$TMP/velmora-mem-$i.time" "$VELMORA_CLI" scan --json "$IMAGE" >/dev/null
done

# --- timings ------------------------------------------------------------------
q() { printf '%q' "$1"; }
log "compare-scan: timing ($RUNS runs each, fls $FLS_RUNS)"
hyperfine --style basic -N --output=null --warmup 1 --runs "$RUNS" --export-json "$TMP/fast.json" \
  -n velmora "$(q "$VELMORA_CLI") scan --json $(q "$IMAGE")" \
  -n ntfsundelete "ntfsundelete -s $(q "$IMAGE")" \
  -n "dd MFT" "bash $(q "$TMP/dd-mft.sh")" >&2
# fls takes long: its counting run above was its warm-up
hyperfine --style basic -N --output=null --warmup 0 --runs "$FLS_RUNS" --export-json "$TMP/fls.json" \
  -n fls "fls -r -d -p $(q "$IMAGE")" >&2

# --- the table ------------------------------------------------------------------
python3 - "$TMP" "$IMAGE" "$MFT_BYTES" "$MFT_EXTENTS" "$CLUSTER" "$MEM_RUNS" <<'PY'
import json, os, re, statistics, sys
tmp, image, mft_bytes, mft_extents, cluster, mem_runs = sys.argv[1:]
mft_bytes, mft_extents, cluster, mem_runs = int(mft_bytes), int(mft_extents), int(cluster), int(mem_runs)
MiB = 1 << 20


def peak_kib(path):
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", open(path).read())
    return int(m.group(1))


results = {}
for f in ("fast.json", "fls.json"):
    for r in json.load(open(os.path.join(tmp, f)))["results"]:
        results[r["command"]] = r

# what each lists
with open(os.path.join(tmp, "velmora.out"), "rb") as f:
    listed_velmora = len(json.load(f)["files"])
listed_undelete = 0
for line in open(os.path.join(tmp, "ntfsundelete.out"), errors="replace"):
    if re.match(r"^\d+\s", line):
        listed_undelete += 1
listed_fls = sum(1 for line in open(os.path.join(tmp, "fls.out"), errors="replace") if line.strip())
listed = {"velmora": listed_velmora, "ntfsundelete": listed_undelete, "fls": listed_fls, "dd MFT": None}
peaks = {"velmora": peak_kib(os.path.join(tmp, "velmora.time")),
         "ntfsundelete": peak_kib(os.path.join(tmp, "ntfsundelete.time")),
         "fls": peak_kib(os.path.join(tmp, "fls.time")), "dd MFT": None}
velmora_peaks = [peak_kib(os.path.join(tmp, f"velmora-mem-{i}.time")) for i in range(1, mem_runs + 1)]
velmora_peaks.append(peaks["velmora"])
velmora_peak = statistics.median(velmora_peaks) * 1024
peaks["velmora"] = velmora_peak / 1024

size = os.stat(image).st_size
print()
print(f"Deleted-file scan of {image}")
print(f"  volume {size / 2**30:.2f} GiB, {cluster}-byte clusters, MFT {mft_bytes / MiB:.1f} MiB "
      f"in {mft_extents} extent(s); warm page cache; timed with hyperfine (user and sys are means)")
print()
hdr = (f"  {'command':<40} {'runs':>4} {'median s':>9} {'min s':>8} {'max s':>8} {'user s':>7} {'sys s':>7} "
       f"{'listed':>9} {'peak RSS':>10}")
print(hdr)
print("  " + "-" * (len(hdr) - 2))
labels = {
    "velmora": "velmora-cli scan --json",
    "ntfsundelete": "ntfsundelete -s",
    "fls": "fls -r -d -p",
    "dd MFT": "dd of the MFT extents (bs=1M)",
}
for name in ("velmora", "ntfsundelete", "fls", "dd MFT"):
    r = results[name]
    n = listed[name]
    p = peaks[name]
    print(f"  {labels[name]:<40} {len(r['times']):>4} {r['median']:>9.3f} {r['min']:>8.3f} {r['max']:>8.3f} "
          f"{r['user']:>7.3f} {r['system']:>7.3f} "
          f"{'' if n is None else format(n, ','):>9} {'' if p is None else f'{p / 1024:.1f} MiB':>10}")
print()
v = results["velmora"]["median"]
u = results["ntfsundelete"]["median"]
d = results["dd MFT"]["median"]
# the goals, pinned and measured side by side, are bench/scan-goals.sh's table
print(f"  {'ntfsundelete / velmora':<28} {u / v:>8.1f}x")
print(f"  {'velmora / dd of the MFT':<28} {v / d:>8.2f}x")
print(f"  {'fls / velmora':<28} {results['fls']['median'] / v:>8.1f}x")
print(f"  {'velmora peak memory':<28} {velmora_peak / MiB:>7.1f} MiB  for {listed_velmora:,} listed files")
print(f"  {'':<28} median of {len(velmora_peaks)} runs under /usr/bin/time -v: "
      + ", ".join(f"{k / 1024:.1f}" for k in sorted(velmora_peaks)) + " MiB")
PY

# --- the window's Find against the command line's scan ---------------------------
WINDOW_SCAN=$(dirname "$VELMORA_CLI")/velmora_window_scan
if [[ -x $WINDOW_SCAN ]]; then
  log "compare-scan: Find in the window (offscreen) against velmora-cli scan"
  hyperfine --style basic -N --output=null --warmup 1 --runs "$RUNS" --export-json "$TMP/plain.json" \
    -n "velmora-cli scan" "$(q "$VELMORA_CLI") scan $(q "$IMAGE")" >&2
  window=$(QT_QPA_PLATFORM=offscreen "$WINDOW_SCAN" "$IMAGE" "$RUNS")
  python3 - "$TMP/plain.json" "$window" <<'PY'
import json, re, sys
cli = json.load(open(sys.argv[1]))["results"][0]["median"]
window = float(re.search(r"median ([0-9.]+) s", sys.argv[2]).group(1))
ok = "met" if window <= 1.3 * cli else "MISSED"
print(f"  {'window Find / velmora-cli':<28} {window / cli:>8.2f}x   goal <= 1.3x  {ok}"
      f"   (window {window:.3f} s, velmora-cli scan {cli:.3f} s, medians)")
PY
fi

# --- the same volume inside a disk image and containers -------------------------
# SOURCES=1: the volume as partition 2 of a GPT disk image, and that disk as E01, VHDX
# and QCOW2 (made once in build/bench/), each scanned by velmora-cli and read by
# velmora_read_mft, which reads only the MFT's bytes through the same reader (the
# container's library): the floor for that format.
READ_MFT=$(dirname "$VELMORA_CLI")/velmora_read_mft
if [[ ${SOURCES:-0} == 1 && -x $READ_MFT ]]; then
  need_tools sfdisk qemu-img ewfacquire
  SRC_DIR="$ROOT/build/bench/sources"
  mkdir -p "$SRC_DIR"
  DISK="$SRC_DIR/disk.img"
  if [[ ! -f $DISK || $DISK -ot $IMAGE ]]; then
    log "compare-scan: making the GPT disk image and its containers (once)"
    rm -f "$SRC_DIR"/disk.*
    size=$(stat -c %s "$IMAGE")
    truncate -s $((size + 4 * 1048576)) "$DISK"
    printf 'label: gpt\nsize=1MiB, type=0FC63DAF-8483-4772-8E79-3D69D8477DE4\nsize=%dKiB, type=EBD0A0A2-B9E5-4433-87C0-68B6B72699C7\n' \
      $((size / 1024)) | sfdisk -q "$DISK"
    dd if="$IMAGE" of="$DISK" bs=1M seek=2 conv=notrunc,sparse status=none
    qemu-img convert -f raw -O vhdx "$DISK" "$SRC_DIR/disk.vhdx"
    qemu-img convert -f raw -O qcow2 "$DISK" "$SRC_DIR/disk.qcow2"
    ewfacquire -u -q -t "$SRC_DIR/disk" -c fast -f encase6 -S 0 "$DISK" >/dev/null
  fi
  args=()
  for kind in raw img E01 vhdx qcow2; do
    if [[ $kind == raw ]]; then src=$IMAGE; part=(); else src="$SRC_DIR/disk.$kind"; part=(--partition 2); fi
    cat "$src" >/dev/null
    args+=(-n "scan $kind" "$(q "$VELMORA_CLI") scan --json $(q "$src") ${part[*]}")
    args+=(-n "read MFT $kind" "$(q "$READ_MFT") $(q "$src") ${part[1]:-}")
  done
  log "compare-scan: timing each source kind ($RUNS runs each)"
  hyperfine --style basic -N --output=null --warmup 1 --runs "$RUNS" --export-json "$TMP/sources.json" "${args[@]}" >&2
  python3 - "$TMP/sources.json" <<'PY'
import json, sys
results = {r["command"]: r["median"] for r in json.load(open(sys.argv[1]))["results"]}
print()
print(f"  {'source':<26} {'scan s':>8} {'MFT read s':>11} {'ratio':>7}   goal <= 1.3x")
labels = {"raw": "raw volume", "img": "GPT disk image, part. 2", "E01": "E01 (libewf)",
          "vhdx": "VHDX (libvhdi)", "qcow2": "QCOW2 (libqcow)"}
for kind, label in labels.items():
    scan, read = results[f"scan {kind}"], results[f"read MFT {kind}"]
    ok = "met" if scan <= 1.3 * read else "MISSED"
    print(f"  {label:<26} {scan:>8.3f} {read:>11.3f} {scan / read:>6.2f}x   {ok}")
PY
fi

# --- the scan's goals, pinned to 2 and to 4 cores --------------------------------
if [[ ${GOALS:-1} != 0 ]]; then
  VELMORA_CLI=$VELMORA_CLI bash "$HERE/scan-goals.sh" "$IMAGE"
fi
