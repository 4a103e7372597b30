/*
 * Electric sparks: two emitters count up timers and call spark_burst, which creates a glowing
 * flash, plays the zap and throws out five pieces. Flash and pieces then run on their own and
 * destroy themselves once faded. Speeds, timers and the flash's fade scale with the controller's
 * frame factor, but a piece's fade does not. The first emitter also waits on two story flags; the
 * second runs whenever it is stepped.
 */
#include <algorithm>
#include <cmath>

#include "core/ctr.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/system.h"
#include "scenes/effects/effects.h"

namespace ond {

OND_OBJECT(obj_effect_electro, "");
OND_OBJECT(obj_effect_1, "");
OND_OBJECT(obj_effect_2, "");
OND_OBJECT(obj_electrofake_create, "");
OND_OBJECT(obj_electrofake_create2, "");

namespace {

double frame_factor() {
  ctr* c = CTR_or_null();
  return c ? c->c : 1;
}

// Without a controller, or with an index out of range, the flag reads as 0, so the door counts as
// closed and its wires stay quiet.
int flag(int g, int i) {
  ctr* c = CTR_or_null();
  if (!c || g < 0 || g >= static_cast<int>(c->condition.size())) return 0;
  const auto& v = c->condition[g];
  return i >= 0 && i < static_cast<int>(v.size()) ? static_cast<int>(v[i]) : 0;
}

// Timers climb in tenths; compare with a little slack so 150 steps of 0.1
// reach 25 on time.
bool reached(double timer, double mark) { return timer >= mark - 1e-6; }

}  // namespace

// ---------------------------------------------------------------- pieces

SparkPiece::SparkPiece() {
  expose("vspd", &vspd);
  expose("xrate", &xrate);
}

void SparkPiece::create() {
  vspd = sys::random_range(-15, -10);
  xrate = sys::random_range(-6, 6);
  image_alpha = 1;
  sprite_index = gfx::sprite_find("spr_effect_electro");
}

void SparkPiece::step() {
  double c = frame_factor();
  y += vspd * c;
  vspd += 2 * c;
  x += (drift_ + xrate) * c;
  // The fade is a fixed 20 frames.
  image_alpha -= 0.05;
  // Twenty subtractions of 0.05 may leave a tiny remainder instead of 0; the slack keeps it from
  // costing another step.
  if (image_alpha <= 1e-9) engine().instance_destroy(this);
}

void SparkPiece::draw() {
  if (sprite_index < 0) return;
  // Turned along its flight, glowing on what lies beneath.
  double vx = drift_ + xrate, vy = vspd;
  double ang = std::atan2(-vy, vx) * 180.0 / M_PI;
  gfx::set_blend(gfx::Blend::Add);
  gfx::draw_sprite_ext(sprite_index, 0, x, y, 1, 1, ang, gfx::c_white, image_alpha);
  // Back to normal blending, or whatever is drawn next would be added to the picture too.
  gfx::set_blend(gfx::Blend::Normal);
}

obj_effect_2::obj_effect_2() {
  expose("alpha", &alpha);
  expose("action", &action);
  expose("blend", &blend);
  expose("bleed", &bleed);
  expose("glow", &glow);
}

// Rises to 1, then falls to 0 and destroys itself: at bleed 0.2 and factor 1, five steps each way.
// Clamping at the peak keeps a large step from lengthening the fall.
void obj_effect_2::step() {
  double c = frame_factor();
  if (action == 0) {
    alpha += bleed * c;
    if (alpha >= 1 - 1e-9) {
      alpha = 1;
      action = 1;
    }
  } else {
    alpha -= bleed * c;
    if (alpha <= 1e-9) {
      alpha = 0;
      engine().instance_destroy(this);
    }
  }
}

void obj_effect_2::draw() {
  Engine& e = engine();
  double a = std::clamp(alpha * blend, 0.0, 1.0);
  if (a <= 0) return;
  // A little past the room's edges, so a shaking view shows no seam.
  gfx::draw_rectangle_colour(-64, -64, e.room_width() + 64, e.room_height() + 64, gfx::c_white, a,
                             false);
  if (glow == 1) {
    int spr = gfx::sprite_find("spr_effect_flash");
    if (spr >= 0) {
      gfx::set_blend(gfx::Blend::Add);
      // The glow follows the raw alpha, not the one scaled by blend, so it reaches full strength
      // even where the white sheet peaks at 0.2.
      gfx::draw_sprite_ext(spr, 0, x, y, 1.2, 1.2, 0, gfx::c_white, std::min(1.0, alpha));
      gfx::set_blend(gfx::Blend::Normal);
    }
  }
}

// ---------------------------------------------------------------- bursts

void spark_burst(double x, double y) {
  Engine& e = engine();
  e.instance_create(x, y, -50, "obj_effect_2", {{"blend", 0.2}, {"glow", 1}});
  sfx_audio_play(kSndSpark, 1);
  for (int i = 0; i < 5; ++i) e.instance_create(x, y, -50, "obj_effect_electro");
}

// ---------------------------------------------------------------- emitters

obj_electrofake_create::obj_electrofake_create() { expose("timer", &timer); }

void obj_electrofake_create::step() {
  // Only while the door is open and the wires are still apart.
  if (flag(0, 5) != 1 || flag(0, 6) != 0) return;
  // Behind the gate, so the count holds while the flags forbid sparks and resumes where it
  // stopped.
  timer += 0.1 * frame_factor();
  if (reached(timer, 25)) {
    timer = sys::irandom(10);
    spark_burst(x, y);
  }
}

obj_electrofake_create2::obj_electrofake_create2() {
  expose("timer", &timer);
  expose("pattern", &pattern);
}

void obj_electrofake_create2::step() {
  timer += 0.1 * frame_factor();
  if (!reached(timer, 35)) return;
  // While pattern lasts, 34 climbs to 35 in ten steps at factor 1: the starting 3 gives four
  // bursts in a row. After that the timer restarts at 15 or less, a pause of at least 200 steps.
  if (pattern > 0) {
    --pattern;
    timer = 34;
  } else {
    pattern = sys::irandom_range(1, 3);
    timer = sys::irandom(15);
  }
  spark_burst(x, y);
}

}  // namespace ond
