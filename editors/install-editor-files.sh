#!/bin/sh
# Installs the frei0r filter and the editors' descriptions of the effect for one user, without
# root, from a build folder; --remove takes them out again.
#
#   ~/.frei0r-1/lib/plinket.so                  MLT (Kdenlive, Shotcut, Flowblade), GStreamer
#                                               (Pitivi) and ffmpeg all look there
#   ~/.local/share/kdenlive/effects/            Kdenlive's description, with the real controls
#   ~/.local/share/kdenlive/kdenliveeffectscategory.rc
#                                               Kdenlive's categories: a copy of the system's
#                                               file with the effect in its group (a user's copy
#                                               hides the system one; an existing copy gets the
#                                               entry added). --remove deletes the copy again
#                                               when, without the entry, it is the system's.
#
# Shotcut, Flowblade and Pitivi read their descriptions only from their own folders beside their
# programs: they need the package (or a copy into a Shotcut you unpacked yourself). Without
# them they still find the filter; Shotcut does not list it, Pitivi shows its controls as
# 0..1 sliders.
#
# Usage: install-editor-files.sh [--remove] [BUILD_FOLDER]   (default build/release)
set -eu
here=$(cd "$(dirname "$0")" && pwd)
remove=0
if [ "${1:-}" = --remove ]; then
  remove=1
  shift
fi
build=${1:-$here/../build/release}
. "$here/editor_lists.sh"

data=${XDG_DATA_HOME:-$HOME/.local/share}
filters=$HOME/.frei0r-1/lib
kdenlive=$data/kdenlive
categories=$kdenlive/kdenliveeffectscategory.rc
system_categories=
for folder in $(echo "${XDG_DATA_DIRS:-/usr/local/share:/usr/share}" | tr ':' ' '); do
  if [ -f "$folder/kdenlive/kdenliveeffectscategory.rc" ]; then
    system_categories=$folder/kdenlive/kdenliveeffectscategory.rc
    break
  fi
done

if [ "$remove" = 1 ]; then
  rm -f "$filters/plinket.so" "$kdenlive/effects/frei0r_plinket.xml"
  if [ -f "$categories" ]; then
    plinket_remove_kdenlive_category "$categories"
    if [ -n "$system_categories" ] && cmp -s "$categories" "$system_categories"; then
      rm -f "$categories"
    fi
  fi
  echo "removed plinket's files for $(id -un)"
  exit 0
fi

for file in "$build/frei0r-1/plinket.so" "$build/editor_files/kdenlive/frei0r_plinket.xml"; do
  if [ ! -f "$file" ]; then
    echo "install-editor-files.sh: no $file: build first (cmake --build $build)" >&2
    exit 1
  fi
done
mkdir -p "$filters" "$kdenlive/effects"
cp "$build/frei0r-1/plinket.so" "$filters/"
cp "$build/editor_files/kdenlive/frei0r_plinket.xml" "$kdenlive/effects/"
if [ ! -f "$categories" ] && [ -n "$system_categories" ]; then
  cp "$system_categories" "$categories"
fi
plinket_add_kdenlive_category "$categories"
echo "installed plinket for $(id -un): the frei0r filter in $filters, Kdenlive's description in $kdenlive"
