#!/usr/bin/env bash
# Times `velmora-cli restore` of one large deleted file against a plain dd of the
# same bytes straight from the image:
#
#   velmora   velmora-cli restore IMAGE --out DIR        (scan, then restore every listed file)
#   dd        dd of exactly the file's runs, bs=1M, into a file in the same folder
#
# and prints the medians, velmora's speed as a share of dd's (goal: at least 80 %)
# and velmora-cli's peak memory. The restored file is checked against the SHA-256
# the file had before it was deleted.
#
#   bench/compare-restore.sh [IMAGE]
#
# Without IMAGE it builds (once; later runs reuse it) build/bench/restore1g.img: mkntfs
# formats a sparse image of 3 GiB, ntfs-3g mounts it, dd writes one file of 1 GiB of
# random bytes (in one run), and the file is deleted again before unmounting. That needs root and
# FUSE. FORCE=1 rebuilds it. All timings are taken with a warm page cache, and every
# output is removed and synced away before each timed run.
#
# Environment: VELMORA_CLI (the binary; default build/bin/velmora-cli, else
# build-bench/bin/velmora-cli), RUNS (timed runs of each command, 10), MEM_RUNS (runs
# under /usr/bin/time -v, 3), OUT_DIR (where the outputs go; default a temporary
# folder under build/bench, on the same file system as the image).
set -Eeuo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
SCRIPT="$HERE/$(basename "${BASH_SOURCE[0]}")"
# shellcheck source=tools/script-helpers.sh
source "$ROOT/tools/script-helpers.sh"

RUNS=${RUNS:-10}
MEM_RUNS=${MEM_RUNS:-3}
FILE_MIB=1024
# ntfs-3g fills a fresh volume from the end of the MFT zone (the first 12.5 %) towards
# the $LogFile that mkntfs puts in the middle; 3 GiB leaves room for 1 GiB in one run.
VOLUME_MIB=3072

