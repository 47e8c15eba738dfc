#!/usr/bin/env python3
"""Writes the outpost's machines and sellers: the goods they make, their pools and definitions, and
their objects in the Outpost scene (replaced by name, so running it again changes nothing).

    python3 tools/make_machines.py [--out DIR]   (DIR takes the resources, DIR/scenes the scene)
"""
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
DEFAULT_RES = os.path.join(ROOT, "content", "resources")
RES = DEFAULT_RES
SCENE = os.path.join(ROOT, "content", "scenes", "Outpost.json")
NS = "Pellacore.Tamblewick."


def write(path, value):
    full = os.path.join(RES, path + ".json")
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "w") as f:
        f.write(json.dumps(value, indent=1) + "\n")


def box(name, pos, scale, color, shadows=True, rot=None):
    o = {"name": name, "position": pos, "scale": scale,
         "components": [{"type": "MeshRenderer", "mesh": "box", "color": color, "castShadows": shadows}]}
    if rot:
        o["rotation"] = rot
    return o


def label(text, y, size=0.5, color="#f2c230", name="Label"):
    return {"name": name, "position": [0, y, 0],
            "components": [{"type": "Text3D", "text": text, "size": size, "color": color}]}


def trigger(size):
    return {"type": "BoxCollider", "isTrigger": True, "size": [size[0], 2, size[1]], "center": [0, 1, 0]}


def mat(name, pos, size, color):
    return box(name, [pos[0], 0.04, pos[2]], [size[0] - 0.2, 0.02, size[1] - 0.2], color, shadows=False)


# ---- Goods ----
# name: (pool, template object, sell value, visible)
GOODS = {
    "Plank": ([0.8, 0.08, 0.3], "#d8b27a", 4, True),
    "PressedScrap": ([0.34, 0.3, 0.34], "#8f9aa3", 3, True),
    "Barricade": ([0.8, 0.36, 0.3], "#6e4b2a", 15, True),
    "Nails": ([0.16, 0.16, 0.16], "#c9ccd1", 1, False),
}
COUNTERS = {"Plank": "Planks", "PressedScrap": "PressedScrap", "Barricade": "Barricades", "Nails": "Nails"}
GUIDS = {"Planks": "7d1e4b20-3c9a-4f57-8e21-5b6a0c9d2e01", "PressedScrap": "7d1e4b20-3c9a-4f57-8e21-5b6a0c9d2e02",
         "Barricades": "7d1e4b20-3c9a-4f57-8e21-5b6a0c9d2e03", "Nails": "7d1e4b20-3c9a-4f57-8e21-5b6a0c9d2e04",
         "SawmillPaid": "7d1e4b20-3c9a-4f57-8e21-5b6a0c9d2e05", "SawmillTimes": "7d1e4b20-3c9a-4f57-8e21-5b6a0c9d2e06"}


def goods():
    for name, (scale, color, value, visible) in GOODS.items():
        counter = COUNTERS[name]
        write("Kit/Carried/" + counter, {"type": NS + "Data.IntVariable", "_guid": GUIDS[counter], "_initialValue": 0})
        write("Kit/Pickables/" + name, {
            "type": NS + "Pickables.PickableDefinition", "Pool": "Kit/Pools/" + name,
            "Variable": "Kit/Carried/" + counter, "Visible": visible, "Sellable": True, "SellValue": value,
            "HasSprite": False})
        obj = {"name": name, "scale": scale, "components": [
            {"type": NS + "Pickables.Pickable", "_definition": "Kit/Pickables/" + name},
            {"type": "MeshRenderer", "mesh": "box", "color": color, "castShadows": True}]}
        if name == "Barricade":
            # Two dark cross boards make a plank pile read as a barricade.
            obj["children"] = [box("Cross", [0, 0, -0.55], [1.0, 0.25, 0.15], "#3b2a1c", rot=[0, 0, 20])]
        write("Kit/Pickables/" + name + "Pickable", {"type": "Template", "object": obj})
        write("Kit/Pools/" + name, {"type": NS + "Pools.PickablePool", "MaxSize": 24,
                                    "Behaviour": "Kit/Pickables/" + name + "Pickable"})


