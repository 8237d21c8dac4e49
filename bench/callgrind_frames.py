#!/usr/bin/env python3
"""Instructions per frame of the real program, one tour of the game, counted by callgrind.

A phone's frame budget is counted in instructions here, not in time: valgrind's callgrind counts
every instruction the program runs, the same on a busy machine as on an idle one. The program
(a release build) plays a fixed tour headless through a driver script, drawing every frame as
the window does (--draw-every-frame), with one callgrind dump per frame (before each call of the
script's per-frame function). Mesa is asked for its no-op driver (GALLIUM_NOOP), so drawing
costs only what our code and SDL do to send it; the driver's own objects are counted apart
anyway, so the figures stay ours whichever driver Mesa picks. Only the main thread is counted:
the frame waits for nothing else.

The tour: the menu, settings, reminders, ranking, a Stick Bridge game lost on purpose with its
result card (the capture and, 1.25 s to 1.5 s after the loss, the thumbnail), home, the
characters, the new-hero card and its tap. For each step it prints the median and worst of the
step's last steady frames and the worst frames after its tap, against the goals: no frame over
1.4 M instructions after a tap, the result card's thumbnail frame under 1 M.

Run:  python3 bench/callgrind_frames.py            (builds build/release first; about 3 minutes)
      python3 bench/callgrind_frames.py --check    (the same tour without valgrind, a screenshot
                                                    at the end of each step, to see where it went)
valgrind is a Debian package: sudo apt-get install valgrind.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Design units of a 1280-wide screen, y up, for a 720 x 1280 window (2275.6 units high).
WINDOW = "720x1280"
SEED = 3
# Frames at the end of a step counted as its steady frames.
STEADY_FRAMES = 30
# The goals: a quarter of a low-end phone's frame (5.5 M to 11 M instructions at 60 frames a
# second), and the result card's thumbnail.
TAP_GOAL = 1_400_000
THUMBNAIL_GOAL = 1_000_000

# (name, what starts the step, frames it lasts). A tap is (x, y); "back" is the back key; a hold
# is (x, y, seconds); "settle" waits (for as many frames as it takes, counted from the dumps) until
# the game's pictures, decoded in the background, are uploaded, as they are when a player first
# taps (under valgrind, which runs one thread at a time, that takes far longer than on a phone).
TOUR = [
    ("menu", "settle", 120),
    ("settings", (1184, 295), 120),
    ("reminders", (1040, 1790), 120),
    ("reminders closed", (100, 2176), 90),
    ("menu again", "back", 90),
    ("ranking", (832, 295), 120),
    ("menu from ranking", "back", 90),
    ("Stick Bridge", (208, 869), 60),
    # A stick too short for the narrowest gap: lost, then the result card and its thumbnail.
    ("result card", (640, 1400, 0.2), 300),
    ("home", (122, 300), 90),
    ("characters", (1008, 295), 120),
    ("new-hero card", (640, 1977), 120),
    ("reveal card's tap", (640, 1138), 180),
]

# Objects that are the graphics driver, not us (with the no-op driver they count next to nothing);
# code of no object ("???") is the software rasteriser's generated code.
DRIVER_OBJECTS = re.compile(r"(_dri\.so|libgallium|libLLVM|libGLX|libGL\.|libEGL|libglapi|libdrm|libvulkan|vgpreload|^\?\?\?$)")


def tour_script(screenshots):
    """The driver script, and the frame (1-based) each step's action falls in."""
    lines = []
    starts = []
    frame = 1
    for name, action, frames in TOUR:
        starts.append(frame)
        hold_frames = 0
        if action == "back":
            lines.append("back")
        elif action == "settle":
            lines.append("settle")
        elif action is not None and len(action) == 3:
            lines.append("hold %g %g %g" % action)
            hold_frames = round(action[2] * 60)
        elif action is not None:
            lines.append("tap %g %g" % action)
            hold_frames = 1  # a tap's release comes a frame after its press
        lines.append("wait %df" % (frames - hold_frames))
        if screenshots:
            lines.append("screenshot %s.png" % name.replace(" ", "_").replace("'", ""))
        frame += frames
    lines.append("exit")
    return "\n".join(lines) + "\n", starts


