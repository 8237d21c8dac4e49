#!/usr/bin/python3
"""Synthesises the game's music and sound effects and encodes them as MP3 into assets/sounds.

Everything is built from sine partials, shaped noise and envelopes with numpy, from a fixed seed,
so the same run always gives the same sound. The music is one 32-second loop (16 bars at 120 beats
a minute); the tails of its last notes are folded back onto its start, so the loop has no seam.
"""
import pathlib
import subprocess
import sys
import tempfile
import wave

import numpy as np

from textsets import ASSETS

RATE = 44100
OUT = ASSETS / "sounds"
rng = np.random.default_rng(20240611)


def t_axis(seconds):
    return np.arange(int(seconds * RATE)) / RATE


def midi_hz(m):
    return 440.0 * 2 ** ((m - 69) / 12)


def env(n, attack, decay_rate):
    t = np.arange(n) / RATE
    a = np.clip(t / max(attack, 1e-4), 0, 1)
    return a * np.exp(-decay_rate * t)


def fade_edges(x, ms=2.0):
    k = int(RATE * ms / 1000)
    ramp = np.linspace(0, 1, k)
    x[:k] *= ramp
    x[-k:] *= ramp[::-1]
    return x


def lowpass(x, cutoff):
    """One-pole low-pass filter."""
    a = np.exp(-2 * np.pi * cutoff / RATE)
    y = np.empty_like(x)
    acc = 0.0
    for i, v in enumerate(x):
        acc = (1 - a) * v + a * acc
        y[i] = acc
    return y


def highpass(x, cutoff):
    return x - lowpass(x, cutoff)


# --- voices -------------------------------------------------------------------------------------------

def marimba(freq, seconds, bright=1.0):
    t = t_axis(seconds)
    x = np.sin(2 * np.pi * freq * t) * env(len(t), 0.004, 3.2)
    x += 0.35 * bright * np.sin(2 * np.pi * freq * 4.0 * t) * env(len(t), 0.002, 18)
    x += 0.18 * np.sin(2 * np.pi * freq * 2.0 * t) * env(len(t), 0.003, 7)
    return x


def pluck(freq, seconds):
    t = t_axis(seconds)
    x = np.zeros_like(t)
    for k in range(1, 9):
        x += (1.0 / k) * np.sin(2 * np.pi * freq * k * t) * env(len(t), 0.003, 7 + 4 * k)
    return x * 0.5


def bass(freq, seconds):
    t = t_axis(seconds)
    x = np.tanh(1.8 * np.sin(2 * np.pi * freq * t)) * env(len(t), 0.006, 4.5)
    return x + 0.3 * np.sin(2 * np.pi * freq * 2 * t) * env(len(t), 0.004, 9)


def kick():
    t = t_axis(0.22)
    f = 50 + 90 * np.exp(-t * 30)
    return np.sin(2 * np.pi * np.cumsum(f) / RATE) * env(len(t), 0.001, 16)


def clap():
    n = int(0.16 * RATE)
    noise = rng.standard_normal(n)
    x = highpass(lowpass(noise, 3200), 900)
    e = env(n, 0.001, 26)
    for delay in (0.008, 0.016):  # a clap is a few hands a few milliseconds apart
        k = int(delay * RATE)
        e[k:] += 0.6 * env(n - k, 0.001, 40)
    return x * e * 0.9


def hat(accent):
    n = int(0.05 * RATE)
    x = highpass(rng.standard_normal(n), 6000)
    return x * env(n, 0.0005, 70) * (0.24 if accent else 0.13)


def piano(freq, seconds, bright=1.0):
    t = t_axis(seconds)
    x = np.zeros_like(t)
    for k in range(1, 11):
        fk = freq * k * np.sqrt(1 + 0.0004 * k * k)
        if fk > RATE / 2.2:
            break
        x += (bright / k ** 1.15 if k > 1 else 1.0) * np.sin(2 * np.pi * fk * t) * env(len(t), 0.002,
                                                                                       1.6 + 0.9 * k)
    n = int(0.006 * RATE)
    x[:n] += 0.15 * lowpass(rng.standard_normal(n), 3000) * np.linspace(1, 0, n)
    return x


# --- music -----------------------------------------------------------------------------------------------

BEAT = 0.5
CHORDS = {"C": ([60, 64, 67], 48), "G": ([59, 62, 67], 43), "Am": ([57, 60, 64], 45), "F": ([57, 60, 65], 41),
          "G7": ([59, 62, 65, 67], 43)}
