#!/usr/bin/env bash
# Fails when a source file includes a folder its layer may not use, and names the include.
# The effect's layers go one way:
#
#   core -> host_calls -> params -> ripple, light, pixel -> render -> entry
#
# the simulated host's folders too:
#
#   threads -> pixels -> core -> suites -> run -> instruments
#
# (params and composition below suites and run, module on its own), the renderer's too:
#
#   base -> frames -> file_guards -> image_io -> cli -> run, farm -> the program
#
# and the folders beside them use only what they are built on. The build enforces the same
# (each library's include path holds only its own headers and its dependencies'); this check
# says in one line what went wrong and where, also for an include the build has not compiled
# yet. An include names its folder by its first part ("core/...", "hostapi/..."), or by its
# first two within the simulated host and the renderer ("simhost/core/...",
# "renderer/frames/..."); "simhost" or "renderer" alone allows every folder of it. A file
# belongs to the nearest folder of the table it lies in (renderer/main.cpp to renderer,
# renderer/run/render_command.cpp to renderer/run).
#
#   bash scripts/check-layers.sh [ROOT]
set -euo pipefail
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}

# What each folder may include besides itself.
declare -A may_use=(
  [hostapi]=""
  [resources]="hostapi"
  [src/core]="hostapi"
  [src/host_calls]="core hostapi"
  [src/params]="host_calls core hostapi"
  [src/ripple]="core hostapi"
  [src/light]="core hostapi"
  [src/pixel]="light core hostapi"
  [src/render]="params ripple light pixel host_calls core hostapi"
  [src/entry]="render params ripple light pixel host_calls core resources hostapi"
  [simhost/threads]="hostapi"
  [simhost/pixels]="simhost/threads hostapi"
  [simhost/params]="hostapi"
  [simhost/composition]="hostapi"
  [simhost/module]="hostapi"
  [simhost/core]="simhost/pixels simhost/threads hostapi"
  [simhost/suites]="simhost/core simhost/params simhost/composition simhost/pixels simhost/threads hostapi"
  [simhost/run]="simhost/suites simhost/core simhost/params simhost/composition simhost/pixels simhost/threads hostapi"
  [simhost/instruments]="simhost/run simhost/core hostapi"
  [suggestions]=""
  [scene]="simhost suggestions hostapi"
  [renderer/base]="simhost/params hostapi"
  [renderer/frames]="renderer/base simhost/params hostapi"
  [renderer/file_guards]="renderer/frames renderer/base simhost/params hostapi"
  [renderer/image_io]="renderer/file_guards renderer/frames renderer/base simhost hostapi"
  [renderer/cli]="renderer/image_io renderer/file_guards renderer/frames renderer/base suggestions frei0r simhost hostapi"
  [renderer/run]="renderer/cli renderer/image_io renderer/file_guards renderer/frames renderer/base scene suggestions simhost hostapi"
  [renderer/farm]="renderer/cli renderer/image_io renderer/file_guards renderer/frames renderer/base suggestions simhost hostapi"
  [renderer/tools]="renderer/cli renderer/image_io renderer/file_guards renderer/frames renderer/base suggestions simhost hostapi"
  [renderer]="renderer/run renderer/farm renderer/cli renderer/image_io renderer/file_guards renderer/frames renderer/base scene suggestions simhost hostapi"
  [frei0r]="entry scene simhost hostapi"
  [editors]="frei0r entry scene simhost resources hostapi"
  [fuzz]="renderer scene simhost suggestions entry hostapi"
)

# Sets owner to the folder of the table that file (a path from the root) belongs to.
owner_of() {
  owner=${1%/*}
  while [[ -z ${may_use[$owner]+listed} && $owner == */* ]]; do
    owner=${owner%/*}
  done
}

faults=0
# In order, so that a run names its faults in the same order every time.
for folder in $(printf '%s\n' "${!may_use[@]}" | sort); do
  [[ -d $root/$folder ]] || continue
  own=${folder#src/}
  allowed=" $own ${may_use[$folder]} "
  while IFS= read -r hit; do
    file=${hit%%:*}
    rest=${hit#*:}
    owner_of "${file#"$root"/}"
    [[ $owner == "$folder" ]] || continue
    line=${rest%%:*}
    included=$(sed -E 's/^[^"]*"([^"]*)".*/\1/' <<<"${rest#*:}")
    top=${included%%/*}
    below=${included#*/}
    two=$top/${below%%/*}
    if [[ $included != */* || $included == *..* ]]; then
      echo "${file#"$root"/}:$line: includes \"$included\", which names no folder of a layer"
      faults=$((faults + 1))
    elif [[ $allowed != *" $top "* && $allowed != *" $two "* ]]; then
      echo "${file#"$root"/}:$line: includes \"$included\", but $own may use only: ${may_use[$folder]:-nothing but itself}"
      faults=$((faults + 1))
    fi
  done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$root/$folder" \
             --include='*.h' --include='*.cpp' || true)
done
if [[ $faults -ne 0 ]]; then
  echo "$faults include(s) against the layers"
  exit 1
fi
echo "every include follows the layers"
