#!/bin/sh
# One run of mavo-chart map that writes the TIFF and the PNG together, against the two runs that
# write them one at a time: the photograph read and every pixel answered once instead of twice, at
# the cost of the layers' temporary file. Three rounds, each running every command once in turn;
# the median wall clock of each, the ratio of the run together to the two alone, and the peak RSS
# (/usr/bin/time). Not run by ctest.
#
#   bench/map_outputs_bench.sh BUILD_DIR [WIDTH HEIGHT]   (default 5000 x 5000; files in $TMPDIR)
set -eu
build=${1:?give the build tree, as in bench/map_outputs_bench.sh build}
width=${2:-5000}
height=${3:-5000}
chart=$build/bin/mavo-chart
scratch=${TMPDIR:-/tmp}/mavo_map_bench
. "$(dirname "$0")/rounds.sh"
mkdir -p "$scratch"
field=$scratch/field_${width}x${height}.png
[ -s "$field" ] || "$build/bench/bench_map_image" "$field" "$width" "$height"
map="$chart map $field --illuminant d65"
set -- \
    "TIFF alone" "$map --output $scratch/alone.tif" \
    "PNG alone" "$map --output $scratch/alone.png" \
    "TIFF and PNG together" "$map --output $scratch/both.tif --output $scratch/both.png"
runRounds outputs "$@"
cmp -s "$scratch/alone.tif" "$scratch/both.tif" && cmp -s "$scratch/alone.png" "$scratch/both.png" ||
    { echo "the files written together differ from those written alone" >&2; exit 1; }
echo "image: ${width} x ${height} 8-bit RGB PNG"
echo
echo "| run | median wall clock (3 rounds) | peak RSS |"
echo "| --- | ---: | ---: |"
i=0
while [ "$i" -lt "$runs" ]; do
    eval "label=\${$((2 * i + 1))}"
    echo "| $label | $(median "$scratch/outputs_times_$i") s | $(($(median "$scratch/outputs_rss_$i") / 1024)) MiB |"
    i=$((i + 1))
done
awk -v a="$(median "$scratch/outputs_times_0")" -v b="$(median "$scratch/outputs_times_1")" \
    -v c="$(median "$scratch/outputs_times_2")" \
    'BEGIN { printf "\ntogether / (TIFF alone + PNG alone): %.2f\n", c / (a + b) }'
