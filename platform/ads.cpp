/*
 * Keeps two full-screen advert units and a banner record in one shared state, and reports what
 * happens to them as package events. A load starts a countdown, the per-frame tick ends it and
 * marks the unit ready, and a show uses that readiness up. Headless, the closing events are posted
 * within the show itself. With a window the unit stays on screen, taking pointer input, until its
 * close button is pressed after a wait that the same tick counts down.
 */
#include "platform/ads.h"

#include <nlohmann/json.hpp>

#include "platform/draw.h"
#include "platform/log.h"
#include "platform/packages.h"

namespace ond::ads {
namespace {

constexpr int kLoadFramesWindow = 30;
constexpr int kLoadFramesHeadless = 1;

struct Unit {
  Unit(const char* k, const char* l, const char* f, const char* c)
      : kind(k), loaded(l), failed(f), closed(c) {}
  const char* kind;    // for log lines
  const char* loaded;  // event names
  const char* failed;
  const char* closed;
  std::string id;
  bool created = false;
  bool ready = false;
  int loading = 0;  // frames until the load answers; 0 when idle
};

struct State {
  bool initialised = false;
  bool personalised = false;
  bool fill = true;
  Unit interstitial{"interstitial", "onInterstitialLoaded", "onInterstitialLoadFailed",
                    "onInterstitialClosed"};
  Unit rewarded{"rewarded video", "onRewardedVideoLoaded", "onRewardedVideoLoadFailed",
                "onRewardedVideoClosed"};
  bool banner = false;
  std::string banner_id;
  int shows = 0;
  // Points at one of the two units inside this same State, or is null. A copy of State taken while
  // an advert shows would still point into the original.
  Unit* on_screen = nullptr;  // the advert covering the screen
  int close_wait = 0;         // frames until its close button works
};

// Built on first use, so a call made before init() finds the default values.
State& S() {
  static State s;
  return s;
}

void post(const char* event) { packages::post({{"type", "ads"}, {"event", event}}); }

// Leaves ready and loading alone, so creating a unit again during a load changes its id without
// cancelling the load.
void create(Unit& u, const std::string& id) {
  u.id = id;
  u.created = true;
}

void load(Unit& u) {
  if (!u.created) {
    // The game creates its units on "initialize"; a load before that still
    // works, with an empty id, as the phones' packages allow.
    log_once(std::string("ads.load.") + u.kind,
             std::string("ads: ") + u.kind + " loaded before it was created");
    create(u, "");
  }
  // One load at a time: a repeat call neither restarts the countdown nor brings a second event,
  // and a ready advert is kept until it is shown.
  if (u.ready || u.loading > 0) return;
  u.loading = load_frames();
}

// The units are told apart by address. The completion is posted before the close, so a listener
// can give the reward before it handles the closing.
void finish(Unit& u) {
  if (&u == &S().rewarded) post("onRewardedVideoCompleted");
  post(u.closed);
}

bool show(Unit& u) {
  State& s = S();
  if (s.on_screen || !u.ready) return false;
  u.ready = false;
  ++s.shows;
  // Headless, on_screen stays null, so showing() remains false and the next ready advert can be
  // shown straight away.
  if (packages::headless()) {
    finish(u);
  } else {
    s.on_screen = &u;
    s.close_wait = kHouseAdFrames;
  }
  return true;
}

void tick(Unit& u) {
  // An idle unit leaves at the first test; a pending one is counted down by the second and goes on
  // only when it reaches 0. With loading at 30, the thirtieth call answers.
  if (u.loading <= 0 || --u.loading > 0) return;
  if (S().fill) {
    u.ready = true;
    post(u.loaded);
  } else {
    // A failed load leaves both ready and loading clear, so the game may simply load again.
    post(u.failed);
  }
}

struct Box {
  double x1, y1, x2, y2;
  bool inside(double x, double y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

// At a design width of 1600 the box runs from 1480 to 1570 across and from 30 to 120 down, a
// square of 90. The same width stands in when none is set. Drawing and input both take the box
// from here, so they agree.
Box close_box() {
  double w = gfx::design_width() > 0 ? gfx::design_width() : 1600;
  return {w - 120, 30, w - 30, 120};
}

}  // namespace

void init(bool allowed) {
  State& s = S();
  // Consent is updated on every call, while the "initialize" event goes out only on the first call
  // after start or reset().
  s.personalised = allowed;
  if (s.initialised) return;
  s.initialised = true;
  packages::post({{"type", "ads"}, {"event", "initialize"}, {"value", 1}});
}

bool initialised() { return S().initialised; }
void set_personalised(bool allowed) { S().personalised = allowed; }
bool personalised() { return S().personalised; }

void interstitial_create(const std::string& unit_id) { create(S().interstitial, unit_id); }
void interstitial_load() { load(S().interstitial); }
bool interstitial_ready() { return S().interstitial.ready; }
bool interstitial_show() { return show(S().interstitial); }

void rewarded_create(const std::string& unit_id) { create(S().rewarded, unit_id); }
void rewarded_load() { load(S().rewarded); }
bool rewarded_ready() { return S().rewarded.ready; }
bool rewarded_show() { return show(S().rewarded); }

void banner_create(const std::string& unit_id) {
  S().banner = true;
  S().banner_id = unit_id;
}
bool banner_created() { return S().banner; }

const std::string& interstitial_unit() { return S().interstitial.id; }
const std::string& rewarded_unit() { return S().rewarded.id; }
const std::string& banner_unit() { return S().banner_id; }

bool showing() { return S().on_screen != nullptr; }

int load_frames() { return packages::headless() ? kLoadFramesHeadless : kLoadFramesWindow; }

void tick() {
  State& s = S();
  tick(s.interstitial);
  tick(s.rewarded);
  // Stops at 0, which is the value that input and drawing both read as "may be closed".
  if (s.on_screen && s.close_wait > 0) --s.close_wait;
}

bool handle_pointer(double gui_x, double gui_y, bool pressed) {
  State& s = S();
  if (!s.on_screen) return false;
  if (pressed && s.close_wait == 0 && close_box().inside(gui_x, gui_y)) {
    // Bound before on_screen is cleared, because finish() still needs the unit.
    Unit& u = *s.on_screen;
    s.on_screen = nullptr;
    finish(u);
  }
  return true;
}

void draw_overlay() {
  State& s = S();
  if (!s.on_screen || !gfx::ready()) return;
  const double w = gfx::design_width(), h = gfx::design_height();

  // Leave the caller's drawing state as it was.
  const uint32_t colour = gfx::get_colour();
  const double alpha = gfx::get_alpha();
  const int font = gfx::get_font();

  // Painted back to front: the backdrop over the whole screen, then the panel, then its outline.
  gfx::draw_rectangle_colour(0, 0, w, h, gfx::rgb(14, 13, 16), 1, false);
  gfx::draw_rectangle_colour(w * 0.2, h * 0.3, w * 0.8, h * 0.7, gfx::rgb(40, 36, 34), 1, false);
  gfx::draw_rectangle_colour(w * 0.2, h * 0.3, w * 0.8, h * 0.7, gfx::rgb(120, 104, 84), 1, true);

  gfx::set_font(5);
  gfx::set_halign(gfx::Align::Center);
  gfx::set_valign(gfx::VAlign::Middle);
  gfx::set_alpha(1);
  gfx::set_colour(gfx::rgb(150, 150, 150));
  gfx::draw_text(w / 2, 70, "Advert");
  gfx::set_colour(gfx::rgb(230, 220, 200));
  gfx::draw_text_ext_transformed(w / 2, h / 2, "Tarnwell", -1, -1, 2.5, 2.5, 0);

  // The close button stays grey, with the seconds left, until it works.
  const Box b = close_box();
  // The circle fits the square box: at a width of 1600 its centre is (1525, 75) and its radius 45.
  const double cx = (b.x1 + b.x2) / 2, cy = (b.y1 + b.y2) / 2, r = (b.x2 - b.x1) / 2;
  const bool open = s.close_wait == 0;
  gfx::set_colour(open ? gfx::c_white : gfx::rgb(90, 90, 90));
  gfx::draw_circle(cx, cy, r, true);
  if (open) {
    const double d = r * 0.45;
    gfx::draw_line(cx - d, cy - d, cx + d, cy + d, 5);
    gfx::draw_line(cx - d, cy + d, cx + d, cy - d, 5);
  } else {
    // Rounded up to whole seconds at 60 frames each: 180 gives 3, 121 gives 3, 120 gives 2 and 1
    // gives 1, so 0 is never shown while the button is still waiting.
    gfx::draw_text(cx, cy, std::to_string((s.close_wait + 59) / 60));
  }

  gfx::set_colour(colour);
  gfx::set_alpha(alpha);
  gfx::set_font(font);
  gfx::set_halign(gfx::Align::Left);
  gfx::set_valign(gfx::VAlign::Top);
}

void set_fill(bool fill) { S().fill = fill; }
int shows_count() { return S().shows; }

void reset() {
  // A fresh State also forgets consent, unit ids and an advert on screen, and lets init() post its
  // event again.
  S() = State{};
  packages::drop("ads");
}

}  // namespace ond::ads
