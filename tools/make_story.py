#!/usr/bin/env python3
"""Writes the story's scenes and templates: the home "MainWithUI" (a real home and a dream home,
the same rooms in another light), the room run "LevelScene" (a hall with spawn points, the girl,
the hint, two exit gates and the result panel) and the rewards "Reward/Reward" and
"Reward/FirstReward".

The pieces that the other scenes already author (the run's stick, dash button and weapon slots,
the hub's talent, armoury and relic screens) are copied from "Main" and "NewHome", so the story
shows the same controls and the same screens on the same record.

    tools/make_story.py            # writes content/scenes/ and content/resources/
    tools/make_story.py --out DIR  # writes the templates under DIR and the scenes under DIR/scenes
"""
import argparse
import copy
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def load(path):
    with open(os.path.join(ROOT, "content", path)) as f:
        return json.load(f)


def write(out, path, data):
    full = os.path.join(out, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def named(objects, name):
    for o in objects:
        if o.get("name") == name:
            return copy.deepcopy(o)
    raise KeyError(name)


# ---- small builders ----

def box(name, pos, scale, color, tag=None, collider=True, nav=False, shadows=True, material=None, rot=None):
    o = {"name": name, "position": pos, "scale": scale, "components": []}
    if tag:
        o["tag"] = tag
    if rot:
        o["rotation"] = rot
    if collider:
        o["components"].append({"type": "BoxCollider", "size": [1, 1, 1]})
    r = {"type": "MeshRenderer", "mesh": "box", "color": color, "castShadows": shadows}
    if material:
        r["material"] = material
    o["components"].append(r)
    if nav:
        o["components"].append({"type": "NavMeshSurface"})
    return o


def mesh(name, kind, pos, scale, color, rot=None, shadows=False):
    o = {"name": name, "position": pos, "scale": scale,
         "components": [{"type": "MeshRenderer", "mesh": kind, "color": color, "castShadows": shadows}]}
    if rot:
        o["rotation"] = rot
    return o


def rect(amin, amax, size, pos, pivot=(0.5, 0.5)):
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "sizeDelta": list(size), "anchoredPosition": list(pos)}


def text(name, value, size, pos, font, color="#e8f1ff", bold=True, amin=(0.5, 0.5), amax=(0.5, 0.5)):
    return {"name": name, "components": [rect(amin, amax, size, pos),
                                         {"type": "Text", "text": value, "fontSize": font, "color": color,
                                          "alignment": 4, "raycastTarget": False, "bold": bold}]}


def button(name, label, size, pos, calls, sprite="Sprites/Run/BtnBlue", amin=(0.5, 0.5), amax=(0.5, 0.5)):
    return {"name": name,
            "components": [rect(amin, amax, size, pos), {"type": "Image", "sprite": sprite, "imageType": 1},
                           {"type": "Button", "onClick": calls}],
            "children": [text("txt", label, [size[0] - 20, size[1] - 10], [0, 0], 40)]}


def zone(name, pos, color, label, action, wait=1.5):
    """A lit circle the player stands in, with the look the tutorial locks: "Visual" holds the
    normal look first and the padlock "Lock" after it."""
    return {
        "name": name, "position": pos,
        "components": [
            {"type": "BoxCollider", "isTrigger": True, "size": [3.2, 2, 3.2], "center": [0, 1, 0]},
            {"type": "Kavrel.InteractionZone", "timeToWait": wait, "action": action, "reset": []},
        ],
        "children": [{
            "name": "Visual",
            "children": [
                {"name": "Open", "children": [
                    mesh("Glow", "cylinder", [0, 0.03, 0], [3.4, 0.02, 3.4], color),
                    mesh("Pad", "cylinder", [0, 0.05, 0], [2.8, 0.02, 2.8], "#10151e"),
                    {"name": "Label", "position": [0, 2.4, 0],
                     "components": [{"type": "Text3D", "text": label, "size": 0.7, "color": color}]},
                ]},
                {"name": "Lock", "active": False, "children": [
                    mesh("Glow", "cylinder", [0, 0.03, 0], [3.4, 0.02, 3.4], "#3a4150"),
                    mesh("Shackle", "cylinder", [0, 1.35, 0], [0.5, 0.3, 0.5], "#9aa3b5"),
                    mesh("Body", "box", [0, 0.9, 0], [0.8, 0.6, 0.3], "#c9a227"),
                    {"name": "Label", "position": [0, 2.4, 0],
                     "components": [{"type": "Text3D", "text": label, "size": 0.7, "color": "#6b7385"}]},
                ]},
            ],
        }],
    }


