#!/usr/bin/env bash
# The maps of a material against nvcompress (libnvtt-bin) and ImageMagick:
#  1. normal map: mean angle error at levels 0, 2 and 4 of tovrel's
#     --texture-type=normal (BC5, and DXT1 as a colour map for comparison)
#     against `nvcompress -normal -bc5`, on a normal map made from the wood
#     texture of gnome-backgrounds (its grey values as heights);
#  2. single channel: PSNR of tovrel's --texture-type=single (BC4, and the
#     DXT1 of a colour map) against `nvcompress -bc4`, which compresses the
#     alpha channel: it is given the map as alpha; a photograph's luminance
#     and the wood's;
#  3. sRGB: level 1 of one-pixel black and white stripes with and without
#     --srgb (linear-light mean 186-190, stored-value mean 127-128);
#  4. coverage: a sieve-like cut-out (scattered dots) with and without
#     --keep-coverage=128, the share of pixels at alpha 128 or more per level;
#  5. speed (with RUNS > 0, default 5): a 4096 x 4096 normal map at AUTO
#     (BC5) against ImageMagick's default conversion of the same file,
#     through bench/compare.sh.
#   bash bench/materials.sh [runs]
# bench/setup.sh installs nvcompress, ImageMagick and the wallpapers.
set -euo pipefail
cd "$(dirname "$0")/.."
runs="${1:-5}"
# Slope of the heights: 2 gives a normal map on which nvcompress's BC5 is
# off by about half a degree, as on the normal maps tools usually make.
strength="${STRENGTH:-2}"
command -v convert >/dev/null || { echo "ImageMagick 'convert' is needed (bench/setup.sh)" >&2; exit 1; }
wood=/usr/share/backgrounds/gnome/wood-l.webp
photo=/usr/share/wallpapers/BytheWater/contents/images/2560x1600.jpg
[ -f "$wood" ] || { echo "$wood is missing (package gnome-backgrounds, bench/setup.sh)" >&2; exit 1; }
work="$(mktemp -d /tmp/tovrel-materials-XXXXXX)"
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime" XDG_CONFIG_HOME="$work/config"
mkdir -m 700 "$XDG_RUNTIME_DIR" "$XDG_CONFIG_HOME"
cmake -S . -B build -DTOVREL_BENCH=ON >/dev/null
cmake --build build -j2 --target tovrel material_quality >/dev/null
nv=""
command -v nvcompress >/dev/null && nv=nvcompress || echo "nvcompress not installed: no nvcompress rows" >&2

tovrel() {  # picture, output name, options...
  local picture="$1" name="$2"
  shift 2
  mkdir -p "$work/out-$name"
  ./build/tovrel -q -i "$picture" -o "$work/out-$name" "$@" >/dev/null
  mv "$work/out-$name/$(basename "${picture%.png}").dds" "$work/$name.dds"
}

echo "== normal map (wood 2048, heights from its grey values, slope x $strength)"
convert "$wood" -resize 2048x2048 -depth 8 "$work/wood.png"
./build/material_quality normalmap "$work/wood.png" "$work/normal.png" "$strength"
tovrel "$work/normal.png" tovrel-normal --texture-type=normal
tovrel "$work/normal.png" tovrel-normal-bc7 --texture-type=normal --dds-compression=bc7
tovrel "$work/normal.png" tovrel-colour --dds-compression=dxt1
files=(tovrel-bc5="$work/tovrel-normal.dds" tovrel-bc7="$work/tovrel-normal-bc7.dds"
       "tovrel-colour-dxt1=$work/tovrel-colour.dds")
if [ -n "$nv" ]; then
  nvcompress -nocuda -normal -bc5 "$work/normal.png" "$work/nv-normal.dds" >/dev/null 2>&1
  files+=(nvcompress-bc5="$work/nv-normal.dds")
fi
./build/material_quality angle "$work/normal.png" "${files[@]}"

echo "== single channel (grey value)"
singles=("$work/wood.png")
if [ -f "$photo" ]; then
  convert "$photo" -gravity center -crop 2048x1024+0+0 +repage -depth 8 "$work/photo.png"
  singles+=("$work/photo.png")
fi
for picture in "${singles[@]}"; do
  name=$(basename "${picture%.png}")
  echo "-- $name"
  tovrel "$picture" "tovrel-$name-bc4" --texture-type=single
  tovrel "$picture" "tovrel-$name-dxt1" --texture-type=single --dds-compression=dxt1
  files=(tovrel-bc4="$work/tovrel-$name-bc4.dds" tovrel-single-dxt1="$work/tovrel-$name-dxt1.dds")
  if [ -n "$nv" ]; then
    # The grey value (as tovrel takes it) in every channel, alpha included.
    ./build/material_quality grey "$picture" "$work/$name-alpha.png"
    nvcompress -nocuda -bc4 "$work/$name-alpha.png" "$work/nv-$name.dds" >/dev/null 2>&1
    files+=(nvcompress-bc4="$work/nv-$name.dds")
  fi
  ./build/material_quality single "$picture" "${files[@]}"
done

echo "== sRGB: level 1 of one-pixel black and white stripes (mean of red)"
convert -size 2x256 xc:black -fill white -draw "line 1,0 1,255" -write mpr:pair +delete -size 256x256 tile:mpr:pair \
  -depth 8 "$work/stripes.png"
tovrel "$work/stripes.png" stripes --dds-compression=none
tovrel "$work/stripes.png" stripes-srgb --dds-compression=none --srgb
tovrel "$work/stripes.png" stripes-srgb-bc7 --dds-compression=bc7 --srgb
echo "without --srgb:       $(./build/material_quality stripes "$work/stripes.dds")"
echo "--srgb:               $(./build/material_quality stripes "$work/stripes-srgb.dds")"
echo "--srgb, BC7 (sRGB):   $(./build/material_quality stripes "$work/stripes-srgb-bc7.dds")"

echo "== coverage of a sieve-like cut-out (scattered soft-edged dots, a fifth at alpha 128 or more), DXT5"
convert -size 1024x1024 xc:'#50a028' \( -size 1024x1024 xc: -seed 1 +noise Random -channel G -separate \
  -threshold 75% -blur 0x0.7 \) -alpha off -compose copy_opacity -composite -define png:color-type=6 "$work/sieve.png"
tovrel "$work/sieve.png" sieve --dds-compression=dxt5
tovrel "$work/sieve.png" sieve-kept --dds-compression=dxt5 --keep-coverage=128
./build/material_quality coverage 128 tovrel="$work/sieve.dds" tovrel-keep-128="$work/sieve-kept.dds"

if [ "$runs" -gt 0 ]; then
  echo "== speed: 4096 x 4096 normal map at AUTO (BC5) against ImageMagick's default conversion"
  echo "   (the machine may be shared: the interleaved ratio is the figure that counts)"
  convert "$wood" -resize 4096x4096 -depth 8 "$work/wood4096.png"
  ./build/material_quality normalmap "$work/wood4096.png" "$work/normal4096.png" "$strength"
  TOVREL_OPTIONS="--texture-type=normal" bash bench/compare.sh "$runs" "$work/normal4096.png"
fi
