#!/usr/bin/env bash
# Regenerates every generated asset: pictures, sounds, particle files and the font subsets. The
# localisation texts in assets/*.lproj are written by hand; the fonts are subset to the characters
# they use, so run this again after changing a text. The output is deterministic: running it twice
# leaves the same files.
#
# Needs (Debian): python3-pil python3-numpy python3-fonttools librsvg2-bin lame, and for the fonts
# and logos fonts-quicksand fonts-comfortaa fonts-motoya-l-maruberi fonts-noto-cjk.
set -euo pipefail
cd "$(dirname "$0")"
export PYTHONDONTWRITEBYTECODE=1
py=/usr/bin/python3
$py make_fonts.py
$py make_images.py
$py make_particles.py
$py make_sounds.py
$py contact_sheet.py /tmp/contact.png
