#!/usr/bin/env bash
# Builds a sparse disk image of 2 TiB for the deep scan's memory and speed: the fixture
# volumes and the 300,000-record bench volume copied in at odd sectors, holes between.
#
#   bench/make-sparse-disk.sh OUT.img [FIXTURES_DIR [BENCH_IMAGE]]
#
# FIXTURES_DIR defaults to build/fixtures, BENCH_IMAGE to /work/bench-images/bench300k.img.
# Only the copied bytes take room on the file system (about 2.3 GiB with the bench volume).
# Then measure with, for example:
#   /usr/bin/time -v taskset -c 10,11 build/bin/velmora_harvest_image OUT.img
set -Eeuo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$HERE/.." && pwd)
OUT=${1:?usage: make-sparse-disk.sh OUT.img [FIXTURES_DIR [BENCH_IMAGE]]}
FIXTURES=${2:-$ROOT/build/fixtures}
BENCH=${3:-/work/bench-images/bench300k.img}
GiB=$((1 << 30))

rm -f "$OUT"
truncate -s 2T "$OUT"
# name  byte it starts at (each an odd 512-byte sector, none on a 4 KiB page)
place() {
  [[ -f $1 ]] || { echo "no $1" >&2; exit 1; }
  dd if="$1" of="$OUT" bs=1M oflag=seek_bytes seek="$2" conv=notrunc,sparse status=none
  echo "$(basename "$1") at byte $2"
}
place "$FIXTURES/basic.img" $((7 * 512))
place "$FIXTURES/cluster64k.img" $((300 * GiB + 1234567 * 512))
place "$BENCH" $((1024 * GiB + 98765 * 512))
place "$FIXTURES/sector4k.img" $((1536 * GiB + 333 * 512))
place "$FIXTURES/cluster512.img" $((2048 * GiB - 8 * 1024 * 1024 - 5 * 512))
du -h "$OUT"
