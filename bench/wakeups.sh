#!/bin/bash
# How often the game wakes while nobody plays: voluntary context switches a second (from
# /proc/PID/status and its threads' own), and its processor time, in the foreground main menu
# and in the background, on a window of a virtual X server (Xvfb, started here unless DISPLAY
# names one). The background is reached by taking the keyboard focus from the game's window,
# which the game takes for the phone's background (as a minimised window).
#
# Mesa's software driver draws on threads of its own that wake for every frame; with
# LP_NUM_THREADS=0 (the default here) it draws on the calling thread, so the main thread's
# figure is the game's own loop and its drawing. QV_WAKEUP_DRIVER_THREADS=1 keeps the driver's
# threads.
#
#   bash bench/wakeups.sh [BUILD_DIR] [SECONDS]      (default build/release, 5; needs Xvfb)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
seconds=${2:-5}
game="$build/quorvale"
[ -x "$game" ] || {
  echo "wakeups.sh: no $game; build first" >&2
  exit 2
}
work=$(mktemp -d)
server=""
cleanup() {
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || {
    echo "wakeups.sh: Xvfb is needed" >&2
    exit 2
  }
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 >/dev/null 2>&1 &
    server=$!
    export DISPLAY=":$n"
    break
  done
  sleep 1
fi
[ "${QV_WAKEUP_DRIVER_THREADS:-0}" = 1 ] || export LP_NUM_THREADS=0

# Gives the keyboard focus to the window (in) or to the root window (out), through libX11.
focus() {
  python3 - "$1" "$2" <<'PY'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XSetInputFocus.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
display = x.XOpenDisplay(None)
window = int(sys.argv[1], 0) if sys.argv[2] == "in" else x.XDefaultRootWindow(display)
x.XSetInputFocus(display, window, 1, 0)
x.XSync(display, 0)
PY
}

switches() { # the main thread's, then all threads' voluntary context switches
  awk '/^voluntary_ctxt_switches/ {print $2}' "/proc/$pid/status"
  cat /proc/"$pid"/task/*/status | awk '/^voluntary_ctxt_switches/ {s += $2} END {print s}'
}
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }

measure() { # what
  local before after t0 t1 hz
  hz=$(getconf CLK_TCK)
  mapfile -t before < <(switches)
  t0=$(ticks)
  sleep "$seconds"
  mapfile -t after < <(switches)
  t1=$(ticks)
  printf '%-28s main thread %5d/s, all threads %5d/s, %3d %% of a core\n' "$1" \
    $(((after[0] - before[0]) / seconds)) $(((after[1] - before[1]) / seconds)) \
    $(((t1 - t0) * 100 / (seconds * hz)))
}

SDL_AUDIODRIVER=dummy "$game" --windowed --assets assets --data-dir "$work" --seed 1 >"$work/log" 2>&1 &
pid=$!
sleep 3 # the menu has settled
window=$(xwininfo -root -tree | awk '/"Quorvale"/ {print $1; exit}')
[ -n "$window" ] || {
  echo "wakeups.sh: the game's window did not show" >&2
  exit 1
}
focus "$window" in
sleep 1
measure "the foreground menu:"
focus "$window" out
sleep 1
measure "the background:"
