#!/usr/bin/env bash
# The projects the editors save with the filter and controls away from their defaults, rendered
# headless as each editor renders them: Kdenlive's (rain.kdenlive) with kdenlive_render,
# Shotcut's (rain.mlt) with melt, Pitivi's (rain.xges) with ges-launch-1.0. Every frame must
# equal `plinket render` of the same picture with the same controls, to within one level (the
# straight-alpha round trip). With --without the filter is not installed, and each project
# must fail that check instead: melt drops a filter it cannot find and still exits 0, and
# ges-launch-1.0 waits forever for an element it cannot find, so each program runs under a time
# limit and only the frames count.
#
# The filter is found where the editors look (FREI0R_PATH if set, else ~/.frei0r-1/lib and the
# system's folders); each project runs with a HOME of its own, so GStreamer builds a fresh
# registry of its plug-ins.
#
# Usage: projects.sh [--without] PLINKET
set -euo pipefail
without=0
if [[ ${1:-} == --without ]]; then
  without=1
  shift
fi
plinket=$(realpath "$1")
fixtures=$(cd "$(dirname "${BASH_SOURCE[0]}")/fixtures" && pwd)
limit=120
frames=9

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
for program in kdenlive_render melt ges-launch-1.0 ffmpeg oiiotool; do
  command -v "$program" >/dev/null || fail "$program is not installed (scripts/install-deps.sh --tests installs it)"
done

# The picture every project shows for a second: a 320 x 180 test card.
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=320x180:rate=30 -frames:v 1 -pix_fmt rgba \
  "$work/card.png"
# The controls the three projects set, as plinket render takes them: Drip Rate 3, Longevity 2 s,
# Displacement 30, a point light at 30 %, 60 % of the frame, coloured 255,204,153, 50 high,
# Diffuse 30, Specular 40 (Roughness 0.05 in the MLT projects, whose numbers are the effect's
# own; Pitivi's go through GStreamer's 0..1).
controls=(--set "Drip Rate=3" --set "Longevity (sec)=2" --set "Displacement=30"
  --set "Light Type=Point Light" --set "Light Position=96,108" --set "Light Color=255,204,153"
  --set "Light Height=50" --set "Diffuse=30" --set "Specular=40")
"$plinket" render "$work/card.png" --frames 0-$((frames - 1)) --fps 30 -q "${controls[@]}" \
  --set "Roughness=0.05" -o "$work/mlt_%04d.png"
"$plinket" render "$work/card.png" --frames 0-$((frames - 1)) --fps 30 -q "${controls[@]}" \
  -o "$work/gst_%04d.png"

# Whether the frames DIR/out_NNNN.png equal the reference REF_NNNN.png; says which differs.
same_frames() {
  local dir=$1 ref=$2 f name
  for ((f = 0; f < frames; ++f)); do
    name=$(printf '%04d.png' "$f")
    if [[ ! -f $dir/out_$name ]]; then
      echo "no frame $f"
      return 1
    fi
    if ! oiiotool "$dir/out_$name" "$work/${ref}_$name" --fail 0.0040 --diff >"$dir/diff.txt" 2>&1; then
      echo "frame $f differs from plinket render by more than one level"
      return 1
    fi
  done
}

# A folder for one project: the picture beside it, a HOME of its own.
project_folder() {
  local dir=$work/$1
  mkdir -p "$dir/home"
  cp "$work/card.png" "$dir/"
  echo "$dir"
}

render_kdenlive() {
  local dir
  dir=$(project_folder kdenlive)
  # Kdenlive's project names its folder (root), and its picture relative to it.
  sed "s#root=\"[^\"]*\"#root=\"$dir\"#" "$fixtures/rain.kdenlive" >"$dir/rain.kdenlive"
  # Kdenlive's render dialog hands kdenlive_render the project with a consumer added.
  sed "s#</mlt>#<consumer mlt_service=\"avformat\" target=\"$dir/out_%04d.png\" vcodec=\"png\" pix_fmt=\"rgba\" start_number=\"0\" in=\"0\" out=\"$((frames - 1))\" real_time=\"-1\"/>\n</mlt>#" \
    "$dir/rain.kdenlive" >"$dir/render.mlt"
  (cd "$dir" && HOME=$dir/home QT_QPA_PLATFORM=offscreen timeout --kill-after=10 "$limit" \
    kdenlive_render "$(command -v melt)" render.mlt "$dir/out_%04d.png" >render.log 2>&1) || true
  same_frames "$dir" mlt
}

render_shotcut() {
  local dir
  dir=$(project_folder shotcut)
  cp "$fixtures/rain.mlt" "$dir/"
  (cd "$dir" && HOME=$dir/home timeout --kill-after=10 "$limit" melt -silent rain.mlt \
    -consumer "avformat:$dir/out_%04d.png" vcodec=png pix_fmt=rgba start_number=0 in=0 \
    out=$((frames - 1)) >render.log 2>&1) || true
  same_frames "$dir" mlt
}

render_pitivi() {
  local dir
  dir=$(project_folder pitivi)
  sed "s#file:///tmp/plinket-editors/#file://$dir/#g" "$fixtures/rain.xges" >"$dir/rain.xges"
  (cd "$dir" && HOME=$dir/home timeout --kill-after=10 60 ges-launch-1.0 --load rain.xges \
    -o "file://$dir/rain.mov" --format "video/quicktime,variant=apple:image/png" \
    >render.log 2>&1) || true
  [[ -s $dir/rain.mov ]] &&
    ffmpeg -nostdin -v error -i "$dir/rain.mov" -frames:v "$frames" -start_number 0 \
      "$dir/out_%04d.png" || true
  same_frames "$dir" gst
}

status=0
for editor in kdenlive shotcut pitivi; do
  if result=$("render_$editor"); then
    if ((without)); then
      echo "FAIL: $editor's project rendered as with the filter, which is not installed" >&2
      status=1
    else
      echo "$editor: $frames frames equal plinket render"
    fi
  elif ((without)); then
    echo "$editor without the filter: $result, as it must"
  else
    echo "FAIL: $editor's project: $result" >&2
    cat "$work/$editor/render.log" "$work/$editor/diff.txt" 2>/dev/null | tail -n 20 >&2
    status=1
  fi
done
exit "$status"
