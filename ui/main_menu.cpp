#include "ui/main_menu.h"

#include <algorithm>
#include <cmath>

#include "core/ctr.h"
#include "core/save.h"
#include "core/settings_config.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/log.h"
#include "platform/system.h"
#include "platform/url.h"
#include "text/txt.h"
#include "ui/settings.h"
#include "ui/splash.h"

namespace ond {

OND_OBJECT(obj_menuDrawer, "");
OND_OBJECT(obj_menu_button, "");
OND_OBJECT(obj_menuBack, "");

namespace {

constexpr double kEps = 1e-9;
constexpr int kPressSound = 37;
constexpr int kArrivalSound = 47;
constexpr int kGlitchSounds[] = {24, 25, 27, 28};
constexpr const char* kBackgroundFile = "menu/menu_back.png";
constexpr int kVersionFont = 3;

double cf() {
  ctr* c = CTR_or_null();
  return c ? c->c : 1;
}

bool saved_run(const ctr& c) { return c.savedLevel != "empty" && is_play_room(c.savedLevel); }

}  // namespace

bool has_saved_run() {
  ctr* c = CTR_or_null();
  return c && saved_run(*c);
}

// ---------------------------------------------------------------- drawer

obj_menuDrawer::obj_menuDrawer() {
  depth = -100;
  expose("alpha", &alpha);
  expose("timer2", &timer2);
  expose("candraw", &candraw);
  expose("timer", &timer);
}

void obj_menuDrawer::create() { depth = -100; }

void obj_menuDrawer::step() {
  Engine& e = engine();
  double c = cf();
  if (timer2 < 4 - kEps) timer2 += 0.1 * c;
  if (timer2 >= 4 - kEps) {
    candraw = 1;
    e.with<obj_menu_button>([](obj_menu_button& b) { b.cancreate = 1; });
    for (Instance* p : e.instances_of("o_projectsPlacer")) p->set_field("cancreate", 1);
  }
  if (alpha < 1) {
    if (candraw == 1) alpha = std::min(1.0, alpha + 0.015 * c);
  } else {
    if (timer < 145) timer += 1 * c;
    if (timer >= 145 - kEps) {
      sfx_audio_play(kGlitchSounds[sys::irandom(3)], 0.05);
      timer = sys::random(10);
    }
  }
}

void obj_menuDrawer::draw() {
  Engine& e = engine();
  int logo = gfx::sprite_find("spr_logoGame");
  double a = alpha;
  if (timer >= 135 && timer < 145 && static_cast<long>(std::lround(timer)) % 2 == 1) a = 0.8;
  if (logo >= 0)
    gfx::draw_sprite_ext(logo, 0, e.room_width() / 2.0, e.room_height() / 2.0 - 200, 1, 1, 0,
                         gfx::c_white, a);
  const ViewDef& v = e.view();
  gfx::set_font(kVersionFont);
  gfx::set_colour(gfx::c_white);
  gfx::set_alpha(1);
  // Right-aligned so the whole text stays on screen whatever its width.
  gfx::set_halign(gfx::Align::Right);
  gfx::set_valign(gfx::VAlign::Middle);
  gfx::draw_text_ext_transformed(v.x + v.w - 24, v.y + v.h - 30, kGameVersion, -1, -1, 1, 1, 0);
  gfx::set_alpha(1);
}

// ---------------------------------------------------------------- buttons

obj_menu_button::obj_menu_button() {
  expose("type", &type);
  expose("alpha", &alpha);
  expose("cancreate", &cancreate);
  expose("press", &press);
  expose("scale", &scale);
}

void obj_menu_button::place() {
  Engine& e = engine();
  switch (type) {
    case menu_select_level:
    case menu_settings:
    case menu_continue:
      sprite_index = gfx::sprite_find("spr_buttonSummary");
      x = e.room_width() / 2.0;
      break;
    case menu_feedback:
      sprite_index = gfx::sprite_find("spr_buttonSummary");
      break;
    case menu_social:
      sprite_index = gfx::sprite_find("spr_socialButton");
      break;
    case menu_diary:
      sprite_index = gfx::sprite_find("spr_Book");
      x = e.view().x + 60;
      y = e.view().y + 60;
      break;
    default:
      break;
  }
  image_xscale = image_yscale = scale;
}

void obj_menu_button::step() {
  Engine& e = engine();
  ctr& c = CTR();
  if (cancreate == 1 && alpha < 1) alpha = std::min(1.0, alpha + 0.015 * c.c);
  place();
  if (e.mouse_pressed() && press == 0 && c.clickable_layer == 0 &&
      point_inside(e.mouse_x(), e.mouse_y())) {
    press = 1;
    sfx_audio_play(kPressSound, 1);
  }
  if (press == 1) {
    scale -= 0.03 * c.c;
    if (scale <= 0.9 + kEps) {
      scale = 0.9;
      press = 2;
      act();
    }
  } else if (press == 2) {
    scale += 0.03 * c.c;
    if (scale >= 1 - kEps) {
      scale = 1;
      press = 0;
    }
  }
  image_xscale = image_yscale = scale;
}

void obj_menu_button::act() {
  Engine& e = engine();
  ctr& c = CTR();
  switch (type) {
    case menu_select_level:
      c.currentGlava = 0;
      room_travel(room::kLevelChooser);
      break;
    case menu_settings:
      c.clickable_layer = 1;
      e.instance_create(x, y, 0, "obj_backSettings");
      break;
    case menu_feedback:
      e.instance_create(x, y, 0, "obj_feedback_ask");
      break;
    case menu_social:
      url::open_url(config::kSocialUrl);
      break;
    case menu_diary:
      room_travel(room::kNotesList);
      break;
    case menu_continue:
      continue_saved_run();
      break;
    default:
      break;
  }
}

void obj_menu_button::draw() {
  if (sprite_index < 0) return;
  ctr* c = CTR_or_null();
  bool dim = type == menu_continue && c && !saved_run(*c);
  double a = dim ? alpha * 0.4 : alpha;
  gfx::draw_sprite_ext(sprite_index, 0, x, y, scale, scale, 0, gfx::c_white, a);

  std::string label;
  double ls = scale;
  gfx::set_font(main_font());
  switch (type) {
    case menu_select_level:
    case menu_settings: {
      label = word("menu_word", type == menu_select_level ? 1 : 2);
      int w = gfx::string_width(label);
      ls = (w > 300 ? 300.0 / w : 1.0) * scale;
      break;
    }
    case menu_feedback: label = word("menu_word", 5); break;
    case menu_continue: label = word("menu_word", 0); break;
    default: return;
  }
  gfx::set_colour(gfx::c_white);
  gfx::set_alpha(a);
  gfx::set_halign(gfx::Align::Center);
  gfx::set_valign(gfx::VAlign::Middle);
  gfx::draw_text_ext_transformed(x, y, label, -1, -1, ls, ls, 0);
  gfx::set_alpha(1);
}

void continue_saved_run() {
  ctr& c = CTR();
  if (!saved_run(c)) return;
  const std::string target = c.savedLevel;
  int number = engine().room_number(target);
  if (number < 0) return;
  if (c.old_save_detect == 0) {
    game_ini_load();
    room_travel(number);
    c.r3_checkvideo = 1;
    return;
  }
  // An old save migrated at this start: its level begins again.
  c.old_save_detect = 0;
  if (target == "rm_ch1_0") {
    c.currentGlava = 0;
    c.currentLevel = 0;
  } else if (target == "rm_ch2_0") {
    c.currentGlava = 0;
    c.currentLevel = 1;
  } else if (target == "rm_ch3_0") {
    c.currentGlava = 0;
    c.currentLevel = 2;
  }
  room_travel(number);
  restore_room_saves();
  c.r3_checkvideo = 1;
}

// ---------------------------------------------------------------- background

namespace {

constexpr double kDoorFrom = 1.5;  // the menu's door zooms in from half again its size
constexpr double kDarkVeil = 0.55;  // the veil over the door behind other screens

// The door's zoom one step on from `from`. Its edges within a quarter of a
// pixel of their place, the door has arrived: from then on it is copied,
// not scaled.
double door_scale_after(double from, double room_width) {
  const double to = from + (1 - from) * 0.1 * cf();
  return std::fabs(to - 1) * room_width / 2 < 0.25 ? 1 : to;
}

// The door of the main menu is added while the fade to the menu runs and
// its pixels read for the zoom it opens with, so its first frame waits for
// nothing. The splash always leads to the menu: from the splash's start the
// menu's pictures are decoded, the door made ready and the fonts of both
// screens opened, so the hand-over from one to the other waits for none.
void door_ahead(Engine&, const std::string& room) {
  if (room == "rm_logoShow") {
    gfx::decode_ahead("rm_mainMenu");
    for (int font : {kSplashFont, kVersionFont, main_font()}) gfx::open_font(font);
  } else if (room != "rm_mainMenu") {
    return;
  }
  const int door = gfx::sprite_add_ahead(kBackgroundFile, 800, 450);
  gfx::prepare_scaled(door, 0);
  // Its first frame's zoom is made during the fade, once it is decoded.
  if (room == "rm_mainMenu" && gfx::sprite_ready(door, 0))
    gfx::prepare_sprites_stacked({{door, 800, 450, door_scale_after(kDoorFrom, 1600), 1}});
}
const bool door_ahead_known = (room_ahead_hooks().push_back(&door_ahead), true);

}  // namespace

obj_menuBack::obj_menuBack() {
  depth = 5;
  expose("location", &location);
  expose("location_image", &location_image);
  expose("scale", &scale);
}

void obj_menuBack::create() {
  depth = 5;
  if (engine().room_name() == "rm_mainMenu") {
    scale = kDoorFrom;
    sfx_audio_play(kArrivalSound, 1);
  }
}

void obj_menuBack::step() {
  Engine& e = engine();
  steps_ = std::min(steps_ + 1, 2);
  x = e.room_width() / 2.0;
  y = e.room_height() / 2.0;
  scale = next_scale(scale);
  if (location == "noone") {
    location_image = gfx::sprite_take_ahead(kBackgroundFile);
    if (location_image < 0) location_image = gfx::sprite_add(kBackgroundFile, 1, 800, 450);
    location = std::to_string(e.room());
  }
}

double obj_menuBack::next_scale(double from) const { return door_scale_after(from, engine().room_width()); }

void obj_menuBack::draw() {
  if (location_image < 0) return;
  Engine& e = engine();
  // Screens over the door keep it in the dark so their own pictures lead.
  const bool dark = e.room_name() != "rm_mainMenu";
  if (!dark && scale != 1) {
    // Zooming in, the door is scaled on other threads a frame ahead, as the
    // ease of its next step is known.
    gfx::draw_sprites_stacked({{location_image, x, y, scale, 1}});
    const double next = next_scale(scale);
    if (next != 1) gfx::prepare_sprites_stacked({{location_image, x, y, next, 1}});
    return;
  }
  auto draw_back = [&] {
    gfx::draw_sprite_ext(location_image, 0, x, y, scale, scale, 0, gfx::c_white, 1);
    if (dark)
      gfx::draw_rectangle_colour(0, 0, e.room_width(), e.room_height(), gfx::c_black, kDarkVeil, false);
  };
  // The darkened door does not change: made once into a picture of its
  // own (where the view shows the room one to one), then copied whole. The
  // door covering the screen one to one is darkened on another thread from
  // the frame the room opens; drawn directly meanwhile, it is the same door.
  // Otherwise it is drawn into a picture, not in the frame the room opens,
  // which has enough to do, but in the next.
  const ViewDef& v = e.view();
  const int w = gfx::design_width(), h = gfx::design_height();
  if (!dark || scale != 1 || v.x != 0 || v.y != 0 || v.w != w || v.h != h) {
    draw_back();
    return;
  }
  const gfx::SpriteInfo in = gfx::sprite_info(location_image);
  if (dark_image < 0 && in.width == w && in.height == h && x - in.origin_x == 0 && y - in.origin_y == 0) {
    const int made = gfx::sprite_veiled(location_image, gfx::c_black, kDarkVeil);
    if (made >= 0) dark_image = made;
    if (made == -1) {
      draw_back();
      return;
    }
  }
  if (dark_image < 0 && steps_ < 2) {
    draw_back();
    return;
  }
  if (dark_image < 0) {
    const int surf = gfx::surface_create(w, h);
    if (surf >= 0 && gfx::surface_set_target(surf)) {
      draw_back();
      gfx::surface_reset_target();
      // The surface becomes the picture, with no copy made; the door
      // under a veil, covering the screen, is as opaque as the door.
      const bool opaque = gfx::sprite_opaque(location_image) && gfx::sprite_width(location_image) >= w &&
                          gfx::sprite_height(location_image) >= h;
      dark_image = gfx::sprite_take_surface(surf, opaque);
    }
    if (surf >= 0 && dark_image < 0) gfx::surface_free(surf);
  }
  if (dark_image >= 0)
    gfx::draw_sprite(dark_image, 0, 0, 0);
  else
    draw_back();
}

void obj_menuBack::free_picture() {
  if (location_image >= 0) gfx::sprite_delete(location_image);
  if (dark_image >= 0) gfx::sprite_delete(dark_image);
  location_image = dark_image = -1;
}

void obj_menuBack::room_end() { free_picture(); }
void obj_menuBack::cleanup() { free_picture(); }

}  // namespace ond