def self_cost_by_object(path, names):
    """Instructions spent in each object's own code, from one callgrind dump. An object's name is
    written once for the whole run, where it first appears (as "ob=" or "cob=", by number after
    that): `names` carries them from the earlier dumps."""
    costs = {}
    current = None
    skip_next = False
    with open(path, encoding="utf-8", errors="replace") as dump:
        for line in dump:
            if line.startswith("ob=") or line.startswith("cob="):
                value = line.split("=", 1)[1].strip()
                match = re.match(r"\((\d+)\)\s*(.*)", value)
                if match and match.group(2):
                    names[match.group(1)] = match.group(2)
                if line.startswith("ob="):
                    current = names.get(match.group(1), value) if match else value
            elif line.startswith("calls="):
                skip_next = True  # the next cost line is the call's inclusive cost
            elif line[:1].isdigit() or line[:1] in "+-*":
                if skip_next:
                    skip_next = False
                    continue
                fields = line.split()
                if len(fields) >= 2:
                    costs[current] = costs.get(current, 0) + int(fields[-1])
    return costs


# Frames told by a function the main thread runs in them: (what, step, function).
MARKED_FRAMES = [("the result card's thumbnail", "result card", "GameLayerResult::createScreenShot")]


def dumps_running(work, dumps, name):
    """The dumps (of `dumps`, in order) whose frame ran a function whose name holds `name`.
    Function names are written once for the run, then by number, as object names are."""
    numbers = set()
    found = []
    for number in dumps:
        with open(os.path.join(work, "frames.out.%d-01" % number), encoding="utf-8", errors="replace") as dump:
            for line in dump:
                if not line.startswith(("fn=", "cfn=")):
                    continue
                match = re.match(r"c?fn=\((\d+)\)\s*(.*)", line)
                if not match:
                    continue
                if match.group(2) and name in match.group(2):
                    numbers.add(match.group(1))
                if match.group(1) in numbers:
                    found.append(number)
                    break
    return found


def decodes_pictures(path):
    """Whether the main thread decoded a picture in this dump's frame."""
    with open(path, encoding="utf-8", errors="replace") as dump:
        return any("engine::Image::decode" in line for line in dump)


def frame_costs(out_dir):
    """Per dump number: (ours, driver) instructions of the main thread."""
    result = {}
    names = {}
    dumps = sorted(int(m.group(1)) for m in (re.match(r"frames\.out\.(\d+)-01$", n) for n in os.listdir(out_dir)) if m)
    for number in dumps:
        ours = driver = 0
        for obj, cost in self_cost_by_object(os.path.join(out_dir, "frames.out.%d-01" % number), names).items():
            if obj and DRIVER_OBJECTS.search(obj):
                driver += cost
            else:
                ours += cost
        result[number] = (ours, driver)
    return result


