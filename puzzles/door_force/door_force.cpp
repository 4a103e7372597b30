/*
 * Times a single press against a marker that swings up and down a gauge. Each step places the
 * marker from the clock, tests its distance to a target drawn at creation, and only then looks at
 * the press. A hit records the result, saves and removes the object; a miss freezes the marker for
 * a while, and a second miss removes the object one step later through death.
 */
#include "puzzles/door_force/door_force.h"

#include <cmath>

#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/system.h"

namespace ond {

OND_OBJECT(obj_minigame_opendoor, "");

namespace {
constexpr int kMissSound = 38, kForcedSound = 5;
constexpr double kReach = 190, kNear = 55;

// The gauge stands 300 pixels in from the view's left edge, at mid height.
double gauge_x() { return 300; }
double gauge_y() { return engine().display_height() / 2.0; }
}  // namespace

obj_minigame_opendoor::obj_minigame_opendoor() {
  expose("red_point", &red_point);
  expose("blue_point", &blue_point);
  expose("can_pass", &can_pass);
  expose("pressed", &pressed);
  expose("timer", &timer);
  expose("tries", &tries);
  expose("death", &death);
  expose("alpha", &alpha);
}

// The position depends on the time alone, between -190 and 190, and a full swing takes 2 * pi *
// 250, about 1571 ms.
double obj_minigame_opendoor::swing(double t_ms) { return kReach * std::sin(t_ms / 250); }

bool obj_minigame_opendoor::near_target(double red, double blue) {
  return std::fabs(red - blue) < kNear;
}

void obj_minigame_opendoor::create() {
  CTR().clickable_layer = 10;
  depth = -1000;
  red_point = sys::irandom_range(-static_cast<int>(kReach), static_cast<int>(kReach));
  blue_point = swing(engine().current_time_ms());
  pressed = 0;
  timer = 5;
  tries = 0;
  death = 0;
  alpha = 0;
}

void obj_minigame_opendoor::step() {
  ctr& c = CTR();
  Engine& e = engine();
  alpha += (1 - alpha) * 0.1 * c.c;
  if (death == 1) {
    c.clickable_layer = 0;
    e.instance_destroy(this);
    return;
  }
  // Must come before the test below, so that a press is judged by this step's position. While
  // frozen the marker keeps the place where it missed, so can_pass stays 0 and further presses
  // cannot win.
  if (pressed == 0) blue_point = swing(e.current_time_ms());
  can_pass = near_target(red_point, blue_point) ? 1 : 0;
  if (e.mouse_pressed()) {
    if (can_pass == 0) {
      pressed = 1;
      sfx_audio_play(kMissSound, 1);
    } else {
      // Both conditions are set before the save, or it would miss them.
      c.condition[2][5] = 1;
      c.condition[2][8] = 1;
      for (Instance* a : e.instances_of("obj_room3_renderAnimation1")) a->set_field("checked", 2);
      sfx_audio_play(kForcedSound, 1);
      // Kept at once: a Continue must find the door open and the way on.
      game_ini_save();
      e.instance_destroy(this);
      return;
    }
  }
  // A miss freezes the marker for 50 frames; the second one ends the game.
  if (pressed == 1) {
    timer -= 0.1 * c.c;
    // Fifty subtractions of 0.1 from 5 may leave a tiny remainder; the tolerance keeps that from
    // costing one more frame.
    if (timer <= 1e-6) {
      timer = 5;
      pressed = 0;
      if (tries < 1)
        tries = 1;
      else
        death = 1;
    }
  }
}

void obj_minigame_opendoor::draw_gui() {
  const double gx = gauge_x(), gy = gauge_y();
  auto spr = [](const char* n) { return gfx::sprite_find(n); };
  auto put = [&](const char* n, double yoff, double a) {
    const int s = spr(n);
    if (s >= 0) gfx::draw_sprite_ext(s, 0, gx, gy + yoff, 1, 1, 0, gfx::c_white, a);
  };
  put("spr_room3_game1_down", 0, alpha);
  put("spr_room3_game1_red", red_point, alpha);
  const double t = engine().current_time_ms();
  // After a miss the marker blinks: rounding gives 1 while the sine's size is at least a half and
  // 0 otherwise, a cycle of about 157 ms.
  const double marker = pressed == 0 ? alpha : std::round(std::fabs(std::sin(t / 50)));
  put("spr_room3_game1_point", blue_point, marker);
  put("spr_room3_game1_upper", 0, alpha);
}

}  // namespace ond
