#!/usr/bin/env bash
# Times konwpl-cli migrate on a whole KV720 folder against copying the same files with dd.
#
#   bench/folder.sh [BUILD_DIR]     (default: build/bench; build it as for run.sh)
#
# Environment: BENCH_DIR (default /tmp/konwpl-bench) holds the generated folder, 1 GiB, kept for
# the next run; RUNS (default 5) is the number of timed rounds.
#
# The folder is what a KV720 installation of some years looks like: 20 sales files of 46 MiB
# (FAKT2001.REK ... RACH2006.REK, FAKT_PRO.REK, RACH_PRO.REK) and 10 address files of about
# 10 MiB (ADRESY.REK, DOSTAWCY.REK, ADRESY01.REK ...), 30 files and 1 GiB in all, with Mazovia
# letters. Each round migrates it to WIN1250 into an empty folder (the plan, every file
# converted, the report) and copies each of its files into an empty folder with `dd bs=1M`, then
# `sync` of the copies and their folder (konwpl-cli puts every file on the disk before it ends,
# so the copy has to as well): reading and writing the folder is the limit no conversion can
# beat. Every command starts with its output removed and the disk synced, the folder in the page
# cache.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build/bench}
cli=$build/cli/konwpl-cli
gen=$build/bench/make_bench_data
work=${BENCH_DIR:-/tmp/konwpl-bench}
runs=${RUNS:-5}

for program in "$cli" "$gen"; do
    [ -x "$program" ] || { echo "folder.sh: $program is not built" >&2; exit 2; }
done

src=$work/folder
out=$work/folder-out
mkdir -p "$src"
trap 'rm -rf "$out"' EXIT

mib=$((1024 * 1024))
make_file() {  # kind name bytes
    local file=$src/$2
    if [ ! -f "$file" ] || [ "$(stat -c %s "$file")" -gt "$3" ] ||
        [ "$(stat -c %s "$file")" -lt $(($3 - 8192)) ]; then
        "$gen" "$1" "$file" "$3"
    fi
}
for year in 2001 2002 2003 2004 2005 2006; do
    for kind in FAKT PARA RACH; do
        make_file sales "$kind$year.REK" $((46 * mib))
    done
done
make_file sales FAKT_PRO.REK $((46 * mib))
make_file sales RACH_PRO.REK $((46 * mib))
# The address files fill the GiB: 1024 - 20 * 46 = 104 MiB in ten.
for name in ADRESY DOSTAWCY ADRESY01 ADRESY02 ADRESY03 ADRESY04 ADRESY05 ODBIORCY KLIENCI \
    DOSTAWCY2; do
    make_file adresy "$name.REK" $((104 * mib / 10))
done
sync

files=$(find "$src" -maxdepth 1 -type f | wc -l)
[ "$files" -eq 30 ] || { echo "folder.sh: $src holds $files files, not the 30 it makes" >&2; exit 2; }
bytes=$(du -cb "$src"/* | tail -1 | cut -f1)

# The wall-clock seconds of one command, its output folder empty and the disk quiet before it.
time_once() {  # command...
    rm -rf "$out"
    mkdir -p "$out"
    sync
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN { printf "%.3f\n", ns / 1e9 }'
}

migrate() {
    local status=0
    "$cli" migrate --to WIN1250 --dest "$out" "$src" || status=$?
    [ "$status" -eq 0 ] || { echo "folder.sh: migrate ended with $status" >&2; return 1; }
    # Every file converted, none copied or left: the timed run did the whole work.
    [ "$(find "$out" -maxdepth 1 -name '*.REK' | wc -l)" -eq "$files" ] ||
        { echo "folder.sh: migrate did not write every file" >&2; return 1; }
}

copy() {
    local file
    for file in "$src"/*; do
        dd if="$file" of="$out/$(basename "$file")" bs=1M status=none
    done
    sync "$out"/* "$out"
}

# The median, the lowest and the highest of a column of numbers.
stats() { sort -n | awk '{ v[NR] = $1 } END {
    printf "%.3f %.3f %.3f\n", (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, v[1], v[NR] }'; }

cat "$src"/* >/dev/null  # into the page cache
# Once untimed: a run that left a file (an ask row) would time less than the whole work.
rm -rf "$out"
mkdir -p "$out"
migrate >/dev/null || exit 1
# The plan of the folder on its own: reading stays bounded per file.
plan_s=$(time_once "$cli" plan --to WIN1250 --dest "$out" "$src")
cli_times=()
dd_times=()
for ((i = 0; i < runs; i++)); do
    cli_times+=("$(time_once migrate)")
    dd_times+=("$(time_once copy)")
done
read -r cli_med cli_lo cli_hi < <(printf '%s\n' "${cli_times[@]}" | stats)
read -r dd_med dd_lo dd_hi < <(printf '%s\n' "${dd_times[@]}" | stats)
ratio=$(awk -v a="$cli_med" -v b="$dd_med" 'BEGIN { printf "%.2f", a / b }')
verdict=MISSED
awk -v r="$ratio" 'BEGIN { exit !(r <= 1.5) }' && verdict=met

echo
echo "konwpl-cli migrate benchmark on $(nproc) cores: $runs rounds, medians of wall-clock seconds (lowest-highest)"
awk -v f="$files" -v b="$bytes" 'BEGIN { printf "folder of %d files, %.1f MiB, Mazovia to WIN1250, into an empty folder\n", f, b / 1048576 }'
printf '  %-40s %7s s\n' "konwpl-cli plan (the folder only read)" "$plan_s"
printf '  %-40s %7s s  (%s-%s)\n' "konwpl-cli migrate" "$cli_med" "$cli_lo" "$cli_hi"
printf '  %-40s %7s s  (%s-%s)\n' "dd bs=1M of each file + sync" "$dd_med" "$dd_lo" "$dd_hi"
printf '  %-40s %7s x  goal <= 1.5: %s\n' "ratio to dd + sync" "$ratio" "$verdict"
