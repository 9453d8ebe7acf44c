#!/bin/sh
# Fetches Debian's Noto font packages, about 2,500 faces as many desktops
# have, and unpacks them into BUILD_DIR/desktop-fonts for the start-up
# benchmark's many-faces part. Nothing is installed: apt-get download fetches
# the packages as they are and dpkg-deb unpacks them into that folder, the
# only one written (run.sh keeps fontconfig's cache of them there too).
#
#   sh bench/desktop_fonts.sh BUILD_DIR
set -eu

dir=${1:?usage: desktop_fonts.sh BUILD_DIR}/desktop-fonts
packages="fonts-noto-core fonts-noto-extra fonts-noto-ui-core fonts-noto-ui-extra
fonts-noto-mono fonts-noto-cjk"
rm -rf "$dir"
mkdir -p "$dir/packages" "$dir/fonts"
# shellcheck disable=SC2086
(cd "$dir/packages" && apt-get download $packages)
for deb in "$dir"/packages/*.deb; do
    dpkg-deb -x "$deb" "$dir/fonts"
done
rm -rf "$dir/packages"
echo "$(find "$dir/fonts" -type f \( -name '*.ttf' -o -name '*.otf' -o -name '*.ttc' \) |
    wc -l) font files in $dir/fonts"
