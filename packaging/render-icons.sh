#!/bin/sh
# Renders the desktop icons that the package installs into the hicolor theme.
#
#   packaging/render-icons.sh
#
# 16 and 32 pixels are the program's own window icon, taken image for image from
# assets/app.ico, because at those sizes the hand-placed pixels read better than any
# scaled drawing. 48 to 256 pixels are drawn from assets/src/app-icon.svg, which is the
# same fish one unit to a pixel of the 32-pixel grid.
# The outputs in icons/ are committed, so building and packaging need none of these tools
# (packages.txt lists them). The output is byte-for-byte the same on every run with the
# same package versions.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
assets="$here/../assets"
out="$here/icons"

# The real ImageMagick, whatever else may stand first on PATH.
convert=/usr/bin/convert
for tool in rsvg-convert "$convert"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "render-icons.sh: $tool not found; install the packages in packaging/packages.txt" >&2
        exit 1
    fi
done

mkdir -p "$out"

# icon_from_ico INDEX SIZE: app.ico holds the 32-pixel image first, then the 16-pixel one.
icon_from_ico() {
    "$convert" "$assets/app.ico[$1]" -define png:exclude-chunks=date,time,tIME \
        "png32:$out/app-icon-$2.png"
}

icon_from_ico 1 16
icon_from_ico 0 32
for size in 48 64 128 256; do
    rsvg-convert -w "$size" -h "$size" "$assets/src/app-icon.svg" -o "$out/app-icon-$size.png"
done
