"""The 24 round heroes, each an original character drawn on a 128 x 128 canvas.

Every hero is a round body (the games give it a circle body of the picture's width), so each one
is a ball with a face and a few features that tell it apart. `hero_svg(name, uid)` returns SVG
elements in the 0..128 square; uid keeps clip-path ids unique when several heroes share a picture.
"""
from svgkit import INK, mix

CHEEK = "#FF8FA3"
SKIN = "#FFE1C6"


def _body(uid, color, cx=64, cy=64, r=61):
    dark = mix(color, "#000000", 0.12)
    return ('<clipPath id="c%s"><circle cx="%s" cy="%s" r="%s"/></clipPath>'
            '<circle cx="%s" cy="%s" r="%s" fill="%s"/>'
            '<circle cx="%s" cy="%s" r="%s" fill="%s" clip-path="url(#c%s)"/>'
            '<ellipse cx="%s" cy="%s" rx="%s" ry="%s" fill="#FFFFFF" opacity="0.30" transform="rotate(-35 %s %s)"/>'
            % (uid, cx, cy, r, cx, cy, r, dark, cx - 5, cy - 6, r - 1, color, uid,
               cx - r * 0.42, cy - r * 0.52, r * 0.30, r * 0.15, cx - r * 0.42, cy - r * 0.52))


def _clip(uid):
    return 'clip-path="url(#c%s)"' % uid


def _eyes(y, dx=17, cx=64, rx=5.5, ry=7.0, color=INK):
    out = ""
    for sx in (-1, 1):
        x = cx + sx * dx
        out += '<ellipse cx="%.1f" cy="%.1f" rx="%.1f" ry="%.1f" fill="%s"/>' % (x, y, rx, ry, color)
        out += '<circle cx="%.1f" cy="%.1f" r="%.1f" fill="#FFFFFF"/>' % (x - rx * 0.3, y - ry * 0.35, rx * 0.38)
    return out


def _happy_eyes(y, dx=17, cx=64):
    return "".join('<path d="M%.1f,%.1f q6,-8 12,0" fill="none" stroke="%s" stroke-width="3.5" '
                   'stroke-linecap="round"/>' % (cx + sx * dx - 6, y + 2, INK) for sx in (-1, 1))


def _cheeks(y, dx=29, cx=64, color=CHEEK):
    return "".join('<ellipse cx="%.1f" cy="%.1f" rx="7" ry="4.5" fill="%s" opacity="0.6"/>' % (cx + sx * dx, y, color)
                   for sx in (-1, 1))


def _smile(y, w=7, cx=64, color=INK):
    return ('<path d="M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f" fill="none" stroke="%s" stroke-width="3.2" '
            'stroke-linecap="round"/>' % (cx - w, y, cx, y + w * 0.9, cx + w, y, color))


def _open_mouth(y, w=8, cx=64):
    return ('<path d="M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z" fill="#8A3040"/>'
            '<path d="M%.1f,%.1f Q%.1f,%.1f %.1f,%.1f Q%.1f,%.1f %.1f,%.1f Z" fill="#FF8C9A"/>'
            % (cx - w, y, cx, y + w * 1.6, cx + w, y,
               cx - w * 0.55, y + w * 0.75, cx, y + w * 0.45, cx + w * 0.55, y + w * 0.75, cx, y + w * 1.35,
               cx - w * 0.55, y + w * 0.75))


def _face(y=64, dx=17, cheeks=True, mouth="smile"):
    out = _eyes(y, dx)
    if cheeks:
        out += _cheeks(y + 13, dx + 12)
    out += _smile(y + 14) if mouth == "smile" else _open_mouth(y + 12)
    return out


def ninja(uid, body, band_tie):
    return (_body(uid, body)
            + '<rect x="0" y="47" width="128" height="34" rx="16" fill="%s" %s/>' % (SKIN, _clip(uid))
            + '<rect x="0" y="31" width="128" height="11" fill="%s" %s/>' % (band_tie, _clip(uid))
            + '<path d="M108,36 q12,-8 18,-4 q-6,6 -16,8 Z M108,38 q14,2 17,9 q-9,1 -17,-5 Z" fill="%s"/>' % band_tie
            + _eyes(64, 17) + '<path d="M40,56 l12,3 M88,56 l-12,3" stroke="%s" stroke-width="3" '
            'stroke-linecap="round"/>' % INK)


