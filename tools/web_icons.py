#!/usr/bin/python3
"""The page's home-screen icons (192 and 512 pixels): a lit safehouse window in the night, the
hub's blue and the run's orange, drawn with cairo (Debian's python3-cairo).

    /usr/bin/python3 tools/web_icons.py OUT_DIR    writes icon-192.png and icon-512.png
"""
import math
import os
import sys

import cairo

NIGHT = (0x0b / 255, 0x12 / 255, 0x20 / 255)
BLUE = (0x2f / 255, 0x7f / 255, 0xf0 / 255)
ORANGE = (0xf5 / 255, 0x9a / 255, 0x3c / 255)
LIGHT = (0xff / 255, 0xd3 / 255, 0x4d / 255)


def draw(size):
    surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, size, size)
    c = cairo.Context(surface)
    c.scale(size / 100, size / 100)
    # Full bleed: a launcher may cut the icon to a circle or a rounded square.
    c.set_source_rgb(*NIGHT)
    c.paint()
    glow = cairo.RadialGradient(50, 58, 4, 50, 58, 48)
    glow.add_color_stop_rgba(0, *BLUE, 0.55)
    glow.add_color_stop_rgba(1, *BLUE, 0)
    c.set_source(glow)
    c.paint()
    # The safehouse: a block with a roof, inside the launcher's safe circle (radius 40).
    c.set_source_rgb(0.16, 0.2, 0.3)
    c.move_to(24, 46)
    c.line_to(50, 26)
    c.line_to(76, 46)
    c.line_to(76, 76)
    c.line_to(24, 76)
    c.close_path()
    c.fill()
    c.set_source_rgb(*ORANGE)
    c.set_line_width(4)
    c.set_line_join(cairo.LINE_JOIN_ROUND)
    c.move_to(20, 48)
    c.line_to(50, 24)
    c.line_to(80, 48)
    c.stroke()
    # Its lit windows.
    c.set_source_rgb(*LIGHT)
    for x in (32, 56):
        c.rectangle(x, 52, 12, 10)
        c.fill()
    # The landing zone's ring in front of it.
    c.set_source_rgb(*BLUE)
    c.set_line_width(3)
    c.save()
    c.translate(50, 84)
    c.scale(1, 0.3)
    c.arc(0, 0, 22, 0, 2 * math.pi)
    c.restore()
    c.stroke()
    return surface


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "."
    os.makedirs(out, exist_ok=True)
    for size in (192, 512):
        draw(size).write_to_png(os.path.join(out, "icon-%d.png" % size))


if __name__ == "__main__":
    main()
