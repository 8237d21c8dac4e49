#!/usr/bin/env bash
# Builds and runs the game: in a window when a display is there, otherwise headless (it then says
# so, plays a few seconds and saves a screenshot). Extra arguments go to the game (--help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/release -j "$(nproc)" --target quorvale
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  set -- --headless "$@"
fi
exec build/release/quorvale "$@"