def caped(uid, body, mask, cape):
    return ('<ellipse cx="64" cy="100" rx="62" ry="26" fill="%s"/>' % cape
            + _body(uid, body, r=58)
            + '<ellipse cx="64" cy="92" rx="40" ry="30" fill="%s" %s/>' % (SKIN, _clip(uid))
            + '<path d="M22,58 Q40,46 64,56 Q88,46 106,58 Q100,76 84,74 Q70,72 64,66 Q58,72 44,74 Q28,76 22,58 Z" '
            'fill="%s"/>' % mask
            + '<ellipse cx="46" cy="62" rx="8" ry="6" fill="#FFFFFF"/><ellipse cx="82" cy="62" rx="8" ry="6" '
            'fill="#FFFFFF"/><circle cx="47" cy="62" r="3.6" fill="%s"/><circle cx="81" cy="62" r="3.6" fill="%s"/>'
            % (INK, INK)
            + '<path d="M64,14 l4,8 9,1 -7,6 2,9 -8,-5 -8,5 2,-9 -7,-6 9,-1 Z" fill="%s"/>' % mask
            + _smile(94, 8))


def helmet(uid, body, visor_glow):
    return (_body(uid, body)
            + '<rect x="58" y="4" width="12" height="40" rx="6" fill="#FFFFFF" opacity="0.85"/>'
            + '<path d="M24,50 Q64,38 104,50 Q108,66 100,80 Q64,90 28,80 Q20,66 24,50 Z" fill="%s"/>' % INK
            + '<path d="M34,54 Q64,46 94,54" stroke="#FFFFFF" stroke-width="3" fill="none" opacity="0.35" '
            'stroke-linecap="round"/>'
            + '<ellipse cx="47" cy="66" rx="9" ry="6" fill="%s"/><ellipse cx="81" cy="66" rx="9" ry="6" fill="%s"/>'
            % (visor_glow, visor_glow)
            + '<rect x="50" y="92" width="28" height="10" rx="5" fill="%s"/>' % mix(body, "#FFFFFF", 0.55))


def kid(uid, hair, hair_path, extra=""):
    return (_body(uid, SKIN) + '<path d="%s" fill="%s" %s/>' % (hair_path, hair, _clip(uid)) + _face(70) + extra)


def boy(uid):
    return kid(uid, "#7B5234", "M0,0 H128 V44 Q112,30 98,40 Q88,28 74,38 Q62,26 50,38 Q38,28 28,42 Q14,34 0,48 Z")


def girl(uid):
    bow = ('<path d="M92,22 L74,12 Q70,22 74,32 Z M92,22 L110,12 Q114,22 110,32 Z" fill="%s"/>'
           '<circle cx="92" cy="22" r="5.5" fill="%s"/>' % ("#FF6F9C", "#FF4F86"))
    return kid(uid, "#F08A4B",
               "M0,0 H128 V80 Q118,60 112,46 Q90,50 70,34 Q56,48 30,46 Q14,56 10,86 L0,86 Z", bow)


def oldman(uid):
    return (_body(uid, "#FFD9BD")
            + '<ellipse cx="16" cy="58" rx="14" ry="12" fill="#FFFFFF"/><ellipse cx="112" cy="58" rx="14" ry="12" '
            'fill="#FFFFFF"/>'
            + '<path d="M40,46 q8,-6 16,0 M72,46 q8,-6 16,0" stroke="#FFFFFF" stroke-width="5" fill="none" '
            'stroke-linecap="round"/>'
            + _eyes(60, 17, rx=4.5, ry=5.5)
            + '<circle cx="47" cy="60" r="11" fill="none" stroke="%s" stroke-width="3"/><circle cx="81" cy="60" r="11" '
            'fill="none" stroke="%s" stroke-width="3"/><path d="M58,60 h12" stroke="%s" stroke-width="3"/>'
            % (INK, INK, INK)
            + '<path d="M64,80 Q50,72 36,82 Q44,92 64,86 Q84,92 92,82 Q78,72 64,80 Z" fill="#FFFFFF"/>'
            + _cheeks(76, 36))


