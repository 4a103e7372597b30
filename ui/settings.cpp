/*
 * Runs the settings panel, its rows and brightness slider, and the back button of the menu
 * screens. The panel creates its rows and slider as separate instances that hold its id in
 * `father`; each step they look the panel up, copy its alpha and place themselves around it, and
 * they destroy themselves once it is gone. Input is shared through `clickable_layer` in ctr: the
 * panel's parts answer at 1, the back button at 0. Setting the panel's `death` to 1 starts the
 * closing, and when the fade ends the panel saves the settings, hands input back and destroys
 * itself.
 */
#include "ui/settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "text/txt.h"
#include "ui/diary.h"
#include "ui/language_panel.h"

namespace ond {

OND_OBJECT(obj_backSettings, "");
OND_OBJECT(obj_menu_settingsButton, "");
OND_OBJECT(obj_menu_settingsPolzun, "");
OND_OBJECT(obj_backbutton, "");

namespace {

constexpr int kMenuClick = 37;

// Gives null when the panel is gone, is being destroyed, or the id belongs to another class, so
// callers look it up afresh each step instead of keeping a pointer that could dangle.
obj_backSettings* panel_of(int id) {
  Instance* i = engine().instance_by_id(id);
  return i && i->alive() && i->is<obj_backSettings>() ? static_cast<obj_backSettings*>(i) : nullptr;
}

// The pointer is more than `margin` px outside a sprite drawn centred at
// (cx, cy) with the given scale.
bool pointer_outside(int spr, double cx, double cy, double xs, double ys, double margin) {
  // A missing sprite counts as 0 by 0, which leaves just the margin around the centre as inside.
  double w = spr >= 0 ? gfx::sprite_width(spr) : 0;
  double h = spr >= 0 ? gfx::sprite_height(spr) : 0;
  double mx = engine().gui_mouse_x(), my = engine().gui_mouse_y();
  // Either axis is enough to be outside. For a sprite 600 px wide at scale 1 with margin 10, that
  // means more than 310 px left or right of cx.
  return std::fabs(mx - cx) > w * xs / 2 + margin || std::fabs(my - cy) > h * ys / 2 + margin;
}

}  // namespace

std::string brightness_label(double b) {
  // Rounds to hundredths before the whole-number test, so 0.996 becomes 1 and is written "1",
  // while 0.5 is written "0.50".
  double r = std::round(b * 100) / 100;
  char buf[32];
  if (std::fabs(r - std::round(r)) < 1e-9)
    std::snprintf(buf, sizeof buf, "%d", static_cast<int>(std::round(r)));
  else
    std::snprintf(buf, sizeof buf, "%.2f", r);
  return buf;
}

// ---------------------------------------------------------------- panel

obj_backSettings::obj_backSettings() {
  depth = -1200;
  expose("alpha", &alpha);
  expose("death", &death);
}

// The early return leaves `clickable_layer` alone, so asking for a panel that is already open does
// not pull input away from a dialog above it.
obj_backSettings* open_settings_panel() {
  Engine& e = engine();
  if (obj_backSettings* p = e.find<obj_backSettings>()) return p;
  CTR().clickable_layer = 1;
  return e.create<obj_backSettings>(e.display_width() / 2.0, e.display_height() / 2.0, -1200);
}

void obj_backSettings::create() {
  depth = -1200;
  Engine& e = engine();
  x = e.display_width() / 2.0;
  y = e.display_height() / 2.0;
  sprite_index = gfx::sprite_find("spr_backSettings");
  // The list has no kind 2. The rows get depth -1210 against the panel's -1200, which keeps them
  // in front of its background.
  for (int type : {0, 1, 3, 4, 5})
    e.instance_create(x, y, -1210, "obj_menu_settingsButton", {{"type", type}, {"father", id}});
  e.instance_create(x, y, -1210, "obj_menu_settingsPolzun", {{"father", id}});
}

// Opening takes 20 steps of 0.05. Closing takes 10 steps of 0.1 from full alpha, and fewer when it
// starts before the panel has fully appeared.
void obj_backSettings::step() {
  Engine& e = engine();
  ctr& C = CTR();
  x = e.display_width() / 2.0;
  y = e.display_height() / 2.0;
  // The panel's fades are fixed steps, whatever the frame factor.
  if (death == 0) {
    alpha = std::min(1.0, alpha + 0.05);
    // A press counts as outside from 10 px beyond the panel's edge, and it is ignored while
    // another layer owns input, so a press meant for a dialog on top does not close the panel
    // beneath it.
    if (e.mouse_pressed() && C.clickable_layer == 1 &&
        pointer_outside(sprite_index, x, y, 1, 1, 10))
      death = 1;
    return;
  }
  alpha -= 0.1;
  // The small tolerance absorbs rounding left by the repeated subtraction, which could otherwise
  // cost one more step.
  if (alpha > 1e-9) return;
  alpha = 0;
  // The rows and the slider change the values in ctr at once but do not save them; this is where
  // they are written, once per closing.
  settings_ini_save();
  // Input goes back only if nothing else took it meanwhile.
  if (C.clickable_layer == 1) C.clickable_layer = 0;
  // The rows and the slider find no panel at their next step and remove themselves, so nothing has
  // to be destroyed here for them.
  e.instance_destroy(this);
}

void obj_backSettings::draw_gui() {
  Engine& e = engine();
  gfx::draw_rectangle_colour(0, 0, e.display_width(), e.display_height(), gfx::c_black,
                             alpha * 0.7, false);
  // The background fades at twice the speed of its texts: it is opaque from alpha 0.5 on.
  draw_centred(sprite_index, x, y, 1, std::min(1.0, alpha * 2));
  draw_preset(main_font(), gfx::c_white, alpha, 1, 1);
  gfx::draw_text_ext_transformed(x, y - 320, word("setting_word", 0), -1, -1, 0.66, 0.66, 0);
  gfx::draw_text_ext_transformed(x, y - 180, word("setting_word", 3), -1, -1, 0.66, 0.66, 0);
  // Puts the text state back to opaque white, so that what is drawn next does not inherit the
  // panel's fade and centring.
  draw_preset(main_font(), gfx::c_white, 1, 0, 0);
}

// ---------------------------------------------------------------- rows

obj_menu_settingsButton::obj_menu_settingsButton() {
  depth = -1210;
  expose("type", &type);
  expose("father", &father);
  expose("alpha", &alpha);
  expose("press", &press);
  expose("scale", &scale);
}

int obj_menu_settingsButton::sprite() const {
  if (type == 0 || type == 1) return gfx::sprite_find("spr_settingsButton_switch");
  if (type == 3) return gfx::sprite_find("spr_settingsInfo");
  return gfx::sprite_find("spr_settingsButton");
}

void obj_menu_settingsButton::step() {
  obj_backSettings* p = panel_of(father);
  if (!p) {
    engine().instance_destroy(this);
    return;
  }
  alpha = p->alpha;
  double dx = 0, dy = 0;
  // Offsets from the panel's centre: the two switches stand side by side above it, the other rows
  // below it, 100 px apart.
  switch (type) {
    case 0: dx = -160; dy = -250; break;
    case 1: dx = 160; dy = -250; break;
    case 3: dy = 100; break;
    case 4: dy = 200; break;
    default: dy = 300; break;
  }
  x = p->x + dx;
  y = p->y + dy;
  int spr = sprite();
  sprite_index = spr;
  ctr& C = CTR();
  // A panel on its way out takes no more presses.
  if (anim_.idle() && p->death == 0 && C.clickable_layer == 1 && engine().mouse_pressed() &&
      gui_hit_centred(spr, x, y, anim_.scale)) {
    anim_.start();
    sfx_audio_play(kMenuClick, 1);
  }
  // The action waits until the press animation reports its moment, so it does not run in the step
  // of the press itself.
  if (anim_.update(C.c)) act();
  // `press` and `scale` are copies for the outside and for drawing. The animation keeps its own
  // state, so writing to them has no lasting effect.
  press = anim_.press;
  scale = anim_.scale;
  image_xscale = image_yscale = scale;
}

void obj_menu_settingsButton::act() {
  ctr& C = CTR();
  Engine& e = engine();
  switch (type) {
    case 0:
      C.music_play = C.music_play == 1 ? 0 : 1;
      break;
    case 1:
      C.sfx_play = C.sfx_play == 1 ? 0 : 1;
      // Off means silence now, also for loops already running.
      if (C.sfx_play == 0) sfx_silence_all();
      break;
    case 3:
      e.instance_create(x, y, -1500, "obj_backSettings_language");
      break;
    case 4:
      // The same room test picks the label in draw_gui; the two must change together, or the row
      // would ask something other than it says.
      if (e.room_name() == "rm_mainMenu")
        create_asker_kind(ask_reset_progress);
      else
        create_asker_kind(ask_exit_to_menu);
      break;
    default:
      // Closing is just a mark on the panel, which then does the fade, the save and the release of
      // input in its own step.
      if (obj_backSettings* p = panel_of(father))
        if (p->death == 0) p->death = 1;
      break;
  }
}

// Room between the switch row's dot and its lamp, at the row's own size.
constexpr double kSwitchLabelWidth = 190;

void obj_menu_settingsButton::draw_gui() {
  // Drawing copes with a missing ctr or txt: a switch then reads as option 1 and the language name
  // stays empty.
  ctr* C = CTR_or_null();
  txt* t = TXT_or_null();
  int spr = sprite();
  int frame = 0;
  if (C && type == 0) frame = C->music_play == 1 ? 1 : 0;
  if (C && type == 1) frame = C->sfx_play == 1 ? 1 : 0;
  if (spr >= 0) {
    gfx::SpriteInfo info = gfx::sprite_info(spr);
    // Shifts the sprite so that its middle lands on (x, y) whatever its origin. At scale 1, a
    // picture 200 px wide with its origin at 0 moves 100 px left; with its origin at 100 it does
    // not move.
    gfx::draw_sprite_ext(spr, frame, x - (info.width / 2.0 - info.origin_x) * scale,
                         y - (info.height / 2.0 - info.origin_y) * scale, scale, scale, 0,
                         gfx::c_white, alpha);
  }
  bool german = t && t->lan == 2;
  draw_preset(main_font(), gfx::c_black, alpha, 1, 1);
  double s = 0.66;
  // A switch's label stands between the row's dot and its lamp: a longer
  // wording is drawn smaller rather than over them.
  auto switch_label = [&](const std::string& text, double size) {
    // Measured unscaled in the font set above, so draw_preset has to run first. A label 380 px
    // wide is limited to 190 / 380 = 0.5, below the usual 0.66. An empty label skips the division.
    const double w = gfx::string_width(text);
    if (w > 0) size = std::min(size, kSwitchLabelWidth / w);
    gfx::draw_text_ext_transformed(x, y, text, -1, -1, size * scale, size * scale, 0);
  };
  switch (type) {
    case 0:
      switch_label(word("setting_word", 1) + ": " + word("setOption", C ? C->music_play : 1),
                   german ? 0.53 : s);
      break;
    case 1:
      switch_label(word("setting_word", 2) + ": " + word("setOption", C ? C->sfx_play : 1),
                   german ? 0.43 : s);
      break;
    case 3:
      gfx::draw_text_ext_transformed(x - 150 * scale, y, word("setting_word", 5), -1, -1, s * scale,
                                     s * scale, 0);
      gfx::set_colour(gfx::c_white);
      // The clamp keeps a language number outside 0 to 12 from indexing beyond the names.
      gfx::draw_text_ext_transformed(x + 150 * scale, y,
                                     t ? t->setting_language[std::clamp(t->lan, 0, 12)] : "", -1,
                                     -1, s * scale, s * scale, 0);
      break;
    case 4:
      if (engine().room_name() == "rm_mainMenu") {
        gfx::draw_text_ext_transformed(x, y, word("setting_word", 6), -1, -1, 0.53 * scale,
                                       0.53 * scale, 0);
      } else {
        // Wraps at the width the reset label has, so both read alike.
        double w = gfx::string_width(word("setting_word", 6));
        draw_text_ext_transformed_type(x, y, word("setting_word", 8), -1, w, 0.53 * scale,
                                       0.53 * scale, 0);
      }
      break;
    default:
      gfx::draw_text_ext_transformed(x, y, word("setting_word", 7), -1, -1, s * scale, s * scale,
                                     0);
      break;
  }
  draw_preset(main_font(), gfx::c_white, 1, 0, 0);
}

// ---------------------------------------------------------------- slider

obj_menu_settingsPolzun::obj_menu_settingsPolzun() {
  depth = -1210;
  expose("father", &father);
  expose("alpha", &alpha);
  expose("press", &press);
  expose("xx", &xx);
  expose("scale", &scale);
}

void obj_menu_settingsPolzun::create() {
  depth = -1210;
  // Brightness 0 to 2 maps onto 0 to 580 px, so brightness 1 puts the knob in the middle at 290. A
  // value outside that range is clamped for the knob alone.
  xx = std::clamp(CTR().brightness * 290, 0.0, 580.0);
  sprite_index = gfx::sprite_find("spr_settings_polzun");
}

void obj_menu_settingsPolzun::step() {
  obj_backSettings* p = panel_of(father);
  if (!p) {
    engine().instance_destroy(this);
    return;
  }
  Engine& e = engine();
  ctr& C = CTR();
  alpha = p->alpha;
  bar_left = p->x - 290;
  x = p->x + xx - 290;
  y = p->y - 100;
  // Holding is enough: a press elsewhere that slides onto the knob grabs it.
  if (press == 0 && p->death == 0 && C.clickable_layer == 1 && e.mouse_down() &&
      gui_hit_centred(sprite_index, x, y, scale, 84, 84)) {
    press = 1;
    sfx_audio_play(kMenuClick, 1);
  }
  // While held, the knob follows the pointer at any height. Beyond the right end it stays at 580,
  // which is brightness 2. `x` is worked out again so that the knob is drawn at the new place in
  // the same frame.
  if (press > 0 && e.gui_mouse_x() >= bar_left) {
    xx = std::clamp(e.gui_mouse_x() - bar_left, 0.0, 580.0);
    C.brightness = xx / 290;
    x = p->x + xx - 290;
  }
  if (press == 1) {
    scale -= 0.03 * C.c;
    if (scale <= 0.9 + 1e-9) {
      scale = 0.9;
      press = 2;
    }
  } else if (press == 2) {
    if (scale < 1 - 1e-9) scale = std::min(1.0, scale + 0.03 * C.c);
    // The knob grows back while the button is still held, but `press` stays 2 until release, which
    // is what keeps the drag going.
    if (scale >= 1 - 1e-9 && !e.mouse_down()) {
      scale = 1;
      press = 0;
    }
  }
  image_xscale = image_yscale = scale;
}

void obj_menu_settingsPolzun::draw_gui() {
  obj_backSettings* p = panel_of(father);
  if (!p) return;
  int empty = gfx::sprite_find("spr_settings_empty");
  int full = gfx::sprite_find("spr_settings_full");
  draw_centred(empty, p->x, y, 1, alpha);
  if (full >= 0) {
    int w = gfx::sprite_width(full), h = gfx::sprite_height(full);
    // Draws just the left part of the full bar, in proportion to the knob: at xx 290 it is half
    // the picture. A part that rounds to 0 px is not drawn.
    int part = static_cast<int>(std::round(w * xx / 580));
    if (part > 0)
      gfx::draw_sprite_general(full, 0, 0, 0, part, h, p->x - 296, y - 12, 1, 1, 0, gfx::c_white,
                               alpha);
  }
  draw_centred(sprite_index, x, y, scale, alpha);
  draw_preset(main_font(), gfx::c_black, alpha, 1, 1);
  std::string label = brightness_label(CTR().brightness);
  // Four characters still have to fit on the cap.
  double ts = (label.size() > 2 ? 0.46 : 0.53) * scale;
  gfx::draw_text_ext_transformed(x, y, label, -1, -1, ts, ts, 0);
  draw_preset(main_font(), gfx::c_white, 1, 0, 0);
}

// ---------------------------------------------------------------- back button

obj_backbutton::obj_backbutton() {
  expose("alpha", &alpha);
  expose("press", &press);
  expose("scale", &scale);
}

// A press shrinks the button to 0.9, then the room changes, then it grows back to 1. At frame
// factor 1 the shrinking takes four steps.
void obj_backbutton::step() {
  Engine& e = engine();
  ctr& C = CTR();
  if (alpha < 1) alpha = std::min(1.0, alpha + 0.015 * C.c);
  x = 70;
  y = 70;
  int spr = gfx::sprite_find("spr_backbutton");
  sprite_index = spr;
  // In the diary a press first closes the open page, never the diary too.
  const obj_noteCreators* diary = e.find<obj_noteCreators>();
  const bool page_open = diary && diary->busy();
  if (press == 0) {
    if (e.mouse_pressed() && C.clickable_layer == 0 && !page_open &&
        gui_hit_centred(spr, x, y, 0.9 * scale)) {
      press = 1;
      sfx_audio_play(kMenuClick, 1);
    }
  } else if (press == 1) {
    scale -= 0.03 * C.c;
    if (scale <= 0.9 + 1e-9) {
      scale = 0.9;
      press = 2;
      // In a room other than these two the button animates but leads nowhere.
      if (e.room_name() == "rm_LevelChooser") {
        room_travel(room::kMainMenu);
        // Leaving the level chooser also clears the chosen chapter and level, which the tutorial's
        // activity rule reads.
        C.currentGlava = -1;
        C.currentLevel = -1;
      } else if (e.room_name() == "rm_NotesList") {
        room_travel(room::kMainMenu);
      }
    }
  } else {
    scale += 0.03 * C.c;
    if (scale >= 1 - 1e-9) {
      scale = 1;
      press = 0;
    }
  }
  // The button rests at 0.9 of its sprite's size; the hit test and draw_gui use the same factor,
  // so the touch area matches the picture.
  image_xscale = image_yscale = 0.9 * scale;
}

void obj_backbutton::draw_gui() {
  int spr = gfx::sprite_find("spr_backbutton");
  if (spr < 0) return;
  // The picture points right; the button points back.
  gfx::draw_sprite_ext(spr, 0, x, y, -0.9 * scale, 0.9 * scale, 0, gfx::c_white, alpha);
}

}  // namespace ond
