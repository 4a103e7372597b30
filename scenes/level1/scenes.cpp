/*
 * Turns taps in level 1 into remarks, item uses, flag changes and room travel. The level's flags
 * are the shared state: tap handlers test and set them, while the pictures and hint markers read
 * them every step and follow without being told. Tap handlers first check that no overlay owns
 * input, and several then give a hint instead of acting when hint mode is on. Where an item is
 * used up, it is removed and its flag set before the save, so that both reach the file together.
 */
#include "scenes/level1/scenes.h"

#include <cmath>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "scenes/back.h"
#include "ui/items.h"

namespace ond {

OND_OBJECT(obj_room2_dialog1, "");
OND_OBJECT(obj_room2_dialog2, "");
OND_OBJECT(obj_room2_dialog3, "");
OND_OBJECT(obj_room2_dialog4, "");
OND_OBJECT(obj_room2_dialog5, "");
OND_OBJECT(obj_room2_dialog6, "");
OND_OBJECT(obj_room2_dialog7, "");
OND_OBJECT(obj_room2_dialog8, "");
OND_OBJECT(obj_room2_dialog9, "");
OND_OBJECT(obj_room2_dialog10, "");
OND_OBJECT(obj_room2_dialog11, "");
OND_OBJECT(obj_room2_dialog12, "");
OND_OBJECT(obj_room2_render5_p1, "");
OND_OBJECT(obj_room2_render6_p1, "");
OND_OBJECT(obj_room2_render9_p1, "");
OND_OBJECT(obj_room2_render10_p1, "");
OND_OBJECT(obj_room2_helpPoint1, "");
OND_OBJECT(obj_room2_helpPoint2, "");
OND_OBJECT(obj_room2_helpPoint3, "");

namespace {

// Flags of level 1.
constexpr int kLights = 0;
constexpr int kTerminal = 1;
constexpr int kBattery = 3;
constexpr int kCabinet = 6;
constexpr int kBox = 7;
constexpr int kRopeWon = 8;
constexpr int kLift = 9;
constexpr int kArrived = 12;
constexpr int kSymbolsDoor = 13;
constexpr int kScrewdriverTaken = 17;
constexpr int kMagnetTaken = 18;

// Items.
constexpr int kBatteryItem = 29;
constexpr int kOldKey = 31;
constexpr int kOldKeySprite = 82;
constexpr int kLiftKey = 32;
constexpr int kMagnetRope = 33;
constexpr int kPaper = 37;

// Rooms.
constexpr int kHoopsRoom = 65;
constexpr int kCabinetPadRoom = 66;
constexpr int kSudokuRoom = 67;
constexpr int kRopeRoom = 21;

// The padlock's hasp from the box's centre, in the room picture.
constexpr double kPadlockDx = 0, kPadlockDy = -50;

}  // namespace

namespace level1 {

double flag(int i) { return condition_flag(1, i); }
void set_flag(int i, double v) { set_condition_flag(1, i, v); }

// Without a controller this is false, so callers take their plain path.
bool hint_mode() {
  const ctr* c = CTR_or_null();
  return c && c->open_eyes == 1;
}

}  // namespace level1

using level0b::scene_input;
using level1::flag;
using level1::hint_mode;
using level1::set_flag;

// ---------------------------------------------------------------- remarks

level1_remark::level1_remark(int plain, int hint) : plain_(plain), hint_(hint) {}

// A negative number means silence. A remark built with plain -1, such as the painted circle,
// therefore answers only in hint mode.
void level1_remark::mouse_released() {
  if (!scene_input()) return;
  const int n = hint_mode() ? hint_text() : plain_;
  if (n >= 0) create_asker(n);
}

// Returning -1 makes mouse_released stay silent in hint mode; the plain remark 64 does not depend
// on this flag.
int obj_room2_dialog7::hint_text() const { return flag(kSymbolsDoor) == 1 ? hint_ : -1; }

// ---------------------------------------------------------------- the locked box

obj_room2_dialog2::obj_room2_dialog2() {
  picture = "spr_l1_padlock_open";
  hit_w = 360;
  hit_h = 290;
}

// The flag goes from 0 to 1 by key or knife, and only the key is used up. Both branches return, so
// the tap that opens the box does not also travel; that takes a second tap. In hint mode neither
// happens.
void obj_room2_dialog2::mouse_released() {
  if (!scene_input()) return;
  if (hint_mode()) {
    create_asker(82);
    return;
  }
  if (flag(kBox) == 0) {
    if (item_used(kOldKey)) {
      item_used_delete();
      set_flag(kBox, 1);
      game_ini_save();
      create_asker(50);
      return;
    }
    if (item_used(kKnifeItem)) {
      // The blade forces the hasp; the knife stays in hand.
      set_flag(kBox, 1);
      game_ini_save();
      create_asker(65);
      return;
    }
    create_asker(49);
  }
  // Tests for exactly 1: after remark 49 the flag is still 0 and nothing more happens, and a value
  // above 1 ends the travel while draw still shows the open padlock.
  if (flag(kBox) == 1) room_travel(kSudokuRoom);
}

// Replaces the base draw, which would show the picture at (x, y) whatever the flag. A box at (400,
// 300) gets its padlock at (400, 250).
void obj_room2_dialog2::draw() {
  // The padlock hangs open over the shut one once the box is opened.
  if (flag(kBox) >= 1 && picture_sprite_ >= 0)
    gfx::draw_sprite_ext(picture_sprite_, 0, x + kPadlockDx, y + kPadlockDy, 1, 1, 0, gfx::c_white, 1);
}

// ---------------------------------------------------------------- the drain

obj_room2_dialog3::obj_room2_dialog3() {
  hit_w = 400;
  hit_h = 150;
}

void obj_room2_dialog3::mouse_released() {
  if (!scene_input() || flag(kRopeWon) != 0) return;
  // The rope stays in the inventory: each try starts from the grate.
  if (item_used(kMagnetRope))
    room_travel(kRopeRoom);
  else
    create_asker(51);
}

// ---------------------------------------------------------------- the lift's lock

obj_room2_dialog4::obj_room2_dialog4() {
  hit_w = 80;
  hit_h = 80;
}

void obj_room2_dialog4::mouse_released() {
  if (!scene_input() || flag(kLift) != 0) return;
  if (item_used(kLiftKey)) {
    item_used_delete();
    set_flag(kLift, 1);
    game_ini_save();
    sfx_audio_play(49, 1);
    create_asker(54);
    return;
  }
  create_asker(55);
}

// ---------------------------------------------------------------- arrival

void obj_room2_dialog5::step() {
  // Waits for a controller, since the remark needs one. The flag is set before the remark opens,
  // so the next step returns here instead of opening it again.
  if (flag(kArrived) != 0 || !CTR_or_null()) return;
  set_flag(kArrived, 1);
  create_asker(62);
}

// ---------------------------------------------------------------- the lamp

obj_room2_dialog12::obj_room2_dialog12() {
  hit_w = 150;
  hit_h = 160;
}

void obj_room2_dialog12::mouse_released() {
  // Any other tap on the lamp is silent. The paper is not removed, so it can be read again.
  if (!scene_input() || !item_used(kPaper)) return;
  create_asker(95);
  CTR().note[0][1] = 1;
  settings_ini_save();
}

// ---------------------------------------------------------------- the battery box

obj_room2_render5_p1::obj_room2_render5_p1() {
  hit_w = 640;
  hit_h = 500;
}

// Hints and remarks belong to the empty box only. Once the flag is 1 a tap travels even in hint
// mode.
void obj_room2_render5_p1::mouse_pressed() {
  if (flag(kBattery) == 0 && scene_input()) {
    if (hint_mode()) {
      create_asker(84);
    } else if (item_used(kBatteryItem)) {
      item_used_delete();
      set_flag(kBattery, 1);
      game_ini_save();
      create_asker(47);
      if (obj_back* b = engine().find<obj_back>()) b->reload();
      // Without this return the flag just set would pass the test below and the same tap would
      // leave the room.
      return;
    } else {
      create_asker(48);
    }
  }
  if (flag(kBattery) == 1 && scene_input()) room_travel(kHoopsRoom);
}

// ---------------------------------------------------------------- the cabinet

obj_room2_render6_p1::obj_room2_render6_p1() {
  hit_w = 380;
  hit_h = 560;
}

// The cabinet flag picks the answer: 0 leads to the pad, 1 starts the opening film, 2 hands over
// the key and moves the flag to 3, after which taps do nothing. Starting the film does not change
// the flag here.
void obj_room2_render6_p1::mouse_pressed() {
  if (!scene_input()) return;
  const double state = flag(kCabinet);
  if (state == 0) {
    room_travel(kCabinetPadRoom);
  } else if (state == 1) {
    if (Instance* film = engine().instance_find("obj_fullAnimation3")) film->set_field("action", 1);
    sfx_audio_play(2, 1);
  } else if (state == 2) {
    // The key stays on its hook until there is a cell for it.
    if (!item_row_has_room(inv_row_small)) return;
    set_flag(kCabinet, 3);
    item_add(kOldKey, inv_row_small, kOldKeySprite, hipe_small);
  }
}

// ---------------------------------------------------------------- flag pictures

level1_flag_picture::level1_flag_picture(int flag) : flag_(flag) { hit_w = hit_h = 0; }

void level1_flag_picture::create() {
  level0b_spot::create();
  depth = -5;
  // Sets visible at once, so the picture does not wait for its first step to match the flag.
  step();
}

// The test is 1 or more because the cabinet flag goes on to 2 and 3 and its picture must stay.
void level1_flag_picture::step() { visible = flag(flag_) >= 1; }

obj_room2_render9_p1::obj_room2_render9_p1() : level1_flag_picture(kCabinet) {
  picture = "spr_l1_cabinet_pad_open";
}

obj_room2_render10_p1::obj_room2_render10_p1() : level1_flag_picture(kLift) {
  picture = "spr_l1_lift_key_in";
}

// ---------------------------------------------------------------- hint markers

level1_help_point::level1_help_point() { expose("alpha", &alpha); }

void level1_help_point::create() {
  depth = -10;
  alpha = 0;
}

void level1_help_point::step() {
  // Closes a tenth of the gap each step when the factor is 1: from 0 to 0.1, then 0.19. A marker
  // inactive since its creation keeps alpha 0 and is not drawn.
  if (active()) alpha += ((hint_mode() ? 1.0 : 0.0) - alpha) * 0.1 * CTR().c;
  image_xscale = image_yscale = 0.6 + 0.03 * std::sin(engine().current_time_ms() / 400);
}

void level1_help_point::draw() {
  // The easing only approaches 0, so a small cut-off ends the drawing.
  if (alpha <= 0.003) return;
  const int spr = gfx::sprite_find("spr_UI_eye_point");
  if (spr >= 0) gfx::draw_sprite_ext(spr, 0, x, y, image_xscale, image_yscale, 0, gfx::c_white, alpha);
}

bool obj_room2_helpPoint1::active() const { return flag(kLights) == 1; }

// One class serves two rooms, and the room's name decides which item's flag counts. In another
// room the marker stays inactive.
bool obj_room2_helpPoint2::active() const {
  const std::string& room = engine().room_name();
  if (room == "rm_ch2_8") return flag(kScrewdriverTaken) == 0;
  if (room == "rm_ch2_5") return flag(kMagnetTaken) == 0;
  return false;
}

bool obj_room2_helpPoint3::active() const { return flag(kTerminal) == 1; }

}  // namespace ond
