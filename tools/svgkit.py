"""Small helpers for drawing our pictures as SVG and rendering them with rsvg-convert.

Every picture is described as SVG text in its own pixel size, rendered once, and saved with PIL so
the PNG bytes depend only on the pixels (the same input always gives the same file); a picture a
small palette keeps faithful is stored on that palette.
"""
import io
import math
import subprocess

from fontTools.pens.svgPathPen import SVGPathPen
from fontTools.pens.transformPen import TransformPen
from fontTools.ttLib import TTFont
from PIL import Image, ImageChops

# The game's palette.
RED = "#FF5757"
YELLOW = "#FBCC60"
GREEN = "#4FDC74"
BLUE = "#66BDF2"
PURPLE = "#C059F2"
PINK = "#FE4E95"
GREY = "#C0C0C0"
INK = "#252932"
WHITE = "#FFFFFF"
BG1 = "#F3F8FA"
GROUND_RED = "#F4E9E9"
GROUND_YELLOW = "#F4F4E9"
GROUND_GREEN = "#E9F4E9"
GROUND_BLUE = "#E9F4F4"
GROUND_PURPLE = "#E9E9F4"


def mix(a: str, b: str, t: float) -> str:
    """Colour a blended towards b by t (0 = a, 1 = b)."""
    ca = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    cb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#%02X%02X%02X" % tuple(round(x + (y - x) * t) for x, y in zip(ca, cb))


def svg_doc(w: int, h: int, body: str, defs: str = "") -> str:
    return ('<svg xmlns="http://www.w3.org/2000/svg" width="%d" height="%d" viewBox="0 0 %d %d">'
            '<defs>%s</defs>%s</svg>' % (w, h, w, h, defs, body))


def render(svg: str, w: int, h: int) -> Image.Image:
    png = subprocess.run(["rsvg-convert", "-w", str(w), "-h", str(h), "-f", "png"],
                         input=svg.encode("utf-8"), capture_output=True, check=True).stdout
    return Image.open(io.BytesIO(png)).convert("RGBA")


# A picture is stored on a palette (16, 32 or 256 colours) when the palette keeps it faithful:
# colour errors of at most PALETTE_MEAN_ERROR levels on average and more than 8 levels on at most
# PALETTE_OFF_SHARE of the samples, compared premultiplied (a colour under full transparency is
# never seen). Flat pastel drawings qualify and shrink to about half; of the versions that qualify,
# the smallest file is stored, and a picture none keeps (a smooth gradient) stays in full colour.
PALETTE_SIZES = (16, 32, 256)
PALETTE_MEAN_ERROR = 0.5
PALETTE_OFF_SHARE = 0.01


def premultiplied(img: Image.Image) -> Image.Image:
    r, g, b, a = img.split()
    return Image.merge("RGBA", [ImageChops.multiply(c, a) for c in (r, g, b)] + [a])


def is_faithful(img: Image.Image, indexed: Image.Image) -> bool:
    histogram = ImageChops.difference(premultiplied(img), premultiplied(indexed.convert("RGBA"))).histogram()
    samples = img.width * img.height * 4
    levels = [(level % 256, count) for level, count in enumerate(histogram)]
    mean = sum(level * count for level, count in levels) / samples
    off = sum(count for level, count in levels if level > 8) / samples
    return mean <= PALETTE_MEAN_ERROR and off <= PALETTE_OFF_SHARE


def png_bytes(img: Image.Image) -> bytes:
    out = io.BytesIO()
    img.save(out, format="PNG", optimize=True)
    return out.getvalue()


def save(img: Image.Image, path) -> None:
    best = png_bytes(img)
    for colours in PALETTE_SIZES:
        indexed = img.quantize(colors=colours, method=Image.Quantize.LIBIMAGEQUANT, dither=Image.Dither.NONE)
        if is_faithful(img, indexed):
            data = png_bytes(indexed)
            if len(data) < len(best):
                best = data
    with open(path, "wb") as out:
        out.write(best)


def star_points(cx, cy, r_out, r_in, n=5, rot=-90.0):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append("%.2f,%.2f" % (cx + r * math.cos(a), cy + r * math.sin(a)))
    return " ".join(pts)


def rounded_star_path(cx, cy, r_out, r_in, n=5, rot=-90.0):
    """A star whose tips are softened, as a path with quadratic corners."""
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180.0 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    d = []
    k = 0.18
    for i, p in enumerate(pts):
        prev, nxt = pts[i - 1], pts[(i + 1) % len(pts)]
        a = (p[0] + (prev[0] - p[0]) * k, p[1] + (prev[1] - p[1]) * k)
        b = (p[0] + (nxt[0] - p[0]) * k, p[1] + (nxt[1] - p[1]) * k)
        d.append(("M" if i == 0 else "L") + "%.2f,%.2f Q%.2f,%.2f %.2f,%.2f" % (a + p + b))
    return " ".join(d) + " Z"


class Lettering:
    """Turns text into SVG outline paths with a font file, so pictures never depend on which fonts
    the machine happens to have."""

    def __init__(self, path: str, number: int = 0):
        self.font = TTFont(path, fontNumber=number)
        self.glyphs = self.font.getGlyphSet()
        self.cmap = self.font.getBestCmap()
        self.upm = self.font["head"].unitsPerEm

    def width(self, text: str, size: float, spacing: float = 0.0) -> float:
        s = size / self.upm
        return sum(self.glyphs[self.cmap[ord(c)]].width * s + spacing for c in text) - spacing

    def path(self, text: str, size: float, x: float, baseline: float, anchor: str = "middle",
             spacing: float = 0.0) -> str:
        s = size / self.upm
        w = self.width(text, size, spacing)
        cursor = x - (w / 2 if anchor == "middle" else (w if anchor == "end" else 0))
        pen = SVGPathPen(self.glyphs)
        for c in text:
            g = self.glyphs[self.cmap[ord(c)]]
            g.draw(TransformPen(pen, (s, 0, 0, -s, cursor, baseline)))
            cursor += g.width * s + spacing
        return pen.getCommands()
