#!/usr/bin/env bash
# Rebuilds the NTFS fixture volumes in tests/fixtures/volumes/ from scratch with
# the real driver: mkntfs formats a sparse image file, ntfs-3g mounts it, the
# tree is written and some of it deleted, and after unmounting
# tools/fixture_manifest.py reads the image back with ntfsinfo and The Sleuth Kit
# (istat, icat, fls) to write NAME.manifest and to check every number in it.
#
#   sudo tools/make-fixtures.sh              # every volume
#   sudo tools/make-fixtures.sh basic demo   # only these
#   KEEP_WORK=1 ...                          # keep the scratch folder (images, ledgers)
#
# Needs root and /dev/fuse, plus ntfs-3g, sleuthkit, attr, xz-utils and python3
# (scripts/install-deps.sh installs them). See tools/README.md for what each
# volume covers. File contents are generated here from fixed seeds, so a rebuild
# changes nothing but timestamps.
set -Eeuo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
OUT="$ROOT/tests/fixtures/volumes"
HELPER="$HERE/fixture_manifest.py"
ALL_VOLUMES=(basic sector4k cluster512 cluster64k demo restore verdict extension)
# shellcheck source=tools/script-helpers.sh
source "$HERE/script-helpers.sh"

WORK=""       # scratch folder for images and mount point
MNT=""        # mount point while a volume is mounted
IMG=""        # image being built
LEDGER=""     # what the build recorded, read by fixture_manifest.py
MOUNT_EXTRA="" # further ntfs-3g options for the volume being built

cleanup() {
  local rc=$?
  release_ntfs "$MNT"
  if [[ -n "$WORK" ]]; then
    if [[ -n "${KEEP_WORK:-}" ]]; then log "kept $WORK"; else rm -rf "$WORK"; fi
  fi
  exit "$rc"
}

require_tools() {
  need_fuse_mount
  need_tools ntfslabel ntfsinfo istat icat fls fsstat setfattr getfattr \
             fallocate python3 xz tar sha256sum blkls file
}

# --- volume life cycle -------------------------------------------------------

# make_volume NAME SIZE_MIB LABEL [mkntfs options...]
make_volume() {
  local name=$1 mib=$2 label=$3
  shift 3
  IMG="$WORK/$name.img"
  LEDGER="$WORK/$name.ledger"
  : >"$LEDGER"
  format_ntfs "$IMG" "$mib" "$label" "$WORK/mkntfs.log" "$@"
  # a fixed serial number instead of a random one
  ntfslabel --new-serial="$(printf '%s' "$name" | sha256sum | cut -c1-16)" "$IMG" "$label" >/dev/null
  log "== $name: ${mib} MiB, mkntfs $*"
}

mount_volume() {
  MNT="$WORK/mnt"
  mount_ntfs "$IMG" "$MNT" "$WORK/ntfs-3g.log" "streams_interface=windows${MOUNT_EXTRA:+,$MOUNT_EXTRA}"
}

unmount_volume() { unmount_ntfs "$MNT"; }

remount_volume() { unmount_volume; mount_volume; }

# --- writing -----------------------------------------------------------------

make_dir() { mkdir -p "$MNT$1"; }

# write_file PATH SIZE SEED: SIZE bytes of seeded, patterned text
write_file() { python3 "$HELPER" content "$3" "$2" >"$MNT$1"; }

# write_noise PATH SIZE SEED: SIZE seeded bytes that no compressor can shrink
write_noise() { python3 "$HELPER" noise "$3" "$2" >"$MNT$1"; }

# write_text PATH: the text on stdin
write_text() { cat >"$MNT$1"; }

# write_sparse PATH SIZE SEED OFFSET...: a SIZE-byte file holding 4 KiB of data at
# each OFFSET and holes elsewhere
write_sparse() {
  local path=$1 size=$2 seed=$3 off
  shift 3
  truncate -s "$size" "$MNT$path"
  for off in "$@"; do
    python3 "$HELPER" content "$seed@$off" 4096 |
      dd of="$MNT$path" bs=4096 seek=$((off / 4096)) conv=notrunc status=none
  done
}

# dos_alias PATH ALIAS: give PATH a short DOS name besides its long one
dos_alias() { setfattr -n system.ntfs_dos_name -v "$2" "$MNT$1"; }

inode() { stat -c %i "$MNT$1"; }

# --- recording and deleting ----------------------------------------------------

ledger() { local IFS=$'\t'; printf '%s\n' "$*" >>"$LEDGER"; }

# note_dos_name PATH: if PATH has a short DOS name, note it
note_dos_name() {
  local alias
  alias=$(getfattr --only-values -n system.ntfs_dos_name "$MNT$1" 2>/dev/null) || return 0
  ledger alias "${1:-/}" "$alias"
}

# record_file PATH [EXPECTED_FLAGS]: note a file before it is deleted; the
# manifest step fails if the image does not show EXPECTED_FLAGS
record_file() {
  local path=$1 expect=${2:--} sha
  sha=$(sha256sum <"$MNT$path" | cut -d' ' -f1)
  note_dos_name "$path"
  ledger file "$(inode "$path")" "$(stat -c %s "$MNT$path")" "$sha" "$expect" "$path"
}

# record_stream PATH STREAM: note a named stream of a file about to be deleted
record_stream() {
  local path=$1 stream=$2 sha
  sha=$(sha256sum <"$MNT$path:$stream" | cut -d' ' -f1)
  ledger stream "$(inode "$path")" "$(stat -c %s "$MNT$path:$stream")" "$sha" "$stream"
}

delete_file() { record_file "$@"; rm "$MNT$1"; }

# delete_folder PATH: removes an (already emptied) folder and notes it
delete_folder() {
  note_dos_name "$1"
  ledger folder "$(inode "$1")" deleted "$1"
  rmdir "$MNT$1"
}

