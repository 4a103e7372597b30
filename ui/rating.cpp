#include "ui/rating.h"

#include <algorithm>
#include <cmath>

#include "core/adverts.h"
#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/settings_config.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/url.h"
#include "text/txt.h"
#include "ui/level_chooser.h"

namespace ond {

OND_OBJECT(obj_feedback_ask, "");
OND_OBJECT(obj_feedback_star, "");
OND_OBJECT(obj_feedback_send, "");

namespace {

constexpr double kEps = 1e-9;
constexpr int kOpenSound = 32;
constexpr int kThanksText = 100;
constexpr int kDepth = -5000;
constexpr double kCloseDx = 250, kCloseDy = -160;  // the close mark from the centre
constexpr double kCloseHalf = 30;                   // half of its 60 px square

double cf() {
  ctr* c = CTR_or_null();
  return c ? c->c : 1;
}

bool owns_input() {
  ctr* c = CTR_or_null();
  return c && c->clickable_layer == kRatingLayer;
}

obj_feedback_ask* dialog_of(int id) {
  Instance* i = engine().instance_by_id(id);
  return i && i->alive() && i->is<obj_feedback_ask>() ? static_cast<obj_feedback_ask*>(i)
                                                      : nullptr;
}

// The information screen of level 0 waits for the dialog before it counts.
void let_information_go_on() {
  engine().with<obj_information>([](obj_information& info) {
    if (info.timer_start == 0) info.timer_start = 1;
  });
}

// Input goes back to the scene only if no newer overlay has taken it meanwhile.
void give_back_input() {
  ctr* c = CTR_or_null();
  if (c && c->clickable_layer == kRatingLayer) c->clickable_layer = 0;
}

// The box's picture, kept with its texts: as wide as the question above
// the box may run, from above it to the box's foot (y measured from the
// box's centre).
struct PanelBox {
  double w = 0, top = 0, bottom = 0;
  int pw = 0, ph = 0;  // in whole pixels
};
PanelBox panel_box(int spr) {
  const gfx::SpriteInfo in = gfx::sprite_info(spr);
  txt* t = TXT_or_null();
  const std::string ask = t ? t->feedbackStr : std::string();
  gfx::set_font(main_font());
  const double half = (wrap_type(ask, 2200).size() + 2) * 60 * 0.66 / 2;
  PanelBox b;
  b.w = std::max<double>(in.width, 2200 * 0.66 + 40);
  b.top = std::min<double>(-in.origin_y, -300 - half) - 2;
  b.bottom = -in.origin_y + in.height + 2;
  b.pw = static_cast<int>(std::ceil(b.w)) + 1;
  b.ph = static_cast<int>(std::ceil(b.bottom - b.top)) + 1;
  return b;
}

// The information screen opens with the box: its picture's memory is made
// while the fade to it runs.
void rating_ahead(Engine& e, const std::string& room) {
  const RoomDef* def = e.room_def(room);
  const int spr = gfx::sprite_find("spr_AskerBox2");
  if (!def || spr < 0 ||
      std::none_of(def->instances.begin(), def->instances.end(),
                   [](const PlacedInstance& p) { return p.object == "obj_feedback_ask"; }))
    return;
  const int font = gfx::get_font();
  const PanelBox b = panel_box(spr);
  gfx::kept_memory_ahead(b.pw, b.ph);
  // And its texts are written, so the frame that makes its picture, and
  // the Send button's first, write none.
  txt* t = TXT_or_null();
  gfx::write_text_lines(wrap_type(t ? t->feedbackStr : std::string(), 2200), 8);
  gfx::write_text_lines(wrap_type(word("menu_word", 3), 909), 8);
  gfx::write_text_lines({word("menu_word", 4)}, 1);
  gfx::set_font(font);
}
const bool rating_ahead_known = (room_ahead_hooks().push_back(&rating_ahead), true);

}  // namespace

// ---------------------------------------------------------------- dialog

obj_feedback_ask::obj_feedback_ask() {
  depth = kDepth;
  expose("alpha", &alpha);
  expose("rating", &rating);
  expose("fs", &fs);
}

void obj_feedback_ask::centre() {
  const ViewDef& v = engine().view();
  x = v.x + v.w / 2;
  y = v.y + v.h / 2;
  depth = kDepth;
}

void obj_feedback_ask::create() {
  Engine& e = engine();
  sprite_index = gfx::sprite_find("spr_AskerBox2");
  image_speed = 0;
  centre();
  sfx_audio_play(kOpenSound, 1);
  CTR().clickable_layer = kRatingLayer;
  for (int n = 0; n < kRatingStars; ++n) {
    Instance* star = e.instance_create(x - 160 + 80 * n, y - 15, depth - 5, "obj_feedback_star",
                                       {{"number", n}, {"father", id}});
    s[n] = star ? star->id : -1;
  }
  Instance* b = e.instance_create(x, y + 160, depth - 5, "obj_feedback_send", {{"father", id}});
  fs = b ? b->id : -1;
}

void obj_feedback_ask::step() {
  steps_ = std::min(steps_ + 1, 2);
  centre();
  alpha = std::min(1.0, alpha + 0.1 * cf());
  rating = std::clamp(rating, -1, kRatingStars - 1);
  Engine& e = engine();
  if (e.mouse_released() && owns_input() &&
      std::fabs(e.mouse_x() - (x + kCloseDx)) <= kCloseHalf &&
      std::fabs(e.mouse_y() - (y + kCloseDy)) <= kCloseHalf)
    close();
}

void obj_feedback_ask::close() {
  if (!alive()) return;
  let_information_go_on();
  give_back_input();
  remove();
}

void obj_feedback_ask::send() {
  if (!alive()) return;
  int r = std::clamp(rating, -1, kRatingStars - 1);
  metric_game_score(r + 1);
  // One star, or none, is only reported.
  if (r < 1) return;
  let_information_go_on();
  ctr& c = CTR();
  c.feedbackRate = r;
  // Kept at once: the end of level 0 must not ask again even if the run is
  // never saved after this.
  write_feedback_rate(r);
  remove();
  give_back_input();
  if (r <= 2)
    create_asker(kThanksText);
  else
    url::open_url(config::kStoreUrl);
}

void obj_feedback_ask::remove() {
  Engine& e = engine();
  for (int sid : s)
    if (Instance* i = e.instance_by_id(sid)) e.instance_destroy(i);
  if (Instance* i = e.instance_by_id(fs)) e.instance_destroy(i);
  e.instance_destroy(this);
}

void obj_feedback_ask::draw_box(double a) const {
  if (sprite_index >= 0) gfx::draw_sprite_ext(sprite_index, 0, x, y, 1, 1, 0, gfx::c_white, a);
  int font = main_font();
  draw_preset(font, gfx::c_white, a, 1, 1);
  draw_text_ext_transformed_type(x, y - 130, word("menu_word", 3), 60, 909, 0.66, 0.66, 0);
  txt* t = TXT_or_null();
  draw_text_ext_transformed_type(x, y - 300, t ? t->feedbackStr : std::string(), 60, 2200, 0.66,
                                 0.66, 0);
  draw_preset(font, gfx::c_white, 1, 0, 0);
}

void obj_feedback_ask::draw() {
  const ViewDef& v = engine().view();
  // The box and its texts as one picture: as wide as the question above
  // the box may run, from above it to the box's foot. Not in its first,
  // faint frame, drawn piece by piece: on the information screen that is
  // the frame the room opens, which has enough to make already.
  bool kept = false;
  if (use_layer && steps_ > 1 && sprite_index >= 0) {
    const PanelBox b = panel_box(sprite_index);
    txt* t = TXT_or_null();
    const std::string ask = t ? t->feedbackStr : std::string();
    const std::string what = ask + '|' + word("menu_word", 3) + '|' + std::to_string(main_font());
    kept = panel_.make(what, x - b.w / 2, y + b.top, b.pw, b.ph, [&] { draw_box(1); });
  }
  if (!kept)
    gfx::draw_rectangle_colour(v.x, v.y, v.x + v.w, v.y + v.h, gfx::c_black, 0.9 * alpha, false);
  if (!(kept && panel_.draw_veiled(v.x, v.y, v.x + v.w, v.y + v.h, gfx::c_black, 0.9 * alpha, x, y,
                                   1, alpha)))
    draw_box(alpha);
  // The close mark stays half seen through the fade, over the box's corner.
  int mark = gfx::sprite_find("spr_guiB_exit");
  if (mark >= 0)
    gfx::draw_sprite_ext(mark, 0, x + kCloseDx, y + kCloseDy, 0.5, 0.5, 0, gfx::c_white, 0.6);
}

// ---------------------------------------------------------------- stars

obj_feedback_star::obj_feedback_star() {
  image_speed = 0;
  expose("number", &number);
  expose("father", &father);
}

void obj_feedback_star::step() {
  obj_feedback_ask* d = dialog_of(father);
  if (!d) {
    engine().instance_destroy(this);
    return;
  }
  if (sprite_index < 0) sprite_index = gfx::sprite_find("spr_feedback_star");
  number = std::clamp(number, 0, kRatingStars - 1);
  x = d->x - 160 + 80 * number;
  y = d->y - 15;
  depth = d->depth - 5;
  image_alpha = d->alpha;
  Engine& e = engine();
  // Held on a star: sliding along the row changes the rating.
  if (e.mouse_down() && owns_input() && point_inside(e.mouse_x(), e.mouse_y()))
    d->rating = number;
  image_index = number <= d->rating ? 0 : 1;
}

void obj_feedback_star::draw() {
  if (sprite_index < 0) return;
  gfx::draw_sprite_ext(sprite_index, static_cast<int>(image_index), x, y, 1, 1, 0, gfx::c_white,
                       image_alpha);
}

// ---------------------------------------------------------------- Send

obj_feedback_send::obj_feedback_send() {
  image_speed = 0;
  expose("father", &father);
  expose("press", &press);
  expose("scale", &scale);
}

void obj_feedback_send::step() {
  obj_feedback_ask* d = dialog_of(father);
  if (!d) {
    engine().instance_destroy(this);
    return;
  }
  if (sprite_index < 0) sprite_index = gfx::sprite_find("spr_feedback_send");
  x = d->x;
  y = d->y + 160;
  depth = d->depth - 5;
  image_alpha = d->alpha;
  Engine& e = engine();
  // While held it stays small; it acts once, after the release.
  if (e.mouse_down() && owns_input() && point_inside(e.mouse_x(), e.mouse_y())) press = 1;
  double c = cf();
  if (press == 1) {
    scale = std::max(0.9, scale - 0.02 * c);
    if (scale <= 0.9 + kEps) press = 2;
  } else if (press == 2) {
    scale += 0.02 * c;
    if (scale >= 1 - kEps) {
      scale = 1;
      press = 0;
      d->send();
    }
  }
}

void obj_feedback_send::draw() {
  if (sprite_index >= 0)
    gfx::draw_sprite_ext(sprite_index, 0, x, y, scale, scale, 0, gfx::c_white, image_alpha);
  int font = main_font();
  draw_preset(font, gfx::c_white, image_alpha, 1, 1);
  gfx::draw_text_ext_transformed(x, y, word("menu_word", 4), -1, -1, 0.75 * scale, 0.75 * scale,
                                 0);
  draw_preset(font, gfx::c_white, 1, 0, 0);
}

}  // namespace ond