def dog(uid):
    return (_body(uid, "#F6D7A7", cy=66, r=58)
            + '<ellipse cx="20" cy="58" rx="13" ry="26" fill="#B9825A" transform="rotate(18 20 58)"/>'
            + '<ellipse cx="108" cy="58" rx="13" ry="26" fill="#B9825A" transform="rotate(-18 108 58)"/>'
            + '<ellipse cx="64" cy="90" rx="26" ry="19" fill="#FFF1DC"/>'
            + _eyes(62, 18) + '<ellipse cx="64" cy="80" rx="7" ry="5" fill="%s"/>' % INK
            + '<path d="M64,85 v6 M56,92 Q64,98 72,92" stroke="%s" stroke-width="3" fill="none" '
            'stroke-linecap="round"/>' % INK
            + '<ellipse cx="64" cy="100" rx="5" ry="6" fill="#FF8C9A"/>')


def panda(uid):
    return ('<circle cx="24" cy="24" r="17" fill="%s"/><circle cx="104" cy="24" r="17" fill="%s"/>' % (INK, INK)
            + _body(uid, "#F7F7F7", cy=68, r=57).replace('opacity="0.30"', 'opacity="0"')
            + '<ellipse cx="44" cy="64" rx="13" ry="16" fill="%s" transform="rotate(35 44 64)"/>' % INK
            + '<ellipse cx="84" cy="64" rx="13" ry="16" fill="%s" transform="rotate(-35 84 64)"/>' % INK
            + '<circle cx="46" cy="63" r="5" fill="#FFFFFF"/><circle cx="82" cy="63" r="5" fill="#FFFFFF"/>'
            + '<ellipse cx="64" cy="82" rx="6" ry="4.5" fill="%s"/>' % INK + _smile(90, 6)
            + _cheeks(84, 34))


def pig(uid):
    return ('<path d="M18,40 L22,6 L48,24 Z M110,40 L106,6 L80,24 Z" fill="#FF8FB0"/>'
            + _body(uid, "#FFB8CC", cy=68, r=57)
            + _eyes(58, 20) + '<ellipse cx="64" cy="80" rx="17" ry="12" fill="#FF8FB0"/>'
            + '<ellipse cx="58" cy="80" rx="3.5" ry="5" fill="#C8566F"/><ellipse cx="70" cy="80" rx="3.5" ry="5" '
            'fill="#C8566F"/>' + _cheeks(76, 36, color="#FF6F8F"))


def monkey(uid):
    return ('<circle cx="14" cy="66" r="14" fill="#B07A52"/><circle cx="114" cy="66" r="14" fill="#B07A52"/>'
            '<circle cx="14" cy="66" r="8" fill="#F6D9B5"/><circle cx="114" cy="66" r="8" fill="#F6D9B5"/>'
            + _body(uid, "#B07A52", r=52)
            + '<path d="M64,52 Q52,36 38,46 Q26,58 34,76 Q40,100 64,100 Q88,100 94,76 Q102,58 90,46 Q76,36 64,52 Z" '
            'fill="#F6D9B5"/>' + _eyes(62, 13) + '<path d="M58,76 h2 M68,76 h2" stroke="%s" stroke-width="3" '
            'stroke-linecap="round"/>' % INK + _smile(84, 9))


def elephant(uid):
    ear = "#8EA6CF"
    return ('<ellipse cx="20" cy="62" rx="20" ry="30" fill="%s"/><ellipse cx="108" cy="62" rx="20" ry="30" '
            'fill="%s"/>' % (ear, ear)
            + '<ellipse cx="22" cy="62" rx="12" ry="20" fill="#F2B8C6"/><ellipse cx="106" cy="62" rx="12" ry="20" '
            'fill="#F2B8C6"/>'
            + _body(uid, "#A9BCE0", r=50) + _eyes(54, 16)
            + '<path d="M56,66 Q56,96 66,104 Q76,110 80,100" stroke="#8EA6CF" stroke-width="14" fill="none" '
            'stroke-linecap="round"/>' + _cheeks(72, 30))


def bear(uid):
    return ('<circle cx="24" cy="24" r="17" fill="#B07A52"/><circle cx="104" cy="24" r="17" fill="#B07A52"/>'
            '<circle cx="24" cy="24" r="9" fill="#E8B98E"/><circle cx="104" cy="24" r="9" fill="#E8B98E"/>'
            + _body(uid, "#C58C5C", cy=68, r=57)
            + '<ellipse cx="64" cy="86" rx="22" ry="16" fill="#F0CFA8"/>' + _eyes(62, 20)
            + '<ellipse cx="64" cy="80" rx="7" ry="5" fill="%s"/>' % INK + _smile(88, 6) + _cheeks(78, 36))


