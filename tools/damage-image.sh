#!/usr/bin/env bash
# Writes a damaged copy of a fixture image: the byte ranges of one damage case zeroed with
# dd, the same ranges tests/support/DamageCases.h gives the tests.
#
#   tools/damage-image.sh CASE IMAGE OUT [MANIFEST]   copy IMAGE to OUT, then zero CASE's ranges
#   tools/damage-image.sh --ranges CASE MANIFEST      print them: "OFFSET LENGTH", one a line
#   tools/damage-image.sh --cases [volume|mbr|gpt]    the names of the cases, of one kind
#
# The ranges are worked out from the geometry in the image's manifest (by default the one
# beside IMAGE, else tests/fixtures/damaged/NAME.manifest): cluster size, where $MFT and
# $MFTMirr lie, the record size, and for a disk image where its volume starts.
#
#   volume cases (a volume image, or the volume inside a disk image)
#     record0-and-mirror   MFT record 0 and the four records of $MFTMirr
#     boot-sectors         the boot sector and its backup in the sector past the volume
#     mft-first-mib        the first MiB of the MFT, through its extents
#     mft-records-0-15     MFT records 0 to 15
#   mbr cases             mbr-zeroed: sector 0
#   gpt cases             gpt-primary-zeroed: sectors 0-33 (protective MBR, header, entries)
#                         all-tables-zeroed: sectors 0-33 and the last 33 (the backup GPT)
set -euo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
VOLUME_CASES=(record0-and-mirror boot-sectors mft-first-mib mft-records-0-15)
MBR_CASES=(mbr-zeroed)
GPT_CASES=(gpt-primary-zeroed all-tables-zeroed)
SECTOR=512 # partition tables are in 512-byte sectors here

die() { printf 'damage-image: %s\n' "$*" >&2; exit 1; }

# field MANIFEST KEY [DEFAULT]: the value of a one-value manifest line
field() {
  local value
  value=$(awk -F'\t' -v k="$2" '$1 == k { print $2; exit }' "$1")
  [[ -n $value ]] && { echo "$value"; return; }
  [[ $# -gt 2 ]] || die "$1 has no $2 line"
  echo "$3"
}

# mft_range START LENGTH: the disk ranges that bytes START.. of the MFT lie in
mft_range() {
  local start=$1 length=$2 lcn count run_bytes take
  while read -r lcn count; do
    run_bytes=$((count * CLUSTER))
    if ((start < run_bytes && length > 0)); then
      take=$((run_bytes - start < length ? run_bytes - start : length))
      echo "$((VOLUME_START + lcn * CLUSTER + start)) $take"
      length=$((length - take))
      start=0
    else
      start=$((start - run_bytes))
    fi
  done < <(awk -F'\t' '$1 == "mft_extent" { print $2, $3 }' "$MANIFEST")
  ((length == 0)) || die "the MFT's extents end before the range to zero"
}

ranges() {
  local case=$1 bps record
  bps=$(field "$MANIFEST" bytes_per_sector)
  CLUSTER=$((bps * $(field "$MANIFEST" sectors_per_cluster)))
  VOLUME_START=$(field "$MANIFEST" volume_start 0)
  record=$(field "$MANIFEST" mft_record_size)
  case $case in
    record0-and-mirror)
      mft_range 0 "$record"
      echo "$((VOLUME_START + $(field "$MANIFEST" mftmirr_cluster) * CLUSTER)) $((4 * record))" ;;
    boot-sectors)
      echo "$VOLUME_START $bps"
      echo "$((VOLUME_START + $(field "$MANIFEST" total_sectors) * bps)) $bps" ;;
    mft-first-mib) mft_range 0 $((1024 * 1024)) ;;
    mft-records-0-15) mft_range 0 $((16 * record)) ;;
    mbr-zeroed) echo "0 $SECTOR" ;;
    gpt-primary-zeroed) echo "0 $((34 * SECTOR))" ;;
    all-tables-zeroed)
      echo "0 $((34 * SECTOR))"
      echo "$(($(field "$MANIFEST" disk_bytes) - 33 * SECTOR)) $((33 * SECTOR))" ;;
    *) die "unknown damage case '$case' (see --cases)" ;;
  esac
}

case ${1:-} in
  --cases)
    case ${2:-} in
      volume) echo "${VOLUME_CASES[@]}" ;;
      mbr) echo "${MBR_CASES[@]}" ;;
      gpt) echo "${GPT_CASES[@]}" ;;
      "") echo "${VOLUME_CASES[@]}" "${MBR_CASES[@]}" "${GPT_CASES[@]}" ;;
      *) die "no cases of kind '$2' (volume, mbr, gpt)" ;;
    esac
    exit 0 ;;
  --ranges)
    [[ $# -eq 3 ]] || die "usage: damage-image.sh --ranges CASE MANIFEST"
    MANIFEST=$3
    ranges "$2"
    exit 0 ;;
  -*|"") die "usage: damage-image.sh CASE IMAGE OUT [MANIFEST]" ;;
esac

[[ $# -eq 3 || $# -eq 4 ]] || die "usage: damage-image.sh CASE IMAGE OUT [MANIFEST]"
CASE=$1 IMAGE=$2 OUT=$3
[[ -f $IMAGE ]] || die "$IMAGE: no such image"
MANIFEST=${4:-${IMAGE%.img}.manifest}
[[ -f $MANIFEST ]] || MANIFEST="$HERE/../tests/fixtures/damaged/$(basename "${IMAGE%.img}").manifest"
[[ -f $MANIFEST ]] || die "no manifest for $IMAGE: give it as the fourth argument"
[[ $(realpath -m "$IMAGE") != $(realpath -m "$OUT") ]] || die "OUT must not be IMAGE: the image stays as it is"

zeroes=$(ranges "$CASE") # worked out before anything is written
cp --sparse=always "$IMAGE" "$OUT"
while read -r offset length; do
  dd if=/dev/zero of="$OUT" bs=1M iflag=count_bytes oflag=seek_bytes seek="$offset" count="$length" \
     conv=notrunc status=none
  printf 'zeroed %s bytes at %s\n' "$length" "$offset"
done <<<"$zeroes"
