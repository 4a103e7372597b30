/*
 * Spurts of blood from a wound: an emitter gated by a story flag runs a timer and calls
 * blood_burst, which creates seven drops that move, fade and destroy themselves. Motion and the
 * emitter's timer scale with the controller's frame factor, while a drop's age counts plain steps.
 * Drops keep no link to the emitter, so those in flight finish after it stops.
 */
#include <algorithm>
#include <cmath>

#include "core/ctr.h"
#include "platform/draw.h"
#include "platform/system.h"
#include "scenes/effects/effects.h"

namespace ond {

OND_OBJECT(obj_effect_blood, "");
OND_OBJECT(obj_bloodfake_create, "");

namespace {

double frame_factor() {
  ctr* c = CTR_or_null();
  return c ? c->c : 1;
}

// A missing controller or an index out of range reads as 0, which keeps the emitter idle.
int flag(int g, int i) {
  ctr* c = CTR_or_null();
  if (!c || g < 0 || g >= static_cast<int>(c->condition.size())) return 0;
  const auto& v = c->condition[g];
  return i >= 0 && i < static_cast<int>(v.size()) ? static_cast<int>(v[i]) : 0;
}

}  // namespace

obj_effect_blood::obj_effect_blood() {
  expose("hspd", &hspd);
  expose("vspd", &vspd);
  expose("grav", &grav);
  expose("life", &life);
  expose("age", &age);
}

void obj_effect_blood::create() {
  sprite_index = gfx::sprite_find("spr_effect_blood");
  // A spurt: out and up a little, then down.
  hspd = sys::random_range(-3.5, 3.5);
  vspd = sys::random_range(-7, -2);
  life = sys::irandom_range(36, 60);
  double s = sys::random_range(0.55, 1.1);
  image_xscale = image_yscale = s;
  image_alpha = 1;
}

void obj_effect_blood::step() {
  double c = frame_factor();
  vspd += grav * c;
  x += hspd * c;
  y += vspd * c;
  ++age;
  // With life 40 the drop is at 0.75 after 10 steps; max avoids dividing by a life of 0.
  image_alpha = std::max(0.0, 1.0 - double(age) / std::max(1, life));
  if (age >= life) engine().instance_destroy(this);
}

void obj_effect_blood::draw() {
  if (sprite_index < 0) return;
  // The picture falls straight down; turn it to the way it moves.
  double ang = std::atan2(-vspd, hspd) * 180.0 / M_PI + 90;
  gfx::draw_sprite_ext(sprite_index, 0, x, y, image_xscale, image_yscale, ang, gfx::c_white,
                       image_alpha);
}

void blood_burst(double x, double y) {
  for (int i = 0; i < 7; ++i) engine().instance_create(x, y, -50, "obj_effect_blood");
}

obj_bloodfake_create::obj_bloodfake_create() {
  expose("timer", &timer);
  expose("pattern", &pattern);
}

void obj_bloodfake_create::step() {
  // Only while the rebar is out and the wound not yet burned.
  if (flag(2, 2) != 2) return;
  timer += 0.1 * frame_factor();
  if (timer < 10 - 1e-6) return;
  // From 9 back to 10 takes ten steps at factor 1, so the starting pattern of 3 gives four bursts
  // before the longer pause.
  if (pattern > 0) {
    --pattern;
    timer = 9;
  } else {
    pattern = sys::irandom_range(2, 4);
    timer = sys::irandom(5);
  }
  blood_burst(x, y);
}

}  // namespace ond