def call(target, op, arg=None):
    c = {"target": target, "operation": op}
    if arg is not None:
        c["argument"] = arg
    return c


# ---- the tutorial and the story dialogs ----

# The lines of each dialog, in the order they are read; one press of NEXT a line.
DIALOG_LINES = {
    "opening": ["Where... is this? The walls are the colour of a bruise.",
                "A dream, then. The bad kind. Something is waiting out there."],
    "openingGirl1": ["Help! They're right behind me!", "Don't just stand there - run!"],
    "openingGirl2": ["She's gone. And they're coming for me instead.",
                     "Fine. Let them come."],
    "end1": ["That's the first of them down.", "More are waking. I can hear them in the walls."],
    "opening2": ["Too many. Far too many.", "Hold on as long as you can."],
    "opening1": ["...My own bed. My own room. I'm awake.",
                 "That nightmare felt real. If I sleep, it will come again."],
    "openingDream": ["Back in the violet rooms.", "This time I know the way in."],
    "opening3": ["The same hall. The gates remember me.", "Take what they offer and keep moving."],
    "openingAwake": ["Awake again, and still in one piece.", "Sleep. Something in the dream is waiting to open."],
    "opening4": ["The dream is letting go of its locks.",
                 "Weapons and relics: take them with you when you fight."],
}
# Which story action each dialog runs; the dream-home and real-home returns are first steps of a
# series, as the opening is.
DIALOG_IDS = {"openingDream": "opening", "openingAwake": "opening1"}

PORTRAITS = {"openingGirl1": "Sprites/Characters/3_Medic", "openingGirl2": "Sprites/Characters/1_Rookies"}


def stretch():
    return rect((0, 0), (1, 1), (0, 0), (0, 0))


def pointer(path, target, reverse=False, horizontal=False, delay=False):
    """A pointing hand with its highlight, on `target` (a scene path)."""
    return {"name": "Pointer", "components": [stretch(), {
        "type": "PoinHelper", "target": target, "reverse": reverse, "reverseHorizontal": horizontal,
        "delay": delay}],
        "children": [
            {"name": "Mask", "components": [stretch()], "children": [
                {"name": "Unmask", "active": False,
                 "components": [rect((0.5, 0.5), (0.5, 0.5), (240, 240), (0, 0)),
                                {"type": "Image", "sprite": "Sprites/Badge", "color": "#ffd34d30",
                                 "raycastTarget": False}]}]},
            {"name": "hand", "active": False,
             "components": [rect((0.5, 0.5), (0.5, 0.5), (70, 110), (0, 0)),
                            {"type": "Image", "sprite": "Sprites/White", "color": "#ffe9b0", "raycastTarget": False}],
             "children": [{"name": "Finger", "components": [
                 rect((0.5, 0.5), (0.5, 0.5), (26, 80), (-10, -70)),
                 {"type": "Image", "sprite": "Sprites/White", "color": "#ffe9b0", "raycastTarget": False}]}]},
        ]}


def dialog(path, key, active=True, point_at_next=False):
    """A dialog box at the bottom of the screen: portrait, line, NEXT."""
    box = path + "/Box"
    d = {"name": "Dialog", "components": [stretch(), {
        "type": "DialogManager", "id": DIALOG_IDS.get(key, key), "dialogLines": DIALOG_LINES[key],
        "dialogText": box + "/txtDialog", "nextBtn": box + "/BtnNext", "imgCharObj": box + "/Portrait"}],
        "children": [{"name": "Box",
                      "components": [rect((0.5, 0), (0.5, 0), (1500, 300), (0, 230)),
                                     {"type": "Image", "sprite": "Sprites/Run/Window", "imageType": 1}],
                      "children": [
                          {"name": "Portrait", "components": [
                              rect((0, 0.5), (0, 0.5), (220, 220), (150, 0)),
                              {"type": "Image", "sprite": "Sprites/Characters/1_Rookies", "preserveAspect": True}]},
                          dict(text("txtDialog", "", [1000, 220], [90, 10], 44, bold=False)),
                          button("BtnNext", "NEXT", [220, 90], [-150, 50], [], amin=(1, 0), amax=(1, 0)),
                      ]}]}
    if key in PORTRAITS:
        d["components"][1]["imgCharacter"] = PORTRAITS[key]
    if not active:
        d["active"] = False
    if point_at_next:
        d["children"].append(pointer(path + "/Pointer", box + "/BtnNext"))
    return d


