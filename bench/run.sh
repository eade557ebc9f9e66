#!/usr/bin/env bash
# Runs every benchmark binary of a build folder, then bench/compare-scan.sh,
# which times velmora-cli's scan of a 300,000-file NTFS volume against
# ntfsundelete, fls and a plain dd of the MFT, and measures the scan's goals
# (bench/scan-goals.sh: pinned to 2 and to 4 cores, cold cache, peak memory).
# Then bench/compare-restore.sh times velmora-cli's restore of a deleted 1 GiB file
# against a dd of the same bytes.
#
#   bash bench/run.sh [BUILD]
#
# VELMORA_BENCH_VOLUME=skip leaves the volume comparison out; set to the path of
# an existing NTFS image, it compares on that image instead of the built one.
set -euo pipefail
build=${1:-build}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
shopt -s nullglob
found=0
for bench in "$build"/bin/velmora_bench_*; do
  found=1
  echo "== $(basename "$bench")"
  "$bench"
done
[[ $found -eq 1 ]] || echo "No benchmarks built yet."

volume=${VELMORA_BENCH_VOLUME:-}
if [[ $volume == skip ]]; then
  echo "== compare-scan: skipped (VELMORA_BENCH_VOLUME=skip)"
  exit 0
fi
args=()
if [[ -n $volume && -f $volume ]]; then
  args=("$volume")
  echo "== compare-scan on $volume"
else
  echo "== compare-scan: velmora-cli scan vs ntfsundelete, fls and dd of the MFT"
  echo "   (the first run builds the 300,000-file volume build/bench/bench300k.img with the"
  echo "   ntfs-3g driver: 1.5 to 4 minutes, needs root and FUSE; VELMORA_BENCH_VOLUME=skip skips this)"
fi
VELMORA_CLI=${VELMORA_CLI:-$build/bin/velmora-cli} bash "$here/compare-scan.sh" "${args[@]}"

echo "== compare-restore: velmora-cli restore vs dd of a deleted 1 GiB file"
echo "   (the first run builds build/bench/restore1g.img with the ntfs-3g driver: needs root and FUSE)"
VELMORA_CLI=${VELMORA_CLI:-$build/bin/velmora-cli} bash "$here/compare-restore.sh"
