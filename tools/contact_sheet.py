#!/usr/bin/python3
"""Renders every picture in assets/images onto one contact sheet, for a person to look at.

Each picture is drawn in a cell on a checkerboard (so transparency shows) and again on the game's
colours where it is meant to sit on a coloured button, with its name and pixel size beneath.
Usage: contact_sheet.py [output.png] (default /tmp/contact.png).
"""
import sys

from PIL import Image, ImageDraw, ImageFont

from textsets import ASSETS

CELL = 180
LABEL = 28
COLS = 10
# Pictures drawn over coloured buttons get a coloured backing on the sheet, as in the game.
BACKINGS = [("menu_hero_red", (255, 87, 87)), ("menu_hero_orange", (251, 204, 96)), ("menu_hero_green", (79, 220, 116)),
            ("menu_hero_blue", (102, 189, 242)), ("menu_hero_purple", (192, 89, 242)),
            ("menu_hero_pink", (254, 78, 149)), ("option_", (192, 192, 192)), ("game_button_", (102, 189, 242)), ("btn_close", (254, 78, 149)),
            ("menu_hero_", (255, 87, 87)), ("notification_week_ok", (79, 220, 116)), ("slider", (192, 89, 242)),
            ("menu_logo_", (192, 192, 192)), ("particle_", (37, 41, 50)), ("character_light", (37, 41, 50))]


def backing(name):
    for prefix, colour in BACKINGS:
        if name.startswith(prefix):
            return colour
    return None


def checker(w, h):
    img = Image.new("RGBA", (w, h), (243, 248, 250, 255))
    d = ImageDraw.Draw(img)
    for y in range(0, h, 12):
        for x in range(0, w, 12):
            if (x // 12 + y // 12) % 2:
                d.rectangle([x, y, x + 11, y + 11], fill=(228, 233, 236, 255))
    return img


def main() -> int:
    out = sys.argv[1] if len(sys.argv) > 1 else "/tmp/contact.png"
    files = sorted((ASSETS / "images").glob("*.png"))
    rows = (len(files) + COLS - 1) // COLS
    sheet = Image.new("RGBA", (COLS * CELL, rows * (CELL + LABEL)), (255, 255, 255, 255))
    font = ImageFont.truetype(str(ASSETS / "fonts" / "Skia.ttf"), 12)
    draw = ImageDraw.Draw(sheet)
    for i, path in enumerate(files):
        x, y = (i % COLS) * CELL, (i // COLS) * (CELL + LABEL)
        img = Image.open(path).convert("RGBA")
        cell = checker(CELL - 8, CELL - 8)
        colour = backing(path.name)
        if colour:
            ImageDraw.Draw(cell).rounded_rectangle([6, 6, CELL - 15, CELL - 15], 10, fill=colour + (255,))
        thumb = img.copy()
        thumb.thumbnail((CELL - 20, CELL - 20), Image.LANCZOS)
        cell.alpha_composite(thumb, ((CELL - 8 - thumb.width) // 2, (CELL - 8 - thumb.height) // 2))
        sheet.alpha_composite(cell, (x + 4, y + 4))
        draw.text((x + 4, y + CELL - 2), path.stem[:28], fill=(37, 41, 50), font=font)
        draw.text((x + 4, y + CELL + 12), "%dx%d" % img.size, fill=(140, 140, 140), font=font)
    sheet.save(out)
    print("contact_sheet: %d pictures -> %s" % (len(files), out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
