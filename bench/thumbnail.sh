#!/usr/bin/env bash
# How long a file manager waits for the thumbnail of a texture: a 4096 x
# 4096 DDS file written by build/tovrel (the picture of bench_lib.sh,
# $BENCH_PICTURE chooses another), thumbnailed at 256 by the thumbnailer
# program file managers run (build/tovrel-thumbnailer) and, for comparison,
# by `tovrel --thumbnail`, run after run. Then the worst file the reader
# takes: 16384 x 16384 DXT1 without mips (random blocks), at 256.
# Prints median wall times (to the microsecond, from bash's clock) and peak
# memory (/usr/bin/time). Goals: at most 15 ms for the 4096 file; under 1 s
# and 128 MB for any file.
#   bash bench/thumbnail.sh [runs] [compression]
# compression: auto (default), dxt1, dxt5, bc7 or none.
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/bench_lib.sh
runs=${1:-9}
compression=${2:-auto}
bench_setup
cmake --build build -j2 --target tovrel-thumbnailer >/dev/null
./build/tovrel -i "$input" -o "$work/tovrel" -q --dds-compression="$compression"
dds="$work/tovrel/in.dds"
[ -f "$dds" ] || { echo "build/tovrel wrote no DDS file" >&2; exit 1; }
echo "input: $(stat -c %s "$dds") bytes, $(bench_mip_levels "$dds") levels, compression $compression"

# Milliseconds of each run of "$@", one per line.
wall_ms() {
  local start end
  for ((run = 1; run <= runs; run++)); do
    start=$EPOCHREALTIME
    "$@" >/dev/null
    end=$EPOCHREALTIME
    awk -v s="$start" -v e="$end" 'BEGIN {printf "%.2f\n", (e - s) * 1000}'
  done
}
peak_kb() { bench_measure "$@" | awk '{print $3}'; }

report() {  # $1: name, then the command
  local name=$1
  shift
  local median
  median=$(wall_ms "$@" | bench_median)
  [ -s "$work/thumb.png" ] || { echo "$name wrote no thumbnail" >&2; exit 1; }
  printf '%-26s median of %d runs: wall %.2f ms, peak memory %d KiB\n' "$name" "$runs" "$median" "$(peak_kb "$@")"
}

report "tovrel-thumbnailer" ./build/tovrel-thumbnailer "$dds" "$work/thumb.png" 256
file "$work/thumb.png" | sed 's|.*: |thumbnail: |'
rm -f "$work/thumb.png"
report "tovrel --thumbnail" ./build/tovrel --thumbnail "$dds" "$work/thumb.png" 256

# 16384 x 16384 DXT1, one level: the header, then 128 MiB of random blocks.
giant="$work/giant.dds"
python3 - "$giant" <<'PYTHON'
import struct, sys
width = height = 16384
header = bytearray(128)
header[0:4] = b"DDS "
struct.pack_into("<7I", header, 4, 124, 0x81007, height, width, width * height // 2, 0, 1)
struct.pack_into("<2I4s", header, 76, 32, 0x4, b"DXT1")
struct.pack_into("<I", header, 108, 0x1000)
with open(sys.argv[1], "wb") as out:
    out.write(header)
PYTHON
head -c $((16384 * 16384 / 2)) /dev/urandom >>"$giant"
rm -f "$work/thumb.png"
runs=3
report "16384 x 16384, no mips" ./build/tovrel-thumbnailer "$giant" "$work/thumb.png" 256
