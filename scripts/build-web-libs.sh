#!/usr/bin/env bash
# Builds the libraries the game links (SDL2, SDL2_image, SDL2_ttf with FreeType, SDL2_mixer,
# Box2D, SQLite, nlohmann-json) for the browser, from Debian's own source packages, into one
# sysroot: build/web-sysroot (include/, lib/, lib/cmake/ for find_package).
#
# Emscripten's "ports" would download these at build time, which this machine cannot do; apt is
# the one way in, so the sources come from `apt-get source` (deb-src entries: scripts/setup-web.sh)
# into build/web-libs/download, and are unpacked afresh for every library built. Nothing is built
# with threads (no -pthread anywhere): the browser build runs on one thread.
#
# Each library leaves a stamp in build/web-sysroot/.stamps holding a key of what its build depends
# on (below), so a second run only checks the stamps, and a change rebuilds only what it touches.
# Libraries that do not depend on each other build side by side; each one's log is kept in
# build/web-libs/logs. QV_WEB_JOBS sets the build jobs of each library (default 8).
#
# A project configured with emcmake finds them with
#   -DCMAKE_PREFIX_PATH=build/web-sysroot -DCMAKE_FIND_ROOT_PATH=build/web-sysroot
# (absolute paths); SDL2_image, SDL2_ttf and SDL2_mixer name their targets
# SDL2_image::SDL2_image-static and so on, SDL2 also gives SDL2::SDL2.
set -euo pipefail
cd "$(dirname "$0")/.."

root=$PWD/build/web-libs
sysroot=$PWD/build/web-sysroot
jobs=${QV_WEB_JOBS:-8}

# Debian's emscripten finds its JavaScript parser (acorn) through Debian's node module folder.
export NODE_PATH=/usr/share/nodejs

# Each library, the Debian source package it comes from, and the libraries it is built against.
libraries=(sdl2 freetype box2d sqlite3 nlohmann-json sdl2-image sdl2-ttf sdl2-mixer)
declare -A package_of=([sdl2]=libsdl2 [freetype]=freetype [box2d]=box2d [sqlite3]=sqlite3
  [nlohmann-json]=nlohmann-json3 [sdl2-image]=libsdl2-image [sdl2-ttf]=libsdl2-ttf
  [sdl2-mixer]=libsdl2-mixer)
declare -A needs=([sdl2-image]=sdl2 [sdl2-ttf]="sdl2 freetype" [sdl2-mixer]=sdl2)

mkdir -p "$root/download" "$root/src" "$root/build" "$root/logs" "$sysroot/.stamps"

