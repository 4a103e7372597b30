#include "scenes/level0/flag_pictures.h"

#include "platform/draw.h"
#include "scenes/level0/level0a_state.h"

namespace ond {

OND_OBJECT(obj_room1_hands_free, "");
OND_OBJECT(obj_room2_door_unlocked, "");

namespace {
constexpr int kBandsCut = 0;   // hand bands cut, 0 to 2
constexpr int kKeyDoor = 10;   // the keyed door passed once
}  // namespace

void level0a_flag_picture::create() {
  sprite_index = gfx::sprite_find(picture_);
  image_speed = 0;
  begin_step();
}

void level0a_flag_picture::begin_step() { visible = level0a::flag(flag_) >= from_; }

obj_room1_hands_free::obj_room1_hands_free() {
  picture_ = "spr_l0a_hands_free";
  flag_ = kBandsCut;
  from_ = 2;
}

obj_room2_door_unlocked::obj_room2_door_unlocked() {
  picture_ = "spr_l0a_door_unlocked";
  flag_ = kKeyDoor;
  from_ = 1;
}

}  // namespace ond
