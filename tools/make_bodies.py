#!/usr/bin/env python3
"""Writes the survivors' bodies (the player's and the seven characters': a torso, a head, two arms
and two legs on joints, each character apart in colour, build and what it wears) and the two pose
sets that the animators move them by: Poses/Survivor for the player's states and Poses/Zombie for
the horde's (whose bodies tools/make_enemies.py writes). Run it again after changing a body or a
pose here."""

import content_gen
from content_gen import joint, limb, part, tip, trunk, write

SHOES = "#2a2622"


# ---- Survivors ----

def survivor(shirt, pants, skin, width=1.0, height=1.0, extra=(), sleeves=None):
    """An upright body facing +z. `width` broadens the shoulders and the torso (a bulky or a slim
    build), `height` stretches it; `extra` are the hats, bags and marks, each hung on the part it
    belongs to so that it moves with it."""
    sleeves = sleeves or shirt
    shoulder = 0.3 * width + 0.06
    parts = [
        trunk("torso", "capsule", [0, 0.86, 0], 0.7, 0.54 * width, 0.34 + 0.04 * width, shirt),
        joint(part("head", "sphere", [0, 1.72, 0], [0.38, 0.38, 0.38], skin), "torso", [0, 1.52, 0]),
        limb("armL", "capsule", [-shoulder, 1.44, 0], 0.62, 0.15, sleeves, "torso", tilt=8, spread=-6),
        limb("armR", "capsule", [shoulder, 1.44, 0], 0.62, 0.15, sleeves, "torso", tilt=18, spread=6),
        joint(part("handL", "sphere", tip([-shoulder, 1.44, 0], 0.66, 8, -6), [0.14, 0.14, 0.14], skin), "armL"),
        joint(part("handR", "sphere", tip([shoulder, 1.44, 0], 0.66, 18, 6), [0.14, 0.14, 0.14], skin), "armR"),
        limb("legL", "box", [-0.13, 0.88, 0], 0.84, 0.2, pants),
        limb("legR", "box", [0.13, 0.88, 0], 0.84, 0.2, pants),
        joint(part("shoeL", "box", [-0.13, 0.05, 0.04], [0.22, 0.1, 0.3], SHOES), "legL"),
        joint(part("shoeR", "box", [0.13, 0.05, 0.04], [0.22, 0.1, 0.3], SHOES), "legR"),
    ] + [joint(p, parent) for parent, p in extra]
    if height != 1.0:
        for p in parts:
            p["position"][1] = round(p["position"][1] * height, 4)
            p["scale"][1] = round(p["scale"][1] * height, 4)
            if "pivot" in p: p["pivot"][1] = round(p["pivot"][1] * height, 4)
    return {"type": "Model", "poses": "Poses/Survivor", "parts": parts}


def cap(color, brim):
    return [("head", part("cap", "cylinder", [0, 1.86, 0], [0.4, 0.07, 0.4], color)),
            ("head", part("visor", "box", [0, 1.84, 0.22], [0.3, 0.03, 0.18], brim))]


