#!/usr/bin/env bash
# Frames per second of plinket.so inside ffmpeg at 1920 x 1080, next to ffmpeg passing the same
# frames through -vf null, in the same run: both read the same generated RGBA test card, so the
# difference is the filter. The two alternate, REPEAT times each, and the medians are reported.
#
#   bash bench/frei0r_ffmpeg.sh [BUILD_DIR] [FRAMES] [REPEAT]     (default build/release 60 3)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=$(realpath "${1:-$root/build/release}")
frames=${2:-60}
repeat=${3:-3}
export FREI0R_PATH=$build/frei0r-1
[[ -f $FREI0R_PATH/plinket.so ]] ||
  { echo "no $FREI0R_PATH/plinket.so: build the target plinket_frei0r first" >&2; exit 1; }

source="testsrc2=size=1920x1080:rate=30,format=rgba"
# Seconds of wall time for one ffmpeg run with this filter.
seconds_for() {
  local start end
  start=$(date +%s.%N)
  ffmpeg -nostdin -v error -f lavfi -i "$source" -frames:v "$frames" -vf "$1" -f null -
  end=$(date +%s.%N)
  awk -v a="$start" -v b="$end" 'BEGIN {print b - a}'
}
ratio() {
  awk -v a="$1" -v b="$2" 'BEGIN {print a / b}'
}
median() {
  printf '%s\n' "$@" | sort -g | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'
}

null_fps=()
plinket_fps=()
for ((i = 0; i < repeat; ++i)); do
  null_fps+=("$(ratio "$frames" "$(seconds_for null)")")
  plinket_fps+=("$(ratio "$frames" "$(seconds_for frei0r=plinket)")")
done
null_median=$(median "${null_fps[@]}")
plinket_median=$(median "${plinket_fps[@]}")
printf '1920x1080, %d frames, median of %d runs each\n' "$frames" "$repeat"
printf '  -vf null             %8.1f fps\n' "$null_median"
printf '  -vf frei0r=plinket   %8.1f fps  (%.3f of -vf null)\n' "$plinket_median" \
  "$(ratio "$plinket_median" "$null_median")"
