#!/usr/bin/python3
"""Draws every icon the game shows (weapons, level-up skills, talents, relics, currencies, items,
achievements, character portraits, the hub's tabs and maps, pause and settings) as vector shapes
with cairo, and writes each as a PNG beside the sprite asset that names it:
content/resources/Sprites/<Group>/<Name>.png and .json; and the browser page's and the desktop
package's icon, app/web/icon-192.png and icon-512.png. One palette and one line weight: every
pictogram is a light shape with a dark outline on a tile of its group's colour, drawn in a
100-unit box scaled to the sprite's size, so it reads at 48 pixels.
Run it again after changing an icon here (needs Debian's python3-cairo)."""
import math

import cairo

import content_gen

# ---- palette ----
INK = (0.063, 0.078, 0.11)  # every outline
LIGHT = (0.96, 0.95, 0.91)  # the pictogram's main fill
STEEL = (0.74, 0.78, 0.83)
DARK_STEEL = (0.36, 0.40, 0.46)
WOOD = (0.70, 0.46, 0.25)
GOLD = (0.98, 0.78, 0.20)
GOLD_DARK = (0.62, 0.42, 0.05)
RED = (0.88, 0.26, 0.28)
GREEN = (0.30, 0.78, 0.45)
BLUE = (0.30, 0.62, 0.94)
PURPLE = (0.58, 0.38, 0.86)
ORANGE = (0.95, 0.58, 0.20)
SKIN = (0.96, 0.78, 0.62)
TILE = (0.12, 0.15, 0.19)
NIGHT = (0.043, 0.071, 0.125)  # the page icon's sky

LINE = 4.5  # the one line weight, in the 100-unit box


def hexrgb(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255 for i in (0, 2, 4))


def lighter(c, k):
    return tuple(min(1.0, x + (1 - x) * k) for x in c)


def darker(c, k):
    return tuple(x * (1 - k) for x in c)


# ---- drawing helpers (in the 100-unit box, y down) ----

def fill_stroke(cr, fill, stroke=INK, width=LINE):
    cr.set_source_rgb(*fill)
    cr.fill_preserve()
    cr.set_source_rgb(*stroke)
    cr.set_line_width(width)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.stroke()


def poly(cr, pts, fill, stroke=INK, width=LINE):
    cr.move_to(*pts[0])
    for p in pts[1:]:
        cr.line_to(*p)
    cr.close_path()
    fill_stroke(cr, fill, stroke, width)


def rect(cr, x, y, w, h, fill, r=0.0, stroke=INK, width=LINE):
    rounded(cr, x, y, w, h, r)
    fill_stroke(cr, fill, stroke, width)


def rounded(cr, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    if r <= 0:
        cr.rectangle(x, y, w, h)
        return
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 1.5 * math.pi)
    cr.close_path()


def circle(cr, x, y, r, fill, stroke=INK, width=LINE):
    cr.new_sub_path()
    cr.arc(x, y, r, 0, 2 * math.pi)
    fill_stroke(cr, fill, stroke, width)


def outlined_stroke(cr, color, width, outline):
    """Strokes the current path twice: a dark outline, then the colour inside it."""
    cr.set_source_rgb(*INK)
    cr.set_line_width(outline)
    cr.stroke_preserve()
    cr.set_source_rgb(*color)
    cr.set_line_width(width)
    cr.stroke()


def line(cr, pts, color=INK, width=LINE):
    cr.move_to(*pts[0])
    for p in pts[1:]:
        cr.line_to(*p)
    cr.set_source_rgb(*color)
    cr.set_line_width(width)
    cr.set_line_cap(cairo.LINE_CAP_ROUND)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.stroke()


def heart_path(cr, cx, cy, s):
    cr.move_to(cx, cy + 0.9 * s)
    cr.curve_to(cx - 1.5 * s, cy - 0.1 * s, cx - 0.9 * s, cy - 1.2 * s, cx, cy - 0.45 * s)
    cr.curve_to(cx + 0.9 * s, cy - 1.2 * s, cx + 1.5 * s, cy - 0.1 * s, cx, cy + 0.9 * s)
    cr.close_path()


def heart(cr, cx=50, cy=52, s=30, fill=RED):
    heart_path(cr, cx, cy, s)
    fill_stroke(cr, fill)


def plus(cr, cx, cy, s, fill=LIGHT):
    t = s * 0.36
    poly(cr, [(cx - t, cy - s), (cx + t, cy - s), (cx + t, cy - t), (cx + s, cy - t), (cx + s, cy + t),
              (cx + t, cy + t), (cx + t, cy + s), (cx - t, cy + s), (cx - t, cy + t), (cx - s, cy + t),
              (cx - s, cy - t), (cx - t, cy - t)], fill)


def star(cr, cx, cy, r_out, r_in, n, fill, rot=-math.pi / 2):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    poly(cr, pts, fill)


def shield(cr, cx=50, cy=50, s=34, fill=BLUE):
    cr.move_to(cx, cy - s)
    cr.curve_to(cx + 0.55 * s, cy - 0.75 * s, cx + 0.9 * s, cy - 0.8 * s, cx + 0.9 * s, cy - 0.8 * s)
    cr.curve_to(cx + 0.95 * s, cy + 0.2 * s, cx + 0.6 * s, cy + 0.7 * s, cx, cy + s)
    cr.curve_to(cx - 0.6 * s, cy + 0.7 * s, cx - 0.95 * s, cy + 0.2 * s, cx - 0.9 * s, cy - 0.8 * s)
    cr.curve_to(cx - 0.9 * s, cy - 0.8 * s, cx - 0.55 * s, cy - 0.75 * s, cx, cy - s)
    cr.close_path()
    fill_stroke(cr, fill)


def bolt(cr, cx=50, cy=50, s=1.0, fill=GOLD):
    pts = [(56, 12), (28, 54), (47, 54), (40, 88), (72, 42), (53, 42), (62, 12)]
    poly(cr, [(cx + (x - 50) * s, cy + (y - 50) * s) for x, y in pts], fill)


def crosshair(cr, cx=50, cy=50, r=28, fill=RED):
    cr.new_sub_path()
    cr.arc(cx, cy, r, 0, 2 * math.pi)
    outlined_stroke(cr, fill, LINE * 1.4, LINE * 3)
    for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)):
        a = (cx + dx * (r - 12), cy + dy * (r - 12))
        b = (cx + dx * (r + 12), cy + dy * (r + 12))
        line(cr, [a, b], INK, LINE * 3)
        line(cr, [a, b], fill, LINE * 1.4)
    circle(cr, cx, cy, 5, fill)


