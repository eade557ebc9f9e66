# shellcheck shell=bash
# Shell functions for the scripts that build NTFS volumes with mkntfs and ntfs-3g
# (tools/make-fixtures.sh, bench/make-bench-volume.sh, bench/compare-restore.sh) and for
# those that run velmora-cli (bench/compare-*.sh). Source it, do not run it:
#
#   source "$(dirname "${BASH_SOURCE[0]}")/../tools/script-helpers.sh"
#
# Messages start with the name of the script that was run ("make-fixtures: ...").

SCRIPT_NAME=$(basename "$0" .sh)
NTFS_PID=""   # the ntfs-3g process serving the mounted volume
NTFS_IMAGE="" # the image it serves

log() { printf '%s\n' "$*" >&2; }
die() { log "$SCRIPT_NAME: $*"; exit 1; }

# need_tools TOOL...: each TOOL is on PATH, else the script ends saying how to get it
need_tools() {
  local t
  for t in "$@"; do
    command -v "$t" >/dev/null || die "$t not found (run scripts/install-deps.sh)"
  done
}

# need_fuse_mount: root and /dev/fuse, which ntfs-3g needs to mount an image file
need_fuse_mount() {
  [[ $(id -u) -eq 0 ]] || die "run me as root: ntfs-3g needs root to mount image files through FUSE"
  [[ -c /dev/fuse ]] || die "/dev/fuse is missing: this machine cannot mount FUSE file systems"
  need_tools mkntfs ntfs-3g mountpoint
}

# format_ntfs IMAGE MIB LABEL LOG [MKNTFS_OPTION...]: a sparse image of MIB MiB holding a
# fresh NTFS volume (quick format); mkntfs's complaints go to LOG and, on a failure, to stderr
format_ntfs() {
  local img=$1 mib=$2 label=$3 logfile=$4
  shift 4
  rm -f "$img"
  truncate -s "${mib}M" "$img"
  mkntfs -F -Q -q -L "$label" "$@" "$img" >/dev/null 2>"$logfile" ||
    { cat "$logfile" >&2; die "mkntfs failed for $img"; }
}

# mount_ntfs IMAGE MOUNTPOINT LOG [OPTIONS]: mounts IMAGE with ntfs-3g -o OPTIONS and waits
# until the mount is there (10 s at the most); ntfs-3g's output is added to LOG
mount_ntfs() {
  local img=$1 mnt=$2 logfile=$3 options=${4:-} _
  mkdir -p "$mnt"
  # no_detach keeps ntfs-3g our child, so that unmount_ntfs can wait until it has written
  # everything back and closed the image
  ntfs-3g -o "${options:+$options,}no_detach" "$img" "$mnt" >>"$logfile" 2>&1 &
  NTFS_PID=$!
  NTFS_IMAGE=$img
  for _ in $(seq 100); do
    mountpoint -q "$mnt" && return 0
    kill -0 "$NTFS_PID" 2>/dev/null || break
    sleep 0.1
  done
  cat "$logfile" >&2
  die "ntfs-3g did not mount $img"
}

# unmount_ntfs MOUNTPOINT: writes everything back, unmounts and waits for ntfs-3g to end
unmount_ntfs() {
  sync
  umount "$1"
  wait "$NTFS_PID" || die "ntfs-3g exited with an error for $NTFS_IMAGE"
  NTFS_PID=""
}

# release_ntfs MOUNTPOINT: for an exit trap; unmounts what is still mounted there (lazily
# when it is busy) and waits for ntfs-3g, whatever state the script stopped in
release_ntfs() {
  if [[ -n ${1:-} ]] && mountpoint -q "$1" 2>/dev/null; then
    umount "$1" 2>/dev/null || umount -l "$1" 2>/dev/null || true
  fi
  if [[ -n $NTFS_PID ]]; then
    wait "$NTFS_PID" 2>/dev/null || true
    NTFS_PID=""
  fi
}

# write_mft_dd_script IMAGE SCRIPT: asks $VELMORA_CLI info for the MFT's extents and writes
# SCRIPT, a bash script of one dd per extent that reads exactly them in 1 MiB blocks (the
# plain read that any MFT scan has to do); sets MFT_CLUSTER (bytes), MFT_EXTENTS (count)
# and MFT_BYTES (their total)
write_mft_dd_script() {
  local image=$1 script=$2 info geometry
  info=$("$VELMORA_CLI" info "$image") || die "velmora-cli info failed on $image"
  geometry=$(python3 - "$image" "$script" "$info" <<'PY'
import shlex, sys
image, script, info = sys.argv[1:]
bps = spc = None
extents = []
in_extents = False
for line in info.splitlines():
    line = line.strip()
    if line.startswith("BytesPerSector:"):
        bps = int(line.split(":")[1])
    elif line.startswith("SectorsPerCluster:"):
        spc = int(line.split(":")[1])
    elif line == "MFTExtents:":
        in_extents = True
    elif in_extents and "=" in line:
        lcn, count = line.split("=")
        extents.append((int(lcn), int(count)))
    elif in_extents:
        in_extents = False
if not bps or not spc or not extents:
    sys.exit("velmora-cli info printed no geometry or no MFT extents")
cluster = bps * spc
with open(script, "w") as f:
    for lcn, count in extents:
        f.write(f"dd if={shlex.quote(image)} of=/dev/null bs=1M iflag=skip_bytes,count_bytes "
                f"skip={lcn * cluster} count={count * cluster} status=none\n")
print(cluster, len(extents), sum(c for _, c in extents) * cluster)
PY
  ) || die "could not find the MFT's extents of $image"
  # shellcheck disable=SC2034  # read by the caller
  read -r MFT_CLUSTER MFT_EXTENTS MFT_BYTES <<<"$geometry"
}

# find_velmora_cli ROOT: VELMORA_CLI as given, else ROOT's build/bin/velmora-cli, else
# build-bench/bin/velmora-cli; the script ends when there is none
find_velmora_cli() {
  local root=$1 c
  if [[ -z ${VELMORA_CLI:-} ]]; then
    for c in "$root/build/bin/velmora-cli" "$root/build-bench/bin/velmora-cli"; do
      if [[ -x $c ]]; then VELMORA_CLI=$c; break; fi
    done
  fi
  [[ -n ${VELMORA_CLI:-} && -x $VELMORA_CLI ]] ||
    die "velmora-cli not found: build it (make build) or set VELMORA_CLI"
}

# bench_image ROOT HERE [IMAGE]: sets IMAGE to the image given, or to the 300,000-file bench
# volume ROOT/build/bench/bench300k.img, built first (once) with HERE/make-bench-volume.sh;
# the script ends on a usage error or a missing image
bench_image() {
  local root=$1 here=$2
  shift 2
  if [[ $# -gt 1 || ${1:-} == -* ]]; then
    log "usage: $SCRIPT_NAME [IMAGE]"
    exit 2
  fi
  if [[ $# -eq 1 ]]; then
    IMAGE=$1
    [[ -f $IMAGE ]] || die "$IMAGE: no such image"
    return
  fi
  IMAGE="$root/build/bench/bench300k.img"
  if [[ ! -f $IMAGE || $IMAGE -ot "$here/make-bench-volume.sh" ]]; then
    log "$SCRIPT_NAME: building the benchmark volume $IMAGE first; this takes 1.5 to 4 minutes (once)"
  fi
  bash "$here/make-bench-volume.sh" "$IMAGE"
}