# ---- Machines and sellers ----
def definitions():
    pile = {"RowCount": 2, "ColumnCount": 2, "HeightCount": 3, "HeightOffset": 0.22, "RowColumnOffset": 0.42}
    P = NS + "Processors."
    write("Kit/Machines/SawmillRules", {"type": P + "Transformers.StockpilerRuleset",
                                        "Input": "Kit/Pickables/Log", "Output": "Kit/Pickables/Plank"})
    write("Kit/Machines/Sawmill", {"type": P + "Transformers.StockpilerDefinition", "Ruleset": "Kit/Machines/SawmillRules",
                                   "RowColumnHeight": pile, "JumpHeight": 1, "JumpDuration": 0.3,
                                   "ModifyingDurationPerItem": 1.5, "InventoryFeedingInterval": 0.2,
                                   "CollectingFromInventoryInterval": 0.2})
    write("Kit/Machines/SawmillUpgrades", {"type": P + "UpgradeTable", "Levels": [
        {"Price": 0, "SpeedMultiplier": 1, "OutputCount": 1},
        {"Price": 30, "SpeedMultiplier": 1.5, "OutputCount": 1},
        {"Price": 60, "SpeedMultiplier": 1.5, "OutputCount": 2},
        {"Price": 120, "SpeedMultiplier": 3, "OutputCount": 2}]})
    write("Kit/Machines/PressRules", {"type": P + "Transformers.StockpilerRuleset",
                                      "Input": "Kit/Pickables/Scrap", "Output": "Kit/Pickables/PressedScrap"})
    write("Kit/Machines/Press", {"type": P + "Transformers.StockpilerDefinition", "Ruleset": "Kit/Machines/PressRules",
                                 "RowColumnHeight": pile, "JumpHeight": 1, "JumpDuration": 0.3,
                                 "ModifyingDurationPerItem": 1, "InventoryFeedingInterval": 0.2,
                                 "CollectingFromInventoryInterval": 0.2})
    write("Kit/Machines/BarricadeRecipe", {"type": P + "Transformers.MultipleConditionRuleset", "Inputs": [
        {"PickableDefinition": "Kit/Pickables/Plank", "Count": 2},
        {"PickableDefinition": "Kit/Pickables/Scrap", "Count": 1}],
        "Output": {"PickableDefinition": "Kit/Pickables/Barricade", "Count": 1}})
    write("Kit/Machines/BarricadeTable", {"type": P + "Transformers.MultipleConditionDefinition",
                                     "Ruleset": "Kit/Machines/BarricadeRecipe",
                                     "RowColumnHeight": {"RowCount": 1, "ColumnCount": 2, "HeightCount": 4,
                                                         "HeightOffset": 0.4, "RowColumnOffset": 0.9},
                                     "JumpHeight": 1, "JumpDuration": 0.3, "InventoryFeedingInterval": 0.25,
                                     "CollectingFromInventoryInterval": 0.25})
    write("Kit/Machines/NailBox", {"type": P + "Spawners.SpawnerDefinition", "SpawningPickable": "Kit/Pickables/Nails",
                                   "SpawnInterval": 1.5, "InventoryFeedingInterval": 0.1,
                                   "SpawningLayout": {"RowCount": 2, "ColumnCount": 2, "HeightCount": 2,
                                                      "HeightOffset": 0.2, "RowColumnOffset": 0.3},
                                   "JumpDuration": 0.4, "JumpHeight": 1})
    # The presentation of money: rising numbers and coin icons that fly to the balance.
    write("Kit/Economy/FloatingTextItem", {"type": "Template", "object": {
        "name": "FloatingText", "components": [{"type": "Text3D", "text": "0", "size": 0.7, "color": "#f2c230"}]}})
    write("Kit/Pools/FloatingText", {"type": NS + "Pools.TextPool", "MaxSize": 12,
                                     "Behaviour": "Kit/Economy/FloatingTextItem"})
    write("Kit/Economy/FloatingText", {"type": NS + "Economy.FloatingTextResourceAnimator",
                                       "TextPool": "Kit/Pools/FloatingText",
                                       "TextFloatingRandomRange": [0.6, 1.6], "FloatingDuration": 0.9})
    write("Kit/Economy/CoinIconItem", {"type": "Template", "object": {"name": "CoinIcon", "components": [
        {"type": "RectTransform", "anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "pivot": [0.5, 0.5],
         "sizeDelta": [56, 56], "anchoredPosition": [0, 0]},
        {"type": "Image", "sprite": "Sprites/Kit/Coin", "raycastTarget": False},
        {"type": NS + "Economy.AnimatedResourceEntity"}]}})
    write("Kit/Pools/CoinIcon", {"type": NS + "Pools.AnimatedResourceEntityPool", "MaxSize": 16,
                                 "Behaviour": "Kit/Economy/CoinIconItem"})
    write("Kit/Economy/CoinIcons", {"type": NS + "Economy.FloatingImageResourceAnimator",
                                    "animatedResourceEntityPool": "Kit/Pools/CoinIcon", "_resource": "Kit/Money",
                                    "_visualizationDuration": 0.6})
    write("Kit/Sellers/SalvageChest", {"type": P + "Sellers.SellerFloatingTextDefinition", "IncomeResource": "Kit/Money",
                                       "PickablesForSale": ["Kit/Pickables/Barricade", "Kit/Pickables/PressedScrap"],
                                       "FloatingTextResourceAnimator": "Kit/Economy/FloatingText",
                                       "JumpHeight": 2, "JumpDuration": 0.4, "CollectingFromInventoryInterval": 0.2})
    write("Kit/Sellers/Trader", {"type": P + "Sellers.SellerFloatingImageDefinition",
                                 "PickablesForSale": ["Kit/Pickables/Plank", "Kit/Pickables/Nails"],
                                 "FloatingImageResourceAnimator": "Kit/Economy/CoinIcons",
                                 "JumpHeight": 2, "JumpDuration": 0.4, "CollectingFromInventoryInterval": 0.15})
    for name in ("SawmillPaid", "SawmillTimes"):
        write("Kit/Pads/" + name, {"type": NS + "Data.IntVariable", "_guid": GUIDS[name], "_initialValue": 0})