def sword(cr, cx=50, cy=50, s=1.0, angle=-math.pi / 4, broken=False, fill=STEEL):
    cr.save()
    cr.translate(cx, cy)
    cr.rotate(angle)
    cr.scale(s, s)
    tip = -40 if not broken else -12
    blade = [(-6, 10), (-6, tip + 8), (0, tip), (6, tip + 8), (6, 10)]
    if broken:
        blade = [(-6, 10), (-6, -14), (-1, -8), (3, -18), (6, -12), (6, 10)]
    poly(cr, blade, fill)
    rect(cr, -16, 10, 32, 7, GOLD, 3)
    rect(cr, -4, 17, 8, 16, WOOD, 2)
    circle(cr, 0, 37, 5, GOLD)
    cr.restore()


def drop(cr, cx=50, cy=50, s=30, fill=RED):
    cr.move_to(cx, cy - s)
    cr.curve_to(cx + 0.3 * s, cy - 0.4 * s, cx + 0.75 * s, cy, cx + 0.75 * s, cy + 0.35 * s)
    cr.curve_to(cx + 0.75 * s, cy + 0.8 * s, cx + 0.35 * s, cy + s, cx, cy + s)
    cr.curve_to(cx - 0.35 * s, cy + s, cx - 0.75 * s, cy + 0.8 * s, cx - 0.75 * s, cy + 0.35 * s)
    cr.curve_to(cx - 0.75 * s, cy, cx - 0.3 * s, cy - 0.4 * s, cx, cy - s)
    cr.close_path()
    fill_stroke(cr, fill)


def fang(cr, cx=50, cy=50, s=1.0, fill=LIGHT):
    pts = [(-18, -26), (18, -26), (16, -8), (4, 28), (0, 32), (-4, 28), (-16, -8)]
    poly(cr, [(cx + x * s, cy + y * s) for x, y in pts], fill)


def coin(cr, cx=50, cy=50, r=30, mark="star"):
    circle(cr, cx, cy, r, GOLD)
    cr.new_sub_path()
    cr.arc(cx, cy, r * 0.72, 0, 2 * math.pi)
    cr.set_source_rgb(*GOLD_DARK)
    cr.set_line_width(LINE * 0.8)
    cr.stroke()
    if mark == "star":
        star(cr, cx, cy, r * 0.45, r * 0.2, 5, lighter(GOLD, 0.5))


def chevrons(cr, cx=50, cy=50, n=2, fill=LIGHT, s=1.0):
    for i in range(n):
        x = cx + (i - (n - 1) / 2) * 22 * s
        poly(cr, [(x - 14 * s, cy - 24 * s), (x - 2 * s, cy - 24 * s), (x + 16 * s, cy), (x - 2 * s, cy + 24 * s),
                  (x - 14 * s, cy + 24 * s), (x + 4 * s, cy)], fill)


def gear(cr, cx=50, cy=50, r=30, teeth=8, fill=STEEL):
    pts = []
    for i in range(teeth * 4):
        a = i * 2 * math.pi / (teeth * 4)
        rr = r if (i % 4) in (1, 2) else r * 0.78
        pts.append((cx + rr * math.cos(a), cy + rr * math.sin(a)))
    cr.move_to(*pts[0])
    for p in pts[1:]:
        cr.line_to(*p)
    cr.close_path()
    cr.new_sub_path()
    cr.arc_negative(cx, cy, r * 0.32, 2 * math.pi, 0)
    cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    fill_stroke(cr, fill)
    cr.set_fill_rule(cairo.FILL_RULE_WINDING)


def hourglass(cr, fill=LIGHT):
    rect(cr, 26, 14, 48, 8, WOOD, 3)
    rect(cr, 26, 78, 48, 8, WOOD, 3)
    poly(cr, [(32, 22), (68, 22), (54, 50), (68, 78), (32, 78), (46, 50)], fill)
    poly(cr, [(38, 70), (62, 70), (66, 76), (34, 76)], GOLD, INK, 2)


def flame(cr, cx=50, cy=54, s=1.0, fill=ORANGE, inner=GOLD):
    def path(k):
        cr.move_to(cx, cy - 38 * s * k)
        cr.curve_to(cx + 8 * s * k, cy - 20 * s * k, cx + 30 * s * k, cy - 12 * s * k, cx + 26 * s * k, cy + 12 * s * k)
        cr.curve_to(cx + 22 * s * k, cy + 32 * s * k, cx - 22 * s * k, cy + 32 * s * k, cx - 26 * s * k, cy + 12 * s * k)
        cr.curve_to(cx - 30 * s * k, cy - 8 * s * k, cx - 10 * s * k, cy - 14 * s * k, cx, cy - 38 * s * k)
        cr.close_path()
    path(1.0)
    fill_stroke(cr, fill)
    cr.save()
    cr.translate(0, 10 * s)
    path(0.55)
    fill_stroke(cr, inner, INK, LINE * 0.7)
    cr.restore()


# ---- pictograms by name ----

def weapon_pistol(cr):
    poly(cr, [(18, 34), (82, 34), (82, 48), (44, 48), (40, 74), (22, 74), (26, 48), (18, 48)], STEEL)
    rect(cr, 18, 30, 64, 8, DARK_STEEL, 2)
    line(cr, [(44, 48), (46, 58), (54, 58), (54, 48)], INK, LINE * 0.8)


def weapon_uzi(cr):
    rect(cr, 16, 34, 58, 18, DARK_STEEL, 3)
    rect(cr, 74, 38, 12, 8, STEEL, 1)
    poly(cr, [(38, 52), (52, 52), (52, 88), (40, 88)], DARK_STEEL)
    poly(cr, [(24, 52), (34, 52), (32, 70), (20, 70)], STEEL)
    rect(cr, 22, 28, 30, 6, STEEL, 2)


def weapon_rifle(cr):
    poly(cr, [(6, 50), (30, 42), (30, 56), (8, 66)], WOOD)
    rect(cr, 28, 40, 34, 12, WOOD, 3)
    rect(cr, 30, 36, 34, 6, DARK_STEEL, 2)
    rect(cr, 60, 40, 34, 5, STEEL, 2)
    line(cr, [(40, 52), (42, 60), (50, 60)], INK, LINE * 0.8)