def hint(path, caption, target):
    return {"name": "Hint", "active": False, "components": [stretch()], "children": [
        text("txtHint", caption, [1100, 90], [0, -240], 50, color="#ffd34d", amin=(0.5, 1), amax=(0.5, 1)),
        pointer(path + "/Pointer", target)]}


def series(path, steps):
    """A series of steps: each is a builder taking its own path and returning the step's object."""
    children = [step(path) for step in steps]
    items = [{"obj": path + "/" + c["name"]} for c in children]
    return {"name": "Series", "components": [stretch(), {"type": "TutorialSeries", "tutorialItems": items}],
            "children": children}


def tutorial(stages, fields):
    """The tutorial's canvas: one child a stage, "0" to "7", each hidden until its stage comes."""
    children = []
    for n in range(8):
        path = "Tutorial/%d" % n
        content = [build(path) for build in stages.get(n, [])]
        children.append({"name": str(n), "active": False, "components": [stretch()], "children": content})
    manager = {"type": "TutorialManager"}
    manager.update(fields)
    return {"name": "Tutorial", "components": [stretch(), {"type": "Canvas", "sortingOrder": 20}, manager],
            "children": children}


def dialog_series(first_key, caption, target, point_at_next=False):
    def build(path):
        s = path + "/Series"
        return series(s, [lambda p: dialog(p + "/Dialog", first_key, point_at_next=point_at_next),
                          lambda p: hint(p + "/Hint", caption, target)])
    return build


def home_tutorial():
    joystick = "Canvas/HomeView/Joystick"
    return tutorial({
        0: [dialog_series("opening", "Walk into THE NIGHTMARE", joystick, point_at_next=True)],
        4: [dialog_series("opening1", "Lie down on SLEEP to dream again", joystick)],
        5: [dialog_series("openingDream", "Walk into THE NIGHTMARE again", joystick)],
        6: [dialog_series("openingAwake", "Lie down on SLEEP", joystick)],
        7: [lambda path: dialog(path + "/Dialog", "opening4")],
    }, {"relicArea": "DreamHome/ZoneRelic", "weaponArea": "DreamHome/ZoneArmoury", "wakeArea": "DreamHome/ZoneWake",
        "achivArea": "RealHome/ZoneAchivement", "talentArea": "RealHome/ZoneTalent",
        "traderArea": "RealHome/ZoneTrader", "devArea": "RealHome/ZoneDev"})


def room_tutorial():
    def girl(path):
        s = path + "/Series"
        return series(s, [lambda p: dialog(p + "/Dialog", "openingGirl1"),
                          lambda p: dict(dialog(p + "/Dialog2", "openingGirl2", active=False), name="Dialog2")])
    return tutorial({
        1: [girl],
        2: [lambda path: dialog(path + "/Dialog", "end1")],
        3: [lambda path: dialog(path + "/Dialog", "opening2")],
        6: [lambda path: dialog(path + "/Dialog", "opening3")],
    }, {})


# ---- the home ----

def home_rooms(prefix, floor, wall, accent, light, ambient, fog, zones):
    """One version of the home: the same rooms, lit its own way."""
    children = [
        {"name": "Light", "rotation": [50, -30, 0],
         "components": [{"type": "DirectionalLight", "color": light, "intensity": 0.8, "shadows": True,
                         "shadowStrength": 0.6, "shadowDistance": 40}]},
        {"name": "Ambient", "components": [{"type": "AmbientLight", "color": ambient, "intensity": 1},
                                           {"type": "Fog", "color": fog, "start": 30, "end": 70}]},
        box("Floor", [0, 0.01, 0], [18, 0.02, 18], floor, collider=False, shadows=False),
        box("Rug", [0, 0.03, 0], [5, 0.02, 3.5], accent, collider=False, shadows=False),
        box("WallNorth", [0, 1.2, 9], [18, 2.4, 0.4], wall, tag="Wall"),
        box("WallEast", [9, 1.2, 0], [0.4, 2.4, 18], wall, tag="Wall"),
        box("WallSouth", [0, 0.4, -9], [18, 0.8, 0.4], wall, tag="Wall"),
        box("WallWest", [-9, 0.4, 0], [0.4, 0.8, 18], wall, tag="Wall"),
        box("Bed", [-6.5, 0.35, -6], [2.2, 0.7, 3.4], "#5b6b8c", tag="Obstacle"),
        box("Pillow", [-6.5, 0.8, -7.2], [1.6, 0.25, 0.7], "#dfe6f2", collider=False),
        box("Table", [6.5, 0.45, 6.5], [2.4, 0.9, 1.6], "#6b4f36", tag="Obstacle"),
        box("Shelf", [-7.8, 1.1, 6.5], [1, 2.2, 3], "#4a3a2a", tag="Obstacle"),
        box("Lamp", [7.6, 0.9, -7.6], [0.4, 1.8, 0.4], "#ffd34d", tag="Obstacle"),
    ]
    children += zones
    return {"name": prefix, "children": children}


