#!/bin/sh
# mavo-chart grains against mavo-chart map on the same photographs: a simulated stage series (four
# angles, 16-bit linear TIFFs through the Nikon camera, its open field) of WIDTH x HEIGHT pixels
# with a grain per 5000 pixels. The map writes the retardation and the extinction angle (what a
# series is mapped for); grains writes its table. Three rounds, each running both in turn; the
# median wall clock and processor time (user + system) of each and their ratios, and the peak
# RSS (/usr/bin/time). Not run by ctest.
#
#   bench/grains_bench.sh BUILD_DIR [WIDTH HEIGHT]   (default 3000 x 2000; files in $TMPDIR)
set -eu
build=${1:?give the build tree, as in bench/grains_bench.sh build}
width=${2:-3000}
height=${3:-2000}
chart=$build/bin/mavo-chart
here=$(cd "$(dirname "$0")" && pwd)
camera=$here/../data/cameras/nikon_d5100.csv
scratch=${TMPDIR:-/tmp}/mavo_grains_bench
mkdir -p "$scratch"
series=$scratch/s_${width}x${height}
[ -s "$series-67.5.tif" ] && [ -s "$series-open.tif" ] ||
    "$build/tools/thin_section/thin_section" --size "${width}x${height}" --seed 3 \
        --grains $((width * height / 5000)) --camera "$camera" --style raw --noise 2 --stage 0,22.5,45,67.5 \
        --photo "$series.tif" --open "$series-open.tif"
photos="$series-0.tif $series-22.5.tif $series-45.tif $series-67.5.tif --stage 0,22.5,45,67.5 --flat $series-open.tif --linear --camera $camera --illuminant a"
rm -f "$scratch"/times_* 
for round in 1 2 3; do
    for run in map grains; do
        if [ $run = map ]; then
            command="$chart map $photos --output $scratch/map.tif --extinction $scratch/ext.tif"
        else
            command="$chart grains $photos --output $scratch/grains.csv"
        fi
        /usr/bin/time -f "%e %U %S %M" -o "$scratch/time.txt" $command >/dev/null
        awk '{ print $1, $2 + $3, $4 }' "$scratch/time.txt" >>"$scratch/times_$run"
    done
done
median() { sort -n -k"$2" "$1" | sed -n 2p | cut -d' ' -f"$2"; }
echo "photographs: a stage series of 4 at ${width} x ${height}, 16-bit linear TIFF, and the open field"
echo
echo "| run | median wall clock (3 rounds) | median processor time | peak RSS |"
echo "| --- | ---: | ---: | ---: |"
for run in map grains; do
    echo "| $run | $(median "$scratch/times_$run" 1) s | $(median "$scratch/times_$run" 2) s | $(($(median "$scratch/times_$run" 3) / 1024)) MiB |"
done
awk -v mw="$(median "$scratch/times_map" 1)" -v gw="$(median "$scratch/times_grains" 1)" \
    -v mc="$(median "$scratch/times_map" 2)" -v gc="$(median "$scratch/times_grains" 2)" \
    'BEGIN { printf "\ngrains / map: wall clock %.2f, processor time %.2f\n", gw / mw, gc / mc }'
