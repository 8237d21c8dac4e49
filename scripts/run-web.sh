#!/usr/bin/env bash
# Builds the game for the browser and serves it on this machine: open the printed address.
# The first run also installs the tools (scripts/setup-web.sh) and builds the libraries
# (scripts/build-web-libs.sh, about four minutes); later runs only check them.
#   --build-only   build, print the page's weight, and do not serve
#   --port N       serve on port N (default 8080)
# The page is build/web/index.html with quorvale.js, quorvale.wasm and quorvale.data beside it:
# any static web server can serve that folder (no special headers are needed).
set -euo pipefail
cd "$(dirname "$0")/.."

port=8080
serve=1
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) serve=0 ;;
    --port) port=${2:?--port needs a number}; shift ;;
    *) echo "run-web: unknown argument $1 (--build-only, --port N)" >&2; exit 2 ;;
  esac
  shift
done
if ! [[ $port =~ ^[0-9]{1,5}$ ]] || [ "$port" -lt 1 ] || [ "$port" -gt 65535 ]; then
  echo "run-web: --port takes 1 to 65535" >&2
  exit 2
fi

bash scripts/setup-web.sh
bash scripts/build-web-libs.sh

# Debian's emscripten finds its JavaScript parser (acorn) through Debian's node module folder.
export NODE_PATH=/usr/share/nodejs
sysroot=$PWD/build/web-sysroot
emcmake cmake -S . -B build/web -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_PREFIX_PATH="$sysroot" -DCMAKE_FIND_ROOT_PATH="$sysroot" \
  -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCH=OFF >/dev/null
cmake --build build/web -j "${QV_WEB_JOBS:-8}" --target quorvale

total=0
for f in quorvale.wasm quorvale.js quorvale.data; do
  size=$(gzip -9c "build/web/$f" | wc -c)
  total=$((total + size))
  printf 'run-web: %-14s %8d bytes gzipped\n' "$f" "$size"
done
printf 'run-web: the page weighs %d bytes gzipped (%.2f MB)\n' "$total" "$(echo "$total / 1048576" | bc -l)"

if [ "$serve" -eq 1 ]; then
  echo "run-web: open http://127.0.0.1:$port/ (Ctrl-C stops the server)"
  cd build/web
  exec python3 -m http.server "$port" --bind 127.0.0.1
fi
