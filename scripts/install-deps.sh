#!/usr/bin/env bash
# Installs the Debian packages that building, packaging, testing, fuzzing, benchmarking and
# making the fixture volumes need. Installs only what is missing and stays quiet on success.
set -euo pipefail

packages=(
  cmake make ninja-build g++ pkg-config
  qt6-base-dev libgl-dev libqt6svg6 qt6-translations-l10n
  libblkid-dev libmagic-dev libfwnt-dev libxxhash-dev nettle-dev zlib1g-dev
  libewf-dev libvhdi-dev libvmdk-dev libqcow-dev
  fdisk gdisk ewf-tools qemu-utils
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev
  ntfs-3g attr sleuthkit
  python3 xz-utils tzdata
  xvfb xauth
  hyperfine time
  udisks2 dbus-daemon udev
  librsvg2-bin help2man gzip
  dpkg-dev desktop-file-utils appstream shared-mime-info file
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
  [[ "$status" == "install ok installed" ]] || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
if [[ $(id -u) -ne 0 ]]; then sudo=(sudo); fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
log=$(mktemp)
if ! { "${sudo[@]}" apt-get update -qq && \
       "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
  cat "$log" >&2
  rm -f "$log"
  echo "install-deps: could not install ${missing[*]}" >&2
  exit 1
fi
rm -f "$log"
