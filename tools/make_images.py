#!/usr/bin/python3
"""Draws every picture of the game into assets/images.

Flat pastel pictures on the game's palette: white glyph icons on transparency (the screens draw
them over coloured buttons), the 24 round heroes, the main menu's card pictures, stars, badges,
the colour wheel, slider parts, particle textures and the localised logos. Each picture is made
at the size the screens draw it (one pixel per unit of the 1280-wide design screen), so it stays
sharp on a 1080-wide phone.
"""
import math
import sys

from heroes import HEROES, hero_svg
from svgkit import (BLUE, GREEN, GREY, INK, PINK, PURPLE, RED, WHITE, YELLOW, Lettering, mix, render,
                    rounded_star_path, save, svg_doc)
from textsets import ASSETS

OUT = ASSETS / "images"
GOLD = "#FBCC60"
GOLD_EDGE = "#F2A93B"


def put(name, w, h, body, defs="", pixels=None):
    """Draws body on a w x h canvas and stores it at that many pixels, or at pixels=(pw, ph)."""
    pw, ph = pixels or (w, h)
    save(render(svg_doc(w, h, body, defs), pw, ph), OUT / name)


def place(glyph, size, box=100.0, scale=1.0, dy=0.0):
    """A 100-unit glyph centred on a size x size canvas at the given share of it."""
    s = size / box * scale
    off = (size - box * s) / 2
    return '<g transform="translate(%.2f %.2f) scale(%.4f)">%s</g>' % (off, off + dy, s, glyph)


def masked(uid, shape, holes):
    """A white shape with transparent cut-outs."""
    return ('<mask id="m%s"><rect x="-50" y="-50" width="200" height="200" fill="black"/>'
            '<g fill="white" stroke="white">%s</g><g fill="black" stroke="black">%s</g></mask>'
            '<rect x="-50" y="-50" width="200" height="200" fill="%s" mask="url(#m%s)"/>'
            % (uid, shape, holes, WHITE, uid))


# --- white glyphs in a 100 x 100 box ---------------------------------------------------------------

def g_home():
    return masked("home", '<path d="M50,12 L92,48 L80,48 L80,88 L20,88 L20,48 L8,48 Z" stroke-width="8" '
                  'stroke-linejoin="round"/>', '<rect x="41" y="62" width="18" height="27" rx="4" stroke="none"/>')


def g_back():
    return ('<path d="M62,18 L30,50 L62,82" fill="none" stroke="%s" stroke-width="15" stroke-linecap="round" '
            'stroke-linejoin="round"/>' % WHITE)


def g_close():
    return ('<path d="M24,24 L76,76 M76,24 L24,76" stroke="%s" stroke-width="15" stroke-linecap="round"/>' % WHITE)


def g_camera():
    return masked("cam", '<rect x="8" y="28" width="84" height="58" rx="14"/><rect x="32" y="16" width="36" '
                  'height="20" rx="6"/>', '<circle cx="50" cy="57" r="19" stroke="none"/>') + \
        '<circle cx="50" cy="57" r="11" fill="%s"/><circle cx="79" cy="40" r="4" fill="%s" opacity="0"/>' % (WHITE, WHITE)


def g_replay():
    return ('<path d="M79,56 A30,30 0 1 1 70,28" fill="none" stroke="%s" stroke-width="13" stroke-linecap="round"/>'
            '<path d="M60,12 L86,24 L66,44 Z" fill="%s" stroke="%s" stroke-width="6" stroke-linejoin="round"/>'
            % (WHITE, WHITE, WHITE))


def g_trophy():
    return ('<path d="M28,14 H72 V40 A22,22 0 0 1 28,40 Z" fill="%s"/>'
            '<path d="M28,22 H14 Q12,44 32,50 M72,22 H86 Q88,44 68,50" fill="none" stroke="%s" stroke-width="7" '
            'stroke-linejoin="round" stroke-linecap="round"/>'
            '<rect x="45" y="58" width="10" height="16" fill="%s"/><rect x="28" y="74" width="44" height="12" rx="5" '
            'fill="%s"/>' % (WHITE, WHITE, WHITE, WHITE))


