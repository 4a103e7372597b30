/*
 * Runs the puzzles of the planes: tap spots change flags, pictures follow them, pages open and
 * close, and hint markers fade in and out. These objects hardly call each other; they meet in the
 * slots read with l3() and written with l3_set(), so what act() sets on a tap shows when choose()
 * next reads the slot. Pages also share c.note[0], which marks them as taken, and
 * c.clickable_layer, which reserves taps while one is read. Control runs back too: the drawer,
 * safe and water tap pictures move their slots on past 1 as they animate.
 */
#include "scenes/level3/story.h"

#include <cmath>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/app.h"
#include "platform/draw.h"
#include "platform/log.h"
#include "scenes/level3/travel_effect.h"
#include "text/txt.h"
#include "ui/diary.h"
#include "ui/items.h"
#include "ui/pickups.h"

namespace ond {

OND_OBJECT(obj_level_triggers, "");
OND_OBJECT(obj_room_parts_render, "");
OND_OBJECT(obj_note_item, "");
OND_OBJECT(obj_eye_helper, "");

namespace {

// Slot numbers for l3() and l3_set(). Most slots are 0 or 1, but kKeyInBath, kWater and kSafe go
// on to 2, and kDrawer runs from 0 to 3 with fractions between 1 and 2. Tests such as != 0 or > 0
// therefore mean "begun", not "finished".
enum : int {
  kPower = 0, kMirrorHung = 2, kMirrorTaken = 3, kPageTaken = 5, kPlateTaken = 6,
  kPieceFallen = 7, kPlateLaid = 8, kPipeTaken = 9, kDrawer = 10, kSafe = 11, kPipeFitted = 12,
  kLadder = 13, kLeverUsed = 14, kWater = 15, kPicklockTaken = 16, kRustyTaken = 17,
  kKeyInBath = 20, kReaction = 21, kFarPage = 23, kDrawerPage = 25, kLadderTaken = 26,
};
// Item numbers for item_used(), a separate numbering from the slots above: kPlate is the thing
// carried, kPlateLaid the flag that it was put down.
enum : int { kMirror = 50, kLadderItem = 51, kPlate = 53, kPipe = 54, kRustedKey = 56 };
// Put in c.clickable_layer while a page is read. A closing page resets that field only if it still
// holds this value, so a value set by something else stays.
constexpr int kReadingLayer = 322;
// The page's size, fully taken up, against its sheet's.
constexpr double kPageScale = 0.8;
constexpr int kCleanedKeyEntry = 7;
constexpr int kDrawerNote = 6;  // the page lying in the drawer
// Offset from the bath's tap to where the cleaned key appears when the reaction is started there.
// A key dropped into the bath afterwards uses the bath spot's own position instead.
constexpr double kCleanedKeyDx = 168, kCleanedKeyDy = 398;

bool eye() { return CTR().open_eyes == 1; }

void vapour_burst() {
  sfx_audio_play(71, 0.4);
  if (Instance* r = engine().instance_find("o_chemicsAnim")) r->user_event(1);
}

void place_cleaned_key(const Instance& at, double x, double y) {
  Instance* k = engine().instance_create(x, y, at.depth, "obj_inventory_item",
                                         {{"data_index", kCleanedKeyEntry}});
  if (k) k->layer = at.layer;
}

// A page that may be read next: its sheet decoded and its lines made
// ahead, a line a frame, not all in the frame it opens. The sheet is asked
// again now and then (asked: when, by the asker's clock now), as the
// picture budget may free it unseen.
void page_ahead(int note, int& asked, int now) {
  const int sheet = gfx::sprite_find("spr_note3");
  // Both callers start asked at -1000, so the first call may ask at once: 0 - (-1000) is over 60.
  // A request at 130 blocks the next until 190. While the sheet is ready asked stays put, so a
  // sheet freed much later is asked for again on the next call.
  if (sheet >= 0 && now - asked >= 60 && !gfx::sprite_ready(sheet, 0)) {
    gfx::sprite_prepare(sheet);
    asked = now;
  }
  Engine& e = engine();
  // Same centre and scale that draw() reaches when takingA and sc are 1. Keep the two in step, or
  // the lines are made ahead for another size than the one shown.
  prepare_page_writing(note, e.room_width() / 2.0, e.room_height() / 2.0, kPageScale, 1);
}

// The long texts of the riddle sheets and the recipe in a box of their own.
void long_text(int n, double downscale) { create_asker_kind(ask_message, ask_text(n), downscale); }

}  // namespace

// ---------------------------------------------------------------- shared

plane_bound::plane_bound() { expose("current_layer", &current_layer); }

// Needs layer to be set already. A subclass with its own create() must call this one, or set
// current_layer itself as the pages do; at -1 the object never counts as shown.
void plane_bound::create() { current_layer = plane_of_layer(layer); }

bool plane_bound::on_shown_plane() const {
  return current_layer >= 0 && CTR().current_plane == current_layer;
}

// ---------------------------------------------------------------- triggers

obj_level_triggers::obj_level_triggers() {
  expose("trigger_index", &trigger_index);
  expose("active", &active);
}

// step() goes by the value settled here, so a plane change between the two calls reaches this spot
// only in the next frame.
void obj_level_triggers::begin_step() { active = on_shown_plane() ? 1 : 0; }

void obj_level_triggers::step() {
  // Visible stays 1 for the input test; the tap spot draws nothing.
  visible = true;
  if (active == 1) ahead(current_layer);
  // As visible is forced on, active is what keeps the spots of the other planes from answering.
  if (active == 1 && l3_input(*this)) act(current_layer);
}

// What a tap here would open is made ready while the spot shows.
void obj_level_triggers::ahead(int plane) {
  const ctr& c = CTR();
  switch (plane * 10 + trigger_index) {
    case 150: if (l3(c, kSafe) == 0) screen_ahead("o_code"); break;
    case 280: if (l3(c, kDrawer) == 0) screen_ahead("o_lock"); break;
    case 142:  // from the unlocking on, while the drawer slides open
      if (l3(c, kDrawer) >= 1 - 1e-6 && l3(c, kDrawerPage) == 0)
        page_ahead(kDrawerNote, ahead_asked_, age_);
      break;
    default: break;
  }
  ++age_;
}

void obj_level_triggers::act(int plane) {
  ctr& c = CTR();
  const int k = trigger_index;
  // Plane 12 with spot 1 gives 121. The index has to stay within 0 to 9: spot 10 on plane 14 would
  // also give 150 and act as the safe. choose() and the hint markers build their keys the same
  // way.
  const int key = plane * 10 + k;
  switch (key) {
    case 40:  // picture frame
      // The eye is tested before the item here and at the pipe socket, so with the eye open
      // nothing is used up. The painting and the bath ask for the item first and take it either
      // way.
      if (eye()) {
        if (l3(c, kMirrorHung) == 0) create_asker(159);
      } else if (item_used(kMirror)) {
        l3_set(c, kMirrorHung, 1);
        item_used_delete();
        game_ini_save();
      } else {
        create_asker(l3(c, kMirrorHung) == 0 ? 157 : 158);
      }
      break;
    case 41:  // lever
      if (eye()) {
        create_asker(160);
      } else {
        l3_set(c, kPower, l3(c, kPower) == 0 ? 1 : 0);
        sfx_audio_play(61, 1);
        // Stays 1 once set, while kPower goes back and forth with each pull.
        if (l3(c, kLeverUsed) == 0) l3_set(c, kLeverUsed, 1);
        game_ini_save();
      }
      break;
    case 50: create_asker(eye() ? 161 : 139); break;  // writing on the wall
    case 70:  // painting
      // The first tap only drops the loose piece, even with the plate in hand; the plate can be
      // laid from the next tap on.
      if (l3(c, kPieceFallen) == 0) {
        l3_set(c, kPieceFallen, 1);
        sfx_audio_play(0, 1);
        game_ini_save();
      } else if (item_used(kPlate)) {
        item_used_delete();
        l3_set(c, kPlateLaid, 1);
        game_ini_save();
      } else if (l3(c, kPlateLaid) == 0) {
        create_asker(eye() ? 163 : 162);
      } else {
        create_asker(eye() ? 172 : 171);
      }
      break;
    case 71: create_asker(173); break;
    case 120:  // bath
      // The key and the reaction may come in either order, and whichever is second makes the
      // cleaned key. Key first: kKeyInBath becomes 1 and waits until the tap finds it and writes
      // 2. Reaction first: the key goes straight to 2 here.
      if (item_used(kRustedKey)) {
        item_used_delete();
        if (l3(c, kReaction) != 0) {
          vapour_burst();
          place_cleaned_key(*this, x, y);
          l3_set(c, kKeyInBath, 2);
        } else {
          l3_set(c, kKeyInBath, 1);
        }
        game_ini_save();
      } else if (eye()) {
        create_asker(165);
      } else if (l3(c, kKeyInBath) != 2) {
        create_asker(148);
      }
      break;
    case 121:  // the bath's tap
      // Any water value but 0 will do, so the main tap need not have finished turning. The
      // kReaction test lets the reaction start only once, which also keeps a second cleaned key
      // from being made here.
      if (l3(c, kWater) != 0 && l3(c, kReaction) == 0) {
        sfx_audio_play(57, 1);
        l3_set(c, kReaction, 1);
        if (Instance* r = engine().instance_find("o_chemicsAnim")) r->set_field("active", 1);
        if (l3(c, kKeyInBath) == 1) {
          l3_set(c, kKeyInBath, 2);
          vapour_burst();
          place_cleaned_key(*this, x + kCleanedKeyDx, y + kCleanedKeyDy);
        }
        game_ini_save();
      } else {
        // Reached both before the water runs and after the reaction is done, so the same texts
        // serve both.
        create_asker(eye() ? 166 : 147);
      }
      break;
    case 122: long_text(154, 0.8); break;  // recipe
    case 141: long_text(153, 1); break;    // riddle sheet
    case 281: long_text(153, 1); break;
    case 142:  // page in the open drawer
      // Reading is possible as soon as the drawer starts to slide, not only when it is fully open
      // at 3. The small margin absorbs rounding from the fractional steps that lead up to 2.
      if (l3(c, kDrawer) >= 2 - 1e-6) {
        l3_set(c, kDrawerPage, 1);
        c.note[0][kDrawerNote] = 1;
        Instance* page =
            engine().instance_create(x, y, -100, "obj_note_item", {{"note_index", kDrawerNote}});
        if (page) {
          page->layer = layer;
          // The cast rests on the object name given to instance_create() just above; change both
          // together. The page is put straight into its reading state, skipping the one in which
          // it lies waiting for a tap.
          auto* n = static_cast<obj_note_item*>(page);
          n->taked = 1;
          n->takingA = 0.01;
          // Set only when the page exists, since it is the page that gives the taps back on
          // closing. Without one, nothing here would reset the field.
          c.clickable_layer = kReadingLayer;
          sfx_audio_play(7, 1);
        }
        settings_ini_save();
        game_ini_save();
      }
      break;
    case 150:  // safe
      if (l3(c, kSafe) == 0) {
        if (eye()) {
          create_asker(167);
        } else {
          engine().instance_create(engine().room_width() / 2.0, engine().room_height() / 2.0, -100,
                                   "o_code", {{"layCode", layer}});
        }
      }
      break;
    case 230:  // spot for the ladder
      if (item_used(kLadderItem)) {
        item_used_delete();
        l3_set(c, kLadder, 1);
        sfx_audio_play(9, 1);
        game_ini_save();
      }
      break;
    case 240:  // pipe socket
      if (eye()) {
        create_asker(170);
      } else if (item_used(kPipe)) {
        item_used_delete();
        l3_set(c, kPipeFitted, 1);
        sfx_audio_play(3, 1);
        game_ini_save();
      } else if (l3(c, kPipeFitted) == 0) {
        create_asker(174);
      }
      break;
    case 241:  // main water tap
      if (l3(c, kPipeFitted) != 0) {
        if (l3(c, kWater) == 0) {
          // 1 means the tap is turning. Picture 241 in choose() does the turning and writes 2 at
          // the end.
          l3_set(c, kWater, 1);
          sfx_audio_play(44, 1);
          sfx_audio_playLoop(69, 1);
          game_ini_save();
        }
      } else {
        create_asker(eye() ? 170 : 143);
      }
      break;
    case 250: create_asker(141); break;  // darkness
    case 280:  // lock of the chest
      if (l3(c, kDrawer) == 0)
        engine().instance_create(engine().room_width() / 2.0, engine().room_height() / 2.0, -100,
                                 "o_lock");
      break;
    default: break;
  }
}

// ---------------------------------------------------------------- parts

obj_room_parts_render::obj_room_parts_render() {
  visible = false;
  image_speed = 0;
  expose("part_index", &part_index);
  expose("drawme", &drawme);
}

void obj_room_parts_render::create() {
  plane_bound::create();
  visible = false;
  image_speed = 0;
}

// Runs on every step because some parts swap names with a flag, such as the lever between up and
// down.
void obj_room_parts_render::set_picture(const char* name) {
  const int spr = gfx::sprite_find(name);
  if (spr != sprite_index) {
    sprite_index = spr;
    if (spr < 0) log_once(std::string("l3part_") + name, std::string("level 3: no picture ") + name);
  }
}

void obj_room_parts_render::step() {
  choose(current_layer);
  // choose() may have destroyed this object, as it does with the rusted key once that is cleaned;
  // nothing may be set on it after that.
  if (!alive()) return;
  visible = on_shown_plane() && drawme == 1;
}

void obj_room_parts_render::choose(int plane) {
  const ctr& c = CTR();
  // The picture is set even when it is not to be drawn, so sprite_index matches the part whatever
  // the flag says.
  auto show = [&](const char* name, bool when) {
    set_picture(name);
    drawme = when ? 1 : 0;
  };
  switch (plane * 10 + part_index) {
    case 10: show("spr_loc4_zerkalo_mainview", l3(c, kMirrorTaken) == 0); break;
    case 11: show("spr_loc4_zerkalo_done", l3(c, kMirrorHung) == 1); break;
    case 12: show(l3(c, kPower) == 0 ? "spr_loc4_mw_lever_up" : "spr_loc4_mw_lever_down", true); break;
    case 13: show("spr_loc4_mw_codepass", l3(c, kPower) == 1); break;
    case 20: show("spr_loc4_second_codepass", l3(c, kPower) == 1); break;
    case 40: show("spr_loc4_zerkalo_in", l3(c, kMirrorHung) == 1); break;
    case 41: show(l3(c, kPower) == 0 ? "spr_loc4_lever_up" : "spr_loc4_lever_down", true); break;
    case 60: show("spr_loc4_kusok_kartiny", l3(c, kPieceFallen) == 0); break;
    case 61: show("spr_loc4_plastina_small", l3(c, kPlateLaid) != 0); break;
    case 70: show("spr_loc4_kusok_kartiny_big", l3(c, kPieceFallen) == 0); break;
    case 71: show("spr_loc4_plastina_big", l3(c, kPlateLaid) != 0); break;
    case 80: show("spr_loc4_lestnica_truba", l3(c, kPipeTaken) == 0); break;
    case 110: show("spr_loc4_truba_osnovnoy", l3(c, kPipeTaken) == 0); break;
    case 111: show("spr_loc4_yaschik_otkrytFar", l3(c, kDrawer) > 0); break;
    case 112: show("spr_loc4_seyf_openedFar", l3(c, kSafe) > 0); break;
    case 113: show("spr_loc4_yaschik_lockFar", l3(c, kDrawer) > 0); break;
    case 114: show("spr_loc4_lockPickFar", l3(c, kPicklockTaken) == 0); break;
    case 115: show("spr_loc4_keyInSeifFar", l3(c, kSafe) > 0 && l3(c, kRustyTaken) == 0); break;
    case 116: show("spr_loc4_note4_farAway", l3(c, kFarPage) == 0); break;
    case 120:
      // The rusted key has no further use at 2, so the part goes for good. choose() runs on hidden
      // planes too, so this does not wait for the bath to be shown.
      if (l3(c, kKeyInBath) == 2) {
        engine().instance_destroy(this);
        return;
      }
      show("spr_loc4_chemKeyRust", l3(c, kKeyInBath) == 1);
      break;
    case 121: show("spr_loc4_note4", true); break;
    case 130: show("spr_loc4_yaschik_zakryt", l3(c, kDrawer) == 0); break;
    case 131: show("spr_loc4_yaschik_otkryt", l3(c, kDrawer) != 0); break;
    case 132: show("spr_loc4_seyf_closed", l3(c, kSafe) == 0); break;
    case 133: show("spr_loc4_seyf_opened", l3(c, kSafe) != 0); break;
    case 134: show("spr_loc4_yaschik_lockSoFar", l3(c, kDrawer) > 0); break;
    case 140:
      // show() has to come first: animate_drawer() takes its frame count from the sprite_index set
      // there. The safe below depends on the same order.
      show("spr_loc4_yaschik_closed_anim1", true);
      depth = -2;
      animate_drawer();
      break;
    case 141: show("spr_loc4_yaschik_lockNear", l3(c, kDrawer) > 0); break;
    case 143: show("spr_note_decor6", l3(c, kDrawerPage) == 0); break;
    case 150:
      show("spr_loc4_seyf_anim1", true);
      animate_safe();
      break;
    case 151: show("spr_loc4_lockPickFromSeif", l3(c, kPicklockTaken) == 0); break;
    case 152: show("spr_loc4_yaschik_lockFromSeif", l3(c, kDrawer) > 0); break;
    case 170: show("spr_loc4_zapiskaFar", l3(c, kPageTaken) == 0); break;
    case 171: show("spr_loc4_plastinaFar", l3(c, kPlateTaken) == 0); break;
    case 210: show("spr_loc4_lestnica_bathroom2", l3(c, kLadder) != 0); break;
    case 211:
      show(l3(c, kWater) != 0 ? "spr_loc4_BathroomCranOpen1" : "spr_loc4_BathroomCranClosed1", true);
      break;
    case 230: show("spr_loc4_truba_rakurs_2", l3(c, kPipeFitted) != 0); break;
    case 231: show("spr_loc4_lestnica_bathroom1", l3(c, kLadder) != 0); break;
    case 232:
      show(l3(c, kWater) != 0 ? "spr_loc4_BathroomCranOpen2" : "spr_loc4_BathroomCranClosed2", true);
      break;
    case 240: show("spr_loc4_truba_rakurs_1", l3(c, kPipeFitted) != 0); break;
    case 241: {
      show("spr_loc4_BathroomCran", true);
      ctr& w = CTR();
      // The handle turns from its present angle to 90 and only then writes 2 and saves. From 0,
      // with w.c at 1, that takes 60 steps of 1.5 degrees. It goes on while another plane is
      // shown.
      if (l3(w, kWater) == 1) {
        if (image_angle < 90) image_angle = std::min(90.0, image_angle + 1.5 * w.c);
        if (image_angle >= 90 - 1e-9) {
          l3_set(w, kWater, 2);
          game_ini_save();
        }
      } else if (l3(w, kWater) == 2) {
        // With the slot already at 2 the handle is put at its end angle at once, without turning
        // again.
        image_angle = 90;
      }
      break;
    }
    default: drawme = 0; break;
  }
}

// A maker's shortcut: with --debug a right press opens the lock without its
// puzzle; it never closes an open one.
static void debug_open(ctr& c, const Instance& self, int slot) {
  // visible still holds the previous step's result here, since step() sets it after choose(). It
  // keeps a right press from opening something on a plane that is not shown.
  if (options().debug && self.visible && engine().mouse_right_pressed() && l3(c, slot) == 0)
    l3_set(c, slot, 1);
}

void obj_room_parts_render::animate_drawer() {
  ctr& c = CTR();
  debug_open(c, *this, kDrawer);
  const int frames = sprite_index >= 0 ? gfx::sprite_info(sprite_index).frames : 1;
  const double v = l3(c, kDrawer);
  // A short wait between unlocking and sliding: with c.c at 1 the value climbs 1, 1.1, 1.2 and so
  // on for ten steps. The cap matters, as the slide starts only at 2: 1.95 + 0.1 must become 2,
  // not 2.05, which would match no branch but the last.
  if (v >= 1 - 1e-6 && v < 2 - 1e-6) {
    l3_set(c, kDrawer, std::min(2.0, v + 0.1 * c.c));
    image_speed = 0;
  } else if (std::fabs(v - 2) < 1e-6) {
    // A speed of 0 marks the first step of the slide, so the sound plays once and not on each
    // frame.
    if (image_speed == 0) {
      sfx_audio_play(22, 1);
      image_speed = 0.5;
    }
    // Holds the last frame before the animation can wrap round, then records 3, which the branch
    // below shows as open without replaying.
    if (image_index >= frames - 1) {
      image_index = frames - 1;
      image_speed = 0;
      l3_set(c, kDrawer, 3);
      game_ini_save();
    }
  } else if (v >= 3 - 1e-6) {
    image_speed = 0;
    image_index = frames - 1;
  } else {
    image_speed = 0;
  }
}

void obj_room_parts_render::animate_safe() {
  ctr& c = CTR();
  debug_open(c, *this, kSafe);
  const int frames = sprite_index >= 0 ? gfx::sprite_info(sprite_index).frames : 1;
  const double v = l3(c, kSafe);
  // Unlike the drawer, the safe has no wait: it starts to open at 1 and is done at 2. A save that
  // holds 1 plays the opening again.
  if (std::fabs(v - 1) < 1e-6) {
    image_speed = 0.5;
    if (image_index >= frames - 1) {
      image_index = frames - 1;
      image_speed = 0;
      l3_set(c, kSafe, 2);
    }
  } else if (v >= 2 - 1e-6) {
    image_speed = 0;
    image_index = frames - 1;
  } else {
    image_speed = 0;
  }
}

// ---------------------------------------------------------------- pages

obj_note_item::obj_note_item() {
  visible = false;
  expose("note_index", &note_index);
  expose("taked", &taked);
  expose("takingA", &takingA);
  expose("sc", &sc);
}

void obj_note_item::create() {
  // The plane is read a frame late: a creator moves a new page onto its
  // layer right after making it.
  current_layer = -1;
  visible = false;
}

void obj_note_item::step() {
  ++age;
  // By the first step the creator has set layer and note_index, on which the plane and the picture
  // depend.
  if (age == 1) {
    current_layer = plane_of_layer(layer);
    depth = -100;
    const std::string name = "spr_note_decor" + std::to_string(note_index);
    sprite_index = gfx::sprite_find(name);
    if (sprite_index < 0)
      log_error("Error: Note " + std::to_string(note_index) + " sprite doesn't exist.");
  }
  if (age < 1) return;
  // Has to be up to date before l3_input() below, which tests this object.
  visible = on_shown_plane();
  ctr& c = CTR();
  Engine& e = engine();
  if (taked == 0) {
    opened_this_frame_ = false;
    // Guards the index into c.note[0]: only 0 to 7 are looked up, and for a page numbered 8 unread
    // is false without the array being touched.
    const bool known = note_index >= 0 && note_index < 8;
    const bool unread = known && c.note[0][static_cast<size_t>(note_index)] == 0;
    if (visible && unread) page_ahead(note_index, sheet_asked_, age);
    if (known && l3_input(*this) && unread) {
      c.note[0][static_cast<size_t>(note_index)] = 1;
      // Page 3 also has a small picture on plane 17, which this flag hides.
      if (note_index == 3) l3_set(c, kPageTaken, 1);
      settings_ini_save();
      game_ini_save();
      sfx_audio_play(7, 1);
      taked = 1;
      takingA = 0.01;
      c.clickable_layer = kReadingLayer;
      opened_this_frame_ = true;
    }
  } else if (taked == 1) {
    // Fast at first, then easing: 0.01, 0.04, 0.105, 0.206 and on, with the snap to 1 at the 24th
    // step. The start has to be above 0, because 0 to any positive power stays 0 and the page
    // would never grow.
    if (takingA < 1) takingA = std::min(1.0, std::pow(takingA, 0.7));
    if (takingA > 0.999) takingA = 1;
    sc = scaleMin + (1 - scaleMin) * takingA;
    // Skips the release test for one step after a page is picked up, so the tap that opened it
    // cannot close it as well.
    const bool fresh = opened_this_frame_;
    opened_this_frame_ = false;
    // Only the sideways distance counts: in a room 1600 wide, a release left of 400 or right of
    // 1200 closes the page, even while it is still growing.
    if (!fresh && e.mouse_released() && std::fabs(e.mouse_x() - e.room_width() / 2.0) > 400) {
      taked = 2;
      if (c.clickable_layer == kReadingLayer) c.clickable_layer = 0;
    }
  } else {
    // Keeps 0.7 of the value each step, so from 1 it falls below 0.01 at the 13th and the page is
    // destroyed. Taps were given back when closing began, not at this end.
    takingA += (0 - takingA) * 0.3;
    sc = scaleMin + (1 - scaleMin) * takingA;
    if (takingA < 0.01) e.instance_destroy(this);
  }
}

void obj_note_item::draw() {
  if (!visible) return;
  if (taked == 0) {
    if (sprite_index >= 0) draw_self();
    return;
  }
  Engine& e = engine();
  gfx::draw_rectangle_colour(0, 0, e.room_width(), e.room_height(), gfx::c_black, takingA, false);
  // Slides from where the page lay to the middle of the room and back on closing: with x at 200 in
  // a room 1600 wide, takingA 0.5 gives 500.
  const double X = x + (e.room_width() / 2.0 - x) * takingA;
  const double Y = y + (e.room_height() / 2.0 - y) * takingA;
  // sc grows from scaleMin to 1, so s ends at 0.8 and the sheet is then drawn from 240 left of and
  // 320 above the centre.
  const double s = sc * kPageScale;
  const double sheet_alpha = taked == 1 ? 1 : takingA;
  const int sheet = gfx::sprite_find("spr_note3");
  if (sheet >= 0)
    gfx::draw_sprite_ext(sheet, 0, X - 300 * s, Y - 400 * s, s, s, 0, gfx::c_white, sheet_alpha);
  // The writing stays fully opaque; only the sheet fades as the page closes.
  draw_page_writing(note_index, X, Y, s, sc, 1, sheet_alpha);
}

// ---------------------------------------------------------------- markers

obj_eye_helper::obj_eye_helper() {
  depth = -10;
  image_alpha = 0;
  expose("help_index", &help_index);
  expose("show_help", &show_help);
}

void obj_eye_helper::create() {
  plane_bound::create();
  depth = -10;
  image_alpha = 0;
  sprite_index = gfx::sprite_find("spr_room1_helpPoint");
}

void obj_eye_helper::step() {
  const ctr& c = CTR();
  const bool on = c.open_eyes == 1;
  bool show = on;
  switch (current_layer * 10 + help_index) {
    case 40: case 120: case 140: break;
    case 41: show = on && c.note[0][2] == 0; break;
    case 80: show = on && l3(c, kLadderTaken) == 0; break;
    case 121: show = on && l3(c, kPipeTaken) == 0; break;
    case 141: show = on && l3(c, kPicklockTaken) == 0; break;
    // Planes 4, 8, 12 and 14 show only the markers listed above; on the other planes each marker
    // follows the open eye alone.
    default:
      if (current_layer == 4 || current_layer == 8 || current_layer == 12 || current_layer == 14)
        show = false;
      break;
  }
  show_help = show ? 1 : 0;
  // Closes a tenth of the gap each step: 0.1, 0.19, 0.271 on the way in. The marker fades by
  // alpha, while visible depends on the plane alone, so it can still fade out after the eye
  // closes.
  image_alpha += ((show ? 1.0 : 0.0) - image_alpha) * 0.1;
  // Pulses between 0.57 and 0.63, one round in about 2.5 seconds of clock time.
  const double s = 0.6 + 0.03 * std::sin(engine().current_time_ms() / 400.0);
  image_xscale = image_yscale = s;
  visible = on_shown_plane();
}

}  // namespace ond
