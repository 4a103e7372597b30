/*
 * Runs the language choice as a modal panel. On creation the panel takes over the input layer and
 * spawns its buttons, which keep its id in father and copy its fade and position every step. A
 * finished button press sets the language in the shared text object and marks the panel dead
 * through death. The panel then fades out, saves the settings, gives the input layer back and
 * destroys itself; the buttons go once they can no longer find it.
 */
#include "ui/language_panel.h"

#include <algorithm>
#include <cmath>

#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/fonts.h"
#include "text/txt.h"

namespace ond {

OND_OBJECT(obj_backSettings_language, "");
OND_OBJECT(obj_menu_settingsButton_language, "");

namespace {

constexpr double kPanelXScale = 2, kPanelYScale = 0.7;

// Gives null for an unknown id, a dead instance or one of another type, so the cast is reached
// only after the type check.
obj_backSettings_language* panel_of(int id) {
  Instance* i = engine().instance_by_id(id);
  return i && i->alive() && i->is<obj_backSettings_language>()
             ? static_cast<obj_backSettings_language*>(i)
             : nullptr;
}

}  // namespace

int language_name_font(int lan) {
  struct Pick { const char* name; int number; };
  Pick p{"fn_Big", 3};
  switch (lan) {
    case 8: p = {"fn_china", 8}; break;
    case 9: p = {"fn_hin", 0}; break;
    case 10: p = {"fn_japona", 1}; break;
    case 11: p = {"fn_tai", 9}; break;
    case 12: p = {"fn_corea", 2}; break;
    default: break;
  }
  // The fixed number serves only when the lookup by name gives a negative result.
  int f = fonts::find(p.name);
  return f >= 0 ? f : p.number;
}

// ---------------------------------------------------------------- panel

obj_backSettings_language::obj_backSettings_language() {
  depth = -1500;
  expose("alpha", &alpha);
  expose("death", &death);
  expose("saved_layer", &saved_layer);
}

void obj_backSettings_language::create() {
  depth = -1500;
  Engine& e = engine();
  x = e.display_width() / 2.0;
  y = e.display_height() / 2.0;
  sprite_index = gfx::sprite_find("spr_backSettings_language");
  image_xscale = kPanelXScale;
  image_yscale = kPanelYScale;
  ctr& C = CTR();
  // Must be read before the next line overwrites it, or closing would restore layer 2 instead of
  // the earlier one.
  saved_layer = C.clickable_layer;
  C.clickable_layer = 2;
  // Buttons fill columns of four, top to bottom: k = 5 lands in column 1, row 1, at x - 160, y -
  // 30, and k = 12 stands alone at the top of the fourth column.
  for (int k = 0; k < 13; ++k)
    e.instance_create(x - 480 + (k / 4) * 320, y - 130 + (k % 4) * 100, -1510,
                      "obj_menu_settingsButton_language", {{"type", k}, {"father", id}});
}

void obj_backSettings_language::step() {
  Engine& e = engine();
  ctr& C = CTR();
  x = e.display_width() / 2.0;
  y = e.display_height() / 2.0;
  if (death == 0) {
    alpha = std::min(1.0, alpha + 0.05);
    // Any press off the panel closes it, whoever holds input.
    if (e.mouse_pressed() && sprite_index >= 0) {
      double w = gfx::sprite_width(sprite_index) * kPanelXScale;
      double h = gfx::sprite_height(sprite_index) * kPanelYScale;
      double mx = e.gui_mouse_x(), my = e.gui_mouse_y();
      if (std::fabs(mx - x) > w / 2 + 10 || std::fabs(my - y) > h / 2 + 10) death = 1;
    }
    return;
  }
  alpha -= 0.1;
  // Repeated subtraction of 0.1 can leave a tiny positive remainder, which the tolerance counts as
  // zero.
  if (alpha > 1e-9) return;
  alpha = 0;
  settings_ini_save();
  // A layer that something else set meanwhile is left alone.
  if (C.clickable_layer == 2) C.clickable_layer = saved_layer;
  e.instance_destroy(this);
}

void obj_backSettings_language::draw_gui() {
  Engine& e = engine();
  gfx::draw_rectangle_colour(0, 0, e.display_width(), e.display_height(), gfx::c_black,
                             alpha * 0.8, false);
  // The doubled alpha makes the panel sprite opaque halfway through the fade, at alpha 0.5.
  if (sprite_index >= 0)
    gfx::draw_sprite_ext(sprite_index, 0, x, y, kPanelXScale, kPanelYScale, 0, gfx::c_white,
                         std::min(1.0, alpha * 2));
  txt* t = TXT_or_null();
  draw_preset(main_font(), gfx::c_white, alpha, 1, 1);
  gfx::draw_text_ext_transformed(x, y - 200, t ? t->get("setting_word", 5) : "", -1, -1, 0.66,
                                 0.66, 0);
  draw_preset(main_font(), gfx::c_white, 1, 0, 0);
}

// ---------------------------------------------------------------- buttons

obj_menu_settingsButton_language::obj_menu_settingsButton_language() {
  depth = -1510;
  expose("type", &type);
  expose("father", &father);
  expose("alpha", &alpha);
  expose("press", &press);
  expose("scale", &scale);
}

void obj_menu_settingsButton_language::step() {
  obj_backSettings_language* p = panel_of(father);
  if (!p) {
    engine().instance_destroy(this);
    return;
  }
  alpha = p->alpha;
  // Same grid as in the panel's create(), worked out again each step so the buttons follow the
  // panel when the display size changes.
  x = p->x - 480 + (type / 4) * 320;
  y = p->y - 130 + (type % 4) * 100;
  int spr = gfx::sprite_find("spr_settingsButton_language");
  sprite_index = spr;
  ctr& C = CTR();
  if (anim_.idle() && p->death == 0 && C.clickable_layer == 2 && engine().mouse_pressed() &&
      gui_hit_centred(spr, x, y, anim_.scale)) {
    anim_.start();
    sfx_audio_play(37, 1);
  }
  // The choice takes effect when the press animation reports it, not on the press itself, and the
  // panel closes even if there is no text object.
  if (anim_.update(C.c)) {
    if (txt* t = TXT_or_null()) {
      t->lan = std::clamp(type, 0, 12);
      t->user_event(0);
    }
    p->death = 1;
  }
  press = anim_.press;
  scale = anim_.scale;
  image_xscale = image_yscale = scale;
}

void obj_menu_settingsButton_language::draw_gui() {
  int spr = gfx::sprite_find("spr_settingsButton_language");
  txt* t = TXT_or_null();
  bool current = t && t->lan == type;
  if (spr >= 0) {
    gfx::SpriteInfo info = gfx::sprite_info(spr);
    // Shifts by the gap between the sprite's origin and its middle, so it is centred on x, y:
    // width 200 with origin 0 draws from x - 100 at scale 1.
    gfx::draw_sprite_ext(spr, current ? 1 : 0, x - (info.width / 2.0 - info.origin_x) * scale,
                         y - (info.height / 2.0 - info.origin_y) * scale, scale, scale, 0,
                         gfx::c_white, alpha);
  }
  draw_preset(language_name_font(type), gfx::c_black, alpha, 1, 1);
  gfx::draw_text_ext_transformed(x, y, t ? t->setting_language[std::clamp(type, 0, 12)] : "", -1,
                                 -1, 0.66 * scale, 0.66 * scale, 0);
  draw_preset(main_font(), gfx::c_white, 1, 0, 0);
}

}  // namespace ond