def g_face(uid):
    return masked(uid, '<circle cx="50" cy="52" r="38"/>',
                  '<ellipse cx="37" cy="48" rx="5.5" ry="7" stroke="none"/><ellipse cx="63" cy="48" rx="5.5" ry="7" '
                  'stroke="none"/><path d="M38,64 Q50,76 62,64" fill="none" stroke-width="6" stroke-linecap="round"/>')


def g_newhero():
    return g_face("nh") + ('<path d="M84,8 l4,10 10,4 -10,4 -4,10 -4,-10 -10,-4 10,-4 Z" fill="%s"/>' % WHITE)


def g_video():
    return masked("vid", '<rect x="8" y="20" width="84" height="60" rx="14"/>',
                  '<path d="M42,36 L64,50 L42,64 Z" stroke-width="4" stroke-linejoin="round"/>')


def g_star():
    return '<path d="%s" fill="%s"/>' % (rounded_star_path(50, 53, 44, 20), WHITE)


def g_gear():
    teeth = "".join('<rect x="43" y="6" width="14" height="20" rx="3" transform="rotate(%d 50 50)"/>' % a
                    for a in range(0, 360, 45))
    return masked("gear", teeth + '<circle cx="50" cy="50" r="31"/>', '<circle cx="50" cy="50" r="13" stroke="none"/>')


def g_more():
    return "".join('<rect x="%d" y="%d" width="34" height="34" rx="9" fill="%s"/>' % (x, y, WHITE)
                   for x in (12, 54) for y in (12, 54))


def g_note():
    return ('<path d="M36,72 V24 L80,14 V62" fill="none" stroke="%s" stroke-width="8" stroke-linejoin="round"/>'
            '<path d="M36,24 L80,14 V30 L36,40 Z" fill="%s"/>'
            '<ellipse cx="26" cy="74" rx="13" ry="10" fill="%s"/><ellipse cx="70" cy="64" rx="13" ry="10" fill="%s"/>'
            % (WHITE, WHITE, WHITE, WHITE))


def g_speaker():
    return '<path d="M12,38 H30 L52,18 V82 L30,62 H12 Z" fill="%s" stroke="%s" stroke-width="4" ' \
           'stroke-linejoin="round"/>' % (WHITE, WHITE)


def g_waves():
    return ('<path d="M64,36 Q72,50 64,64 M74,26 Q88,50 74,74" fill="none" stroke="%s" stroke-width="7" '
            'stroke-linecap="round"/>' % WHITE)


def g_mute_x():
    return '<path d="M66,38 L88,60 M88,38 L66,60" stroke="%s" stroke-width="8" stroke-linecap="round"/>' % WHITE


def g_bell():
    return ('<path d="M50,12 Q26,14 26,42 V60 L16,74 H84 L74,60 V42 Q74,14 50,12 Z" fill="%s" '
            'stroke="%s" stroke-width="4" stroke-linejoin="round"/>'
            '<path d="M40,80 Q50,94 60,80 Z" fill="%s"/><circle cx="50" cy="10" r="5" fill="%s"/>'
            % (WHITE, WHITE, WHITE, WHITE))


def slashed(uid, glyph):
    """The glyph with a diagonal bar through it, cut free by a thin gap."""
    return ('<mask id="s%s"><rect x="-50" y="-50" width="200" height="200" fill="white"/>'
            '<path d="M14,10 L90,92" stroke="black" stroke-width="20" stroke-linecap="round"/></mask>'
            '<g mask="url(#s%s)">%s</g><path d="M14,10 L90,92" stroke="%s" stroke-width="8" stroke-linecap="round"/>'
            % (uid, uid, glyph, WHITE))


