#!/usr/bin/env bash
# Builds the Debian package from a build folder, installs it into a scratch root (with
# dpkg --root as root, else unpacked with dpkg-deb) and tries what it installed: the
# control fields, every file in its place, velmora-cli --version and a scan of the demo
# volume, the window started offscreen to its first screen, the desktop entry, metadata,
# icons, manual pages and completion; then removes it again. Nothing outside the scratch
# root is touched. Exits 77 (skipped) where dpkg-deb is missing.
# Usage: check-package.sh BUILD_DIR CPACK VERSION DEMO_IMAGE
set -euo pipefail
build=$1 cpack=$2 version=$3 demo=$4
here=$(cd "$(dirname "$0")" && pwd)

command -v dpkg-deb >/dev/null || { echo "dpkg-deb is missing: skipped"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/root

"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1 \
    || fail "cpack: $(cat "$scratch/cpack.log" "$scratch"/out/_CPack_Packages/*/DEB/*.log 2>/dev/null | tail -n 40)"
deb=$(echo "$scratch"/out/velmora_"$version"_*.deb)
[[ -f $deb ]] || fail "cpack made no velmora_${version}_ARCH.deb: $(ls "$scratch/out")"
echo "made $(basename "$deb"), $(du -k "$deb" | cut -f1) KiB"

field() { dpkg-deb --field "$deb" "$1"; }
[[ $(field Package) == velmora ]] || fail "Package: $(field Package)"
[[ $(field Version) == "$version" ]] || fail "Version: $(field Version)"
[[ $(field Recommends) == *udisks2* ]] || fail "udisks2 is not recommended"
depends=$(field Depends)
depended_packages=$(tr ',|' '\n\n' <<<"$depends" | sed 's/([^)]*)//; s/ //g')
for library in libc6 libstdc++6 libblkid1 libqt6core6 libqt6widgets6 libqt6svg6; do
    grep -qxF "$library" <<<"$depended_packages" || fail "Depends lacks $library: $depends"
done
# dpkg-shlibdeps named real packages: this machine, where the programs run, has one of
# each dependency's alternatives.
while read -r alternatives; do
    found=no
    for package in $(sed 's/([^)]*)//g; s/|/ /g' <<<"$alternatives"); do
        if [[ $(dpkg-query -W -f='${Status}' "$package" 2>/dev/null) == *'ok installed' ]]; then found=yes; fi
    done
    [[ $found == yes ]] || fail "no package of '$alternatives' is installed here"
done < <(tr ',' '\n' <<<"$depends" | sed 's/^ *//; /^$/d')

if [[ $(id -u) -eq 0 ]]; then
    mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
    touch "$root/var/lib/dpkg/status"
    # The scratch root has none of the libraries; the checks above stand for them.
    dpkg --root="$root" --force-depends --force-script-chrootless --install "$deb" >"$scratch/dpkg.log" 2>&1 \
        || fail "dpkg --install: $(cat "$scratch/dpkg.log")"
    installed=dpkg
else
    dpkg-deb --extract "$deb" "$root"
    installed=dpkg-deb
fi

app_id=io.github.corvantis.Velmora
icons=$root/usr/share/icons/hicolor
expected=(
    usr/bin/velmora usr/bin/velmora-cli
    usr/share/velmora/Languages/{English,French,German,Italiano,Spanish}.lng
    usr/share/velmora/help/index.html
    usr/share/applications/$app_id.desktop usr/share/metainfo/$app_id.metainfo.xml
    usr/share/mime/packages/velmora.xml
    usr/share/icons/hicolor/scalable/apps/velmora.svg
    usr/share/man/man1/velmora.1.gz usr/share/man/man1/velmora-cli.1.gz
    usr/share/bash-completion/completions/velmora-cli
)
for file in "${expected[@]}"; do [[ -s $root/$file ]] || fail "$file is not installed"; done
for size in 16 22 24 32 48 64 128 256; do
    [[ $(file -b "$icons/${size}x${size}/apps/velmora.png") == "PNG image data, $size x $size,"* ]] \
        || fail "no ${size}x${size} PNG icon"
done
for program in velmora velmora-cli; do
    [[ $(file -b "$root/usr/bin/$program") =~ ^ELF.*,\ stripped ]] || fail "$program is not a stripped program"
    page=$(zcat "$root/usr/share/man/man1/$program.1.gz")
    grep -q "^\.TH ${program^^} \"1\"" <<<"$page" || fail "$program.1 is no section 1 manual page"
    grep -q "^$program \\\\- find and restore" <<<"$page" || fail "$program.1 has no NAME line"
done

[[ $("$root/usr/bin/velmora-cli" --version) == "velmora-cli $version" ]] || fail "velmora-cli --version"
[[ $("$root/usr/bin/velmora" --version) == "velmora $version" ]] || fail "velmora --version"
"$root/usr/bin/velmora-cli" scan "$demo" >"$scratch/installed-scan" || fail "the installed velmora-cli could not scan the demo volume"
"$build/bin/velmora-cli" scan "$demo" >"$scratch/built-scan"
cmp -s "$scratch/installed-scan" "$scratch/built-scan" || fail "the installed velmora-cli lists other files than the built one"
grep -Eq '^Found [1-9][0-9]* deleted files' "$scratch/installed-scan" || fail "the scan found nothing: $(tail -n1 "$scratch/installed-scan")"
echo "installed velmora-cli: $(tail -n1 "$scratch/installed-scan")"

# The window in French, which it can only show when it finds its installed language files.
mkdir -p "$scratch/config/Corvantis" "$scratch/runtime"
chmod 700 "$scratch/runtime"
printf '[General]\nLanguage=1\n' >"$scratch/config/Corvantis/Velmora.conf"
screen=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$scratch/runtime" \
    XDG_CONFIG_HOME="$scratch/config" timeout 120 "$root/usr/bin/velmora" --quit-when-shown "$demo") \
    || fail "the installed window did not come up and end"
grep -qx 'title: Velmora' <<<"$screen" || fail "the window has no title: $screen"
grep -qx 'button: Chercher' <<<"$screen" || fail "the window did not find its French texts: $screen"
grep -q "^choice: .*$demo" <<<"$screen" || fail "the window does not list the image it was given: $screen"
echo "installed window: first screen in French, with the demo volume"

for check in "validate-desktop-entry.sh $root/usr/share/applications/$app_id.desktop $root/usr/share/mime/packages/velmora.xml" \
             "validate-appstream.sh $root/usr/share/metainfo/$app_id.metainfo.xml $version $app_id.desktop"; do
    # shellcheck disable=SC2086
    bash "$here"/$check || [[ $? -eq 77 ]] || fail "$check"
done
icon=$(sed -n 's/^Icon=//p' "$root/usr/share/applications/$app_id.desktop")
[[ -f $icons/48x48/apps/$icon.png ]] || fail "the desktop entry's icon $icon is not installed"

completion() {
    bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _velmora_cli; printf "%s\n" "${COMPREPLY[@]}"' \
        _ "$root/usr/share/bash-completion/completions/velmora-cli" "$root/usr/bin/velmora-cli" "$@"
}
[[ $(completion "" | sort | tr '\n' ' ') == *"info restore scan "* ]] || fail "completion of commands: $(completion "")"
# Each answer is read whole before it is searched: grep -q ending early would break the pipe.
grep -qx -- --version <<<"$(completion "--v")" || fail "completion of --version"
grep -qx -- --json <<<"$(completion scan "$demo" "--j")" || fail "completion of scan's options"
grep -qx "$scratch/runtime" <<<"$(completion restore "$demo" --out "$scratch/r")" || fail "completion of --out's folder"

if [[ $installed == dpkg ]]; then
    dpkg --root="$root" --force-script-chrootless --remove velmora >"$scratch/dpkg.log" 2>&1 \
        || fail "dpkg --remove: $(cat "$scratch/dpkg.log")"
    left=$(find "$root" -path "$root/var" -prune -o -type f -print)
    [[ -z $left ]] || fail "dpkg --remove left files behind: $left"
fi
echo "package OK: installed with $installed"
