#!/usr/bin/env bash
# Builds and runs the whole test suite: a normal build, the game tests again with the work queue
# built without threads (its main-loop mode, as the web build runs), then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer (leak checking on), then under ThreadSanitizer the
# work queue, the stress tests of the shared score database and settings store, the reminder pass
# tests and the real program through a Play-All run and a reminder screen's close, then each fuzz
# target for a bounded time under ASan and UBSan (built with clang in build/fuzz). Runs the set-up
# script first, so it works on a fresh Debian 12 machine.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=$(nproc)
export SDL_AUDIODRIVER=dummy
export SDL_VIDEODRIVER=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
tsan_options="halt_on_error=1 suppressions=$PWD/tests/tsan.supp"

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

echo "== the game tests with the work queue built without threads =="
# Only the test programs of the game and of the queue itself, to keep the stage short.
nothread_tests="test_engine test_render test_games test_results test_app test_menu test_ranking test_options test_characters test_heroes test_history"
configure build/nothreads -DCMAKE_BUILD_TYPE=Release -DQV_NO_THREADS=ON -DQV_BUILD_BENCH=OFF
# shellcheck disable=SC2086
cmake --build build/nothreads -j "$jobs" --target $nothread_tests
for t in $nothread_tests; do
  "build/nothreads/tests/$t" --gtest_brief=1
done

echo "== the web page in headless Chromium =="
# Builds the browser version (the first time also its libraries, cached in build/web-sysroot) and
# drives the page with puppeteer-core, installed once into build/web-test (no browser download:
# Debian's chromium-headless-shell). The desktop build above draws the reference frames.
web_started=$SECONDS
bash scripts/run-web.sh --build-only
puppeteer_version=24.43.1
if ! grep -qs "\"version\": \"$puppeteer_version\"" build/web-test/node_modules/puppeteer-core/package.json; then
  mkdir -p build/web-test
  PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix build/web-test --no-save --no-audit --no-fund --silent \
    "puppeteer-core@$puppeteer_version"
fi
node tests/web/web_test.cjs --page build/web --desktop build/release/quorvale --modules build/web-test/node_modules
echo "the web stage took $((SECONDS - web_started)) s"

echo "== AddressSanitizer + UndefinedBehaviorSanitizer =="
configure build/asan -DQV_SANITIZE=ON
cmake --build build/asan -j "$jobs"
# Mesa's softpipe, not llvmpipe: when llvmpipe's LLVM first runs on a thread, glibc gives LLVM's
# thread-local variables a block from malloc, and GCC 12's leak checker reads ASan's chunk header
# as glibc's and takes a wild range for that block, so its tracer crashes at exit in whichever
# test the allocation pattern happens to line up for. softpipe draws the same pictures without LLVM.
GALLIUM_DRIVER=softpipe ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 600

echo "== ThreadSanitizer: the work queue, the shared score database and settings store on their lanes, the Play-All run's store, the file search paths =="
configure build/tsan -DQV_TSAN=ON -DQV_BUILD_BENCH=OFF
cmake --build build/tsan -j "$jobs" --target quorvale test_engine test_db_stress test_platform test_history test_options
TSAN_OPTIONS="$tsan_options" build/tsan/tests/test_engine --gtest_filter='*WorkQueue*'
if [ -d tests/db_stress ]; then
  TSAN_OPTIONS="$tsan_options" build/tsan/tests/test_db_stress
fi
TSAN_OPTIONS="$tsan_options" build/tsan/tests/test_history --gtest_filter='SqlMgrTest.Posted*'
# The settings store's lane beside its callers; the tests that kill a writer start a child program.
TSAN_OPTIONS="$tsan_options" build/tsan/tests/test_platform --gtest_filter='FilesTest.SearchPathsReadWhile*:SettingsStoreTest.*'

echo "== ThreadSanitizer: the reminder pass beside the main thread =="
TSAN_OPTIONS="$tsan_options" build/tsan/tests/test_options

echo "== ThreadSanitizer: the real program through a Play-All run to its chart and a reminder screen's close =="
tsan_data=$(mktemp -d)
TSAN_OPTIONS="$tsan_options" build/tsan/quorvale --headless --software --window 720x1280 --seed 3 \
  --data-dir "$tsan_data" --script tests/session/play_all_and_reminders.txt >"$tsan_data/run.log" 2>&1 ||
  { tail -n 80 "$tsan_data/run.log"; echo "the program failed or ThreadSanitizer reported under it"; exit 1; }
# Leaving wrote the run's history row and a reminder for every day of the week.
python3 - "$tsan_data" <<'CHECK'
import json, sqlite3, sys
data = sys.argv[1]
rows = sqlite3.connect(f"{data}/score.db").execute("select count(*) from tab_score where columu_game_id = 0").fetchone()[0]
reminders = json.load(open(f"{data}/notifications.json"))
print(f"Play-All rows: {rows}, reminders: {len(reminders)}")
sys.exit(0 if rows == 1 and len(reminders) == 7 else 1)
CHECK
rm -rf "$tsan_data"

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
