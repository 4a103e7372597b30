#include "scenes/level0/power.h"

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "ui/items.h"

namespace ond {

OND_OBJECT(obj_room1_render4_p1, "");
OND_OBJECT(obj_room1_render2_p2, "");
OND_OBJECT(obj_room1_render2p3, "");

namespace {

constexpr int kDuctTape = 2;
constexpr int kTaped = 2;
constexpr int kPowerFlag = 6;
constexpr int kDoorFilmEnded = 5;
constexpr int kTapeSound = 33;
constexpr int kPowerOnRemark = 25;
constexpr int kLiveWiresRemark = 6;
constexpr int kReliableRemark = 152;

}  // namespace

obj_room1_render4_p1::obj_room1_render4_p1() {
  expose("checked", &checked);
  picture = "spr_l0b_wires_taped";
  hit_w = 230;
  hit_h = 300;
}

bool obj_room1_render4_p1::door_open() {
  // The door's film says so while it plays; without it the flag its end
  // leaves behind stands in.
  const auto films = engine().instances_of("obj_fullAnimation1");
  for (Instance* f : films) {
    const nlohmann::json a = f->get_field("action");
    if (a.is_number() && a.get<double>() == 1) return true;
  }
  return films.empty() && level0b::flag(kDoorFilmEnded) == 1;
}

void obj_room1_render4_p1::begin_step() {
  depth = -2;
  if (checked == 0) checked = room_save_read(engine().room_name(), object_name(), 1);
  // Taped, they show as taped; before that their loose ends hang in the
  // doorway once the door has opened.
  visible = checked == kTaped || door_open();
  // Whichever look comes next is decoded while the room shows: the loose
  // ends before the door opens, the taped ones while they hang loose.
  if (checked != kTaped && asked_ahead_ < (visible ? 2 : 1)) {
    if (loose_sprite_ < 0) loose_sprite_ = gfx::sprite_find("spr_l0b_wires_loose");
    gfx::sprite_prepare(visible ? picture_sprite_ : loose_sprite_);
    asked_ahead_ = visible ? 2 : 1;
  }
}

void obj_room1_render4_p1::draw() {
  if (checked == kTaped) {
    level0b_spot::draw();
    return;
  }
  if (loose_sprite_ < 0) loose_sprite_ = gfx::sprite_find("spr_l0b_wires_loose");
  if (loose_sprite_ >= 0 && gfx::sprite_exists(loose_sprite_))
    gfx::draw_sprite_ext(loose_sprite_, 0, x, y, 1, 1, 0, gfx::c_white, image_alpha);
}

void obj_room1_render4_p1::mouse_pressed() {
  if (!door_open() || !level0b::scene_input()) return;
  if (item_used(kDuctTape)) {
    if (checked == kTaped) return;
    item_used_delete();
    sfx_audio_play(kTapeSound, 1);
    room_save_write(engine().room_name(), object_name(), kTaped);
    checked = kTaped;
    visible = true;
    level0b::set_flag(kPowerFlag, 1);
    // The tape is gone from the saved run already; the power must go with it.
    game_ini_save();
    create_asker(kPowerOnRemark);
    return;
  }
  create_asker(level0b::flag(kPowerFlag) != 0 ? kReliableRemark : kLiveWiresRemark);
}

obj_room1_render2_p2::obj_room1_render2_p2() {
  picture = "spr_l0b_lamp_red";
  hit_w = hit_h = 0;
}

void obj_room1_render2_p2::begin_step() { visible = level0b::flag(kPowerFlag) == 1; }

obj_room1_render2p3::obj_room1_render2p3() {
  picture = "spr_l0b_lamp_green";
  hit_w = hit_h = 0;
}

void obj_room1_render2p3::begin_step() { visible = level0b::flag(kPowerFlag) == 2; }

}  // namespace ond
