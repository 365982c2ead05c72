# Sourced by the map benchmarks: commands run in rounds, and their medians.
#
# runRounds NAME LABEL COMMAND [LABEL COMMAND ...] runs three rounds, each running every COMMAND
# once in turn, its standard output and error in $scratch/NAME_out_I.txt, and appends each run's
# wall clock (s) and peak RSS (KiB, /usr/bin/time) to $scratch/NAME_times_I and $scratch/NAME_rss_I
# (I from 0, cleared first). median FILE gives the median of three.
runRounds() {
    name=$1
    shift
    runs=$(($# / 2))
    rm -f "$scratch/${name}"_times_* "$scratch/${name}"_rss_*
    for round in 1 2 3; do
        i=0
        while [ "$i" -lt "$runs" ]; do
            eval "command=\${$((2 * i + 2))}"
            /usr/bin/time -f "%e %M" -o "$scratch/time.txt" $command >"$scratch/${name}_out_$i.txt" 2>&1
            cut -d' ' -f1 "$scratch/time.txt" >>"$scratch/${name}_times_$i"
            cut -d' ' -f2 "$scratch/time.txt" >>"$scratch/${name}_rss_$i"
            i=$((i + 1))
        done
    done
}

median() { sort -n "$1" | sed -n 2p; }

# printRounds NAME COLUMNS LABEL COMMAND [LABEL COMMAND ...] prints the table of runRounds NAME's
# runs: each label, its median wall clock and the ratio to that of run $(baseOf I), a function the
# benchmark defines; with COLUMNS "rss" the median peak RSS too.
printRounds() {
    name=$1
    columns=$2
    shift 2
    if [ "$columns" = rss ]; then
        echo "| run | median wall clock (3 rounds) | ratio | peak RSS |"
        echo "| --- | ---: | ---: | ---: |"
    else
        echo "| run | median wall clock (3 rounds) | ratio |"
        echo "| --- | ---: | ---: |"
    fi
    i=0
    while [ "$i" -lt $(($# / 2)) ]; do
        eval "label=\${$((2 * i + 1))}"
        m=$(median "$scratch/${name}_times_$i")
        base=$(median "$scratch/${name}_times_$(baseOf "$i")")
        printf '| %s | %.2f s | %.1fx |' "$label" "$m" "$(awk -v a="$m" -v b="$base" 'BEGIN { print a / b }')"
        if [ "$columns" = rss ]; then
            printf ' %d MiB |' "$(($(median "$scratch/${name}_rss_$i") / 1024))"
        fi
        printf '\n'
        i=$((i + 1))
    done
}