def weapon_shotgun(cr):
    poly(cr, [(4, 50), (28, 40), (30, 56), (6, 66)], WOOD)
    rect(cr, 26, 38, 22, 14, DARK_STEEL, 3)
    rect(cr, 46, 36, 48, 7, STEEL, 2)
    rect(cr, 46, 43, 48, 7, STEEL, 2)
    rect(cr, 54, 50, 24, 9, WOOD, 3)


def weapon_sniper(cr):
    poly(cr, [(4, 50), (26, 42), (28, 58), (8, 66)], STEEL)
    rect(cr, 24, 44, 34, 12, STEEL, 3)
    rect(cr, 56, 46, 40, 5, STEEL, 2)
    rect(cr, 28, 28, 28, 10, INK, 4, INK)
    rect(cr, 22, 26, 8, 14, DARK_STEEL, 2)
    rect(cr, 54, 26, 8, 14, DARK_STEEL, 2)
    line(cr, [(36, 38), (36, 44)], INK, LINE)
    line(cr, [(70, 51), (62, 72)], INK, LINE * 0.9)
    line(cr, [(70, 51), (78, 72)], INK, LINE * 0.9)


def weapon_assault(cr):
    poly(cr, [(6, 44), (26, 42), (26, 56), (8, 64)], WOOD)
    rect(cr, 24, 38, 36, 14, DARK_STEEL, 3)
    rect(cr, 58, 40, 18, 9, WOOD, 3)
    rect(cr, 74, 42, 20, 5, STEEL, 2)
    cr.move_to(44, 52)
    cr.curve_to(46, 64, 50, 72, 56, 80)
    cr.line_to(66, 76)
    cr.curve_to(60, 68, 56, 60, 56, 52)
    cr.close_path()
    fill_stroke(cr, DARK_STEEL)
    poly(cr, [(30, 52), (38, 52), (36, 66), (28, 66)], WOOD)


def weapon_bat(cr):
    cr.save()
    cr.translate(50, 50)
    cr.rotate(-math.pi / 4)
    cr.move_to(-40, -3)
    cr.curve_to(-10, -4, 10, -10, 36, -10)
    cr.arc(36, 0, 10, -math.pi / 2, math.pi / 2)
    cr.curve_to(10, 10, -10, 4, -40, 3)
    cr.close_path()
    fill_stroke(cr, WOOD)
    rect(cr, -44, -6, 8, 12, DARK_STEEL, 3)
    line(cr, [(-32, -3), (-32, 3)], INK, LINE * 0.6)
    cr.restore()


def person(cr, body, hat=None, extra=None, skin=SKIN, hair=(0.25, 0.18, 0.12)):
    """A portrait: head and shoulders, a hat and a mark that tell the characters apart."""
    cr.move_to(14, 100)
    cr.curve_to(14, 72, 30, 64, 50, 64)
    cr.curve_to(70, 64, 86, 72, 86, 100)
    cr.close_path()
    fill_stroke(cr, body)
    rect(cr, 43, 54, 14, 14, darker(skin, 0.1), 4)
    circle(cr, 50, 40, 20, skin)
    circle(cr, 43, 42, 2.4, INK, INK, 1)
    circle(cr, 57, 42, 2.4, INK, INK, 1)
    line(cr, [(45, 51), (55, 51)], INK, LINE * 0.6)
    if hat:
        hat(cr)
    if extra:
        extra(cr)


def hat_cap(color):
    def draw(cr):
        cr.move_to(29, 36)
        cr.curve_to(29, 14, 71, 14, 71, 36)
        cr.close_path()
        fill_stroke(cr, color)
        poly(cr, [(60, 32), (84, 32), (84, 37), (60, 37)], darker(color, 0.3))
    return draw


def hat_bandana(color):
    def draw(cr):
        cr.move_to(30, 34)
        cr.curve_to(30, 16, 70, 16, 70, 34)
        cr.close_path()
        fill_stroke(cr, color)
        poly(cr, [(28, 30), (16, 24), (18, 38)], color)
    return draw


def hat_medic(cr):
    cr.move_to(30, 34)
    cr.curve_to(30, 16, 70, 16, 70, 34)
    cr.close_path()
    fill_stroke(cr, LIGHT)
    plus(cr, 50, 26, 6, RED)


def hat_goggles(cr):
    cr.move_to(30, 30)
    cr.curve_to(30, 14, 70, 14, 70, 30)
    cr.close_path()
    fill_stroke(cr, (0.3, 0.22, 0.15))
    rect(cr, 28, 27, 44, 6, INK, 2)
    circle(cr, 41, 30, 7, (0.55, 0.85, 0.95))
    circle(cr, 59, 30, 7, (0.55, 0.85, 0.95))


def hat_ranger(cr):
    cr.save()
    cr.translate(50, 28)
    cr.scale(1.0, 0.28)
    cr.arc(0, 0, 36, 0, 2 * math.pi)
    cr.restore()
    fill_stroke(cr, (0.45, 0.55, 0.25))
    cr.move_to(34, 28)
    cr.curve_to(34, 8, 66, 8, 66, 28)
    cr.close_path()
    fill_stroke(cr, (0.45, 0.55, 0.25))


def hat_beret(cr):
    cr.save()
    cr.translate(48, 25)
    cr.scale(1.0, 0.5)
    cr.arc(0, 0, 24, 0, 2 * math.pi)
    cr.restore()
    fill_stroke(cr, (0.3, 0.35, 0.5))
    circle(cr, 60, 22, 3, RED, INK, 2)


def hat_helmet(cr):
    cr.move_to(26, 36)
    cr.curve_to(26, 8, 74, 8, 74, 36)
    cr.close_path()
    fill_stroke(cr, (0.42, 0.45, 0.28))
    line(cr, [(26, 36), (74, 36)], INK, LINE)


def strap(cr):
    line(cr, [(30, 70), (62, 100)], (0.3, 0.2, 0.12), LINE * 2)


def red_cross_badge(cr):
    circle(cr, 68, 84, 8, LIGHT)
    plus(cr, 68, 84, 5, RED)


def wrench_badge(cr):
    line(cr, [(60, 92), (76, 76)], INK, LINE * 2.4)
    line(cr, [(60, 92), (76, 76)], STEEL, LINE * 1.2)


def house(cr):
    poly(cr, [(50, 16), (86, 48), (76, 48), (76, 84), (24, 84), (24, 48), (14, 48)], LIGHT)
    rect(cr, 42, 60, 16, 24, WOOD, 2)


