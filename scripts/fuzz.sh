#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer and UndefinedBehaviorSanitizer, in
# build/fuzz, apart from the gcc builds) and runs every target at once for SECONDS each
# (default 30) from its seeds in fuzz/corpus/<target>/, with its words from fuzz/dict/ where
# it has them. The inputs each run finds worth keeping collect in build/fuzz/corpus/<target>/,
# so later runs start from there. Fails when a target finds a crash, a sanitizer report, a leak
# or an input that takes over 10 s; the input that shows it is kept in
# build/fuzz/findings/<target>/ and its report printed.
#
#   bash scripts/fuzz.sh                    # every target, 30 s each
#   bash scripts/fuzz.sh 3600               # an hour each
#   bash scripts/fuzz.sh 600 scene_file     # one target
#   build/fuzz/fuzz/scene_file_fuzz FILE    # replay one input
#
# PLINKET_FUZZ_SEED=N fixes the mutations' random seed (0, the default: a new one each run), so
# a run that found something can be repeated.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
seconds=${1:-30}
shift || true
build=$root/build/fuzz

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLINKET_FUZZ=ON -DPLINKET_TESTS=OFF -DPLINKET_BENCH=OFF \
  >/dev/null
cmake --build "$build" -j"$(nproc)" --target plinket_fuzzers

if (($#)); then
  targets=("$@")
else
  targets=()
  for seeds in "$root"/fuzz/corpus/*/; do
    targets+=("$(basename "$seeds")")
  done
fi

export UBSAN_OPTIONS=print_stacktrace=1
pids=()
for target in "${targets[@]}"; do
  mkdir -p "$build/corpus/$target" "$build/findings/$target"
  # A target's words (fuzz/dict/<target>.dict), where it has them, let mutations reach past
  # the names a reader checks first.
  words=()
  [[ -f $root/fuzz/dict/$target.dict ]] && words=(-dict="$root/fuzz/dict/$target.dict")
  "$build/fuzz/${target}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -seed="${PLINKET_FUZZ_SEED:-0}" -print_final_stats=1 -artifact_prefix="$build/findings/$target/" "${words[@]}" \
    "$build/corpus/$target" "$root/fuzz/corpus/$target" >"$build/findings/$target.log" 2>&1 &
  pids+=($!)
done

failed=()
for i in "${!targets[@]}"; do
  target=${targets[$i]}
  if wait "${pids[$i]}"; then
    runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/findings/$target.log" |
      grep -o '[0-9]*$' || echo "?")
    echo "fuzz $target: no fault in $runs inputs"
  else
    failed+=("$target")
    echo "fuzz $target: FAULT (log $build/findings/$target.log)"
    # The fault, the top of its stack and where the input was kept.
    grep -E -A6 'ERROR: |runtime error' "$build/findings/$target.log" | head -20 || true
    grep -E 'Test unit written|^SUMMARY' "$build/findings/$target.log" || true
    # libFuzzer's own lines can be lost in a reader's catch of stderr; the input is kept anyway.
    find "$build/findings/$target" -type f -newer "$build/fuzz/${target}_fuzz" -printf 'kept: %p\n'
  fi
done
if ((${#failed[@]})); then
  echo "fuzzing found faults in: ${failed[*]}" >&2
  exit 1
fi
