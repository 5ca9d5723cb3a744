#!/usr/bin/env bash
# Each editor's own window under Xvfb, as a user meets the effect: its list of effects searched
# for "plinket" (xdotool types it), the effect shown there (Kdenlive: under its category), and,
# added to the project's clip, its panel with every control's name and default value. The
# screen is read with tesseract (tests/editors/screen_text.py). For Pitivi, its own code builds
# the effect's panel from the installed layout (tests/editors/pitivi_panel.py). The editors run
# at once, each on a display and with a HOME of its own, every program under a time limit, and
# everything started here is ended on the way out.
#
# The effect must be installed where the editors look for it (the package does that), or, with
# PLINKET_GUI_USER_INSTALL=BUILD_FOLDER, it is installed into each editor's HOME from that
# build by editors/install-editor-files.sh (Kdenlive then finds it; Shotcut only finds it in its
# own folder). Screenshots are kept in $PLINKET_GUI_SHOTS when set.
#
# Usage: gui.sh [kdenlive] [shotcut] [pitivi]    (default all three)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
editors=("$@")
((${#editors[@]})) || editors=(kdenlive shotcut pitivi)
width=1920
height=1440
limit=240

work=$(mktemp -d)
shots=${PLINKET_GUI_SHOTS:-$work/shots}
mkdir -p "$shots"
sessions=()
end_sessions() {
  local pid round
  [[ -f $work/sessions ]] && mapfile -t sessions <"$work/sessions"
  for pid in "${sessions[@]}"; do
    kill -TERM -- "-$pid" 2>/dev/null || true
  done
  for round in {1..20}; do
    for pid in "${sessions[@]}"; do
      kill -0 -- "-$pid" 2>/dev/null && break
      pid=
    done
    [[ -z ${pid:-} ]] && break
    sleep 0.5
  done
  for pid in "${sessions[@]}"; do
    kill -KILL -- "-$pid" 2>/dev/null || true
  done
}
trap 'end_sessions; rm -rf "$work"' EXIT

# Debian's own Python, which has GTK's and GStreamer's bindings.
python=/usr/bin/python3
for program in Xvfb xdotool convert import tesseract dbus-run-session "$python" ffmpeg; do
  command -v "$program" >/dev/null || {
    echo "FAIL: $program is not installed (scripts/install-deps.sh --tests installs it)" >&2
    exit 1
  }
done
ffmpeg -nostdin -v error -f lavfi -i testsrc2=size=320x180:rate=30 -frames:v 1 -pix_fmt rgba \
  "$work/card.png"

# ---- Per editor, in a subshell: its display, its program, what it must show. ---------------

fail() {
  echo "FAIL: $editor: $*" >&2
  shoot failed >/dev/null 2>&1 || true
  exit 1
}

# Starts Xvfb on a free display, in a session of its own; sets DISPLAY.
start_display() {
  local fifo=$home/display
  mkfifo "$fifo"
  setsid Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$fifo" \
    >"$home/xvfb.log" 2>&1 &
  echo "$!" >>"$work/sessions"
  local number
  read -r -t 30 number <"$fifo" || fail "Xvfb did not start"
  export DISPLAY=:$number
}

# Starts the editor (its arguments) in a session of its own, as a user of a fresh account.
start_editor() {
  mkdir -p "$home/runtime"
  chmod 700 "$home/runtime"
  (cd "$home" && exec setsid env HOME="$home" XDG_RUNTIME_DIR="$home/runtime" \
    QT_QPA_PLATFORM=xcb timeout --kill-after=10 "$limit" dbus-run-session -- "$@" \
    >"$home/editor.log" 2>&1) &
  echo "$!" >>"$work/sessions"
}

# The screen into $shots/EDITOR-NAME.png; prints the file.
shoot() {
  local file=$shots/$editor-$1.png
  import -window root "$file"
  echo "$file"
}

# Waits up to SECONDS until TEXT can be read in the region X Y W H; prints the screenshot it was
# read in, or returns 1.
appears() {
  local seconds=$1 text=$2 started=$SECONDS shot
  shift 2
  while ((SECONDS - started < seconds)); do
    shot=$(shoot waiting)
    if "$python" "$here/screen_text.py" find "$shot" "$@" "$text" >/dev/null; then
      echo "$shot"
      return 0
    fi
    sleep 1
  done
  return 1
}

# The same, failing the editor's check when TEXT does not appear within 90 s.
wait_for() {
  appears 90 "$@" || fail "\"$1\" did not appear"
}

# Clicks (COUNT times) the middle of TEXT read in the region X Y W H of screenshot SHOT.
click_text() {
  local shot=$1 text=$2 count=$3 x y
  shift 3
  read -r x y _ < <("$python" "$here/screen_text.py" find "$shot" "$@" "$text") ||
    fail "cannot find \"$text\" to click"
  xdotool mousemove "$x" "$y" click --repeat "$count" --delay 120 1
}

# Each "NAME=VALUE" must be read as NAME followed by VALUE on its line of the region X Y W H.
expect_rows() {
  local shot=$1 x=$2 y=$3 w=$4 h=$5 pair name value read bad=0
  shift 5
  local names=()
  for pair in "$@"; do
    names+=("${pair%%=*}")
  done
  local rows
  rows=$("$python" "$here/screen_text.py" rows "$shot" "$x" "$y" "$w" "$h" "${names[@]}")
  for pair in "$@"; do
    name=${pair%%=*}
    value=${pair#*=}
    read=$(awk -F'\t' -v n="$name" '$1 == n { print $2 }' <<<"$rows")
    if [[ " $read " != *" $value "* ]]; then
      echo "$editor: $name reads \"$read\", not $value" >&2
      bad=1
    fi
  done
  ((bad == 0)) || fail "its panel does not show every control with its default (see $shot)"
}

check_kdenlive() {
  # Kdenlive's own project of the card, the clip without effects.
  sed -e "s#root=\"[^\"]*\"#root=\"$home\"#" -e '/<filter id="filter0">/,/<\/filter>/d' \
    "$here/fixtures/rain.kdenlive" >"$home/card.kdenlive"
  start_editor kdenlive -qwindowgeometry "${width}x${height}+0+0" "$home/card.kdenlive"
  local shot x y left top right bottom
  shot=$(wait_for "card.png" 0 30 700 200)
  # The clip: in the first track, under the start of the timeline's ruler.
  read -r x y left top right bottom < <("$python" "$here/screen_text.py" find "$shot" 0 460 700 60 \
    00:00:00:00) || fail "no timeline ruler"
  xdotool mousemove $((left + 7)) $((y + 70)) click 1
  wait_for "card.png effects" $((width - 440)) 300 440 300 >/dev/null
  shot=$(shoot selected)
  click_text "$shot" Effects 1 0 300 800 300
  # The list's search field, under its row of buttons.
  sleep 1
  xdotool mousemove 150 76 click 1
  xdotool type --delay 60 plinket
  shot=$(wait_for "Plinket Rain" 0 60 560 300)
  cp "$shot" "$shots/kdenlive-list.png"
  "$python" "$here/screen_text.py" text "$shot" 0 60 560 300 |
    grep -qF "Transform, Distort and Perspective" ||
    fail "the list does not show Plinket Rain under Transform, Distort and Perspective"
  click_text "$shot" "Plinket Rain" 2 0 60 560 300
  shot=$(wait_for "Metal" $((width - 440)) 300 440 $((height - 400)))
  sleep 1
  shot=$(shoot effect)
  expect_rows "$shot" $((width - 440)) 300 440 $((height - 400)) "Using=Effect" \
    "Light Type=Distant" "Frame Rate=30.000" "Drip Rate=1.0" "Longevity (sec)=1.00" \
    "Rippling=360.0°" "Displacement=20.0" "Ripple Height=100.0" "Spreading=100.0" \
    "Light Intensity=100.0" "Light Height=65.0" "Light Position X=25.0" "Light Position Y=25.0" \
    "Light Direction=-45.0°" "Ambient=100.0" "Diffuse=0.0" "Specular=100.0" \
    "Roughness=0.015" "Metal=100.0"
}

check_shotcut() {
  # Shotcut's own project of the card, the clip without filters.
  sed '/<filter id="filter0"/,/<\/filter>/d' "$here/fixtures/rain.mlt" >"$home/card.mlt"
  start_editor shotcut -qwindowgeometry "${width}x${height}+0+0" "$home/card.mlt"
  local shot x y
  shot=$(wait_for V1 0 $((height / 2)) 200 $((height / 2)))
  read -r x y _ < <("$python" "$here/screen_text.py" find "$shot" 0 $((height / 2)) 200 \
    $((height / 2)) V1)
  # The clip: in track V1 of the timeline, right of the track's header.
  xdotool mousemove $((x + 136)) $((y + 25)) click 1
  sleep 1
  shot=$(shoot selected)
  click_text "$shot" Filters 1 0 $((height / 2)) 640 $((height / 2))
  wait_for card.png 0 100 640 60 >/dev/null
  # The button that adds a filter, under the list of the clip's filters.
  xdotool mousemove 21 288 click 1
  sleep 1
  xdotool type --delay 60 plinket
  shot=$(wait_for "Plinket Rain" 0 120 640 200)
  cp "$shot" "$shots/shotcut-list.png"
  # A click adds the filter; one that comes before the menu takes clicks is tried again.
  local tries
  for tries in 1 2 3; do
    click_text "$shot" "Plinket Rain" 1 0 120 640 200
    if shot=$(appears 10 Metal 0 250 640 $((height - 600))); then
      break
    fi
    ((tries < 3)) || fail "Plinket Rain, clicked, shows no panel"
    shot=$(shoot list)
  done
  sleep 1
  shot=$(shoot effect)
  expect_rows "$shot" 0 250 640 $((height - 600)) "Frame Rate=30.000" "Drip Rate=1.0" \
    "Longevity (sec)=1.00" "Rippling=360.0" "Displacement=20.0" "Ripple Height=100.0" \
    "Spreading=100.0" "Using=Effect" "Light Intensity=100.0" "Light Type=Distant" \
    "Light Height=65.0" "Light Position=25.0" "Light Direction=-45.0" "Ambient=100.0" \
    "Diffuse=0.0" "Specular=100.0" "Roughness=0.015" "Metal=100.0"
  "$python" "$here/screen_text.py" text "$shot" 0 250 640 $((height - 600)) |
    grep -qx "Shading" || fail "the panel shows no group Shading"
}

check_pitivi() {
  local layout=${PLINKET_PITIVI_LAYOUT:-/usr/share/pitivi/ui/customwidgets/frei0r-filter-plinket.ui}
  HOME=$home timeout --kill-after=10 120 "$python" "$here/pitivi_panel.py" "$layout" \
    >"$home/pitivi.log" 2>&1 || {
    grep -v Warning "$home/pitivi.log" >&2
    fail "Pitivi does not build the effect's panel from its layout"
  }
}

: >"$work/sessions"
pids=()
for editor in "${editors[@]}"; do
  declare -F "check_$editor" >/dev/null || {
    echo "no check for $editor" >&2
    exit 2
  }
  (
    home=$work/$editor
    mkdir -p "$home"
    cp "$work/card.png" "$home/"
    if [[ -n ${PLINKET_GUI_USER_INSTALL:-} ]]; then
      HOME=$home sh "$here/../../editors/install-editor-files.sh" "$PLINKET_GUI_USER_INSTALL" \
        >/dev/null
    fi
    start_display
    "check_$editor"
    if [[ $editor == pitivi ]]; then
      echo "pitivi binds every control it shows to its widget, each at its default"
    else
      echo "$editor lists Plinket Rain and shows every control at its default"
    fi
  ) &
  pids+=("$!")
done
status=0
for pid in "${pids[@]}"; do
  wait "$pid" || status=1
done
exit "$status"
