#!/usr/bin/env bash
# Sets up, builds and runs every test (each test program also whole, as one process); then
# builds and runs them again with AddressSanitizer and UndefinedBehaviorSanitizer, and the
# threaded recording tests with ThreadSanitizer.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
export QT_QPA_PLATFORM=offscreen

"$here/scripts/setup.sh" "$here/build"
(cd "$here/build" && ctest --output-on-failure -j "$(nproc)")

# Each test program once more as one process, in a shuffled order, so no test leans on a fresh
# process (a timer, thread or static an earlier test left behind); the two run side by side.
whole=()
for program in norvi_core_tests norvi_tests; do
  "$here/build/tests/$program" --gtest_shuffle --gtest_brief=1 >"$here/build/$program.whole.log" 2>&1 &
  whole+=("$program:$!")
done
for entry in "${whole[@]}"; do
  if ! wait "${entry#*:}"; then
    cat "$here/build/${entry%%:*}.whole.log"
    echo "${entry%%:*} failed when run whole" >&2
    exit 1
  fi
  echo "${entry%%:*} run whole: $(grep -o 'PASSED.*' "$here/build/${entry%%:*}.whole.log")"
done

"$here/scripts/setup.sh" "$here/build-asan" -DCMAKE_BUILD_TYPE=Debug -DNORVI_SANITIZE=ON \
  -DNORVI_BUILD_BENCH=OFF
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export LSAN_OPTIONS="suppressions=$here/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
(cd "$here/build-asan" && ctest --output-on-failure -j "$(nproc)")

# The protocol parsers, the servers' dispatch and the file readers under libFuzzer (built with
# clang, AddressSanitizer and UBSan), each for a bounded time: 12 targets x 12 s.
cmake -S "$here/fuzz" -B "$here/build-fuzz" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$here/build-fuzz" -j 4 >/dev/null
for fuzzer in "$here"/build-fuzz/*_fuzzer; do
  if ! "$fuzzer" -max_total_time=12 -timeout=10 -artifact_prefix="$fuzzer-" >"$fuzzer.log" 2>&1
  then
    cat "$fuzzer.log"
    exit 1
  fi
  echo "$(basename "$fuzzer"): $(grep -o 'Done [0-9]* runs' "$fuzzer.log"), no failure"
done

# The threads of the recorder once more under ThreadSanitizer. Tests that fork a recorder child
# are left out: the sanitiser does not follow a process forked while threads run.
"$here/scripts/setup.sh" "$here/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DNORVI_TSAN=ON \
  -DNORVI_BUILD_BENCH=OFF
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tests/tsan.supp"
(cd "$here/build-tsan" &&
  ctest --output-on-failure -j "$(nproc)" -E 'CrashRecovery|NoRoomLeftStopsTheFile' -R 'Recording|AviRecorder|AviFile|FrameRoad|CaptureGraph|Synthetic|Motion|Housekeeping|ScheduleWindow|AlertWorker|AlertDispatcher|AlarmControl|AlarmWindow|TcpSocket|JpegEncoder|SettingsReloadWindow|SignInFormTest|LogFolder|BackupTree|AdminWebViewers|HighResolution|ChannelPane')