def bird(uid, body, belly, beak, crest):
    return (crest + _body(uid, body, cy=66, r=59)
            + '<ellipse cx="64" cy="100" rx="34" ry="26" fill="%s" %s/>' % (belly, _clip(uid))
            + '<path d="M10,74 Q0,92 18,98 Q22,84 14,72 Z M118,74 Q128,92 110,98 Q106,84 114,72 Z" fill="%s"/>'
            % mix(body, "#000000", 0.12)
            + _eyes(58, 19) + '<path d="M54,70 L74,70 L64,84 Z" fill="%s" stroke="%s" stroke-width="3" '
            'stroke-linejoin="round"/>' % (beak, beak) + _cheeks(74, 34))


def bun(uid):
    lines = "".join('<path d="M%d,-10 l80,80" stroke="#E3A64A" stroke-width="3"/>' % x for x in range(-40, 140, 18))
    lines += "".join('<path d="M%d,-10 l-80,80" stroke="#E3A64A" stroke-width="3"/>' % x for x in range(-10, 180, 18))
    return (_body(uid, "#F5C46B")
            + '<g %s><path d="M0,0 H128 V52 Q64,66 0,52 Z" fill="#FADB93"/><g clip-path="url(#t%s)">%s</g></g>'
            % (_clip(uid), uid, lines)
            + '<clipPath id="t%s"><path d="M0,0 H128 V52 Q64,66 0,52 Z"/></clipPath>' % uid
            + _face(76, 18))


def thunder(uid):
    return ('<path d="M52,26 L66,0 L62,16 L80,10 L64,34 Z" fill="#FF9F1C"/>'
            + _body(uid, "#FFE066", cy=68, r=57)
            + '<path d="M8,60 L40,52 L36,62 L70,50 L66,60 L120,48" stroke="#FF9F1C" stroke-width="6" fill="none" '
            'stroke-linejoin="round" %s/>' % _clip(uid)
            + '<path d="M38,66 l14,4 M90,66 l-14,4" stroke="%s" stroke-width="3.5" stroke-linecap="round"/>' % INK
            + _eyes(78, 17, rx=5, ry=6)
            + '<path d="M52,92 Q64,104 76,92 Z" fill="#FFFFFF" stroke="%s" stroke-width="3" '
            'stroke-linejoin="round"/>' % INK)


def spirit(uid):
    return ('<path d="M64,30 Q62,14 66,6" stroke="#3FA35B" stroke-width="4" fill="none" stroke-linecap="round"/>'
            '<path d="M65,10 Q80,-2 94,8 Q82,20 65,10 Z" fill="#4FDC74"/>'
            '<path d="M64,14 Q50,2 36,10 Q48,22 64,14 Z" fill="#7FE89A"/>'
            + _body(uid, "#8FD694", cy=70, r=56)
            + '<ellipse cx="64" cy="98" rx="30" ry="22" fill="#D9F5DC" %s/>' % _clip(uid)
            + '<circle cx="30" cy="88" r="3" fill="#D9F5DC"/><circle cx="98" cy="88" r="3" fill="#D9F5DC"/>'
            + _eyes(66, 18, rx=7.5, ry=8.5) + _cheeks(80, 33) + _smile(82, 5))


def lantern(uid):
    ribs = "".join('<path d="M0,%d Q64,%d 128,%d" stroke="#D94848" stroke-width="2.5" fill="none" %s/>'
                   % (y, y + (y - 64) * 0.15, y, _clip(uid)) for y in (30, 44, 84, 98))
    return (_body(uid, "#FF6B6B", r=58) + ribs
            + '<rect x="40" y="2" width="48" height="12" rx="5" fill="%s"/>' % INK
            + '<rect x="40" y="114" width="48" height="12" rx="5" fill="%s"/>' % INK
            + _eyes(60, 17) + _cheeks(72, 30, color="#FFD0A0") + _open_mouth(70, 7))