def build(build_dir):
    subprocess.run(["cmake", "-S", ROOT, "-B", build_dir, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", build_dir, "-j4", "--target", "quorvale"], check=True,
                   stdout=subprocess.DEVNULL)


def millions(n):
    return "%.2f M" % (n / 1e6)


def main():
    parser = argparse.ArgumentParser(description="Instructions of ours per frame, by callgrind.")
    parser.add_argument("--build-dir", default=os.path.join(ROOT, "build", "release"))
    parser.add_argument("--no-build", action="store_true", help="use the build as it is")
    parser.add_argument("--keep", metavar="DIR", help="keep the dumps and data directory in DIR")
    parser.add_argument("--dumps", metavar="DIR", help="print the table from the dumps a --keep run left in DIR")
    parser.add_argument("--check", action="store_true",
                        help="run the tour without valgrind, with a screenshot after each step")
    args = parser.parse_args()

    if args.dumps:
        report(args.dumps)
        return
    if not args.check and not shutil.which("valgrind"):
        sys.exit("callgrind_frames: valgrind is not installed (sudo apt-get install valgrind)")
    if not args.no_build:
        build(args.build_dir)
    program = os.path.join(args.build_dir, "quorvale")

    work = args.keep or tempfile.mkdtemp(prefix="qv-callgrind-")
    data = os.path.join(work, "data")
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    # Stars enough for a new hero, so the characters screen offers the reveal.
    with open(os.path.join(data, "settings.json"), "w", encoding="utf-8") as settings:
        settings.write('{"UDKEY_GAME_STARS": {"type": "int", "value": 300}}\n')
    script, _ = tour_script(args.check)
    script_file = os.path.join(work, "tour.txt")
    with open(script_file, "w", encoding="utf-8") as out:
        out.write(script)

    env = dict(os.environ, SDL_AUDIODRIVER="dummy")
    if not args.check:
        env["GALLIUM_NOOP"] = "true"  # (its frames draw nothing: the screenshots of --check are blank with it)
    command = [program, "--headless", "--draw-every-frame", "--quiet", "--window", WINDOW, "--seed", str(SEED),
               "--data-dir", data, "--script", script_file]
    if args.check:
        subprocess.run(command, check=True, env=env)
        print("screenshots of each step's end in", data)
        return
    for old in os.listdir(work):
        if old.startswith("frames.out"):
            os.remove(os.path.join(work, old))
    valgrind = ["valgrind", "--tool=callgrind", "--separate-threads=yes", "--fair-sched=yes",
                "--dump-before=desktop::DriverScript::runFrame*",
                "--callgrind-out-file=" + os.path.join(work, "frames.out")]
    subprocess.run(valgrind + command, check=True, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    report(work)
    if args.keep:
        print("dumps in", work, "(callgrind_annotate frames.out.N-01 for frame N - 1)")
    else:
        shutil.rmtree(work, ignore_errors=True)


def report(work):
    """Prints the table from the dumps in `work`."""
    # Dump 1 is the start before the first frame; dump k + 1 is frame k (the last frame's runs up to
    # the exit, which the final dump holds with the way out).
    costs = frame_costs(work)
    frame = {k - 1: v for k, v in costs.items() if k >= 2}
    if not frame:
        sys.exit("callgrind_frames: no dumps in " + work)
    # The frames the settling took: every step after it starts that much later.
    settled = max(frame) - sum(frames for _, _, frames in TOUR)
    lengths = [frames + (settled if action == "settle" else 0) for _, action, frames in TOUR]
    starts = [1 + sum(lengths[:i]) for i in range(len(TOUR))]
    print("instructions of ours per frame, main thread (%s window, seed %d; driver apart; %d frames settling)" %
          (WINDOW, SEED, settled))
    print("%-20s %10s %10s %12s %s" % ("step", "steady", "steady max", "after tap", "worst frames after it"))
    over = []
    for (name, action, _), frames, start in zip(TOUR, lengths, starts):
        own = [frame[f][0] for f in range(start, start + frames) if f in frame]
        if not own:
            continue
        steady = own[-STEADY_FRAMES:]
        worst = sorted(range(len(own)), key=lambda i: own[i], reverse=True)[:3]
        tops = ", ".join("%s at +%d" % (millions(own[i]), i) for i in worst)
        tapped = action not in (None, "settle")
        after = max(own) if tapped else 0
        print("%-20s %10s %10s %12s %s" % (name, millions(statistics.median(steady)), millions(max(steady)),
                                          millions(after) if tapped else "-", tops))
        if tapped and after > TAP_GOAL:
            over.append(name)
        decoding = [f - start for f in range(start, start + frames)
                    if f in frame and decodes_pictures(os.path.join(work, "frames.out.%d-01" % (f + 1)))]
        if decoding:
            print("%-20s pictures decoded on the main thread at +%s" % ("", ", +".join(map(str, decoding))))
    for what, step, function in MARKED_FRAMES:
        (_, _, _), frames, start = next(t for t in zip(TOUR, lengths, starts) if t[0][0] == step)
        marked = [d - 1 for d in dumps_running(work, sorted(costs), function) if start <= d - 1 < start + frames]
        for f in marked:
            # It is shown (its texture drawn) from the frame that makes it.
            worst = max(frame[g][0] for g in (f, f + 1) if g in frame)
            print("%s: %s at +%d (and the frame after it)%s" %
                  (what, millions(worst), f - start,
                   "" if worst < THUMBNAIL_GOAL else ", over the goal of " + millions(THUMBNAIL_GOAL)))
        if not marked:
            print("%s: not seen" % what)
    driver = sum(d for _, d in frame.values())
    print("driver's share of the main thread over the run: %.1f %%" %
          (100.0 * driver / max(1, driver + sum(o for o, _ in frame.values()))))
    print("goal: no frame over %s after a tap (the thumbnail's frame under %s)" % (millions(TAP_GOAL),
                                                                                  millions(THUMBNAIL_GOAL)))
    print("over it: " + (", ".join(over) if over else "none"))


if __name__ == "__main__":
    main()