# record_live_folders: every folder still on the volume, root included
record_live_folders() {
  local dir path
  while IFS= read -r -d '' dir; do
    path=${dir#"$MNT"}
    note_dos_name "$path"
    ledger folder "$(inode "$path")" live "${path:-/}"
  done < <(find "$MNT" -type d -print0 | sort -z)
}

note() { ledger note "$*"; }

# note_type PATH: what libmagic says PATH's content is, to compare with what is left
note_type() { ledger type "$(inode "$1")" "$(file -b --mime-type "$MNT$1")"; }

# pack_image NAME: archives $WORK/NAME.img as $OUT/NAME.img.tar.xz beside $WORK/NAME.manifest
# and unpacks the archive again into $WORK/check for the caller to check
pack_image() {
  local name=$1
  mkdir -p "$OUT"
  rm -f "$OUT/$name.img.tar.xz"
  fallocate --dig-holes "$WORK/$name.img"   # zero blocks become holes, which tar --sparse keeps as such
  (cd "$WORK" && XZ_OPT=-9 tar --sparse --format=gnu --owner=0 --group=0 --numeric-owner \
      --mtime=@0 -cJf "$OUT/$name.img.tar.xz" "$name.img")
  cp "$WORK/$name.manifest" "$OUT/$name.manifest"
  mkdir -p "$WORK/check"
  tar -C "$WORK/check" -xJf "$OUT/$name.img.tar.xz"
  [[ $(tar -tJf "$OUT/$name.img.tar.xz") == "$name.img" ]] || die "$name archive holds more than $name.img"
}

# finish_volume NAME: manifest, archive, and a check of the archived image
finish_volume() {
  local name=$1
  python3 "$HELPER" manifest "$IMG" "$name" "$LEDGER" >"$WORK/$name.manifest" ||
    die "the image of $name does not match what was written"
  pack_image "$name"
  python3 "$HELPER" verify "$WORK/check/$name.img" "$OUT/$name.manifest" ||
    die "the archived image of $name does not match its manifest"
  rm -rf "$WORK/check" "$IMG"
  log "   $(du -h "$OUT/$name.img.tar.xz" | cut -f1) $name.img.tar.xz"
}

# --- volumes -------------------------------------------------------------------

# fill_free_space DIR PAD_SIZE: take nearly all free clusters with one ballast
# file, the rest with PAD_SIZE pads, then truncate every other pad to nothing.
# ntfs-3g starts a new allocation in the largest free range, so only a volume
# with no other room makes a file land in the holes. The pads are truncated
# rather than deleted: their records stay in use, no record is free for the
# next file to take, and no deleted file has its clusters overwritten.
fill_free_space() {
  local dir=$1 pad=$2 free i=0
  free=$(df --output=avail -B1 "$MNT" | tail -1)
  head -c $((free - 48 * pad)) /dev/zero >"$MNT$dir/ballast.bin"
  while python3 "$HELPER" content "pad $i" "$pad" >"$MNT$dir/pad-$(printf %03d $i).bin" 2>/dev/null; do
    i=$((i + 1))
  done
  log "   filled the volume: ballast and $i full pads"
  # pad-$i is the one that ran out of room
  local j
  for ((j = 1; j <= i; j += 2)); do
    truncate -s 0 "$MNT$dir/pad-$(printf %03d $j).bin"
  done
}

build_basic() {
  make_volume basic 32 Basic -s 512 -c 4096
  mount_volume

  # Session 1: the whole tree. The folder whose record a plain file takes over
  # later comes first so that it holds the lowest record a user file can get.
  make_dir "/Holiday Photos"
  write_file "/Holiday Photos/beach-day.txt" 300 "holiday beach"
  write_file "/Holiday Photos/album.txt" 9000 "holiday album"
  local reused_folder
  reused_folder=$(inode "/Holiday Photos")

  make_dir /Documents
  write_file /Documents/readme.txt 420 "documents readme"
  write_file /Documents/todo.txt 5000 "documents todo"

  # deleted files in the root folder
  write_file /small-note.txt 250 "root small"
  write_file /large-report.txt 24576 "root large"
  write_file "/\$secret.txt" 180 "dollar secret"
  write_file "/a=b.txt" 140 "one equals"
  write_file "/x=y=z.txt" 5120 "two equals"
  write_file /old.tmp 100 "tmp lower"
  write_file /OLD2.TMP 3000 "tmp upper"
  write_file /Mixed.Tmp 420 "tmp mixed"
  write_file "/Ärger.txt" 260 "umlaut"
  write_file "/naïve café.txt" 9000 "accents"
  write_file "/日本語.txt" 120 "japanese"
  write_file "/🎉 party plan.txt" 333 "emoji"
  write_file /empty.txt 0 "-"
  write_file /keep-me.txt 700 "root live"

  # two names that differ only in letter case
  make_dir /Cases
  write_file /Cases/Report.txt 210 "case upper"
  write_file /Cases/report.TXT 6000 "case lower"

  # a deep tree, deleted files at depth 9
  local deep=/deep/l1/l2/l3/l4/l5/l6/l7/l8
  make_dir "$deep"
  write_file "$deep/file.txt" 180 "deep small"
  write_file "$deep/big.bin" 12288 "deep big"
  write_file /deep/l1/l2/l3/l4/notes.txt 2000 "deep mid live"

  # a long name with a DOS alias, inside a folder with one
  make_dir "/Program Files"
  dos_alias "/Program Files" PROGRA~1
  write_file "/Program Files/Long File Name Document.txt" 350 "long name"
  dos_alias "/Program Files/Long File Name Document.txt" LONGFI~1.TXT
  write_file "/Program Files/app.cfg" 90 "program config"

  # unnamed data (non-resident) with a small named stream behind it
  make_dir /Downloads
  write_file /Downloads/setup-notes.txt 20480 "downloaded notes"
  printf '[ZoneTransfer]\r\nZoneId=3\r\nReferrerUrl=https://downloads.example.org/\r\nHostUrl=https://downloads.example.org/setup-notes.txt\r\n' \
    >"$MNT/Downloads/setup-notes.txt:Zone.Identifier"

  # a sparse file and the placeholder of the fragmented one (written in session 2)
  make_dir /data
  write_sparse /data/sparse.bin $((1024 * 1024)) "sparse" 0 $((512 * 1024))
  : >"$MNT/data/fragmented.log"
  write_file /data/keep.log 3000 "data live"

  # a folder deleted together with its files and a subfolder
  make_dir "/Old Project/drafts"
  dos_alias "/Old Project" OLDPRO~1
  write_file "/Old Project/plan.txt" 300 "old plan"
  write_file "/Old Project/budget.csv" 10000 "old budget"
  write_file "/Old Project/drafts/draft1.txt" 4500 "old draft"

  # no room left but holes of 3 clusters
  make_dir /fill
  fill_free_space /fill 12288
  # small files made now get records past the end of the full MFT; ntfs-3g
  # extends $MFT into the holes, so these records live in a later $MFT run
  write_file /Documents/late-note-1.txt 200 "late one"
  write_file /Documents/late-note-2.txt 310 "late two"
  remount_volume

  # Session 2: the fragmented file goes into the holes
  write_file /data/fragmented.log 60000 "fragmented"
  remount_volume

  # Session 3: delete. Nothing new is created after this point but the file below.
  delete_file /small-note.txt resident
  delete_file /large-report.txt nonresident
  delete_file "/\$secret.txt"
  delete_file "/a=b.txt"
  delete_file "/x=y=z.txt"
  delete_file /old.tmp
  delete_file /OLD2.TMP
  delete_file /Mixed.Tmp
  delete_file "/Ärger.txt"
  delete_file "/naïve café.txt"
  delete_file "/日本語.txt"
  delete_file "/🎉 party plan.txt"
  delete_file /empty.txt empty
  delete_file /Documents/late-note-1.txt resident
  delete_file /Documents/late-note-2.txt resident
  delete_file /Cases/Report.txt
  delete_file /Cases/report.TXT
  delete_file "$deep/file.txt" resident
  delete_file "$deep/big.bin" nonresident
  delete_file "/Program Files/Long File Name Document.txt"
  record_stream /Downloads/setup-notes.txt Zone.Identifier
  delete_file /Downloads/setup-notes.txt nonresident,named-stream
  delete_file /data/sparse.bin sparse
  delete_file /data/fragmented.log nonresident,fragmented
  delete_file "/Old Project/plan.txt" in-deleted-folder
  delete_file "/Old Project/budget.csv" in-deleted-folder
  delete_file "/Old Project/drafts/draft1.txt" in-deleted-folder
  delete_folder "/Old Project/drafts"
  delete_folder "/Old Project"
  delete_file "/Holiday Photos/beach-day.txt" parent-reused
  delete_file "/Holiday Photos/album.txt" parent-reused
  delete_folder "/Holiday Photos"
  remount_volume

  # Session 4: the first new file gets the lowest free record: the folder's
  write_text "/shopping list.txt" <<<"milk, eggs, coffee, batteries"
  local got
  got=$(inode "/shopping list.txt")
  [[ $got == "$reused_folder" ]] ||
    die "ntfs-3g gave /shopping list.txt record $got, not the old folder's $reused_folder"
  ledger reuse "$reused_folder" "/shopping list.txt"
  note "record $reused_folder held the folder /Holiday Photos; after it was deleted and the volume" \
    "mounted again, ntfs-3g gave that record to the plain file /shopping list.txt"
  record_live_folders
  unmount_volume
  finish_volume basic
}

build_sector4k() {
  make_volume sector4k 16 Sector4K -s 4096
  mount_volume
  write_file /small.txt 200 "4k small"
  write_file /fits-in-record.txt 2000 "4k fits"   # resident only with 4 KiB records
  write_file /big.bin 40000 "4k big"
  make_dir /nested/deeper
  write_file /nested/deeper/inner.txt 300 "4k inner"
  write_file /nested/deeper/inner.bin 9000 "4k inner big"
  write_file /nested/live.txt 500 "4k live"
  sync
  delete_file /small.txt resident
  delete_file /fits-in-record.txt resident
  delete_file /big.bin nonresident
  delete_file /nested/deeper/inner.txt resident
  delete_file /nested/deeper/inner.bin nonresident
  record_live_folders
  unmount_volume
  finish_volume sector4k
}

build_cluster512() {
  make_volume cluster512 8 Cluster512 -c 512
  mount_volume
  write_file /small.txt 150 "512 small"
  write_file /several-clusters.bin 5000 "512 several"
  make_dir /sub
  write_file /sub/note.txt 1400 "512 note"
  write_file /sub/live.txt 100 "512 live"
  sync
  delete_file /small.txt resident
  delete_file /several-clusters.bin nonresident
  delete_file /sub/note.txt nonresident
  record_live_folders
  unmount_volume
  finish_volume cluster512
}

build_cluster64k() {
  make_volume cluster64k 32 Cluster64K -c 65536
  mount_volume
  write_file /small.txt 300 "64k small"
  write_file /big.bin 150000 "64k big"
  make_dir /sub
  write_file /sub/part.bin 70000 "64k part"
  write_file /sub/live.txt 100 "64k live"
  sync
  delete_file /small.txt resident
  delete_file /big.bin nonresident
  delete_file /sub/part.bin nonresident
  record_live_folders
  unmount_volume
  finish_volume cluster64k
}

# --- the restore volume: data as NTFS stores it --------------------------------

# fill_volume DIR PADS: takes every free cluster: a ballast file, then one-cluster
# pads until the volume is full. The pads' records are made first, so that the MFT
# is not growing on a full volume. Sets FILLED_PADS to the number of pads written.
FILLED_PADS=0
fill_volume() {
  local dir=$1 pads=$2 cluster=4096 free i
  for ((i = 0; i < pads; i++)); do : >"$MNT$dir/pad-$(printf %04d $i).bin"; done
  sync
  free=$(df --output=avail -B1 "$MNT" | tail -1)
  head -c $((free - pads * cluster)) /dev/zero >"$MNT$dir/ballast.bin"
  # one Python for all pads (one each takes minutes); one pattern for all, so the
  # archive stays small
  FILLED_PADS=$(python3 - "$MNT$dir" "$pads" $cluster <<'PADS'
import sys
folder, pads, size = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
written = 0
try:
    for i in range(pads):
        with open(f"{folder}/pad-{i:04d}.bin", "wb") as f:
            f.write(b"pad\n" * (size // 4))
        written += 1
except OSError:
    pass
print(written)
PADS
)
  log "   filled the volume: ballast and $FILLED_PADS one-cluster pads"
}

# fragment_free_space DIR PADS: fill_volume, then a hole of one cluster behind every
# other pad
fragment_free_space() {
  fill_volume "$1" "$2"
  local j
  for ((j = 1; j < FILLED_PADS; j += 2)); do truncate -s 0 "$MNT$1/pad-$(printf %04d $j).bin"; done
}

# mark_compressed PATH: set the compressed attribute, which new files inside inherit
mark_compressed() {
  local now
  now=$(getfattr --absolute-names -e hex -n system.ntfs_attrib_be "$MNT$1" | sed -n 's/.*=0x//p')
  setfattr -n system.ntfs_attrib_be -v "$(printf '0x%08x' $((16#$now | 0x800)))" "$MNT$1"
}

build_restore() {
  make_volume restore 48 Restore -s 512 -c 4096
  MOUNT_EXTRA=compression
  mount_volume

  # sparse files: holes at the start, between the data and at the end
  make_dir /Sparse
  write_sparse /Sparse/holes-everywhere.bin $((1024 * 1024)) "holes" $((256 * 1024)) $((640 * 1024))
  write_sparse /Sparse/leading-hole.bin $((512 * 1024)) "leading" $((496 * 1024)) $((508 * 1024))

  # a compressed folder: text that shrinks, noise that does not, and both with a
  # stretch of zeros that becomes a hole of its compression unit
  make_dir /Packed
  mark_compressed /Packed
  write_file /Packed/story.txt 200000 "packed story"
  write_noise /Packed/noise.bin 150000 "packed noise"
  { python3 "$HELPER" content "packed mixed" 65536
    python3 "$HELPER" noise "packed mixed" 65536
    head -c 131072 /dev/zero
    python3 "$HELPER" content "packed tail" 10000; } >"$MNT/Packed/mixed.bin"
  write_file /Packed/tiny.txt 700 "packed tiny"

  # three deleted versions of one name in one folder, oldest in the lowest record:
  # each version is made under a spare name first, so no deletion frees a record
  # that a later version would take
  make_dir /Versions
  write_file /Versions/report.txt 3000 "report version 1"
  write_file /Versions/report.next2 5200 "report version 2"
  write_file /Versions/report.next3 700 "report version 3"
  write_file /Versions/keep.txt 400 "versions live"

  # a live folder crowded with named streams, so that its name moves to an
  # extension record, and a deleted file in it
  make_dir /Crowded
  local k
  for ((k = 0; k < 24; k++)); do
    python3 "$HELPER" content "crowded stream $k" 60 >"$MNT/Crowded:note-$(printf %02d $k)"
  done
  write_file /Crowded/inside.txt 2500 "crowded inside"

  # the placeholder of the file that goes into one-cluster holes (session 2)
  make_dir /Fragments
  : >"$MNT/Fragments/many-runs.log"
  write_file /Fragments/keep.log 300 "fragments live"
  fragment_free_space /Fragments 1100
  remount_volume

  # Session 2: so many runs that the name moves to an extension record
  write_file /Fragments/many-runs.log $((400 * 4096 + 1234)) "many runs"
  remount_volume

  # Session 3: delete
  delete_file /Sparse/holes-everywhere.bin sparse
  delete_file /Sparse/leading-hole.bin sparse
  delete_file /Packed/story.txt compressed
  delete_file /Packed/noise.bin compressed
  delete_file /Packed/mixed.bin compressed
  delete_file /Packed/tiny.txt
  delete_file /Versions/report.txt
  mv "$MNT/Versions/report.next2" "$MNT/Versions/report.txt"
  delete_file /Versions/report.txt
  mv "$MNT/Versions/report.next3" "$MNT/Versions/report.txt"
  delete_file /Versions/report.txt
  delete_file /Crowded/inside.txt
  delete_file /Fragments/many-runs.log fragmented,attribute-list,name-lost
  record_live_folders
  unmount_volume
  MOUNT_EXTRA=""
  finish_volume restore
}

# --- the verdict volume: deleted files whose clusters were taken, or not ----------

# write_jpeg PATH SIZE SEED: a JFIF header and seeded noise, SIZE bytes
write_jpeg() {
  { printf '\xff\xd8\xff\xe0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00'
    python3 "$HELPER" noise "$3" $(($2 - 20)); } >"$MNT$1"
}

# write_pdf PATH SIZE SEED: a PDF header and seeded text, SIZE bytes
write_pdf() {
  { printf '%%PDF-1.4\n'
    python3 "$HELPER" content "$3" $(($2 - 9)); } >"$MNT$1"
}

# On a full volume the only free clusters are the ones a deletion just freed, so the
# next file written must take them: that is how each case below is made. The files
# that take clusters get their records before the volume is filled. The manifest step
# checks each outcome against The Sleuth Kit's view of the unmounted image.
build_verdict() {
  make_volume verdict 8 Verdict -s 512 -c 4096
  mount_volume

  make_dir /Kept
  make_dir /Photos
  make_dir /Taken
  write_file /Kept/left-alone.txt 20000 "verdict left alone"
  write_file /Kept/note.txt 300 "verdict resident note"
  write_file /Kept/live.txt 500 "verdict live"
  write_jpeg /Photos/photo.jpg 12000 "verdict photo"
  write_file /Photos/spacer.bin 4096 "verdict spacer photos"
  write_file /Taken/full.bin 16384 "verdict taken in full"
  write_file /Taken/spacer.bin 4096 "verdict spacer taken"
  write_file /Taken/part.bin 32768 "verdict taken in part"
  write_file /Taken/spacer-2.bin 4096 "verdict spacer part"
  : >"$MNT/Photos/cover.pdf"
  : >"$MNT/Taken/new-full.bin"
  : >"$MNT/Taken/new-part.bin"
  make_dir /Pads
  fill_volume /Pads 64
  remount_volume

  # all four clusters of full.bin go to new-full.bin
  delete_file /Taken/full.bin overwritten
  write_file /Taken/new-full.bin 16384 "verdict new full"
  remount_volume

  # the first cluster of photo.jpg gets a PDF's first bytes, and is free again
  note_type /Photos/photo.jpg
  delete_file /Photos/photo.jpg content-mismatch
  write_pdf /Photos/cover.pdf 4096 "verdict cover"
  remount_volume
  delete_file /Photos/cover.pdf
  remount_volume

  # three of the eight clusters of part.bin go to new-part.bin
  delete_file /Taken/part.bin partly-overwritten
  write_file /Taken/new-part.bin 12288 "verdict new part"
  remount_volume

  # nothing is written after these
  delete_file /Kept/left-alone.txt intact
  delete_file /Kept/note.txt resident
  record_live_folders
  unmount_volume
  finish_volume verdict
}

# --- the extension volume: files whose attributes spill into extension records ----

build_extension() {
  make_volume extension 16 Extension -s 512 -c 4096
  mount_volume

  # the placeholder of the file that goes into one-cluster holes (session 2)
  make_dir /Fragments
  : >"$MNT/Fragments/scattered.bin"
  write_file /Fragments/keep.txt 300 "extension live"

  # a file with thirteen names: one 112-byte $FILE_NAME and twelve of 504 bytes, more
  # than its base record holds, so most of them get an extension record each
  make_dir /Links
  write_file /Links/linked.txt 6000 "extension linked"
  local k
  for ((k = 1; k <= 12; k++)); do
    ln "$MNT/Links/linked.txt" "$MNT/Links/$(printf 'link %02d %0190d' $k 0).txt"
  done

  make_dir /Pads
  fragment_free_space /Pads 1800
  remount_volume

  # Session 2: 850 one-cluster runs, three extension records of them and a list too
  # long for the base record
  write_file /Fragments/scattered.bin $((850 * 4096 - 1234)) "extension scattered"
  remount_volume

  # Session 3: delete. ntfs-3g keeps a deleted file's last name only when it lies in
  # the base record: the names of linked.txt go from the first to the newest and back
  # to the oldest link, so the last one to go (link 02) lies in the first extension
  # record, and the file keeps no name.
  delete_file /Fragments/scattered.bin fragmented,attribute-list,name-lost
  rm "$MNT/Links/linked.txt" "$MNT/Links/$(printf 'link %02d %0190d' 1 0).txt"
  for ((k = 12; k > 2; k--)); do rm "$MNT/Links/$(printf 'link %02d %0190d' $k 0).txt"; done
  delete_file "/Links/$(printf 'link %02d %0190d' 2 0).txt" name-lost
  record_live_folders
  unmount_volume
  finish_volume extension
}

# --- the demo volume: friendly names and readable text --------------------------

DEMO_DAY=0
# demo_date PATH: give files a believable modification time, a day apart
demo_date() {
  DEMO_DAY=$((DEMO_DAY + 1))
  touch -d "2024-01-08 09:30 UTC + $((DEMO_DAY * 3)) days + $((DEMO_DAY * 37 % 480)) minutes" "$MNT$1"
}

# letter PATH TO FROM PARAGRAPH...
letter() {
  local path=$1 to=$2 from=$3 p
  shift 3
  {
    printf 'Dear %s,\n\n' "$to"
    for p in "$@"; do printf '%s\n\n' "$p" | fold -s -w 76; done
    printf 'Warm regards,\n%s\n' "$from"
  } >"$MNT$path"
  demo_date "$path"
}

# text PATH: the text on stdin
text() { cat >"$MNT$1"; demo_date "$1"; }

# recipe PATH TITLE SERVES INGREDIENT,... STEP...
recipe() {
  local path=$1 title=$2 serves=$3 ingredients=$4 step n=1
  shift 4
  {
    printf '%s\n%s\n\nServes %s.\n\nIngredients\n' "$title" "${title//?/=}" "$serves"
    tr ',' '\n' <<<"$ingredients" | sed 's/^/  - /'
    printf '\nMethod\n'
    for step in "$@"; do printf '  %d. %s\n' $n "$step"; n=$((n + 1)); done
  } >"$MNT$path"
  demo_date "$path"
}

# csv PATH HEADER SEED ROWS: a table of monthly figures
csv() {
  local path=$1 header=$2 seed=$3 rows=$4 i
  {
    printf '%s\n' "$header"
    for ((i = 1; i <= rows; i++)); do
      local h
      h=$(printf '%s %d' "$seed" $i | sha256sum)
      printf '2024-%02d-%02d,%s,%d.%02d\n' $(((i - 1) % 12 + 1)) $(((i * 7) % 28 + 1)) \
        "$(sed -n "$(((0x${h:0:2} % 8) + 1))p" <<<$'Groceries\nRent\nElectricity\nInternet\nTransport\nBooks\nGifts\nRestaurants')" \
        $((0x${h:2:4} % 400 + 5)) $((0x${h:6:2} % 100))
    done
  } >"$MNT$path"
  demo_date "$path"
}

picture() { python3 "$HELPER" image "$2" "$3" "$4" "$5" >"$MNT$1"; demo_date "$1"; }
tone() { python3 "$HELPER" wav "$2" "$3" >"$MNT$1"; demo_date "$1"; }

build_demo() {
  make_volume demo 32 Demo -s 512 -c 4096
  mount_volume
  make_dir /Documents/Letters
  make_dir /Documents/Recipes
  make_dir "/Documents/Old Drafts"
  make_dir /Pictures/Vacation
  make_dir /Projects/website/src/utils
  make_dir /Projects/website/docs
  make_dir /Music/Playlists
  make_dir /Notes

  letter "/Documents/Letters/Letter to Grandma.txt" Grandma Lena \
    "Thank you so much for the scarf you knitted for my birthday. It is the softest thing I own and I have worn it every single day since the parcel arrived." \
    "School is going well. We started a project about rivers and I am building a small model of a water mill with Tom. It almost works, it only leaks a little." \
    "Mum says we will visit you at Easter. Please save me some of your apple cake!"
  letter "/Documents/Letters/Thank you note - Priya.txt" Priya Sam \
    "What a wonderful evening! The curry was fantastic and I still cannot believe you made the naan yourself." \
    "Next time the dinner is on me. I will try my grandmother's lasagne, so be warned." \
    "Thanks again for having us, and say hello to Arjun."
  letter "/Documents/Letters/Landlord - heating repair.txt" "Mr. Holloway" "Sam Carter, Flat 3B" \
    "I am writing about the heating in Flat 3B. Since Monday the radiators in the living room and the bedroom stay cold, and the boiler shows error code F28 several times a day." \
    "The engineer who visited in November mentioned that the gas valve might need replacing. Could you please arrange a repair this week? I am at home after 4 pm on weekdays and all day on Saturday." \
    "Thank you for your help. Please let me know when someone can come by."
  letter "/Documents/Letters/Cover letter - Studio Nord.txt" "Ms. Lindqvist" "Sam Carter" \
    "I would like to apply for the position of junior web developer at Studio Nord, as advertised on your website." \
    "Over the last two years I have built and maintained websites for a local bakery, a cycling club and a small architecture office. I enjoy turning a rough sketch into a page that is quick, accessible and pleasant to use, and I like working closely with designers." \
    "I have attached my CV and links to three recent projects. I would be glad to tell you more in an interview." \
    "Thank you for considering my application."
  text "/Documents/Annual Report 2023.md" <<'EOF'
# Cycling Club Annual Report 2023

## Summary
2023 was our busiest year so far. Membership grew from 84 to 112 riders, we
organised 46 group rides and our charity ride raised 3,450 for the children's
hospital.

## Rides
| Month    | Rides | Riders (avg) | Distance (km) |
|----------|-------|--------------|---------------|
| March    | 3     | 14           | 180           |
| April    | 4     | 18           | 260           |
| May      | 5     | 22           | 340           |
| June     | 5     | 25           | 410           |
| July     | 6     | 27           | 520           |
| August   | 6     | 24           | 495           |
| September| 5     | 20           | 350           |
| October  | 4     | 15           | 240           |

## Finances
Income came from membership fees (5,600), the spring jumble sale (740) and a
grant from the town council (1,500). We spent most of it on the new club
jerseys, two repair stands and first-aid training for ride leaders.

## Plans for 2024
* A weekly beginners' ride on Saturday mornings
* A maintenance workshop every first Wednesday of the month
* A two-day tour to the coast in June

Thank you to every volunteer who led a ride, fixed a puncture or baked a cake.
EOF
  csv "/Documents/Budget 2024.csv" "date,category,amount" "budget" 36
  csv "/Documents/Expenses March.csv" "date,category,amount" "march" 48
  text "/Documents/Meeting notes 2024-02-14.txt" <<'EOF'
Meeting notes - 14 February 2024
Present: Anna, Ben, Chloe, Sam

1. Website relaunch
   - Chloe shows the new colour scheme; everyone likes the darker blue.
   - Sam will move the ride calendar to the front page.
   - Launch date: 1 April.

2. Spring jumble sale
   - Venue booked (church hall, 16 March, 10:00-14:00).
   - Ben collects donations; Anna prints posters.

3. Any other business
   - The club trailer needs new tyres before the coast tour.

Next meeting: 13 March, 19:30 at the café.
EOF
  text "/Documents/Old Drafts/draft-1.txt" <<'EOF'
Draft 1 - newsletter

Spring is here and so are the long evening rides! This month we look back on
the winter training sessions and introduce our three new ride leaders.
(needs photos, check names with Anna)
EOF
  text "/Documents/Old Drafts/draft-2.txt" <<'EOF'
Draft 2 - newsletter

Spring is here, and with it the long evening rides. Over the winter 31 of you
braved the cold for our Sunday training sessions - thank you! This month we
also welcome three new ride leaders: Maya, Jonas and Ruth. Say hello when you
see them at the front of the group.

Coming up: the jumble sale on 16 March and the first beginners' ride on 6 April.
EOF
  text "/Documents/Old Drafts/outline.md" <<'EOF'
# Newsletter outline
1. Welcome / spring rides
2. Winter training in numbers
3. New ride leaders
4. Dates: jumble sale, beginners' ride, coast tour
5. Photo of the month
EOF
  recipe /Documents/Recipes/Pancakes.txt "Fluffy pancakes" 4 \
    "200 g flour,2 tsp baking powder,1 tbsp sugar,a pinch of salt,2 eggs,300 ml milk,30 g melted butter" \
    "Mix the dry ingredients in a large bowl." \
    "Whisk the eggs, milk and butter and stir them into the flour until just combined." \
    "Cook ladlefuls in a hot buttered pan until bubbles appear, then flip." \
    "Serve with berries and maple syrup."
  recipe "/Documents/Recipes/Lentil soup.txt" "Red lentil soup" 6 \
    "2 tbsp olive oil,1 onion,2 carrots,2 cloves garlic,1 tsp cumin,250 g red lentils,1.2 l vegetable stock,1 tin chopped tomatoes,juice of half a lemon" \
    "Soften the chopped onion and carrots in the oil for ten minutes." \
    "Add garlic and cumin and cook for one more minute." \
    "Add lentils, stock and tomatoes; simmer for 25 minutes." \
    "Blend until smooth, season and finish with lemon juice."
  recipe "/Documents/Recipes/Banana bread.txt" "Banana bread" 8 \
    "3 ripe bananas,75 g melted butter,150 g brown sugar,1 egg,1 tsp vanilla,1 tsp baking soda,a pinch of salt,190 g flour,a handful of walnuts" \
    "Heat the oven to 175 C and line a loaf tin." \
    "Mash the bananas and mix in butter, sugar, egg and vanilla." \
    "Stir in baking soda, salt and flour, then the walnuts." \
    "Bake for 55-60 minutes until a skewer comes out clean."

  picture /Pictures/sunset.png png sunset 160 120
  picture /Pictures/beach.png png beach 160 120
  picture /Pictures/mountains.bmp bmp mountains 96 64
  picture /Pictures/logo.png png logo 64 64
  picture /Pictures/pixel-cat.ppm ppm cat 52 28
  picture /Pictures/Vacation/day1-harbour.png png stripes 120 90
  picture /Pictures/Vacation/day2-beach.png png beach 120 90

  text /Projects/website/README.md <<'EOF'
# Cycling club website

A small static site with a tiny C++ server for local previews.

## Building
    mkdir build && cd build
    cmake .. && make
    ./preview-server --port 8080

## Layout
* `src/` - the preview server
* `docs/` - notes for contributors
* `index.html`, `style.css` - the site itself
EOF
  text /Projects/website/index.html <<'EOF'
<!doctype html>
<html lang="en">
<head>
  <meta charset="utf-8">
  <title>Riverside Cycling Club</title>
  <link rel="stylesheet" href="style.css">
</head>
<body>
  <header><h1>Riverside Cycling Club</h1></header>
  <main>
    <section id="rides">
      <h2>Upcoming rides</h2>
      <ul>
        <li>Saturday 09:00 - Beginners' loop, 25 km</li>
        <li>Sunday 08:30 - Hills and coffee, 70 km</li>
      </ul>
    </section>
  </main>
  <footer>Join us - everyone is welcome.</footer>
</body>
</html>
EOF
  text /Projects/website/style.css <<'EOF'
body { font-family: system-ui, sans-serif; margin: 0; color: #1d2733; }
header { background: #1f4e8c; color: white; padding: 1.5rem 2rem; }
main { max-width: 48rem; margin: 2rem auto; padding: 0 1rem; }
#rides li { margin: 0.4rem 0; }
footer { text-align: center; padding: 2rem; color: #5b6877; }
EOF
  text /Projects/website/src/main.cpp <<'EOF'
#include "router.h"
#include "server.h"

#include <cstdlib>
#include <iostream>
#include <string>

int main(int argc, char** argv) {
    int port = 8080;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::string(argv[i]) == "--port") port = std::atoi(argv[i + 1]);
    }
    Router router;
    router.serveFolder("/", "..");
    Server server(port, router);
    std::cout << "Preview on http://localhost:" << port << "/\n";
    return server.run();
}
EOF
  text /Projects/website/src/server.h <<'EOF'
#pragma once

#include "router.h"

class Server {
public:
    Server(int port, const Router& router);
    int run();

private:
    void handleClient(int socket);

    int port_;
    const Router& router_;
};
EOF
  text /Projects/website/src/server.cpp <<'EOF'
#include "server.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

Server::Server(int port, const Router& router) : port_(port), router_(router) {}

int Server::run() {
    int listener = socket(AF_INET, SOCK_STREAM, 0);
    if (listener < 0) return 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(port_));
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return 1;
    listen(listener, 8);
    for (;;) {
        int client = accept(listener, nullptr, nullptr);
        if (client >= 0) handleClient(client);
    }
}

void Server::handleClient(int socket) {
    char request[2048];
    ssize_t n = read(socket, request, sizeof request - 1);
    if (n > 0) {
        request[n] = '\0';
        std::string reply = router_.respond(request);
        write(socket, reply.data(), reply.size());
    }
    close(socket);
}
EOF
  text /Projects/website/src/router.h <<'EOF'
#pragma once

#include <string>

class Router {
public:
    void serveFolder(const std::string& prefix, const std::string& folder);
    std::string respond(const std::string& request) const;

private:
    std::string prefix_;
    std::string folder_;
};
EOF
  text /Projects/website/src/utils/strings.h <<'EOF'
#pragma once

#include <string>
#include <vector>

std::vector<std::string> split(const std::string& text, char separator);
std::string trim(const std::string& text);
bool endsWith(const std::string& text, const std::string& suffix);
EOF
  text /Projects/website/src/utils/strings.cpp <<'EOF'
#include "strings.h"

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts(1);
    for (char c : text) {
        if (c == separator) parts.emplace_back();
        else parts.back() += c;
    }
    return parts;
}

std::string trim(const std::string& text) {
    auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
EOF
  text /Projects/website/docs/setup.md <<'EOF'
# Setting up
1. Install a C++ compiler and CMake.
2. Clone the repository and build as described in the README.
3. Run the preview server and open http://localhost:8080/ in a browser.
4. Edit `index.html` or `style.css`; reload the page to see the change.
EOF
  text /Projects/website/docs/CHANGELOG.md <<'EOF'
# Changelog
## 1.2 - March 2024
* Ride calendar on the front page
* Darker header colour
## 1.1 - January 2024
* Preview server serves style sheets with the right content type
EOF

  text /Music/Playlists/road-trip.m3u <<'EOF'
#EXTM3U
#EXTINF:215,The Wandering Wheels - Open Road
open-road.mp3
#EXTINF:187,Blue Harbour - Coastline
coastline.mp3
#EXTINF:242,Mara Lind - Long Way Home
long-way-home.mp3
EOF
  text /Music/Playlists/chill.m3u <<'EOF'
#EXTM3U
#EXTINF:301,Quiet Rooms - Morning Tea
morning-tea.mp3
#EXTINF:276,Slow Tide - Drift
drift.mp3
EOF
  tone /Music/doorbell.wav 660,523 900
  tone /Music/metronome.wav 880 300
  text "/Music/lyrics - morning song.txt" <<'EOF'
Morning song

The kettle hums, the window's bright,
the street is waking slow,
I fold the night up like a map
of places I won't go.

So pour the tea and find your shoes,
the day is ours to spend,
we'll take the long way to the park
and call it the weekend.
EOF

  text "/Notes/shopping list.txt" <<'EOF'
Shopping list
- oat milk
- bread
- tomatoes
- lentils
- bananas (ripe!)
- coffee beans
- bin bags
EOF
  text /Notes/ideas.md <<'EOF'
# Ideas
* Photo book of the coast tour
* Bike repair evening for the neighbours
* Learn to bake sourdough
* Build a bird box with Tom
EOF
  text /Notes/todo.txt <<'EOF'
TODO
[x] renew bike insurance
[ ] book dentist
[ ] return library books
[ ] call Grandma on Sunday
EOF
  text "/Notes/phone numbers.txt" <<'EOF'
Useful numbers
Bike shop (Wheel Good)   01632 960 118
Vet (Dr. Osei)            01632 960 442
Plumber (Kowalski)        01632 960 731
EOF
  text "/Notes/gift ideas.txt" <<'EOF'
Gift ideas
Mum    - pottery class voucher
Dad    - new bike lights
Priya  - cookbook "Spice Trails"
Tom    - kite
EOF
  text "/Notes/books to read.md" <<'EOF'
# Books to read
- The Overstory
- A Gentleman in Moscow
- Braiding Sweetgrass
- Project Hail Mary
EOF
  sync

  local f
  for f in "/Documents/Letters/Thank you note - Priya.txt" \
           "/Documents/Letters/Landlord - heating repair.txt" \
           "/Documents/Letters/Cover letter - Studio Nord.txt" \
           "/Documents/Expenses March.csv" \
           "/Documents/Meeting notes 2024-02-14.txt" \
           "/Documents/Recipes/Lentil soup.txt" \
           "/Documents/Recipes/Banana bread.txt" \
           /Pictures/beach.png /Pictures/mountains.bmp /Pictures/logo.png \
           /Pictures/pixel-cat.ppm /Pictures/Vacation/day1-harbour.png \
           /Projects/website/index.html /Projects/website/style.css \
           /Projects/website/src/server.cpp /Projects/website/src/server.h \
           /Projects/website/src/utils/strings.cpp /Projects/website/src/utils/strings.h \
           /Projects/website/docs/setup.md \
           /Music/Playlists/road-trip.m3u /Music/doorbell.wav "/Music/lyrics - morning song.txt" \
           "/Notes/shopping list.txt" /Notes/ideas.md "/Notes/phone numbers.txt" \
           "/Notes/gift ideas.txt" "/Notes/books to read.md" \
           "/Documents/Old Drafts/draft-1.txt" "/Documents/Old Drafts/draft-2.txt" \
           "/Documents/Old Drafts/outline.md"; do
    delete_file "$f"
  done
  delete_folder "/Documents/Old Drafts"
  record_live_folders
  unmount_volume
  finish_volume demo
}

main() {
  require_tools
  local volumes=("$@") v
  [[ ${#volumes[@]} -gt 0 ]] || volumes=("${ALL_VOLUMES[@]}")
  for v in "${volumes[@]}"; do
    [[ " ${ALL_VOLUMES[*]} " == *" $v "* ]] || die "unknown volume '$v' (known: ${ALL_VOLUMES[*]})"
  done
  WORK=$(mktemp -d /tmp/velmora-fixtures.XXXXXX)
  trap cleanup EXIT
  trap 'exit 130' INT TERM
  trap 'log "make-fixtures: failed at line $LINENO: $BASH_COMMAND"' ERR
  for v in "${volumes[@]}"; do
    "build_$v"
  done
  du -ch "$OUT"/*.tar.xz | tail -1 >&2
}

# tools/make-damaged-fixtures.sh sources this file for its functions
if [[ ${BASH_SOURCE[0]} == "$0" ]]; then main "$@"; fi
