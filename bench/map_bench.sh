#!/bin/sh
# mavo-chart map on a photograph of at least 100 megapixels, against the floor (libvips reading the
# same PNG and writing a TIFF with no work between) and against the straightforward search of all
# 1000 rows per pixel; peak RSS by /usr/bin/time -v; the set-up before the first pixel (a map of a
# 16 x 16 image); and profile on a line of 1000 samples. Not run by ctest: it takes minutes.
#
#   bench/map_bench.sh BUILD_DIR [WIDTH HEIGHT]      (default 10000 x 10000; files in $TMPDIR)
#
# With `photo`, a realistic photograph instead: a simulated thin section of 25 megapixels
# (tools/thin_section: 3000 grains, camera noise of sigma = 6 levels, a vignette of 0.15, an 8-bit
# JPEG at quality 90, some two million distinct colours) and its open field. Three rounds, each
# running every command once in turn; the median wall clock of each, and its ratio to the floor
# of libvips reading the photograph and writing a 1-band float TIFF; and the peer, the same
# answers from a numpy/scipy KD-tree (bench/kdtree_peer.py), and how many times the map's time it takes.
# Last, a photograph of the same size and quality in one colour, against its own floor: the map's
# work apart from searching colours (one colour is searched once).
#
#   bench/map_bench.sh BUILD_DIR photo
set -eu
build=${1:?give the build tree, as in bench/map_bench.sh build}
if [ "${2:-}" = photo ]; then
    chart=$build/bin/mavo-chart
    scratch=${TMPDIR:-/tmp}/mavo_map_bench
    . "$(dirname "$0")/rounds.sh"
    mkdir -p "$scratch"
    photo=$scratch/section_5000x5000.jpg
    open=$scratch/open_5000x5000.jpg
    [ -s "$photo" ] && [ -s "$open" ] ||
        "$build/tools/thin_section/thin_section" --size 5000x5000 --grains 3000 --illuminant d65 \
            --noise 6 --vignette 0.15 --quality 90 --photo "$photo" --open "$open"
    # The same size in one colour: every pixel's work without the search of new colours.
    plain=$scratch/one_colour_5000x5000.jpg
    if [ ! -s "$plain" ]; then
        vips black "$scratch/black.v" 5000 5000 --bands 3
        vips linear "$scratch/black.v" "$scratch/grain.v" 1 "180 120 90"
        vips cast "$scratch/grain.v" "$scratch/grain8.v" uchar
        vips jpegsave "$scratch/grain8.v" "$plain" --Q 90
        rm -f "$scratch/black.v" "$scratch/grain.v" "$scratch/grain8.v"
    fi
    # One band of float from three: the luminance, as libvips' recomb makes it.
    printf '3 1\n0.2126 0.7152 0.0722\n' >"$scratch/luminance.mat"
    # The open field's level at the centre, for the map without --flat (its estimate from the
    # photograph itself would read the JPEG twice).
    white=$(vips getpoint "$open" 2500 2500 | tr ' ' ',' | sed 's/,$//')
    # The peer: the same photograph answered by a numpy/scipy KD-tree of the chart's rows.
    peer=$(dirname "$0")/kdtree_peer.py
    rows=$scratch/rows_d65.csv
    "$chart" --illuminant d65 --colours srgb --output "$rows"
    set -- \
        "floor: vips reads the JPEG, writes a 1-band float TIFF" \
        "vips recomb $photo $scratch/floor.tif $scratch/luminance.mat" \
        "floor with the open field: vips divides the two JPEGs, writes a float TIFF" \
        "vips divide $photo $open $scratch/floor_divide.tif" \
        "map (--white $white), to float TIFF" \
        "$chart map $photo --white $white --illuminant d65 --output $scratch/map.tif" \
        "map --flat, to float TIFF" \
        "$chart map $photo --flat $open --illuminant d65 --output $scratch/map_flat.tif" \
        "peer: numpy/scipy KD-tree (the open field's levels), to float TIFF" \
        "/usr/bin/python3 $peer $photo $white $rows $scratch/peer.tif" \
        "peer with the open field: numpy/scipy KD-tree, to float TIFF" \
        "/usr/bin/python3 $peer $photo $open $rows $scratch/peer_flat.tif" \
        "floor of one colour: vips reads the JPEG of one colour, writes a 1-band float TIFF" \
        "vips recomb $plain $scratch/floor_one.tif $scratch/luminance.mat" \
        "map of one colour, to float TIFF" \
        "$chart map $plain --white $white --illuminant d65 --output $scratch/map_one.tif"
    runRounds photo "$@"
    # The maps with --flat against the division, the one colour's against its own floor, the rest
    # against the floor.
    baseOf() {
        case $1 in
            3 | 5) echo 1 ;;
            7) echo 6 ;;
            *) echo 0 ;;
        esac
    }
    printRounds photo time "$@"
    for pair in "2 4" "3 5"; do
        set -- $pair
        printf 'the peer takes %.1fx the map%s\n' "$(awk -v a="$(median "$scratch/photo_times_$2")" \
            -v b="$(median "$scratch/photo_times_$1")" 'BEGIN { print a / b }')" \
            "$([ "$1" -eq 3 ] && echo ' with --flat')"
    done
    grep "distinct colours" "$scratch/photo_out_2.txt" "$scratch/photo_out_3.txt" | sed 's/.*out_2.txt:/map: /; s/.*out_3.txt:/map --flat: /'
    exit 0
fi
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
