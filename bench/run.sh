#!/usr/bin/env bash
# Times konwpl-cli against the copy limit and against iconv, and measures its peak memory.
#
#   bench/run.sh [BUILD_DIR]        (default: build/bench; build it with CMAKE_BUILD_TYPE=Release
#                                    and KONWPL_BUILD_BENCH=ON)
#
# Environment: BENCH_DIR (default /tmp/konwpl-bench) holds the generated files, about 4.5 GiB;
# RUNS (default 9) is the number of timed runs of each command; MIB (default 256) the size of
# the timed files; BIG_MIB (default 1024) the size of the largest files whose peak memory is
# measured.
#
# Each file is converted by konwpl-cli and, in the same rounds, copied by `dd bs=1M` and by `cp`,
# each followed by `sync` of the copy (konwpl-cli puts its output on the disk before it ends, so
# the copies have to as well): reading and writing the file is the limit no converter can beat.
# The text file is also converted by `iconv -f cp852 -t cp1250`, the tool a user would pick
# instead, and konwpl-cli converts it the same way, so that the two outputs can be compared.
# The commands of a round run one after the other, each with its output removed and the disk
# synced before it starts; the source is in the page cache for all of them.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
cli=$build/cli/konwpl-cli
gen=$build/bench/make_bench_data
work=${BENCH_DIR:-/tmp/konwpl-bench}
runs=${RUNS:-9}
mib=${MIB:-256}
big=${BIG_MIB:-1024}

for program in "$cli" "$gen"; do
    [ -x "$program" ] || { echo "run.sh: $program is not built" >&2; exit 2; }
done
for program in /usr/bin/time iconv dd; do
    command -v "$program" >/dev/null || { echo "run.sh: $program is needed" >&2; exit 2; }
done

mkdir -p "$work/src" "$work/out"
trap 'rm -rf "$work/out"' EXIT
out=$work/out

make_data() {  # kind name mib
    local file=$work/src/$2
    local bytes=$(($3 * 1024 * 1024))
    if [ ! -f "$file" ] || [ "$(stat -c %s "$file")" -gt "$bytes" ] ||
        [ "$(stat -c %s "$file")" -lt $((bytes - 8192)) ]; then
        "$gen" "$1" "$file" "$bytes"
    fi
}

for size in 16 "$mib" "$big"; do
    make_data sales "FAKT_$size.REK" "$size"
    make_data adresy "ADRESY_$size.REK" "$size"
    make_data text852 "TEKST_$size.TXT" "$size"
done
sync

# One run of a command: its wall-clock seconds and its CPU seconds (user + system), the output
# removed and the disk quiet before it starts.
time_once() {  # output command...
    local output=$1
    shift
    rm -f "$output"
    sync
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f '%U %S' -o "$out/cpu" "$@" >/dev/null
    end=$(date +%s%N)
    awk -v ns=$((end - start)) '{ printf "%.3f %.2f\n", ns / 1e9, $1 + $2 }' "$out/cpu"
}