def map_city(cr):
    rect(cr, 14, 40, 22, 48, STEEL, 2)
    rect(cr, 36, 22, 24, 66, LIGHT, 2)
    rect(cr, 60, 48, 26, 40, STEEL, 2)
    for y in (32, 46, 60):
        rect(cr, 42, y, 5, 6, GOLD, 0, INK, 2)
        rect(cr, 50, y, 5, 6, GOLD, 0, INK, 2)


def map_forest(cr):
    for x, h in ((30, 50), (56, 62), (76, 44)):
        rect(cr, x - 3, 80 - 12, 6, 14, WOOD, 1, INK, 3)
        poly(cr, [(x, 80 - h), (x + 16, 70), (x - 16, 70)], GREEN)


def map_town(cr):
    poly(cr, [(16, 52), (40, 32), (64, 52), (64, 86), (16, 86)], (0.9, 0.7, 0.55))
    poly(cr, [(52, 46), (70, 30), (88, 46), (88, 86), (52, 86)], LIGHT)
    circle(cr, 76, 20, 8, ORANGE)


def grave(cr):
    cr.move_to(30, 86)
    cr.line_to(30, 38)
    cr.curve_to(30, 12, 70, 12, 70, 38)
    cr.line_to(70, 86)
    cr.close_path()
    fill_stroke(cr, STEEL)
    line(cr, [(50, 30), (50, 60)], INK, LINE * 1.3)
    line(cr, [(40, 40), (60, 40)], INK, LINE * 1.3)
    rect(cr, 20, 82, 60, 8, GREEN, 2)


def skull(cr, fill=LIGHT):
    cr.move_to(28, 56)
    cr.curve_to(20, 20, 80, 20, 72, 56)
    cr.line_to(66, 64)
    cr.line_to(66, 78)
    cr.line_to(34, 78)
    cr.line_to(34, 64)
    cr.close_path()
    fill_stroke(cr, fill)
    circle(cr, 40, 50, 7, INK, INK, 1)
    circle(cr, 60, 50, 7, INK, INK, 1)
    poly(cr, [(50, 58), (54, 66), (46, 66)], INK, INK, 1)
    for x in (42, 50, 58):
        line(cr, [(x, 70), (x, 78)], INK, LINE * 0.6)


def flag(cr):
    line(cr, [(30, 88), (30, 14)], INK, LINE * 1.6)
    poly(cr, [(32, 16), (78, 28), (32, 44)], RED)


def burst(cr, fill=ORANGE):
    star(cr, 50, 50, 38, 18, 8, fill)
    star(cr, 50, 50, 18, 9, 8, GOLD)


def zombie_hand(cr):
    poly(cr, [(34, 90), (34, 50), (28, 30), (34, 28), (40, 44), (40, 22), (46, 22), (48, 42), (52, 20), (58, 22),
              (56, 44), (62, 28), (68, 30), (62, 52), (72, 46), (74, 52), (64, 66), (64, 90)], (0.55, 0.75, 0.45))


def medkit(cr):
    rect(cr, 38, 22, 24, 12, LIGHT, 4)
    rect(cr, 16, 30, 68, 52, LIGHT, 8)
    plus(cr, 50, 56, 16, RED)


def can(cr):
    rect(cr, 32, 16, 36, 70, GREEN, 6)
    rect(cr, 36, 12, 28, 6, STEEL, 2)
    bolt(cr, 50, 52, 0.45, GOLD)


def dice(cr):
    rect(cr, 20, 20, 60, 60, LIGHT, 10)
    for x, y in ((34, 34), (66, 34), (34, 50), (66, 50), (34, 66), (66, 66)):
        circle(cr, x, y, 5, INK, INK, 1)


def grenade(cr):
    circle(cr, 48, 58, 26, (0.38, 0.5, 0.3))
    line(cr, [(30, 58), (66, 58)], INK, LINE * 0.7)
    line(cr, [(48, 34), (48, 82)], INK, LINE * 0.7)
    rect(cr, 40, 22, 16, 12, DARK_STEEL, 2)
    cr.new_sub_path()
    cr.arc(66, 24, 8, 0, 2 * math.pi)
    cr.set_source_rgb(*INK)
    cr.set_line_width(LINE)
    cr.stroke()


def key(cr):
    cr.new_sub_path()
    cr.arc(32, 50, 18, 0, 2 * math.pi)
    cr.new_sub_path()
    cr.arc_negative(32, 50, 8, 2 * math.pi, 0)
    cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    fill_stroke(cr, GOLD)
    cr.set_fill_rule(cairo.FILL_RULE_WINDING)
    poly(cr, [(48, 45), (88, 45), (88, 62), (80, 62), (80, 55), (72, 55), (72, 64), (64, 64), (64, 55), (48, 55)], GOLD)


def darkness_orb(cr):
    cr.move_to(50, 10)
    cr.curve_to(60, 28, 82, 36, 80, 60)
    cr.curve_to(78, 82, 62, 90, 50, 90)
    cr.curve_to(38, 90, 22, 82, 20, 60)
    cr.curve_to(18, 40, 36, 34, 40, 22)
    cr.curve_to(44, 30, 46, 20, 50, 10)
    cr.close_path()
    fill_stroke(cr, PURPLE)
    circle(cr, 50, 62, 14, (0.2, 0.1, 0.35))
    circle(cr, 45, 58, 4, (0.9, 0.85, 1.0), INK, 0.01)


def gold_soul(cr):
    coin(cr, 50, 54, 32, mark=None)
    flame(cr, 50, 58, 0.5, (0.98, 0.95, 0.7), GOLD)


def pause_bars(cr):
    rect(cr, 28, 22, 16, 56, LIGHT, 4)
    rect(cr, 56, 22, 16, 56, LIGHT, 4)


def bow(cr):
    cr.move_to(32, 14)
    cr.curve_to(70, 26, 70, 74, 32, 86)
    outlined_stroke(cr, WOOD, LINE * 1.4, LINE * 3)
    line(cr, [(32, 14), (32, 86)], LIGHT, LINE * 0.6)
    line(cr, [(20, 50), (84, 50)], INK, LINE * 1.1)
    poly(cr, [(84, 44), (94, 50), (84, 56)], STEEL, INK, 2)


