// Level 3's planes: the background of the shown plane, the walk regions with
// their gates and sounds, the fade between planes and the room's set-up.
#include <cmath>
#include <string>

#include "core/adverts.h"
#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/app.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "scenes/arrows.h"
#include "scenes/films/films.h"
#include "scenes/level3/travel_effect.h"
#include "text/txt.h"
#include "ui/items.h"
#include "ui/pickups.h"

namespace ond {

OND_OBJECT(obj_render, "");
OND_OBJECT(obj_walk_region, "");
OND_OBJECT(obj_travel_effect, "");

namespace {

constexpr int kSndDoor = 16, kSndPassage = 21, kSndWater = 69;
constexpr int kLockPickLayer = 48;

enum : int {
  kPower = 0, kKeypad = 1, kDrawer = 10, kLadder = 13, kWater = 15, kCleanedTaken = 18,
  kPicklockTaken = 16, kDoorPicked = 19, kLastDoor = 28,
};
enum : int { kPicklock = 55, kRustedKey = 56, kCleanedKey = 57 };

bool water_running(const ctr& c) { return l3(c, kWater) != 0; }

// The water loop only changes with the sound on; stopping it always works.
void water_gain(double v) { sfx_audio_setVolume(kSndWater, v); }

// A remark, or its hint form while the eye is open.
void remark(int plain, int eye) { create_asker(CTR().open_eyes == 1 ? eye : plain); }

}  // namespace

double l3(const ctr& c, int slot) {
  const auto& v = c.condition[4];
  return slot >= 0 && slot < static_cast<int>(v.size()) ? v[static_cast<size_t>(slot)] : 0;
}

bool l3_input(const Instance& self) {
  if (!input_approved(self)) return false;
  bool film = false;
  engine().with<video_obj>([&](video_obj& v) { film = film || v.drawing == 1; });
  return !film;
}

void l3_set(ctr& c, int slot, double value) {
  auto& v = c.condition[4];
  if (slot >= 0 && slot < static_cast<int>(v.size())) v[static_cast<size_t>(slot)] = value;
}

std::map<std::string, ScreenAhead>& screens_ahead() {
  static std::map<std::string, ScreenAhead> m;
  return m;
}

void screen_ahead(const std::string& kind) {
  static std::map<std::string, long> asked;
  const long now = engine().frame_count();
  auto it = asked.find(kind);
  if (it != asked.end() && now >= it->second && now - it->second < 10) return;
  asked[kind] = now;
  auto fn = screens_ahead().find(kind);
  if (fn != screens_ahead().end() && gfx::decode_ahead_on()) fn->second();
}

// ---------------------------------------------------------------- picture

namespace {

std::string plane_picture(const ctr& c, int plane) {
  std::string name = "render" + std::to_string(plane);
  if (plane == 3) name = l3(c, kPower) == 0 ? "render3_1" : "render3_2";
  return "rooms/Room1_4/" + name + ".png";
}

// Each plane is shown alone, so the drawing layer learns its pictures apart.
std::string plane_scope(int plane) { return "rm_ch1_location4/" + std::to_string(plane); }

// The plane the level opens on, and what it showed before, are decoded
// while the fade into the level runs.
void plane_ahead(Engine&, const std::string& room) {
  const ctr* c = CTR_or_null();
  if (room != "rm_ch1_location4" || !c) return;
  gfx::decode_ahead_file(plane_picture(*c, c->current_plane));
  gfx::decode_ahead(plane_scope(c->current_plane));
}
const bool plane_ahead_known = (room_ahead_hooks().push_back(&plane_ahead), true);

}  // namespace

obj_render::obj_render() { expose("location_image", &location_image); }

void obj_render::end_step() {
  if (location_image >= 0) return;
  location_image = gfx::sprite_add(plane_picture(CTR(), CTR().current_plane), 1, 800, 450);
  sprite_index = location_image;
}

void obj_render::draw() {
  if (location_image >= 0) gfx::draw_sprite_ext(location_image, 0, x, y, 1, 1, 0, gfx::c_white, 1);
}

void obj_render::render_update() {
  if (location_image >= 0) gfx::sprite_delete(location_image);
  location_image = -1;
  sprite_index = -1;
}

void obj_render::room_end() { render_update(); }
void obj_render::cleanup() { render_update(); }

// ---------------------------------------------------------------- regions

obj_walk_region::obj_walk_region() {
  depth = -1;
  visible = false;
  expose("goto_layer", &goto_layer);
  expose("current_layer", &current_layer);
  expose("condition_passed", &condition_passed);
  expose("timer", &timer);
  expose("alpha", &alpha);
}

void obj_walk_region::create() {
  depth = -1;
  visible = false;
  current_layer = plane_of_layer(layer);
}

void obj_walk_region::step() {
  ctr& c = CTR();
  if (l3_input(*this)) {
    if (condition_passed == 1 || throw_pass_condition() == 1) change_current_layer();
    if (!alive()) return;
  }
  visible = c.current_plane == current_layer;
  // The door that the lock pick opens, with the pick at hand.
  if (visible && goto_layer == 25 && l3(c, kPicklockTaken) != 0 && l3(c, kDoorPicked) == 0)
    screen_ahead("zamok_controller");
  switch (goto_layer) {
    case 6:
      // Only the door itself is locked: the ways back to it from behind
      // always pass, so raising the lever there traps nobody.
      if (current_layer != 2 || (l3(c, kPower) == 1 && l3(c, kKeypad) == 1))
        condition_passed = 1;
      break;
    case 9: condition_passed = current_layer == 25 ? 0 : 1; break;
    case 10: case 14: case 24: case 27: case 28: condition_passed = 0; break;
    case 25: break;
    default: condition_passed = 1; break;
  }
  arrow_fade(alpha, timer);
}

int obj_walk_region::throw_pass_condition() {
  ctr& c = CTR();
  switch (goto_layer) {
    case 6: create_asker(136); return 0;
    case 9: create_asker(142); return 0;
    case 10:
      if (l3(c, kDoorPicked) != 0) goto_layer = 17;
      return 1;
    case 14:
      if (l3(c, kDrawer) == 0) goto_layer = 28;
      return 1;
    case 28:
      if (l3(c, kDrawer) != 0) goto_layer = 14;
      return 1;
    case 24:
      if (l3(c, kLadder) == 1) return 1;
      remark(137, 169);
      return 0;
    case 25:
      if (l3(c, kDoorPicked) != 0) {
        if (l3(c, kCleanedTaken) == 0) l3_set(c, kCleanedTaken, 1);
        game_ini_save();
        condition_passed = 1;
        return 1;
      }
      if (item_used(kPicklock)) {
        if (!engine().instance_exists("zamok_controller")) {
          // Level 3's lock opens a passage and listens on its own input layer.
          engine().instance_create(engine().room_width() / 2.0, engine().room_height() / 2.0,
                                   -100, "zamok_controller",
                                   {{"level", 3}, {"input_layer", kLockPickLayer}});
          c.clickable_layer = kLockPickLayer;
        }
        return 0;
      }
      if (item_used(kCleanedKey)) {
        create_asker(150);
        return 0;
      }
      remark(149, 164);
      return 0;
    case 27:
      if (item_used(kPicklock)) {
        create_asker(145);
      } else if (item_used(kRustedKey)) {
        create_asker(146);
      } else if (item_used(kCleanedKey) && last_door_film_ready(c)) {
        // Only after the first film: the closing one waits behind the door.
        l3_set(c, kLastDoor, 1);
        return 1;
      } else {
        create_asker(144);
      }
      return 0;
    default: return 1;
  }
}

void obj_walk_region::change_current_layer() {
  game_ini_save();
  ad_interstitial_show();
  engine().instance_create(0, 0, -100, "obj_travel_effect", {{"goto_layer", goto_layer}});
  sfx_footsteps();
  const ctr& c = CTR();
  const int from = current_layer, to = goto_layer;
  const bool water = water_running(c);
  if (from == 2 && to == 6) {
    sfx_audio_play(kSndDoor, 1);
  } else if (from == 16 && to == 21) {
    sfx_audio_play(kSndPassage, 1);
    if (water) sfx_audio_playLoop(kSndWater, 0.5);
  } else if (from == 9 && to == 17) {
    sfx_audio_play(kSndPassage, 1);
  } else if (from == 21 && to == 16 && water) {
    audio::stop(kSndWater);
  } else if (from == 23 && to == 24 && water) {
    water_gain(1);
  } else if (from == 24 && to == 23 && water) {
    water_gain(0.5);
  } else if (from == 10 && to == 25) {
    sfx_audio_play(kSndPassage, 1);
  }
}

void obj_walk_region::draw() {
  const Box b = bbox();
  draw_point_arrow((b.left + b.right) / 2, (b.top + b.bottom) / 2, image_angle, alpha);
  if (!options().debug) return;
  draw_preset(main_font(), gfx::c_white, 1, 1, 1);
  gfx::draw_text_ext_transformed((b.left + b.right) / 2, (b.top + b.bottom) / 2 - 40,
                                 std::to_string(current_layer), -1, -1, 0.264, 0.264, 0);
  draw_preset(main_font(), gfx::c_white, 1, 0, 0);
}

// ---------------------------------------------------------------- fade

obj_travel_effect::obj_travel_effect() {
  depth = -100;
  expose("goto_layer", &goto_layer);
  expose("alpha", &alpha);
  expose("death", &death);
}

void obj_travel_effect::create() {
  depth = -100;
  // The plane it leads to is decoded while the screen darkens.
  if (goto_layer >= 1 && goto_layer <= 28) {
    gfx::decode_ahead_file(plane_picture(CTR(), goto_layer));
    gfx::decode_ahead(plane_scope(goto_layer));
  }
}

void obj_travel_effect::step() {
  ctr& c = CTR();
  if (death == 0) {
    alpha += 0.1 * c.c;
    if (alpha >= 1 - 1e-9) {
      alpha = 1;
      death = 1;
      if (goto_layer >= 1 && goto_layer <= 28) {
        c.current_plane = goto_layer;
        gfx::picture_scope(plane_scope(goto_layer));
      }
      if (obj_render* r = engine().find<obj_render>()) r->render_update();
      game_ini_save();
    }
  } else {
    alpha -= 0.1 * c.c;
    if (alpha <= 1e-9) engine().instance_destroy(this);
  }
}

void obj_travel_effect::draw() {
  Engine& e = engine();
  gfx::draw_rectangle_colour(0, 0, e.room_width(), e.room_height(), gfx::c_black, alpha, false);
}

// ---------------------------------------------------------------- set-up

// A fresh run arrives with the knife from level 2's start in the first
// cell: level 3 takes it away and shows the eye.
OND_ROOM_CREATION(rm_ch1_location4) {
  ctr* c = CTR_or_null();
  if (!c) return;
  gfx::picture_scope(plane_scope(c->current_plane));
  if (c->cell_index[0][0] == 8) {
    c->cell_index[0][0] = 0;
    c->cell_sprite[0][0] = 46;
    c->cell_hipe[0][0] = 0;
    c->eye_activate = 1;
  }
}

}  // namespace ond