# The median, the lowest and the highest of a column of numbers.
stats() { sort -n | awk '{ v[NR] = $1 } END {
    printf "%.3f %.3f %.3f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, v[1], v[NR] }'; }

# Runs every command of a group once per round, in turn, RUNS rounds; then prints for each
# command its label, the median wall-clock seconds, the lowest and highest, and the median CPU
# seconds. The commands are shell text: a command's output file is the word after "of=" or ">".
declare -A wall cpu
measure() {  # name source label=output=command...
    local name=$1 source=$2
    shift 2
    cat "$source" >/dev/null  # into the page cache
    local entry label output command
    for ((i = 0; i < runs; i++)); do
        for entry in "$@"; do
            IFS='=' read -r label output command <<<"$entry"
            read -r w c < <(time_once "$output" sh -c "$command")
            wall[$name.$label]+="$w "
            cpu[$name.$label]+="$c "
        done
    done
}

row() {  # name label text
    local w c
    read -r w lo hi < <(tr ' ' '\n' <<<"${wall[$1.$2]}" | grep . | stats)
    read -r c _ _ < <(tr ' ' '\n' <<<"${cpu[$1.$2]}" | grep . | stats)
    printf '  %-40s %7s s  (%s-%s)  CPU %5.2f s\n' "$3" "$w" "$lo" "$hi" "$c"
}

median_of() { tr ' ' '\n' <<<"${wall[$1]}" | grep . | stats | cut -d' ' -f1; }

ratio() {  # label a b goal-or-empty
    local a b r
    a=$(median_of "$2")
    b=$(median_of "$3")
    r=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", a / b }')
    if [ -n "${4:-}" ]; then
        local verdict=MISSED
        awk -v r="$r" -v g="$4" 'BEGIN { exit !(r <= g) }' && verdict=met
        printf '  %-40s %7s x  goal <= %s: %s\n' "$1" "$r" "$4" "$verdict"
    else
        printf '  %-40s %7s x\n' "$1" "$r"
    fi
}

copies() {  # source output-prefix
    echo "dd=$2.dd=dd if='$1' of='$2.dd' bs=1M status=none && sync '$2.dd'"
    echo "cp=$2.cp=cp '$1' '$2.cp' && sync '$2.cp'"
}

sales=$work/src/FAKT_$mib.REK
adresy=$work/src/ADRESY_$mib.REK
text=$work/src/TEKST_$mib.TXT

mapfile -t copy_sales < <(copies "$sales" "$out/sales")
measure sales "$sales" "cli=$out/$(basename "$sales")=$cli -t tdSprzedaz -d '$out' '$sales'" \
    "${copy_sales[@]}"
mapfile -t copy_adresy < <(copies "$adresy" "$out/adresy")
measure adresy "$adresy" "cli=$out/$(basename "$adresy")=$cli -t tdAdresy -d '$out' '$adresy'" \
    "${copy_adresy[@]}"
mapfile -t copy_text < <(copies "$text" "$out/text")
measure text "$text" \
    "cli=$out/$(basename "$text")=$cli -t 21 -f CP-852 -o WIN1250 -d '$out' '$text'" \
    "${copy_text[@]}" \
    "iconv=$out/text.iconv=iconv -f cp852 -t cp1250 '$text' >'$out/text.iconv' && sync '$out/text.iconv'"

# Each timed conversion must have converted (a question answered No would time nothing).
for file in "$sales" "$adresy" "$text"; do
    [ -f "$out/$(basename "$file")" ] ||
        { echo "run.sh: konwpl-cli did not convert $file" >&2; exit 1; }
done

# The text holds no byte from 0x80 up but Polish letters, and its lines end in CR LF, so
# konwpl-cli must write exactly what iconv writes.
cmp -s "$out/$(basename "$text")" "$out/text.iconv" && same=yes || same=NO

# The peak resident set of konwpl-cli, in KiB, converting a file as it was timed; a run that
# converts nothing (a question answered No) would measure nothing, and stops the script.
peak() {  # file konwpl-cli-options...
    local file=$1
    shift
    rm -f "$out/$(basename "$file")"
    /usr/bin/time -o "$out/peak" -f %M "$cli" "$@" -d "$out" "$file" >/dev/null 2>&1 || true
    [ -f "$out/$(basename "$file")" ] ||
        { echo "run.sh: konwpl-cli $* did not convert $file" >&2; return 1; }
    rm -f "$out/$(basename "$file")"
    cat "$out/peak"
}

size_mib() { awk -v b="$(stat -c %s "$1")" 'BEGIN { printf "%.1f", b / 1048576 }'; }

echo
echo "konwpl-cli benchmark on $(nproc) cores: $runs rounds, medians of wall-clock seconds (lowest-highest), CPU user + system"
echo "sales file, $(size_mib "$sales") MiB ($(($(stat -c %s "$sales") / 4642)) records of 4642 bytes)"
row sales cli "konwpl-cli -t tdSprzedaz"
row sales dd "dd bs=1M + sync"
row sales cp "cp + sync"
ratio "ratio to dd + sync" sales.cli sales.dd 1.2
ratio "ratio to cp + sync" sales.cli sales.cp
echo "address file, $(size_mib "$adresy") MiB ($(($(stat -c %s "$adresy") / 557)) records of 557 bytes)"
row adresy cli "konwpl-cli -t tdAdresy"
row adresy dd "dd bs=1M + sync"
row adresy cp "cp + sync"
ratio "ratio to dd + sync" adresy.cli adresy.dd 1.2
ratio "ratio to cp + sync" adresy.cli adresy.cp
echo "text file, $(size_mib "$text") MiB (CP-852, CR LF)"
row text cli "konwpl-cli -t 21 -f CP-852 -o WIN1250"
row text dd "dd bs=1M + sync"
row text cp "cp + sync"
row text iconv "iconv -f cp852 -t cp1250 + sync"
ratio "ratio to dd + sync" text.cli text.dd 1.3
ratio "ratio to cp + sync" text.cli text.cp
ratio "ratio to iconv + sync" text.cli text.iconv 0.3
echo "  output the same as iconv's: $same"

echo "peak memory of konwpl-cli (maximum resident set, KiB) at 16 / $mib / $big MiB"
for kind in "FAKT REK -t tdSprzedaz" "ADRESY REK -t tdAdresy" "TEKST TXT -t 21 -f CP-852 -o WIN1250"; do
    read -r prefix ext options <<<"$kind"
    peaks=()
    for size in 16 "$mib" "$big"; do
        # shellcheck disable=SC2086  # the options are words
        value=$(peak "$work/src/${prefix}_$size.$ext" $options) || exit 1
        peaks+=("$value")
    done
    spread=$(printf '%s\n' "${peaks[@]}" | sort -n | awk 'NR == 1 { lo = $1 } { hi = $1 } END { print hi - lo }')
    verdict=MISSED
    [ "$spread" -le 1024 ] && verdict=met
    printf '  %-36s %8s %8s %8s   spread %5s   goal <= 1024: %s\n' "$options" "${peaks[@]}" \
        "$spread" "$verdict"
done