CHARACTERS = {
    "1_Rookies": survivor("#2f80ed", "#1c4f9c", "#f0c8a0", extra=cap("#2f80ed", "#1c4f9c")),
    "2_Slugger": survivor("#d64545", "#eeeeee", "#d9a57a", width=1.18, extra=[
        ("head", part("helmet", "sphere", [0, 1.78, -0.01], [0.42, 0.34, 0.44], "#9c1f1f")),
        ("head", part("brim", "box", [0, 1.76, 0.22], [0.34, 0.04, 0.14], "#9c1f1f")),
        ("torso", part("number", "box", [0, 1.2, -0.2], [0.22, 0.26, 0.02], "#ffffff"))]),
    "3_Medic": survivor("#f4f6f8", "#3fb27f", "#f2d0b5", width=0.9, extra=[
        ("torso", part("crossV", "box", [0, 1.24, 0.2], [0.07, 0.22, 0.02], "#e03b3b")),
        ("torso", part("crossH", "box", [0, 1.24, 0.2], [0.22, 0.07, 0.02], "#e03b3b")),
        ("head", part("hair", "sphere", [0, 1.8, -0.05], [0.41, 0.3, 0.41], "#3b2a1e")),
        ("head", part("ponytail", "sphere", [0, 1.66, -0.22], [0.14, 0.26, 0.14], "#3b2a1e")),
        ("torso", part("bag", "box", [0, 1.18, -0.26], [0.38, 0.4, 0.16], "#3fb27f"))]),
    "4_Mechanic": survivor("#f2994a", "#8a4b14", "#c98f65", width=1.1, height=0.94, extra=[
        ("head", part("hardhat", "sphere", [0, 1.8, 0], [0.44, 0.3, 0.44], "#ffd23f")),
        ("head", part("hatBrim", "cylinder", [0, 1.77, 0.02], [0.52, 0.02, 0.52], "#ffd23f")),
        ("torso", part("belt", "box", [0, 0.92, 0], [0.62, 0.08, 0.42], "#4a2a0a")),
        ("torso", part("wrench", "box", [0.16, 1.2, -0.24], [0.08, 0.56, 0.04], "#b0b8c4", rot=[0, 0, 30]))]),
    "5_Ranger": survivor("#6f8f3e", "#4b5a2a", "#e0b38c", extra=[
        ("head", part("hatCrown", "cylinder", [0, 1.9, 0], [0.34, 0.09, 0.34], "#a07840")),
        ("head", part("hatBrim", "cylinder", [0, 1.84, 0], [0.66, 0.015, 0.66], "#a07840")),
        ("torso", part("scarf", "box", [0, 1.46, 0.04], [0.42, 0.1, 0.36], "#c0392b")),
        ("torso", part("pack", "box", [0, 1.12, -0.3], [0.46, 0.56, 0.24], "#7a5a30")),
        ("torso", part("bedroll", "cylinder", [0, 1.46, -0.3], [0.16, 0.26, 0.16], "#4b5a2a", rot=[0, 0, 90]))]),
    "6_Marksman": survivor("#394252", "#252b36", "#eac3a3", width=0.88, height=1.07, extra=[
        ("head", part("hood", "sphere", [0, 1.76, -0.03], [0.44, 0.42, 0.44], "#394252")),
        ("head", part("goggles", "box", [0, 1.75, 0.19], [0.3, 0.07, 0.04], "#4fd1ff", emission="#106070")),
        ("torso", part("cape", "box", [0, 1.1, -0.22], [0.5, 0.74, 0.04], "#252b36", rot=[-6, 0, 0]))]),
    "7_Veteran": survivor("#6b6a3a", "#3e3d22", "#b98a66", width=1.14, extra=[
        ("head", part("beret", "cylinder", [-0.03, 1.88, 0], [0.42, 0.06, 0.4], "#7a1f2a", rot=[0, 0, -8])),
        ("head", part("beard", "box", [0, 1.62, 0.15], [0.26, 0.16, 0.12], "#d8d8d8")),
        ("torso", part("vest", "box", [0, 1.16, 0.02], [0.64, 0.44, 0.42], "#4a4a2a")),
        ("torso", part("pouch", "box", [0.18, 1.02, 0.22], [0.14, 0.12, 0.06], "#3e3d22"))]),
}

# The hub's, the outpost's and a run's player before a character is chosen: the rookie.
PLAYER = CHARACTERS["1_Rookies"]


# ---- Poses ----

def ch(part_name, keys, rotate=None, move=None, scale_by=None):
    c = {"part": part_name}
    if rotate: c["rotate"] = rotate
    if move: c["move"] = move
    c["keys"] = [[t, v] for t, v in keys]
    if scale_by: c["scaleBy"] = scale_by
    return c


def swing(amount):
    """A limb swung forward and back once a pass (negative turns about x bring it forward)."""
    return [(0, -amount), (0.5, amount), (1, -amount)]


