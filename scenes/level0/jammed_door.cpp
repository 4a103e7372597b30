#include "scenes/level0/jammed_door.h"

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "ui/items.h"

namespace ond {

OND_OBJECT(obj_room1_render2_p3, "");
OND_OBJECT(obj_room1_render2_p4, "");
OND_OBJECT(obj_room1_render2p5, "");
OND_OBJECT(obj_room1_render9p1, "");

using namespace level0a;

namespace {
// Flag 13: 0 closed, 1 key or grease, 2 both (the door opens), 3 crowbar
// taken, 4 planks pried, 5 planks off.
constexpr int kFlag = 13;
constexpr int kKey = 22, kPickaxe = 15, kGrease = 10, kScrewdriver = 11;
constexpr int kCrowbar = 23, kCrowbarSprite = 80;
constexpr int kSqueal = 44, kPrySound = 5, kPlanksOffSound = 18;
constexpr int kClosed = 14, kNeedsGrease = 15, kKeyFits = 16, kPickaxeBroke = 38,
              kGreased = 67, kNotThisWay = 91, kPlanksStrong = 18, kPlanksDone = 19;
constexpr int kPassageRoom = 45;

int door_flag() { return static_cast<int>(flag(kFlag)); }
}  // namespace

// ---------------------------------------------------------------- the door

obj_room1_render2_p3::obj_room1_render2_p3() { expose("audio_play", &audio_play); }

void obj_room1_render2_p3::create() {
  checked = 0;
  audio_play = 0;
  seen_flag_ = -1;
  anim_sprite_ = gfx::sprite_find("spr_room1_render2_p3");
  empty_sprite_ = gfx::sprite_find("spr_room1_renrer_2p3_2");
  sprite_index = anim_sprite_;
}

void obj_room1_render2_p3::begin_step() {
  depth = -1;
  // Once the crowbar is out the door can only be the emptied one, whatever
  // the room file says.
  if (read_state() && checked == st_open && door_flag() >= 3) checked = st_emptied;
  // Both applied: the door swings open once on this entry (when first seen,
  // or in the frame the flag becomes 2), and is left open at its last frame.
  const int f = door_flag();
  if (f == 2 && seen_flag_ != 2) {
    set_state(st_running);
    start_animation();
    if (audio_play == 0) {
      sfx_audio_play(kSqueal, 1);
      audio_play = 1;
    }
  }
  seen_flag_ = f;
  animate();
}

bool obj_room1_render2_p3::may_start_soon() const { return door_flag() >= 1; }

void obj_room1_render2_p3::mouse_released() {
  if (!tap_allowed(true)) return;
  const bool shut = checked == st_unread || checked == st_untouched;
  const int f = door_flag();
  if (f == 0) {
    if (item_used(kKey) && shut) {
      item_used_delete();
      set_flag(kFlag, 1);
      create_asker(kKeyFits);
      game_ini_save();
      return;
    } else if (item_used(kPickaxe)) {
      item_used_delete();
      create_asker(kPickaxeBroke);
      game_ini_save();
    } else if (item_used(kGrease)) {
      item_used_delete();
      set_flag(kFlag, 1);
      game_ini_save();
      create_asker(kGreased);
      return;
    } else if (item_used(kKnifeItem) || item_used(kScrewdriver)) {
      create_asker(kNotThisWay);
    } else {
      create_asker(kClosed);
    }
  } else if (f == 1) {
    if (item_used(kGrease) && shut) {
      item_used_delete();
      set_flag(kFlag, 2);
      game_ini_save();
      return;
    } else if (item_used(kPickaxe)) {
      item_used_delete();
      create_asker(kPickaxeBroke);
      game_ini_save();
    } else if (item_used(kKey)) {
      // Greased first: the key turns and stays in the pocket.
      set_flag(kFlag, 2);
      create_asker(kKeyFits);
      game_ini_save();
    } else {
      create_asker(kNeedsGrease);
    }
  }
  if (checked == st_open) {
    // Without room for the crowbar it stays behind the door.
    if (!item_row_has_room(inv_row_small)) return;
    if (!item_add(kCrowbar, inv_row_small, kCrowbarSprite, hipe_small)) return;
    set_state(st_emptied);
    set_flag(kFlag, 3);
    game_ini_save();
  }
}

// ---------------------------------------------------------------- the planks

void obj_room1_render2_p4::create() {
  checked = 0;
  anim_sprite_ = gfx::sprite_find("spr_room1_render2_p4");
  sprite_index = anim_sprite_;
}

void obj_room1_render2_p4::begin_step() {
  visible = door_flag() >= 4;
  depth = -3;
  read_state();
  animate();
}

bool obj_room1_render2_p4::may_start_soon() const { return door_flag() >= 3; }

void obj_room1_render2_p4::mouse_released() {
  // Hidden or not: before the prying the planks are the room's picture.
  if (!tap_allowed(true)) return;
  const int f = door_flag();
  if (f == 3) {
    if (item_used(kCrowbar) && (checked == st_unread || checked == st_untouched)) {
      set_state(st_running);
      start_animation();
      set_flag(kFlag, 4);
      visible = true;
      game_ini_save();
      sfx_audio_play(kPrySound, 1);
    }
  } else if (f == 4) {
    if (item_used(kCrowbar) || item_used(kPickaxe)) {
      // While they are still coming loose nothing happens.
      if (checked == st_open) {
        set_state(st_emptied);
        set_flag(kFlag, 5);
        game_ini_save();
        create_asker(kPlanksDone);
        sfx_audio_play(kPlanksOffSound, 1);
      }
    } else {
      create_asker(kPlanksStrong);
    }
  } else if (f == 5) {
    room_travel(kPassageRoom);
  }
}

// ---------------------------------------------------------------- pictures

void obj_room1_render2p5::create() {
  sprite_index = gfx::sprite_find("spr_room1_render2p5");
  image_speed = 0;
  depth = -4;
}

void obj_room1_render2p5::begin_step() {
  depth = -4;
  visible = door_flag() == 5;
}

void obj_room1_render9p1::create() {
  sprite_index = gfx::sprite_find("spr_room1_render9p1");
  image_speed = 0;
  depth = 99;
}

void obj_room1_render9p1::begin_step() {
  depth = 99;
  visible = door_flag() >= 4;
}

}  // namespace ond
