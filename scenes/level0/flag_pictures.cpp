#include "scenes/level0/flag_pictures.h"

#include "platform/draw.h"
#include "scenes/level0/level0a_state.h"

namespace ond {

OND_OBJECT(obj_room1_hands_free, "");
OND_OBJECT(obj_room2_door_unlocked, "");

namespace {

constexpr int kBandsCut = 0;   // hand bands cut, 0 to 2
constexpr int kKeyDoor = 10;   // the keyed door passed once

struct FlagPictureKind {
  const char* object;
  const char* picture;
  int flag;
  double from;
};
constexpr FlagPictureKind kKinds[] = {
    {"obj_room1_hands_free", "spr_l0a_hands_free", kBandsCut, 2},
    {"obj_room2_door_unlocked", "spr_l0a_door_unlocked", kKeyDoor, 1},
};

// A room's visit before its flag changed never drew the picture, so nothing
// else asks for it: decoded while the fade to its room runs.
void flag_pictures_ahead(Engine& e, const std::string& room) {
  const RoomDef* def = e.room_def(room);
  if (!def) return;
  for (const PlacedInstance& p : def->instances)
    for (const FlagPictureKind& k : kKinds)
      if (p.object == k.object && level0a::flag(k.flag) >= k.from)
        gfx::sprite_prepare(gfx::sprite_find(k.picture));
}
const bool flag_pictures_ahead_known = (room_ahead_hooks().push_back(&flag_pictures_ahead), true);

}  // namespace

level0a_flag_picture::level0a_flag_picture(int kind)
    : picture_(kKinds[kind].picture), flag_(kKinds[kind].flag), from_(kKinds[kind].from) {}

void level0a_flag_picture::create() {
  sprite_index = gfx::sprite_find(picture_);
  image_speed = 0;
  begin_step();
}

void level0a_flag_picture::begin_step() { visible = level0a::flag(flag_) >= from_; }

obj_room1_hands_free::obj_room1_hands_free() : level0a_flag_picture(0) {}

obj_room2_door_unlocked::obj_room2_door_unlocked() : level0a_flag_picture(1) {}

}  // namespace ond
