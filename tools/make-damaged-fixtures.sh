#!/usr/bin/env bash
# Rebuilds the populated, formatted and whole-disk fixtures in tests/fixtures/damaged/,
# the volumes a scan without a usable MFT or boot sector is tried on:
#
#   populated4k    40 MiB, 4 KiB clusters: 1,500 files in 26 folders, two thirds deleted
#   populated64k   64 MiB, 64 KiB clusters: 1,200 files, the same way
#   formatted4k    populated4k after mkntfs -Q with the same cluster size
#   formatted64k   populated64k after mkntfs -Q with the same cluster size
#   disk-mbr       48 MiB disk, MBR, one NTFS partition at 1 MiB holding populated4k
#   disk-gpt       48 MiB disk, GPT, the same partition
#
#   sudo tools/make-damaged-fixtures.sh          # all of them
#   KEEP_WORK=1 ...                              # keep the scratch folder
#
# The populated volumes are written through an ntfs-3g mount by the functions of
# tools/make-fixtures.sh, from the plan `fixture_manifest.py plan` prints, and their
# manifests list every file, deleted and live, checked with The Sleuth Kit. The damage
# cases tests/support/DamageCases.h lists are not committed as images; each is applied
# here with tools/damage-image.sh and what `fls -r -p` still lists is noted in the
# manifest. Needs what make-fixtures.sh needs, plus sfdisk and sgdisk.
set -Eeuo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tools/make-fixtures.sh
source "$HERE/make-fixtures.sh"
OUT="$ROOT/tests/fixtures/damaged"
DAMAGE="$HERE/damage-image.sh"
DISK_MIB=48
PARTITION_SECTOR=2048 # 1 MiB in 512-byte sectors

# --- the populated volumes -------------------------------------------------------

# append_part PATH SIZE SEED CHUNK N: appends the Nth CHUNK bytes of the SIZE-byte text of
# SEED to PATH, in a write of its own, so that ntfs-3g allocates for it then
append_part() {
  local path=$1 size=$2 seed=$3 chunk=$4 n=$5
  python3 "$HELPER" prose "$seed" "$size" $((n * chunk)) "$chunk" >>"$MNT$path"
}

# record_live_file PATH: notes a file that stays, which the manifest step checks in use
record_live_file() {
  local path=$1 sha
  sha=$(sha256sum <"$MNT$path" | cut -d' ' -f1)
  ledger live "$(inode "$path")" "$(stat -c %s "$MNT$path")" "$sha" - "$path"
}

# populate NAME FILES CLUSTER RESIDENT: carries out the plan on the mounted volume; the
# plain files of a run of "file" steps are written by one process, in plan order
populate() {
  local name=$1 files=$2 cluster=$3 resident=$4 kind a b c path plan="$WORK/$1.plan"
  python3 "$HELPER" plan "$name" "$files" "$cluster" "$resident" >"$plan"
  while IFS=$'\t' read -r kind a b c; do
    if [[ $kind == file ]]; then
      printf '%s\t%s\n' "$a" "$b" >>"$plan.batch"
      continue
    fi
    if [[ -s $plan.batch ]]; then
      python3 "$HELPER" write-prose "$MNT" <"$plan.batch"
      rm "$plan.batch"
    fi
    case $kind in
      dir) make_dir "$a" ;;
      start) append_part "$a" "$b" "$a" "$c" 0 ;;
      finish) python3 "$HELPER" prose "$a" "$b" "$c" >>"$MNT$a" ;;
      remount) remount_volume ;;
      delete) delete_file "$a" "$b" ;;
      rmdir) delete_folder "$a" ;;
      *) die "unknown plan step '$kind'" ;;
    esac
  done <"$plan"
  while IFS= read -r -d '' path; do
    record_live_file "${path#"$MNT"}"
  done < <(find "$MNT" -type f -print0 | sort -z)
  record_live_folders
}

# build_populated NAME MIB CLUSTER FILES RESIDENT
build_populated() {
  local name=$1 mib=$2 cluster=$3 files=$4 resident=$5
  make_volume "$name" "$mib" Populated -s 512 -c "$cluster"
  mount_volume
  populate "$name" "$files" "$cluster" "$resident"
  unmount_volume
  cp --sparse=always "$IMG" "$WORK/$name.source.img"
  finish_volume "$name"
  mv "$WORK/$name.source.img" "$WORK/$name.img"
  cp "$OUT/$name.manifest" "$WORK/$name.base.manifest"
  note_damage_cases "$name" volume "$WORK/$name.img" "$OUT/$name.manifest"
}

# --- what The Sleuth Kit makes of each damage case -------------------------------------

# note_damage_cases NAME KIND IMAGE MANIFEST [SECTOR]: applies every damage case of KIND
# (volume, mbr or gpt) to a copy of IMAGE and adds to MANIFEST what fls still lists
note_damage_cases() {
  local name=$1 kind=$2 image=$3 manifest=$4 sector=${5:-} c copy="$WORK/damaged.img" line
  {
    printf '# what The Sleuth Kit lists once a damage case of tests/support/DamageCases.h is applied\n'
    printf '# (tools/damage-image.sh CASE IMAGE OUT):\n'
    printf '#   intact: %s\n' "$(python3 "$HELPER" fls-count "$image" "$manifest" ${sector:+"$sector"})"
    for c in $("$DAMAGE" --cases "$kind"); do
      "$DAMAGE" "$c" "$image" "$copy" "$manifest" >/dev/null
      line=$(python3 "$HELPER" fls-count "$copy" "$manifest" ${sector:+"$sector"})
      printf '#   %s: %s\n' "$c" "$line"
      rm -f "$copy"
    done
  } >>"$manifest"
  log "   noted what fls lists for the damage cases of $name"
}