def eye(cr):
    cr.move_to(12, 50)
    cr.curve_to(30, 24, 70, 24, 88, 50)
    cr.curve_to(70, 76, 30, 76, 12, 50)
    cr.close_path()
    fill_stroke(cr, LIGHT)
    circle(cr, 50, 50, 14, GOLD)
    circle(cr, 50, 50, 6, INK, INK, 1)


def knuckles(cr):
    rect(cr, 14, 38, 72, 26, GOLD, 10)
    for x in (26, 42, 58, 74):
        circle(cr, x, 48, 6, TILE, INK, 3)
    rect(cr, 26, 62, 48, 14, GOLD, 6)


def vial(cr, fill=RED):
    rect(cr, 40, 12, 20, 10, WOOD, 2)
    cr.move_to(42, 22)
    cr.line_to(58, 22)
    cr.line_to(58, 40)
    cr.curve_to(78, 48, 78, 88, 50, 88)
    cr.curve_to(22, 88, 22, 48, 42, 40)
    cr.close_path()
    fill_stroke(cr, LIGHT)
    cr.move_to(28, 62)
    cr.curve_to(28, 84, 72, 84, 72, 62)
    cr.close_path()
    fill_stroke(cr, fill, INK, LINE * 0.6)


def moon_drop(cr):
    cr.new_sub_path()
    cr.arc(42, 44, 28, 0, 2 * math.pi)
    cr.new_sub_path()
    cr.arc_negative(56, 36, 24, 2 * math.pi, 0)
    cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    fill_stroke(cr, LIGHT)
    cr.set_fill_rule(cairo.FILL_RULE_WINDING)
    drop(cr, 66, 64, 18, RED)


def spearhead(cr):
    poly(cr, [(50, 8), (70, 50), (56, 60), (56, 92), (44, 92), (44, 60), (30, 50)], STEEL)
    line(cr, [(50, 16), (50, 54)], DARK_STEEL, LINE * 0.6)


def casing(cr):
    cr.save()
    cr.translate(50, 50)
    cr.rotate(math.pi / 6)
    rect(cr, -14, -20, 28, 50, GOLD, 3)
    rect(cr, -16, 26, 32, 8, GOLD_DARK, 2)
    line(cr, [(-14, -20), (14, -20)], INK, LINE)
    cr.restore()


def ward(cr):
    shield(cr, 50, 50, 36, STEEL)
    circle(cr, 50, 48, 12, BLUE)


def stone_heart(cr):
    heart(cr, 50, 54, 32, (0.6, 0.6, 0.62))
    line(cr, [(40, 40), (48, 52), (44, 62)], INK, LINE * 0.7)
    line(cr, [(60, 44), (56, 56)], INK, LINE * 0.7)


def twin_coins(cr):
    coin(cr, 38, 58, 24)
    coin(cr, 62, 42, 24)


def magnet(cr):
    cr.move_to(22, 30)
    cr.line_to(22, 56)
    cr.curve_to(22, 92, 78, 92, 78, 56)
    cr.line_to(78, 30)
    cr.line_to(60, 30)
    cr.line_to(60, 56)
    cr.curve_to(60, 72, 40, 72, 40, 56)
    cr.line_to(40, 30)
    cr.close_path()
    fill_stroke(cr, RED)
    rect(cr, 22, 16, 18, 14, STEEL, 2)
    rect(cr, 60, 16, 18, 14, STEEL, 2)


def wheel(cr):
    cr.new_sub_path()
    cr.arc(50, 50, 34, 0, 2 * math.pi)
    cr.new_sub_path()
    cr.arc_negative(50, 50, 24, 2 * math.pi, 0)
    cr.set_fill_rule(cairo.FILL_RULE_EVEN_ODD)
    fill_stroke(cr, DARK_STEEL)
    cr.set_fill_rule(cairo.FILL_RULE_WINDING)
    rect(cr, 26, 46, 48, 8, DARK_STEEL, 2)
    rect(cr, 46, 50, 8, 24, DARK_STEEL, 2)
    circle(cr, 50, 50, 9, STEEL)


def gauge(cr):
    cr.move_to(14, 68)
    cr.arc(50, 68, 36, math.pi, 2 * math.pi)
    cr.close_path()
    fill_stroke(cr, LIGHT)
    for i in range(5):
        a = math.pi + i * math.pi / 4
        line(cr, [(50 + 28 * math.cos(a), 68 + 28 * math.sin(a)), (50 + 34 * math.cos(a), 68 + 34 * math.sin(a))],
             INK, LINE * 0.6)
    line(cr, [(50, 68), (76, 44)], RED, LINE * 1.2)
    circle(cr, 50, 68, 6, INK, INK, 1)


def clover(cr):
    line(cr, [(50, 52), (60, 90)], INK, LINE * 2)
    line(cr, [(50, 52), (60, 90)], GREEN, LINE)
    for dx, dy in ((0, -16), (16, 0), (0, 16), (-16, 0)):
        circle(cr, 50 + dx, 48 + dy, 14, GREEN)
    circle(cr, 50, 48, 6, lighter(GREEN, 0.3), INK, 2)


def regen(cr):
    heart(cr, 50, 54, 22, RED)
    cr.new_sub_path()
    cr.arc(50, 50, 38, -math.pi * 0.9, math.pi * 0.4)
    outlined_stroke(cr, GREEN, LINE, LINE * 2.2)
    a = math.pi * 0.4
    tip = (50 + 38 * math.cos(a), 50 + 38 * math.sin(a))
    poly(cr, [(tip[0] + 10, tip[1] - 8), (tip[0] - 10, tip[1] + 8), (tip[0] - 8, tip[1] - 12)], GREEN, INK, 2.5)


def bullet_plus(cr):
    cr.save()
    cr.translate(42, 52)
    cr.move_to(-10, 30)
    cr.line_to(-10, -10)
    cr.curve_to(-10, -30, 10, -30, 10, -10)
    cr.line_to(10, 30)
    cr.close_path()
    fill_stroke(cr, GOLD)
    line(cr, [(-10, 14), (10, 14)], INK, LINE * 0.7)
    cr.restore()
    plus(cr, 72, 34, 12, GREEN)


def boot(cr):
    poly(cr, [(34, 14), (58, 14), (58, 60), (84, 70), (84, 86), (30, 86)], WOOD)
    line(cr, [(30, 78), (84, 78)], INK, LINE * 0.7)
    for y in (34, 46, 58):
        line(cr, [(8, y), (22, y)], LIGHT, LINE)