def icons():
    small = {  # 200 x 200 icons over coloured buttons and title bars
        "option_home.png": g_home(), "option_back.png": g_back(), "btn_close.png": g_close(),
        "option_camera.png": g_camera(),
        "game_button_home.png": g_home(), "game_button_camera.png": g_camera(), "game_button_play.png": g_replay(),
        "game_button_rank.png": g_trophy(), "game_button_hero.png": g_newhero(), "game_button_video.png": g_video(),
        "game_button_rate.png": g_star(),
    }
    for name, glyph in small.items():
        put(name, 200, 200, place(glyph, 200, scale=0.5))
    # The main menu's option icons (the camera is also a 200-unit header button) are drawn 160 units
    # wide: 180 pixels on a 1440-wide phone, the size they are stored at.
    options = {"option_title.png": g_trophy(), "option_character.png": g_face("oc"), "option_help.png": g_gear()}
    for name, glyph in options.items():
        put(name, 200, 200, place(glyph, 200, scale=0.5), pixels=(180, 180))
    tiles = {  # 320 x 320 settings tiles
        "option_sound_bgm_on.png": g_note(), "option_sound_bgm_off.png": slashed("b", g_note()),
        "option_sound_se_on.png": g_speaker() + g_waves(), "option_sound_se_off.png": g_speaker() + g_mute_x(),
        "option_reminder_on.png": g_bell(), "option_reminder_off.png": slashed("r", g_bell()),
        "option_rate.png": g_star(), "option_more.png": g_more(),
    }
    for name, glyph in tiles.items():
        put(name, 320, 320, place(glyph, 320, scale=0.5))


# --- stars, coin, badges, lock, shadow, hand, light ---------------------------------------------

def stars():
    def gold_star(size):
        c = size / 2
        return ('<path d="%s" fill="%s" stroke="%s" stroke-width="%.1f" stroke-linejoin="round"/>'
                '<path d="%s" fill="#FFE39A"/>'
                % (rounded_star_path(c, c * 1.06, c * 0.86, c * 0.40), GOLD, GOLD_EDGE, size * 0.035,
                   rounded_star_path(c * 0.93, c * 0.98, c * 0.34, c * 0.16)))
    put("game_stars_icon.png", 200, 200, gold_star(200))
    put("game_playall_star_icon.png", 256, 256, gold_star(256))
    put("game_playall_star_base.png", 256, 256,
        '<path d="%s" fill="#E4E8EC" stroke="#D3D8DE" stroke-width="9" stroke-linejoin="round"/>'
        % rounded_star_path(128, 136, 110, 51))
    # White so that the flying copies can be tinted; a faint warm centre keeps it lively on its own.
    put("option_character_stars.png", 200, 200,
        '<path d="%s" fill="#FFFFFF"/><path d="%s" fill="#FFF3C4"/>'
        % (rounded_star_path(100, 106, 88, 40), rounded_star_path(100, 106, 40, 18)))
    put("particle_star.png", 128, 128, '<path d="%s" fill="#FFFFFF"/>' % rounded_star_path(64, 68, 60, 27))
    put("particle_circle.png", 128, 128,
        '<circle cx="64" cy="64" r="62" fill="url(#g)"/>',
        '<radialGradient id="g"><stop offset="0" stop-color="#FFFFFF"/><stop offset="0.55" stop-color="#FFFFFF"/>'
        '<stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/></radialGradient>')
    put("game_coin.png", 48, 48,
        '<circle cx="24" cy="24" r="22" fill="%s"/><circle cx="24" cy="24" r="17" fill="%s"/><path d="%s" fill="%s"/>'
        % (GOLD_EDGE, GOLD, rounded_star_path(24, 25, 11, 5), "#FFF1C2"))


def badges():
    put("badge.png", 64, 64, '<circle cx="32" cy="32" r="30" fill="#FFFFFF"/><circle cx="32" cy="32" r="25" fill="%s"/>'
        % RED)
    put("badge_32.png", 32, 32, '<circle cx="16" cy="16" r="15" fill="#FFFFFF"/><circle cx="16" cy="16" r="12" '
        'fill="%s"/>' % RED)


