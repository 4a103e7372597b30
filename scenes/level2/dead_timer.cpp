/*
 * Shows two countdowns of level 2 and plays the sounds that go with them, from one persistent
 * object. Each step settles from the room and level whether it is active, then moves the story
 * flags on and starts or stops the heartbeat and the water. Drawing reads the same controller
 * flags and timers and changes none of them.
 */
#include "scenes/level2/dead_timer.h"

#include <cmath>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/sound.h"
#include "text/txt.h"
#include "ui/item_banner.h"

namespace ond {

OND_OBJECT(obj_room3_dead_timer, "");

namespace {

constexpr int kHeartbeat = 8, kWater = 59;
constexpr uint32_t kBoxGrey = 0xC0C0C0;

bool room_in(std::initializer_list<const char*> names) {
  const std::string& r = engine().room_name();
  for (const char* n : names)
    if (r == n) return true;
  return false;
}

// Rounds to the nearest second without carrying into minutes: 4.4 gives \"04\", and 59.6 gives
// \"60\".
std::string two_digits(double seconds) {
  const int s = static_cast<int>(std::lround(seconds));
  return (s < 10 ? "0" : "") + std::to_string(s);
}

void draw_box(double cx, double cy, const std::string& label, const std::string& text) {
  const int font = TXT().mainFont;
  gfx::set_font(font);
  // The width comes from the label alone, so the box keeps its size while the digits change. A
  // label 90 wide gives a box 200 wide, 100 to each side of cx.
  const double w = gfx::string_width(label) + 110;
  gfx::draw_rectangle_colour(cx - w / 2, cy - 30, cx + w / 2, cy + 30, kBoxGrey, 0.8, false);
  draw_preset(font, gfx::c_black, 1, 1, 1);
  gfx::draw_text_ext_transformed(cx, cy, text, -1, -1, 0.66, 0.66, 0);
  draw_preset(font, gfx::c_white, 1, 0, 0);
}

}  // namespace

void draw_wound_pulse(double pulse, double w, double h, bool small) {
  // A screen-wide wash and a soft vignette at a new alpha every frame:
  // drawn small and scaled up once, they look the same at a fraction of
  // the cost of blending the whole screen twice. A quarter divides the
  // screen exactly; at an eighth its last half row would fade out.
  small = small && gfx::lowres_begin(4);
  gfx::draw_rectangle_colour(0, 0, w, h, gfx::rgb(255, 0, 0), 0.15 * pulse, false);
  const int bleed = gfx::sprite_find("spr_effect_bleed");
  if (bleed >= 0) gfx::draw_sprite_ext(bleed, 0, w / 2, h / 2, 2, 2, 0, gfx::c_white, pulse);
  // Paired only with a begin that succeeded: small turns false when lowres_begin declines, and the
  // drawing then goes straight to the screen at full size.
  if (small) gfx::lowres_end();
}

obj_room3_dead_timer::obj_room3_dead_timer() {
  persistent = true;
  depth = -1000;
  expose("active", &active);
  expose("yy", &yy);
  expose("s_emmi", &s_emmi);
  expose("heartbeat", &heartbeat);
}

std::string obj_room3_dead_timer::bleeding_text(const std::string& label, int minutes,
                                                double seconds) {
  return label + ": " + std::to_string(minutes) + ":" + two_digits(seconds);
}

std::string obj_room3_dead_timer::lock_text(const std::string& label, double seconds) {
  return label + ": 0:" + two_digits(seconds);
}

bool obj_room3_dead_timer::bleeding_box_shown() const {
  const ctr& c = CTR();
  // The flag reaches 4 in step once the wound is both burned and bound, and that takes the box
  // away.
  return active == 1 && c.condition[2][2] < 4 && engine().room_name() != "rm_ch3_0_1" &&
         c.r3_timer > 0;
}

bool obj_room3_dead_timer::lock_box_shown() const {
  const ctr& c = CTR();
  const bool room = engine().room_name() == "rm_ch3_10" ||
                    (engine().room_name() == "rm_ch3_11" && c.condition[2][11] == 0);
  // Once the level has ended its cleared run shows nothing on the way out.
  return active == 1 && room && c.currentLevel == 2 && c.r3_2timer > 0;
}

// The pitch passed here is unused, because the off branch returns before reaching it.
void obj_room3_dead_timer::stop_sounds() {
  heartbeat_step(false, 1);
  if (audio::is_playing(kWater)) audio::stop(kWater);
}

// Meant to be called every step. A voice still playing is kept and only its pitch set again; a
// lost one is restarted. Switching effects off takes the same path as silence, so switching them
// on again starts a new voice.
void obj_room3_dead_timer::heartbeat_step(bool on, double pitch) {
  const ctr& c = CTR();
  if (!on || c.sfx_play != 1) {
    if (s_emmi >= 0) audio::stop_voice(s_emmi);
    s_emmi = -1;
    heartbeat = 0;
    return;
  }
  if (s_emmi < 0 || !audio::voice_playing(s_emmi))
    s_emmi = audio::play(kHeartbeat, 0, true, c.sfx_volume);
  if (s_emmi >= 0) {
    audio::set_pitch(kHeartbeat, pitch);
    heartbeat = 1;
  }
}

void obj_room3_dead_timer::step() {
  ctr& c = CTR();
  Engine& e = engine();
  // Rooms matching neither test, such as rm_ch3_1_1, leave active as it was.
  if (room_in({"rm_mainMenu", "rm_GlavaChooser", "rm_StoryPage", "rm_LevelChooser",
               "rm_roomInformation", "rm_roomInformation2"})) {
    active = 0;
  } else if (c.currentGlava == 0 && c.currentLevel == 2 &&
             !room_in({"rm_ch3_0", "rm_ch3_0_1", "rm_ch3_1_1", "rm_ch3_load"})) {
    active = 1;
  }

  // The box goes down below the item banners.
  yy += (60.0 * e.count<obj_showItem>() - yy) * 0.1;

  if (active != 1) {
    stop_sounds();
    return;
  }
  auto& f = c.condition[2];
  // Burned and bound: the bleeding stops, and the black interlude follows.
  if (f[3] == 1 && f[2] == 3) {
    // Leaving 3 makes the test above fail on the next step, so the interlude is entered once. The
    // change is saved before the room switch.
    f[2] = 4;
    f[7] = 1;
    game_ini_save();
    e.room_goto("rm_ch3_1_1");
  }
  if (e.room_name() == "rm_ch3_1" && f[4] == 1) {
    create_asker(104);
    // Moving from 1 to 2 keeps the remark to one showing, and the save keeps it so after a reload.
    f[4] = 2;
    game_ini_save();
  }
  heartbeat_step(f[15] == 1, f[2] == 2 ? 1.2 : 1.0);
  // Both rooms share one sound, and the playing test lets it run on between them without a
  // restart.
  if (room_in({"rm_ch3_10", "rm_ch3_11"})) {
    if (!audio::is_playing(kWater)) sfx_audio_play(kWater, 1);
  } else if (audio::is_playing(kWater)) {
    audio::stop(kWater);
  }
}

void obj_room3_dead_timer::draw() {
  if (active != 1) return;
  const ctr& c = CTR();
  Engine& e = engine();
  const ViewDef& v = e.view();
  const double t = e.current_time_ms();
  // The sine is mapped to 0..1, one beat in about 628 ms.
  if (c.condition[2][2] == 2)
    draw_wound_pulse(0.5 + 0.5 * std::sin(t / 100), e.room_width(), e.room_height());
  const double cx = v.x + v.w / 2, cy = v.y + 50 + yy;
  const txt& tx = TXT();
  if (bleeding_box_shown()) {
    const std::string label = tx.get("help_text", 1);
    draw_box(cx, cy, label, bleeding_text(label, c.r3_timer2, c.r3_timer));
  }
  if (lock_box_shown()) {
    const std::string label = tx.get("help_text", 2);
    draw_box(cx, cy, label, lock_text(label, c.r3_2timer));
  }
}

void obj_room3_dead_timer::cleanup() {
  if (s_emmi >= 0) audio::stop_voice(s_emmi);
  // With -1 here a second call stops nothing.
  s_emmi = -1;
}

}  // namespace ond
