/*
 * Runs a lock of five pins that are pushed down against springs, from the rightmost to the
 * leftmost. create gives each pin a random hidden depth; step then works on pin N, with pause
 * switching between pushing that pin and sliding the pick to it. When N falls below 0, win sends
 * each step to after_win, which fades the pick, shows a message and then either opens level 3's
 * passage and removes the lock, or hands over to level_end. On level 2, condition[2][11] of the
 * shared ctr goes to 1 as the last pin sets and to 2 once the pick is gone.
 */
#include "puzzles/lockpick/lockpick.h"

#include <algorithm>
#include <cmath>

#include "core/adverts.h"
#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/fonts.h"
#include "platform/textwrap.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "scenes/arrows.h"
#include "scenes/level3/travel_effect.h"
#include "text/txt.h"

namespace ond {

OND_OBJECT(zamok_controller, "");

namespace {
constexpr int kHelpWidth = 400;

const std::string& help_text() { return TXT().get("help_text", 3); }

// The lock's pictures, decoded while the door it opens is in view, and the
// lines of its instruction made, one a call (each costs a few milliseconds).
void lock_ahead() {
  for (const char* name : {"spr_lock_down", "spr_lock_up", "spr_lock_helix", "spr_lock_pin",
                           "spr_lock_pick", "spr_UI_holdscreen"})
    gfx::sprite_prepare(gfx::sprite_find(name));
  const int font = TXT().mainFont;
  for (const std::string& line : textwrap::wrap_words(font, help_text(), kHelpWidth)) {
    // A line already cached leaves the entry count as it was and the loop goes on; the first line
    // that adds an entry ends the call. The width must be the one draw wraps to, or draw would ask
    // for other lines.
    const size_t made = fonts::cache_stats().entries;
    fonts::line_texture(gfx::renderer(), font, line);
    if (fonts::cache_stats().entries != made) return;
  }
}
// Runs during static initialisation; the comma expression yields true so that the assignment can
// stand in a constant's initialiser.
const bool lock_ahead_known = (screens_ahead()["zamok_controller"] = &lock_ahead, true);
}  // namespace

namespace {
constexpr int kPressureSound = 70, kDropSound = 50, kSetSound = 34;
constexpr int kPickedMessage = 114;
// The board is laid out on 2100 x 1200 with its centre on the room's.
constexpr double kBoardW = 2100, kBoardH = 1200;
constexpr double kPinH = 120, kSpringH = 200;  // picture heights
constexpr int kLevel3Layer = 48;

int sprite_height_or(const char* name, double def) {
  const int s = gfx::sprite_find(name);
  return s >= 0 ? gfx::sprite_height(s) : static_cast<int>(def);
}
}  // namespace

zamok_controller::zamok_controller() {
  // Made in level 3's room it is level 3's lock, over that level's own input
  // layer; a room file or its creator may still say otherwise.
  if (Engine* e = Engine::current_or_null(); e && e->room_name() == "rm_ch1_location4") {
    level = 3;
    input_layer = kLevel3Layer;
  }
  expose("level", &level);
  expose("input_layer", &input_layer);
  expose("pup_x", &pup_x);
  expose("pup_y", &pup_y);
  expose("pup_fy", &pup_fy);
  expose("pup_sy", &pup_sy);
  expose("dist", &dist);
  expose("rot", &rot);
  expose("N", &N);
  expose("otmych_x", &otmych_x);
  expose("otmych_y", &otmych_y);
  expose("otmych_a", &otmych_a);
  expose("win", &win);
  expose("pause", &pause);
  expose("send", &send);
  expose("s_alpha", &s_alpha);
}

void zamok_controller::create() {
  for (int i = 0; i < kLockPins; ++i) {
    pup_y[i] = pup_fy[i];
    // dist is half the depth, the range in which the pin shakes. A depth of 60 under a rest of 438
    // puts the set point at 498 and starts the shaking near 468.
    const double depth_of_set = sys::random_range(20, 90);
    pup_sy[i] = pup_fy[i] + depth_of_set;
    dist[i] = depth_of_set / 2;
    rot[i] = 0;
    spring(i);
  }
  N = kLockPins - 1;
  otmych_x = pup_x[N];
  otmych_y = pup_y[N];
  otmych_a = 1;
  win = pause = bbb = send = next = 0;
  s_timer = 0;
  s_alpha = 1;
}

// Stretches the spring over the gap between the pin's lower end and hlx_y. With the fallback
// heights a pin resting at 438 gives (830 - 438 - 120) / 200 = 1.36; pushed down by 60 it gives
// 1.06.
void zamok_controller::spring(int pin) {
  const double pin_h = sprite_height_or("spr_lock_pin", kPinH);
  const double spring_h = sprite_height_or("spr_lock_helix", kSpringH);
  hlx_ysc[pin] = (hlx_y - pup_y[pin] - pin_h) / spring_h;
}

bool zamok_controller::input_free() const {
  const ctr* c = CTR_or_null();
  return c && c->clickable_layer == input_layer;
}

void zamok_controller::step() {
  Engine& e = engine();
  ctr& c = CTR();
  // The instruction fades after five seconds.
  s_timer += 0.1 * c.c;
  if (s_timer >= 30) s_alpha = std::max(0.0, s_alpha - 0.04 * c.c);

  if (win == 1) {
    after_win();
    return;
  }
  const bool free = input_free();
  const bool held = free && e.mouse_down();
  if (pause == 0 && N >= 0) {
    double& py = pup_y[N];
    if (held) {
      py += 2 * c.c;
      if (!audio::is_playing(kPressureSound)) sfx_audio_play(kPressureSound, 1);
    } else if (audio::is_playing(kPressureSound)) {
      audio::stop(kPressureSound);
    }
    const double d = std::fabs(py - pup_sy[N]);
    const double del = std::max(1.0, d);
    if (del < dist[N]) rot[N] = sys::random_range(-2, 2) * (dist[N] - del) / dist[N];
    // The spring pushes back harder near the set point: 50 pixels away it takes off 0.02 to 0.04 a
    // step, within 1 pixel it takes off 1 to 2, almost the whole push. The floor of 1 in del keeps
    // this division finite. Without the button the pin also rises by 2 a step.
    if (py > pup_fy[N]) py -= sys::random_range(1, 2) / del + (held ? 0 : 2);
    if (py > pup_sy[N]) {
      // Pushed too far: the pin drops back to rest.
      if (audio::is_playing(kPressureSound)) audio::stop(kPressureSound);
      sfx_audio_play(kDropSound, 1);
      rot[N] = 0;
      py = pup_fy[N];
      // Needed here because pause, set next, keeps the end of this step from refreshing the
      // spring, which would stay squeezed while the pick returns.
      spring(N);
      pause = 1;
    } else if (d <= 2 && free && e.mouse_released()) {
      sfx_audio_play(kSetSound, 1);
      rot[N] = 0;
      pause = 1;
      --N;
      if (N < 0) {
        win = 1;
        // The lock is open from this moment: the sewer stops rising.
        if (level == 2 && c.condition[2][11] == 0) c.condition[2][11] = 1;
      }
    }
  }
  // The pick slides to the next pin after a set, or back up to the same pin after a drop; until it
  // arrives the button pushes nothing.
  if (pause == 1 && N >= 0) {
    const double dx = pup_x[N] - otmych_x, dy = pup_y[N] - otmych_y;
    const double len = std::hypot(dx, dy);
    if (len <= 2) {
      pause = 0;
    } else {
      // A thirtieth of the way left, but at least 2 pixels, so that it slows down and still
      // arrives: at 300 pixels it moves 10, at 60 or less it moves 2.
      const double stepv = std::max(2.0, len / 30);
      otmych_x += dx / len * std::min(stepv, len);
      otmych_y += dy / len * std::min(stepv, len);
    }
  }
  if (pause == 0 && N >= 0) {
    spring(N);
    otmych_x = pup_x[N];
    otmych_y = pup_y[N];
  }
}

void zamok_controller::after_win() {
  ctr& c = CTR();
  if (otmych_a > 0) {
    otmych_a = std::max(0.0, otmych_a - 0.02);
    if (otmych_a > 1e-9) return;
    otmych_a = 0;
  }
  // bbb lets this part run once; on level 2 the later steps pass it by and keep asking level_end.
  if (bbb == 0) {
    bbb = 1;
    c.clickable_layer = 0;
    create_asker(kPickedMessage);
    if (level == 3) {
      // The passage is open before the run is saved.
      c.condition[4][19] = 1;
      game_ini_save();
      // Given its plane as it is made, so the fade decodes that plane ahead.
      engine().instance_create(0, 0, -10000, "obj_travel_effect", {{"goto_layer", 25}});
      sfx_footsteps();
      engine().instance_destroy(this);
      return;
    }
    if (c.condition[2][11] == 1) c.condition[2][11] = 2;
  }
  if (level == 2) level_end();
}

void zamok_controller::level_end() {
  ctr& c = CTR();
  // Asked again on each step after the pick has faded, so the level ends only when the message is
  // gone and the scene has input back. send and next then keep the two parts below from running
  // twice.
  if (c.condition[2][11] != 2 || c.clickable_layer != 0 || engine().exists<obj_Asker>()) return;
  if (send == 0) {
    send = 1;
    metric_level_passed();
  }
  if (next == 0) {
    next = 1;
    c.currentGlava = -1;
    c.currentLevel = 3;
    c.openLevel[0][3] = 1;
    settings_ini_save();
    room_travel(room::kStoryPage);
    restore_room_saves();
    // The cleared run is written once the story page comes.
    c.story_saved = 1;
  }
}

void zamok_controller::draw() {
  Engine& e = engine();
  // Pins and pick are kept in board coordinates; this offset puts the board's centre, (1050, 600),
  // on the room's centre.
  const double ox = e.room_width() / 2.0 - kBoardW / 2, oy = e.room_height() / 2.0 - kBoardH / 2;
  auto spr = [](const char* n) { return gfx::sprite_find(n); };
  const int down = spr("spr_lock_down"), up = spr("spr_lock_up");
  const int helix = spr("spr_lock_helix"), pin = spr("spr_lock_pin"), pick = spr("spr_lock_pick");
  if (down >= 0) gfx::draw_sprite_ext(down, 0, ox + kBoardW / 2, oy + kBoardH / 2, 1, 1, 0, gfx::c_white, 1);
  for (int i = 0; i < kLockPins; ++i) {
    if (helix >= 0)
      gfx::draw_sprite_ext(helix, 0, ox + pup_x[i], oy + hlx_y, 1, hlx_ysc[i], 0, gfx::c_white, 1);
    if (pin >= 0)
      gfx::draw_sprite_ext(pin, 0, ox + pup_x[i], oy + pup_y[i], 1, 1, rot[i], gfx::c_white, 1);
  }
  if (pick >= 0)
    gfx::draw_sprite_ext(pick, 0, ox + otmych_x, oy + otmych_y, 1, 1, -2, gfx::c_white, otmych_a);
  if (up >= 0) gfx::draw_sprite_ext(up, 0, ox + kBoardW / 2, oy + kBoardH / 2, 1, 1, 0, gfx::c_white, 1);

  // The instruction in the bottom right corner.
  if (s_alpha <= 0) return;
  const ViewDef& v = e.view();
  const double bx = v.x + v.w, by = v.y + v.h;
  const int hold = spr("spr_UI_holdscreen");
  if (hold >= 0) {
    const double s = 1 + 0.05 * std::sin(e.current_time_ms() / 200);
    gfx::draw_sprite_ext(hold, 0, bx - 130, by - 150, s, s, 0, gfx::c_white, s_alpha);
  }
  const int font = TXT().mainFont;
  draw_preset(font, gfx::c_white, s_alpha, 1, 1);
  gfx::draw_text_ext_transformed(bx - 130, by - 290, help_text(), -1, kHelpWidth, 0.33, 0.33, 0);
  draw_preset(font, gfx::c_white, 1, 0, 0);
}

}  // namespace ond
