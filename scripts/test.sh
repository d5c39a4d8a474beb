#!/usr/bin/env bash
# Sets up, builds and runs every test (each test program also whole, as one process, twice and
# with a test database); then builds and runs them again with AddressSanitizer and
# UndefinedBehaviorSanitizer, the fuzz targets, and the threaded recording tests with
# ThreadSanitizer. Each stage says how long it took.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QT_QPA_PLATFORM=offscreen

"$here/scripts/setup.sh" "$here/build"
stage_start=$SECONDS
(cd "$here/build" && ctest --output-on-failure -j "$(nproc)")
echo "tests: $((SECONDS - stage_start)) s"

# Each test program once more as one process, twice over in a shuffled order, so no test leans
# on a fresh process (a timer, thread or static an earlier test left behind) or on what an
# earlier run left in the database; the two run side by side. They share a test database of
# their own (the suites that need one skip without it), stopped however the script ends.
whole_database="$here/build/whole-database.state"
trap 'bash "$here/scripts/test_database.sh" stop "$whole_database"' EXIT
bash "$here/scripts/test_database.sh" start "$whole_database"
whole_start=$SECONDS
whole=()
for program in norvi_core_tests norvi_tests; do
  NORVI_TEST_DATABASE="$whole_database" "$here/build/tests/$program" --gtest_repeat=2 \
    --gtest_shuffle --gtest_brief=1 >"$here/build/$program.whole.log" 2>&1 &
  whole+=("$program:$!")
done
for entry in "${whole[@]}"; do
  if ! wait "${entry#*:}"; then
    cat "$here/build/${entry%%:*}.whole.log"
    echo "${entry%%:*} failed when run whole" >&2
    exit 1
  fi
  if grep -q 'no test database' "$here/build/${entry%%:*}.whole.log"; then
    echo "${entry%%:*} run whole did not reach the test database" >&2
    exit 1
  fi
  echo "${entry%%:*} run whole, twice: $(grep -o 'PASSED.*' "$here/build/${entry%%:*}.whole.log" |
    paste -sd ' ')"
done
echo "whole runs with the test database: $((SECONDS - whole_start)) s"
bash "$here/scripts/test_database.sh" stop "$whole_database"

stage_start=$SECONDS
"$here/scripts/setup.sh" "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DNORVI_SANITIZE=ON \
  -DNORVI_BUILD_BENCH=OFF
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd "$here/build-asan" && ctest --output-on-failure -j "$(nproc)")
echo "sanitizer build and tests: $((SECONDS - stage_start)) s"

# The protocol parsers, the servers' dispatch, the file readers and the settings readers under
# libFuzzer (built with clang, AddressSanitizer and UBSan), each for a bounded time, four at a
# time. Each starts from its seeds: the committed ones in fuzz/corpus/<target>, and for the AVI
# targets recordings the recorder of the build makes, cut and damaged (tools/fuzz_seeds). What
# a run finds goes to build-fuzz/corpus/<target>, never to the seeds.
fuzz_start=$SECONDS
cmake -S "$here/fuzz" -B "$here/build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$here/build-fuzz" -j 4 >/dev/null
made_seeds="$here/build-fuzz/seeds"
rm -rf "$made_seeds"
"$here/build/tools/norvi_fuzz_seeds" "$made_seeds"
run_fuzzer() {
  local fuzzer="$1" name
  name="$(basename "$fuzzer")"
  local folders=("$here/build-fuzz/corpus/$name")
  mkdir -p "${folders[0]}"
  for seeds in "$here/fuzz/corpus/$name" "$made_seeds/$name"; do
    if [ -d "$seeds" ]; then
      folders+=("$seeds")
    fi
  done
  "$fuzzer" -max_total_time=15 -timeout=10 -artifact_prefix="$fuzzer-" "${folders[@]}" \
    >"$fuzzer.log" 2>&1
}
fuzzers=("$here"/build-fuzz/*_fuzzer)
for ((first = 0; first < ${#fuzzers[@]}; first += 4)); do
  batch=("${fuzzers[@]:first:4}")
  running=()
  for fuzzer in "${batch[@]}"; do
    run_fuzzer "$fuzzer" &
    running+=("$!")
  done
  for n in "${!batch[@]}"; do
    fuzzer="${batch[n]}"
    if ! wait "${running[n]}"; then
      cat "$fuzzer.log"
      exit 1
    fi
    echo "$(basename "$fuzzer"): $(grep -o 'Done [0-9]* runs' "$fuzzer.log"),\
 $(grep -o 'cov: [0-9]*' "$fuzzer.log" | tail -n 1), no failure"
  done
done
echo "fuzz stage: ${#fuzzers[@]} targets in $((SECONDS - fuzz_start)) s"

# The threads of the recorder once more under ThreadSanitizer. Tests that fork a recorder child
# are left out: the sanitiser does not follow a process forked while threads run.
stage_start=$SECONDS
"$here/scripts/setup.sh" "$here/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DNORVI_TSAN=ON \
  -DNORVI_BUILD_BENCH=OFF
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tests/tsan.supp"
(cd "$here/build-tsan" &&
  ctest --output-on-failure -j "$(nproc)" -E 'CrashRecovery|NoRoomLeftStopsTheFile' -R 'Recording|AviRecorder|AviFile|FrameRoad|CaptureGraph|Synthetic|Motion|Housekeeping|ScheduleWindow|AlertWorker|AlertDispatcher|AlarmControl|AlarmWindow|TcpSocket|JpegEncoder|SettingsReloadWindow|SignInFormTest|LogFolder|LogStore|BoundedWorker|BackupTree|AdminWebViewers|HighResolution|ChannelPane')
echo "thread sanitizer build and tests: $((SECONDS - stage_start)) s"
