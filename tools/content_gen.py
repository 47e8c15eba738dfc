"""What the content generators share: writing an asset by resource path, and a model part."""
import json, os

ROOT = os.path.join(os.path.dirname(__file__), "..", "content", "resources")


def write(path, data):
    """Writes content/resources/<path>.json as the game's content files are laid out."""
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
