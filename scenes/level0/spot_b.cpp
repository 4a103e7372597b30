#include "scenes/level0/spot_b.h"

#include <algorithm>

#include "core/ctr.h"
#include "platform/draw.h"

namespace ond {

namespace level0b {

double flag(int i) { return condition_flag(0, i); }

void set_flag(int i, double v) { set_condition_flag(0, i, v); }

bool scene_input() {
  const ctr* c = CTR_or_null();
  return c && c->clickable_layer == 0;
}

}  // namespace level0b

namespace {
constexpr double kMaskSide = 100;  // spr_l0b_hit is 100 x 100, centred
}

level0b_spot::level0b_spot() {
  expose("hit_w", &hit_w);
  expose("hit_h", &hit_h);
  expose("picture", &picture);
}

void level0b_spot::create() {
  image_speed = 0;
  picture_sprite_ = picture.empty() ? -1 : gfx::sprite_find(picture);
  fit_mask();
}

void level0b_spot::fit_mask() {
  if (hit_w == 0 && hit_h == 0) {
    // A picture only: its own box is its place.
    mask_index = picture_sprite_;
    image_xscale = image_yscale = 1;
    return;
  }
  mask_index = gfx::sprite_find("spr_l0b_hit");
  // A bad size from a room file gives a small area rather than none.
  image_xscale = (hit_w >= 8 ? std::min(hit_w, 1600.0) : 8.0) / kMaskSide;
  image_yscale = (hit_h >= 8 ? std::min(hit_h, 900.0) : 8.0) / kMaskSide;
}

void level0b_spot::draw() {
  if (picture_sprite_ >= 0 && gfx::sprite_exists(picture_sprite_))
    gfx::draw_sprite_ext(picture_sprite_, 0, x, y, 1, 1, 0, gfx::c_white, image_alpha);
}

}  // namespace ond
