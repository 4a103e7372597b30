#!/usr/bin/env python3
# Writes the room files of the scene rooms of levels 0 to 2: the main file
# (size, layers, view, picture, camera, brightness pair, HUD, set-up code),
# the arrows of each room and the loose items of level 0. Positions are room
# coordinates over the room's picture (1600 x 900, drawn centred).
#   python3 tools/scene_rooms.py
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOMS = os.path.join(HERE, "..", "data", "rooms")

UP, RIGHT, DOWN, LEFT = 90, 0, 270, 180

# (type, x, y, angle, xscale, yscale): the box is the arrow picture (128 x 128)
# scaled, so a door is covered whole while the arrow itself is drawn small.
BACK = (800, 836, DOWN, 2.4, 0.9)


def back(t):
    return (t,) + BACK


LEVEL0 = {
    "rm_ch1_1": [(5, 1148, 650, RIGHT, 1.5, 1.5), (1, 452, 650, LEFT, 1.5, 1.5),
                 (4, 771, 390, UP, 1.4, 2.6)],
    "rm_ch1_2": [back(2), (5, 1252, 650, RIGHT, 1.4, 1.6)],
    "rm_ch1_3": [back(3), (1, 348, 650, LEFT, 1.4, 1.6)],
    "rm_ch1_4": [back(24), (6, 459, 496, LEFT, 1.35, 3.8), (8, 1081, 462, RIGHT, 0.5, 2.9),
                 (15, 1140, 478, RIGHT, 0.5, 3.3), (18, 257, 523, LEFT, 1.1, 5.5)],
    "rm_ch1_5": [back(7), (18, 240, 475, LEFT, 2.2, 4.5)],
    "rm_ch1_6": [back(7), (9, 800, 452, UP, 2.5, 3.8), (10, 225, 500, LEFT, 1.3, 5.0)],
    "rm_ch1_7": [back(8), (11, 570, 680, DOWN, 2.6, 1.4)],
    "rm_ch1_8": [back(8), (13, 495, 550, LEFT, 1.6, 1.4), (14, 1440, 640, RIGHT, 1.8, 1.6),
                 (16, 135, 620, LEFT, 2.0, 1.8), (17, 986, 437, UP, 1.4, 3.0)],
    "rm_ch1_9": [back(12), (17, 1530, 640, RIGHT, 1.0, 1.6), (17, 70, 450, LEFT, 1.0, 2.4)],
    "rm_ch1_10": [back(7)],
    "rm_ch1_11": [back(12)],
    "rm_ch1_12": [back(12)],
    "rm_ch1_13": [back(12)],
    "rm_ch1_14": [back(7), (19, 1250, 470, RIGHT, 1.7, 4.0)],
    # The way to the valves lies under the HUD's right-hand column: it can be
    # reached only with the HUD slid away.
    "rm_ch1_15": [back(20), (20, 90, 470, LEFT, 1.2, 4.0), (21, 1490, 110, UP, 1.0, 1.0)],
    "rm_ch1_16": [back(19)],
    "rm_ch1_17": [back(6), (23, 802, 450, UP, 1.7, 3.2)],
    "rm_ch1_18": [back(22)],
}

# Level-0 items lying in the rooms: (object, x, y, scale).
PICKUPS0 = {
    "rm_ch1_5": [("obj_item6", 1140, 690, 1.0)],
    "rm_ch1_7": [("obj_item9", 1090, 612, 0.75)],
    "rm_ch1_11": [("obj_item10", 520, 555, 1.0)],
    "rm_ch1_12": [("obj_item11", 900, 585, 0.9), ("obj_item15", 330, 720, 1.0)],
    "rm_ch1_14": [("obj_item14", 400, 482, 0.9), ("obj_item17", 700, 560, 0.8),
                  ("obj_item18", 960, 560, 0.9)],
    "rm_ch1_15": [("obj_item16", 600, 770, 0.9)],
}

LEVEL1 = {
    "rm_ch2_1": [(2, 800, 430, UP, 1.4, 2.0), (3, 240, 515, LEFT, 1.6, 5.0),
                 (4, 1368, 640, RIGHT, 1.9, 2.6), (20, 480, 467, LEFT, 0.6, 3.1)],
    "rm_ch2_2": [back(1), (11, 250, 480, LEFT, 1.6, 4.0), (14, 1350, 620, RIGHT, 1.6, 2.6),
                 (22, 800, 430, UP, 1.4, 2.2)],
    "rm_ch2_3": [back(1), (0, 800, 416, UP, 0.9, 1.6)],
    "rm_ch2_4": [back(1)],
    "rm_ch2_5": [back(1), (5, 145, 478, LEFT, 2.1, 5.0), (6, 800, 430, UP, 1.4, 2.6),
                 (7, 1470, 650, RIGHT, 1.0, 2.0)],
    "rm_ch2_6": [back(4), (8, 200, 470, LEFT, 1.6, 4.0), (9, 1380, 620, RIGHT, 1.6, 2.6)],
    "rm_ch2_7": [back(4)],
    "rm_ch2_8": [back(4), (10, 800, 430, UP, 1.6, 2.6)],
    "rm_ch2_9": [back(5)],
    "rm_ch2_10": [back(5)],
    "rm_ch2_11": [back(7)],
    "rm_ch2_12": [back(0)],
    "rm_ch2_13": [back(0), (12, 800, 430, UP, 1.6, 2.6)],
    "rm_ch2_14": [back(0), (13, 200, 470, LEFT, 1.6, 4.0), (15, 1380, 620, RIGHT, 1.6, 2.6)],
    "rm_ch2_15": [back(0)],
    "rm_ch2_16": [back(16)],
    "rm_ch2_17": [back(16)],
    "rm_ch2_18": [back(17)],
    "rm_ch2_19": [back(23)],
    "rm_ch2_20": [back(0), (18, 800, 430, UP, 1.6, 2.6)],
    "rm_ch2_21": [back(19)],
    "rm_ch2_22": [back(1), (21, 800, 430, UP, 1.6, 2.6)],
    "rm_ch2_23": [back(20)],
}