def bag_panels():
    """The item bag: its button, the panel that slides in from the left with a slot an item, and
    the item's detail."""
    btn = button("BtnBag", "BAG", [200, 90], [-130, -170], [call("Bag", "OpenInventory")], amin=(1, 1), amax=(1, 1))
    panel = {"name": "PanelBag", "position": [-900, 0, 0],
             "components": [rect((0.5, 0.5), (0.5, 0.5), (900, 620), (-900, 0)),
                            {"type": "CanvasGroup", "alpha": 0, "interactable": False, "blocksRaycasts": False}],
             "children": [
                 {"name": "Window", "components": [rect((0, 0), (1, 1), (0, 0), (0, 0)),
                                                   {"type": "Image", "sprite": "Sprites/Run/Window", "imageType": 1}],
                  "children": [
                      text("txtTitle", "ITEMS", [600, 80], [0, 250], 56, color="#ffd34d"),
                      {"name": "Content", "components": [
                          rect((0.5, 0.5), (0.5, 0.5), (780, 400), (0, -20)),
                          {"type": "GridLayoutGroup", "cellSize": [170, 190], "spacing": [20, 20]}]},
                      button("BtnClose", "CLOSE", [220, 90], [300, 250], [call("Bag", "CloseInventory")]),
                  ]},
                 {"name": "Detail",
                  "components": [rect((0.5, 0.5), (0.5, 0.5), (320, 360), (0, 0)),
                                 {"type": "Image", "sprite": "Sprites/Run/Window", "imageType": 1},
                                 {"type": "CanvasGroup", "alpha": 0, "interactable": False, "blocksRaycasts": False}],
                  "children": [
                      {"name": "Image", "components": [rect((0.5, 0.5), (0.5, 0.5), (200, 200), (0, 40)),
                                                       {"type": "Image", "preserveAspect": True}]},
                      button("BtnClose", "OK", [200, 80], [0, -120], [call("Bag", "CloseDetail")]),
                  ]},
             ]}
    return [btn, panel]


def bag_slot():
    return {"type": "Template", "object": {
        "name": "BagSlot",
        "components": [rect((0.5, 0.5), (0.5, 0.5), (170, 190), (0, 0)),
                       {"type": "Image", "sprite": "Sprites/Run/Window", "imageType": 1}, {"type": "Button"}],
        "children": [
            {"name": "Icon", "components": [rect((0.5, 0.5), (0.5, 0.5), (120, 120), (0, 20)),
                                            {"type": "Image", "preserveAspect": True, "raycastTarget": False}]},
            text("txt", "Lv. 1", [160, 50], [0, -65], 34),
        ]}}