def zone(name, pos, size, comp, color):
    return {"name": name, "position": pos, "components": [trigger(size), comp],
            "children": [mat("Mat", [0, 0, 0], size, color)]}


def collecting(name, pos, machine, size=(1.4, 1.4)):
    return zone(name, pos, size, {"type": NS + "Interactables.InventoryCollectingZone",
                                  "_iCollectableByInventory": machine}, "#3a5a2a")


def feeding(name, pos, machine, size=(1.4, 1.4)):
    return zone(name, pos, size, {"type": NS + "Interactables.InventoryFeedingZone",
                                  "_iCollectableContainedObject": machine}, "#2a3f5a")


def scene_objects():
    T = NS + "Processors.Transformers."
    sawmill = {"name": "Sawmill", "position": [-3, 0, -1.2], "components": [
        {"type": "BoxCollider", "size": [1.8, 1.1, 1.0], "center": [0, 0.55, 0]},
        {"type": T + "PickableTransformerStockpiler", "_stockpilerDefinition": "Kit/Machines/Sawmill",
         "_unmodifiedStockpilePoint": "Sawmill/InputPile", "_upgrades": "Kit/Machines/SawmillUpgrades"}],
        "children": [
            box("Bench", [0, 0.45, 0], [1.8, 0.9, 1.0], "#7a5a36"),
            box("Blade", [0, 1.0, 0], [0.06, 0.5, 0.5], "#c9ccd1", rot=[0, 0, 0]),
            box("Hood", [0, 1.35, 0], [0.5, 0.15, 0.7], "#a33a2a"),
            {"name": "InputPile", "position": [-0.55, 0.95, 0]},
            label("SAWMILL", 2.1),
            collecting("Intake", [-1.7, 0, 0], "Sawmill"),
            feeding("Output", [1.7, 0, 0], "Sawmill")]}
    press = {"name": "ScrapPress", "position": [4.6, 0, 3.3], "components": [
        {"type": "BoxCollider", "size": [1.2, 1.4, 1.2], "center": [0, 0.7, 0]},
        {"type": T + "PickableTransformerStockpiler", "_stockpilerDefinition": "Kit/Machines/Press",
         "_unmodifiedStockpilePoint": "ScrapPress/InputPile"}],
        "children": [
            box("Frame", [0, 0.7, 0], [1.2, 1.4, 1.2], "#4a5560"),
            box("Ram", [0, 1.5, 0], [0.8, 0.25, 0.8], "#f2c230"),
            {"name": "InputPile", "position": [0, 1.65, 0]},
            label("PRESS", 2.3),
            collecting("Intake", [1.45, 0, 0], "ScrapPress", (1.2, 1.4)),
            feeding("Output", [-1.45, 0, 0], "ScrapPress", (1.2, 1.4))]}
    bench = {"name": "Workbench", "position": [-0.5, 0, 2.4], "components": [
        {"type": "BoxCollider", "size": [1.6, 0.9, 0.9], "center": [0, 0.45, 0]},
        {"type": T + "PickableTransformerMultipleCondition", "_multipleConditionDefinition": "Kit/Machines/BarricadeTable"},
        {"type": T + "MultipleConditionMonitor", "_inputs": ["Workbench/Needs/Planks", "Workbench/Needs/Scrap"],
         "_output": "Workbench/Needs/Makes"}],
        "children": [
            box("Top", [0, 0.8, 0], [1.6, 0.12, 0.9], "#9a7446"),
            box("LegL", [-0.65, 0.37, 0], [0.15, 0.74, 0.7], "#5a3f24"),
            box("LegR", [0.65, 0.37, 0], [0.15, 0.74, 0.7], "#5a3f24"),
            label("WORKBENCH", 2.6, 0.45),
            {"name": "Needs", "position": [0, 0, 0], "children": [
                monitor_row("Planks", -0.55, "#d8b27a"), monitor_row("Scrap", 0.0, "#8f9aa3"),
                monitor_row("Makes", 0.55, "#6e4b2a")]},
            collecting("Intake", [0, 0, -1.3], "Workbench", (1.6, 1.2)),
            feeding("Output", [0, 0, 1.3], "Workbench", (1.6, 1.2))]}
    nails = {"name": "NailBox", "position": [-7.2, 0, -3], "components": [
        {"type": "BoxCollider", "size": [0.9, 0.7, 0.9], "center": [0, 0.35, 0]},
        {"type": NS + "Processors.Spawners.PickableSpawner", "_definition": "Kit/Machines/NailBox"}],
        "children": [
            box("Box", [0, 0.35, 0], [0.9, 0.7, 0.9], "#5f6b75"),
            label("NAILS", 1.6),
            feeding("Output", [1.4, 0, 0], "NailBox")]}
    chest = {"name": "SalvageChest", "position": [2.4, 0, -6.6], "components": [
        trigger((2.0, 2.0)),
        {"type": NS + "Processors.Sellers.PickableSellerFloatingText", "_definition": "Kit/Sellers/SalvageChest"},
        {"type": NS + "Interactables.InventoryCollectingZone", "_iCollectableByInventory": "SalvageChest"},
        {"type": NS + "Interactables.LidOpener", "_lidTransform": "SalvageChest/Hinge"}],
        "children": [
            mat("Mat", [0, 0, 0], (2.0, 2.0), "#2c3a22"),
            box("Crate", [0, 0.35, 0.6], [1.2, 0.7, 0.7], "#6b4f33"),
            {"name": "Hinge", "position": [0, 0.7, 0.95], "children": [
                box("Lid", [0, 0.04, -0.35], [1.24, 0.08, 0.72], "#8a6a44")]},
            label("SALVAGE", 1.9)]}
    trader = {"name": "Trader", "position": [0.9, 0, -0.4], "components": [
        trigger((1.8, 1.8)),
        {"type": NS + "Processors.Sellers.PickableSellerFloatingImage", "_definition": "Kit/Sellers/Trader"},
        {"type": NS + "Interactables.InventoryCollectingZone", "_iCollectableByInventory": "Trader"},
        {"type": NS + "Interactables.InteractablePopup", "_canvas": "Trader/Sign",
         "_lookAtConstraint": "Trader/Sign"}],
        "children": [
            mat("Mat", [0, 0, 0], (1.8, 1.8), "#3a2a4a"),
            box("Stall", [0, 0.4, 0.55], [1.4, 0.8, 0.4], "#4a6a8a"),
            {"name": "Coin", "position": [0, 1.3, 0.55], "components": [
                {"type": "MeshRenderer", "mesh": "cylinder", "color": "#f2c230", "material": "Materials/Kit/Coin"},
                {"type": NS + "Interactables.InteractableTweener"}], "scale": [0.4, 0.06, 0.4],
             "rotation": [90, 0, 0]},
            {"name": "Sign", "position": [0, 2.2, 0], "scale": [1e-7, 1e-7, 1e-7], "components": [
                {"type": "LookAtConstraint", "weight": 1},
                {"type": "Text3D", "text": "PLANKS 4  NAILS 1", "size": 0.35, "color": "#ffffff"}]},
            label("TRADER", 1.9)]}
    pad = {"name": "SawmillPad", "position": [-3, 0, -3.2], "components": [
        trigger((1.6, 1.6)),
        {"type": NS + "Interactables.Unlocker",
         "_onUnlocked": [{"target": "SawmillPad", "operation": "Apply"}],
         "_resourceCountText": "SawmillPad/Count", "_neededResource": "Kit/Pickables/Coin", "_spendingSpeed": 2,
         "_requiredResource": 30, "_workMultipleTimes": True, "_savedPaid": "Kit/Pads/SawmillPaid",
         "_savedTimes": "Kit/Pads/SawmillTimes"},
        {"type": NS + "Processors.UpgradeOffer", "_machine": "Sawmill", "_pad": "SawmillPad",
         "_levelText": "SawmillPad/Level"}],
        "children": [
            box("Pad", [0, 0.05, 0], [1.4, 0.02, 1.4], "#f2c230", shadows=False),
            label("SAW UP", 2.3, 0.4, "#ffffff"),
            label("LV 1", 1.85, 0.35, "#ffffff", name="Level"),
            label("30", 1.4, 0.5, name="Count")]}
    return [sawmill, press, bench, nails, chest, trader, pad]


