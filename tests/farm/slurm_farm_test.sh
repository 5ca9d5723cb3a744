#!/usr/bin/env bash
# plinket farm slurm on a real one-machine Slurm cluster: a 90-frame shot submitted as 6
# chunks, one of them failed on purpose (a folder stands where one of its frames goes, which
# stops the write even for root) and the shot then finished by submitting it again with
# --skip-existing; the frames must be byte for byte those of one plinket process rendering the
# whole shot. Every daemon the test starts is stopped by its PID when it ends, however it ends.
#
# Usage: slurm_farm_test.sh PLINKET
set -euo pipefail
plinket=$(realpath "$1")
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# The test command installs these; a machine without them fails here rather than skipping.
for program in mungekey munged slurmctld slurmd sbatch squeue sinfo scontrol; do
  if ! command -v "$program" >/dev/null; then
    echo "slurm farm test: $program is missing (scripts/install-deps.sh installs it)" >&2
    exit 1
  fi
done

source "$here/slurm_cluster.sh"
on_exit() {
  local status=$?
  if ((status != 0)) && [[ -n ${CLUSTER_DIR:-} ]]; then
    echo "== the cluster's logs" >&2
    tail -n 20 "$CLUSTER_DIR"/*.log "$CLUSTER_DIR"/work/logs/*.log >&2 || true
  fi
  stop_cluster
}
trap on_exit EXIT
trap 'exit 130' INT TERM

# Four CPUs, one per task, so that four chunks render side by side.
start_cluster 4
work=$CLUSTER_DIR/work
mkdir -p "$work/logs"
cd "$work"

# A small input, so that the whole shot takes seconds (also under the sanitizers): a corner of
# the test card at a quarter of its size.
"$plinket" render --frame 0 --resolution quarter --region 0,0,96,64 --set "Longevity (sec)=0" \
  -o in.png --quiet
shot=(in.png --frames 1001-1090 --set "Drip Rate=5" --set "Longevity (sec)=0.5" --threads 1
  --frames-at-once 1)
"$plinket" render "${shot[@]}" -o whole/f_####.png --quiet

# Submits the shot as 6 chunks with the extra options, waits (at most 90 s) until the job has
# left the queue and checks how each array task ended.
run_job() {
  local logs=$1 expected=$2
  shift 2
  local job states
  job=$("$plinket" farm slurm "${shot[@]}" -o shot/f_####.png --chunks 6 "$@" \
    --sbatch-arg=--output="$work/logs/${logs}_%a.log")
  wait_for 90 "the end of job $job" bash -c "[[ -z \$(squeue -h -j $job 2>/dev/null) ]]"
  states=$(scontrol -o show job "$job" |
    sed -n 's/.*ArrayTaskId=\([0-9]*\) .*JobState=\([A-Z]*\).*/\1 \2/p' | sort -n | tr '\n' ' ')
  if [[ $states != "$expected" ]]; then
    echo "slurm farm test: the $logs job's tasks ended as: $states (expected $expected)" >&2
    return 1
  fi
}

# Chunk 3 of 6 holds frames 1031..1045.
mkdir -p shot/f_1035.png
run_job first "1 COMPLETED 2 COMPLETED 3 FAILED 4 COMPLETED 5 COMPLETED 6 COMPLETED "
grep -q "f_1035.png" "$work/logs/first_3.log" || {
  echo "slurm farm test: chunk 3's log does not name the frame it could not write" >&2
  exit 1
}

rmdir shot/f_1035.png
run_job again "1 COMPLETED 2 COMPLETED 3 COMPLETED 4 COMPLETED 5 COMPLETED 6 COMPLETED " \
  --skip-existing
# The tasks that had finished left every frame as it was; chunk 3 rendered only what it lacked.
grep -q "15 of 15 frames are already on disk" "$work/logs/again_1.log" || {
  echo "slurm farm test: chunk 1 rendered again frames it had written" >&2
  exit 1
}

# Each frame once, no other file (no temporary left), each one byte for byte the whole render's.
if [[ $(cd shot && ls) != "$(cd whole && ls)" ]]; then
  echo "slurm farm test: the cluster wrote other files than the one-process render:" >&2
  diff <(cd whole && ls) <(cd shot && ls) >&2 || true
  exit 1
fi
count=0
for frame in whole/*.png; do
  cmp "$frame" "shot/${frame#whole/}"
  count=$((count + 1))
done
((count == 90))
echo "slurm farm test: 90 frames in 6 chunks, one failed and finished with --skip-existing," \
  "equal the one-process render byte for byte"
