#!/bin/bash
# mavo-view's first answer against mavo-chart map's answer for the same pixel: from the start of
# the program to the window, and to the line of a click at the middle of the photograph, against
# mavo-chart map --crop X,Y,1,1 --output - of that pixel (the whole process), and the whole map to
# a TIFF. A JPEG, which mavo-view reads for the screen through libvips' shrink-on-load. Three
# rounds, the median of each; a private Xvfb without a window manager. Not run by ctest.
#
#   bench/viewer_bench.sh BUILD_DIR [WIDTH HEIGHT]   (default 5000 x 5000; files in $TMPDIR)
set -eu
build=${1:?give the build tree, as in bench/viewer_bench.sh build}
width=${2:-5000}
height=${3:-5000}
scratch=${TMPDIR:-/tmp}/mavo_viewer_bench
mkdir -p "$scratch"
png=$scratch/field_${width}x${height}.png
field=$scratch/field_${width}x${height}.jpg
[ -s "$png" ] || "$build/bench/bench_map_image" "$png" "$width" "$height"
[ -s "$field" ] || vips copy "$png" "$field[Q=92]"

exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
server=$!
read -r number <&3
export DISPLAY=:$number
trap 'kill "$server" 2>/dev/null' EXIT

now() { date +%s.%N; }
seconds() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f\n", b - a }'; }
median() { sort -n | sed -n 2p; }

: >"$scratch/window"; : >"$scratch/answer"; : >"$scratch/crop"; : >"$scratch/map"
for round in 1 2 3; do
    start=$(now)
    XFILESEARCHPATH=/nonexistent/%N "$build/bin/mavo-view" "$field" --illuminant d65 >"$scratch/told" &
    viewer=$!
    until window=$(xdotool search --onlyvisible --name '^mavo-view$' 2>/dev/null | head -1) && [ -n "$window" ]; do
        sleep 0.02
    done
    shown=$(now)
    # The photograph's area is the form's fourth child (status, panel, legend, photograph).
    form=$(xwininfo -children -id "$window" | awk '/^ +0x/ {print $1; exit}')
    area=$(xwininfo -children -id "$form" | awk '/^ +0x/ {print $1}' | sed -n 4p)
    read -r x y w h < <(xwininfo -id "$area" | awk '/Absolute upper-left X/ {x=$NF} /Absolute upper-left Y/ {y=$NF}
      /Width:/ {w=$NF} /Height:/ {h=$NF} END {print x, y, w, h}')
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    until grep -q '^pixel ' "$scratch/told"; do sleep 0.02; done
    answered=$(now)
    kill "$viewer"; wait "$viewer" 2>/dev/null || true
    seconds "$start" "$shown" >>"$scratch/window"
    seconds "$start" "$answered" >>"$scratch/answer"
    pixel=$(sed -n 's/^pixel \([0-9]*\),\([0-9]*\):.*/\1,\2/p' "$scratch/told")
    start=$(now)
    "$build/bin/mavo-chart" map "$field" --illuminant d65 --crop "$pixel,1,1" --output - >"$scratch/crop.csv"
    seconds "$start" "$(now)" >>"$scratch/crop"
    start=$(now)
    "$build/bin/mavo-chart" map "$field" --illuminant d65 --output "$scratch/map.tif" >/dev/null
    seconds "$start" "$(now)" >>"$scratch/map"
done
answer=$(median <"$scratch/answer")
crop=$(median <"$scratch/crop")
echo "image: ${width} x ${height} JPEG; the click at pixel $pixel"
echo
echo "| run | median wall clock (3 rounds) |"
echo "| --- | ---: |"
echo "| mavo-view: start to window | $(median <"$scratch/window") s |"
echo "| mavo-view: start to the click's line | $answer s |"
echo "| mavo-chart map --crop of that pixel | $crop s |"
echo "| mavo-chart map, the whole TIFF | $(median <"$scratch/map") s |"
awk -v a="$answer" -v c="$crop" 'BEGIN { printf "\nfirst answer / map crop: %.2f\n", a / c }'