def lock_and_shadow():
    put("game_hero_locked.png", 128, 128,
        '<circle cx="64" cy="64" r="61" fill="#D3D7DC"/><circle cx="60" cy="58" r="60" fill="#E2E5E9" '
        'clip-path="url(#c)"/>'
        '<path d="M46,58 V46 A18,18 0 0 1 82,46 V58" fill="none" stroke="#FFFFFF" stroke-width="10"/>'
        '<rect x="36" y="56" width="56" height="42" rx="10" fill="#FFFFFF"/>'
        '<circle cx="64" cy="73" r="6" fill="#C9CED4"/><rect x="61" y="74" width="6" height="13" rx="3" '
        'fill="#C9CED4"/>', '<clipPath id="c"><circle cx="64" cy="64" r="61"/></clipPath>')
    put("game_hero_shadow.png", 128, 128, '<ellipse cx="64" cy="64" rx="50" ry="12" fill="url(#s)"/>',
        '<radialGradient id="s"><stop offset="0" stop-color="#252932" stop-opacity="0.28"/>'
        '<stop offset="0.7" stop-color="#252932" stop-opacity="0.18"/>'
        '<stop offset="1" stop-color="#252932" stop-opacity="0"/></radialGradient>')


def tutorial_hand():
    ripple = ('<path d="M52,48 A26,26 0 0 1 96,40 M40,44 A40,40 0 0 1 108,30" fill="none" stroke="%s" '
              'stroke-width="7" stroke-linecap="round" opacity="0.8"/>' % PINK)
    hand = ('<path d="M74,58 Q74,46 84,46 Q94,46 94,58 V100 Q98,90 108,90 Q118,92 116,102 Q128,98 132,110 '
            'Q144,110 146,122 L146,146 Q146,180 116,186 L96,186 Q80,186 70,170 L44,128 Q38,116 48,110 '
            'Q58,106 66,116 L74,126 Z" fill="#FFFFFF" stroke="%s" stroke-width="7" stroke-linejoin="round"/>'
            '<path d="M116,102 V124 M132,110 V126" stroke="%s" stroke-width="5" stroke-linecap="round"/>' % (INK, INK))
    put("game_tutorial_hand.png", 200, 200, '<g transform="translate(-12 2)">%s%s</g>' % (ripple, hand))


def light_ray():
    # One soft beam from the centre to the top edge; the screen turns sixteen of them around a point.
    put("character_light.png", 800, 800,
        '<path d="M400,400 L352,0 L448,0 Z" fill="url(#r)"/>',
        '<linearGradient id="r" x1="0" y1="1" x2="0" y2="0" gradientUnits="objectBoundingBox">'
        '<stop offset="0" stop-color="#FFF6C8" stop-opacity="0"/><stop offset="0.25" stop-color="#FFF6C8" '
        'stop-opacity="0.9"/><stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/></linearGradient>')


# --- reminder screen parts --------------------------------------------------------------------------

def reminder_parts():
    # The bubble's tail points right and down, at the hero button beside its lower right corner.
    put("notification_pop.png", 1000, 480,
        '<g transform="translate(0 6)"><path d="M60,14 H850 Q900,14 900,64 V300 L990,400 L880,370 Q870,404 836,404 '
        'H60 Q10,404 10,354 V64 Q10,14 60,14 Z" fill="#252932" opacity="0.10"/></g>'
        '<path d="M60,14 H850 Q900,14 900,64 V300 L990,400 L880,370 Q870,404 836,404 H60 Q10,404 10,354 V64 '
        'Q10,14 60,14 Z" fill="#FFFFFF" stroke="#E3E8EC" stroke-width="6" stroke-linejoin="round"/>')
    put("notification_week_ok.png", 176, 176,
        '<rect x="6" y="6" width="164" height="164" rx="18" fill="none" stroke="#FFFFFF" stroke-width="10"/>'
        '<circle cx="140" cy="36" r="26" fill="#FFFFFF"/><path d="M127,37 L137,47 L154,27" fill="none" '
        'stroke="%s" stroke-width="7" stroke-linecap="round" stroke-linejoin="round"/>' % INK)
    put("slider_back.png", 1080, 40, '<rect x="4" y="8" width="1072" height="24" rx="12" fill="#FFFFFF" '
        'opacity="0.45"/>')
    put("slider_pressbar.png", 1080, 40, '<rect x="4" y="8" width="1072" height="24" rx="12" fill="#FFFFFF"/>')

    def thumb(fill, ring):
        return ('<circle cx="48" cy="51" r="40" fill="#252932" opacity="0.15"/><circle cx="48" cy="47" r="40" '
                'fill="%s"/><circle cx="48" cy="47" r="16" fill="%s"/>' % (fill, ring))
    put("slidernode_normal.png", 96, 96, thumb("#FFFFFF", "#E6EAEE"))
    put("slidernode_press.png", 96, 96, thumb("#F0F2F5", "#C0C6CD"))
    put("slidernode_disable.png", 96, 96, thumb("#D5D9DE", "#C0C6CD"))


