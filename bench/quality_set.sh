# The picture set of the quality benches (bench/quality.sh,
# bench/best_quality.sh, bench/bc7_best.sh): plasma and a gradient
# (ImageMagick), an icon atlas with soft-edged alpha, a painting with a
# soft-edged alpha mask, plasma at 80 % alpha, and, where the Debian
# packages are installed (bench/setup.sh), photographs (a forest path among
# them) and a painting from plasma-workspace-wallpapers and a wood texture
# from gnome-backgrounds.
# Source it from the repository root; make_set writes the set into
# "$work/set".

make_set() {
  local set="$work/set"
  mkdir -p "$set"
  convert -seed 1 -size 4096x4096 plasma:fractal -depth 8 "$set/plasma-4096.png"
  convert -size 2048x2048 gradient:'#102a60'-'#f0d090' \( -size 2048x2048 radial-gradient:'#ffffff'-'#606060' \) \
    -compose multiply -composite -depth 8 "$set/gradient-2048.png"
  # 64 icons of 128 x 128: discs, rounded squares and triangles in many
  # colours with anti-aliased edges on a transparent ground.
  local draw=() i x y colour
  for ((i = 0; i < 64; i++)); do
    x=$((i % 8 * 128)); y=$((i / 8 * 128))
    colour=$(printf '#%02x%02x%02x' $((i * 37 % 256)) $((i * 91 % 256)) $((255 - i * 53 % 256)))
    draw+=(-fill "$colour" -stroke '#202020' -strokewidth 3)
    case $((i % 3)) in
      0) draw+=(-draw "circle $((x + 64)),$((y + 64)) $((x + 64)),$((y + 14))") ;;
      1) draw+=(-draw "roundrectangle $((x + 14)),$((y + 14)) $((x + 113)),$((y + 113)) 20,20") ;;
      2) draw+=(-draw "polygon $((x + 64)),$((y + 10)) $((x + 118)),$((y + 116)) $((x + 10)),$((y + 116))") ;;
    esac
  done
  convert -size 1024x1024 xc:none "${draw[@]}" -depth 8 -define png:color-type=6 "$set/icons-1024.png"
  local walls=/usr/share/wallpapers photo painting
  photo="$walls/BytheWater/contents/images/2560x1600.jpg"
  painting="$walls/Autumn/contents/images/2560x1600.jpg"
  if [ -f "$photo" ]; then
    convert "$photo" -gravity center -crop 2048x1024+0+0 +repage -depth 8 "$set/photo-2048x1024.png"
    convert "$photo" -resize '1000x625!' -depth 8 "$set/photo-1000x625.png"
  else
    echo "plasma-workspace-wallpapers not installed: no photographs in the set" >&2
  fi
  local forest="$walls/Path/contents/images/2560x1600.jpg"
  if [ -f "$forest" ]; then
    convert "$forest" -gravity center -crop 2048x1024+0+0 +repage -depth 8 "$set/forest-2048x1024.png"
  fi
  if [ -f "$painting" ]; then
    convert "$painting" -gravity center -crop 2048x1024+0+0 +repage -depth 8 "$set/painting-2048x1024.png"
    # A leaf-like cut-out: an ellipse whose edge fades over some 60 pixels.
    convert "$painting" -gravity center -crop 1024x1024+0+0 +repage \
      \( -size 1024x1024 xc:black -fill white -draw "ellipse 512,512 420,260 0,360" -blur 0x24 \) \
      -alpha off -compose copy_opacity -composite -depth 8 -define png:color-type=6 "$set/softalpha-1024.png"
  fi
  convert -seed 1 -size 2048x2048 plasma:fractal -alpha set -channel A -evaluate set 80% +channel -depth 8 \
    -define png:color-type=6 "$set/plasma80-2048.png"
  if [ -f /usr/share/backgrounds/gnome/wood-l.webp ]; then
    convert /usr/share/backgrounds/gnome/wood-l.webp -resize 2048x2048 -depth 8 "$set/wood-2048.png"
  else
    echo "gnome-backgrounds not installed: no wood texture in the set" >&2
  fi
}
