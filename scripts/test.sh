#!/usr/bin/env bash
# Builds and runs the whole test suite: a normal build, then the same tests under AddressSanitizer
# and UndefinedBehaviorSanitizer (leak checking on), then the stress tests of the shared score
# database and settings store (the Play-All run's worker beside the main thread) and the reminder
# worker tests under ThreadSanitizer, then each fuzz target for a bounded time under ASan and UBSan
# (built with clang in build/fuzz). Runs the set-up script first, so it works on a fresh Debian 12
# machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0

configure() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
}

echo "== formatting and module structure =="
files=$(git ls-files '*.cpp' '*.h')
# shellcheck disable=SC2086
clang-format --dry-run --Werror $files
python3 tools/check_modules_test.py
python3 tools/check_modules.py --graph

echo "== normal build (Release) =="
configure build/release -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$jobs"
ctest --test-dir build/release -j "$jobs" --output-on-failure --timeout 300

echo "== AddressSanitizer + UndefinedBehaviorSanitizer =="
configure build/asan -DQV_SANITIZE=ON
cmake --build build/asan -j "$jobs"
# Mesa's softpipe, not llvmpipe: when llvmpipe's LLVM first runs on a thread, glibc gives LLVM's
# thread-local variables a block from malloc, and GCC 12's leak checker reads ASan's chunk header
# as glibc's and takes a wild range for that block, so its tracer crashes at exit in whichever
# test the allocation pattern happens to line up for. softpipe draws the same pictures without LLVM.
GALLIUM_DRIVER=softpipe ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 600

if [ -d tests/db_stress ]; then
  echo "== ThreadSanitizer: the shared score database and settings store, their writer threads, the Play-All run's worker, the file search paths =="
  configure build/tsan -DQV_TSAN=ON -DQV_BUILD_BENCH=OFF
  cmake --build build/tsan -j "$jobs" --target test_db_stress test_platform test_history
  TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/test_db_stress
  TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/test_history --gtest_filter='SqlMgrTest.Posted*'
  # The settings store's writer thread beside its callers (the tests that fork stay out: a sanitized
  # child of a threaded process cannot start threads).
  TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/test_platform \
    --gtest_filter='FilesTest.SearchPathsReadWhile*:SettingsStoreTest.*:-*Sigkill*:*PlainExit*:*Killed*'
fi

echo "== ThreadSanitizer: the reminder worker beside the main thread =="
configure build/tsan -DQV_TSAN=ON -DQV_BUILD_BENCH=OFF
cmake --build build/tsan -j "$jobs" --target test_options
TSAN_OPTIONS=halt_on_error=1 build/tsan/tests/test_options

# About 20 s a target keeps the whole run short on a 2-core machine; QV_FUZZ_SECONDS runs longer.
fuzz_seconds=${QV_FUZZ_SECONDS:-20}
echo "== fuzz targets: $fuzz_seconds s each under AddressSanitizer + UndefinedBehaviorSanitizer =="
CC=clang CXX=clang++ configure build/fuzz -DQV_FUZZ=ON -DQV_BUILD_BENCH=OFF
cmake --build build/fuzz -j "$jobs" --target fuzz_targets
for corpus in tests/fuzz/corpus/*/; do
  name=$(basename "$corpus")
  # New inputs go to a working corpus in the build directory; the seeds in the tree stay as they are.
  mkdir -p "build/fuzz/corpus/$name" build/fuzz/findings
  if ! ASAN_OPTIONS=detect_leaks=1:strict_string_checks=1 "build/fuzz/tests/fuzz/fuzz_$name" \
      -max_total_time="$fuzz_seconds" -rss_limit_mb=1024 -timeout=10 -print_final_stats=1 \
      -artifact_prefix="build/fuzz/findings/$name-" "build/fuzz/corpus/$name" "$corpus" \
      >"build/fuzz/$name.log" 2>&1; then
    tail -n 60 "build/fuzz/$name.log"
    echo "fuzz_$name found a fault: the input is in build/fuzz/findings/; fix it and add the input to $corpus"
    exit 1
  fi
  echo "fuzz_$name: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/$name.log" | grep -o '[0-9]*$') runs, no finding"
done