def two_bullets(cr):
    for x in (36, 62):
        cr.move_to(x - 9, 84)
        cr.line_to(x - 9, 38)
        cr.curve_to(x - 9, 18, x + 9, 18, x + 9, 38)
        cr.line_to(x + 9, 84)
        cr.close_path()
        fill_stroke(cr, GOLD)
        line(cr, [(x - 9, 64), (x + 9, 64)], INK, LINE * 0.7)


def wrench(cr):
    cr.save()
    cr.translate(50, 50)
    cr.rotate(math.pi / 4)
    rect(cr, -7, -20, 14, 56, STEEL, 5)
    cr.new_sub_path()
    cr.arc(0, -28, 17, 0, 2 * math.pi)
    fill_stroke(cr, STEEL)
    rect(cr, -6, -46, 12, 20, TILE, 2, TILE, 0.1)
    cr.restore()


def dodge(cr):
    cr.move_to(20, 80)
    cr.curve_to(20, 40, 50, 30, 74, 30)
    outlined_stroke(cr, LIGHT, LINE * 1.2, LINE * 3)
    poly(cr, [(70, 18), (88, 30), (70, 42)], LIGHT)
    for y in (58, 72):
        line(cr, [(44, y), (76, y)], LIGHT, LINE)


def bomb(cr):
    circle(cr, 46, 58, 28, (0.25, 0.27, 0.3))
    circle(cr, 38, 50, 6, (0.5, 0.53, 0.58), INK, 0.01)
    line(cr, [(62, 36), (72, 24)], INK, LINE * 2)
    line(cr, [(62, 36), (72, 24)], WOOD, LINE)
    star(cr, 76, 20, 11, 5, 6, GOLD)


def sun(cr):
    for i in range(8):
        a = i * math.pi / 4
        line(cr, [(50 + 26 * math.cos(a), 50 + 26 * math.sin(a)), (50 + 40 * math.cos(a), 50 + 40 * math.sin(a))],
             INK, LINE * 2.4)
        line(cr, [(50 + 26 * math.cos(a), 50 + 26 * math.sin(a)), (50 + 40 * math.cos(a), 50 + 40 * math.sin(a))],
             GOLD, LINE)
    circle(cr, 50, 50, 22, GOLD)
    cr.arc(50, 52, 10, 0.15 * math.pi, 0.85 * math.pi)
    cr.set_source_rgb(*INK)
    cr.set_line_width(LINE * 0.8)
    cr.stroke()


def fist(cr):
    rect(cr, 28, 26, 44, 30, SKIN, 8)
    for x in (34, 45, 56):
        line(cr, [(x + 5, 28), (x + 5, 40)], INK, LINE * 0.6)
    rect(cr, 22, 42, 22, 14, SKIN, 6)
    rect(cr, 34, 56, 32, 30, RED, 4)


def wave(cr):
    for y in (36, 54, 72):
        cr.move_to(16, y)
        cr.curve_to(28, y - 12, 38, y - 12, 50, y)
        cr.curve_to(62, y + 12, 72, y + 12, 84, y)
        outlined_stroke(cr, LIGHT, LINE, LINE * 2.6)


def angry(cr):
    flame(cr, 50, 54, 1.0, RED, ORANGE)
    line(cr, [(36, 52), (46, 58)], INK, LINE)
    line(cr, [(64, 52), (54, 58)], INK, LINE)


def leech_heart(cr):
    drop(cr, 38, 46, 26, RED)
    heart(cr, 66, 66, 14, LIGHT)


def heart_plus(cr):
    heart(cr, 46, 56, 28, RED)
    plus(cr, 74, 28, 12, GREEN)


def bubble(cr):
    circle(cr, 50, 50, 36, lighter(BLUE, 0.4))
    shield(cr, 50, 50, 22, STEEL)


def axe(cr):
    line(cr, [(30, 88), (66, 20)], INK, LINE * 2.6)
    line(cr, [(30, 88), (66, 20)], WOOD, LINE * 1.1)
    cr.move_to(58, 24)
    cr.curve_to(70, 10, 90, 20, 88, 42)
    cr.line_to(66, 38)
    cr.close_path()
    fill_stroke(cr, STEEL)
    line(cr, [(14, 30), (28, 40)], RED, LINE)
    line(cr, [(14, 46), (26, 50)], RED, LINE)


def snail(cr):
    poly(cr, [(12, 80), (84, 80), (88, 70), (20, 72)], (0.7, 0.8, 0.5))
    circle(cr, 48, 54, 24, WOOD)
    cr.new_sub_path()
    cr.arc(48, 54, 12, 0, 1.8 * math.pi)
    cr.set_source_rgb(*INK)
    cr.set_line_width(LINE * 0.7)
    cr.stroke()
    line(cr, [(80, 72), (86, 52)], INK, LINE * 0.8)
    circle(cr, 86, 50, 3, INK, INK, 1)


def crit_burst(cr):
    burst(cr, RED)
    rect(cr, 46, 30, 8, 26, LIGHT, 3)
    circle(cr, 50, 66, 5, LIGHT)


def sword_plus(cr):
    sword(cr, 44, 56, 1.0)
    plus(cr, 74, 26, 12, GREEN)


def courage(cr):
    sword(cr, 50, 52, 1.0, 0)


def chevron_up(cr):
    chevrons_up = [(20, 60), (50, 30), (80, 60), (80, 76), (50, 46), (20, 76)]
    poly(cr, chevrons_up, LIGHT)
    poly(cr, [(p[0], p[1] - 26) for p in chevrons_up], GOLD)


def ring_settings(cr):
    gear(cr, 50, 50, 36, 8, LIGHT)


def exclamation(cr):
    poly(cr, [(40, 14), (60, 14), (56, 62), (44, 62)], LIGHT)
    circle(cr, 50, 80, 9, LIGHT)


def question(cr, fill=LIGHT):
    cr.move_to(30, 36)
    cr.curve_to(30, 10, 70, 10, 70, 34)
    cr.curve_to(70, 50, 50, 50, 50, 64)
    outlined_stroke(cr, fill, LINE * 2.6, LINE * 4.4)
    circle(cr, 50, 84, 8, fill)


def kit_coin(cr):
    # A coin turned a little towards the light, its edge showing below: a pickup, not a badge.
    cr.save()
    cr.translate(50, 50)
    cr.scale(1, 0.86)
    circle(cr, 0, 8, 40, GOLD_DARK)
    coin(cr, 0, 0, 40)
    cr.restore()