def make_home(scenes):
    hub = load("scenes/NewHome.json")["objects"]
    hub_canvas = named(hub, "Canvas")
    screens = {c.get("name"): c for c in hub_canvas["children"]}

    real_zones = [
        zone("ZoneHub", [3.5, 0, 3.5], "#56ccf2", "HUB", [call("Home", "GoToScene", "NewHome")]),
        zone("ZoneTalent", [-3.5, 0, 3.5], "#f2c94c", "TALENTS", [call("Home", "OpenTalent")]),
        zone("ZoneSleep", [-3.5, 0, -3.5], "#bb6bd9", "SLEEP", [call("Home", "NextWithTutorial", 1)]),
        zone("ZoneTrader", [3.5, 0, -3.5], "#27ae60", "TRADER", [call("PanelTrader", "OpenTrader")]),
        zone("ZoneAchivement", [6.5, 0, 0], "#f2994a", "ACHIEVEMENTS", [call("PanelAchivement", "OpenAchivement")]),
        zone("ZoneDev", [0, 0, -6.5], "#eb5757", "DEV ROOM", [call("Home", "GoToScene", "Main")]),
    ]
    # Two circles that only dress the room: a pose to hold and a short warm-up row of the player's
    # own moves.
    stretch_zone = zone("ZoneStretch", [-6.5, 0, 0], "#6fcf97", "STRETCH", [])
    stretch_zone["components"][1] = {"type": "Kavrel.AnimationZone", "timeToWait": 1.5, "action": [], "reset": [],
                                     "animationName": "LyingBack", "fadeTime": 0.3}
    warmup_zone = zone("ZoneWarmUp", [0, 0, 6.5], "#e0e6f0", "WARM UP", [])
    warmup_zone["components"][1] = {
        "type": "Kavrel.ComboZone", "timeToWait": 1.5, "action": [], "reset": [], "fadeTime": 0.2, "offsetTime": 0.1,
        "comboList": [{"animationName": n} for n in ("Attack_1", "Attack_2", "Attack_3", "Sub_HeroLanding")]}
    dream_zones = [
        zone("ZoneRoomRun", [3.5, 0, 3.5], "#eb5757", "THE NIGHTMARE", [call("Home", "GoToScene", "LevelScene")]),
        zone("ZoneArmoury", [-3.5, 0, 3.5], "#eb5757", "ARMOURY", [call("Canvas/PanelArmoury", "OpenArmoury")]),
        zone("ZoneRelic", [3.5, 0, -3.5], "#9b51e0", "RELICS", [call("Canvas/PanelRelic", "OpenRelic")]),
        zone("ZoneWake", [-3.5, 0, -3.5], "#56ccf2", "WAKE UP", [call("Home", "NextWithTutorial", 0)]),
    ]
    real = home_rooms("RealHome", "#3b3226", "#6b5a45", "#8c3b3b", "#ffe2b8", "#5a4a3a", "#1a140e",
                      real_zones + [stretch_zone, warmup_zone])
    dream = home_rooms("DreamHome", "#1c1f3a", "#3a2f66", "#3b8c8c", "#9d8cff", "#2a2458", "#0d0a24", dream_zones)
    dream["active"] = False

    canvas = {"name": "Canvas", "components": named(hub, "Canvas")["components"], "children": []}
    home_view = copy.deepcopy(screens["HomeView"])
    home_view["children"] = [c for c in home_view["children"] if c.get("name") == "Joystick"]
    for c in home_view["components"]:
        if c["type"] == "CanvasGroup":
            c.update({"alpha": 1, "interactable": True, "blocksRaycasts": True})
    canvas["children"].append(home_view)
    canvas["children"].append({"template": "UI/CurrencyBar"})
    talent = copy.deepcopy(screens["PanelTalent"])
    for c in talent["components"]:
        c.pop("notifTalent", None)  # the hub's tab badge; the home has no tab bar
    talent["children"].append(button("BtnBack", "BACK", [260, 100], [-170, -90], [call("Home", "CloseTalent")],
                                     amin=(1, 1), amax=(1, 1)))
    canvas["children"] += [talent, copy.deepcopy(screens["PanelArmoury"]), copy.deepcopy(screens["PanelRelic"])]
    canvas["children"] += bag_panels()
    canvas["children"].append({"template": "UI/Notice"})

    # The achievements' claim bubble floats over the home's zone as it does over the hub's.
    achievements = named(hub, "PanelAchivement")
    for c in achievements["components"]:
        if "bubbleAchiv" in c:
            c["bubbleAchiv"] = "RealHome/ZoneAchivement/Bubble"
    hub_zone = named(hub, "ZoneAchievement")
    for z in real_zones:
        if z["name"] == "ZoneAchivement":
            z["children"] += [ch for ch in hub_zone["children"] if ch["name"] == "Bubble"]

    zones = ["RealHome/" + z["name"] for z in real_zones] + ["DreamHome/" + z["name"] for z in dream_zones]
    objects = [
        named(hub, "Main Camera"),
        named(hub, "PlayerCamera"),
        {"name": "BotCamera", "rotation": [60, 45, 0],
         "components": [{"type": "VirtualCamera", "priority": 10, "follow": "Player", "followOffset": [0, 1, 0],
                         "followDistance": 34, "fieldOfView": 40, "damping": 0.3}]},
        {"template": "Services/DATA"}, {"template": "Services/SFXManager"}, {"template": "Services/TovikKits"},
        {"template": "Services/Icons"},
        box("Ground", [0, -0.5, 0], [60, 1, 60], "#0b0f16", shadows=False),
        real, dream,
        {"template": "Actors/Player", "position": [0, 0, 0]},
        canvas,
        # The hub's trader and achievement screens, each on a canvas of its own, and the unlock
        # presentation that the story's last dialog starts.
        named(hub, "PanelTrader"), achievements,
        {"template": "UI/AnimUnlocked"},
        home_tutorial(),
        {"name": "Bag", "components": [{
            "type": "Kavrel.InventoryManager", "rowTemplate": "UI/BagSlot", "content": "Canvas/PanelBag/Window/Content",
            "inventoryPanel": "Canvas/PanelBag", "detailItem": "Canvas/PanelBag/Detail",
            "invButton": "Canvas/BtnBag"}]},
        {"name": "Home", "components": [{
            "type": "Kavrel.UIManager", "inputChannel": "Manager/Input Channel", "RealHome": "RealHome",
            "DreamHome": "DreamHome", "player": "Player", "vcam": "PlayerCamera", "botcam": "BotCamera",
            "talentPanel": "Canvas/PanelTalent", "devArea": "RealHome/ZoneDev", "zones": zones,
            "pendingZones": []}]},
    ]
    write(scenes, "MainWithUI.json", {"objects": objects})


