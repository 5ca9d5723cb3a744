#!/usr/bin/env bash
# plinket farm slurm on a real one-machine Slurm cluster: a 90-frame shot submitted as 6
# chunks with a shared --log-json, one of them failed on purpose (a folder stands where one of
# its frames goes, which stops the write even for root); farm status shows the failed frame and
# the missing ones, farm resume submits chunk 3 alone, and a whole resubmission with
# --skip-existing then leaves every frame as it is; the frames must be byte for byte those of one
# plinket process rendering the whole shot. Every daemon the test starts is stopped by its PID
# when it ends, however it ends.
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

# Waits (at most 90 s) until a job has left the queue and checks how each of its array tasks
# ended.
wait_job() {
  local job=$1 what=$2 expected=$3 states
  wait_for 90 "the end of job $job" bash -c "[[ -z \$(squeue -h -j $job 2>/dev/null) ]]"
  states=$(scontrol -o show job "$job" |
    sed -n 's/.*ArrayTaskId=\([0-9]*\) .*JobState=\([A-Z]*\).*/\1 \2/p' | sort -n | tr '\n' ' ')
  if [[ $states != "$expected" ]]; then
    echo "slurm farm test: the $what job's tasks ended as: $states (expected $expected)" >&2
    return 1
  fi
}

# Submits the shot as 6 chunks with the extra options and waits for the job.
run_job() {
  local logs=$1 expected=$2
  shift 2
  local job
  job=$("$plinket" farm slurm "${shot[@]}" -o shot/f_####.png --chunks 6 "$@" \
    --sbatch-arg=--output="$work/logs/${logs}_%a.log")
  wait_job "$job" "$logs" "$expected"
  echo "$job"
}

fail() {
  echo "slurm farm test: $*" >&2
  exit 1
}

# farm status's report and exit code.
farm_status() {
  local code=0
  "$plinket" farm status frames.jsonl >status.txt || code=$?
  echo "$code"
}

# Chunk 3 of 6 holds frames 1031..1045.
mkdir -p shot/f_1035.png
first=$(run_job first "1 COMPLETED 2 COMPLETED 3 FAILED 4 COMPLETED 5 COMPLETED 6 COMPLETED " \
  --log-json frames.jsonl)
grep -q "f_1035.png" "$work/logs/first_3.log" ||
  fail "chunk 3's log does not name the frame it could not write"

# The shared log shows the failed frame, where it ran and why, and the frames chunk 3 never
# reached; every other chunk is complete.
[[ $(farm_status) == 3 ]] ||
  fail "farm status does not say the shot is incomplete: $(cat status.txt)"
grep -q "^Shot: 90 frames (1001-1090) in 6 chunks; last job $first (array 1-6)" status.txt ||
  fail "farm status names another shot: $(cat status.txt)"
for chunk in 1 2 4 5 6; do
  grep -Eq "^chunk $chunk/6 \([0-9-]+\): complete, 15 written$" status.txt ||
    fail "farm status does not show chunk $chunk complete: $(cat status.txt)"
done
# The task may have rendered 1036 while 1035 was being written, and then written it too.
written=$(sed -En 's/^chunk 3\/6 \(1031-1045\): ([45]) written, 1 failed, ([0-9]+) missing '\
'\(10(36|37)-1045\)$/\1 \2/p' status.txt)
[[ $written == "4 10" || $written == "5 9" ]] ||
  fail "farm status does not show chunk 3's frames: $(cat status.txt)"
written=${written% *}
grep -q "^  frame 1035 failed (on $(hostname), job $first task 3, at 20.*Z): .*f_1035.png" \
  status.txt || fail "farm status does not show why and where frame 1035 failed: $(cat status.txt)"

# Resumed: a job of chunk 3 alone, which renders only the frames it lacks.
rmdir shot/f_1035.png
resumed=$("$plinket" farm resume frames.jsonl --quiet \
  --sbatch-arg=--output="$work/logs/resumed_%a.log")
wait_job "$resumed" resumed "3 COMPLETED "
[[ $(cd logs && ls resumed_*) == resumed_3.log ]] || fail "farm resume ran other tasks than 3"
grep -q "$written of 15 frames are already on disk" "$work/logs/resumed_3.log" ||
  fail "the resumed chunk 3 rendered again frames it had written"
[[ $(farm_status) == 0 ]] || fail "farm status does not say the shot is complete: $(cat status.txt)"
grep -q "^Shot: .* last job $resumed (array 3)" status.txt ||
  fail "farm status does not name the resumed job: $(cat status.txt)"
grep -q "^Complete: all 90 frames written$" status.txt || fail "$(cat status.txt)"
[[ -z $("$plinket" farm resume frames.jsonl 2>/dev/null) ]] ||
  fail "farm resume submitted a job for a complete shot"

# Submitted again whole with --skip-existing, the job leaves every frame as it was.
run_job again "1 COMPLETED 2 COMPLETED 3 COMPLETED 4 COMPLETED 5 COMPLETED 6 COMPLETED " \
  --skip-existing >/dev/null
grep -q "15 of 15 frames are already on disk" "$work/logs/again_1.log" ||
  fail "chunk 1 rendered again frames it had written"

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
echo "slurm farm test: 90 frames in 6 chunks, one failed, shown by farm status, resumed alone" \
  "by farm resume, equal the one-process render byte for byte"
