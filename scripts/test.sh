#!/usr/bin/env bash
# Sets up a fresh machine and runs every test: a normal build, a build under AddressSanitizer
# and UndefinedBehaviorSanitizer, the fuzzers for 30 s each, the threaded tests under
# ThreadSanitizer, the Windows module's checks under wine, and the README's commands on a
# freshly bootstrapped Debian system.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/scripts/install-deps.sh" --tests

jobs=$(nproc)
configure_and_build() {
  local dir=$1
  shift
  cmake -S "$root" -B "$root/build/$dir" -G Ninja "$@"
  cmake --build "$root/build/$dir" -j"$jobs"
}

echo "== release build and tests"
configure_and_build release -DCMAKE_BUILD_TYPE=Release
ctest --test-dir "$root/build/release" --output-on-failure -j"$jobs"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
configure_and_build asan -DCMAKE_BUILD_TYPE=Debug -DPLINKET_SANITIZE=address,undefined \
  -DPLINKET_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir "$root/build/asan" --output-on-failure -j"$jobs"

echo "== libFuzzer targets, 30 s each, all at once"
# A fixed seed: every run of the test command tries the same mutations, so a fault it shows
# shows again.
PLINKET_FUZZ_SEED=1 "$root/scripts/fuzz.sh" 30

echo "== ThreadSanitizer over the threaded tests"
configure_and_build tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPLINKET_SANITIZE=thread \
  -DPLINKET_BENCH=OFF -DPLINKET_RENDERER=OFF
TSAN_OPTIONS=halt_on_error=1 ctest --test-dir "$root/build/tsan" --output-on-failure \
  -j"$jobs" -R 'Thread'

if [[ -x "$root/tests/windows/run.sh" ]]; then
  echo "== Windows module under wine"
  "$root/tests/windows/run.sh"
fi
echo "== the README's commands on a fresh Debian 12 (tests/fresh/run.sh)"
"$root/tests/fresh/run.sh"
echo "== all tests passed"
