#!/bin/sh
# Renders every built-in picture and icon from its source in src/, then a contact sheet for review.
#
#   assets/render.sh
#
# Pictures: each SVG is drawn with anti-aliasing at four times the bitmap's size, scaled down
# to the exact size and written as an uncompressed 24-bit BMP. Icons: each pair of text grids
# becomes one .ico with a 32 x 32 and a 16 x 16 image in 16 colours with a transparency mask.
# The outputs are committed; building the program needs none of these tools (packages.txt).
set -eu

here=$(cd "$(dirname "$0")" && pwd)
cd "$here"

python=/usr/bin/python3
convert=/usr/bin/convert
for tool in rsvg-convert "$convert" "$python"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "render.sh: $tool not found; install the packages in assets/packages.txt" >&2
        exit 1
    fi
done

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# picture NAME WIDTH HEIGHT
picture() {
    rsvg-convert -w $(($2 * 4)) -h $(($3 * 4)) "src/$1.svg" -o "$tmp/$1.png"
    "$convert" "$tmp/$1.png" -background black -alpha remove -alpha off \
        -filter Lanczos -resize "$2x$3!" -depth 8 "ppm:$tmp/$1.ppm"
    "$python" src/make_assets.py bmp "$1.bmp" "$tmp/$1.ppm"
}

picture aloscar 275 145
picture angelfish 147 114
picture kribensis 143 84

"$python" src/make_assets.py ico app.ico src/app-32.txt src/app-16.txt
"$python" src/make_assets.py ico about.ico src/about-32.txt src/about-16.txt
"$python" src/make_assets.py rgba app.rgba app.ico
"$python" src/make_assets.py rgba about.rgba about.ico

# Contact sheet: each picture at the size the main window shows it, each icon at 1x on a
# window-grey ground and at 8x on a checkerboard that shows its transparent pixels.
rsvg-convert -w 128 -h 128 src/app-icon.svg -o "$tmp/app-icon-128.png"
rsvg-convert -w 48 -h 48 src/app-icon.svg -o "$tmp/app-icon-48.png"
"$convert" -size 16x16 xc:'#b8c8e0' -fill white \
    -draw 'rectangle 0,0 7,7' -draw 'rectangle 8,8 15,15' "$tmp/check.png"
font="DejaVu-Sans"
"$convert" -size 720x828 xc:'#d4d0c8' -font "$font" -pointsize 12 -fill black \
    -annotate +20+24 'Pictures at the size shown on the main window' \
    \( aloscar.bmp -resize '139x73!' \) -geometry +20+40 -composite \
    -annotate +20+196 'aloscar.bmp 275x145 at 139x73' \
    \( angelfish.bmp -resize '169x137!' \) -geometry +250+40 -composite \
    -annotate +250+196 'angelfish.bmp 147x114 at 169x137' \
    \( kribensis.bmp \) -geometry +500+40 -composite \
    -annotate +500+196 'kribensis.bmp 143x84 at 143x84' \
    -annotate +20+236 'app.ico: 32 and 16 at 1x, then at 8x; app-icon.svg at 48 and 128' \
    \( 'app.ico[0]' \) -geometry +20+252 -composite \
    \( 'app.ico[1]' \) -geometry +60+260 -composite \
    \( -size 256x256 "tile:$tmp/check.png" \) -geometry +90+252 -composite \
    \( 'app.ico[0]' -scale 800% \) -geometry +90+252 -composite \
    \( -size 128x128 "tile:$tmp/check.png" \) -geometry +360+252 -composite \
    \( 'app.ico[1]' -scale 800% \) -geometry +360+252 -composite \
    \( "$tmp/app-icon-48.png" \) -geometry +500+252 -composite \
    \( "$tmp/app-icon-128.png" \) -geometry +560+252 -composite \
    -annotate +20+536 'about.ico: 32 and 16 at 1x, then at 8x' \
    \( 'about.ico[0]' \) -geometry +20+552 -composite \
    \( 'about.ico[1]' \) -geometry +60+560 -composite \
    \( -size 256x256 "tile:$tmp/check.png" \) -geometry +90+552 -composite \
    \( 'about.ico[0]' -scale 800% \) -geometry +90+552 -composite \
    \( -size 128x128 "tile:$tmp/check.png" \) -geometry +360+552 -composite \
    \( 'about.ico[1]' -scale 800% \) -geometry +360+552 -composite \
    -alpha off -depth 8 -define png:exclude-chunks=date,time contact-sheet.png