# ---- the room run ----

def gate(name, pos):
    models = [
        ("Darkness", "sphere", "#3b2a66"), ("Key", "box", "#ffd34d"), ("GoldCoin", "cylinder", "#f2c94c"),
        ("Heal", "sphere", "#eb5757"), ("AngerSkill", "cone", "#eb5757"), ("CalmSkill", "sphere", "#56ccf2"),
        ("CourageSkill", "cone", "#f2994a"), ("DeterminationSkill", "box", "#27ae60"), ("JoySkill", "sphere", "#f2c94c"),
    ]
    wrapper = {"name": "Wrapper", "position": [0, 2.2, 0], "children": [
        mesh(n, k, [0, 0, 0], [0.9, 0.9, 0.9], c, rot=[90, 0, 0] if k == "cylinder" else None) for n, k, c in models]}
    return {
        "name": name, "tag": "ExitGate", "position": [pos[0], -8.82, pos[2]],
        "components": [{"type": "BoxCollider", "isTrigger": True, "size": [2.6, 3, 1.2], "center": [0, 1.5, 0]},
                       {"type": "Kavrel.ExitGate"}],
        "children": [
            mesh("PostL", "box", [-1.5, 1.6, 0], [0.4, 3.2, 0.4], "#5b6b8c", shadows=True),
            mesh("PostR", "box", [1.5, 1.6, 0], [0.4, 3.2, 0.4], "#5b6b8c", shadows=True),
            mesh("Lintel", "box", [0, 3.3, 0], [3.4, 0.35, 0.45], "#5b6b8c", shadows=True),
            mesh("Portal", "box", [0, 1.5, 0], [2.6, 3, 0.08], "#56ccf2"),
            wrapper,
        ],
    }


def reward_models():
    return gate("x", [0, 0, 0])["children"][4]