def safehouse(cr, ring=INK):
    """The game's mark: a safehouse with an orange roof and lit windows, a landing ring before it."""
    poly(cr, [(24, 46), (50, 26), (76, 46), (76, 76), (24, 76)], (0.16, 0.2, 0.3), INK, 0.01)
    line(cr, [(20, 48), (50, 24), (80, 48)], ORANGE, 4)
    for x in (32, 56):
        cr.rectangle(x, 52, 12, 10)
        cr.set_source_rgb(*GOLD)
        cr.fill()
    cr.save()
    cr.translate(50, 84)
    cr.scale(1, 0.3)
    cr.arc(0, 0, 22, 0, 2 * math.pi)
    cr.restore()
    cr.set_source_rgb(*ring)
    cr.set_line_width(3)
    cr.stroke()


def web_icon(size):
    """The page's and the desktop package's icon: full bleed, since a launcher may cut it to a
    circle or a rounded square; the mark stays inside the safe circle (radius 40 of 100)."""
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    cr = cairo.Context(surface)
    cr.scale(size / 100, size / 100)
    cr.set_source_rgb(*NIGHT)
    cr.paint()
    glow = cairo.RadialGradient(50, 58, 4, 50, 58, 48)
    glow.add_color_stop_rgba(0, *BLUE, 0.55)
    glow.add_color_stop_rgba(1, *BLUE, 0)
    cr.set_source(glow)
    cr.paint()
    safehouse(cr, BLUE)
    return surface


# ---- tiles ----

def tile(cr, shape, size, color, outline, radius, outline_w):
    w, h = size
    cr.save()
    cr.scale(w / 100, h / 100)
    ow = outline_w * 100 / min(w, h)
    inset = ow / 2
    if shape == "roundedRect":
        rounded(cr, inset, inset, 100 - 2 * inset, 100 - 2 * inset, radius * 100 / min(w, h))
    elif shape == "circle":
        cr.arc(50, 50, 50 - inset, 0, 2 * math.pi)
    elif shape == "diamond":
        cr.move_to(50, inset * 1.4)
        cr.line_to(100 - inset * 1.4, 50)
        cr.line_to(50, 100 - inset * 1.4)
        cr.line_to(inset * 1.4, 50)
        cr.close_path()
    elif shape == "none":
        cr.restore()
        return
    if color:
        cr.set_source_rgba(*color)
        cr.fill_preserve()
    if outline:
        cr.set_source_rgb(*outline)
        cr.set_line_width(ow)
        cr.stroke()
    cr.new_path()
    cr.restore()


def icon(path, draw, size=96, shape="roundedRect", color=TILE, outline=None, radius=18, outline_w=4,
         scale=0.78, **fields):
    """Draws one icon into Sprites/<path>.png and writes its sprite asset beside it."""
    w, h = (size, size) if isinstance(size, int) else size
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    cr = cairo.Context(surface)
    cr.set_antialias(cairo.ANTIALIAS_BEST)
    tile(cr, shape, (w, h), color and (tuple(color) + (1.0,))[:4], outline, radius, outline_w)
    s = min(w, h) * scale / 100
    cr.translate(w / 2 - 50 * s, h / 2 - 50 * s)
    cr.scale(s, s)
    draw(cr)
    content_gen.write_png("Sprites/" + path, surface)
    asset = {"type": "Sprite", "image": path.split("/")[-1] + ".png", "size": [w, h]}
    content_gen.write("Sprites/" + path, dict(asset, **fields))


