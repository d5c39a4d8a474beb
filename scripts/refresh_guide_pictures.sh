#!/usr/bin/env bash
# Takes the user guide's pictures again from the real windows (the window tests that photograph
# them, offscreen) and keeps them in resources/help/images, from where every build copies them
# into the program folder beside NORVI.html.
# Usage: scripts/refresh_guide_pictures.sh [build folder, default build]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
cmake --build "$build" -j4 --target norvi_tests
images="$build/program/images"
rm -rf "$images"
QT_QPA_PLATFORM=offscreen "$build/tests/norvi_tests" --gtest_filter='UserGuide*:AdminSheetTest.EveryPageIsPhotographedAsItShows:AlarmWindowTest.MotionSoundsTheAlarmAndAlarmStopSilencesItUntilTheRestart:SignInFormTest.ControlsInEachLanguage:TrendlomarkForm.EveryTabIsPhotographedAsItShows'
# Every picture the guide names must have been taken, or the guide would show an old one.
cmake -DGUIDE="$build/program/NORVI.html" -P "$here/cmake/CheckGuidePictures.cmake"
mkdir -p "$here/resources/help/images"
cp "$images"/*.png "$here/resources/help/images/"
echo "refresh_guide_pictures: $(ls "$images"/*.png | wc -l) pictures in resources/help/images"
