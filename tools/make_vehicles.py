#!/usr/bin/env python3
"""Writes the drivable cars: a body model and a wreck model per car under Models/Vehicles/, one
template per car under Vehicle/, the explosion under FX/ and the engine and skid loops under
Audio/Vehicle/. Run it again after changing a car here.

A car template's children keep the order the car's health relies on: 0 "DamageFeedback", 1 "Body"
(the intact model, with the turret mount on armed cars), 2..5 the four corner wheels, 6 "Rig" (the
engine and skid sources, and the middle axle of the truck), 7 "Smoke" (below half health), 8 "Fire"
(health spent) and 9 "Wreck" (its renderer switched on when the car is destroyed)."""

import content_gen
from content_gen import part

def tidy(v):
    if isinstance(v, float): return round(v, 4)
    if isinstance(v, list): return [tidy(x) for x in v]
    if isinstance(v, dict): return {k: tidy(x) for k, x in v.items()}
    return v

def write(path, data):
    content_gen.write(path, tidy(data))

def darker(hex_color, k):
    c = [int(hex_color[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join("%02x" % int(v * k) for v in c)

GLASS = "#1b2a3a"
TRIM = "#20242c"
# name: size of the chassis (w, h, l), cabin (w, h, l, z offset), bed (length behind the cabin, or
# 0), colour, wheel radius, axle z, track half-width, driving numbers, health, turret
CARS = {
    "Hatchback": dict(size=(1.7, 0.7, 3.6), cabin=(1.5, 0.6, 2.0, -0.3), color="#e8453c", wheel=0.36,
                      axles=(1.2, -1.2), track=0.8, mass=900, acceleration=11, maxSpeed=24,
                      maxReverseSpeed=8, steeringRate=230, maxSteerAngle=38, frictionSlip=3.4,
                      stiffness=38, health=80, hitVelocity=6, turret=False, stripe=None),
    "Pickup": dict(size=(1.9, 0.8, 4.6), cabin=(1.7, 0.75, 1.6, 0.6), color="#f2b134", wheel=0.42,
                   axles=(1.5, -1.5), track=0.85, mass=1500, acceleration=9, maxSpeed=26,
                   maxReverseSpeed=9, steeringRate=190, maxSteerAngle=34, frictionSlip=3.0,
                   stiffness=30, health=120, hitVelocity=7, turret=True, stripe=None),
    "Van": dict(size=(2.0, 1.5, 4.4), cabin=None, color="#eef0ec", wheel=0.4, axles=(1.45, -1.45),
                track=0.9, mass=1900, acceleration=7, maxSpeed=21, maxReverseSpeed=7, steeringRate=150,
                maxSteerAngle=32, frictionSlip=2.6, stiffness=26, health=150, hitVelocity=7,
                turret=False, stripe="#2fb3a0"),
    "Truck": dict(size=(2.5, 1.2, 6.8), cabin=(2.4, 1.2, 1.9, 2.3), color="#6b4fc8", wheel=0.55,
                  axles=(2.4, -1.4, -2.6), track=1.05, mass=4200, acceleration=5, maxSpeed=18,
                  maxReverseSpeed=6, steeringRate=110, maxSteerAngle=30, frictionSlip=3.2,
                  stiffness=24, health=260, hitVelocity=5, turret=True, stripe=None),
}

def body_model(spec, wreck):
    w, h, l = spec["size"]
    color = darker(spec["color"], 0.28) if wreck else spec["color"]
    glass = "#101010" if wreck else GLASS
    parts = [part("chassis", "box", [0, 0, 0], [w, h, l], color)]
    top = h / 2
    cab = spec["cabin"]
    if cab:
        cw, ch, cl, cz = cab
        parts.append(part("cabin", "box", [0, top + ch / 2, cz], [cw, ch, cl], color))
        parts.append(part("windscreen", "box", [0, top + ch * 0.55, cz + cl / 2 + 0.005], [cw * 0.85, ch * 0.6, 0.02], glass, shadows=False))
        for side in (-1, 1):
            parts.append(part("window", "box", [side * (cw / 2 + 0.005), top + ch * 0.55, cz], [0.02, ch * 0.55, cl * 0.75], glass, shadows=False))
    else:
        parts.append(part("windscreen", "box", [0, h * 0.2, l / 2 + 0.005], [w * 0.85, h * 0.35, 0.02], glass, shadows=False))
        for side in (-1, 1):
            parts.append(part("window", "box", [side * (w / 2 + 0.005), h * 0.2, l * 0.25], [0.02, h * 0.3, l * 0.3], glass, shadows=False))
    if spec["stripe"] and not wreck:
        for side in (-1, 1):
            parts.append(part("stripe", "box", [side * (w / 2 + 0.006), -h * 0.15, 0], [0.02, 0.18, l * 0.9], spec["stripe"], shadows=False))
    parts.append(part("bumperFront", "box", [0, -h / 2 + 0.1, l / 2 + 0.06], [w * 1.02, 0.2, 0.12], TRIM))
    parts.append(part("bumperBack", "box", [0, -h / 2 + 0.1, -l / 2 - 0.06], [w * 1.02, 0.2, 0.12], TRIM))
    if not wreck:
        for side in (-1, 1):
            parts.append(part("headlight", "box", [side * w * 0.33, 0, l / 2 + 0.01], [0.32, 0.16, 0.02], "#fff6c8", emission="#fff0a0", shadows=False))
            parts.append(part("taillight", "box", [side * w * 0.36, 0, -l / 2 - 0.01], [0.26, 0.14, 0.02], "#ff3020", emission="#c01808", shadows=False))
    else:
        parts.append(part("scorch", "box", [0, top + 0.01, 0], [w * 0.8, 0.02, l * 0.7], "#080808", shadows=False))
    return {"type": "Model", "parts": parts}

def floating(size, color):
    return {"type": "FeedbackPlayer", "floatingText": {"enabled": True, "offset": [0, 0, 0], "spread": 0.3,
                                                       "rise": 1.4, "duration": 0.8, "size": size, "color": color}}

def particles(**kw):
    p = {"type": "ParticleSystem"}
    p.update(kw)
    return p

def wheel_object(name, pos, radius):
    return {"name": name, "position": pos, "components": [
        {"type": "ModelRenderer", "model": "Models/Vehicles/Wheel", "castShadows": False}],
        "scale": [radius * 2, radius * 2, radius * 2]}

def car_template(name, spec):
    w, h, l = spec["size"]
    r = spec["wheel"]
    axles = spec["axles"]
    wheels, wheel_objects, mid_objects = [], [], []
    # The suspension starts inside the body so that the wheels sit just below its floor at rest.
    y = -h / 2 + 0.35
    for i, z in enumerate(axles):
        for side, tag in ((-1, "L"), (1, "R")):
            label = ("F" if i == 0 else "M" if i < len(axles) - 1 else "R") + tag
            obj = wheel_object("Wheel" + label, [side * spec["track"], -h / 2 + 0.1, z], r)
            (mid_objects if label[0] == "M" else wheel_objects).append(obj)
            wheels.append({"position": [side * spec["track"], y, z], "radius": r,
                           "suspensionRestLength": 0.25, "steer": i == 0, "drive": i != 0 or name == "Hatchback",
                           "visual": ("Rig/" if label[0] == "M" else "") + "Wheel" + label})
    body_children = []
    if spec["turret"]:
        body_children.append({"name": "Turret", "position": [0, h / 2 + 0.02, -l * 0.22],
                              "components": [{"type": "ModelRenderer", "model": "Models/Vehicles/Turret"}],
                              "children": [{"name": "FirePoint", "position": [0, 0.45, 0.9]}]})
    rig = {"name": "Rig", "children": [
        {"name": "EngineSound", "components": [{"type": "AudioSource", "clip": "Audio/Vehicle/Engine", "loop": True, "volume": 0.35}]},
        {"name": "SkidSound", "components": [{"type": "AudioSource", "clip": "Audio/Vehicle/Skid", "loop": True, "volume": 0}]},
    ] + mid_objects}
    smoke = {"name": "Smoke", "active": False, "position": [0, h / 2 + 0.2, l * 0.35], "rotation": [-90, 0, 0], "components": [
        particles(emissionRate=14, lifetime=[1.2, 2.0], speed=[1.0, 2.0], size=[0.35, 0.6], endSize=2.2,
                  startColor="#6e6e6ecc", endColor="#30303000", spread=18, radius=0.3)]}
    fire = {"name": "Fire", "active": False, "position": [0, h / 2 + 0.1, l * 0.3], "rotation": [-90, 0, 0], "components": [
        particles(emissionRate=40, lifetime=[0.35, 0.7], speed=[1.5, 3.0], size=[0.3, 0.55], endSize=0.2,
                  startColor="#ffb030ff", endColor="#ff300000", spread=22, radius=0.45)]}
    wreck = {"name": "Wreck", "components": [
        {"type": "ModelRenderer", "enabled": False, "model": "Models/Vehicles/" + name + "Wreck"}]}
    feedback = {"name": "DamageFeedback", "position": [0, h / 2 + 1.6, 0], "children": [
        {"name": "NormalAttack", "components": [floating(1.0, "#ffd0a0")]},
        {"name": "Lifesteal", "components": [floating(0.9, "#6dff8a")]},
        {"name": "EvasionText", "components": [floating(0.9, "#b8c8ff")]},
        {"name": "CritText", "components": [floating(1.2, "#ffb13b")]}]}
    body = {"name": "Body", "components": [{"type": "ModelRenderer", "model": "Models/Vehicles/" + name}],
            "children": body_children}
    components = [
        {"type": "Rigidbody", "mass": spec["mass"], "drag": 0.05, "angularDrag": 0.6},
        {"type": "BoxCollider", "size": [w, h, l], "friction": 0.4},
        {"type": "VehicleController", "wheels": wheels, "acceleration": spec["acceleration"],
         "maxSpeed": spec["maxSpeed"], "maxReverseSpeed": spec["maxReverseSpeed"],
         "steeringRate": spec["steeringRate"], "maxSteerAngle": spec["maxSteerAngle"],
         "frictionSlip": spec["frictionSlip"], "suspensionStiffness": spec["stiffness"],
         "rollInfluence": 0.05, "maxSuspensionForce": 60000},
        {"type": "Kavrel.HealthSystem", "maxHealth": spec["health"], "destroyOnDeath": False,
         "dieFX": "FX/CarExplosion"},
        {"type": "HealthBar", "offset": [0, h / 2 + 1.3, 0], "size": [1.6, 0.14], "fillColor": "#ff9a3c",
         "hideWhenFull": True},
        {"type": "Kavrel.ControllerExtention", "controller": ".", "goodCar": "Body", "explodedCar": "Wreck",
         "hitVelocity": spec["hitVelocity"], "engineSound": "Rig/EngineSound", "skidSound": "Rig/SkidSound"},
    ]
    children = [feedback, body] + wheel_objects + [rig, smoke, fire, wreck]
    assert [c["name"] for c in children][1] == "Body" and [c["name"] for c in children][9] == "Wreck"
    return {"type": "Template", "object": {"name": name, "tag": "Car", "components": components, "children": children}}

content_gen.parse_args(__doc__)
for name, spec in CARS.items():
    write("Models/Vehicles/" + name, body_model(spec, False))
    write("Models/Vehicles/" + name + "Wreck", body_model(spec, True))
    write("Vehicle/" + name, car_template(name, spec))

write("Models/Vehicles/Wheel", {"type": "Model", "parts": [
    part("tyre", "cylinder", [0, 0, 0], [1, 0.17, 1], "#16181c", rot=[0, 0, 90]),
    part("hub", "cylinder", [0, 0, 0], [0.55, 0.18, 0.55], "#9aa3ad", rot=[0, 0, 90])]})
write("Models/Vehicles/Turret", {"type": "Model", "parts": [
    part("base", "cylinder", [0, 0.12, 0], [0.7, 0.12, 0.7], "#3a3f48"),
    part("housing", "box", [0, 0.42, 0], [0.55, 0.4, 0.7], "#4a515c"),
    part("barrel", "cylinder", [0, 0.45, 0.6], [0.12, 0.45, 0.12], "#23262b", rot=[90, 0, 0])]})

write("FX/CarExplosion", {"type": "Template", "object": {"name": "CarExplosion", "children": [
    {"name": "Flash", "position": [0, 1, 0], "components": [particles(
        playOnAwake=True, loop=False, duration=0.1, emissionRate=0, burst=60, lifetime=[0.3, 0.7],
        speed=[5, 11], size=[0.5, 1.0], endSize=0.3, startColor="#fff0a0ff", endColor="#ff400000",
        gravity=0.2, spread=180)]},
    {"name": "Smoke", "position": [0, 1.2, 0], "components": [particles(
        playOnAwake=True, loop=False, duration=0.3, emissionRate=0, burst=30, lifetime=[1.0, 1.8],
        speed=[1.5, 3.5], size=[0.8, 1.4], endSize=2.0, startColor="#3a3a3add", endColor="#1a1a1a00",
        gravity=-0.1, spread=180)]}]}})

# Loops: a low engine hum that the car's speed pitches up, and tyre hiss that the slip makes loud.
write("Audio/Vehicle/Engine", {"type": "AudioClip", "tones": [
    {"wave": "saw", "frequency": 55, "duration": 1.0, "volume": 0.5,
     "envelope": {"attack": 0, "decay": 0, "sustain": 1, "release": 0}},
    {"wave": "square", "frequency": 110, "duration": 1.0, "volume": 0.15,
     "envelope": {"attack": 0, "decay": 0, "sustain": 1, "release": 0}}]})
write("Audio/Vehicle/Skid", {"type": "AudioClip", "tones": [
    {"wave": "noise", "frequency": 2600, "duration": 1.0, "volume": 0.5,
     "envelope": {"attack": 0, "decay": 0, "sustain": 1, "release": 0}}]})
