#!/usr/bin/env bash
# plinket.so inside ffmpeg keeps to the CPUs ffmpeg may use: under taskset with two CPUs, ffmpeg
# with the filter runs at most one thread more than ffmpeg making the same conversions without
# it, the host's one pixel worker beside the thread that calls the filter (it ran one thread for
# every core of the machine).
#
#   cpu_limit.sh FREI0R_FOLDER
set -euo pipefail
export FREI0R_PATH=$(realpath "$1")
# OpenBLAS, when it is the system's BLAS (ffmpeg reaches it through its filters' libraries),
# starts a pool of its own as it loads; kept to one thread, the threads counted are ffmpeg's and
# the filter's.
export OPENBLAS_NUM_THREADS=1
limit=120

fail() {
  echo "FAIL: $*" >&2
  exit 1
}
command -v ffmpeg >/dev/null || fail "ffmpeg is not installed (scripts/install-deps.sh installs it)"
command -v taskset >/dev/null || fail "taskset is not installed"

# The first two CPUs this test may run on, from its affinity list ("0-3,8").
cpus=()
list=$(taskset -pc $$ | sed 's/.*: *//')
for part in ${list//,/ }; do
  for ((cpu = ${part%-*}; cpu <= ${part#*-}; ++cpu)); do
    ((${#cpus[@]} < 2)) && cpus+=("$cpu")
  done
done
if ((${#cpus[@]} < 2)); then
  echo "this test runs on one CPU: nothing to compare"
  exit 0
fi
pair="${cpus[0]},${cpus[1]}"

# The most threads ffmpeg had while it filtered 30 frames, from its status in /proc. The frames
# come at their rate (-re), so both runs last a second and ffmpeg's own threads are all up while
# they are counted, also in the run without the filter, which would otherwise be over first.
# taskset becomes ffmpeg, so its process is ffmpeg's; it is ended past the time limit.
most_threads() {
  taskset -c "$pair" ffmpeg -nostdin -hide_banner -loglevel error -re \
    -f lavfi -i testsrc2=size=320x180:rate=30 -frames:v 30 -vf "$1" -f null - &
  local pid=$! most=0 threads start=$SECONDS
  while kill -0 "$pid" 2>/dev/null; do
    threads=$(awk '/^Threads:/ { print $2 }' "/proc/$pid/status" 2>/dev/null || true)
    [[ -n $threads && $threads -gt $most ]] && most=$threads
    if ((SECONDS - start > limit)); then
      kill "$pid"
      fail "ffmpeg ran over ${limit} s with -vf $1"
    fi
    sleep 0.002
  done
  wait "$pid" || fail "ffmpeg failed with -vf $1"
  echo "$most"
}

with=$(most_threads "frei0r=plinket")
without=$(most_threads "format=rgba")
echo "under taskset -c $pair: ffmpeg ran $with threads with the filter, $without without"
((with <= without + 1)) || fail "the filter started $((with - without)) threads on 2 CPUs"
