"""What the content generators share: their command line, writing an asset by resource path, and a
model part."""
import argparse, json, math, os

ROOT = os.path.join(os.path.dirname(__file__), "..", "content", "resources")
# The browser page's own files (its icons), which are not game content.
WEB = os.path.join(os.path.dirname(__file__), "..", "app", "web")


def parse_args(description):
    """Reads a generator's command line: --out DIR writes the files under DIR instead of
    content/resources (the test that checks the checked-in content is current uses it), and the
    page's files under DIR/web instead of app/web."""
    global ROOT, WEB
    parser = argparse.ArgumentParser(description=description, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--out", metavar="DIR", help="write under DIR instead of content/resources")
    args = parser.parse_args()
    if args.out:
        ROOT = args.out
        WEB = os.path.join(args.out, "web")


def write(path, data):
    """Writes content/resources/<path>.json (or <--out DIR>/<path>.json) as the game's content files
    are laid out."""
    full = os.path.join(ROOT, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def part(name, mesh, pos, scale, color, rot=None, emission=None, shadows=True):
    """One primitive of a model."""
    p = {"name": name, "mesh": mesh, "position": pos, "scale": scale, "color": color}
    if rot: p["rotation"] = rot
    if emission: p["emission"] = emission
    if not shadows: p["castShadows"] = False
    return p


def write_png(path, surface):
    """Writes a cairo image surface as content/resources/<path>.png (or under --out DIR)."""
    full = os.path.join(ROOT, path + ".png")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    surface.write_to_png(full)


def joint(p, parent=None, pivot=None):
    """Hangs a part on a parent part (it follows the parent's pose) and, with a pivot, makes it a
    joint the animator's pose set turns about that point of the model."""
    if parent: p["parent"] = parent
    if pivot is not None: p["pivot"] = [round(v, 4) for v in pivot]
    return p


def limb(name, mesh, top, length, thick, color, parent=None, tilt=0.0, spread=0.0):
    """A limb hanging from its joint at `top`, `length` long, tilted forward by `tilt` degrees (an
    arm held out) and out to the side by `spread` degrees; the pose set turns it about `top`."""
    a, s = math.radians(tilt), math.radians(spread)
    half = length / 2
    # The limb's axis points down from the joint, turned forward about x and out about z.
    down = [math.sin(s), -math.cos(s) * math.cos(a), math.cos(s) * math.sin(a)]
    centre = [round(top[i] + down[i] * half, 4) for i in range(3)]
    height = half if mesh == "capsule" else length
    rot = [-tilt, 0, spread] if tilt or spread else None
    return joint(part(name, mesh, centre, [thick, height, thick], color, rot=rot), parent, top)


def trunk(name, mesh, base, length, width, depth, color, lean=0.0, parent=None):
    """A part standing on its joint at `base` (a torso on the waist, a neck), `length` tall and
    leaning forward by `lean` degrees; the pose set bends it about `base`."""
    a = math.radians(lean)
    half = length / 2
    centre = [round(base[0], 4), round(base[1] + math.cos(a) * half, 4), round(base[2] + math.sin(a) * half, 4)]
    height = half if mesh == "capsule" else length
    return joint(part(name, mesh, centre, [width, height, depth], color, rot=[lean, 0, 0] if lean else None),
                 parent, base)


def tip(top, length, tilt=0.0, spread=0.0):
    """Where a limb made by limb() ends: a hand or a held thing goes there."""
    a, s = math.radians(tilt), math.radians(spread)
    down = [math.sin(s), -math.cos(s) * math.cos(a), math.cos(s) * math.sin(a)]
    return [round(top[i] + down[i] * length, 4) for i in range(3)]


def write_web_png(name, surface):
    """Writes a cairo image surface as app/web/<name>.png (or <--out DIR>/web/<name>.png)."""
    os.makedirs(WEB, exist_ok=True)
    surface.write_to_png(os.path.join(WEB, name + ".png"))
