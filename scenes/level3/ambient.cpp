/*
 * Runs a bubbling reaction made of particles and a cockroach that wanders over a slanted area. The
 * reaction's step acts on its shown plane: it counts the flash, starts the streams and hands the
 * input back, while alarm 0 keeps the hiss repeating; off the plane it silences both. The
 * cockroach works in two spaces: its alarms choose points on the unslanted area, step walks
 * towards them there, and project turns the result into the screen corners that draw uses. Nothing
 * of it moves or shows until its first alarm has set the sizes and ready.
 */
#include "scenes/level3/ambient.h"

#include <algorithm>
#include <cmath>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/particles.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "scenes/level3/travel_effect.h"

namespace ond {

OND_OBJECT(o_chemicsAnim, "");
OND_OBJECT(o_tarakan, "");

namespace pt = particles;

namespace {

constexpr int kReactionSlot = 21;
constexpr int kFlashEnd = 120;
constexpr int kInventoryLayer = 1;
constexpr double kPi = 3.14159265358979323846;

// The order matters: a value here indexes kLooks and types_ alike, so a new entry needs its row at
// the same place and a larger types_.
enum Type { Ef1, Ef2, Ef2Copy, Effect4, Effect5, Effect5Copy, Effect6, EffVape };

struct TypeLook {
  pt::Shape shape;
  double size_min, size_max, size_incr;
  double xscale, yscale;
  double ang_min, ang_max, ang_incr;
  uint32_t c1, c2, c3;
  double a1, a2, a3;
  int life_min, life_max;
  double speed_min, speed_max, speed_wiggle;
  double dir_min, dir_max, dir_wiggle;
  double gravity;  // upwards
  int on_death;    // a type, or -1
};

constexpr uint32_t kWhite = 0xFFFFFF, kNavy = 0x000080, kGrey = 0xC0C0C0;

// Indexed by Type.
constexpr TypeLook kLooks[] = {
    {pt::Shape::cloud, 1, 1, 0, 1, 1, 0, 0, 0, kWhite, kWhite, kGrey, 0, 0.29, 0, 40, 60, 0.2, 0,
     0.2, -198, 21, 0, 0.01, -1},
    {pt::Shape::cloud, 0.5, 0.8, 0, 0.8, 1, 135, 154, 0, kNavy, kWhite, kWhite, 0.1, 0.58, 0.51, 60,
     80, 0.38, 0.45, 0, 33, 61, 0, 0, Effect4},
    {pt::Shape::cloud, 0.5, 0.8, 0, 0.8, 1, 27, 49, 0, kNavy, kWhite, kWhite, 0.1, 0.58, 0.51, 80,
     80, 0.38, 0.45, 0, 134, 153, 0, 0, Effect4},
    {pt::Shape::cloud, 1, 1, 0, 0.2, 1, 0, 0, 0, kWhite, kWhite, kWhite, 1, 1, 0, 20, 40, 5, 5, 0,
     88, 92, 0, 0, -1},
    {pt::Shape::ring, 1, 1, 0.8, 0.02, 0.01, 0, 0, 0, kWhite, kWhite, kWhite, 0.6, 0.37, 0, 40, 60,
     0, 0, 0, 0, 360, 0, 0, -1},
    {pt::Shape::ring, 1, 1, 0.6, 0.02, 0.01, 0, 0, 0, kWhite, kWhite, kWhite, 0.64, 0.56, 0, 40, 60,
     0, 0, 0, 0, 360, 0, 0, -1},
    {pt::Shape::disk, 0.05, 0.05, 0, 1, 1, 0, 0, 0, kWhite, kWhite, kWhite, 0.64, 0.53, 0, 20, 35,
     2, 3, 0, 52, 131, 5, 0, -1},
    {pt::Shape::explosion, 1, 1, 0.02, 1, 1, 0, 0, 1.5, kWhite, kWhite, kWhite, 1, 1, 0, 80, 80, 1,
     2, 0, 21, 156, 0, 0, -1},
};

struct Stream {
  double x0, x1, y0, y1;  // relative to the instance
  pt::Shape2 shape;
  int type;
  int rate;
};

// The vapour of the key's cleaning bursts from the first one.
constexpr Stream kStreams[6] = {
    {-247, -127, 105, 185, pt::Shape2::ellipse, Ef1, 1},
    {102, 118, 30, 46, pt::Shape2::rectangle, Ef2, -5},
    {146, 162, 30, 46, pt::Shape2::rectangle, Ef2Copy, -5},
    {309, 369, -45, -25, pt::Shape2::ellipse, Effect5, -150},
    {119, 145, -258, -248, pt::Shape2::ellipse, Effect5Copy, -150},
    {308, 368, 49, 65, pt::Shape2::ellipse, Effect6, -3},
};

// Length of the hiss in steps at 60 a second, rounded up so that the repeat does not cut the tail:
// 2510 ms gives 150.6, hence 151.
int hiss_frames() {
  const double ms = audio::sound_length_ms(kSndBubblesHiss);
  // An alarm of 0 never fires: a missing sound still repeats its silence.
  return std::max(1, static_cast<int>(std::ceil(ms * 60.0 / 1000.0)));
}

// Angle in degrees from 0 up to 360, counter-clockwise from the right. Screen y grows downwards,
// so its difference is negated: a point straight below gives -90, returned as 270.
double direction_to(double x0, double y0, double x1, double y1) {
  double d = std::atan2(-(y1 - y0), x1 - x0) * 180.0 / kPi;
  return d < 0 ? d + 360 : d;
}

}  // namespace

// ---------------------------------------------------------------- reaction

o_chemicsAnim::o_chemicsAnim() {
  expose("active", &active);
  expose("blackAlpha", &blackAlpha);
  expose("parts", &parts);
  expose("ps", &ps);
}

bool o_chemicsAnim::started() const { return l3(CTR(), kReactionSlot) != 0; }

void o_chemicsAnim::create() {
  plane_bound::create();
  depth = -100;
  // A reaction already under way on entry skips the flash: at 120 the first step on the plane just
  // releases the input and moves on to 121.
  active = started() ? kFlashEnd : 0;
  blackAlpha = 0;
  parts = 0;
  ps = pt::system_create(1);
  // Drawn by hand-over: step switches drawing on while the plane is shown, so the vapour does not
  // appear over other planes.
  pt::system_automatic_draw(ps, false);
  for (int i = 0; i < static_cast<int>(types_.size()); ++i) {
    const TypeLook& l = kLooks[i];
    int t = types_[i] = pt::type_create();
    pt::type_shape(t, l.shape);
    pt::type_size(t, l.size_min, l.size_max, l.size_incr, 0);
    pt::type_scale(t, l.xscale, l.yscale);
    pt::type_orientation(t, l.ang_min, l.ang_max, l.ang_incr, 0, false);
    pt::type_colour3(t, l.c1, l.c2, l.c3);
    pt::type_alpha3(t, l.a1, l.a2, l.a3);
    pt::type_blend(t, false);
    pt::type_life(t, l.life_min, l.life_max);
    pt::type_speed(t, l.speed_min, l.speed_max, 0, l.speed_wiggle);
    pt::type_direction(t, l.dir_min, l.dir_max, 0, l.dir_wiggle);
    pt::type_gravity(t, l.gravity, 90);
  }
  // Needs its own pass, because a death type must exist first: Ef2 refers to Effect4, which is
  // created after it.
  for (int i = 0; i < static_cast<int>(types_.size()); ++i)
    if (kLooks[i].on_death >= 0) pt::type_death(types_[i], 1, types_[kLooks[i].on_death]);
  for (int i = 0; i < 6; ++i) {
    const Stream& s = kStreams[i];
    emitters_[i] = pt::emitter_create(ps);
    pt::emitter_region(ps, emitters_[i], x + s.x0, x + s.x1, y + s.y0, y + s.y1, s.shape,
                       pt::Distribution::linear);
  }
  rates.fill(0);
}

void o_chemicsAnim::start_streams() {
  for (int i = 0; i < 6; ++i) {
    pt::emitter_stream(ps, emitters_[i], types_[kStreams[i].type], kStreams[i].rate);
    rates[i] = kStreams[i].rate;
  }
  parts = 1;
}

void o_chemicsAnim::stop_streams() {
  for (int i = 0; i < 6; ++i) {
    pt::emitter_stream(ps, emitters_[i], types_[kStreams[i].type], 0);
    rates[i] = 0;
  }
  parts = 0;
}

// Plays once and sets alarm 0, whose handler calls this again. The loop runs until the alarm is
// set to -1.
void o_chemicsAnim::hiss() {
  sfx_audio_play(kSndBubblesHiss, 1);
  alarm[0] = hiss_frames();
}

void o_chemicsAnim::step() {
  ctr& c = CTR();
  if (!on_shown_plane()) {
    if (parts == 1) {
      // Without this the pending alarm would start the hiss again on another plane. Clearing parts
      // then lets the restart below run on return.
      alarm[0] = -1;
      audio::stop(kSndBubblesHiss);
      stop_streams();
      pt::system_automatic_draw(ps, false);
    }
    return;
  }
  if (active >= 1 && active < kFlashEnd) {
    ++active;
    // Half a sine wave: 0.5 at count 20, fully black at 60, back to about 0 at 120. Off the plane
    // the count stands still.
    blackAlpha = std::sin(active / static_cast<double>(kFlashEnd) * kPi);
  } else if (active == kFlashEnd) {
    // A dialog opened during the flash keeps the input it holds: it gives
    // the input back itself when it closes.
    if (!engine().instance_exists("obj_Asker"))
      c.clickable_layer = engine().instance_exists("obj_UI_inventory") ? kInventoryLayer : 0;
    // One past the end, so the input layer is released a single time and not taken from later
    // screens.
    active = kFlashEnd + 1;
    blackAlpha = 0;
  }
  // Starts the streams at the darkest moment. The count passes 60 in one step, so this does not
  // repeat.
  if (active == kFlashEnd / 2) {
    start_streams();
    hiss();
  }
  // Serves both the start of the reaction and a return to the plane. A finished flash stays at 121
  // and just the streams and hiss resume; a lower count begins again at 1.
  if (parts == 0 && started()) {
    pt::system_automatic_draw(ps, true);
    if (active < kFlashEnd) active = 1;
    start_streams();
    hiss();
  }
}

void o_chemicsAnim::on_alarm(int n) {
  if (n == 0) hiss();
}

void o_chemicsAnim::user_event(int n) {
  if (n != 1) return;
  pt::emitter_burst(ps, emitters_[0], types_[EffVape], 15);
  // The burst can come before the reaction, when step has not yet switched drawing on.
  if (on_shown_plane()) pt::system_automatic_draw(ps, true);
}

void o_chemicsAnim::draw() {
  if (!on_shown_plane() || blackAlpha <= 0) return;
  Engine& e = engine();
  gfx::draw_rectangle_colour(-64, -64, e.room_width() + 64, e.room_height() + 64, gfx::c_black,
                             std::min(1.0, blackAlpha), false);
}

void o_chemicsAnim::room_end() {
  audio::stop(kSndBubblesHiss);
  cleanup();
}

// Can follow room_end, which already calls it; ps at -1 keeps the system from being destroyed
// twice.
void o_chemicsAnim::cleanup() {
  if (ps >= 0) pt::system_destroy(ps);
  for (int& t : types_) {
    pt::type_destroy(t);
    t = -1;
  }
  ps = -1;
}

// ---------------------------------------------------------------- cockroach

o_tarakan::o_tarakan() {
  expose("wall", &wall);
  expose("proAng", &proAng);
  expose("tarakanDrawScaleMin", &tarakanDrawScaleMin);
  expose("tarakanDrawScaleMax", &tarakanDrawScaleMax);
  expose("tarakanX", &tarakanX);
  expose("tarakanY", &tarakanY);
  expose("preX", &preX);
  expose("preY", &preY);
  expose("nextX", &nextX);
  expose("nextY", &nextY);
  expose("waiting", &waiting);
  expose("timer", &timer);
  expose("dir", &dir);
  expose("scale", &scale);
  expose("ready", &ready);
}

void o_tarakan::create() {
  plane_bound::create();
  // The area is measured one frame on, once the room has set the scale.
  alarm[0] = 1;
}

// Picks a point measured from the centre of the unslanted area, so a WTrue of 64 starts at -32.
void o_tarakan::random_point(double& px, double& py) const {
  px = sys::irandom(static_cast<int>(WTrue)) - WTrue2;
  py = sys::random(HTrue) - HTrue2;
}

void o_tarakan::on_alarm(int n) {
  if (n == 0) {
    const double a = proAng * kPi / 180.0;
    // The scaled 64-pixel square is the area as seen; WTrue and HTrue are its real extent, H2 or
    // W2 the length of the far edge. A wall with W 64, H 256 and proAng 45 gets WTrue about 90.5
    // and H2 128. The angle must stay short of 90 degrees, where the cosine reaches 0.
    W = 64 * image_xscale;
    H = 64 * image_yscale;
    if (wall == 1) {
      HTrue = H;
      WTrue = W / std::cos(a);
      H2 = H - 2 * W * std::tan(std::fabs(a));
      W2 = W;
    } else {
      WTrue = W;
      HTrue = H / std::cos(a);
      W2 = W - 2 * H * std::tan(a);
      H2 = H;
    }
    WTrue2 = WTrue / 2;
    HTrue2 = HTrue / 2;
    side = proAng < 0 ? -1 : 1;
    random_point(preX, preY);
    random_point(nextX, nextY);
    tarakanX = preX;
    tarakanY = preY;
  } else if (n == 1) {
    preX = nextX;
    preY = nextY;
    // When no new point is drawn, both ends of the leg coincide and the cockroach settles there
    // for a whole wait.
    if (sys::irandom(1) == 0) random_point(nextX, nextY);
  } else {
    return;
  }
  // Both alarms end here, which keeps the chain going: the wait is also the duration of the leg,
  // so timer and alarm 1 run out together.
  waiting = sys::irandom_range(90, 600);
  timer = 0;
  alarm[1] = waiting;
  ready = 1;
}

void o_tarakan::step() {
  if (ready == 0) return;
  // The target slides along the leg: at timer 50 of 200 it is a quarter of the way. The cockroach
  // chases it, and goes on doing so while its plane is hidden.
  const double f = waiting > 0 ? static_cast<double>(timer) / waiting : 1;
  const double tx = preX + (nextX - preX) * f, ty = preY + (nextY - preY) * f;
  targDir = direction_to(tarakanX, tarakanY, tx, ty);
  // Shifts dir by a full turn so it takes the short way round: from 350 towards 10 it becomes -10,
  // then -8, instead of swinging back through 180.
  if (dir >= 270 && targDir <= 90) dir -= 360;
  if (dir <= 90 && targDir >= 270) dir += 360;
  dir += (targDir - dir) / 10;
  const double d = std::hypot(tx - tarakanX, ty - tarakanY);
  // Covers a tenth of the gap along dir, not straight at the target, which bends the path. Within
  // 10 pixels it stands still.
  if (d / 10 > 1) {
    tarakanX += std::cos(dir * kPi / 180) * d / 10;
    tarakanY -= std::sin(dir * kPi / 180) * d / 10;
  }
  project();
  ++timer;
}

void o_tarakan::project() {
  double hf, vf;
  if (wall == 1) {
    // Runs from 0 at the near edge to 1 at the far one, with side mirroring it for negative
    // angles. Size falls from the maximum to the minimum and height narrows from H to H2.
    const double u = WTrue > 0 ? (tarakanX * side + WTrue2) / WTrue : 0;
    scale = tarakanDrawScaleMax + (tarakanDrawScaleMin - tarakanDrawScaleMax) * u;
    hf = WTrue > 0 ? W / WTrue : 1;
    vf = H > 0 ? (H + (H2 - H) * u) / H : 1;
  } else {
    // On a floor the top is the far edge: with W2 128 and W 256, hf is 0.5 there and 1 at the
    // bottom.
    const double v = HTrue > 0 ? (tarakanY + HTrue2) / HTrue : 0;
    scale = tarakanDrawScaleMin + (tarakanDrawScaleMax - tarakanDrawScaleMin) * v;
    hf = W > 0 ? (W2 + (W - W2) * v) / W : 1;
    vf = HTrue > 0 ? H / HTrue : 1;
  }
  // Tail behind, the two front corners ahead to either side.
  const double lens[3] = {16 * scale, 23 * scale, 23 * scale};
  const double angs[3] = {dir + 180, dir + 45, dir - 45};
  for (int i = 0; i < 3; ++i) {
    const double r = angs[i] * kPi / 180;
    const double sx = tarakanX + std::cos(r) * lens[i], sy = tarakanY - std::sin(r) * lens[i];
    // The corners are turned before the squeeze, so the body is foreshortened along with its path.
    texCoords[2 * i] = x + sx * hf;
    texCoords[2 * i + 1] = y + sy * vf;
  }
}

void o_tarakan::draw() {
  if (ready == 0 || !on_shown_plane()) return;
  // Same order as texCoords: tail at the middle of the picture's left edge, front corners on its
  // right.
  const double uv[3][2] = {{0, 0.5}, {1, 0}, {1, 1}};
  std::vector<gfx::Vertex> v;
  for (int i = 0; i < 3; ++i)
    v.push_back({texCoords[2 * i], texCoords[2 * i + 1], uv[i][0], uv[i][1], gfx::c_white, 1});
  gfx::draw_triangles(kSprCockroach, 0, v);
}

}  // namespace ond
