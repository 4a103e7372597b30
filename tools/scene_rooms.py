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


# In the two hand views the way back to the front view is at the top, where
# the tutorial points when the hands are free.
def back_up(t):
    return (t, 700, 100, UP, 2.4, 0.9)


LEVEL0 = {
    "rm_ch1_1": [(5, 1148, 650, RIGHT, 1.5, 1.5), (1, 452, 650, LEFT, 1.5, 1.5),
                 (4, 771, 390, UP, 1.4, 2.6)],
    "rm_ch1_2": [back_up(2), (5, 1252, 650, RIGHT, 1.4, 1.6)],
    "rm_ch1_3": [back_up(3), (1, 120, 490, LEFT, 1.4, 1.6)],
    # The opening on (8) and the pad door (15) stand side by side: the arrows
    # keep to the top of one and the foot of the other, so they read as two.
    "rm_ch1_4": [back(24), (6, 459, 496, LEFT, 1.35, 3.8), (8, 1079, 385, RIGHT, 0.421875, 1.640625),
                 (15, 1140, 560, RIGHT, 0.5, 2.1875), (18, 257, 523, LEFT, 1.1, 5.5)],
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
    # The doorway's top lies under the quick cells: the box starts below them.
    "rm_ch1_14": [back(7), (19, 1250, 550, RIGHT, 1.5625, 3.59375)],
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

# Levels 1 and 2: every arrow stands on the door, opening or spot of its
# room's picture that it leads through, as the picture scripts list them in
# art/rooms/<folder>/layout.md (boxes x, y, w, h). A re-run follows the art.
LAYOUT = os.path.join(HERE, "..", "art", "rooms")

# The HUD controls of levels 1 and 2 (quick cells and bag, eye, cog, hider,
# switcher), as boxes x0, y0, x1, y1: an arrow under them could not be tapped
# and would be drawn beneath them, so its box is cut back to clear them.
HUD = [(1285, 15, 1600, 315), (1400, 338, 1600, 522), (0, 0, 108, 108), (0, 790, 110, 900),
       (1490, 790, 1600, 900)]


def layout(folder):
    """{picture: {thing: (x, y, w, h)}} from one layout.md."""
    out, cur = {}, None
    with open(os.path.join(LAYOUT, folder, "layout.md")) as fh:
        for line in fh:
            line = line.strip()
            if line.startswith("## "):
                cur = out.setdefault(line[3:].strip().rsplit(".", 1)[0], {})
                continue
            cells = [c.strip() for c in line.strip("|").split("|")]
            if cur is None or len(cells) != 5 or not line.startswith("|"):
                continue
            try:
                cur[cells[0]] = tuple(int(c) for c in cells[1:])
            except ValueError:
                pass  # the header and its rule
    return out


def thing(boxes, picture, prefix):
    found = [b for name, b in boxes[picture].items() if name.startswith(prefix)]
    if len(found) != 1:
        raise SystemExit("%s: %d things start with %r" % (picture, len(found), prefix))
    return found[0]


def area(b):
    return max(0, b[2] - b[0]) * max(0, b[3] - b[1])


def overlap(a, b):
    return a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]


def cut(box, away):
    """The box less the part under `away`, cut from the side that keeps most."""
    if not overlap(box, away):
        return box
    x0, y0, x1, y1 = box
    a0, b0, a1, b1 = away
    return max([(x0, y0, x1, b0), (x0, b1, x1, y1), (x0, y0, a0, y1), (a1, y0, x1, y1)], key=area)


def slide(box, away, home):
    """The box moved sideways off `away`, as little as it takes while it
    still touches `home`; None when no such move exists."""
    x0, y0, x1, y1 = box
    moves = [away[0] - x1, away[2] - x0]
    fits = [(x0 + d, y0, x1 + d, y1) for d in moves]
    fits = [b for b in fits if b[0] >= 0 and b[2] <= 1600 and overlap(b, home)
            and not any(overlap(b, h) for h in HUD)]
    return min(fits, key=lambda b: abs(b[0] - x0)) if fits else None


def on(boxes, picture, t, prefix, ang, clear=()):
    """An arrow of type t over the thing of the picture (its name's start),
    kept off the other hotspots named in `clear`: a tap there would also walk.
    A box that would lose much by a cut slides sideways instead."""
    x, y, w, h = thing(boxes, picture, prefix)
    home = (x, y, x + w, y + h)
    box = (max(0, x), max(0, y), min(1600, x + w), min(900, y + h))
    for other in clear:
        ox, oy, ow, oh = thing(boxes, picture, other)
        away = (ox, oy, ox + ow, oy + oh)
        smaller = cut(box, away)
        moved = slide(box, away, home) if area(smaller) < area(box) * 0.8 else None
        box = moved or smaller
    for hud in HUD:
        box = cut(box, hud)
    x0, y0, x1, y1 = box
    # Whole pixels over 128 are exact in binary, so the box ends where it should.
    return (t, (x0 + x1) / 2.0, (y0 + y1) / 2.0, ang, (x1 - x0) / 128.0, (y1 - y0) / 128.0)