BARS = ["C", "G", "Am", "F", "C", "G", "F", "G", "Am", "F", "C", "G", "Am", "F", "G", "G7"]
MELODY = [  # (beat within bar, length in beats, midi note), one list per bar
    [(0, 1, 76), (1, .5, 79), (1.5, .5, 76), (2, 1, 72), (3, .5, 74), (3.5, .5, 76)],
    [(0, 1.5, 74), (1.5, .5, 71), (2, 1, 67), (3, 1, 74)],
    [(0, 1, 72), (1, .5, 76), (1.5, 1.5, 81), (3, .5, 79), (3.5, .5, 76)],
    [(0, 1, 77), (1, .5, 76), (1.5, .5, 72), (2, 1.5, 69), (3.5, .5, 72)],
    [(0, .5, 76), (.5, .5, 76), (1, 1, 79), (2, 1, 84), (3, 1, 79)],
    [(0, 1, 83), (1, .5, 81), (1.5, .5, 79), (2, 2, 74)],
    [(0, 1, 81), (1, .5, 79), (1.5, .5, 77), (2, .5, 76), (2.5, .5, 77), (3, 1, 81)],
    [(0, 1.5, 79), (1.5, .5, 77), (2, .5, 76), (2.5, .5, 74), (3, 1, 71)],
    [(0, .5, 69), (.5, .5, 72), (1, 1, 76), (2, 1, 81), (3, .5, 79), (3.5, .5, 76)],
    [(0, 1, 77), (1, 1, 81), (2, 1.5, 84), (3.5, .5, 81)],
    [(0, 1, 79), (1, .5, 76), (1.5, .5, 79), (2, 1, 84), (3, 1, 88)],
    [(0, 1.5, 86), (1.5, .5, 83), (2, 1, 79), (3, 1, 74)],
    [(0, .5, 76), (.5, .5, 81), (1, 1, 84), (2, .5, 83), (2.5, .5, 81), (3, 1, 76)],
    [(0, .5, 77), (.5, .5, 81), (1, 1, 84), (2, 1, 81), (3, 1, 77)],
    [(0, 1, 79), (1, 1, 83), (2, 1, 86), (3, 1, 83)],
    [(0, .5, 81), (.5, .5, 79), (1, .5, 77), (1.5, .5, 74), (2, 1, 71), (3, .5, 67), (3.5, .5, 71)],
]


def mission():
    length = int(len(BARS) * 4 * BEAT * RATE)
    buf = np.zeros(length + 3 * RATE)

    def add(x, at_seconds, gain):
        i = int(round(at_seconds * RATE))
        buf[i:i + len(x)] += gain * x

    k, c, h = kick(), clap(), [hat(False), hat(True)]
    for b, name in enumerate(BARS):
        bar = b * 4 * BEAT
        notes, root = CHORDS[name]
        for beat in (0, 2):
            add(bass(midi_hz(root), 0.9), bar + beat * BEAT, 0.42)
        add(bass(midi_hz(root + 12), 0.4), bar + 3.5 * BEAT, 0.25)
        for off in (0.5, 1.5, 2.5, 3.5):
            for j, m in enumerate(notes):
                add(pluck(midi_hz(m), 0.45), bar + off * BEAT + j * 0.008, 0.16)
        for beat in (0, 2):
            add(k, bar + beat * BEAT, 0.55)
        if b % 4 == 3:
            add(k, bar + 2.5 * BEAT, 0.35)
        for beat in (1, 3):
            add(c, bar + beat * BEAT, 0.24)
        for e in range(8):
            add(h[e % 2], bar + e * 0.5 * BEAT, 1.0)
        for beat, dur, m in MELODY[b]:
            add(marimba(midi_hz(m), max(0.6, dur * BEAT + 0.4)), bar + beat * BEAT, 0.34)
    loop = buf[:length].copy()
    loop[:len(buf) - length] += buf[length:]  # fold the tails onto the start: the loop is seamless
    return loop


# --- effects ----------------------------------------------------------------------------------------------

def se_card():
    t = t_axis(0.14)
    f = 700 + 700 * np.clip(t / 0.05, 0, 1)
    x = np.sin(2 * np.pi * np.cumsum(f) / RATE) * env(len(t), 0.002, 30)
    return x + 0.3 * np.sin(2 * np.pi * 2 * np.cumsum(f) / RATE) * env(len(t), 0.001, 60)


def se_star():
    out = np.zeros(int(0.8 * RATE))
    for i, m in enumerate((84, 88, 91, 96)):
        x = marimba(midi_hz(m), 0.55, bright=0.6)
        x += 0.25 * np.sin(2 * np.pi * midi_hz(m) * 3 * t_axis(0.55)) * env(len(x), 0.002, 14)
        j = int(i * 0.055 * RATE)
        out[j:j + len(x)] += x * (0.7 + 0.1 * i)
    return out


