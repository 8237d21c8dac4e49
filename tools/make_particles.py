#!/usr/bin/python3
"""Writes the four particle effects into assets/particles.

The files are JSON (the engine's particle format, despite the .plist name). The game sets sizes,
speeds, lives and colours of each effect in code as well; the values here match those, and the
rest (textures, counts, emission times, gravity, spin, spread) are chosen for each effect:
a quick gold sparkle for a coin, a short many-coloured pop where a hero is lost, a slow firework
for a new best score, and a gold star burst when a Play-All star lands.
Emission rate is maxParticles / life, so a burst emits about maxParticles * duration / life.
"""
import json
import sys

from textsets import ASSETS

GOLD = [0.988, 0.784, 0.361]


def effect(**values):
    base = {"texture": "particle_star.png", "maxParticles": 40, "duration": 0.1, "life": 0.8, "lifeVariance": 0.0,
            "startSize": 40, "startSizeVariance": 0, "endSize": -1, "endSizeVariance": 0,
            "angle": 90, "angleVariance": 180, "speed": 400, "speedVariance": 0,
            "gravity": [0, 0], "positionVariance": [0, 0],
            "startColor": [1, 1, 1, 1], "startColorVariance": [0, 0, 0, 0],
            "endColor": [1, 1, 1, 0], "endColorVariance": [0, 0, 0, 0],
            "startSpin": 0, "startSpinVariance": 0, "endSpin": 0, "endSpinVariance": 0, "additive": False}
    base.update(values)
    return base


EFFECTS = {
    "particle_get_coin.plist": effect(
        maxParticles=24, duration=0.25, life=0.382, lifeVariance=0.0, startSize=64, startSizeVariance=16,
        endSize=-1, speed=512, speedVariance=128, gravity=[0, -900], positionVariance=[12, 12],
        startColor=GOLD + [1], endColor=GOLD + [0], startSpin=0, startSpinVariance=45, endSpin=270,
        endSpinVariance=90),
    "particle_hero_over.plist": effect(
        texture="particle_circle.png", maxParticles=25, duration=0.382, life=0.25, lifeVariance=0.125,
        startSize=128, startSizeVariance=32, endSize=16, endSizeVariance=16, speed=1280, speedVariance=256,
        gravity=[0, -400], positionVariance=[16, 16], startColor=[1, 1, 1, 0.75], startColorVariance=[1, 1, 1, 0],
        endColor=[1, 1, 1, 0.25], endColorVariance=[1, 1, 1, 0]),
    "particle_best_fire.plist": effect(
        maxParticles=512, duration=0.1, life=1.0, lifeVariance=0.25, startSize=64, startSizeVariance=16,
        endSize=32, endSizeVariance=8, speed=512, speedVariance=256, gravity=[0, -320], positionVariance=[16, 16],
        startColor=[1, 1, 1, 1], startColorVariance=[1, 1, 1, 0], endColor=[1, 1, 1, 0.5],
        endColorVariance=[1, 1, 1, 0.5], startSpin=0, startSpinVariance=180, endSpin=360, endSpinVariance=180),
    "particle_playall_star.plist": effect(
        maxParticles=48, duration=0.3, life=0.5, lifeVariance=0.15, startSize=80, startSizeVariance=20,
        endSize=-1, speed=640, speedVariance=160, gravity=[0, -600], positionVariance=[24, 24],
        startColor=GOLD + [1], endColor=GOLD + [0], startSpin=0, startSpinVariance=90, endSpin=360,
        endSpinVariance=120),
}


def main() -> int:
    out = ASSETS / "particles"
    out.mkdir(parents=True, exist_ok=True)
    for name, values in EFFECTS.items():
        (out / name).write_text(json.dumps(values, indent=2) + "\n", encoding="utf-8")
    print("make_particles: %d files" % len(EFFECTS))
    return 0


if __name__ == "__main__":
    sys.exit(main())
