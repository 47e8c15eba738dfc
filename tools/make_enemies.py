#!/usr/bin/env python3
"""Writes the horde's content: the zombie models (sickly skins, each kind in its own rags, on the jointed bodies
that Poses/Zombie moves; the bosses larger, red-tinted, horned or crowned and ringed), their animator controllers with the clip events that drive the strikes, the hit
boxes, shots and markers of the special attacks, one template per kind of zombie, and the enemy
collections. Run it again after changing a zombie here."""

import content_gen
from content_gen import joint, limb, part, trunk, write


# ---- Models ----

def zombie_model(skin, shirt, pants, eyes="#e8f060", extra=()):
    """A hunched body leaning forward with its arms held out: readable from above as a zombie. Its
    joints are the survivors' (tools/make_bodies.py writes the pose set that moves both); `extra`
    are (parent part, part) pairs, the marks of the kind."""
    return {"type": "Model", "poses": "Poses/Zombie", "parts": [
        trunk("torso", "capsule", [0, 0.86, 0], 0.68, 0.58, 0.4, shirt, lean=24),
        joint(part("head", "sphere", [0, 1.62, 0.3], [0.4, 0.4, 0.4], skin), "torso", [0, 1.46, 0.26]),
        joint(part("eyeL", "box", [-0.09, 1.66, 0.49], [0.07, 0.05, 0.02], eyes, emission="#807000"), "head"),
        joint(part("eyeR", "box", [0.09, 1.66, 0.49], [0.07, 0.05, 0.02], eyes, emission="#807000"), "head"),
        limb("armL", "box", [-0.34, 1.38, 0.18], 0.66, 0.14, skin, "torso", tilt=82, spread=4),
        limb("armR", "box", [0.34, 1.36, 0.2], 0.66, 0.14, skin, "torso", tilt=76, spread=-4),
        limb("legL", "box", [-0.14, 0.86, 0], 0.86, 0.2, pants, spread=-3),
        limb("legR", "box", [0.14, 0.86, 0.04], 0.86, 0.2, pants, spread=3),
    ] + [joint(p, parent) for parent, p in extra]}


def boss_marks(color):
    """What sets a boss apart from its horde at a glance: a glowing ring at its feet."""
    return [(None, part("ring", "cylinder", [0, 0.02, 0], [1.6, 0.01, 1.6], color + "90", emission=color,
                        shadows=False))]