def make_room_run(out, scenes):
    run = load("scenes/Main.json")["objects"]
    run_canvas = named(run, "Canvas")
    run_ui = {c.get("name"): c for c in run_canvas["children"] if c.get("name")}

    walls = [
        box("WallNorth", [0, 1.5, 14], [26, 3, 0.6], "#3a4150", tag="Wall", nav=True),
        box("WallSouth", [0, 1.5, -14], [26, 3, 0.6], "#3a4150", tag="Wall", nav=True),
        box("WallEast", [13, 1.5, 0], [0.6, 3, 28], "#3a4150", tag="Wall", nav=True),
        box("WallWest", [-13, 1.5, 0], [0.6, 3, 28], "#3a4150", tag="Wall", nav=True),
        box("PillarA", [-6, 1.2, -2], [1.2, 2.4, 1.2], "#2b303b", tag="Obstacle", nav=True),
        box("PillarB", [6, 1.2, -2], [1.2, 2.4, 1.2], "#2b303b", tag="Obstacle", nav=True),
        box("Crates", [-9, 0.6, 9], [2, 1.2, 2], "#6b4f36", tag="Obstacle", nav=True),
    ]
    spawns = {"name": "EnemySpawns", "children": [
        {"name": "Spawn%d" % i, "position": p} for i, p in enumerate(
            [[-8, 0, 4], [8, 0, 4], [-4, 0, 8], [4, 0, 8], [-10, 0, -6], [10, 0, -6]])]}
    girl = {"name": "GirlPoint", "position": [0, 0, 6], "children": [
        {"name": "Girl", "scale": [0.8, 0.8, 0.8], "rotation": [0, 90, 0], "children": [
            {"name": "Model", "components": [{"type": "ModelRenderer", "model": "Models/Characters/3_Medic"},
                                             {"type": "Animator", "controller": "Anim/Player"}]}]}]}
    room = {"name": "Room", "children": [
        box("Floor", [0, 0.01, 0], [26, 0.02, 28], "#222a36", collider=False, shadows=False),
        box("Runway", [0, 0.02, 6], [4, 0.02, 16], "#2c3646", collider=False, shadows=False),
        spawns, girl,
        {"name": "PlayerStart", "position": [0, 0, -9]},
        {"name": "Hint", "tag": "Hint", "position": [0, 0, 2],
         "components": [{"type": "BoxCollider", "isTrigger": True, "size": [3, 2, 3], "center": [0, 1, 0]},
                        {"type": "Kavrel.Hint"}]},
        gate("GateWest", [-5, 0, 12]), gate("GateEast", [5, 0, 12]),
    ] + walls}

    game_over = {
        "name": "PanelGameOver",
        "components": [rect((0, 0), (1, 1), (0, 0), (0, 0)), {"type": "Image", "sprite": "Sprites/White", "color": "#05080ee0"},
                       {"type": "CanvasGroup", "alpha": 0, "interactable": False, "blocksRaycasts": False}],
        "children": [{"name": "panel",
                      "components": [rect((0.5, 0.5), (0.5, 0.5), (900, 560), (0, 0)),
                                     {"type": "Image", "sprite": "Sprites/Run/Window", "imageType": 1}],
                      "children": [text("txtTitle", "", [860, 140], [0, 140], 110, color="#ffd34d"),
                                   text("txtInfo", "Back to the home to rest.", [860, 70], [0, 10], 40, bold=False),
                                   button("BtnHome", "HOME", [420, 120], [0, -170], [])]}],
    }
    dice = {"name": "PanelRefreshExitGate", "active": False,
            "components": [rect((1, 1), (1, 1), (360, 150), (-220, -250))],
            "children": [
                {"name": "status", "components": [rect((0, 0.5), (0, 0.5), (120, 120), (70, 0)),
                                                  {"type": "Image", "sprite": "Sprites/Run/Window", "imageType": 1}],
                 "children": [text("txt", "0", [110, 100], [0, 0], 56, color="#ffd34d")]},
                button("BtnRefresh", "RE-ROLL", [220, 110], [60, 0], [call("LevelManager", "RefreshGate")]),
            ]}
    top = {"name": "RoomBar", "components": [rect((0.5, 1), (0.5, 1), (520, 150), (0, -110))], "children": [
        text("WaveLabel", "WAVE", [240, 60], [-70, 0], 44, color="#8cc4ff"),
        text("LevelIndicator", "1", [120, 90], [90, 0], 80, color="#ffd34d"),
        dict(text("BossIndicator", "THE BOSS IS COMING", [700, 80], [0, -110], 54, color="#eb5757"), active=False),
    ]}
    distance = None
    for c in run_canvas["children"]:
        def walk(o):
            nonlocal distance
            if o.get("tag") == "txtDistance":
                distance = copy.deepcopy(o)
            for ch in o.get("children", []):
                walk(ch)
        walk(c)
    canvas = {"name": "Canvas", "components": run_canvas["components"], "children": [
        run_ui["Joystick"], run_ui["DashButton"], run_ui["WeaponSlots"], top, distance, dice,
        {"template": "UI/CurrencyBar"}, game_over, {"template": "UI/Notice"}]}

    # Night falls over the hall and lifts again: the ambient light is the day's, the lamps light
    # the corners after dusk. The light is dimmer than white so that full day keeps the run's look.
    ambient = named(run, "Ambient")
    for c in ambient["components"]:
        if c["type"] == "AmbientLight":
            c.update({"color": "#ffffff", "intensity": 0.35})
    lamps = [{"name": "Lamp%d" % i, "position": p, "active": False, "components": [{"type": "Kavrel.LightObject"}],
              "children": [mesh("Glow", "sphere", [0, 2.6, 0], [0.6, 0.6, 0.6], "#ffd34d")]}
             for i, p in enumerate([[-11.5, 0, 12.5], [11.5, 0, 12.5], [-11.5, 0, -12.5], [11.5, 0, -12.5]])]
    # One set of scenery a map: rubble, puddles and bones, shown by the map the record is on.
    scenery = {"name": "Scenery", "children": [
        {"name": "Map0", "children": [mesh("Rubble", "box", [-10, 0.3, -10], [1.6, 0.6, 1.2], "#4a4f5a"),
                                      mesh("Rubble2", "box", [9.5, 0.25, 10], [1.2, 0.5, 1.4], "#4a4f5a")]},
        {"name": "Map1", "children": [mesh("Puddle", "cylinder", [-9, 0.03, 8], [3, 0.02, 2], "#1f3a4a"),
                                      mesh("Puddle2", "cylinder", [9, 0.03, -8], [2.4, 0.02, 2.4], "#1f3a4a")]},
        {"name": "Map2", "children": [mesh("Bones", "box", [-8, 0.1, -11], [1.4, 0.2, 0.3], "#d8d0b8"),
                                      mesh("Bones2", "box", [8, 0.1, 11], [0.3, 0.2, 1.4], "#d8d0b8")]},
    ]}
    arrow = named(run, "Arrow")
    arrow["components"][0]["goalTags"] = ["Reward", "ExitGate"]
    objects = [
        named(run, "Main Camera"),
        dict(named(run, "PlayerCamera")),
        {"name": "GirlCamera", "rotation": [30, 45, 0],
         "components": [{"type": "VirtualCamera", "priority": 0, "followOffset": [0, 1, 0], "followDistance": 16,
                         "fieldOfView": 40, "damping": 0.4}]},
        named(run, "Directional Light"), ambient,
        {"name": "DayNight", "components": [{"type": "Kavrel.LightManager", "minute": 2, "ambient": "Ambient"}],
         "children": []},
        {"name": "Envi", "components": [{"type": "Kavrel.EnviManager", "parentEnvi": "Scenery"}]},
        scenery,
        {"template": "Services/DATA"}, {"template": "Services/SFXManager"}, {"template": "Services/TovikKits"},
        {"template": "Services/Icons"},
        {"name": "Ground", "position": [0, -0.5, 0], "scale": [40, 1, 40],
         "components": [{"type": "BoxCollider", "size": [1, 1, 1]},
                        {"type": "MeshRenderer", "mesh": "box", "color": "#141a24", "castShadows": False},
                        {"type": "NavMeshSurface", "agentRadius": 0.45, "cellSize": 0.3, "maxAgents": 256}]},
        room,
    ] + lamps + [
        {"template": "Actors/RunPlayer", "position": [0, 0, -9]},
        named(run, "GunManager"),
        canvas, arrow, room_tutorial(),
        {"name": "LevelManager", "components": [{
            "type": "Kavrel.LevelManager", "levelIndicator": "Canvas/RoomBar/LevelIndicator",
            "summonFx": "Enemy/FX/MeteorHint", "currentPlayer": "Player", "arrow": "Arrow", "currentMaps": "Room",
            "bossIndicator": "Canvas/RoomBar/BossIndicator", "currentMapCount": 0, "Vcam": "PlayerCamera",
            "GirlCam": "GirlCamera", "panelGameOver": "Canvas/PanelGameOver",
            "panelRefreshExitGate": "Canvas/PanelRefreshExitGate"}]},
    ]
    write(scenes, "LevelScene.json", {"objects": objects})

    reward = {"type": "Template", "object": {
        "name": "Reward", "tag": "Reward",
        "components": [{"type": "SphereCollider", "isTrigger": True, "radius": 1.2}, {"type": "Kavrel.Reward"}],
        "children": [mesh("Glow", "cylinder", [0, -1.95, 0], [2.2, 0.02, 2.2], "#ffd34d"), reward_models()]}}
    for m in reward["object"]["children"][1]["children"]:
        m["active"] = False
    write(out, "Reward/Reward.json", reward)
    first = copy.deepcopy(reward)
    first["object"]["name"] = "FirstReward"
    del first["object"]["tag"]
    first["object"]["components"] = [{"type": "Kavrel.FirstReward", "id": "Anger", "radius": 1.5}]
    write(out, "Reward/FirstReward.json", first)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", metavar="DIR", help="write under DIR instead of content/resources")
    args = parser.parse_args()
    out = args.out or os.path.join(ROOT, "content", "resources")
    scenes = os.path.join(args.out, "scenes") if args.out else os.path.join(ROOT, "content", "scenes")
    make_home(scenes)
    write(out, "UI/BagSlot.json", bag_slot())
    make_room_run(out, scenes)


if __name__ == "__main__":
    main()
