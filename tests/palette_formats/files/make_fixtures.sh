#!/usr/bin/env bash
# Makes the converter's fixtures with programs that are not ours, and the
# bytes each must convert to. Run by hand when a fixture changes; the test
# command only reads what this wrote. Needs Debian's imagemagick (and its
# /usr/bin/python3 for the files written by hand).
#   images:   ImageMagick's convert, from one 16 x 16 picture of 256 colours
#   expected: ImageMagick's identify, reading back each image's colour table
#   text and RIFF palettes: written here from the same colours
set -euo pipefail
cd "$(dirname "$0")"
im=/usr/bin/convert id=/usr/bin/identify
src=$(mktemp --suffix=.ppm)
trap 'rm -f "$src"' EXIT

# 256 distinct colours, as plain PPM text.
{
  echo "P3 16 16 255"
  for i in $(seq 0 255); do echo "$(( (i * 37) % 256 )) $(( (i * 91 + 17) % 256 )) $(( 255 - i ))"; done
} >"$src"

"$im" "$src" -type Palette PNG8:indexed.png
"$im" "$src" -type Palette BMP3:indexed.bmp
"$im" "$src" -colors 16 small.gif
"$im" "$src" -type Palette indexed.pcx
"$im" "$src" -define png:color-type=2 truecolour.png

# The colour table as identify reads it, padded with black to 256 colours.
expected() {
  "$id" -verbose "$1" | awk '/^  Colormap:/{on=1; next} on && /^ *[0-9]+: *\(/{
      gsub(/[(),]/, " "); print $2, $3, $4; next} {on=0}' |
    python3 -c '
import sys
rgb = bytearray()
for line in sys.stdin:
    rgb += bytes(int(float(v)) for v in line.split()[:3])
sys.stdout.buffer.write(bytes(rgb) + bytes(768 - len(rgb)))' >"$2"
  [ "$(stat -c %s "$2")" = 768 ] || { echo "no colour table read from $1" >&2; exit 1; }
}
expected indexed.png indexed.png.act
expected indexed.bmp indexed.bmp.act
expected small.gif small.gif.act
expected indexed.pcx indexed.pcx.act

# Text and RIFF palettes of the first 20 colours of the picture.
colours=$(sed -n '2,21p' "$src")
{ printf 'JASC-PAL\r\n0100\r\n20\r\n'; echo "$colours" | sed 's/$/\r/'; } >jasc.pal
{ printf 'GIMP Palette\nName: fixture\nColumns: 4\n#\n'; echo "$colours" | awk '{printf "%3d %3d %3d\tcolour %d\n", $1, $2, $3, NR}'; } >gimp.gpl
echo "$colours" | python3 -c '
import struct, sys
entries = b"".join(bytes(map(int, l.split())) + b"\0" for l in sys.stdin if l.strip())
data = struct.pack("<HH", 0x300, len(entries) // 4) + entries
chunk = b"data" + struct.pack("<I", len(data)) + data
sys.stdout.buffer.write(b"RIFF" + struct.pack("<I", 4 + len(chunk)) + b"PAL " + chunk)' >riff.pal
echo "$colours" | python3 -c '
import sys
rgb = b"".join(bytes(map(int, l.split())) for l in sys.stdin if l.strip())
sys.stdout.buffer.write(rgb + bytes(768 - len(rgb)))' >first20.act
# A character sprite for drawing in every palette: 37 x 23 (odd, so that rows
# are padded and bits packed), a figure of 40 colours on a background of one.
# Each image as ImageMagick decodes it back to colours (PPM) is the witness:
# the decoder's indices looked up in the file's colour table as identify
# reads it (.act) must give these colours, pixel for pixel.
sprite=$(mktemp --suffix=.ppm)
trap 'rm -f "$src" "$sprite"' EXIT
python3 -c '
w, h = 37, 23
print("P3", w, h, 255)
for y in range(h):
    for x in range(w):
        inside = (x - 18) ** 2 / 14 ** 2 + (y - 11) ** 2 / 10 ** 2 <= 1
        k = (x // 3 + y // 4 * 5) % 40 if inside else 40
        print((k * 53) % 256, (k * 29 + 90) % 256, 255 - k * 6 if inside else 0)
' >"$sprite"
"$im" "$sprite" -type Palette PNG8:sprite.png
"$im" "$sprite" -type Palette -interlace PNG PNG8:sprite-interlaced.png
"$im" "$sprite" -colors 16 -type Palette -define png:bit-depth=4 -define png:color-type=3 sprite-16.png
"$im" "$sprite" -colors 2 -type Palette -define png:bit-depth=2 -define png:color-type=3 sprite-2.png
"$im" "$sprite" -type Palette -compress none BMP3:sprite.bmp
"$im" "$sprite" -colors 16 -type Palette -compress none BMP3:sprite-16.bmp
"$im" "$sprite" -type Palette -compress RLE BMP3:sprite-rle.bmp
"$im" "$sprite" sprite.gif
"$im" "$sprite" -interlace GIF sprite-interlaced.gif
"$im" "$sprite" -type Palette sprite.pcx
"$im" "$sprite" -define png:color-type=2 sprite-truecolour.png
for f in sprite.png sprite-interlaced.png sprite-16.png sprite-2.png sprite.bmp sprite-16.bmp sprite-rle.bmp \
    sprite.gif sprite-interlaced.gif sprite.pcx; do
  "$im" "$f" -compress none ppm:- | tr -s ' \n' '  ' >"$f.ppm"
  expected "$f" "$f.act"
done
# Files written byte by byte from the formats' documentation, one branch of
# the readers each (write_by_hand.py says which); ImageMagick's decoding is
# kept as the witness once it is shown to be the picture the bytes mean.
scratch=$(mktemp -d)
trap 'rm -rf "$src" "$sprite" "$scratch"' EXIT
/usr/bin/python3 write_by_hand.py . "$scratch"
for intended in "$scratch"/*.intended.ppm; do
  f=$(basename "$intended" .intended.ppm)
  "$im" "$f" -compress none ppm:- | tr -s ' \n' '  ' >"$f.ppm"
  expected "$f" "$f.act"
  python3 - "$f.ppm" "$intended" <<'PY' || { echo "ImageMagick does not read $f as it was meant" >&2; exit 1; }
import sys
a, b = (open(p).read().split() for p in sys.argv[1:])
sys.exit(0 if list(map(int, a[1:])) == list(map(int, b[1:])) else 1)
PY
done
# A photo-like image: far more colours than a palette holds.
python3 -c '
print("P3 30 20 255")
for i in range(600): print(i % 256, i // 256 * 90, (i * 7) % 256)
' | "$im" ppm:- -define png:color-type=2 many-colours.png
# A photo saved as JPEG, by stb's writer (Debian's libstb-dev): a file that
# holds no palette.
cat >"$scratch/jpeg.c" <<'C'
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include "stb_image_write.h"
int main(void) {
  unsigned char px[32 * 32 * 3];
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      unsigned char* p = px + 3 * (y * 32 + x);
      p[0] = x * 8, p[1] = y * 8, p[2] = (x ^ y) * 8;
    }
  return !stbi_write_jpg("rose.jpg", 32, 32, 3, px, 90);
}
C
cc -I/usr/include/stb "$scratch/jpeg.c" -o "$scratch/jpeg" -lm && "$scratch/jpeg"
echo "fixtures written in $(pwd)"
