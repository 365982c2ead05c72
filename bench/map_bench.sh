#!/bin/sh
# mavo-chart map on a photograph of at least 100 megapixels, against the floor (libvips reading the
# same PNG and writing a TIFF with no work between) and against the straightforward search of all
# 1000 rows per pixel; peak RSS by /usr/bin/time -v; the set-up before the first pixel (a map of a
# 16 x 16 image); and profile on a line of 1000 samples. Not run by ctest: it takes minutes.
#
#   bench/map_bench.sh BUILD_DIR [WIDTH HEIGHT]      (default 10000 x 10000; files in $TMPDIR)
set -eu
build=${1:?give the build tree, as in bench/map_bench.sh build}
width=${2:-10000}
height=${3:-10000}
chart=$build/bin/mavo-chart
scratch=${TMPDIR:-/tmp}/mavo_map_bench
mkdir -p "$scratch"
field=$scratch/field_${width}x${height}.png
open=$scratch/open_${width}x${height}.png
[ -s "$field" ] || "$build/bench/bench_map_image" "$field" "$width" "$height"
[ -s "$open" ] || "$build/bench/bench_map_image" "$open" "$width" "$height" open
"$build/bench/bench_map_image" "$scratch/tiny.png" 16 16

# Runs a command under /usr/bin/time -v; prints wall seconds and peak RSS in MiB.
measure() {
    label=$1
    shift
    /usr/bin/time -v "$@" >"$scratch/out.txt" 2>"$scratch/time.txt"
    wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$scratch/time.txt" |
           awk -F: '{ s = 0; for (i = 1; i <= NF; i++) s = s * 60 + $i; print s }')
    rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$scratch/time.txt")
    printf '| %s | %.2f s | %.0f MiB |\n' "$label" "$wall" "$((rss / 1024))"
}

echo "image: ${width} x ${height} 8-bit RGB PNG ($(( width * height * 3 / 1048576 )) MiB decoded)"
echo
echo "| run | wall clock | peak RSS |"
echo "| --- | ---: | ---: |"
measure "floor: vips copy field.png field.tif" vips copy "$field" "$scratch/floor.tif"
measure "floor: vips cast field.png to float TIFF (three bands)" \
    vips cast "$field" "$scratch/floor_float.tif[bigtiff]" float
measure "floor with the open field: vips divide field.png open.png" \
    vips divide "$field" "$open" "$scratch/floor_divide.tif"
measure "map, no --flat (any brightness), to float TIFF" \
    "$chart" map "$field" --illuminant d65 --output "$scratch/map.tif"
measure "map with --flat, to float TIFF" \
    "$chart" map "$field" --flat "$open" --illuminant d65 --output "$scratch/map_flat.tif"
measure "map with --flat, to false-colour PNG" \
    "$chart" map "$field" --flat "$open" --illuminant d65 --output "$scratch/map.png"
measure "set-up: map of a 16 x 16 image" \
    "$chart" map "$scratch/tiny.png" --flat "$scratch/tiny.png" --output "$scratch/tiny.tif"
measure "profile, a line of 1000 samples" \
    "$chart" profile "$field" --flat "$open" --illuminant d65 --from 0,0 --to 999,700
echo
"$build/bench/bench_map_search" "$field" 200000