def monitor_row(name, x, color):
    return {"name": name, "position": [x, 1.45, 0], "components": [
        {"type": NS + "Processors.Transformers.ConditionMonitorEntity", "_text": "Workbench/Needs/" + name + "/Text"}],
        "children": [box("Swatch", [0, 0, 0], [0.3, 0.12, 0.12], color),
                     {"name": "Text", "position": [0, 0.3, 0],
                      "components": [{"type": "Text3D", "text": "0", "size": 0.35, "color": "#ffffff"}]}]}


def scene():
    with open(SCENE) as f:
        d = json.load(f)
    mine = scene_objects()
    names = {o["name"] for o in mine}
    d["objects"] = [o for o in d["objects"] if o.get("name") not in names] + mine
    # The balance display is where the coin icons land.
    for o in d["objects"]:
        if o.get("name") != "Canvas":
            continue
        for c in o.get("children", []):
            if c.get("name") != "Money":
                continue
            comps = [x for x in c["components"] if x["type"] != NS + "Economy.ResourceTargetImage"]
            comps.append({"type": NS + "Economy.ResourceTargetImage",
                          "floatingImageResourceAnimator": "Kit/Economy/CoinIcons",
                          "_resourceImageScalable": "Canvas/Money/Icon"})
            c["components"] = comps
    out = SCENE if RES == DEFAULT_RES else os.path.join(RES, "scenes", "Outpost.json")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with open(out, "w") as f:
        f.write(json.dumps(d, indent=1) + "\n")


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "--out":
        RES = os.path.abspath(sys.argv[2])
    goods()
    definitions()
    scene()