# --- cross-promotion buttons -------------------------------------------------------------------------

def app_buttons():
    put("btn_app2app.png", 144, 144, '<rect x="4" y="7" width="136" height="134" rx="30" fill="#252932" '
        'opacity="0.12"/><rect x="4" y="3" width="136" height="134" rx="30" fill="#FFFFFF"/>')
    dots = "".join('<circle cx="%.1f" cy="%.1f" r="13" fill="%s"/>' % (60 + 30 * math.sin(math.radians(72 * i)),
                                                                     60 - 30 * math.cos(math.radians(72 * i)), c)
                   for i, c in enumerate((RED, GREEN, BLUE, YELLOW, PURPLE)))
    put("btn_app2devloper.png", 120, 120, '<rect x="4" y="4" width="112" height="112" rx="26" fill="%s"/>%s'
        '<circle cx="60" cy="60" r="10" fill="#FFFFFF"/>' % (mix(PINK, WHITE, 0.82), dots))


# --- game icons and the colour wheel -----------------------------------------------------------------

def game_icons():
    ball = '<circle cx="%s" cy="%s" r="%s" fill="#FFFFFF"/>'
    glyphs = {
        "red": '<rect x="14" y="58" width="24" height="30" rx="4" fill="#FFFFFF"/><rect x="66" y="58" width="22" '
               'height="30" rx="4" fill="#FFFFFF"/><rect x="36" y="52" width="34" height="7" rx="3" fill="#FFFFFF"/>'
               + ball % (26, 44, 11),
        "yellow": "".join('<path d="M50,50 L%.1f,%.1f A38,38 0 0 1 %.1f,%.1f Z" fill="#FFFFFF" opacity="%.2f"/>'
                          % (50 + 38 * math.sin(math.radians(a - 34)), 50 - 38 * math.cos(math.radians(a - 34)),
                             50 + 38 * math.sin(math.radians(a + 34)), 50 - 38 * math.cos(math.radians(a + 34)), o)
                          for a, o in zip(range(0, 360, 72), (1, 0.55, 0.8, 0.55, 0.8)))
                  + '<circle cx="50" cy="50" r="13" fill="%s"/>' % YELLOW
                  + '<rect x="46" y="16" width="8" height="34" rx="4" fill="%s"/>' % YELLOW,
        "green": '<rect x="22" y="72" width="56" height="14" rx="4" fill="#FFFFFF"/><rect x="28" y="56" width="50" '
                 'height="14" rx="4" fill="#FFFFFF" opacity="0.85"/><rect x="18" y="40" width="50" height="14" rx="4" '
                 'fill="#FFFFFF" opacity="0.7"/>' + ball % (43, 27, 11),
        "blue": '<rect x="8" y="78" width="36" height="8" rx="4" fill="#FFFFFF"/><rect x="56" y="78" width="36" '
                'height="8" rx="4" fill="#FFFFFF"/>' + ball % (26, 40, 11) + ball % (74, 58, 11)
                + '<path d="M26,56 V68 M74,24 V42" stroke="#FFFFFF" stroke-width="4" stroke-linecap="round" '
                  'opacity="0.6"/>',
        "purple": '<rect x="60" y="10" width="14" height="30" rx="3" fill="#FFFFFF"/><rect x="60" y="64" width="14" '
                  'height="26" rx="3" fill="#FFFFFF"/><path d="M14,74 Q30,30 50,52" fill="none" stroke="#FFFFFF" '
                  'stroke-width="4" stroke-dasharray="2 8" stroke-linecap="round"/>' + ball % (34, 46, 11),
    }
    colours = {"red": RED, "yellow": YELLOW, "green": GREEN, "blue": BLUE, "purple": PURPLE}
    for key, glyph in glyphs.items():
        put("game_playall_%s.png" % key, 200, 200,
            '<rect x="16" y="20" width="168" height="168" rx="44" fill="%s"/>'
            '<rect x="16" y="12" width="168" height="168" rx="44" fill="%s"/>%s'
            % (mix(colours[key], "#000000", 0.15), colours[key], place(glyph, 200, scale=0.62, dy=-4)))


