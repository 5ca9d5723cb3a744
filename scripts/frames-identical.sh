#!/usr/bin/env bash
# Proves a change leaves the effect's frames exactly as they were. The first run with a
# folder that does not exist yet renders the reference frames into it with the given program
# (build the program from the commit before the change, and keep the folder outside the
# repository); every later run renders the same set with the given program and compares each
# frame with its reference: the same file, or the same pixels (and a PNG's same metadata).
#
#   bash scripts/frames-identical.sh REFERENCE_DIR [PLINKET]
#
# PLINKET defaults to build/release/plinket. The set covers every depth, both qualities, both
# render paths, a region, reduced resolutions, non-square pixels, a keyframed point light and
# the composition's lights. Exit status 0 when every frame is identical.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
reference=${1:?usage: frames-identical.sh REFERENCE_DIR [PLINKET]}
plinket=${2:-$root/build/release/plinket}
# The inputs are kept beside the reference folder, at the same path for every run, because the
# frames' files record the command line (the inputs' paths among it) and would differ by that
# alone: the composition's lights, and a 3840 x 2160 layer, so the set covers a frame larger
# than the test card.
inputs=${reference%/}.inputs
mkdir -p "$inputs"
lights=$inputs/lights.json
[[ -f $lights ]] || cp "$root/examples/lights.json" "$lights"
uhd=$inputs/uhd.png
[[ -f $uhd ]] || oiiotool --pattern fill:topleft=0.9,0.2,0.1:topright=0.1,0.8,0.3:bottomleft=0.2,0.3,0.9:bottomright=1,1,0.5 \
  3840x2160 3 --pattern checker:width=64:height=64:color1=0.1,0.1,0.1:color2=0.9,0.9,0.9 3840x2160 3 \
  --mul -d uint8 -o "$uhd"

# One case a line: its name, then the options of `plinket render`. Floats go to TIFF, which
# keeps them as they are; 8 and 16 bits to PNG, whose 16-bit mapping loses no value.
# clang-format off
cases=(
  "d8-high-smart      --depth 8 --quality high --render smart --frames 20-22"
  "d8-draft-classic   --depth 8 --quality draft --render classic --frames 20-22"
  "d16-high-classic   --depth 16 --quality high --render classic --frames 20-22"
  "d16-draft-smart    --depth 16 --quality draft --render smart --frames 20-22"
  "d32-high-smart     --depth 32 --quality high --render smart --frames 20-22 -o %s.tif"
  "d32-draft-classic  --depth 32 --quality draft --render classic --frames 20-22 -o %s.tif"
  "d8-region          --depth 8 --region 100,50,320,180 --frames 20-21"
  "d32-region-draft   --depth 32 --quality draft --region 601,333,211,97 --frames 20-21 -o %s.tif"
  "d16-half           --depth 16 --resolution half --frames 20-21"
  "d8-third-classic   --depth 8 --resolution third --render classic --frames 20-21"
  "d32-quarter-region --depth 32 --resolution quarter --region 10,10,150,80 --frames 20-21 -o %s.tif"
  "d8-par2            --depth 8 --par 2 --frames 20-21"
  "d16-par-classic    --depth 16 --par 10/11 --render classic --frames 20-21"
  "d8-point-light     --depth 8 --set Light\ Type=Point\ Light --key Light\ Position=0:100,200,1:900,300 --frames 20-22"
  "d8-scene           --depth 8 --set Using=AE\ Lights --lights $lights --frames 20-22"
  "d16-scene-classic  --depth 16 --set Using=AE\ Lights --lights $lights --render classic --frames 20-21"
  "d32-scene-region   --depth 32 --set Using=AE\ Lights --lights $lights --region 200,100,500,300 --frames 20-21 -o %s.tif"
  "d8-shading         --depth 8 --set Diffuse=60 --set Metal=20 --set Roughness=0.2 --set Drip\ Rate=3 --frames 40-41"
  "d8-heavy-rain      --depth 8 --quality draft --set Drip\ Rate=5 --set Longevity\ \(sec\)=3 --frames 60-61"
  "d32-heavy-rain     --depth 32 --quality high --render classic --set Drip\ Rate=5 --set Longevity\ \(sec\)=3 --frame 60 -o %s.tif"
  "d8-half-par2       --depth 8 --resolution half --par 2 --frames 20-21"
  "d16-half-par2-draft --depth 16 --quality draft --resolution half --par 2 --render classic --frame 20"
  "d8-copy            --depth 8 --set Longevity\ \(sec\)=0 --frame 20"
  "d8-4k-draft        $uhd --depth 8 --quality draft --frames 20-21"
  "d16-4k-high        $uhd --depth 16 --quality high --frame 20"
  "d8-4k-copy         $uhd --depth 8 --quality draft --set Longevity\ \(sec\)=0 --frame 20"
  "d8-4k-one-thread   $uhd --depth 8 --quality draft --threads 1 --frames-at-once 1 --frame 20"
)
# clang-format on

render_all() {
  local into=$1
  mkdir -p "$into"
  for entry in "${cases[@]}"; do
    local name=${entry%% *}
    local options
    eval "options=(${entry#* })"
    local pattern="$into/$name/f_%04d.png"
    local i
    for i in "${!options[@]}"; do
      if [[ ${options[$i]} == "%s.tif" ]]; then
        options[$i]="$into/$name/f_%04d.tif"
        pattern=""
      fi
    done
    mkdir -p "$into/$name"
    if [[ -n $pattern ]]; then
      options+=(-o "$pattern")
    fi
    "$plinket" render --quiet "${options[@]}"
  done
}

if [[ ! -d $reference ]]; then
  render_all "$reference"
  echo "reference frames written to $reference ($(find "$reference" -type f | wc -l) files)"
  exit 0
fi

# A TIFF file carries the time it was written, and a PNG file's compressed rows depend on the
# writer's filter and level, so frames that are not the same file are compared by their pixels
# (every channel of every pixel exactly equal), and a PNG frame also by its header and metadata.
same_frame() {
  cmp -s "$1" "$2" && return 0
  idiff -fail 0 -failpercent 0 -warn 0 "$1" "$2" >/dev/null 2>&1 || return 1
  [[ $1 == *.tif ]] && return 0
  [[ "$(iinfo -v "$1" | sed 1s/^.*://)" == "$(iinfo -v "$2" | sed 1s/^.*://)" ]]
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
render_all "$scratch"
differ=0
count=0
while IFS= read -r file; do
  count=$((count + 1))
  if ! same_frame "$reference/$file" "$scratch/$file"; then
    echo "differs: $file"
    differ=$((differ + 1))
  fi
done < <(cd "$reference" && find . -type f | sort)
if [[ $(cd "$scratch" && find . -type f | wc -l) -ne $count ]]; then
  echo "the set of frames differs from the reference's"
  differ=$((differ + 1))
fi
if [[ $differ -ne 0 ]]; then
  echo "$differ of $count frames differ from $reference"
  exit 1
fi
echo "all $count frames identical to $reference (pixel for pixel, PNG metadata too)"
