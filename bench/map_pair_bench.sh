#!/bin/sh
# mavo-chart map of a photograph with its lambda-plate photograph and open field: each pixel a pair
# of colours, nearly all pairs distinct. Makes (once, in $TMPDIR/mavo_map_bench) a simulated thin
# section with thin_section (--noise 6 --vignette 0.15, JPEG quality 90) at WIDTHxHEIGHT, then runs
# the map three rounds, each round every binary once in turn; the median wall clock and peak RSS
# (/usr/bin/time) of each, against the floor of libvips reading the photograph and its open field
# and dividing them into a float TIFF. BEFORE, another mavo-chart binary (an earlier commit's), runs
# beside the build's, and both TIFFs must be identical. Not run by ctest: it takes minutes.
#
#   bench/map_pair_bench.sh BUILD_DIR [WIDTHxHEIGHT [BEFORE]]   (default 3000x3000)
set -eu
build=${1:?give the build tree, as in bench/map_pair_bench.sh build}
size=${2:-3000x3000}
before=${3:-}
scratch=${TMPDIR:-/tmp}/mavo_map_bench
. "$(dirname "$0")/rounds.sh"
mkdir -p "$scratch"
photo=$scratch/pair_${size}.jpg
plate=$scratch/pair_${size}_plate.jpg
open=$scratch/pair_${size}_open.jpg
[ -s "$photo" ] && [ -s "$plate" ] && [ -s "$open" ] ||
    "$build/tools/thin_section/thin_section" --size "$size" --grains 1000 --illuminant d65 \
        --noise 6 --vignette 0.15 --quality 90 --photo "$photo" --plate-photo "$plate" --open "$open"
map="map $photo --with-plate $plate --plate 530 --flat $open --illuminant d65"
set -- "floor: vips divide photograph open field" "vips divide $photo $open $scratch/pair_floor.tif" \
    "map with the plate" "$build/bin/mavo-chart $map --output $scratch/pair_map.tif"
[ -z "$before" ] || set -- "$@" "the same, BEFORE" "$before $map --output $scratch/pair_before.tif"
runRounds pair "$@"
[ -z "$before" ] || cmp -s "$scratch/pair_map.tif" "$scratch/pair_before.tif" ||
    { echo "the two binaries' TIFFs differ" >&2; exit 1; }
echo "photograph, plate and open field: $size 8-bit JPEGs; the ratio to the floor"
echo
baseOf() { echo 0; }
printRounds pair rss "$@"
grep "distinct" "$scratch/pair_out_1.txt"
