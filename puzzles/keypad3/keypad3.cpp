#include "puzzles/keypad3/keypad3.h"

#include <cmath>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "puzzles/code_pads/code_pads.h"
#include "scenes/level3/travel_effect.h"
#include "text/txt.h"

namespace ond {

OND_OBJECT(obj_pass_show, "");
OND_OBJECT(obj_pass_button, "");

namespace {

struct PadData {
  int condition_locker;  // the flag that must be 1: the power
  int condition_open;    // the flag the right code sets
  std::string passcode;
};

// The only entry; its code is the pads' table's.
const PadData& pad(int) {
  static const PadData d{0, 1, pad_codes().level3};
  return d;
}

constexpr int kKeySound = 12, kRightSound = 45, kWrongSound = 29;
constexpr int kDisplayFont = 6;

// Blinks show in the frames where the countdown rounds to an odd number.
bool odd(double t) { return std::lround(t) % 2 == 1; }

}  // namespace

obj_pass_show::obj_pass_show() {
  visible = false;
  expose("data_index", &data_index);
  expose("pass", &pass);
  expose("active", &active);
  expose("timer", &timer);
  expose("timer_pass", &timer_pass);
}

void obj_pass_show::create() {
  plane_bound::create();
  visible = false;
}

void obj_pass_show::step() {
  ctr& c = CTR();
  const PadData& d = pad(data_index);
  active = l3(c, d.condition_locker) == 1 && l3(c, d.condition_open) == 0 ? 1 : 0;
  visible = on_shown_plane() && (active == 1 || timer_pass > 0);
  if (pass.size() >= d.passcode.size()) check_code();
  if (timer > 0) timer = std::max(0.0, timer - 0.1 * c.c);
  if (timer_pass > 0) timer_pass = std::max(0.0, timer_pass - 0.1 * c.c);
}

void obj_pass_show::check_code() {
  ctr& c = CTR();
  const PadData& d = pad(data_index);
  if (pass == d.passcode) {
    pass.clear();
    timer_pass = 8;
    l3_set(c, d.condition_open, 1);
    sfx_audio_play(kRightSound, 1);
    // Kept at once: the door behind it must stay open after a restart.
    game_ini_save();
  } else {
    pass.clear();
    timer = 8;
    sfx_audio_play(kWrongSound, 1);
  }
}

void obj_pass_show::draw() {
  gfx::set_font(kDisplayFont);
  gfx::set_colour(gfx::c_black);
  gfx::set_alpha(1);
  gfx::set_halign(gfx::Align::Right);
  gfx::set_valign(gfx::VAlign::Middle);
  gfx::draw_text(x, y, odd(timer) ? std::string("ERROR") : pass);
  if (odd(timer_pass)) gfx::draw_text(x, y, "CORRECT");
  draw_preset(main_font(), gfx::c_white, 1, 0, 0);
}

obj_pass_button::obj_pass_button() {
  expose("button_code", &button_code);
  expose("active", &active);
}

void obj_pass_button::step() {
  visible = true;  // a tap area: it draws nothing but takes taps
  obj_pass_show* d = engine().find<obj_pass_show>();
  if (d) active = d->active == 1 && d->visible ? 1 : 0;
  if (!on_shown_plane() || !l3_input(*this)) return;
  ctr& c = CTR();
  if (active == 1 && d) {
    if (c.open_eyes == 1) {
      create_asker(156);
      return;
    }
    if (button_code == 10)
      d->pass.clear();
    else if (button_code == 11)
      d->pass += "*";
    else if (button_code >= 1 && button_code <= 9)
      d->pass += static_cast<char>('0' + button_code);
    sfx_audio_play(kKeySound, 1);
  } else {
    create_asker(c.open_eyes == 1 ? 155 : 138);
  }
}

}  // namespace ond