MODELS = {
    "Walker": zombie_model("#7c9466", "#4d5e3f", "#3a3f46"),
    "Runner": zombie_model("#a0b070", "#7a6a48", "#2f3338", eyes="#f4ff70", extra=[
        ("torso", part("rag", "box", [0, 0.92, 0.12], [0.5, 0.16, 0.38], "#5a4a30"))]),
    "Charger": zombie_model("#5f7a4a", "#3f4a36", "#30343a", extra=[
        ("torso", part("hump", "sphere", [0, 1.4, -0.02], [0.78, 0.52, 0.58], "#4a5e3a")),
        ("head", part("hornL", "cone", [-0.16, 1.86, 0.34], [0.08, 0.2, 0.08], "#c8c8b0")),
        ("head", part("hornR", "cone", [0.16, 1.86, 0.34], [0.08, 0.2, 0.08], "#c8c8b0"))]),
    "Spinner": zombie_model("#86996c", "#4f5a6a", "#3a3f46", extra=[
        ("armL", part("bladeL", "box", [-0.4, 1.28, 0.86], [0.06, 0.12, 0.56], "#a9b0b8")),
        ("armR", part("bladeR", "box", [0.4, 1.22, 0.86], [0.06, 0.12, 0.56], "#a9b0b8"))]),
    "Shooter": zombie_model("#7f8f70", "#3f6a60", "#3a3f46", eyes="#b8ff60", extra=[
        ("torso", part("sac", "sphere", [0, 1.3, 0.42], [0.34, 0.32, 0.3], "#a8d050", emission="#304010"))]),
    "Spreader": zombie_model("#8a9a72", "#6a6a3a", "#3a3f46", eyes="#b8ff60", extra=[
        ("torso", part("pustuleL", "sphere", [-0.22, 1.3, 0.36], [0.2, 0.2, 0.2], "#b0d858", emission="#304010")),
        ("torso", part("pustuleR", "sphere", [0.22, 1.3, 0.36], [0.2, 0.2, 0.2], "#b0d858", emission="#304010")),
        ("torso", part("pustuleM", "sphere", [0, 1.02, 0.3], [0.2, 0.2, 0.2], "#b0d858", emission="#304010"))]),
    "MeteorCaster": zombie_model("#889480", "#6a4a3a", "#30343a", eyes="#ff9040", extra=[
        ("head", part("hood", "cone", [0, 1.9, 0.28], [0.46, 0.4, 0.46], "#3e4a50")),
        ("armR", part("ember", "sphere", [0.34, 1.22, 0.86], [0.18, 0.18, 0.18], "#ff8030", emission="#a03000"))]),
    "Summoner": zombie_model("#909c88", "#55406a", "#30343a", eyes="#d080ff", extra=[
        ("head", part("hood", "cone", [0, 1.9, 0.28], [0.46, 0.4, 0.46], "#4a4452")),
        ("armR", part("staff", "cylinder", [0.36, 1.1, 0.82], [0.06, 0.9, 0.06], "#6a5a48"))]),
    "ArmedGunner": zombie_model("#76866a", "#4a5040", "#2f3338", extra=[
        ("torso", part("vest", "box", [0, 1.16, 0.16], [0.64, 0.44, 0.46], "#3c4235", rot=[24, 0, 0])),
        ("armR", part("rifle", "box", [0.3, 1.24, 0.86], [0.08, 0.1, 0.8], "#23262a"))]),
    "ArmedSpreader": zombie_model("#76866a", "#4a5040", "#2f3338", extra=[
        ("torso", part("vest", "box", [0, 1.16, 0.16], [0.64, 0.44, 0.46], "#3c4235", rot=[24, 0, 0])),
        ("armR", part("shotgun", "box", [0.3, 1.24, 0.84], [0.12, 0.12, 0.7], "#3a2a20"))]),
    "Boss0": zombie_model("#9a6a5a", "#6a2a26", "#3a2a2a", eyes="#ff4030", extra=[
        ("torso", part("shoulders", "box", [0, 1.38, 0.14], [1.0, 0.3, 0.5], "#7a3028", rot=[24, 0, 0])),
        ("armL", part("bladeL", "box", [-0.4, 1.28, 0.9], [0.07, 0.14, 0.66], "#b8b8c0")),
        ("armR", part("bladeR", "box", [0.4, 1.22, 0.9], [0.07, 0.14, 0.66], "#b8b8c0")),
        ("head", part("hornL", "cone", [-0.16, 1.86, 0.32], [0.08, 0.22, 0.08], "#e0d8c0")),
        ("head", part("hornR", "cone", [0.16, 1.86, 0.32], [0.08, 0.22, 0.08], "#e0d8c0"))] + boss_marks("#ff4030")),
    "Boss1": zombie_model("#9a6a5a", "#5a2a30", "#3a2a2a", eyes="#ff8030", extra=[
        ("torso", part("shoulders", "box", [0, 1.38, 0.14], [1.0, 0.3, 0.5], "#7a3028", rot=[24, 0, 0])),
        ("head", part("crown", "cylinder", [0, 1.86, 0.3], [0.36, 0.1, 0.36], "#e0b030", emission="#604000")),
        ("head", part("crownTip", "cone", [0, 1.97, 0.3], [0.3, 0.14, 0.3], "#e0b030", emission="#604000"))]
        + boss_marks("#ff8030")),
    "Boss2": zombie_model("#a06a5a", "#6a2026", "#3a2a2a", eyes="#ff3050", extra=[
        ("torso", part("shoulders", "box", [0, 1.38, 0.14], [1.1, 0.32, 0.55], "#80302a", rot=[24, 0, 0])),
        ("head", part("hornL", "cone", [-0.2, 1.9, 0.3], [0.1, 0.32, 0.1], "#e0d8c0", rot=[0, 0, 20])),
        ("head", part("hornR", "cone", [0.2, 1.9, 0.3], [0.1, 0.32, 0.1], "#e0d8c0", rot=[0, 0, -20])),
        ("head", part("crown", "cylinder", [0, 1.86, 0.3], [0.36, 0.1, 0.36], "#c02040", emission="#500010"))]
        + boss_marks("#ff3050")),
}

