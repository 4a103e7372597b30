#!/usr/bin/env python3
# Lays out level 3 (room rm_ch1_location4): its 28 planes, each a layer
# "Plane_NN", and everything that stands on them. Writes
#   art/rooms/Room1_4/layout.json   the boxes, for the picture generator and the tests
#   data/rooms/rm_ch1_location4.json and its parts (.planes, .regions, .triggers, ...)
# Boxes are x, y, w, h in room coordinates over the plane's 1600 x 900
# picture; (x, y) is the top left corner. The HUD keeps the corners: top
# right up to y 320 from x 1270, the hint eye below it (x 1400 on, down to
# y 530), and 120 px squares in the other three.
#   python3 tools/level3_rooms.py
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
ROOMS = os.path.join(ROOT, "data", "rooms")
ART = os.path.join(ROOT, "art", "rooms", "Room1_4")
ROOM = "rm_ch1_location4"

UP, RIGHT, DOWN, LEFT = 90, 0, 270, 180
BACK = (600, 790, 400, 100, DOWN)  # the way back: the floor at the bottom

# Each plane: what it shows (for the picture), its walk regions
# (target, x, y, w, h, arrow direction), triggers (index, box, what),
# state pictures (index, box, what), hint markers (index, centre),
# diary pages (page, centre), pick-ups (entry, centre, rule).
PLANES = {
    1: {
        "what": "storage room where level 3 starts: steel door ahead with a code panel to its right, "
                "a wall box with a lever on the right wall, an empty picture frame on the left wall",
        "regions": [(2, 660, 240, 240, 400, UP), (4, 130, 300, 180, 380, LEFT),
                    (5, 1330, 530, 170, 240, RIGHT)],
        "parts": [(0, (520, 700, 140, 90), "the mirror lying on the floor"),
                  (1, (240, 150, 130, 320), "mirror hung in the far picture frame"),
                  (2, (1120, 400, 70, 110), "lever on the far wall box, up or down"),
                  (3, (930, 390, 50, 70), "lit code panel beside the door")],
        "pickups": [(0, (590, 745), None)],
    },
    2: {
        "what": "the steel door close: heavy door in the middle, the code panel on the wall to its right",
        "regions": [(1, *BACK), (3, 1060, 330, 150, 200, RIGHT), (6, 560, 160, 420, 560, UP)],
        "parts": [(0, (1085, 360, 100, 140), "lit code panel")],
    },
    3: {
        "what": "the keypad close: a metal panel with a small display and twelve keys in four rows of three",
        "regions": [(2, *BACK)],
        "keypad": {"display": (990, 215), "keys": [
            (k, 610 + 130 * ((k - 1) % 3), 300 + 120 * ((k - 1) // 3), 110, 100) for k in range(1, 13)]},
    },
    4: {
        "what": "left wall: a large empty portrait frame and beside it the wall box with the big lever",
        "regions": [(1, *BACK), (5, 1330, 530, 170, 240, RIGHT)],
        "parts": [(0, (360, 240, 300, 380), "the mirror in the frame"),
                  (1, (930, 330, 140, 260), "the lever, up or down")],
        "triggers": [(0, (340, 220, 340, 420), "picture frame"), (1, (900, 300, 200, 320), "lever")],
        "helpers": [(0, (510, 430)), (1, (1180, 700))],
        "notes": [(2, (1180, 700))],
    },
    5: {
        "what": "right wall: numbers scratched on the concrete, a crate; the door to the left",
        "regions": [(1, *BACK), (2, 150, 260, 220, 420, LEFT), (4, 1330, 530, 170, 240, RIGHT)],
        "triggers": [(0, (620, 260, 420, 220), "writing on the wall")],
    },
    6: {
        "what": "corridor behind the door: a painting on the left wall, the corridor leading on",
        "regions": [(2, *BACK), (7, 160, 160, 330, 420, LEFT), (11, 730, 290, 150, 260, UP)],
        "parts": [(0, (300, 375, 145, 430), "the painting's loose corner, and the floor under it"),
                  (1, (405, 205, 60, 280), "the small plate on the times")],
    },
    7: {
        "what": "the painting close: a dark landscape in a heavy frame, a column of times written beside it",
        "regions": [(6, *BACK), (11, 1330, 530, 170, 240, RIGHT)],
        "parts": [(0, (520, 420, 260, 190), "the loose piece of the painting"),
                  (1, (880, 250, 240, 380), "the plate laid over the times")],
        "triggers": [(0, (300, 180, 560, 480), "painting"), (1, (880, 230, 260, 420), "rest of the painting")],
    },
    8: {
        "what": "junction: a ladder against the wall, a doorway to the bath room, a passage on",
        "regions": [(11, *BACK), (12, 300, 250, 240, 420, LEFT), (13, 1060, 330, 200, 360, RIGHT)],
        "parts": [(0, (360, 600, 120, 60), "pipe piece seen by the ladder, far")],
        # Marker 1 stands by the far pipe piece but never shows.
        "helpers": [(0, (760, 560)), (1, (420, 630))],
        "pickups": [(1, (760, 560), None)],
    },
    9: {
        "what": "the long hall: a door to the side room, a nook on the left, the hall going on ahead",
        "regions": [(17, 1150, 330, 220, 400, RIGHT), (22, 180, 330, 200, 380, LEFT),
                    (26, 700, 250, 200, 300, UP)],
    },
    10: {
        "what": "the locked door close: an old door with a big keyhole",
        "regions": [(25, 600, 160, 400, 560, UP), (20, *BACK)],
    },
    11: {
        "cockroaches": [((400, 610, 900, 170), 0, 20, 0.3, 0.5)],
        "what": "the hall with the chest and the safe far away, a pipe on the wall, doors to all sides",
        "regions": [(6, *BACK), (13, 700, 330, 220, 260, UP), (8, 160, 320, 200, 380, LEFT),
                    (19, 1300, 530, 190, 240, RIGHT)],
        "parts": [(0, (190, 640, 100, 40), "the pipe piece, far"),
                  (1, (722, 527, 106, 48), "drawer open, far"),
                  (2, (855, 405, 70, 65), "safe open, far"),
                  (3, (750, 515, 40, 20), "drawer lock, far"),
                  (4, (700, 590, 40, 20), "picklock, far"),
                  (5, (870, 430, 20, 20), "key in the safe, far"),
                  (6, (980, 560, 50, 30), "a page, far")],
    },
    12: {
        # The reaction at the bath; its emitters lie around this point.
        "chemics": (700, 510),
        "what": "the bath room: an old enamel bath in the middle, its tap, a recipe pinned to the wall",
        "regions": [(8, *BACK)],
        "parts": [(0, (760, 575, 120, 50), "rusted key lying in the bath"),
                  (1, (1160, 250, 120, 150), "a page pinned near the recipe")],
        "triggers": [(0, (560, 500, 520, 200), "bath"), (1, (592, 132, 120, 140), "the bath's tap"),
                     (2, (1000, 220, 150, 200), "recipe")],
        "helpers": [(0, (820, 600)), (1, (300, 720))],
        "pickups": [(4, (300, 720), None), (7, (820, 600), (4, 20, 2, 2))],
    },
    13: {
        "what": "the chest with its drawer on the left and the wall safe on the right, middle distance",
        "regions": [(11, *BACK), (14, 300, 380, 360, 300, LEFT), (15, 960, 330, 300, 300, RIGHT)],
        "parts": [(0, (380, 470, 220, 90), "drawer closed"),
                  (1, (380, 470, 220, 110), "drawer open"),
                  (2, (1060, 290, 180, 200), "safe closed"),
                  (3, (1060, 290, 200, 200), "safe open"),
                  (4, (470, 490, 40, 40), "the drawer's ring lock, open")],
    },
    14: {
        "what": "the chest close with its drawer (open once the lock is off), a riddle sheet on top",
        "regions": [(13, *BACK), (15, 1330, 530, 170, 240, RIGHT)],
        "parts": [(0, (380, 400, 840, 380), "the drawer sliding open (animated)"),
                  (1, (660, 280, 140, 110), "the ring lock, open"),
                  (3, (640, 465, 320, 100), "the page lying in the drawer")],
        "triggers": [(1, (940, 260, 240, 140), "riddle sheet on the chest"),
                     (2, (600, 445, 400, 140), "page in the open drawer")],
        "helpers": [(0, (800, 515)), (1, (300, 700))],
        "pickups": [(5, (300, 700), None)],
    },
    15: {
        "what": "the wall safe close: round dial door; the chest's drawer seen below left",
        "regions": [(13, *BACK), (14, 120, 560, 220, 180, LEFT)],
        "parts": [(0, (560, 180, 480, 480), "the safe door opening (animated)"),
                  (1, (255, 750, 125, 50), "picklock seen from the safe, on the floor by the chest"),
                  (2, (380, 612, 90, 120), "the drawer lock seen from the safe")],
        "triggers": [(0, (600, 220, 400, 400), "safe")],
        "pickups": [(6, (763, 547), (4, 11, 1, 0))],
    },
    16: {
        "what": "a stairway going down to the washroom, two flights, the corridor behind",
        "regions": [(21, 560, 440, 240, 300, DOWN), (21, 900, 440, 240, 300, DOWN), (8, 600, 150, 400, 180, UP)],
    },
    17: {
        "cockroaches": [((400, 140, 560, 220), 1, 5, 0.7, 0.7)],
        "what": "a side room with a table; a page and a plate on the table, far; doors back and on",
        "regions": [(18, 620, 420, 360, 240, UP), (9, 150, 260, 200, 420, LEFT), (19, 1350, 535, 160, 235, RIGHT)],
        "parts": [(0, (700, 470, 60, 40), "the page on the table, far"),
                  (1, (840, 480, 60, 30), "the plate on the table, far")],
    },
    18: {
        "what": "the table close: a tin plate with windows cut in it, a diary page",
        "regions": [(17, *BACK)],
        "pickups": [(3, (960, 500), None)],
        "notes": [(3, (560, 480))],
    },
    19: {
        # Cockroaches: (area box, wall, proAng, scale far, scale near).
        "cockroaches": [((450, 180, 260, 420), 1, 22, 0.7, 1.1)],
        "what": "a narrow corridor with three ways: back, a stairway door, the corridor's end",
        "regions": [(11, *BACK), (16, 200, 300, 220, 380, LEFT), (20, 760, 260, 200, 300, UP)],
    },
    20: {
        "what": "the corridor's end: an old locked door ahead, a stairway door on the side",
        "regions": [(10, 640, 200, 320, 460, UP), (16, *BACK)],
    },
    21: {
        "cockroaches": [((160, 170, 320, 220), 1, 5, 0.7, 0.7)],
        "what": "the washroom: a water tank high up, a ladder spot, a tap on the wall",
        "regions": [(16, *BACK), (23, 980, 240, 280, 400, RIGHT)],
        "parts": [(0, (1040, 300, 120, 360), "the ladder against the tank"),
                  (1, (520, 420, 80, 80), "the tap, open or closed")],
    },
    22: {
        "what": "a nook with a bench and a diary page on it",
        "regions": [(9, *BACK)],
        "notes": [(5, (760, 520))],
    },
    23: {
        "what": "under the water tank: the broken pipe, the spot where a ladder can stand, a small tap",
        "regions": [(21, *BACK), (24, 820, 100, 260, 190, UP)],
        "parts": [(0, (860, 150, 200, 90), "the pipe, fitted"),
                  (1, (880, 260, 160, 520), "the ladder standing"),
                  (2, (420, 430, 80, 80), "the small tap, open or closed")],
        "triggers": [(0, (860, 300, 200, 400), "spot for the ladder")],
    },
    24: {
        "what": "up on the ladder: the pipe socket with a piece missing, the big main water tap",
        "regions": [(23, *BACK)],
        "parts": [(0, (480, 300, 260, 140), "the pipe piece, fitted"),
                  (1, (900, 250, 260, 260), "the main tap wheel, turning")],
        "triggers": [(0, (460, 280, 300, 180), "pipe socket"), (1, (880, 230, 300, 300), "main water tap")],
    },
    25: {
        "what": "pitch dark room behind the picked door; a faint door back to the hall",
        "regions": [(9, 1200, 330, 200, 380, RIGHT), (17, *BACK)],
        "triggers": [(0, (500, 200, 500, 400), "darkness")],
    },
    26: {
        "what": "the end of the hall: the last door far ahead, a figure's shadow",
        "regions": [(9, *BACK), (27, 680, 200, 240, 420, UP)],
    },
    27: {
        "what": "the last door close: heavy, old, a crack of light under it",
        "regions": [(9, *BACK)],
    },
    28: {
        "what": "the chest close with its drawer locked by a ring lock, a riddle sheet on top",
        "regions": [(13, *BACK), (15, 1380, 535, 140, 235, RIGHT)],
        "triggers": [(0, (700, 420, 200, 180), "lock of the chest"),
                     (1, (1000, 200, 260, 160), "riddle sheet on the chest")],
        "pickups": [(5, (300, 700), None)],
    },
}


def layer(n):
    return f"Plane_{n:02d}"


def picture(n):
    return ["render3_1", "render3_2"] if n == 3 else [f"render{n}"]


def inst(obj, x, y, n, fields=None, xs=1.0, ys=1.0):
    d = {"object": obj, "x": x, "y": y, "layer": layer(n)}
    if xs != 1.0:
        d["xscale"] = xs
    if ys != 1.0:
        d["yscale"] = ys
    if fields:
        d["fields"] = fields
    return d


def boxed(obj, box, n, fields):
    # A 2 x 2 tap area with its origin in the middle: the instance stands
    # at the box's centre.
    x, y, w, h = box
    f = {"mask_index": "spr_tap_area"}
    f.update(fields)
    return inst(obj, x + w / 2, y + h / 2, n, f, w / 2, h / 2)


def write(name, data):
    with open(os.path.join(ROOMS, name), "w", encoding="utf-8") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    layers = [{"name": "Instances", "depth": 0}]
    # Every plane's layer; the picture object shows only the current one.
    layers += [{"name": layer(n), "depth": 100} for n in range(1, 29)]
    layers.append({"name": "Background", "depth": 10000})
    write(ROOM + ".json", {
        "name": ROOM, "width": 1600, "height": 900, "layers": layers,
        "view": {"x": 0, "y": 0, "w": 1600, "h": 900, "port_w": 1600, "port_h": 900},
        "instances": [{"object": "obj_render", "x": 800, "y": 450, "layer": "Background"},
                      {"object": "obj_UI_inv", "x": 1490, "y": 110, "layer": "Instances"}],
        "creation": ROOM,
    })
    parts = {k: [] for k in ("regions", "triggers", "parts", "notes", "pickups", "keypad", "ambient")}
    for n, p in sorted(PLANES.items()):
        for (to, x, y, w, h, ang) in p.get("regions", []):
            parts["regions"].append(boxed("obj_walk_region", (x, y, w, h), n,
                                          {"goto_layer": to, "image_angle": ang}))
        for (k, box, _what) in p.get("triggers", []):
            parts["triggers"].append(boxed("obj_level_triggers", box, n, {"trigger_index": k}))
        for (k, box, _what) in p.get("parts", []):
            x, y, w, h = box
            parts["parts"].append(inst("obj_room_parts_render", x + w / 2, y + h / 2, n,
                                       {"part_index": k}))
        for (k, (x, y)) in p.get("helpers", []):
            parts["notes"].append(inst("obj_eye_helper", x, y, n, {"help_index": k}))
        for (k, (x, y)) in p.get("notes", []):
            parts["notes"].append(inst("obj_note_item", x, y, n, {"note_index": k}))
        for (k, (x, y), rule) in p.get("pickups", []):
            f = {"data_index": k}
            if rule:
                f.update(dict(zip(("conditionPart", "saveConditionNum", "saveConditionValue",
                                   "moreThenN"), rule)))
            parts["pickups"].append(inst("obj_inventory_item", x, y, n, f))
        if "chemics" in p:
            parts["ambient"].append(inst("o_chemicsAnim", *p["chemics"], n))
        for ((x, y, w, h), wall, ang, near_far_min, near_far_max) in p.get("cockroaches", []):
            # The instance's scale is the area: 64 px at scale 1.
            parts["ambient"].append(inst("o_tarakan", x + w / 2, y + h / 2, n, {
                "wall": wall, "proAng": ang, "tarakanDrawScaleMin": near_far_min,
                "tarakanDrawScaleMax": near_far_max}, w / 64, h / 64))
        if "keypad" in p:
            dx, dy = p["keypad"]["display"]
            parts["keypad"].append(inst("obj_pass_show", dx, dy, n))
            for (k, x, y, w, h) in p["keypad"]["keys"]:
                parts["keypad"].append(boxed("obj_pass_button", (x, y, w, h), n,
                                             {"button_code": k}))
    for key, items in parts.items():
        write(f"{ROOM}.{key}.json", {"instances": items})

    os.makedirs(ART, exist_ok=True)
    layout = {}
    for n, p in sorted(PLANES.items()):
        layout[str(n)] = {
            "what": p["what"],
            "pictures": picture(n),
            "regions": [{"to": r[0], "box": list(r[1:5]), "dir": r[5]} for r in p.get("regions", [])],
            "triggers": [{"index": k, "box": list(b), "what": w} for k, b, w in p.get("triggers", [])],
            "parts": [{"index": k, "box": list(b), "what": w} for k, b, w in p.get("parts", [])],
            "helpers": [{"index": k, "at": list(c)} for k, c in p.get("helpers", [])],
            "notes": [{"page": k, "at": list(c)} for k, c in p.get("notes", [])],
            "pickups": [{"entry": k, "at": list(c)} for k, c, _ in p.get("pickups", [])],
        }
        if "chemics" in p:
            layout[str(n)]["chemics"] = list(p["chemics"])
        if "cockroaches" in p:
            layout[str(n)]["cockroaches"] = [
                {"box": list(b), "wall": wl, "proAng": a, "scale": [lo, hi]}
                for b, wl, a, lo, hi in p["cockroaches"]]
        if "keypad" in p:
            layout[str(n)]["keypad"] = {
                "display": list(p["keypad"]["display"]),
                "keys": [{"code": k, "box": [x, y, w, h]} for k, x, y, w, h in p["keypad"]["keys"]]}
    with open(os.path.join(ART, "layout.json"), "w", encoding="utf-8") as f:
        json.dump(layout, f, indent=1, ensure_ascii=False)
        f.write("\n")


if __name__ == "__main__":
    main()
