#!/usr/bin/env bash
# make_seeds.sh DIR — small seed files for each reader's fuzz target, made with ImageMagick:
# DIR/<reader>/ holds the variants that reader must handle.
set -euo pipefail
out=${1:?usage: make_seeds.sh DIR}
src=$(mktemp -d)
trap 'rm -rf "$src"' EXIT
convert -size 13x9 gradient:red-blue -fill white -draw "rectangle 2,2 6,5" "$src/rgb.png"
convert "$src/rgb.png" -alpha set -channel A -fx "i<3?0:1" "$src/rgba.png"
make() { # make READER NAME SOURCE [options...] [FORMAT:] — a trailing FORMAT: prefixes the file
  local dir="$out/$1" name=$2 source=$3 prefix=""
  shift 3
  if [ $# -gt 0 ] && [[ "${!#}" == *: ]]; then
    prefix=${!#}
    set -- "${@:1:$(($# - 1))}"
  fi
  mkdir -p "$dir"
  convert "$src/$source" "$@" "$prefix$dir/$name" 2>/dev/null || echo "skipped $name" >&2
}
make bmp mono.bmp rgb.png -monochrome BMP3:
make bmp a4.bmp rgb.png -colors 12 -type Palette BMP3:
make bmp a8.bmp rgb.png -colors 40 -type Palette BMP3:
make bmp rle8.bmp rgb.png -colors 40 -type Palette -compress RLE BMP3:
make bmp os2.bmp rgb.png BMP2:
make bmp alpha.bmp rgba.png BMP:
make bmp r565.bmp rgb.png -define bmp:subtype=RGB565 BMP:
make ico sizes.ico rgba.png -define icon:auto-resize=32,16
make ico one.cur rgba.png
make gif plain.gif rgb.png
make gif interlaced.gif rgb.png -interlace GIF
make gif transparent.gif rgba.png
make jpeg base.jpg rgb.png -quality 80
make jpeg progressive.jpg rgb.png -interlace JPEG
make jpeg grey.jpg rgb.png -colorspace Gray
make jpeg cmyk.jpg rgb.png -colorspace CMYK
make jp2 file.jp2 rgb.png
make jp2 stream.j2k rgba.png
make pcx palette.pcx rgb.png -colors 40 -type Palette
make pcx truecolour.pcx rgb.png -type TrueColor
make png deep.png rgb.png PNG48:
make png grey.png rgb.png -colorspace Gray
make png interlaced.png rgba.png -interlace PNG
make png palette.png rgba.png PNG8:
make pnm text.pbm rgb.png -compress none
make pnm text.pgm rgb.png -compress none
make pnm text.ppm rgb.png -compress none
make pnm raw.pbm rgb.png
make pnm raw.pgm rgb.png
make pnm deep.ppm rgb.png -depth 16
make psd rle.psd rgb.png
make psd raw.psd rgba.png -compress none
make psd grey.psd rgb.png -colorspace Gray
make tga plain.tga rgb.png
make tga rle.tga rgba.png -compress RLE
make tga grey.tga rgb.png -colorspace Gray
make tga mapped.tga rgb.png -colors 20 -type Palette
make tiff lzw.tif rgba.png -compress LZW
make tiff zip.tif rgb.png -compress Zip
make tiff palette.tif rgb.png -colors 20 -type Palette
make tiff tiled.tif rgb.png -define tiff:tile-geometry=16x16
make tiff deep.tif rgb.png -depth 16
make tiff fax.tif rgb.png -monochrome -compress Group4
"$(dirname "$0")/make_wmf_seeds.py" "$out/wmf"
# Hand-built seeds that set the fields deciding how much work a reader does (tiles, strips,
# layers, channels, frames, screen sizes), for the mutator to bend.
"$(dirname "$0")/make_field_seeds.py" "$out"
mkdir -p "$out/any" "$out/exif"
for d in bmp ico gif jpeg jp2 pcx png pnm psd tga tiff wmf; do cp "$out/$d"/* "$out/any/"; done
cp "$out/jpeg"/* "$out/exif/"