def bob(height):
    return [(0, 0), (0.25, height), (0.5, 0), (0.75, height), (1, 0)]


def pose(state, *channels):
    return {"state": state, "channels": list(channels)}


def strike(state, arm, other, turn):
    """A swing of the weapon arm: drawn back, brought across, followed through."""
    return pose(state,
                ch(arm, [(0, -50), (0.3, -150), (0.65, -35), (1, -50)], rotate="x"),
                ch(other, [(0, 0), (0.3, 20), (0.65, -20), (1, 0)], rotate="x"),
                ch("torso", [(0, 0), (0.3, -turn), (0.65, turn), (1, 0)], rotate="y"),
                ch("torso", [(0, 0), (0.3, -6), (0.65, 12), (1, 0)], rotate="x"))


def shot(clip, kick):
    """Both arms raised at the target (the right on the grip, the left under it) and a recoil."""
    return dict(pose("Attack_1",
                     ch("armR", [(0, -70), (0.2, -70 - kick), (1, -70)], rotate="x"),
                     ch("armL", [(0, -62), (0.2, -62 - kick), (1, -62)], rotate="x"),
                     ch("armL", [(0, 28), (1, 28)], rotate="y"),
                     ch("torso", [(0, 0), (0.2, -kick / 2), (1, 0)], rotate="x")), clip=clip)


def fall(direction, seconds_to_ground=0.6):
    """The whole body goes over about its feet (forward for +1, backward for -1) and lies there."""
    return [ch("*", [(0, 0), (seconds_to_ground, 90 * direction), (1, 90 * direction)], rotate="x"),
            ch("*", [(0, 0), (seconds_to_ground, 0.16), (1, 0.16)], move="y")]


SURVIVOR_POSES = {"type": "PoseSet", "poses": [
    # One state walks and runs: the swing follows the stick's push.
    pose("Locomotive",
         ch("legL", swing(34), rotate="x", scale_by="Move"), ch("legR", swing(-34), rotate="x", scale_by="Move"),
         ch("armL", swing(-30), rotate="x", scale_by="Move"), ch("armR", swing(22), rotate="x", scale_by="Move"),
         ch("torso", [(0, 10), (1, 10)], rotate="x", scale_by="Move"),
         ch("*", bob(0.06), move="y", scale_by="Move"),
         ch("torso", [(0, 0), (0.5, 1.5), (1, 0)], rotate="x")),
    pose("Dash",
         ch("torso", [(0, 10), (0.3, 28), (1, 20)], rotate="x"),
         ch("armL", [(0, 20), (0.3, 55), (1, 40)], rotate="x"), ch("armR", [(0, 20), (0.3, 55), (1, 40)], rotate="x"),
         ch("legL", [(0, 0), (0.3, -45), (1, -20)], rotate="x"), ch("legR", [(0, 0), (0.3, 30), (1, 15)], rotate="x")),
    strike("Attack_1", "armR", "armL", 25),
    # A gun's shot plays in the first strike's state: the arms held out at the target, a kick.
    shot("Gun_Shoot_Attack_1", 8),
    shot("Heavy_Shoot_Attack_1", 14),
    strike("Attack_2", "armL", "armR", -25),
    pose("Attack_3",
         ch("armL", [(0, -20), (0.4, -170), (0.7, -60), (1, -40)], rotate="x"),
         ch("armR", [(0, -20), (0.4, -170), (0.7, -60), (1, -40)], rotate="x"),
         ch("torso", [(0, 0), (0.4, -12), (0.7, 24), (1, 0)], rotate="x"),
         ch("*", [(0, 0), (0.4, 0.08), (0.7, -0.06), (1, 0)], move="y")),
    pose("Death", *fall(-1),
         ch("armL", [(0, 0), (1, -70)], rotate="z"), ch("armR", [(0, 0), (1, 70)], rotate="z"),
         ch("head", [(0, 0), (0.6, 20), (1, 10)], rotate="x")),
    pose("Sub_HeroLanding",
         ch("*", [(0, -0.32), (1, 0)], move="y"),
         ch("torso", [(0, 35), (1, 0)], rotate="x"),
         ch("legL", [(0, -50), (1, 0)], rotate="x"), ch("legR", [(0, 20), (1, 0)], rotate="x"),
         ch("armL", [(0, -30), (1, 0)], rotate="z"), ch("armR", [(0, 30), (1, 0)], rotate="z")),
    pose("LyingBack", ch("*", [(0, -90), (1, -90)], rotate="x"), ch("*", [(0, 0.16), (1, 0.16)], move="y"),
         ch("armL", [(0, -40), (1, -40)], rotate="z"), ch("armR", [(0, 40), (1, 40)], rotate="z")),
    pose("LyingFront", ch("*", [(0, 90), (1, 90)], rotate="x"), ch("*", [(0, 0.16), (1, 0.16)], move="y"),
         ch("armL", [(0, -150), (1, -150)], rotate="x"), ch("armR", [(0, -150), (1, -150)], rotate="x")),
]}