# ---- Animation ----

def controller(attack_events, attack_length=1.0):
    return {"type": "AnimatorController",
            "parameters": [{"name": "Move", "kind": "Bool"}, {"name": "Attack", "kind": "Trigger"},
                           {"name": "Damaged", "kind": "Trigger"}, {"name": "Dead", "kind": "Bool"},
                           {"name": "Die", "kind": "Trigger"}],
            "clips": [{"name": "Zombie_Idle", "length": 1.6, "loop": True},
                      {"name": "Zombie_Walk", "length": 1.0, "loop": True},
                      {"name": "Zombie_Attack", "length": attack_length, "loop": False, "events": attack_events},
                      {"name": "Zombie_Damaged", "length": 0.4, "loop": False},
                      {"name": "Zombie_Cast", "length": 1.0, "loop": False},
                      {"name": "Zombie_Smash", "length": 0.6, "loop": True},
                      {"name": "Zombie_Death", "length": 1.2, "loop": False}],
            "states": [{"name": "Idle", "clip": "Zombie_Idle"}, {"name": "Walk", "clip": "Zombie_Walk"},
                       {"name": "Attack", "clip": "Zombie_Attack"}, {"name": "Damaged", "clip": "Zombie_Damaged"},
                       {"name": "Cast", "clip": "Zombie_Cast"}, {"name": "Smash", "clip": "Zombie_Smash"},
                       {"name": "Death", "clip": "Zombie_Death"}],
            "defaultState": "Idle",
            "transitions": [
                {"from": "Any", "to": "Death", "conditions": [{"parameter": "Dead", "mode": "If"}]},
                {"from": "Any", "to": "Attack", "conditions": [{"parameter": "Attack", "mode": "If"}], "duration": 0.1},
                {"from": "Any", "to": "Damaged", "conditions": [{"parameter": "Damaged", "mode": "If"}], "duration": 0.05},
                {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "Move", "mode": "If"}], "duration": 0.15},
                {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "Move", "mode": "IfNot"}], "duration": 0.15},
                {"from": "Attack", "to": "Idle", "exitTime": 1, "duration": 0.15},
                {"from": "Damaged", "to": "Idle", "exitTime": 1, "duration": 0.1},
                {"from": "Cast", "to": "Idle", "exitTime": 1, "duration": 0.15},
                {"from": "Smash", "to": "Idle", "exitTime": 5, "duration": 0.15}]}


def ev(t, fn, value=None):
    e = {"time": t, "function": fn}
    if value is not None: e["float"] = value
    return e


CONTROLLERS = {
    # The strike's own flash is the tell: DoAttack starts the wind-up, Finish ends the attack.
    "Zombie": controller([ev(0.3, "DoAttack", 1.0), ev(0.9, "Finish")]),
    # Shots: a flash (PauseAnim) as the tell, then the shots, then back to milling about.
    "ZombieShooter": controller([ev(0.1, "PauseAnim", 0.5), ev(0.35, "DoAttack", 1.0), ev(0.9, "Finish")]),
}


# ---- Attack pieces ----

def template(obj):
    return {"type": "Template", "object": obj}


def trigger_box(name, size, center=(0, 0, 0), layer=10, extra=()):
    return {"name": name, "layer": layer, "components": [
        {"type": "BoxCollider", "size": list(size), "center": list(center), "isTrigger": True},
        {"type": "Kavrel.EnemyAttacker"}] + list(extra)}