# The five wheel colours in the wheel's order, clockwise from the top, each with the white symbol
# that tells it apart for players who cannot tell the colours apart.
WHEEL = ((RED, "circle"), (GREEN, "triangle"), (BLUE, "square"), (YELLOW, "diamond"), (PURPLE, "star"))


def wheel_symbol(kind, colour):
    """A white symbol in a 100-unit box with a dark rim of its colour, so it reads on the pale
    segment and on the full colour alike."""
    rim = mix(colour, "#000000", 0.38)
    shapes = {
        "circle": '<circle cx="50" cy="50" r="34"/>',
        "triangle": '<path d="M50,14 L88,80 L12,80 Z" stroke-linejoin="round"/>',
        "square": '<rect x="20" y="20" width="60" height="60" rx="4"/>',
        "diamond": '<path d="M50,8 L88,50 L50,92 L12,50 Z" stroke-linejoin="round"/>',
        "star": '<path d="%s"/>' % rounded_star_path(50, 54, 46, 22),
    }
    return ('<g fill="#FFFFFF" stroke="%s" stroke-width="9" paint-order="stroke">%s</g>' % (rim, shapes[kind]))


def color_wheel():
    """Five segments clockwise from the top: red centred at the top, then green, blue, yellow and
    purple, 72 degrees each; the outer band carries the pure colour and each segment its symbol.
    Beside it, one badge per colour for the hand: the colour's disc with its symbol."""
    size = 1088
    c = size / 2
    outer, inner = c - 2, c - 48
    # The symbols sit two thirds of the way out, clear of the hero at the centre and of the
    # hand's own badge nearer in.
    symbol_radius, symbol_size = inner * 0.64, 150
    parts = []
    for k, (colour, _) in enumerate(WHEEL):
        a0, a1 = math.radians(72 * k - 36), math.radians(72 * k + 36)

        def pt(r, a):
            return "%.2f,%.2f" % (c + r * math.sin(a), c - r * math.cos(a))
        parts.append('<path d="M%s L%s A%.2f,%.2f 0 0 1 %s Z" fill="%s"/>'
                     % (pt(0, 0), pt(outer, a0), outer, outer, pt(outer, a1), colour))
        parts.append('<path d="M%s L%s A%.2f,%.2f 0 0 1 %s Z" fill="%s"/>'
                     % (pt(0, 0), pt(inner, a0), inner, inner, pt(inner, a1), mix(colour, WHITE, 0.30)))
    for k in range(5):
        a = math.radians(72 * k - 36)
        parts.append('<path d="M%.2f,%.2f L%.2f,%.2f" stroke="#FFFFFF" stroke-width="10" stroke-linecap="round"/>'
                     % (c + 90 * math.sin(a), c - 90 * math.cos(a), c + (inner - 6) * math.sin(a),
                        c - (inner - 6) * math.cos(a)))
    parts.append('<circle cx="%.1f" cy="%.1f" r="%.1f" fill="none" stroke="#FFFFFF" stroke-width="8"/>' % (c, c, inner))
    parts.append('<circle cx="%.1f" cy="%.1f" r="96" fill="#FFFFFF"/>' % (c, c))
    for k, (colour, kind) in enumerate(WHEEL):
        a = math.radians(72 * k)
        x = c + symbol_radius * math.sin(a) - symbol_size / 2
        y = c - symbol_radius * math.cos(a) - symbol_size / 2
        parts.append('<g transform="translate(%.2f %.2f) scale(%.4f)">%s</g>'
                     % (x, y, symbol_size / 100.0, wheel_symbol(kind, colour)))
    put("game_color_wheel.png", size, size, "".join(parts))

    badge = 112
    for colour, kind in WHEEL:
        put("game_color_mark_%s.png" % kind, badge, badge,
            '<circle cx="56" cy="56" r="51" fill="%s" stroke="#FFFFFF" stroke-width="6"/>%s'
            % (colour, place(wheel_symbol(kind, colour), badge, scale=0.7)))


