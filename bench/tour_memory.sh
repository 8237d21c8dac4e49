#!/usr/bin/env bash
# The peak resident memory (VmHWM) of the desktop program over a whole tour of the game
# (bench/tour.txt: every game to its result card, a Play-All run, the ranking, the heroes, the
# settings and the reminders), headless with the software GL renderer and, when Xvfb is there, in
# a window on a virtual display with the GL driver. The headless tour runs three times and the
# smallest peak is printed, in MB; the windowed one runs in real time (about three minutes), once.
# Prints figures; it checks nothing.
#
#   bash bench/tour_memory.sh [build/release/quorvale]
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
program="${1:-$here/../build/release/quorvale}"
work="$(mktemp -d)"
xvfb_pid=""
cleanup() {
    if [[ -n "$xvfb_pid" ]]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT

# The smallest peak of RUNS runs of the program with the flags that follow, in kB.
peak_kb() {
    local runs="$1" best=""
    shift
    for ((i = 0; i < runs; i++)); do
        rm -rf "$work/data" && mkdir -p "$work/data"
        SDL_AUDIODRIVER=dummy /usr/bin/time -f '%M' -o "$work/peak" \
            "$program" --quiet --window 720x1280 --seed 3 --data-dir "$work/data" --script "$here/tour.txt" "$@" \
            >/dev/null 2>&1
        local kb
        kb="$(tail -n 1 "$work/peak")"
        if [[ -z "$best" || "$kb" -lt "$best" ]]; then best="$kb"; fi
    done
    echo "$best"
}

report() {
    awk -v what="$1" -v kb="$2" 'BEGIN { printf "  %-44s %6.1f MB\n", what, kb / 1024 }'
}

echo "peak resident memory over a whole tour:"
report "headless, software GL (best of 3)" "$(SDL_VIDEODRIVER=offscreen peak_kb 3 --headless)"
if command -v Xvfb >/dev/null; then
    display=":$((70 + RANDOM % 10))"
    Xvfb "$display" -screen 0 1280x1400x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    sleep 1
    report "window on Xvfb $display, GL driver (real time)" "$(DISPLAY=$display peak_kb 1 --windowed)"
else
    echo "  (no Xvfb: the windowed run is left out)"
fi