PIECES = {
    "Enemy/HitBox/Claw": template(trigger_box("Claw", [1.2, 1.4, 1.2], [0, 0, 0.2])),
    "Enemy/HitBox/Ram": template(trigger_box("Ram", [1.4, 1.6, 1.4], [0, 0, 0.3])),
    "Enemy/HitBox/Slam": template(trigger_box("Slam", [2.2, 1.6, 2.2], [0, 0, 0.5])),
    # The whirl: a ring on the ground shows its reach for as long as it turns.
    "Enemy/HitBox/Whirl": template({"name": "Whirl", "layer": 10, "components": [
        {"type": "SphereCollider", "radius": 0.8, "isTrigger": True},
        {"type": "Kavrel.EnemyAttacker"}],
        "children": [{"name": "Ring", "position": [0, -0.28, 0], "components": [
            {"type": "MeshRenderer", "mesh": "cylinder", "color": "#ff503c60", "castShadows": False}],
            "scale": [1.6, 0.01, 1.6]}]}),
    # The meteor: a red marker where the player stood, a blast, and the damaging volume.
    "Enemy/FX/MeteorHint": template({"name": "MeteorHint", "scale": [3.5, 0.02, 3.5], "components": [
        {"type": "MeshRenderer", "mesh": "cylinder", "color": "#ff3a2a90", "castShadows": False}]}),
    "Enemy/FX/MeteorBlast": template({"name": "MeteorBlast", "scale": [1.2, 1.2, 1.2], "components": [
        {"type": "MeshRenderer", "mesh": "sphere", "color": "#ff8a30", "castShadows": False},
        {"type": "ParticleSystem", "loop": False, "duration": 1, "burst": 24, "lifetime": [0.4, 0.7], "speed": [3, 6],
         "size": [0.25, 0.4], "endSize": 0.05, "startColor": "#ffb040", "endColor": "#80200000"}]}),
    "Enemy/HitBox/MeteorCube": template({"name": "MeteorCube", "scale": [0.5, 0.5, 0.5], "components": [
        {"type": "BoxCollider", "size": [1, 1, 1], "isTrigger": True},
        {"type": "Rigidbody", "isKinematic": True, "useGravity": False},
        {"type": "Kavrel.EnemyAttacker"}]}),
    # Shots: a solid spit glob (the mover's hit handler deals its point) and a trigger glob that
    # deals its thrower's damage through its attacker.
    "Enemy/Projectile/Spit": template({"name": "Spit", "scale": [0.3, 0.3, 0.3], "components": [
        {"type": "SphereCollider", "radius": 0.5},
        {"type": "Rigidbody", "mass": 0.05, "useGravity": False, "constraints": ["freezeRotation"]},
        {"type": "Qel_ProjectileMover", "speed": 8},
        {"type": "MeshRenderer", "mesh": "sphere", "color": "#b8f04a", "castShadows": False}],
        "children": [{"name": "Trail", "components": [
            {"type": "TrailRenderer", "time": 0.25, "width": 0.25, "startColor": "#b8f04a", "endColor": "#b8f04a00"}]}]}),
    "Enemy/Projectile/Glob": template({"name": "Glob", "scale": [0.4, 0.4, 0.4], "components": [
        {"type": "SphereCollider", "radius": 0.5, "isTrigger": True},
        {"type": "Rigidbody", "isKinematic": False, "useGravity": False, "constraints": ["freezeRotation"]},
        {"type": "Qel_ProjectileMover", "speed": 6},
        {"type": "Kavrel.EnemyAttacker"},
        {"type": "MeshRenderer", "mesh": "sphere", "color": "#9ad040", "castShadows": False}]}),
}


# ---- Zombies ----

def feedback(name, size, color, pop=0.0):
    """A damage number over the zombie's head: it rises and drifts away from the player, so it
    never sits on the player's body; critical hits are larger, orange and start with a pop."""
    return {"name": name, "components": [{"type": "FeedbackPlayer", "floatingText": {
        "enabled": True, "offset": [0, 0, 0], "spread": 0.3, "rise": 1.2, "duration": 0.7,
        "size": size, "color": color, "awayFromTag": "Player", "drift": 0.9, "pop": pop}}]}