def se_boom():
    n = int(1.1 * RATE)
    t = np.arange(n) / RATE
    f = 38 + 70 * np.exp(-t * 12)
    thump = np.sin(2 * np.pi * np.cumsum(f) / RATE) * env(n, 0.002, 7)
    rumble = lowpass(rng.standard_normal(n), 500) * env(n, 0.004, 5) * 3.0
    crackle = np.zeros(n)
    for _ in range(22):
        at = int(rng.uniform(0.18, 0.85) * RATE)
        m = int(0.012 * RATE)
        crackle[at:at + m] += highpass(rng.standard_normal(m), 3000) * np.linspace(1, 0, m) * rng.uniform(0.2, 0.5)
    return thump + rumble + crackle


def se_over():
    out = np.zeros(int(1.4 * RATE))
    for i, (m, dur) in enumerate(((67, 0.22), (64, 0.22), (60, 0.6))):
        t = t_axis(dur + 0.2)
        f = midi_hz(m) * (1 - (0.06 * np.clip((t - 0.1) / 0.5, 0, 1) if i == 2 else 0))
        f = f * (1 + (0.012 * np.sin(2 * np.pi * 6 * t) if i == 2 else 0))
        x = np.tanh(2.2 * np.sin(2 * np.pi * np.cumsum(f) / RATE)) * env(len(t), 0.01, 3.5 if i == 2 else 6)
        j = int(i * 0.24 * RATE)
        out[j:j + len(x)] += lowpass(x, 2500)
    return out


def se_shutter():
    out = np.zeros(int(0.3 * RATE))
    for at, gain in ((0.0, 1.0), (0.085, 0.8)):
        m = int(0.03 * RATE)
        click = highpass(rng.standard_normal(m), 1500) * env(m, 0.0005, 160)
        t = np.arange(m) / RATE
        clack = np.sin(2 * np.pi * 2200 * t) * env(m, 0.0005, 120) * 0.6
        j = int(at * RATE)
        out[j:j + m] += gain * (click + clack)
    return out


PIANO1 = {"se_piano1_1do.mp3": [60], "se_piano1_2re.mp3": [62], "se_piano1_3mi.mp3": [64],
          "se_piano1_4fa.mp3": [65], "se_piano1_5so.mp3": [67], "se_piano1_6la.mp3": [69],
          "se_piano1_7si.mp3": [71], "se_piano1_8do.mp3": [72],
          "se_piano1_9c_chord.mp3": [60, 64, 67], "se_piano1_10g_chord.mp3": [55, 59, 62, 67],
          "se_piano1_11am_chord.mp3": [57, 60, 64], "se_piano1_12f_chord.mp3": [53, 57, 60, 65]}
PIANO2 = {"se_piano2_1do.mp3": 72, "se_piano2_2re.mp3": 74, "se_piano2_3mi.mp3": 76, "se_piano2_4fa.mp3": 77,
          "se_piano2_5so.mp3": 79, "se_piano2_6la.mp3": 81, "se_piano2_7si.mp3": 83}


def chord(notes, seconds):
    x = sum(piano(midi_hz(m), seconds) for m in notes)
    return x


# --- output -----------------------------------------------------------------------------------------------

def encode(x, name, kbps, peak=0.89, edges_ms=2.0):
    x = np.asarray(x, dtype=np.float64)
    x = x - np.mean(x)
    x = x / max(1e-9, np.max(np.abs(x))) * peak
    x = fade_edges(x, edges_ms)
    pcm = (x * 32767).astype("<i2").tobytes()
    with tempfile.TemporaryDirectory() as tmp:
        wav = pathlib.Path(tmp) / "in.wav"
        with wave.open(str(wav), "wb") as w:
            w.setnchannels(1)
            w.setsampwidth(2)
            w.setframerate(RATE)
            w.writeframes(pcm)
        subprocess.run(["lame", "--quiet", "-m", "m", "-b", str(kbps), "--resample", "44.1", str(wav),
                        str(OUT / name)], check=True)


def main() -> int:
    OUT.mkdir(parents=True, exist_ok=True)
    encode(mission(), "mission.mp3", 96, peak=0.8)
    for name, make in (("se_card.mp3", se_card), ("se_star.mp3", se_star), ("se_boom.mp3", se_boom),
                       ("se_over.mp3", se_over), ("se_shutter.mp3", se_shutter)):
        encode(make(), name, 80, edges_ms=1.0)
    for name, notes in PIANO1.items():
        encode(chord(notes, 2.0 if len(notes) > 1 else 1.5), name, 80)
    for name, m in PIANO2.items():
        encode(piano(midi_hz(m), 1.2, bright=1.3), name, 80)
    print("make_sounds: %d files" % len(list(OUT.glob("*.mp3"))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