def main():
    content_gen.parse_args(__doc__)
    weapon_tile = dict(color=TILE, radius=18)
    weapons = {"Pistol": (weapon_pistol, "#8d98a6"), "Uzi": (weapon_uzi, "#7f8a99"),
               "Rifle": (weapon_rifle, "#b08850"), "Shotgun": (weapon_shotgun, "#c0703e"),
               "Sniper": (weapon_sniper, "#5f86b0"), "AK47": (weapon_assault, "#8a9a5b"),
               "BaseballBat": (weapon_bat, "#d09a5a")}
    for name, (draw, edge) in weapons.items():
        icon("Weapons/" + name, draw, outline=hexrgb(edge), scale=0.98, **weapon_tile)

    # Level-up options: the colour says the family (red crits, orange damage, blue defence,
    # purple toughness, yellow speed), the picture says the stat.
    red, orange, blue, purple, yellow = (hexrgb(c) for c in ("#d94040", "#ef8a24", "#3f93d6", "#9358cc", "#e9bf2a"))
    skills = {
        "CritChance5": (crosshair, red), "CritDamage25": (crit_burst, red), "Berserk": (axe, red),
        "Damage10": (sword_plus, orange), "DoubleAttack": (two_bullets, orange), "Explosive10": (bomb, orange),
        "DamageReduction10": (shield, blue), "Evasion10": (dodge, blue), "Slowenemyattackspeed": (snail, blue),
        "MaxHP10": (heart_plus, purple), "Durability": (wrench, purple), "Shield": (bubble, purple),
        "AttackSpeed5": (bolt, yellow), "LifestealonHit": (leech_heart, yellow), "MovementSpeed5": (boot, yellow),
    }
    for name, (draw, c) in skills.items():
        icon("Skills/" + name, draw, color=c, outline=darker(c, 0.55))
    moods = {"Anger": (angry, red), "Calm": (wave, blue), "Courage": (courage, orange),
             "Determination": (fist, purple), "Joy": (sun, yellow)}
    for name, (draw, c) in moods.items():
        icon("Skills/" + name, draw, size=128, shape="circle", color=c, outline=darker(c, 0.55), outline_w=5)

    teal, amber, rust = hexrgb("#2b7a6f"), hexrgb("#a67c1f"), hexrgb("#a63d2f")
    talents = {1: (heart_plus, teal), 2: (regen, teal), 3: (lambda cr: fang(cr, 50, 46, 1.0, LIGHT) or
                                                            drop(cr, 70, 72, 12, RED), teal),
               4: (bullet_plus, rust), 5: (magnet, amber), 6: (bolt, rust), 7: (crosshair, rust),
               8: (crit_burst, rust), 9: (lambda cr: crosshair(cr, 50, 50, 28, GOLD), rust), 10: (shield, teal),
               11: (wheel, amber), 12: (gauge, amber), 13: (clover, amber), 14: (lambda cr: coin(cr, 44, 56, 28) or
                                                                             plus(cr, 76, 26, 12, GREEN), amber)}
    for n, (draw, c) in talents.items():
        icon("Talents/%d" % n, draw, shape="diamond", color=c, outline=darker(c, 0.55), scale=0.56)

    relic_gold, relic_edge = hexrgb("#c9a14a"), hexrgb("#5e4612")
    relics = {"BloodVial": vial, "BrassKnuckles": knuckles, "BrokenBlade": lambda cr: sword(cr, 50, 48, 1.5, -math.pi / 4, True),
              "HawkEye": eye, "HuntersString": bow, "IronFang": lambda cr: fang(cr, 50, 50, 1.2, STEEL),
              "LastWard": ward, "NightLeech": moon_drop, "Spearhead": spearhead, "SpentCasing": casing,
              "StoneHeart": stone_heart, "TwinCoins": twin_coins}
    for name, draw in relics.items():
        icon("Relics/" + name, draw, shape="circle", color=darker(relic_gold, 0.45), outline=relic_gold, scale=0.7)

    items = {"Medkit": (medkit, hexrgb("#d94040")), "EnergyDrink": (can, hexrgb("#2f8f55")),
             "FatefulDice": (dice, hexrgb("#9358cc")), "Grenade": (grenade, hexrgb("#5b6470"))}
    for name, (draw, c) in items.items():
        icon("Items/" + name, draw, color=c, outline=darker(c, 0.55))

    achievements = {"Boss": (skull, "#8e44ad"), "Damage": (burst, "#e67e22"), "Die": (grave, "#7f8c8d"),
                    "Kill": (zombie_hand, "#c0392b"), "Map": (flag, "#27ae60")}
    for name, (draw, c) in achievements.items():
        icon("Achivement/" + name, draw, shape="circle", color=hexrgb(c), outline=LIGHT, scale=0.72)

    # Currencies: a coin drop flies the gold-soul picture, so it is a coin; darkness is a violet
    # soul flame; keys a key; hearts a heart.
    icon("GoldSoul", gold_soul, size=64, shape="none", color=None, scale=0.96)
    icon("Darkness", darkness_orb, size=64, shape="none", color=None, scale=0.96)
    icon("Keys", key, size=64, shape="none", color=None, scale=0.96)
    icon("Heart", lambda cr: heart(cr, 50, 52, 34), size=64, shape="none", color=None, scale=0.96)

    brown = (0.3, 0.2, 0.12)
    portraits = {
        "1_Rookies": ("#2f80ed", lambda cr: person(cr, BLUE, hat_cap(RED))),
        "2_Slugger": ("#d64545", lambda cr: person(cr, RED, hat_bandana(INK), strap)),
        "3_Medic": ("#3fb27f", lambda cr: person(cr, LIGHT, hat_medic, red_cross_badge)),
        "4_Mechanic": ("#f2994a", lambda cr: person(cr, ORANGE, hat_goggles, wrench_badge)),
        "5_Ranger": ("#6f8f3e", lambda cr: person(cr, (0.45, 0.55, 0.25), hat_ranger, strap, skin=(0.8, 0.6, 0.45))),
        "6_Marksman": ("#56627a", lambda cr: person(cr, DARK_STEEL, hat_beret, None, skin=(0.6, 0.42, 0.3))),
        "7_Veteran": ("#8b7b4a", lambda cr: person(cr, (0.42, 0.45, 0.28), hat_helmet, strap, hair=brown)),
    }
    for name, (c, draw) in portraits.items():
        icon("Characters/" + name, draw, size=128, color=hexrgb(c), outline=LIGHT, radius=24, scale=0.9)

    icon("Hub/TabHome", house, shape="none", color=None, scale=0.9)
    icon("Hub/TabTalent", lambda cr: star(cr, 50, 52, 40, 17, 5, GOLD), shape="none", color=None, scale=0.9)
    maps = {"Map0": (map_city, "#3e6b48"), "Map1": (map_forest, "#2d5d7b"), "Map2": (map_town, "#7b3b2d")}
    for name, (draw, c) in maps.items():
        icon(name, draw, size=(128, 96), color=hexrgb(c), radius=16, outline=None, scale=0.9)

    icon("Icons/Pause", pause_bars, color=hexrgb("#1e2a3d"), outline=hexrgb("#8cc4ff"), radius=24, scale=0.7)
    icon("Icons/Settings", ring_settings, color=hexrgb("#1e2a3d"), outline=hexrgb("#8cc4ff"), radius=24, scale=0.72)
    icon("Icons/Kills", skull, size=64, shape="none", color=None, scale=1.0)
    icon("Icons/Dash", lambda cr: chevrons(cr), size=128, shape="none", color=None, scale=0.6)
    icon("DashButton", lambda cr: chevrons(cr), size=128, shape="circle", color=hexrgb("#2f80ed") + (0.82,),
         outline=hexrgb("#8cc4ff"), outline_w=5, scale=0.6)

    # The hub's marks: a notice, a talent that can be bought, and the unknown (a locked slot, a
    # card not drawn yet; the card keeps its corners when stretched).
    icon("Hub/Notif", exclamation, size=48, shape="circle", color=hexrgb("#e74c3c"), outline=hexrgb("#ffd0c8"),
         outline_w=3, scale=0.7)
    icon("Hub/CanUpgrade", lambda cr: plus(cr, 50, 50, 34), size=48, shape="circle", color=hexrgb("#27ae60"),
         outline=hexrgb("#d6ffe6"), outline_w=3, scale=0.8)
    icon("Hub/QuestionMark", lambda cr: question(cr, hexrgb("#8d98a6")), size=128, color=hexrgb("#1f2530"),
         outline=hexrgb("#56627a"), radius=24, scale=0.6)
    icon("Hub/CardBack", lambda cr: question(cr, hexrgb("#d9c4ff")), size=(96, 128), color=hexrgb("#3b2466"),
         outline=hexrgb("#b58cff"), radius=24, scale=0.5, border=[32, 32, 32, 32])
    icon("Kit/Coin", kit_coin, size=64, shape="none", color=None, scale=0.96)
    icon("Logo", lambda cr: safehouse(cr, LIGHT), size=256, shape="circle", color=hexrgb("#2f80ed"), outline=hexrgb("#bfe0ff"),
         outline_w=10, scale=0.86)
    for size in (192, 512):
        content_gen.write_web_png("icon-%d" % size, web_icon(size))


if __name__ == "__main__":
    main()
