"""What the content generators share: their command line, writing an asset by resource path, and a
model part."""
import argparse, json, os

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


def write_web_png(name, surface):
    """Writes a cairo image surface as app/web/<name>.png (or <--out DIR>/web/<name>.png)."""
    os.makedirs(WEB, exist_ok=True)
    surface.write_to_png(os.path.join(WEB, name + ".png"))