# --- heroes -------------------------------------------------------------------------------------------

def standing(body):
    """The hero's body enlarged about the centre until its lowest visible row is the picture's last.

    The games give a hero a circle body as wide as its picture and stand it on blocks by that
    circle, so any transparent margin under the drawing shows as the hero floating. The drawing
    grows as far as it fits the square; a hero too wide to grow (big ears) is moved down for the rest.
    """
    alpha = render(svg_doc(128, 128, body), 128, 128).split()[3].point(lambda v: 255 if v > 128 else 0)
    left, top, right, bottom = alpha.getbbox()
    reach = max(64 - left, right - 64, 64 - top)
    scale = min(64.0 / (bottom - 64), 64.0 / reach)
    shift = 128 - (64 + (bottom - 64) * scale)
    return '<g transform="translate(64 %.3f) scale(%.4f) translate(-64 -64)">%s</g>' % (64 + shift, scale, body)


# The new-hero screen reveals a hero at 7.77 times its 128-unit card: 1118 pixels wide on a
# 1440-wide phone. The games and the hero grid draw it at its 128 units, so each hero has a picture
# of that size and a reveal picture of this one.
REVEAL_PIXELS = 1120


def reveal_name(name):
    return name.replace(".png", "_reveal.png")


def heroes():
    for i, name in enumerate(HEROES):
        body = standing(hero_svg(name, "h%d" % i))
        put(name, 128, 128, body)
        put(reveal_name(name), 128, 128, body, pixels=(REVEAL_PIXELS, REVEAL_PIXELS))


def hero_at(name, uid, x, y, size, rot=0):
    s = size / 128.0
    return ('<g transform="translate(%.1f %.1f) rotate(%.1f) scale(%.4f) translate(-64 -64)">%s</g>'
            % (x, y, rot, s, hero_svg(name, uid)))


def shadow(x, y, w):
    return '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="#252932" opacity="0.16"/>' % (x, y, w / 2, w / 9)


# The card pictures are drawn on a 440 x 320 canvas but shown much smaller: at most 175 x 127 pixels
# (the ranking screen's buttons on a 1440-wide phone; the menu's cards are 164 x 119 there), so
# they are stored at that size, in the canvas's proportions.
CARD_PICTURE_PIXELS = (176, 128)