# --- images made from the populated ones -----------------------------------------

# pack_derived NAME: archives $WORK/NAME.img with $WORK/NAME.manifest and checks that the
# archive unpacks to the same bytes
pack_derived() {
  local name=$1
  cp --sparse=always "$WORK/$name.img" "$WORK/$name.orig.img"
  pack_image "$name"
  cmp -s "$WORK/check/$name.img" "$WORK/$name.orig.img" || die "the archive of $name does not unpack to its image"
  rm -rf "$WORK/check" "$WORK/$name.orig.img"
  log "   $(du -h "$OUT/$name.img.tar.xz" | cut -f1) $name.img.tar.xz"
}

# build_formatted NAME FROM CLUSTER: FROM's image after a quick format of the same kind
build_formatted() {
  local name=$1 from=$2 cluster=$3
  log "== $name: $from after mkntfs -Q -c $cluster"
  cp --sparse=always "$WORK/$from.img" "$WORK/$name.img"
  mkntfs -F -Q -q -s 512 -c "$cluster" -L Formatted "$WORK/$name.img" >/dev/null 2>"$WORK/mkntfs.log" ||
    { cat "$WORK/mkntfs.log" >&2; die "mkntfs failed on $name"; }
  python3 "$HELPER" survivors "$WORK/$from.img" "$WORK/$name.img" "$OUT/$from.manifest" "$name" \
    >"$WORK/$name.manifest" || die "could not compare $name with $from"
  {
    printf '# after the format: %s\n' "$(fsstat "$WORK/$name.img" | grep -m1 '^Volume Serial Number' || true)"
    printf '# the new boot sector: %s\n' "$(boot_summary "$WORK/$name.img")"
    printf '# the old one:         %s\n' "$(boot_summary "$WORK/$from.img")"
    printf '# fls on the formatted volume: %s\n' "$(python3 "$HELPER" fls-count "$WORK/$name.img" "$WORK/$name.manifest")"
  } >>"$WORK/$name.manifest"
  pack_derived "$name"
}

# boot_summary IMAGE: the geometry the boot sector at the start of IMAGE gives
boot_summary() {
  python3 - "$1" <<'PY'
import struct, sys
b = open(sys.argv[1], "rb").read(512)
bps, spc = struct.unpack_from("<H", b, 0x0B)[0], b[0x0D]
total, mft, mirr = struct.unpack_from("<QQQ", b, 0x28)
print(f"{bps * spc}-byte clusters, {total} sectors, $MFT at cluster {mft}, $MFTMirr at cluster {mirr}")
PY
}

# build_disk NAME TABLE FROM: a DISK_MIB disk whose one NTFS partition at 1 MiB holds FROM
build_disk() {
  local name=$1 table=$2 from=$3 img="$WORK/$1.img" sectors
  log "== $name: $table disk, $from at 1 MiB"
  sectors=$(($(stat -c %s "$WORK/$from.img") / 512))
  rm -f "$img"
  truncate -s "${DISK_MIB}M" "$img"
  case $table in
    mbr) printf 'label: dos\nlabel-id: 0x56454c4d\nstart=%s, size=%s, type=7\n' "$PARTITION_SECTOR" "$sectors" |
           sfdisk -q "$img" ;;
    gpt) sgdisk -U 56454c4d-4f52-4100-8000-000000000001 \
           -n "1:$PARTITION_SECTOR:$((PARTITION_SECTOR + sectors - 1))" -t 1:0700 \
           -u 1:56454c4d-4f52-4100-8000-000000000002 -c "1:Basic data" "$img" >"$WORK/sgdisk.log" ;;
  esac
  dd if="$WORK/$from.img" of="$img" bs=1M seek=1 conv=notrunc,sparse status=none
  {
    sed "s/^volume\t$from$/volume\t$name/" "$WORK/$from.base.manifest"
    printf '# %s: a %s MiB disk with a %s partition table; its one partition, at sector %s, holds a\n' \
      "$name" "$DISK_MIB" "$table" "$PARTITION_SECTOR"
    printf '# copy of %s (whose boot sector says 0 hidden sectors). Geometry above is the volume'"'"'s.\n' "$from"
    printf 'partition_table\t%s\n' "$table"
    printf 'volume_start\t%s\n' $((PARTITION_SECTOR * 512))
    printf 'disk_bytes\t%s\n' $((DISK_MIB * 1024 * 1024))
    printf '# mmls lists the partition as: %s\n' "$(mmls "$img" 2>&1 | grep -m1 -E "^[0-9]+: +[0-9:]+ +$(printf '%010d' "$PARTITION_SECTOR") " || echo nothing)"
  } >"$WORK/$name.manifest"
  note_damage_cases "$name" "$table" "$img" "$WORK/$name.manifest" "$PARTITION_SECTOR"
  pack_derived "$name"
}

main() {
  require_tools
  need_tools sfdisk sgdisk mmls cmp
  WORK=$(mktemp -d /tmp/velmora-damaged.XXXXXX)
  trap cleanup EXIT
  trap 'exit 130' INT TERM
  trap 'log "make-damaged-fixtures: failed at line $LINENO: $BASH_COMMAND"' ERR
  build_populated populated4k 40 4096 1500 0.45
  build_populated populated64k 64 65536 1200 0.70
  build_formatted formatted4k populated4k 4096
  build_formatted formatted64k populated64k 65536
  build_disk disk-mbr mbr populated4k
  build_disk disk-gpt gpt populated4k
  du -ch "$OUT"/*.tar.xz | tail -1 >&2
}

main "$@"
