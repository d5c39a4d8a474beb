#!/usr/bin/env bash
# Installs what the build needs on a Debian machine (as root), then configures and builds.
# Usage: scripts/setup.sh [build-folder] [--target=NAME...] [extra cmake arguments...]
# With --target only the targets named are built (and what they need); without, everything.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$here/build}"
shift || true
targets=()
cmake_arguments=()
for argument in "$@"; do
  case "$argument" in
    --target=*) targets+=(--target "${argument#--target=}") ;;
    *) cmake_arguments+=("$argument") ;;
  esac
done

packages=(cmake ninja-build g++ pkg-config
          qt6-base-dev libgl-dev libxcb1-dev
          libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
          libgtest-dev libbenchmark-dev ffmpeg
          xvfb xauth x11vnc x11-utils python3 tzdata trayer xdotool
          fonts-dejavu-core fonts-noto-cjk fonts-vlgothic
          qt6-multimedia-dev unixodbc unixodbc-dev tdsodbc odbc-postgresql postgresql
          libjpeg-dev libfontconfig-dev
          clang libclang-rt-dev
          poppler-utils qt6-translations-l10n locales iproute2)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: these packages are missing; run as root to install them: ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  ${cmake_arguments[@]+"${cmake_arguments[@]}"} >/dev/null
cmake --build "$build" --parallel "$(nproc)" ${targets[@]+"${targets[@]}"}