ZOMBIE_POSES = {"type": "PoseSet", "poses": [
    pose("Idle",
         ch("torso", [(0, -4), (0.5, 4), (1, -4)], rotate="z"),
         ch("armL", [(0, -6), (0.5, 8), (1, -6)], rotate="x"), ch("armR", [(0, 8), (0.5, -6), (1, 8)], rotate="x"),
         ch("head", [(0, 8), (0.5, -8), (1, 8)], rotate="z")),
    # A shamble: short strides, the arms reaching in turn, the body rolling from foot to foot.
    pose("Walk",
         ch("legL", swing(26), rotate="x"), ch("legR", swing(-26), rotate="x"),
         ch("armL", swing(10), rotate="x"), ch("armR", swing(-10), rotate="x"),
         ch("torso", [(0, -7), (0.5, 7), (1, -7)], rotate="z"),
         ch("*", bob(0.05), move="y")),
    # The claws rise at the wind-up and come down on the strike (its event is at 0.3 s).
    pose("Attack",
         ch("armL", [(0, 0), (0.28, -75), (0.45, 45), (1, 0)], rotate="x"),
         ch("armR", [(0, 0), (0.3, -80), (0.47, 40), (1, 0)], rotate="x"),
         ch("torso", [(0, 0), (0.28, -12), (0.45, 18), (1, 0)], rotate="x")),
    pose("Damaged",
         ch("torso", [(0, 0), (0.3, -24), (1, 0)], rotate="x"),
         ch("head", [(0, 0), (0.3, -28), (1, 0)], rotate="x"),
         ch("armL", [(0, 0), (0.3, 35), (1, 0)], rotate="x"), ch("armR", [(0, 0), (0.3, 35), (1, 0)], rotate="x")),
    pose("Cast",
         ch("armL", [(0, 0), (0.4, -95), (0.8, -95), (1, 0)], rotate="x"),
         ch("armR", [(0, 0), (0.4, -95), (0.8, -95), (1, 0)], rotate="x"),
         ch("torso", [(0, 0), (0.4, -20), (0.8, -20), (1, 0)], rotate="x")),
    pose("Smash",
         ch("armL", [(0, -60), (1, -60)], rotate="z"), ch("armR", [(0, 60), (1, 60)], rotate="z"),
         ch("torso", [(0, -20), (0.5, 20), (1, -20)], rotate="y")),
    pose("Death", *fall(1),
         ch("armL", [(0, 0), (0.6, -60), (1, -60)], rotate="x"), ch("armR", [(0, 0), (0.6, -50), (1, -50)], rotate="x")),
]}


def main():
    content_gen.parse_args(__doc__)
    for name, model in CHARACTERS.items():
        write("Models/Characters/" + name, model)
    write("Models/Player", PLAYER)
    write("Poses/Survivor", SURVIVOR_POSES)
    write("Poses/Zombie", ZOMBIE_POSES)


if __name__ == "__main__":
    main()
