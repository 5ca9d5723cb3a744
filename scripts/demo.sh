#!/usr/bin/env bash
# The main job: on a fresh Debian machine (as root) installs what is needed, makes a release
# build of everything a user is then shown (the effect module, the plinket renderer with its man
# page and completion, the frei0r filter in build/demo/frei0r-1/, all ready for cmake
# --install), renders three seconds of rain on the built-in test card into out/demo/ with an
# animated preview out/demo/preview.gif, and says where the files are. Extra arguments go to
# `plinket render` (e.g. --set "Drip Rate=3").
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh"

build="$root/build/demo"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPLINKET_TESTS=OFF \
  -DPLINKET_BENCH=OFF
cmake --build "$build" -j"$(nproc)"

out="$root/out/demo"
mkdir -p "$out"
# Frames of an earlier run would otherwise mix with this one's in the folder.
rm -f "$out"/plinket_*.png "$out"/preview.gif
"$build/plinket" render --duration 3 -o "$out/plinket_%04d.png" --preview "$out/preview.gif" "$@"

echo "Done: the 90 frames plinket_0000.png .. plinket_0089.png and preview.gif are in $out"
