#!/bin/sh
# Writes the fuzz targets' seed inputs into DIR/<target>/: the pictures made
# by the image tests' own encoder (fuzz-seeds, built beside the targets) and
# texts of the forms each reader takes, good and bad.
# Usage: tests/fuzz/make-seeds.sh BUILD_DIR DIR
set -e
build="$1"
dir="$2"
[ -x "$build/fuzz-seeds" ] && [ -n "$dir" ] || { echo "usage: $0 BUILD_DIR DIR (with BUILD_DIR/fuzz-seeds built)" >&2; exit 2; }
rm -rf "$dir"
mkdir -p "$dir/fuzz-image" "$dir/fuzz-colour" "$dir/fuzz-range" "$dir/fuzz-tolerance" "$dir/fuzz-range-arguments" "$dir/fuzz-separate" \
  "$dir/fuzz-snapshot-arguments" "$dir/fuzz-viewer-arguments" "$dir/fuzz-classes"
"$build/fuzz-seeds" "$dir/fuzz-image"

# One seed a line; printf's escapes allowed.
seeds() {
  n=0
  while IFS= read -r line; do
    n=$((n + 1))
    printf "$line" > "$1/$n"
  done
}

seeds "$dir/fuzz-classes" <<'TEXTS'
units opencv\nred 170-8,80-255,60-255\nblue 95-130,70-255,40-255\n
# match\r\nunits degrees\r\n\r\n ball\t 340-20,50-100,25-100 \r\n
units opencv-full\nx 0-255,0-0,0-255
units degrees\nred\n
units\nred 1-2,3-4,5-6\n
red 1-2,3-4,5-6\n
units opencv\na 1-2,3-4,5-6\na 1-2,3-4,5-6\n
TEXTS

seeds "$dir/fuzz-colour" <<'TEXTS'
#2158a6
#F80
  #2158A6 
rgb(33, 88, 166)
RGB( 0 ,255,0 )
hsv(212.5, 80%%, 65%%)
HSV( 360 , 100%% , 0%%)
orange
RebeccaPurple
light blue
rgb(1.5, 2, 3)
hsv(10, 50, 50)
rgb(1, 2, 3) x
#12345g
red\033[2J
TEXTS

seeds "$dir/fuzz-range" <<'TEXTS'
340-20,50-100,25-100
0-360,0-100,0-100
 10.5 - 20.25 , 0-100 ,\t50-60
0-0,0-0,0-0
360-0,100-100,100-100
340-20,60-50,0-100
1-2,3-4
0.123456789-1,0-1,0-1
TEXTS

# Tolerance text, a line break, then picked colours as 3-byte RGB.
seeds "$dir/fuzz-tolerance" <<'TEXTS'
10,15,20\n\341\036\050\310\040\060
0,0,0\n\000\000\000
5.5, 10 ,0\n\377\000\000\000\377\000
360,100,100\n\200\200\200
12,20\n\001\002\003
TEXTS

# Picked colours, 5 bytes each: RGB, object pixels, background pixels.
seeds "$dir/fuzz-separate" <<'TEXTS'
\377\000\000\003\000\377\200\000\000\002
\377\000\000\001\000\377\377\000\001\000\377\200\000\000\004\000\377\000\002\001
\200\200\200\001\001\377\377\377\000\001
\377\000\020\005\000\377\020\000\005\000\000\377\377\000\007\377\000\200\000\001
TEXTS

# Command lines, one a line, '|' between the arguments.
arguments() {
  n=0
  while IFS= read -r line; do
    n=$((n + 1))
    printf '%s' "$line" | tr '|' '\000' > "$1/$n"
  done
}

arguments "$dir/fuzz-range-arguments" <<'TEXTS'
340-20,50-100,25-100|photo.png
340-20,50-100,25-100|photo.png|--mask-out|mask.png
--mask-out=mask.png|340-20,50-100,25-100|-
--opencv|340-20,50-100,25-100
--fit|photo.png|10,20| 30 , 40 , 5 |--tolerance|5,10,10
--fit|photo.png|1,2|--tolerance=0,0,0
--fit|photo.png|10,20,3|--not|30,40,5|50,60
--help
--version
--fit|--opencv|x
--tolerance=1,2,3|--mask-out
TEXTS

arguments "$dir/fuzz-snapshot-arguments" <<'TEXTS'
-o|out.png
--prism|--axes|--tilt|120|--turn=30|-o|-
--tree|--gamma|--wireframe|--mark|orange|--mark=#2158a6|--readout|400,300|-o|x.png
--image|photo.png|--range|340-20,50-100,25-100|--mask-out|m.png|--preview-out=p.png|-o|o.png
--outline|--no-text|--transparent|--crop|-o|o.png
--surface|--wireframe|-o|o.png
--image|photo.png|--classes-file|classes.txt|--range=0-30,0-100,0-100|-o|o.png
--tilt|181|-o|o.png
--help
TEXTS

arguments "$dir/fuzz-viewer-arguments" <<'TEXTS'
photo.png
photo.png|--range|340-20,50-100,25-100|--mask-out=m.png|--preview-out|p.png
--mark|orange|--mark=hsv(120, 50%, 80%)|-geometry|800x600+0+0|-display|:1
--outline|-|--range=0-360,0-100,0-100
a.png|b.png
photo.png|--classes-file=classes.txt|--classes-file|c.txt
--mark
TEXTS