# Level 2. Arrows without set-up keep type 0 and lead to room 15; a placed
# arrow of type -1 does nothing. The sewer rooms hold none: an arrow there
# would walk out of the drowning.
LEVEL2 = {
    "rm_ch3_1": [(1, 800, 430, UP, 1.6, 2.6)],
    "rm_ch3_2_2": [back(7), (-1, 1380, 620, RIGHT, 1.4, 2.4), (None, 220, 470, LEFT, 1.6, 4.0)],
    "rm_ch3_2": [back(7), (1, 800, 430, UP, 1.6, 2.6)],
    "rm_ch3_5": [(2, 800, 430, UP, 1.6, 2.6)],
    "rm_ch3_7": [back(8), (9, 800, 430, UP, 1.6, 2.6)],
    "rm_ch3_3": [back(9), (3, 220, 470, LEFT, 1.6, 4.0), (4, 560, 430, UP, 1.2, 2.4),
                 (5, 1040, 430, UP, 1.2, 2.4), (6, 1380, 620, RIGHT, 1.6, 2.6)],
    "rm_ch3_4": [(None,) + BACK],
    "rm_ch3_6": [(None,) + BACK],
}

# Rooms shown through their own objects: a picture but no HUD.
NO_HUD = {"rm_ch2_0", "rm_ch2_puzzle1", "rm_ch3_0", "rm_ch3_0_1", "rm_ch3_1_1", "rm_ch3_load",
          "rm_ch3_9"}
CREATION = {"rm_ch2_1": "rm_ch2_1_setup", "rm_ch3_10": "rm_ch3_10_setup"}


def scene_rooms():
    names = ["rm_ch1_%d" % k for k in range(20)]
    names += ["rm_ch2_%d" % k for k in range(24)] + ["rm_ch2_puzzle1"]
    names += ["rm_ch3_0", "rm_ch3_0_1", "rm_ch3_1", "rm_ch3_1_1", "rm_ch3_2", "rm_ch3_2_2"]
    names += ["rm_ch3_%d" % k for k in range(3, 12)] + ["rm_ch3_load"]
    return names


SETUP = {"obj_back", "camera", "obj_shaderStart", "obj_shaderEnd", "obj_UI_inv"}


def kept_instances(name):
    """Placements already in the main file that are not the set-up (effects)."""
    path = os.path.join(ROOMS, name + ".json")
    if not os.path.exists(path):
        return []
    with open(path) as f:
        return [i for i in json.load(f).get("instances", []) if i.get("object") not in SETUP]


def main_file(name):
    # Level 3's loader and the level-2 film room have no picture of their own.
    has_picture = name not in ("rm_ch3_load", "rm_ch3_9")
    inst = []
    if has_picture:
        inst.append({"object": "obj_back", "x": 800, "y": 450, "layer": "Background"})
    inst.append({"object": "camera", "x": 0, "y": 0, "layer": "Instances"})
    inst.append({"object": "obj_shaderStart", "x": 0, "y": 0, "layer": "Instances",
                 "fields": {"depth": 1000}})
    inst.append({"object": "obj_shaderEnd", "x": 0, "y": 0, "layer": "Instances",
                 "fields": {"depth": -10000}})
    level0 = name.startswith("rm_ch1_")
    if not level0 and name not in NO_HUD:
        inst.append({"object": "obj_UI_inv", "x": 1490, "y": 110, "layer": "Instances"})
    room = {
        "name": name,
        "width": 1600,
        "height": 900,
        "layers": [{"name": "Instances", "depth": 0}, {"name": "Background", "depth": 10000}],
        "view": {"x": 0, "y": 0, "w": 1600, "h": 900, "port_w": 1600, "port_h": 900},
    }
    if name in CREATION:
        room["creation"] = CREATION[name]
    room["instances"] = inst + kept_instances(name)
    return room


def arrow(obj, a):
    t, x, y, ang, xs, ys = a
    out = {"object": obj, "x": x, "y": y, "layer": "Instances", "angle": ang,
           "xscale": xs, "yscale": ys}
    if t is not None:
        out["fields"] = {"type": t}
    return out


def write(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    for name in scene_rooms():
        write(os.path.join(ROOMS, name + ".json"), main_file(name))
    for table, obj in ((LEVEL0, "obj_goto"), (LEVEL1, "obj_goto2"), (LEVEL2, "obj_goto3")):
        for name, arrows in table.items():
            write(os.path.join(ROOMS, name + ".arrows.json"),
                  {"instances": [arrow(obj, a) for a in arrows]})
    for name, items in PICKUPS0.items():
        write(os.path.join(ROOMS, name + ".pickups.json"),
              {"instances": [{"object": o, "x": x, "y": y, "layer": "Instances", "xscale": s,
                              "yscale": s, "fields": {"depth": -5}} for o, x, y, s in items]})


if __name__ == "__main__":
    main()
