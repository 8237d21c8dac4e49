#!/usr/bin/python3
"""Builds the four shipped fonts as subsets of free fonts from Debian packages.

Each font keeps printable ASCII and common Latin punctuation, plus every character that the
localisation texts of its languages use, so the shipped files stay small while every label the
game can show still renders. Run again whenever a text changes.
"""
import pathlib
import subprocess
import sys

from fontTools.ttLib import TTFont

from textsets import ASSETS, strings_text

# (shipped name, source file, font number inside a collection, languages whose texts it renders,
#  extra characters, Debian package)
FONTS = [
    ("Skia.ttf", "/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf", None, ["en"], "", "fonts-quicksand"),
    ("MTLmr3m.ttf", "/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf", None, ["ja"],
     # Every kana, so that a new Japanese text rarely needs a rebuild.
     "".join(chr(c) for c in range(0x3041, 0x3097)) + "".join(chr(c) for c in range(0x30A1, 0x30FB)) + "ー・「」『』（）！？、。～",
     "fonts-motoya-l-maruberi"),
    ("youyuan.ttf", "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", 2, ["zh-Hans", "zh-Hant"],
     "，。！？、：；（）「」《》【】…—", "fonts-noto-cjk"),
    ("ArialRoundedBold.ttf", "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf", None, ["en"], "", "fonts-comfortaa"),
]

# Subsets are modified fonts; a font whose licence reserves its name ships under a name of ours.
RENAMED = {"ArialRoundedBold.ttf": "Quorvale Round Numbers"}

BASE = "".join(chr(c) for c in range(0x20, 0x7F)) + "\u00a0\u00b7\u2013\u2014\u2018\u2019\u201c\u201d\u2026\u00d7"


def rename(path: pathlib.Path, family: str) -> None:
    # Keep the source's timestamp: saving would otherwise stamp the time of the run into the file.
    font = TTFont(str(path), recalcTimestamp=False)
    table = font["name"]
    style = table.getDebugName(2) or "Regular"
    names = {1: family, 3: family.replace(" ", "") + "-" + style, 4: family + " " + style,
             6: family.replace(" ", "") + "-" + style, 16: family, 17: style}
    for record in list(table.names):
        if record.nameID in (16, 17) and record.nameID not in names:
            continue
        if record.nameID in names:
            record.string = names[record.nameID]
    font.save(str(path))


def main() -> int:
    out_dir = ASSETS / "fonts"
    out_dir.mkdir(parents=True, exist_ok=True)
    missing = [f[5] for f in FONTS if not pathlib.Path(f[1]).exists()]
    if missing:
        print("make_fonts: install the font packages first: apt-get install " + " ".join(sorted(set(missing))))
        return 1
    for name, source, number, langs, extra, _package in FONTS:
        chars = set(BASE + extra)
        for lang in langs:
            chars |= set(strings_text(lang))
        chars = "".join(sorted(c for c in chars if c >= " "))
        text_file = out_dir / (name + ".chars.tmp")
        text_file.write_text(chars, encoding="utf-8")
        cmd = [sys.executable, "-m", "fontTools.subset", source, "--text-file=" + str(text_file),
               "--output-file=" + str(out_dir / name), "--layout-features=kern,liga,locl,palt",
               "--name-IDs=*", "--name-legacy", "--name-languages=*", "--no-hinting", "--desubroutinize"]
        if number is not None:
            cmd.append("--font-number=%d" % number)
        subprocess.run(cmd, check=True)
        text_file.unlink()
        if name in RENAMED:
            rename(out_dir / name, RENAMED[name])
        print("make_fonts: %s %d characters, %d bytes" % (name, len(chars), (out_dir / name).stat().st_size))
    return 0


if __name__ == "__main__":
    sys.exit(main())
