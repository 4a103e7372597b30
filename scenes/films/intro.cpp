// The level intros: a few stills that fade in over each other, then the
// level's first scene; and the button that cuts them and the story page short.
#include <cmath>

#include "core/ctr.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/sound.h"
#include "scenes/back.h"
#include "scenes/films/films.h"
#include "ui/level_chooser.h"

namespace ond {

OND_OBJECT(obj_room1_0_0, "");
OND_OBJECT(obj_room2_0_0, "");
OND_OBJECT(obj_skip_cutscene_button, "");

namespace {

constexpr int kSndCrash = 4;
constexpr int kWakeUp = 47;  // rm_ch1_19

// Timer units before a still fades in that its picture is asked for (3 is
// a second at 60 frames).
constexpr double kDecodeAhead = 3;

// From this alpha a draw is opaque: it rounds to 255.
constexpr double kOpaqueAlpha = 254.5 / 255;

double step_k() {
  ctr* c = CTR_or_null();
  return c ? c->c : 1;
}

IntroDef level0_intro() {
  IntroDef s;
  for (int k = 1; k <= 4; ++k) s.stills.push_back(film_picture("Room1", "cutscece_1_" + std::to_string(k)));
  s.fade_in = {18, 30, 35};
  s.leave = 55;
  s.next_room = kWakeUp;
  s.sound = kSndCrash;
  return s;
}

IntroDef level1_intro() {
  IntroDef s;
  for (int k = 1; k <= 3; ++k) s.stills.push_back(film_picture("Room1_2", "render_pre_" + std::to_string(k)));
  s.fade_in = {10, 20};
  s.leave = 35;
  s.next_room = room::kLevel1First;
  return s;
}

}  // namespace

// ---------------------------------------------------------------- intros

IntroBase::IntroBase(IntroDef def) : def_(std::move(def)) {
  expose("timer", &timer);
  expose("f", &f);
}

void IntroBase::create() {
  x = engine().room_width() / 2.0;
  y = engine().room_height() / 2.0;
  // The first still shows at once; each later one is decoded ahead a second
  // before it fades in, not held through the whole intro.
  for (size_t i = 0; i < def_.stills.size(); ++i)
    location_image.push_back(film_picture_load(def_.stills[i], i == 0));
  alpha.assign(def_.stills.size(), 0.0);
  scale.assign(def_.stills.size(), 1.0);
  waited_.assign(def_.stills.size(), 0);
  if (def_.sound >= 0) sfx_audio_play(def_.sound, 1);
  hide_background();
}

// The first still hides the room's background, which is then not drawn.
void IntroBase::hide_background() {
  if (!location_image.empty() && covers(0))
    engine().with<obj_back>([](obj_back& b) { b.visible = false; });
}

void IntroBase::step() {
  hide_background();
  const double k = step_k();
  timer += 0.05 * k;
  if (timer >= def_.leave && f == 0) {
    f = 1;
    room_travel(def_.next_room);
  }
  for (size_t i = 1; i < location_image.size() && i - 1 < def_.fade_in.size(); ++i)
    if (timer >= def_.fade_in[i - 1] - kDecodeAhead && location_image[i] >= 0)
      gfx::sprite_prepare(location_image[i]);
  ease(timer, k, alpha, scale, true);
}

// One step of the stills' easing at timer value `at`: the first grows, and
// each one begun fades in and grows.
void IntroBase::ease(double at, double k, std::vector<double>& a, std::vector<double>& sc,
                     bool counted) {
  if (!sc.empty()) sc[0] += (1.1 - sc[0]) * 0.005 * k;
  for (size_t i = 1; i < sc.size(); ++i) {
    if (i - 1 >= def_.fade_in.size() || at < def_.fade_in[i - 1]) continue;
    // Skipped, every still left starts at once: each waits a few frames
    // for its picture rather than all being decoded on the frame they show.
    if (waits_for(i, a)) {
      if (counted) ++waited_[i];
      continue;
    }
    a[i] += (1 - a[i]) * 0.1 * k;
    sc[i] += (1.1 - sc[i]) * 0.005 * k;
  }
}

// A still not begun whose picture, asked for ahead, is still being decoded.
bool IntroBase::waits_for(size_t i, const std::vector<double>& a) const {
  const int spr = i < location_image.size() ? location_image[i] : -1;
  return gfx::decode_ahead_on() && spr >= 0 && a[i] == 0 && i < waited_.size() &&
         waited_[i] < gfx::kReadyWaitFrames && !gfx::sprite_ready(spr);
}

bool IntroBase::covers(size_t i) const { return covers(i, alpha, scale); }

// Whether still i, drawn at these values, hides all under it: the stills
// are opaque and the screen's size, and only grow.
bool IntroBase::covers(size_t i, const std::vector<double>& a, const std::vector<double>& sc) const {
  const int spr = location_image[i];
  return spr >= 0 && gfx::sprite_exists(spr) && sc[i] >= 1 && (i == 0 || a[i] >= kOpaqueAlpha);
}

// The stills drawn at these values: only from the topmost that hides the
// rest, as each is a full-screen picture zoomed.
std::vector<gfx::StackedSprite> IntroBase::stack(const std::vector<double>& a,
                                                 const std::vector<double>& sc) const {
  size_t first = 0;
  for (size_t i = location_image.size(); i-- > 1;)
    if (covers(i, a, sc)) {
      first = i;
      break;
    }
  std::vector<gfx::StackedSprite> out;
  for (size_t i = first; i < location_image.size(); ++i) {
    const int spr = location_image[i];
    if (spr < 0 || !gfx::sprite_exists(spr)) continue;
    const double v = i == 0 ? 1.0 : a[i];
    if (v > 0) out.push_back({spr, x, y, sc[i], v});
  }
  return out;
}

void IntroBase::draw() {
  gfx::draw_sprites_stacked(stack(alpha, scale));
  // The next frame's stills are made while this one shows.
  const double k = step_k();
  std::vector<double> a = alpha, sc = scale;
  ease(timer + 0.05 * k, k, a, sc, false);
  gfx::prepare_sprites_stacked(stack(a, sc));
}

void IntroBase::free_stills() {
  for (int& spr : location_image) {
    if (spr >= 0 && gfx::sprite_exists(spr)) gfx::sprite_delete(spr);
    spr = -1;
  }
}

void IntroBase::room_end() { free_stills(); }
void IntroBase::cleanup() { free_stills(); }

obj_room1_0_0::obj_room1_0_0() : IntroBase(level0_intro()) {}
obj_room2_0_0::obj_room2_0_0() : IntroBase(level1_intro()) {}

// ---------------------------------------------------------------- skip

void skip_cutscenes() {
  Engine& e = engine();
  ctr* c = CTR_or_null();
  const int level = c ? c->currentLevel : 0;
  e.with<obj_storypage>([&](obj_storypage& p) {
    p.time_next = 15;
    p.t_count = story_text_length(level);
  });
  auto jump = [](IntroBase& i) {
    if (i.timer < i.leave_value()) i.timer = i.leave_value();
  };
  e.with<obj_room1_0_0>(jump);
  e.with<obj_room2_0_0>(jump);
  audio::stop_all();
}

obj_skip_cutscene_button::obj_skip_cutscene_button() {
  expose("wait", &wait);
  expose("alpha", &alpha);
  expose("skips", &skips);
}

void obj_skip_cutscene_button::create() {
  sprite_index = gfx::sprite_find("spr_ui_button_acc1");
  // The press area is wider and much taller than the small drawn button.
  image_xscale = 0.6;
  image_yscale = 1.8;
  alpha = 0;
  wait = 0;
}

void obj_skip_cutscene_button::place() {
  const ViewDef& v = engine().view();
  x = v.x + v.w - 150;
  y = v.y + v.h - 100;
}

void obj_skip_cutscene_button::step() {
  const double k = step_k();
  if (wait < 0.5)
    wait += k / 60.0;
  else
    alpha += (1 - alpha) * 0.1 * k;
  place();
}

void obj_skip_cutscene_button::global_pressed() {
  Engine& e = engine();
  if (alpha < 0.5 || !point_inside(e.mouse_x(), e.mouse_y())) return;
  ++skips;
  skip_cutscenes();
}

void obj_skip_cutscene_button::draw() {
  if (sprite_index < 0 || alpha <= 0) return;
  gfx::draw_sprite_ext(sprite_index, 0, x, y, 0.33, 0.33, 0, gfx::c_white, alpha);
}

}  // namespace ond
