#!/usr/bin/env bash
# A folder in one run against the ways a user had before it:
#  1. 48 PNGs of 512 x 512 (fractal plasma, one seed each) converted by one
#     folder run (`tovrel -i folder -o out`) against 48 single runs one
#     after another, and against ImageMagick's `mogrify -format dds` on the
#     same files. Goals: at least 1.6 x faster than the single runs, at
#     least 8 x faster than mogrify.
#  2. Peak memory (/usr/bin/time -v) of the folder run against a single run
#     of its largest file. Goal: at most twice.
#  3. A tree of 2,000 PNGs of 64 x 64 (40 folders of 50) in one folder run,
#     its open file handles (/proc/PID/fd) and threads (/proc/PID/status)
#     counted every 20 ms while it runs. Goal: neither grows with the count.
# Prints the median wall time of each way (runs each, default 3), the
# ratios and the counts.
#   bash bench/folder.sh [runs]
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_lib.sh
runs=${1:-3}
command -v mogrify >/dev/null || { echo "ImageMagick 'mogrify' is needed (bash bench/setup.sh)" >&2; exit 1; }
bench_setup
tovrel=./build/tovrel

# ---- the pictures ----------------------------------------------------------
mkdir -p "$work/set" "$work/tree"
for ((i = 1; i <= 48; i++)); do
  convert -seed "$i" -size 512x512 plasma:fractal -depth 8 "$(printf '%s/set/plasma%02d.png' "$work" "$i")"
done
# 2,000 small pictures written directly (a convert process each would take
# longer than the run measured): RGB gradients that differ per file.
python3 - "$work/tree" <<'PYTHON'
import os, struct, sys, zlib
root = sys.argv[1]
def png(path, seed):
    rows = b"".join(b"\0" + bytes(v for x in range(64) for v in ((x * 4 + seed) % 256, (y * 4) % 256, seed % 256))
                    for y in range(64))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 64, 64, 8, 2, 0, 0, 0))
                + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
for folder in range(40):
    sub = os.path.join(root, "f%02d" % folder)
    os.makedirs(sub)
    for n in range(50):
        png(os.path.join(sub, "t%02d.png" % n), folder * 50 + n)
PYTHON

count_dds() { find "$1" -name '*.dds' | wc -l; }
fresh() { rm -rf "$work/out"; mkdir -p "$work/out"; }

# Wall seconds of one run of "$@" (from bash's clock).
wall_of() {
  local start end
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>&1
  end=$EPOCHREALTIME
  awk -v s="$start" -v e="$end" 'BEGIN {printf "%.3f\n", e - s}'
}
single_runs() {
  local file
  for file in "$work"/set/*.png; do "$tovrel" -i "$file" -o "$work/out" -q; done
}
magick_run() { mogrify -path "$work/out" -format dds "$work"/set/*.png; }

: >"$work/folder.s"; : >"$work/single.s"; : >"$work/magick.s"
for ((run = 1; run <= runs; run++)); do
  fresh; wall_of "$tovrel" -i "$work/set" -o "$work/out" -q >>"$work/folder.s"
  [ "$(count_dds "$work/out")" = 48 ] || { echo "the folder run wrote $(count_dds "$work/out") files, not 48" >&2; exit 1; }
  fresh; wall_of single_runs >>"$work/single.s"
  [ "$(count_dds "$work/out")" = 48 ] || { echo "the single runs wrote $(count_dds "$work/out") files" >&2; exit 1; }
  fresh; wall_of magick_run >>"$work/magick.s"
  [ "$(count_dds "$work/out")" = 48 ] || { echo "mogrify wrote $(count_dds "$work/out") files" >&2; exit 1; }
done
folder_s=$(bench_median <"$work/folder.s")
single_s=$(bench_median <"$work/single.s")
magick_s=$(bench_median <"$work/magick.s")
echo "48 PNGs of 512 x 512, median of $runs runs (wall seconds):"
printf '  folder run (tovrel -i folder):   %s   [%s]\n' "$folder_s" "$(tr '\n' ' ' <"$work/folder.s")"
printf '  48 single runs one by one:       %s   [%s]\n' "$single_s" "$(tr '\n' ' ' <"$work/single.s")"
printf '  mogrify -format dds:             %s   [%s]\n' "$magick_s" "$(tr '\n' ' ' <"$work/magick.s")"
awk -v f="$folder_s" -v s="$single_s" -v m="$magick_s" 'BEGIN {
  printf "  folder run against single runs:  %.2f x faster (goal >= 1.6)\n", s / f
  printf "  folder run against mogrify:      %.2f x faster (goal >= 8)\n", m / f }'

# ---- peak memory -----------------------------------------------------------
largest=$(ls -S "$work"/set/*.png | head -1)
fresh; folder_kb=$(bench_measure "$tovrel" -i "$work/set" -o "$work/out" -q | awk '{print $3}')
fresh; single_kb=$(bench_measure "$tovrel" -i "$largest" -o "$work/out" -q | awk '{print $3}')
echo "peak memory (maximum resident set):"
echo "  folder run of 48 files:          $folder_kb KiB"
echo "  single run of the largest file:  $single_kb KiB ($(basename "$largest"), $(stat -c %s "$largest") bytes)"
awk -v f="$folder_kb" -v s="$single_kb" 'BEGIN {printf "  ratio:                           %.2f (goal <= 2)\n", f / s}'

# ---- a tree of 2,000 files -------------------------------------------------
fresh
"$tovrel" -i "$work/tree" -o "$work/out" -q &
pid=$!
samples=0
: >"$work/counts"
while kill -0 "$pid" 2>/dev/null; do
  fds=$(ls "/proc/$pid/fd" 2>/dev/null | wc -l) || true
  threads=$(awk '/^Threads:/ {print $2}' "/proc/$pid/status" 2>/dev/null) || true
  written=$(count_dds "$work/out")
  [ -n "$threads" ] && [ "$fds" -gt 0 ] && echo "$written $fds $threads" >>"$work/counts" && samples=$((samples + 1))
  sleep 0.02
done
wait "$pid" || { echo "the tree run failed" >&2; exit 1; }
[ "$(count_dds "$work/out")" = 2000 ] || { echo "the tree run wrote $(count_dds "$work/out") files" >&2; exit 1; }
echo "tree of 2,000 PNGs of 64 x 64 in 40 folders, $samples samples while it ran:"
# The counts in the first and the last quarter of the files written.
awk '{ if ($1 < 500) { e++; if ($2 > ef) ef = $2; if ($3 > et) et = $3 }
       if ($1 >= 1500) { l++; if ($2 > lf) lf = $2; if ($3 > lt) lt = $3 }
       if (min == "" || $2 < min) min = $2; if ($2 > max) max = $2
       if (tmin == "" || $3 < tmin) tmin = $3; if ($3 > tmax) tmax = $3 }
  END { printf "  open file handles: %d to %d (most in the first 500 files: %d, in the last 500: %d)\n", min, max, ef, lf
        printf "  threads:           %d to %d (most in the first 500 files: %d, in the last 500: %d)\n", tmin, tmax, et, lt
        printf "  samples in the first 500 files: %d, in the last 500: %d\n", e, l }' "$work/counts"
