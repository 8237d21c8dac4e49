#!/bin/bash
# How often the game waits for the disk: the syncs (fsync, fdatasync, sync_file_range) of all its
# threads for a game over and for a Play-All run, counted with strace on the real program driven
# by a script. Each play is measured against a baseline run of the same frames from a copy of
# the same data directory, and the difference is what the play cost:
# - a game over: two games in a row (the second after the retry button) against one, so the
#   count is that of a game over in a running game (the first commit of a start also makes the
#   write-ahead log: its header and its directory are synced once);
# - the first game over of a start, against the same frames without play;
# - a Play-All run, the first play of its start, against the same frames without the taps.
# The last close's copy of the log into the score file (once a run) is counted apart.
#
#   bash bench/syncs.sh [BUILD_DIR]      (default build/release; needs strace)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
game="$build/quorvale"
command -v strace >/dev/null || {
  echo "syncs.sh: strace is needed" >&2
  exit 2
}
[ -x "$game" ] || {
  echo "syncs.sh: no $game; build first" >&2
  exit 2
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Stick Bridge from the main menu, lost with a score (so the results change), then a rest; the
# second game, after the result card's retry button, is lost at once (its last score changes).
stick_bridge_game='hold 640 1400 0.4
wait 4
hold 640 1400 0.4
wait 5'
second_game='hold 640 1400 0.05
wait 5'
# The retry button is tapped once the card has come in (a new best takes longer).
printf 'wait 1.5\ntap 208 869\nwait 1\n%s\nwait 2\nwait 1\nwait 5.05\nexit\n' "$stick_bridge_game" \
  >"$work/one_game.txt"
printf 'wait 1.5\ntap 208 869\nwait 1\n%s\nwait 2\ntap 838 300\nwait 1\n%s\nexit\n' "$stick_bridge_game" \
  "$second_game" >"$work/two_games.txt"
# The Play-All run of the session tests, from the menu's card to its chart.
sed -n '/^log chart shown/q;p' tests/session/play_all_and_reminders.txt >"$work/play_all.txt"
echo "exit" >>"$work/play_all.txt"

without_play() { grep -v -E '^(tap|hold|press|move|release) ' "$1"; }
without_play "$work/one_game.txt" >"$work/no_game.txt"
without_play "$work/play_all.txt" >"$work/play_all_rest.txt"

run() { # script, data dir, trace file, seed
  SDL_AUDIODRIVER=dummy strace -f -y -qq -o "$3" -e trace=fsync,fdatasync,sync_file_range \
    "$game" --headless --window 720x1280 --assets assets --data-dir "$2" --seed "$4" --script "$1" >/dev/null 2>&1
}

# A trace's syncs by what they wait for (first line) and their number without the last close's
# copy of the log, a sync of the log followed by one of the file on one thread (second line).
count() {
  python3 - "$1" <<'PY'
import collections, re, sys
calls = []
for line in open(sys.argv[1]):
    if not re.search(r"\b(fsync|fdatasync|sync_file_range)\(", line):
        continue
    m = re.search(r"\(\d+<([^>]*)>", line)
    name = re.sub(r"\.tmp-\d+-[0-9a-f]+$", "", m.group(1) if m else "?").rsplit("/", 1)[-1]
    calls.append((line.split()[0], name))
kinds = collections.Counter()
i = 0
while i < len(calls):
    thread, name = calls[i]
    if name == "score.db-wal" and i + 1 < len(calls) and calls[i + 1] == (thread, "score.db"):
        kinds["log copied into score.db at the last close"] += 2
        i += 2
        continue
    kinds[name if "." in name else "directory"] += 1
    i += 1
print(", ".join(f"{k} {v}" for k, v in sorted(kinds.items())) or "none")
print(sum(v for k, v in kinds.items() if not k.startswith("log copied")))
PY
}

# Prints the syncs of `script` beyond those of `baseline`, both run from a copy of a data
# directory that a start without play has written (a returning player's settings and history).
measure() { # name, script, baseline, seed
  local name=$1 script=$2 baseline=$3 seed=$4
  rm -rf "$work/warm" && mkdir -p "$work/warm"
  run "$work/no_game.txt" "$work/warm" "$work/warm.trace" "$seed"
  for kind in play base; do
    rm -rf "${work:?}/$kind" && cp -a "$work/warm" "$work/$kind"
  done
  run "$script" "$work/play" "$work/play.trace" "$seed"
  run "$baseline" "$work/base" "$work/base.trace" "$seed"
  local play base
  play=$(count "$work/play.trace")
  base=$(count "$work/base.trace")
  echo "$name: $(($(tail -1 <<<"$play") - $(tail -1 <<<"$base"))) syncs"
  echo "  with it:    $(head -1 <<<"$play")"
  echo "  without it: $(head -1 <<<"$base")"
}

measure "a game over" "$work/two_games.txt" "$work/one_game.txt" 1
measure "the first game over of a start" "$work/one_game.txt" "$work/no_game.txt" 1
measure "a Play-All run" "$work/play_all.txt" "$work/play_all_rest.txt" 3
