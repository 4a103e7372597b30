/*
 * Gives level 0 objects their flag access, tap test and a saved state that drives a one-shot
 * animation. An object starts with checked at 0; its first begin_step() loads the saved state, and
 * animate() then picks the frame for it. Later changes go through set_state(), which keeps the
 * field and the room save in step.
 */
#include "scenes/level0/level0a_state.h"

#include <algorithm>

#include "core/ctr.h"
#include "core/save.h"
#include "platform/draw.h"

namespace ond {

namespace level0a {

double flag(int i) {
  ctr* c = CTR_or_null();
  // No ctr or an index out of range reads as 0, which callers cannot tell from a flag still at 0.
  // set_flag() drops such writes silently.
  if (!c || i < 0 || i >= static_cast<int>(c->condition[0].size())) return 0;
  return c->condition[0][i];
}

void set_flag(int i, double v) {
  ctr* c = CTR_or_null();
  if (!c || i < 0 || i >= static_cast<int>(c->condition[0].size())) return;
  c->condition[0][i] = v;
}

bool tap_allowed(bool off_hud) {
  ctr* c = CTR_or_null();
  return c && c->clickable_layer == 0 && (!off_hud || c->mouseOnUI == 0);
}

}  // namespace level0a

using namespace level0a;

level0a_state_object::level0a_state_object() {
  expose("checked", &checked);
  image_speed = 0;
}

bool level0a_state_object::read_state() {
  if (checked != st_unread) return false;
  int v = room_save_read(engine().room_name(), object_name(), st_untouched);
  // A value this object never writes counts as untouched.
  checked = v >= st_untouched && v <= st_emptied ? v : st_untouched;
  // A state saved in mid-animation plays again from the first frame, since the frame number is not
  // saved.
  if (checked == st_running) start_animation();
  return true;
}

void level0a_state_object::set_state(int v) {
  checked = v;
  room_save_write(engine().room_name(), object_name(), v);
}

void level0a_state_object::start_animation() {
  if (anim_sprite_ >= 0) sprite_index = anim_sprite_;
  image_index = 0;
}

void level0a_state_object::prepare_ahead() {
  // prepare_ahead() runs in every animate() step, so the asked marks keep it from requesting the
  // same sprite again.
  if (checked == st_untouched && !anim_asked_ && anim_sprite_ >= 0 && may_start_soon()) {
    gfx::sprite_prepare(anim_sprite_);
    anim_asked_ = true;
  }
  if (checked == st_open && !empty_asked_ && empty_sprite_ >= 0) {
    gfx::sprite_prepare(empty_sprite_);
    empty_asked_ = true;
  }
}

void level0a_state_object::animate() {
  prepare_ahead();
  // Frames count from 0: ten frames give 9, and a sprite with none gives 0 instead of -1.
  const int last =
      anim_sprite_ >= 0 ? std::max(0, gfx::sprite_info(anim_sprite_).frames - 1) : 0;
  if (checked == st_running) {
    ctr* c = CTR_or_null();
    image_index += c ? c->c : 1;
    // The step may overshoot, so the index is pulled back to the last frame. Leaving state 2 here
    // means the save is written once, not on each step.
    if (image_index >= last) {
      image_index = last;
      set_state(st_open);
    }
  } else if (checked == st_open) {
    image_index = last;
  } else if (checked == st_emptied) {
    if (empty_sprite_ >= 0) {
      sprite_index = empty_sprite_;
      image_index = 0;
    } else {
      image_index = last;
    }
  } else {
    image_index = 0;
  }
}

void level0a_state_object::begin_step() {
  // Must come before animate(), so that a saved state shows its proper frame in the very first
  // step.
  read_state();
  animate();
}

void level0a_state_object::draw() {
  if (visible && shown()) draw_self();
}

}  // namespace ond
