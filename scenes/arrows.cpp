#include "scenes/arrows.h"

#include <cmath>

#include "core/adverts.h"
#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/system.h"
#include "ui/items.h"
#include "ui/teaching.h"

namespace ond {

OND_OBJECT(goto_arrow, "");
OND_OBJECT(obj_goto, "goto_arrow");
OND_OBJECT(obj_goto2, "goto_arrow");
OND_OBJECT(obj_goto3, "goto_arrow");

namespace {

constexpr double kPi = 3.14159265358979323846;

// Flags read through one door so that a short group never throws.
double flag(const ctr& c, int g, int i) {
  if (g < 0 || g >= static_cast<int>(c.condition.size())) return 0;
  const auto& v = c.condition[g];
  return i >= 0 && i < static_cast<int>(v.size()) ? v[i] : 0;
}

void set_flag(ctr& c, int g, int i, double value) {
  if (g < 0 || g >= static_cast<int>(c.condition.size())) return;
  auto& v = c.condition[g];
  if (i >= 0 && i < static_cast<int>(v.size())) v[i] = value;
}

// The tutorial lives for the whole game; a stand-in keeps a stray arrow in a
// test room from touching nothing.
obj_teaching1& tutorial() {
  if (obj_teaching1* t = engine().find<obj_teaching1>()) return *t;
  static obj_teaching1 none;
  none.reset();
  return none;
}

void go(int room_number, bool footsteps) {
  room_travel(room_number);
  if (footsteps) sfx_footsteps();
}

void go_with(int room_number, int sound) {
  room_travel(room_number);
  sfx_audio_play(sound, 1);
}

}  // namespace

void sfx_footsteps() { sfx_audio_play(sys::irandom(1) == 0 ? 15 : 52, 1); }

// ---------------------------------------------------------------- shared

goto_arrow::goto_arrow() {
  depth = -10;
  expose("type", &type);
  expose("alpha", &alpha);
  expose("timer", &timer);
}

void goto_arrow::create() {
  depth = -10;
  // The sprite gives the hit box (scaled by the placement); the picture
  // itself is always drawn at its own size.
  if (sprite_index < 0 && mask_index < 0) sprite_index = gfx::sprite_find("spr_point");
}

void arrow_fade(double& alpha, double& timer) {
  Instance* hider = engine().instance_find("obj_ui_hider");
  if (!hider) return;
  ctr* c = CTR_or_null();
  const double k = c ? c->c : 1;
  const nlohmann::json p = hider->get_field("press");
  const bool held = p.is_number() && p.get<double>() == 1;
  if (held) {
    timer = 0;
    alpha += (1 - alpha) * 0.1 * k;
  } else if (timer < 9) {
    timer += 0.1 * k;
    if (alpha >= 0.1) alpha += (1 - alpha) * 0.1 * k;
  } else {
    alpha += (0 - alpha) * 0.1 * k;
  }
}

void draw_point_arrow(double x, double y, double angle, double alpha) {
  if (alpha <= 0.001) return;
  int spr = gfx::sprite_find("spr_point");
  if (spr < 0) return;
  const double d = 8 * std::sin(engine().current_time_ms() / 700.0);
  const double dir = (angle + 180) * kPi / 180;
  gfx::draw_sprite_ext(spr, 0, x + d * std::cos(dir), y - d * std::sin(dir), 1, 1, angle - 90,
                       gfx::c_white, 0.4 * alpha);
}

void goto_arrow::step() { arrow_fade(alpha, timer); }

void goto_arrow::draw() { draw_point_arrow(x, y, image_angle, alpha); }

void goto_arrow::mouse_released() {
  ctr* c = CTR_or_null();
  if (!c || c->clickable_layer != 0 || c->mouseOnUI != 0) return;
  if (!level_accepts()) return;
  // A tap during the fade is still a tap: it saves and offers the advert
  // again; room_travel ignores the second journey.
  game_ini_save();  // before the travel starts: a Continue resumes here
  ad_interstitial_show();
  act();
}

// ---------------------------------------------------------------- level 0

bool obj_goto::level_accepts() const { return tutorial().tp_index4 == 0; }

void obj_goto::act() {
  ctr& c = CTR();
  obj_teaching1& t = tutorial();
  switch (type) {
    case 0: go(28, false); break;
    case 1:
      if (t.tp_index == 1) {
        go(29, false);
        t.tp_index = 2;
      } else if (t.action == 7) {
        go(29, false);
      }
      break;
    case 2:
    case 3:
      if (t.action == 7) go(28, false);
      break;
    case 4:
      if (flag(c, 0, 0) < 2) {
        create_asker(0);
        sfx_audio_play(41, 1);
      } else if (t.tp_index >= 10) {
        go_with(31, 20);
        if (t.tp_index == 10) {
          t.tp_index = 11;
          t.action = 8;
        }
      }
      break;
    case 5:
      if (t.tp_index == 2) {
        go(30, false);
        t.action = 3;
        t.tp_index = 3;
      } else if (t.action == 7) {
        go(30, false);
      }
      break;
    case 6:
      if (c.teaching3 >= 1) {
        if (t.tp_index3 == 2) t.tp_index3 = 3;
        go(32, true);
      }
      break;
    case 7:
      if (c.teaching3 >= 1 && t.tp_index3 >= 4) {
        if (t.tp_index3 == 4) {
          t.tp_index3 = 5;
          c.teaching3 = 2;
        }
        go(31, true);
      }
      break;
    case 8:
      if (c.teaching3 >= 3) go(33, true);
      break;
    case 9:
      if (flag(c, 0, 10) == 0) {
        if (item_used(9)) {
          go(48, false);  // the rating interlude takes the keys and goes on
        } else {
          create_asker(1);
        }
      } else {
        go_with(35, 21);
      }
      break;
    case 10: go(34, true); break;
    case 11: create_asker(3); break;
    case 12: go(35, true); break;
    case 13: go(36, true); break;
    case 14: go(40, true); break;
    case 15:
      if (c.teaching3 >= 3) go(37, true);
      break;
    case 16: go(39, true); break;
    case 17: go(41, true); break;
    case 18:
      if (c.teaching3 >= 3) {
        if (flag(c, 0, 6) == 2) {
          go_with(42, 16);
        } else {
          create_asker(23);
        }
      }
      break;
    case 19: go(43, true); break;
    case 20: go(42, true); break;
    case 21:
      if (flag(c, 0, 11) == 0) go(44, true);
      break;
    case 22: go(45, true); break;
    case 23: go(46, true); break;
    case 24:
      if (c.teaching3 >= 3) go(28, true);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------- level 1

void obj_goto2::act() {
  ctr& c = CTR();
  const bool lights = flag(c, 1, 0) > 0;
  const bool eye = c.open_eyes == 1;
  auto lit = [&](int room_number) {
    if (lights) {
      go(room_number, true);
    } else {
      create_asker(41);
    }
  };
  auto hinted = [&](int room_number, int hint) {
    if (eye) {
      create_asker(hint);
    } else {
      go(room_number, true);
    }
  };
  switch (type) {
    case 0: lit(50); break;
    case 1: go(22, true); break;
    case 2: lit(51); break;
    case 3:
      if (!lights) hinted(52, 68);
      break;
    case 4: go(53, true); break;
    case 5:
      if (lights) {
        go(54, true);
        set_flag(c, 1, 14, 1);
      } else {
        create_asker(41);
      }
      break;
    case 6: lit(55); break;
    case 7: lit(56); break;
    case 8: go(57, true); break;
    case 9: hinted(58, 81); break;
    case 10: hinted(59, flag(c, 1, 14) == 0 ? 79 : 80); break;
    case 11:
      if (flag(c, 1, 2) != 0) {
        go(61, true);
      } else if (!eye) {
        go(60, true);
      } else if (flag(c, 1, 1) != 0) {
        create_asker(72);
      }
      break;
    case 12: go(62, true); break;
    case 13: go(61, true); break;
    case 14:
      if (flag(c, 1, 5) != 0) {
        go(68, true);
      } else if (!eye) {
        go(63, true);
      } else if (flag(c, 1, 2) == 0 && flag(c, 1, 16) == 1) {
        create_asker(74);
      } else if (flag(c, 1, 1) == 1) {
        create_asker(73);
      }
      break;
    case 15: hinted(64, 83); break;
    case 16: go(62, true); break;
    case 17: go(58, true); break;
    case 18: hinted(69, 85); break;
    case 19: go(68, true); break;
    case 20: go(70, true); break;
    case 21: hinted(71, flag(c, 1, 5) == 0 ? 75 : 76); break;
    case 22: go(70, true); break;
    case 23:
      // Every use gives a sheet (the pick-up sound stands for the steps);
      // with no free cell nothing is given and the flag keeps its value.
      go(61, false);
      if (item_row_has_room(inv_row_small) && item_add(36, inv_row_small, 96, hipe_small))
        set_flag(c, 1, 7, 2);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------- level 2

void obj_goto3::act() {
  ctr& c = CTR();
  const bool eye = c.open_eyes == 1;
  switch (type) {
    case 0:
      if (eye) {
        create_asker(116);
      } else if (flag(c, 2, 0) >= 1) {
        go(15, true);
      }
      break;
    case 1:
      if (flag(c, 2, 0) >= 1) go(12, true);
      break;
    case 2:
      if (flag(c, 2, 5) == 1) go(19, true);
      break;
    case 3: go(16, true); break;
    case 4: go(4, true); break;
    case 5: go(5, true); break;
    case 6: go(7, true); break;
    case 7:
      if (flag(c, 2, 7) == 0) go(14, true);
      break;
    case 8: go(19, true); break;
    case 9: go(12, true); break;
    default: break;
  }
}

}  // namespace ond
