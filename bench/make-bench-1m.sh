#!/usr/bin/env bash
# Builds the million-record bench volume with bench/make-bench-volume.sh:
#
#   sudo bench/make-bench-1m.sh [OUT.img]      (default /work/bench-images/bench1m.img)
#
# Knobs used (each can be overridden from the environment):
#   BENCH_FILES=1000000    files written (about half are deleted again)
#   BENCH_INBOX=43000      the /bulk/inbox folder, as on the 300,000-file volume
#   BENCH_FOLDERS=10000    folders; the build needs fewer than the open-files
#                          limit (ulimit -n, 20,000 here), so well under it
#   BENCH_VOLUME_MIB=10240 a 10 GiB sparse image: about 6 GiB of file data and an
#                          MFT of about 1 GiB, with room for the late files
#   BENCH_SEED=1
# With these the volume holds 1,002,028 files (500,796 of them deleted) in 10,001
# folders, an MFT of 1,010,140 records (986 MiB in 6 extents), and the image has
# 7.1 GiB allocated. The build runs once (FORCE=1 rebuilds) and took 32 minutes
# on a busy 15-core machine, nearly all of it FUSE round trips; OUT.img.txt gets
# the summary.
set -Eeuo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
OUT=${1:-/work/bench-images/bench1m.img}

export BENCH_FILES=${BENCH_FILES:-1000000}
export BENCH_INBOX=${BENCH_INBOX:-43000}
export BENCH_FOLDERS=${BENCH_FOLDERS:-10000}
export BENCH_VOLUME_MIB=${BENCH_VOLUME_MIB:-10240}
export BENCH_SEED=${BENCH_SEED:-1}
exec bash "$HERE/make-bench-volume.sh" "$OUT"