def menu_heroes():
    """The pictures of the main menu's game cards, drawn on a 440 x 320 canvas over the card's colour."""
    white = "#FFFFFF"
    soft = 'fill="#FFFFFF" opacity="0.55"'
    scenes = {
        "menu_hero_red.png":
            '<rect x="20" y="196" width="130" height="124" rx="10" fill="%s"/>' % white
            + '<rect x="296" y="196" width="124" height="124" rx="10" fill="%s"/>' % white
            + '<rect x="142" y="184" width="160" height="16" rx="7" %s/>' % soft
            + hero_at("game_hero_ninja01.png", "r1", 96, 140, 110),
        "menu_hero_orange.png":
            '<circle cx="220" cy="160" r="142" fill="#FFFFFF" opacity="0.35"/>'
            + "".join('<path d="M220,160 L%.1f,%.1f A136,136 0 0 1 %.1f,%.1f Z" fill="%s"/>'
                      % (220 + 136 * math.sin(math.radians(a - 36)), 160 - 136 * math.cos(math.radians(a - 36)),
                         220 + 136 * math.sin(math.radians(a + 36)), 160 - 136 * math.cos(math.radians(a + 36)), col)
                      for a, col in zip(range(0, 360, 72), (RED, GREEN, BLUE, "#FFE7A8", PURPLE)))
            + '<circle cx="220" cy="160" r="92" fill="#FFFFFF"/>'
            + '<rect x="206" y="20" width="28" height="96" rx="14" fill="%s" transform="rotate(40 220 160)"/>' % INK
            + hero_at("game_hero_gril01.png", "o1", 220, 160, 110),
        "menu_hero_green.png":
            '<rect x="100" y="262" width="240" height="58" rx="8" fill="%s"/>' % white
            + '<rect x="112" y="206" width="212" height="54" rx="8" fill="%s" opacity="0.9"/>' % white
            + '<rect x="128" y="150" width="190" height="54" rx="8" fill="%s" opacity="0.8"/>' % white
            + '<rect x="190" y="96" width="190" height="52" rx="8" %s/>' % soft
            + hero_at("game_hero_bear01.png", "g1", 210, 96, 104),
        "menu_hero_blue.png":
            '<rect x="22" y="270" width="176" height="24" rx="12" fill="%s"/>' % white
            + '<rect x="242" y="270" width="176" height="24" rx="12" fill="%s"/>' % white
            + hero_at("game_hero_bird02.png", "b1", 110, 110, 100, -12)
            + hero_at("game_hero_panda01.png", "b2", 330, 200, 100, 10)
            + '<path d="M110,178 v40 M110,232 v14" stroke="#FFFFFF" stroke-width="8" stroke-linecap="round" '
              'opacity="0.6"/>',
        "menu_hero_purple.png":
            '<rect x="0" y="272" width="440" height="48" fill="%s"/>' % white
            + '<rect x="0" y="0" width="440" height="26" fill="%s"/>' % white
            + '<rect x="300" y="26" width="44" height="108" rx="6" fill="%s"/>' % white
            + '<rect x="300" y="214" width="44" height="58" rx="6" fill="%s"/>' % white
            + '<path d="M40,250 Q120,60 230,140" fill="none" stroke="#FFFFFF" stroke-width="8" '
              'stroke-dasharray="4 18" stroke-linecap="round" opacity="0.8"/>'
            + hero_at("game_hero_thunderboy01.png", "p1", 200, 150, 104, 20),
        "menu_hero_pink.png":
            "".join(shadow(x, 292, 80) + hero_at(n, "k%d" % i, x, 232, 92, r)
                    for i, (x, n, r) in enumerate(((56, "game_hero_pig01.png", -8), (148, "game_hero_dog01.png", 6),
                                                   (240, "game_hero_ninja01.png", -4),
                                                   (332, "game_hero_bird01.png", 8))))
            + hero_at("game_hero_totoro01.png", "k9", 386, 96, 80, 12)
            + '<path d="%s" fill="#FFFFFF"/>' % __import__("svgkit").rounded_star_path(60, 70, 34, 15)
            + '<path d="%s" fill="#FFFFFF" opacity="0.7"/>' % __import__("svgkit").rounded_star_path(150, 40, 20, 9),
    }
    for name, body in scenes.items():
        put(name, 440, 320, body, pixels=CARD_PICTURE_PIXELS)


# --- logos ----------------------------------------------------------------------------------------------

def logos():
    """White logos; the menu draws one grey-tinted copy over a white one for a raised edge."""
    title = Lettering("/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf")
    subtitles = {
        "menu_logo_en.png": (Lettering("/usr/share/fonts/truetype/quicksand/Quicksand-Bold.ttf"),
                             "Five one-tap mini games"),
        "menu_logo_ja.png": (Lettering("/usr/share/fonts/truetype/motoya-l-maruberi/MTLmr3m.ttf"),
                             "ワンタップ・ミニゲーム集"),
        "menu_logo_zh_hans.png": (Lettering("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 2),
                                  "一点就玩的小游戏合集"),
        "menu_logo_zh_hant.png": (Lettering("/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 3),
                                  "一點就玩的小遊戲合集"),
    }
    dots = "".join('<circle cx="%d" cy="40" r="18" fill="#FFFFFF"/>' % (480 + 60 * i) for i in range(5))
    for name, (font, text) in subtitles.items():
        word = title.path("Quorvale", 230, 600, 250, spacing=4)
        size = 78 if font.width(text, 78) < 1100 else 64
        sub = font.path(text, size, 600, 360)
        put(name, 1200, 400, dots + '<path d="%s" fill="#FFFFFF"/><path d="%s" fill="#FFFFFF"/>' % (word, sub))


def main() -> int:
    OUT.mkdir(parents=True, exist_ok=True)
    for step in (icons, stars, badges, lock_and_shadow, tutorial_hand, light_ray, reminder_parts, app_buttons,
                 game_icons, color_wheel, heroes, menu_heroes, logos):
        step()
    print("make_images: %d pictures" % len(list(OUT.glob("*.png"))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
