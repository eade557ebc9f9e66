#!/usr/bin/env bash
# Builds the million-record bench volume with bench/make-bench-volume.sh:
#
#   sudo bench/make-bench-1m.sh [OUT.img]      (default /work/bench-images/bench1m.img)
#
# Knobs used (each can be overridden from the environment):
#   BENCH_FILES=1000000    files written (about half are deleted again)
#   BENCH_INBOX=43000      the /bulk/inbox folder, as on the 300,000-file volume
#   BENCH_FOLDERS=10000    folders; ntfs-3g keeps one descriptor open per folder it
#                          has touched, so this stays well under the open-files
#                          limit (ulimit -n, 20,000 here)
#   BENCH_VOLUME_MIB=10240 a 10 GiB sparse image: about 6 GiB of file data and an
#                          MFT of about 1 GiB, with room for the late files
#   BENCH_SEED=1
# The result is an MFT of about a million records. The build runs once (FORCE=1
# rebuilds) and takes 10 to 25 minutes, nearly all of it FUSE round trips.
set -Eeuo pipefail

HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
OUT=${1:-/work/bench-images/bench1m.img}

export BENCH_FILES=${BENCH_FILES:-1000000}
export BENCH_INBOX=${BENCH_INBOX:-43000}
export BENCH_FOLDERS=${BENCH_FOLDERS:-10000}
export BENCH_VOLUME_MIB=${BENCH_VOLUME_MIB:-10240}
export BENCH_SEED=${BENCH_SEED:-1}
exec bash "$HERE/make-bench-volume.sh" "$OUT"
