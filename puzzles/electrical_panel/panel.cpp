/*
 * Checks that switches are thrown in a drawn order and turns the lights on at the end. The
 * switches do the judging: each compares its own number with the entry at the panel object's
 * mystep, then advances that count or resets it. The panel object only watches the count, and on
 * reaching five it sets the lights flag, saves and announces the success. That flag then blocks
 * the switches for good.
 */
#include "puzzles/electrical_panel/panel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/adverts.h"
#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/app.h"
#include "platform/draw.h"

namespace ond {

OND_OBJECT(obj_room2_render1_co, "");
OND_OBJECT(obj_room2_render1_p1, "");

namespace {

constexpr int kLights = 0;
constexpr int kShortExplained = 10;
constexpr int kSteps = 5;

constexpr int kNotFirstText = 57;
constexpr int kShortText = 42;
constexpr int kLightsText = 43;
constexpr int kHintText = 86;

constexpr int kRightSound = 61;
constexpr int kShortSound = 64;
constexpr int kLightsSound = 73;

constexpr int kFrameOff = 0, kFrameOn = 1, kFrameFirst = 2;
constexpr int kSparks = 20;
constexpr int kDebugFont = 5;  // fn_test

// Order is ignored here, so the hint shows which switches belong to the run but not their
// sequence.
bool in_target(const ctr& c, int type) {
  return std::find(c.r2_keypart.begin(), c.r2_keypart.end(), type) != c.r2_keypart.end();
}

void debug_label(double x, double y, const std::string& s) {
  gfx::set_font(kDebugFont);
  gfx::set_colour(gfx::c_white);
  gfx::set_halign(gfx::Align::Center);
  gfx::draw_text(x, y, s);
  // Alignment is shared drawing state, so it is put back for whatever draws next.
  gfx::set_halign(gfx::Align::Left);
}

}  // namespace

obj_room2_render1_co::obj_room2_render1_co() {
  expose("mystep", &mystep);
  expose("show_help", &show_help);
  expose("help_time", &help_time);
}

void obj_room2_render1_co::create() {
  mystep = 0;
  show_help = 0;
  help_time = 30;
  metric_puzzle_enter(puzzle_electrical_panel);
}

void obj_room2_render1_co::step() {
  ctr& c = CTR();
  // The flag is tested as well because mystep stays at five; without it the success would repeat
  // every step.
  if (condition_flag(1, kLights) == 0 && mystep >= kSteps) {
    set_condition_flag(1, kLights, 1);
    // Closing the game now must not put the lights out again.
    game_ini_save();
    create_asker(kLightsText);
    sfx_audio_play(kLightsSound, 1);
    metric_puzzle_pass(puzzle_electrical_panel);
  }
  if (show_help == 1) {
    // At c = 1 the hint lasts 300 steps. If a box is open when it runs out, the marks stay until
    // the layer is free, and the text comes then.
    help_time -= 0.1 * CTR().c;
    if (help_time <= 0 && c.clickable_layer == 0) {
      help_time = 30;
      show_help = 0;
      create_asker(kHintText);
    }
  }
}

void obj_room2_render1_co::draw() {
  if (!options().debug) return;
  const ctr& c = CTR();
  for (int k = 0; k < kSteps; ++k)
    debug_label(x + 30 * k, y, "[" + std::to_string(c.r2_keypart[k]) + "]");
}

obj_room2_render1_p1::obj_room2_render1_p1() { expose("type", &type); }

void obj_room2_render1_p1::create() {
  sprite_index = gfx::sprite_find("spr_room2_render_1p1");
  image_speed = 0;
  image_index = kFrameOff;
}

void obj_room2_render1_p1::mouse_pressed() {
  ctr& c = CTR();
  auto* panel = engine().find<obj_room2_render1_co>();
  // The mystep test covers the time between the fifth right switch and the panel's next step, when
  // the flag is still 0 and an index of 5 would pass the last of the five entries.
  if (!panel || condition_flag(1, kLights) != 0 || c.clickable_layer != 0 || panel->mystep >= kSteps)
    return;
  // Only the next number in order is right, so pressing a switch that is already on counts as
  // wrong unless it is also the next entry.
  if (c.r2_keypart[panel->mystep] == type) {
    image_index = kFrameOn;
    panel->mystep += 1;
    sfx_audio_play(kRightSound, 1);
    return;
  }
  // Clears the pressed switch too. The count must return to zero along with the frames, or the lit
  // switches would no longer match it.
  for (Instance* s : engine().instances_of("obj_room2_render1_p1")) s->image_index = kFrameOff;
  // With nothing thrown yet there is nothing to short, so a wrong start brings only a text.
  if (panel->mystep == 0) {
    create_asker(kNotFirstText);
    return;
  }
  panel->mystep = 0;
  sfx_audio_play(kShortSound, 1);
  engine().instance_create(x, y, depth - 10, "obj_effect_2");
  for (int k = 0; k < kSparks; ++k) engine().instance_create(x, y, depth - 1, "obj_effect_1");
  // The short is explained once; the flag keeps later ones to sound and sparks.
  if (condition_flag(1, kShortExplained) == 0) {
    set_condition_flag(1, kShortExplained, 1);
    create_asker(kShortText);
  }
}

void obj_room2_render1_p1::draw() {
  const ctr& c = CTR();
  const bool on = image_index >= kFrameOn;
  // The switch the run starts from is worn from use: it always shows.
  const int frame = on ? kFrameOn : (type == c.r2_keypart[0] ? kFrameFirst : kFrameOff);
  if (sprite_index >= 0) gfx::draw_sprite_ext(sprite_index, frame, x, y, 1, 1, 0, gfx::c_white, 1);
  const auto* panel = engine().find<obj_room2_render1_co>();
  if (panel && panel->show_help == 1 && in_target(c, type)) {
    const int mark = gfx::sprite_find("spr_UI_eye_point");
    // The mark pulses between 0.4 and 0.6 of its size, about once in 2.5 seconds.
    const double s = 0.5 + 0.1 * std::sin(engine().current_time_ms() / 400);
    if (mark >= 0) gfx::draw_sprite_ext(mark, 0, x, y, s, s, 0, gfx::c_white, 1);
  }
  if (options().debug) debug_label(x, y - 35, std::to_string(type));
}

}  // namespace ond