def level1():
    b = layout("Room1_2")
    bk = "way back"

    def at(picture, *arrows):
        return [on(b, picture, *a) for a in arrows]

    return {
        "rm_ch2_1": at("room_0_2", (2, "tunnel on, far end", UP), (3, "switch-room door", LEFT),
                       (4, "door, right", RIGHT), (20, "side tunnel, left far", LEFT)),
        "rm_ch2_2": at("room_1", (1, "side passage, right far", RIGHT),
                       (11, "door with keypad, left", LEFT, ["keypad, left"]),
                       (14, "door with keypad, right", RIGHT), (22, "corridor ahead", UP)),
        "rm_ch2_3": at("room_4", (1, bk, DOWN), (0, "door at the far end", UP)),
        "rm_ch2_4": at("room_0_1", (1, bk, DOWN)),
        "rm_ch2_5": at("room_5_0", (1, bk, DOWN), (5, "door, left", LEFT),
                       (6, "door, back wall", UP), (7, "door, right", RIGHT)),
        "rm_ch2_6": at("room_8", (4, bk, DOWN), (8, "door, left", LEFT), (9, "door, right", RIGHT)),
        "rm_ch2_7": at("room_5_1", (4, bk, DOWN, ["the dead dog"])),
        "rm_ch2_8": at("room_5_3", (4, bk, DOWN, ["floor in front of the desk"]),
                       (10, "terminal on the desk", UP)),
        "rm_ch2_9": at("room_8_1", (5, bk, DOWN)),
        "rm_ch2_10": at("room_8_3", (5, bk, DOWN)),
        "rm_ch2_11": at("room_5_5", (7, bk, DOWN, ["key 5", "key 6", "key 7"])),
        "rm_ch2_12": at("room_2", (0, bk, DOWN)),
        "rm_ch2_13": at("render_2_v2", (0, bk, DOWN), (12, "opening, right far", RIGHT)),
        "rm_ch2_14": at("render_1_v2", (0, bk, DOWN), (13, "door at the far end", UP),
                        (15, "niche, right", RIGHT)),
        "rm_ch2_15": at("room_3", (0, bk, DOWN)),
        "rm_ch2_16": at("render_0", (16, bk, DOWN)),
        "rm_ch2_17": at("obr_render_0", (16, bk, DOWN)),
        "rm_ch2_18": at("room_8_3_button", (17, bk, DOWN)),
        "rm_ch2_19": at("render_4", (23, bk, DOWN, ["floor by the wall"])),
        "rm_ch2_20": at("room_6", (0, bk, DOWN), (18, "door, left", LEFT)),
        "rm_ch2_21": at("render_5", (19, bk, DOWN, ["the drain grate"])),
        "rm_ch2_22": at("render_8", (1, bk, DOWN, ["the lift gate"]), (21, "lift pad", UP)),
        "rm_ch2_23": at("render_8_1", (20, bk, DOWN)),
    }


# Level 2. Arrows without set-up keep type 0 and lead to room 15; a placed
# arrow of type -1 does nothing. The sewer rooms hold none: an arrow there
# would walk out of the drowning.
def level2():
    b = layout("Room1_3")

    def at(picture, *arrows):
        return [on(b, picture, *a) for a in arrows]

    return {
        "rm_ch3_1": at("render_0", (1, "arrow type 1", RIGHT)),
        "rm_ch3_2_2": at("render_5", (7, "arrow type 7", DOWN), (-1, "second arrow", DOWN),
                         (None, "arrow type 0", UP)),
        "rm_ch3_2": at("render_6", (7, "arrow type 7", LEFT), (1, "arrow type 1", RIGHT)),
        "rm_ch3_5": at("render_8", (2, "bottom centre", DOWN)),
        "rm_ch3_7": at("render_14", (8, "far doorway", UP), (9, "the prised lift door", LEFT)),
        "rm_ch3_3": at("render_9", (9, "prised landing door", LEFT), (3, "steel door ajar", UP, ["steps down"]),
                       (4, "doorway left", UP, ["steps down"]), (5, "steps down", UP),
                       (6, "bottom centre", DOWN)),
        "rm_ch3_4": at("render_12", (None, "bottom centre", DOWN)),
        "rm_ch3_6": at("render_16", (None, "bottom centre", DOWN)),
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
    # Level 3's loader and the level-2 film room have no picture of their own;
    # the rope game draws its own, darkened.
    has_picture = name not in ("rm_ch3_load", "rm_ch3_9", "rm_ch2_puzzle1")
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
    for table, obj in ((LEVEL0, "obj_goto"), (level1(), "obj_goto2"), (level2(), "obj_goto3")):
        for name, arrows in table.items():
            write(os.path.join(ROOMS, name + ".arrows.json"),
                  {"instances": [arrow(obj, a) for a in arrows]})
    for name, items in PICKUPS0.items():
        write(os.path.join(ROOMS, name + ".pickups.json"),
              {"instances": [{"object": o, "x": x, "y": y, "layer": "Instances", "xscale": s,
                              "yscale": s, "fields": {"depth": -5}} for o, x, y, s in items]})


if __name__ == "__main__":
    main()
