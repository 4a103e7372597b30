#include "scenes/level0/closet.h"

#include "core/asker.h"
#include "core/ctr.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "ui/items.h"
#include "ui/teaching.h"

namespace ond {

OND_OBJECT(obj_room1_render2_p0, "");
OND_OBJECT(obj_room1_render2_p1, "");
OND_OBJECT(obj_room1_render2_p6, "");

using namespace level0a;

namespace {
constexpr int kMopTaken = 1;      // flag 1
constexpr int kPassageOpen = 5;   // flag 13
constexpr int kOpenSound = 16;
constexpr int kTape = 2, kTapeSprite = 48;
constexpr int kBehindRemark = 36;
}  // namespace

void obj_room1_render2_p0::create() {
  sprite_index = gfx::sprite_find("spr_room1_render2_p0");
  image_speed = 0;
}

void obj_room1_render2_p0::begin_step() {
  if (flag(kMopTaken) == 1) engine().instance_destroy(this);
}

void obj_room1_render2_p1::create() {
  checked = 0;
  anim_sprite_ = gfx::sprite_find("spr_room1_render2_p1");
  empty_sprite_ = gfx::sprite_find("spr_room1_renrer_2p1_2");
  sprite_index = anim_sprite_;
}

void obj_room1_render2_p1::mouse_released() {
  if (!tap_allowed(true)) return;
  if (checked == st_unread || checked == st_untouched) {
    set_state(st_running);
    start_animation();
    sfx_audio_play(kOpenSound, 1);
  } else if (checked == st_open) {
    // Without room for the tape the closet stays as it is.
    if (!item_row_has_room(inv_row_small)) return;
    // The movement lesson counts it before the saves below, so that the run
    // save records the count together with the tape.
    obj_teaching1* t = engine().find<obj_teaching1>();
    if (t) t->tp3_counter[0] += 1;
    if (!item_add(kTape, inv_row_small, kTapeSprite, hipe_small)) {
      if (t) t->tp3_counter[0] -= 1;
      return;
    }
    create_item_effect(x - 45, y - 105, kTapeSprite);
    set_state(st_emptied);
  }
}

void obj_room1_render2_p6::create() {
  sprite_index = gfx::sprite_find("spr_room1_render2_p6");
  image_speed = 0;
}

void obj_room1_render2_p6::mouse_released() {
  if (flag(13) >= kPassageOpen || !tap_allowed(false)) return;
  create_asker(kBehindRemark);
}

}  // namespace ond