def jiangshi(uid):
    return (_body(uid, "#CDEBC5")
            + '<path d="M0,0 H128 V40 Q64,30 0,40 Z" fill="#3E4A7A" %s/>' % _clip(uid)
            + '<rect x="0" y="36" width="128" height="7" fill="#E05A5A" %s/>' % _clip(uid)
            + '<circle cx="64" cy="6" r="6" fill="#E05A5A"/>'
            + '<path d="M54,40 h20 v38 l-10,-5 l-10,5 Z" fill="#FFE27A"/>'
            + '<path d="M60,48 q8,4 0,8 q8,4 0,8" stroke="#E05A5A" stroke-width="2.5" fill="none" '
            'stroke-linecap="round"/>'
            + '<path d="M30,70 q8,6 16,0 M82,70 q8,6 16,0" stroke="%s" stroke-width="3.5" fill="none" '
            'stroke-linecap="round"/>' % INK
            + '<path d="M54,94 Q64,100 74,94" stroke="%s" stroke-width="3" fill="none" stroke-linecap="round"/>' % INK
            + '<path d="M57,95 l2,5 2,-4 M67,96 l2,4 2,-5" fill="#FFFFFF" stroke="#FFFFFF" stroke-width="1.5"/>'
            + _cheeks(86, 34))


def oni(uid):
    return ('<path d="M30,30 L28,0 L48,22 Z M98,30 L100,0 L80,22 Z" fill="#FFD54F" stroke="#FFD54F" '
            'stroke-width="4" stroke-linejoin="round"/>'
            + _body(uid, "#FF7A6B", cy=68, r=57)
            + '<path d="M14,40 Q40,26 64,34 Q88,26 114,40 Q100,30 64,28 Q28,30 14,40 Z" fill="%s" %s/>'
            % (INK, _clip(uid))
            + '<path d="M36,56 l18,5 M92,56 l-18,5" stroke="%s" stroke-width="5" stroke-linecap="round"/>' % INK
            + _eyes(70, 17) + _open_mouth(86, 10)
            + '<path d="M55,86 l3,7 3,-7 Z M67,86 l3,7 3,-7 Z" fill="#FFFFFF"/>' + _cheeks(84, 34))


HEROES = {
    "game_hero_ninja01.png": lambda u: ninja(u, "#4A5A8C", "#FF5757"),
    "game_hero_batman01.png": lambda u: caped(u, "#5B5FC7", "#FBCC60", "#FF5757"),
    "game_hero_supersentai01.png": lambda u: helmet(u, "#FF5757", "#FFF3A0"),
    "game_hero_ninja02.png": lambda u: ninja(u, "#3FAE7A", "#FBCC60"),
    "game_hero_batman02.png": lambda u: caped(u, "#2FA6A0", "#FE4E95", "#C059F2"),
    "game_hero_supersentai02.png": lambda u: helmet(u, "#66BDF2", "#B8FFF0"),
    "game_hero_boy01.png": boy,
    "game_hero_gril01.png": girl,
    "game_hero_oldman01.png": oldman,
    "game_hero_dog01.png": dog,
    "game_hero_panda01.png": panda,
    "game_hero_pig01.png": pig,
    "game_hero_monkey01.png": monkey,
    "game_hero_elephant01.png": elephant,
    "game_hero_bear01.png": bear,
    "game_hero_bird01.png": lambda u: bird(u, "#FFD84D", "#FFF2B8", "#FF9F1C",
                                           '<path d="M64,10 Q58,0 52,4 M64,10 Q66,-2 74,2" stroke="#FFB800" '
                                           'stroke-width="5" fill="none" stroke-linecap="round"/>'),
    "game_hero_bird02.png": lambda u: bird(u, "#66BDF2", "#E6F6FF", "#FBCC60", ""),
    "game_hero_bird03.png": lambda u: bird(u, "#FF6F6F", "#FFE3E3", "#FBCC60",
                                           '<path d="M60,14 Q50,-2 62,2 Q66,-4 72,4 Q82,2 72,16 Z" fill="#E04848"/>'),
    "game_hero_breadman01.png": bun,
    "game_hero_thunderboy01.png": thunder,
    "game_hero_totoro01.png": spirit,
    "game_hero_lantern01.png": lantern,
    "game_hero_jiangshi01.png": jiangshi,
    "game_hero_oni01.png": oni,
}


def hero_svg(name: str, uid: str) -> str:
    return HEROES[name](uid)