def zombie(name, model, hp, damage, speed, behaviours, scale=1.0, attack_range=1.6, attack_rate=2.0,
           cast_rate=8.0, anim="Anim/Zombie", mass=1.0, children=(), radius=0.4, bar="#8fd14f",
           summon=(2, 4)):
    height = 1.8 * scale
    return template({
        "name": name, "tag": "Enemy", "layer": 10, "scale": [scale, scale, scale],
        "components": [
            {"type": "Rigidbody", "mass": mass, "isKinematic": True, "useGravity": False,
             "constraints": ["freezeRotation"]},
            {"type": "CapsuleCollider", "center": [0, 0.9, 0], "radius": radius, "height": 1.8},
            {"type": "NavAgent", "speed": speed, "acceleration": 14, "angularSpeed": 400,
             "radius": 0.45 * scale, "height": height, "avoidance": 1},
            {"type": "Animator", "controller": anim},
            {"type": "Kavrel.HealthSystem", "destroyOnDeath": True, "destroyDelay": 2.5,
             "deathAnimation": "Death"},
            {"type": "Kavrel.EnemyAgent", "maxHP": hp, "AtkDamage": damage, "sensRange": 90,
             "attackRange": attack_range, "attackRate": attack_rate, "castRate": cast_rate,
             "minSummon": summon[0], "maxSummon": summon[1],
             "agent": ".", "animator": ".", "skinnedMeshRenderer": "Zombie_1"},
        ] + behaviours + [
            {"type": "HealthBar", "offset": [0, 2.25, 0], "size": [0.9, 0.1], "fillColor": bar,
             "hideWhenFull": True}],
        "children": [
            {"name": "Zombie_1", "components": [{"type": "ModelRenderer", "model": "Models/" + model}]},
            {"name": "FirePoint", "position": [0, 1.0, 0.7]},
            {"name": "DamageFeedback", "position": [0, 2.4, 0], "children": [
                feedback("NormalAttack", 0.8, "#ffffff"), feedback("CritText", 1.2, "#ffb13b", pop=0.6)]},
        ] + list(children)})


def normal(pause=0.5, box="Enemy/HitBox/Claw"):
    return {"type": "Kavrel.NormalAttack", "hitbox": box, "pauseTime": pause}


INDICATOR = {"name": "Indicator", "active": False, "components": [
    {"type": "ModelRenderer", "model": "Models/ChargeIndicator"}]}
TRAIL = {"name": "Trail", "position": [0, 1.0, 0], "components": [
    {"type": "TrailRenderer", "time": 0.4, "width": 0.7, "startColor": "#c8ff8080", "endColor": "#c8ff8000"}]}
MUZZLES = {"name": "Muzzles", "position": [0, 1.2, 0.6], "children": [
    {"name": "Muzzle%d" % i, "rotation": [0, a, 0]} for i, a in enumerate([-30, -10, 10, 30])]}