if [[ $# -gt 1 || ${1:-} == -* ]]; then
  log "usage: $0 [IMAGE]"
  exit 2
fi

need_tools hyperfine dd python3 sha256sum istat
[[ -x /usr/bin/time ]] || die "/usr/bin/time not found (run scripts/install-deps.sh)"

# --- the image: one deleted, contiguous 1 GiB file ------------------------------
build_image() { # build_image OUT.img: writes OUT.img and OUT.img.sha256
  local out=$1 work img mnt
  need_fuse_mount
  mkdir -p "$(dirname "$out")"
  work=$(mktemp -d "$(dirname "$out")/.restore-volume.XXXXXX")
  img="$work/volume.img"
  mnt="$work/mnt"
  # shellcheck disable=SC2064
  trap "release_ntfs '$mnt'; rm -rf '$work'" EXIT
  log "compare-restore: building $out (a ${VOLUME_MIB} MiB volume with one deleted ${FILE_MIB} MiB file)"
  format_ntfs "$img" "$VOLUME_MIB" Restore "$work/mkntfs.log"
  mount_ntfs "$img" "$mnt" "$work/ntfs-3g.log" big_writes,noatime
  dd if=/dev/urandom of="$mnt/big.bin" bs=1M count="$FILE_MIB" status=none
  sync
  sha256sum <"$mnt/big.bin" | cut -d' ' -f1 >"$work/sha256"
  rm "$mnt/big.bin"
  unmount_ntfs "$mnt"
  mv -f "$work/sha256" "$out.sha256"
  mv -f "$img" "$out"
  rm -rf "$work"
  trap - EXIT
}

if [[ $# -eq 1 ]]; then
  IMAGE=$1
  [[ -f $IMAGE ]] || die "$IMAGE: no such image"
else
  IMAGE="$ROOT/build/bench/restore1g.img"
  if [[ -n ${FORCE:-} || ! -f $IMAGE || ! -f $IMAGE.sha256 || $IMAGE -ot $SCRIPT ]]; then
    build_image "$IMAGE"
  fi
fi

find_velmora_cli "$ROOT"

mkdir -p "$ROOT/build/bench"
OUT_BASE=${OUT_DIR:-$ROOT/build/bench}
TMP=$(mktemp -d "$OUT_BASE/.compare-restore.XXXXXX")
trap 'rm -rf "$TMP"' EXIT
mkdir -p "$TMP/velmora" "$TMP/dd"

# --- the largest listed file, and its runs as The Sleuth Kit reads them ----------
"$VELMORA_CLI" scan --json "$IMAGE" >"$TMP/scan.json" || die "velmora-cli scan failed on $IMAGE"
python3 - "$TMP/scan.json" "$IMAGE" "$TMP" <<'PY'
import json, re, shlex, subprocess, sys
scan, image, tmp = sys.argv[1:]
files = json.load(open(scan))["files"]
if not files:
    sys.exit("compare-restore: the image lists no deleted file")
big = max(files, key=lambda f: f.get("size", 0))
with open(image, "rb") as f:
    boot = f.read(512)
cluster = int.from_bytes(boot[0x0B:0x0D], "little") * boot[0x0D]
istat = subprocess.run(["istat", "-r", image, str(big["record"])], capture_output=True, text=True, check=True).stdout
m = re.search(r"Type: \$DATA \(128-\d+\)\s+Name: N/A\s+Non-Resident[^\n]*?size: (\d+)", istat)
if not m:
    sys.exit("compare-restore: istat shows no non-resident data for record %d" % big["record"])
runs = [(int(a), int(n)) for a, n in re.findall(r"Starting address: (\d+), length: (\d+)", istat[m.end():].split("Type:")[0])]
size = big["size"]
left = size
out = f"{tmp}/dd/{big['name']}"
with open(f"{tmp}/dd.sh", "w") as script:
    script.write(f": >{shlex.quote(out)}\n")
    for lcn, count in runs:
        n = min(count * cluster, left)
        if n <= 0:
            break
        script.write(f"dd if={shlex.quote(image)} of={shlex.quote(out)} bs=1M iflag=skip_bytes,count_bytes "
                     f"oflag=append conv=notrunc skip={lcn * cluster} count={n} status=none\n")
        left -= n
folder = big["folder"].split("\\", 1)[1].replace("\\", "/")
with open(f"{tmp}/target", "w") as f:
    f.write(f"{size}\t{len(runs)}\t{cluster}\t{folder}{big['name']}\n")
PY
IFS=$'\t' read -r SIZE RUNCOUNT CLUSTER RESTORED <"$TMP/target"
log "compare-restore: $IMAGE: restoring $RESTORED, $SIZE bytes in $RUNCOUNT run(s) of $CLUSTER-byte clusters"
log "compare-restore: velmora-cli is $VELMORA_CLI"

# --- warm the page cache; the first runs are untimed and checked -----------------
log "compare-restore: warming the page cache"
cat "$IMAGE" >/dev/null
"$VELMORA_CLI" restore "$IMAGE" --out "$TMP/velmora" >"$TMP/velmora.out" || die "velmora-cli restore failed"
bash "$TMP/dd.sh"
if [[ -f $IMAGE.sha256 ]]; then
  want=$(cat "$IMAGE.sha256")
  got=$(sha256sum <"$TMP/velmora/$RESTORED" | cut -d' ' -f1)
  [[ $got == "$want" ]] || die "the restored file's SHA-256 $got is not the deleted file's $want"
  log "compare-restore: the restored file has the deleted file's SHA-256"
fi
cmp -s "$TMP/velmora/$RESTORED" "$TMP/dd/$(basename "$RESTORED")" || die "velmora and dd wrote different bytes"

for i in $(seq "$MEM_RUNS"); do
  /usr/bin/time -v -o "$TMP/velmora-mem-$i.time" "$VELMORA_CLI" restore "$IMAGE" --out "$TMP/velmora" >/dev/null
done

# --- timings ------------------------------------------------------------------
q() { printf '%q' "$1"; }
clean="rm -rf $(q "$TMP/velmora")/* $(q "$TMP/dd")/*; sync"
log "compare-restore: timing ($RUNS runs each)"
hyperfine --style basic -N --output=null --runs "$RUNS" --prepare "bash -c $(q "$clean")" \
  --export-json "$TMP/times.json" \
  -n velmora "$(q "$VELMORA_CLI") restore $(q "$IMAGE") --out $(q "$TMP/velmora")" \
  -n dd "bash $(q "$TMP/dd.sh")" >&2

# --- the table ------------------------------------------------------------------
python3 - "$TMP" "$IMAGE" "$SIZE" "$RUNCOUNT" "$MEM_RUNS" <<'PY'
import json, os, re, statistics, sys
tmp, image, size, runs, mem_runs = sys.argv[1:]
size, runs, mem_runs = int(size), int(runs), int(mem_runs)
MiB = 1 << 20
results = {r["command"]: r for r in json.load(open(os.path.join(tmp, "times.json")))["results"]}
peaks = []
for i in range(1, mem_runs + 1):
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", open(os.path.join(tmp, f"velmora-mem-{i}.time")).read())
    peaks.append(int(m.group(1)) * 1024)
print()
print(f"Restore of one deleted file of {size / MiB:.0f} MiB in {runs} run(s) from {image}")
print("  warm page cache; outputs removed and synced before each run; timed with hyperfine")
print()
hdr = f"  {'command':<36} {'runs':>4} {'median s':>9} {'min s':>8} {'max s':>8} {'MiB/s':>8}"
print(hdr)
print("  " + "-" * (len(hdr) - 2))
labels = {"velmora": "velmora-cli restore (scan included)", "dd": "dd of the file's runs, bs=1M"}
for name in ("velmora", "dd"):
    r = results[name]
    print(f"  {labels[name]:<36} {len(r['times']):>4} {r['median']:>9.3f} {r['min']:>8.3f} {r['max']:>8.3f} "
          f"{size / MiB / r['median']:>8.0f}")
print()
v, d = results["velmora"]["median"], results["dd"]["median"]
share = d / v
print(f"  {'velmora speed / dd speed':<28} {share * 100:>7.1f} %   goal >= 80 %   {'met' if share >= 0.8 else 'MISSED'}")
print(f"  {'velmora peak memory':<28} {statistics.median(peaks) / MiB:>7.1f} MiB  (median of {len(peaks)} runs under "
      f"/usr/bin/time -v: " + ", ".join(f"{p / MiB:.1f}" for p in sorted(peaks)) + " MiB)")
PY
