#!/bin/sh
# Peak memory of mavo-chart profile along the first and along the last row of a photograph of
# 49 megapixels (7000 x 7000), and of map --crop at its top and bottom: a line or a crop near the
# bottom must not hold the rows above it. Peak RSS by /usr/bin/time -v; the ratio last / first is
# the figure to watch (at most 1.5). Not run by ctest.
#
#   bench/profile_memory_bench.sh BUILD_DIR [SIDE]      (default 7000; files in $TMPDIR)
set -eu
build=${1:?give the build tree, as in bench/profile_memory_bench.sh build}
side=${2:-7000}
chart=$build/bin/mavo-chart
scratch=${TMPDIR:-/tmp}/mavo_map_bench
mkdir -p "$scratch"
field=$scratch/field_${side}x${side}.png
[ -s "$field" ] || "$build/bench/bench_map_image" "$field" "$side" "$side"
last=$((side - 1))

# Peak RSS in KiB of a command run under /usr/bin/time -v.
peak() {
    /usr/bin/time -v "$@" >"$scratch/out.txt" 2>"$scratch/time.txt"
    sed -n 's/.*Maximum resident set size (kbytes): //p' "$scratch/time.txt"
}

row() {
    peak "$chart" profile "$field" --illuminant d65 --from "0,$1" --to "999,$1"
}

crop() {
    peak "$chart" map "$field" --illuminant d65 --crop "0,$1,100,1" --output "$scratch/crop.csv"
}

echo "image: ${side} x ${side} 8-bit RGB PNG ($((side * side * 3 / 1048576)) MiB decoded)"
echo
echo "| run | first row | last row | last / first |"
echo "| --- | ---: | ---: | ---: |"
for what in row crop; do
    first=$($what 0)
    bottom=$($what "$last")
    awk -v w="$what" -v a="$first" -v b="$bottom" 'BEGIN {
        label = w == "row" ? "profile along a row of 1000 samples" : "map --crop of 100 x 1 pixels"
        printf "| %s | %.0f MiB | %.0f MiB | %.2f |\n", label, a / 1024, b / 1024, b / a }'
done
