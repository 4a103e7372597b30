#include "puzzles/valves/valves.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/adverts.h"
#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/system.h"
#include "text/txt.h"

namespace ond {

OND_OBJECT(obj_room1_render7Checker, "");
OND_OBJECT(obj_room1_render7p1, "");
OND_OBJECT(obj_room1_helpPoint, "");

namespace {

constexpr int kSoundTurnA = 56, kSoundTurnB = 6;
constexpr uint32_t kSilver = 12632256;  // 192, 192, 192
// Where a valve's shadow and pressure lamp lie from its centre.
constexpr double kShadowDx = 6, kShadowDy = 10, kLampDx = 78, kLampDy = -70;

double frame_scale() {
  ctr* c = CTR_or_null();
  return c ? c->c : 1;
}

int sprite(const char* name) { return gfx::sprite_find(name); }

// The steam flag: 0 while the steam is on.
double& steam_flag(ctr& c) { return c.condition[0][11]; }

}  // namespace

const std::array<std::vector<int>, kValveCount>& valve_links() {
  static const std::array<std::vector<int>, kValveCount> links = {{
      {2, 8}, {3, 8}, {3, 7}, {1, 7}, {2}, {1, 3}, {4, 0}, {6, 2}, {6, 0},
  }};
  return links;
}

bool valve_starts_open(int type) {
  static const bool open[kValveCount] = {true, true, false, false, true, true, true, false, true};
  return type >= 0 && type < kValveCount && open[type];
}

// ---------------------------------------------------------------- checker

obj_room1_render7Checker::obj_room1_render7Checker() {
  depth = 50;
  expose("switches", &switches);
  expose("ready", &ready);
  expose("show_help", &show_help);
  expose("hint_given", &hint_given);
}

void obj_room1_render7Checker::create() {
  depth = 50;
  switches = kValvesStartOpen;
  ready = 0;
  show_help = 0;
  metric_puzzle_enter(puzzle_valves);
  // The manifold's kept picture is made a few frames on: its memory is made
  // meanwhile.
  const int pipes = sprite("spr_valves_pipes");
  if (keep && pipes >= 0 && !gfx::draws_into_window()) {
    const gfx::SpriteInfo info = gfx::sprite_info(pipes);
    gfx::kept_memory_ahead(info.width, info.height);
  }
}

void obj_room1_render7Checker::give_hint() {
  ready = 1;
  hint_given = 1;
}

double obj_room1_render7Checker::help_x() const {
  const ViewDef& v = engine().view();
  return v.x + v.w / 2;
}

double obj_room1_render7Checker::help_y() const { return engine().view().y + 50; }

void obj_room1_render7Checker::press_help() {
  ctr& c = CTR();
  if (ready == 1) {
    if (c.ad_condition[0][1] == 0) {
      c.ad_condition[0][1] = 1;
      metric_help_request(kHelpValvesPassage);
    }
    show_help = 1;
    switches = kValvesStartOpen;
    engine().with<obj_room1_render7p1>([](obj_room1_render7p1& v) {
      if (v.start_flip >= 0) v.flip = v.start_flip;
    });
  } else {
    create_asker_kind(ask_video_hint, ask_text(kValvesHintQuestion));
  }
}

void obj_room1_render7Checker::step() {
  Engine& e = engine();
  ctr& c = CTR();

  if (switches <= 0 && steam_flag(c) == 0) {
    steam_flag(c) = 1;
    create_asker(kValvesSolvedMessage);
    metric_puzzle_pass(puzzle_valves);
    // Saved at once: a game closed before the next save keeps the steam off.
    game_ini_save();
  }
  if (steam_flag(c) == 1 && !e.instance_exists("obj_Asker")) room_travel(kValvesBackRoom);

  const std::string rest = resting();
  if (rest != rest_) {
    rest_ = rest;
    rest_since_ = e.frame_count();
  }

  // The strip reaches from the top of the view down to the button's lower
  // edge.
  if (e.mouse_pressed() && c.clickable_layer == 0) {
    const double mx = e.mouse_x(), my = e.mouse_y();
    const double vx = help_x(), vy = help_y();
    if (mx > vx - 140 && mx < vx + 140 && my < vy + 30) press_help();
  }
}

void obj_room1_render7Checker::draw() {
  // The manifold behind the wheels.
  const int pipes = sprite("spr_valves_pipes");
  drawn_kept_ = pipes >= 0 && draw_kept_manifold(pipes);
  if (!drawn_kept_ && pipes >= 0) gfx::draw_sprite_ext(pipes, 0, 800, 470, 1, 1, 0, gfx::c_white, 1);
}

bool obj_room1_render7Checker::draw_kept_manifold(int pipes) {
  // Into a window the renderer copies the manifold's opaque middle and
  // leaves out the ground under it, which a kept picture would not have.
  if (!keep || gfx::draws_into_window()) return false;
  now_ = resting();
  const gfx::SpriteInfo info = gfx::sprite_info(pipes);
  const double left = 800 - info.origin_x, top = 470 - info.origin_y;
  const long still = engine().frame_count() - rest_since_;
  // Made again once the wheels have kept still a moment, not in the frame
  // the room opens or a wheel sets off, nor while the fade into the room
  // runs, which have their own work; made again to take in wheels turned
  // since only when the player has paused.
  const bool remake = now_ == rest_ && !engine().exists<obj_smoothTravel>() &&
                      (held_.empty() ? still >= 2 : still >= 120 && held_ != now_);
  if (!remake && !held_.empty() && gfx::draw_kept(layer_, left, top)) {
    // The manifold is opaque under the wheels: laid over a wheel the picture
    // shows where it no longer is, it leaves the manifold alone there.
    engine().with<obj_room1_render7p1>([&](obj_room1_render7p1& v) {
      if (v.type < 0 || v.type >= kValveCount || held_[v.type] == '-' || held_[v.type] == now_[v.type])
        return;
      int l, t, r, b;
      v.parts_box(l, t, r, b);
      gfx::draw_sprite_part(pipes, 0, static_cast<int>(l - left), static_cast<int>(t - top), r - l,
                            b - t, l, t);
    });
    return true;
  }
  held_.clear();
  if (!remake) return false;
  if (layer_ < 0) layer_ = gfx::kept_create(info.width, info.height);
  if (!gfx::kept_begin(layer_, left, top)) return false;
  gfx::draw_sprite_ext(pipes, 0, 800, 470, 1, 1, 0, gfx::c_white, 1);
  engine().with<obj_room1_render7p1>([&](obj_room1_render7p1& v) {
    if (v.type >= 0 && v.type < kValveCount && now_[v.type] != '-') v.draw_parts();
  });
  gfx::kept_end();
  if (!gfx::draw_kept(layer_, left, top)) return false;
  held_ = now_;
  return true;
}

std::string obj_room1_render7Checker::resting() const {
  std::string rest(kValveCount, '-');
  engine().with<obj_room1_render7p1>([&](obj_room1_render7p1& v) {
    if (v.type >= 0 && v.type < kValveCount && v.at_rest()) rest[v.type] = v.flip == 1 ? 'o' : 'c';
  });
  return rest;
}

bool obj_room1_render7Checker::holds(const obj_room1_render7p1& v) const {
  return drawn_kept_ && v.type >= 0 && v.type < static_cast<int>(held_.size()) &&
         held_[v.type] != '-' && held_[v.type] == now_[v.type];
}

void obj_room1_render7Checker::cleanup() {
  if (layer_ >= 0) gfx::kept_free(layer_);
  layer_ = -1;
  held_.clear();
}

void obj_room1_render7Checker::draw_gui() {
  if (show_help != 0) return;
  // The view and the design screen coincide, so the strip is drawn where it
  // is tested.
  const ViewDef& v = engine().view();
  const double vx = help_x() - v.x, vy = help_y() - v.y;
  const double plate = ready == 1 ? 0.8 : 0.5;
  const int spr = sprite("spr_valves_help");
  if (spr >= 0) {
    gfx::draw_sprite_ext(spr, 0, vx, vy, 1, 1, 0, gfx::c_white, plate);
  } else {
    gfx::draw_rectangle_colour(vx - 140, vy - 30, vx + 140, vy + 30, kSilver, plate, false);
  }
  draw_preset(TXT().mainFont, gfx::c_black, ready == 1 ? 1 : 0.8, 1, 1);
  gfx::draw_text(vx, vy, TXT().get("help_text", 0));
  gfx::set_alpha(1);
}

// ---------------------------------------------------------------- valve

obj_room1_render7p1::obj_room1_render7p1() {
  expose("type", &type);
  expose("flip", &flip);
  expose("start_flip", &start_flip);
  expose("rotation", &rotation);
}

void obj_room1_render7p1::create() {
  sprite_index = sprite("spr_valve_wheel");
  image_speed = 0;
  // Placed open, a valve shows open from its first frame.
  rotation = flip == 1 ? 90 : 0;
}

double obj_room1_render7p1::eased(double from) const {
  const double target = flip == 1 ? 90 : 0;
  const double to = from + (target - from) * 0.2 * frame_scale();
  // Once what is left of the ease moves its rim by under a quarter of a
  // pixel the wheel has arrived: it stops turning anew every frame.
  const double rim =
      sprite_index >= 0 ? gfx::sprite_info(sprite_index).width / 2.0 * std::fabs(image_xscale) : 0;
  return std::fabs(target - to) * M_PI / 180 * rim < 0.25 ? target : to;
}

void obj_room1_render7p1::step() {
  if (start_flip == -1) start_flip = flip;
  const double was = rotation;
  rotation = eased(rotation);
  image_angle = rotation;
  // A wheel on its way: its next frame's turning is made on another thread
  // while this one draws.
  if (sprite_index >= 0 && rotation != was && engine().draw_every_frame)
    gfx::prepare_sprite_ext(sprite_index, 0, x, y, image_xscale, image_yscale, eased(rotation));
}

void obj_room1_render7p1::turn() {
  flip = flip == 1 ? 0 : 1;
  if (auto* checker = engine().find<obj_room1_render7Checker>())
    checker->switches += flip == 1 ? 1 : -1;
}

void obj_room1_render7p1::mouse_released() {
  ctr& c = CTR();
  if (steam_flag(c) != 0 || c.clickable_layer != 0) return;
  turn();
  sfx_audio_play(sys::irandom(1) == 0 ? kSoundTurnA : kSoundTurnB, 1);
  if (type < 0 || type >= kValveCount) return;
  for (int linked : valve_links()[type])
    engine().with<obj_room1_render7p1>([&](obj_room1_render7p1& v) {
      if (v.type == linked) v.turn();
    });
}

void obj_room1_render7p1::draw() {
  const auto* checker = engine().find<obj_room1_render7Checker>();
  if (!checker || !checker->holds(*this)) draw_parts();
}

void obj_room1_render7p1::parts_box(int& left, int& top, int& right, int& bottom) const {
  left = top = 1 << 20;
  right = bottom = -(1 << 20);
  // Each piece's picture where draw_parts puts it, and a pixel or two that
  // smoothing reaches past it.
  auto add = [&](const char* name, double dx, double dy) {
    const int spr = sprite(name);
    if (spr < 0) return;
    const gfx::SpriteInfo i = gfx::sprite_info(spr);
    left = std::min(left, static_cast<int>(std::floor(x + dx - i.origin_x)) - 2);
    top = std::min(top, static_cast<int>(std::floor(y + dy - i.origin_y)) - 2);
    right = std::max(right, static_cast<int>(std::ceil(x + dx - i.origin_x + i.width)) + 2);
    bottom = std::max(bottom, static_cast<int>(std::ceil(y + dy - i.origin_y + i.height)) + 2);
  };
  add("spr_valve_shadow", kShadowDx, kShadowDy);
  add("spr_valve_wheel", 0, 0);
  add("spr_valve_lamp", kLampDx, kLampDy);
}

void obj_room1_render7p1::draw_parts() {
  const int shadow = sprite("spr_valve_shadow");
  // Its faintness is in the picture: drawn plainly, it takes the fast blend.
  if (shadow >= 0) gfx::draw_sprite(shadow, 0, x + kShadowDx, y + kShadowDy);
  if (sprite_index >= 0)
    gfx::draw_sprite_ext(sprite_index, 0, x, y, image_xscale, image_yscale, rotation, gfx::c_white,
                         1);
  // The pressure lamp: red while steam passes, dark green once shut.
  const int lamp = sprite("spr_valve_lamp");
  if (lamp >= 0) {
    const double open = rotation / 90;  // follows the wheel
    gfx::draw_sprite_ext(lamp, 2, x + kLampDx, y + kLampDy, 1, 1, 0, gfx::c_white, 1);
    gfx::draw_sprite_ext(lamp, 1, x + kLampDx, y + kLampDy, 1, 1, 0, gfx::c_white,
                         std::clamp(open, 0.0, 1.0));
  }
}

// ---------------------------------------------------------------- hint marker

obj_room1_helpPoint::obj_room1_helpPoint() {
  depth = -10;
  expose("num", &num);
  expose("tt", &tt);
  expose("alpha", &alpha);
}

void obj_room1_helpPoint::create() {
  depth = -10;
  tt = 0;
  alpha = 0;
}

void obj_room1_helpPoint::step() {
  const auto* checker = engine().find<obj_room1_render7Checker>();
  const double k = frame_scale();
  if (checker && checker->show_help == 1) {
    if (tt < num) {
      tt += 0.05;  // unscaled: marker k starts 20 * k frames after the hint
    } else {
      alpha += (1 - alpha) * 0.1 * k;
    }
  } else {
    alpha += (0 - alpha) * 0.1 * k;
  }
  const double s = 0.6 + 0.03 * std::sin(engine().current_time_ms() / 400);
  image_xscale = image_yscale = s;
}

void obj_room1_helpPoint::draw() {
  if (alpha <= 0.003) return;
  const int spr = sprite("spr_room1_helpPoint");
  if (spr >= 0) gfx::draw_sprite_ext(spr, 0, x, y, image_xscale, image_yscale, 0, gfx::c_white, alpha);
  // The order in which the hint names the valves.
  const double bx = x + 88 * image_xscale, by = y - 88 * image_yscale;
  const int badge = sprite("spr_helpPoint_badge");
  if (badge >= 0) gfx::draw_sprite_ext(badge, 0, bx, by, image_xscale, image_yscale, 0, gfx::c_white, alpha);
  draw_preset(3, gfx::rgb(40, 22, 6), alpha, 1, 1);
  gfx::draw_text_ext_transformed(bx, by, std::to_string(num), -1, -1, image_xscale, image_yscale, 0);
  gfx::set_alpha(1);
}

}  // namespace ond