ZOMBIES = {
    "Walker": zombie("Walker", "Walker", 20, 4, 3.0, [normal()]),
    "Runner": zombie("Runner", "Runner", 14, 3, 4.6, [normal(0.35)]),
    "Charger": zombie("Charger", "Charger", 45, 8, 2.6, [
        {"type": "Kavrel.DashAttack", "chargeTime": 0.9, "hitbox": "Enemy/HitBox/Ram",
         "trailRenderer": "Trail", "indicator": "Indicator"}],
        scale=1.15, attack_range=7, attack_rate=5, mass=5, children=[INDICATOR, TRAIL]),
    "Spinner": zombie("Spinner", "Spinner", 35, 5, 2.8, [
        normal(0.5), {"type": "Kavrel.SpinAttack", "hitbox": "Enemy/HitBox/Whirl", "cooldown": 5}]),
    "Shooter": zombie("Shooter", "Shooter", 16, 2, 2.8, [
        {"type": "Kavrel.FireProjectile", "projectile": "Enemy/Projectile/Spit", "firePosition": "FirePoint",
         "speed": 8, "size": 1, "isBurst": True, "ammo": 3, "burstDelay": 0.2}],
        attack_range=10, attack_rate=3.5, anim="Anim/ZombieShooter"),
    "Spreader": zombie("Spreader", "Spreader", 22, 3, 2.6, [
        {"type": "Kavrel.SpreadProjectiles", "projectile": "Enemy/Projectile/Glob", "firePositions": "Muzzles",
         "speed": 7, "size": 1}],
        attack_range=8, attack_rate=4, anim="Anim/ZombieShooter", children=[MUZZLES]),
    "MeteorCaster": zombie("MeteorCaster", "MeteorCaster", 24, 6, 2.4, [
        normal(0.6), {"type": "Kavrel.MeteorAttack", "agent": ".", "vfx": "Enemy/FX/MeteorBlast",
                      "cube": "Enemy/HitBox/MeteorCube", "hint": "Enemy/FX/MeteorHint"}],
        cast_rate=6),
    "Summoner": zombie("Summoner", "Summoner", 30, 3, 2.2, [
        normal(0.6), {"type": "Kavrel.SummonCast", "summonTemplate": "Enemy/Runner", "summonCount": 2}],
        cast_rate=10, children=[{"name": "SummonPoint", "position": [0, 0, 1.5]}]),
    "ArmedGunner": zombie("ArmedGunner", "ArmedGunner", 40, 3, 2.8, [
        {"type": "Kavrel.FireProjectile", "projectile": "Enemy/Projectile/Spit", "firePosition": "FirePoint",
         "speed": 11, "size": 0.8, "isBurst": True, "ammo": 5, "burstDelay": 0.12}],
        attack_range=12, attack_rate=3, anim="Anim/ZombieShooter"),
    "ArmedSpreader": zombie("ArmedSpreader", "ArmedSpreader", 40, 4, 2.8, [
        {"type": "Kavrel.SpreadProjectiles", "projectile": "Enemy/Projectile/Glob", "firePositions": "Muzzles",
         "speed": 9, "size": 0.9}],
        attack_range=9, attack_rate=3, anim="Anim/ZombieShooter", children=[MUZZLES]),
    "Boss0": zombie("Boss0", "Boss0", 900, 12, 3.2, [
        normal(0.8, "Enemy/HitBox/Slam"), {"type": "Kavrel.SpinAttack", "hitbox": "Enemy/HitBox/Whirl", "cooldown": 7}],
        scale=1.9, attack_range=2.6, attack_rate=2.5, mass=8, radius=0.45, bar="#ff5a48"),
    "Boss1": zombie("Boss1", "Boss1", 1200, 14, 3.0, [
        normal(0.8, "Enemy/HitBox/Slam"), {"type": "Kavrel.MeteorAttack", "agent": ".", "vfx": "Enemy/FX/MeteorBlast",
                                           "cube": "Enemy/HitBox/MeteorCube", "hint": "Enemy/FX/MeteorHint"}],
        scale=1.9, attack_range=2.6, attack_rate=2.5, cast_rate=5, mass=8, radius=0.45, bar="#ff5a48"),
    "Boss2": zombie("Boss2", "Boss2", 1600, 16, 3.0, [
        normal(0.8, "Enemy/HitBox/Slam"), {"type": "Kavrel.SpinAttack", "hitbox": "Enemy/HitBox/Whirl", "cooldown": 8},
        {"type": "Kavrel.SummonCast", "summonTemplate": "Enemy/Runner", "summonCount": 3}],
        scale=2.0, attack_range=2.8, attack_rate=2.5, cast_rate=9, mass=8, radius=0.45, bar="#ff5a48",
        children=[{"name": "SummonPoint", "position": [0, 0, 1.5]}]),
}

CHARGE_INDICATOR = {"type": "Model", "parts": [
    part("track", "box", [0, 0.03, 3.2], [0.9, 0.02, 5.6], "#ff503c70", emission="#802010", shadows=False),
    part("tip", "cone", [0, 0.03, 6.3], [1.4, 0.8, 0.04], "#ff503c", rot=[90, 0, 0], emission="#802010",
         shadows=False)]}


def main():
    content_gen.parse_args(__doc__)
    for name, model in MODELS.items():
        write("Models/Zombie/" + name, model)
    write("Models/ChargeIndicator", CHARGE_INDICATOR)
    for name, c in CONTROLLERS.items():
        write("Anim/" + name, c)
    for path, t in PIECES.items():
        write(path, t)
    for name, t in ZOMBIES.items():
        t["object"]["children"][0]["components"][0]["model"] = "Models/Zombie/" + name
        write("Enemy/" + name, t)
    collection = lambda names: {"type": "Kavrel.EnemyCollectionSO", "enemys": ["Enemy/" + n for n in names]}
    write("Enemy/Enemy0", collection(["Walker", "Runner", "Charger", "Spinner"]))
    write("Enemy/Enemy2", collection(["Shooter", "Spreader", "MeteorCaster", "Summoner"]))
    write("Enemy/Boss", collection(["Boss0", "Boss1", "Boss2"]))


if __name__ == "__main__":
    main()