# Downloads each source package once; apt checks the files against the archive's signed lists.
fetch_sources() {
  local pkg missing=()
  for pkg in "${package_of[@]}"; do
    if ! compgen -G "$root/download/${pkg}_*.dsc" >/dev/null; then missing+=("$pkg"); fi
  done
  if [ ${#missing[@]} -eq 0 ]; then return; fi
  echo "build-web-libs: downloading the sources of ${missing[*]}"
  local apt_opts=()
  # apt downloads as its own user, who cannot write into the build folder; as root it says so
  # and downloads as root, which is asked for here outright.
  if [ "$(id -u)" -eq 0 ]; then apt_opts=(-o APT::Sandbox::User=root); fi
  (cd "$root/download" && apt-get source -qq --download-only "${apt_opts[@]}" "${missing[@]}")
}

# The downloaded source package of library $1 (its .dsc file); empty before the download.
dsc_of() {
  compgen -G "$root/download/${package_of[$1]}_*.dsc" | sort -V | tail -n 1 || true
}

# Unpacks the source package of library $1 (without Debian's own patches, which are for Debian's
# builds) into a fresh build/web-libs/src/$1/tree and prints that folder; dpkg-source links the
# original tarballs beside the tree, inside the library's own folder.
unpack() {
  local dsc dest=$root/src/$1/tree
  dsc=$(dsc_of "$1")
  rm -rf "${root:?}/src/$1"
  mkdir -p "$root/src/$1"
  dpkg-source -q -x --skip-patches "$dsc" "$dest" >/dev/null
  echo "$dest"
}

# The flags every library is built with: optimised, no threads, no position-independent code
# (nothing is loaded as a shared module), and find_package looking in the sysroot first.
cmake_build() {
  local name=$1 srcdir=$2
  shift 2
  local bdir=$root/build/$name
  rm -rf "$bdir"
  emcmake cmake -S "$srcdir" -B "$bdir" -G Ninja \
    -DCMAKE_BUILD_TYPE=MinSizeRel \
    -DCMAKE_INSTALL_PREFIX="$sysroot" \
    -DCMAKE_PREFIX_PATH="$sysroot" \
    -DCMAKE_FIND_ROOT_PATH="$sysroot" \
    -DCMAKE_POSITION_INDEPENDENT_CODE=OFF \
    -DBUILD_SHARED_LIBS=OFF \
    "-DCMAKE_CROSSCOMPILING_EMULATOR=/usr/bin/node;--no-experimental-fetch" \
    "$@"
  cmake --build "$bdir" -j "$jobs"
  cmake --install "$bdir"
}

build_sdl2() {
  local s
  s=$(unpack sdl2)
  cmake_build sdl2 "$s" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF \
    -DSDL_THREADS=OFF -DSDL_PTHREADS=OFF
}

build_freetype() {
  local s
  s=$(unpack freetype)
  # Only TrueType and OpenType fonts from memory are read: no compressed fonts, no PNG glyphs,
  # no HarfBuzz hinting, so FreeType needs no other library.
  cmake_build freetype "$s" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
}

build_box2d() {
  local s
  s=$(unpack box2d)
  cmake_build box2d "$s" -DBOX2D_BUILD_UNIT_TESTS=OFF -DBOX2D_BUILD_TESTBED=OFF -DBOX2D_BUILD_DOCS=OFF
}

build_nlohmann_json() {
  local s
  s=$(unpack nlohmann-json)
  cmake_build nlohmann-json "$s" -DJSON_BuildTests=OFF -DJSON_Install=ON
}

# SQLite is compiled from its single-file amalgamation, which the source tree's makefile writes
# with host tools (configure and make run with the machine's own compiler and tclsh).
build_sqlite3() {
  local s bdir=$root/build/sqlite3
  s=$(unpack sqlite3)
  rm -rf "$bdir"
  mkdir -p "$bdir"
  (cd "$bdir" && "$s/configure" --disable-tcl --disable-threadsafe >/dev/null && make -j "$jobs" sqlite3.c)
  emcc -Os -c "$bdir/sqlite3.c" -o "$bdir/sqlite3.o" \
    -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_MEMSTATUS=0
  rm -f "$bdir/libsqlite3.a"
  emar rcs "$bdir/libsqlite3.a" "$bdir/sqlite3.o"
  mkdir -p "$sysroot/include" "$sysroot/lib"
  cp "$bdir/sqlite3.h" "$bdir/sqlite3ext.h" "$sysroot/include/"
  cp "$bdir/libsqlite3.a" "$sysroot/lib/"
}

# PNG and JPEG are decoded by the bundled stb_image, so no libpng or libjpeg is built; the
# installed CMake config would still look for them, so its copy in the build tree is patched.
build_sdl2_image() {
  local s
  s=$(unpack sdl2-image)
  sed -i -e 's/^if(SDL2IMAGE_JPG AND NOT SDL2IMAGE_VENDORED/if(SDL2IMAGE_JPG AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED/' \
    -e 's/^if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_VENDORED/if(SDL2IMAGE_PNG AND NOT SDL2IMAGE_BACKEND_STB AND NOT SDL2IMAGE_VENDORED/' \
    "$s/SDL2_imageConfig.cmake.in"
  cmake_build sdl2-image "$s" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF \
    -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON \
    -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_SVG=OFF
}

build_sdl2_ttf() {
  local s
  s=$(unpack sdl2-ttf)
  cmake_build sdl2-ttf "$s" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_SAMPLES=OFF -DSDL2TTF_HARFBUZZ=OFF
}

# WAV is SDL_mixer's own reader; OGG Vorbis comes from the bundled stb_vorbis and MP3 from the
# bundled dr_mp3, so no codec library is built. Every other format is off.
build_sdl2_mixer() {
  local s
  s=$(unpack sdl2-mixer)
  cmake_build sdl2-mixer "$s" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
    -DSDL2MIXER_WAVE=ON -DSDL2MIXER_VORBIS=STB -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON \
    -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_CMD=OFF
}

# What library $1's build depends on: the commands that build it (as bash prints them, so
# comments do not count), its source package's version, and the keys of the libraries it is
# built against.
key_of() {
  local dep
  {
    declare -f unpack cmake_build "build_${1//-/_}"
    basename "$(dsc_of "$1")"
    for dep in ${needs[$1]:-}; do key_of "$dep"; done
  } | sha256sum | cut -c1-16
}

built() { [ "$(cat "$sysroot/.stamps/$1" 2>/dev/null)" = "$(key_of "$1")" ]; }

# Runs build_$1 unless its stamp is current, its output into logs/$1.log; on failure it shows
# the end of that log.
step() {
  local name=$1 log=$root/logs/$1.log
  if built "$name"; then return 0; fi
  local start=$SECONDS
  echo "build-web-libs: building $name"
  if "build_${name//-/_}" >"$log" 2>&1; then
    key_of "$name" >"$sysroot/.stamps/$name"
    echo "build-web-libs: built $name in $((SECONDS - start)) s"
    # The unpacked sources (300 MB, most of it nlohmann-json's test data) are not needed again.
    rm -rf "${root:?}/src/$name"
  else
    echo "build-web-libs: $name failed; the end of $log:" >&2
    tail -n 30 "$log" >&2
    return 1
  fi
}

# Runs the named steps side by side and fails when any of them failed.
steps() {
  local pids=() name pid failed=0
  for name in "$@"; do
    step "$name" &
    pids+=($!)
  done
  for pid in "${pids[@]}"; do
    wait "$pid" || failed=1
  done
  return "$failed"
}

all_built=1
for name in "${libraries[@]}"; do
  if ! built "$name"; then all_built=0; fi
done
if [ "$all_built" -eq 1 ]; then
  exit 0
fi

start=$SECONDS
bash scripts/setup-web.sh
fetch_sources
steps sdl2 freetype box2d sqlite3 nlohmann-json
steps sdl2-image sdl2-ttf sdl2-mixer
echo "build-web-libs: sysroot ready in $sysroot ($((SECONDS - start)) s)"
