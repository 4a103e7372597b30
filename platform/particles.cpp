/*
 * Keeps particle systems, particle types and emitters in one shared state, reached by integer ids,
 * and turns live particles into draw calls. An update ages and moves particles, spawns step and
 * death children, runs the emitter streams and then appends the newborn. Drawing derives colour,
 * alpha, size and angle afresh from a particle's age and its shared type, then draws a sprite,
 * triangles or a cached blob picture. Systems, types and emitters must be created before their ids
 * are used; calls with unknown ids do nothing or return a neutral value. Random numbers are drawn
 * from the game's stream, so the order and number of draws are part of the behaviour.
 */
#include "platform/particles.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/draw.h"
#include "platform/log.h"
#include "platform/pixels.h"
#include "platform/system.h"

namespace ond::particles {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
// A runaway step/death chain stops here instead of eating the frame.
constexpr size_t kMaxParticlesPerSystem = 40000;
// One full swing of a wiggle, in frames.
constexpr double kWigglePeriod = 16.0;

// What particles of one kind have in common. The min/max pairs are read once, at spawn; the incr
// values, wiggles, colours, alphas and gravity are read through the shared pointer while particles
// live, so changing those also changes particles already in flight.
struct Type {
  Shape shape = Shape::pixel;
  int sprite = -1;
  bool animate = false, stretch = false, random_frame = false;
  // An incr is added to the stored value on each step and accumulates; a wiggle is the height of a
  // sine swing laid on top and leaves the stored value alone.
  double size_min = 1, size_max = 1, size_incr = 0, size_wiggle = 0;
  double xscale = 1, yscale = 1;
  double ang_min = 0, ang_max = 0, ang_incr = 0, ang_wiggle = 0;
  bool ang_relative = false;
  enum class ColourMode { one, two, three, mix } colour_mode = ColourMode::one;
  uint32_t colour[3] = {gfx::c_white, gfx::c_white, gfx::c_white};
  // How many entries of alpha[] count: 1 is constant, 2 and 3 fade over the life.
  int alpha_count = 1;
  double alpha[3] = {1, 1, 1};
  bool additive = false;
  int life_min = 100, life_max = 100;
  double speed_min = 0, speed_max = 0, speed_incr = 0, speed_wiggle = 0;
  double dir_min = 0, dir_max = 0, dir_incr = 0, dir_wiggle = 0;
  // Degrees, with 90 up the screen, so the default of 270 pulls downwards.
  double grav_amount = 0, grav_dir = 270;
  // A negative number is a chance, see resolve_count. Type ids start at 1, so -1 matches no type.
  int step_number = 0, step_type = -1;
  int death_number = 0, death_type = -1;
};

struct Particle {
  std::shared_ptr<Type> type;  // kept alive while the particle lives
  double x = 0, y = 0;
  double speed = 0, dir = 0, angle = 0, size = 1;  // before wiggle
  uint32_t mix_colour = gfx::c_white;
  // A particle is removed in the update where age reaches life, so it can be seen at ages 0 to
  // life - 1. With life 1 it goes at its first update.
  int age = 0, life = 1;
  int frame0 = 0;
  double phase = 0;      // of the wiggles, 0..1
  uint32_t serial = 0;  // shapes the rim of blasts and clouds
};

struct Emitter {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  Shape2 shape = Shape2::rectangle;
  Distribution dist = Distribution::linear;
  int stream_type = -1;
  int stream_number = 0;
};

// x and y shift the whole system when it is drawn; particle positions are stored without them.
struct System {
  int depth = 0;
  double x = 0, y = 0;
  bool auto_update = true, auto_draw = true;
  std::vector<Particle> parts;
  // An ordered map, so streams run in id order and use up random numbers in a repeatable order.
  std::map<int, Emitter> emitters;
  // Number of the last particle made. It seeds the look of a particle without taking a random
  // number.
  uint32_t serial = 0;
  bool warned_full = false;
};

// A blob picture: shape, radius in 1/8 px, its colour and alpha rounded.
struct BlobKey {
  int shape;
  // Rounding lets nearly equal sizes share a picture: a radius of 10.05 px becomes 80, which is
  // drawn as 10.0 px.
  long radius8;
  long turn10;  // where its sides lie, in tenths of a degree
  uint32_t colour;
  int alpha;
  bool operator<(const BlobKey& o) const {
    return std::tie(shape, radius8, turn10, colour, alpha) <
           std::tie(o.shape, o.radius8, o.turn10, o.colour, o.alpha);
  }
};

struct State {
  std::map<int, System> systems;
  std::map<int, std::shared_ptr<Type>> types;
  int next_system = 1, next_type = 1, next_emitter = 1;
  // Pictures of one soft round blob (see blob_sprite) and when each was
  // last drawn.
  std::map<BlobKey, std::pair<int, long>> blobs;
  // Counts calls of blob_sprite, not frames, so no two pictures carry the same time of use.
  long blob_clock = 0;
  unsigned blob_session = 0;  // the drawing layer's start they were made in
};

State& S() {
  static State s;
  return s;
}

// Null for an unknown id. The pointer goes into a map node, so adding other systems leaves it
// valid; erasing this system does not.
System* sys_ptr(int id) {
  auto it = S().systems.find(id);
  return it == S().systems.end() ? nullptr : &it->second;
}

Type* type_ptr(int id) {
  auto it = S().types.find(id);
  return it == S().types.end() ? nullptr : it->second.get();
}

Emitter* em_ptr(int sys, int em) {
  System* s = sys_ptr(sys);
  if (!s) return nullptr;
  auto it = s->emitters.find(em);
  return it == s->emitters.end() ? nullptr : &it->second;
}

// Keeps NaN and infinity out of the stored values, where they would spread through every later
// step.
double finite_or(double v, double def) { return std::isfinite(v) ? v : def; }

// A value between a and b; equal bounds use no random number, so a fixed
// type does not disturb the game's random stream.
double between(double a, double b) {
  if (a == b) return a;
  if (a > b) std::swap(a, b);
  return sys::random_range(a, b);
}

// Mixes the bits so that neighbouring serials give unrelated results. Equal input gives equal
// output, which keeps a particle's outline the same from frame to frame.
uint32_t hash32(uint32_t v) {
  v ^= v >> 16;
  v *= 0x7feb352dU;
  v ^= v >> 15;
  v *= 0x846ca68bU;
  v ^= v >> 16;
  return v;
}

// The low 24 bits over 2^24, so the result is at least 0 and below 1.
double hash01(uint32_t v) { return (hash32(v) & 0xFFFFFF) / double(0x1000000); }

// Each quantity swings at its own offset from the particle's phase.
double wiggle(const Particle& p, double amount, int which) {
  if (amount == 0) return 0;
  // At age 4 with phase 0 and which 0 this is the sine of a quarter turn, the full amount. The
  // values of which are 0 for speed, 1 for direction, 2 for size and 3 for angle, a quarter swing
  // apart.
  return amount * std::sin(2 * kPi * (p.age / kWigglePeriod + p.phase + which * 0.25));
}

// How many to make this time for a count that may be a chance (< 0).
int resolve_count(int number) {
  if (number >= 0) return number;
  // -4 gives one particle in about a quarter of the calls and none in the rest. The number is
  // negated as a double because the lowest int has no positive counterpart.
  return sys::random(1.0) * -static_cast<double>(number) < 1.0 ? 1 : 0;
}

// Appends new particles to out rather than to the system, so a caller walking s.parts keeps its
// references valid.
void spawn(System& s, const std::shared_ptr<Type>& t, double x, double y, int number,
           std::vector<Particle>& out) {
  if (!t) return;
  for (int i = 0; i < number; ++i) {
    // Particles waiting in out count too, otherwise one large step could pass the limit. During an
    // update s.parts still includes the ones that have just died, so their places are not free
    // yet.
    if (s.parts.size() + out.size() >= kMaxParticlesPerSystem) {
      if (!s.warned_full) {
        log_warn("particle system full: " + std::to_string(kMaxParticlesPerSystem) +
                 " particles; new ones are dropped");
        s.warned_full = true;
      }
      return;
    }
    Particle p;
    p.type = t;
    p.x = x;
    p.y = y;
    p.serial = ++s.serial;
    // Equal bounds take no random number, as in between(); the bounds may come in either order.
    int lo = std::min(t->life_min, t->life_max), hi = std::max(t->life_min, t->life_max);
    p.life = std::max(1, lo == hi ? lo : sys::irandom_range(lo, hi));
    p.speed = between(t->speed_min, t->speed_max);
    p.dir = between(t->dir_min, t->dir_max);
    p.angle = between(t->ang_min, t->ang_max);
    p.size = between(t->size_min, t->size_max);
    // The draw is skipped when nothing wiggles, so plain types leave the random stream as it was.
    if (t->speed_wiggle != 0 || t->dir_wiggle != 0 || t->size_wiggle != 0 || t->ang_wiggle != 0)
      p.phase = sys::random(1.0);
    if (t->colour_mode == Type::ColourMode::mix)
      p.mix_colour = gfx::merge_colour(t->colour[0], t->colour[1], sys::random(1.0));
    if (t->random_frame && t->sprite >= 0) {
      int frames = std::max(1, gfx::sprite_info(t->sprite).frames);
      // irandom is given the last frame's index as its upper bound; a sprite with one frame needs
      // no draw.
      p.frame0 = frames > 1 ? sys::irandom(frames - 1) : 0;
    }
    out.push_back(std::move(p));
  }
}

void spawn_now(System& s, const std::shared_ptr<Type>& t, double x, double y, int number) {
  std::vector<Particle> made;
  spawn(s, t, x, y, number, made);
  for (Particle& p : made) s.parts.push_back(std::move(p));
}

// A point in [-1, 1] spread as asked.
double spread(Distribution d) {
  switch (d) {
    case Distribution::gaussian:
      // The sum of three draws lies in 0 to 3; dividing by 1.5 and taking off 1 maps it to -1 to
      // 1, with most points near the middle.
      return (sys::random(1.0) + sys::random(1.0) + sys::random(1.0)) / 1.5 - 1.0;
    case Distribution::invgaussian: {
      double g = spread(Distribution::gaussian);
      // Turns the peak inside out: 0.2 becomes 0.8 and -0.2 becomes -0.8, so points crowd towards
      // the ends.
      return g >= 0 ? 1.0 - g : -1.0 - g;
    }
    default: return sys::random_range(-1.0, 1.0);
  }
}

void region_point(const Emitter& e, double& x, double& y) {
  double cx = (e.xmin + e.xmax) / 2, cy = (e.ymin + e.ymax) / 2;
  // These are negative when max is below min; the rectangle, ellipse and diamond are symmetric
  // about the centre, so they cover the same area either way.
  double hw = (e.xmax - e.xmin) / 2, hh = (e.ymax - e.ymin) / 2;
  switch (e.shape) {
    case Shape2::ellipse: {
      double a = sys::random(2 * kPi);
      double r;
      if (e.dist == Distribution::linear)
        r = std::sqrt(sys::random(1.0));  // even over the area
      else
        r = std::fabs(spread(e.dist));
      x = cx + std::cos(a) * r * hw;
      y = cy + std::sin(a) * r * hh;
      return;
    }
    case Shape2::diamond: {
      // A square turned by 45 degrees: even stays even, peaked stays peaked.
      double s = spread(e.dist), t = spread(e.dist);
      // s = t = 1 lands on the right corner (cx + hw, cy), and s = 1, t = -1 on the corner (cx, cy
      // + hh).
      x = cx + (s + t) / 2 * hw;
      y = cy + (s - t) / 2 * hh;
      return;
    }
    case Shape2::line: {
      // One draw serves both axes, which keeps the point on the segment from (xmin, ymin) to
      // (xmax, ymax).
      double t = (spread(e.dist) + 1) / 2;
      x = e.xmin + (e.xmax - e.xmin) * t;
      y = e.ymin + (e.ymax - e.ymin) * t;
      return;
    }
    default: {
      double u = spread(e.dist), v = spread(e.dist);
      x = cx + u * hw;
      y = cy + v * hh;
      return;
    }
  }
}

// Gives each particle its own point in the region, hence the spawn of one at a time. An unknown
// type returns before the count is resolved, so it costs no random number.
void emit(System& s, const Emitter& e, int type, int number, std::vector<Particle>& out) {
  auto it = S().types.find(type);
  if (it == S().types.end()) return;
  int n = resolve_count(number);
  for (int i = 0; i < n; ++i) {
    double x, y;
    region_point(e, x, y);
    spawn(s, it->second, x, y, 1, out);
  }
}

// Like type_ptr but sharing ownership, for callers that hand the type to new particles.
std::shared_ptr<Type> type_shared(int id) {
  auto it = S().types.find(id);
  return it == S().types.end() ? nullptr : it->second;
}

// Moves a particle by one frame. Increments come first, then gravity, and the wiggles last, on
// local copies, so they sway the path without building up in speed or dir. The caller has already
// raised age, which the wiggles read.
void step_particle(Particle& p) {
  const Type& t = *p.type;
  p.speed += t.speed_incr;
  // A slowing particle comes to rest instead of backing up.
  if (t.speed_incr < 0 && p.speed < 0) p.speed = 0;
  p.dir += t.dir_incr;
  p.angle += t.ang_incr;
  p.size = std::max(0.0, p.size + t.size_incr);
  if (t.grav_amount != 0) {
    // Gravity is added as a vector and the result turned back into speed and direction. Speed 3 at
    // 0 degrees with gravity 4 at 270 gives vx 3 and vy -4, so speed 5 at about -53 degrees.
    double vx = p.speed * std::cos(p.dir * kDeg) + t.grav_amount * std::cos(t.grav_dir * kDeg);
    double vy = p.speed * std::sin(p.dir * kDeg) + t.grav_amount * std::sin(t.grav_dir * kDeg);
    p.speed = std::hypot(vx, vy);
    // With no speed left atan2 would give 0 and turn the particle to the right, so the old
    // direction stays.
    if (p.speed > 0) p.dir = std::atan2(vy, vx) / kDeg;
  }
  double sp = std::max(0.0, p.speed + wiggle(p, t.speed_wiggle, 0));
  double dir = p.dir + wiggle(p, t.dir_wiggle, 1);
  p.x += sp * std::cos(dir * kDeg);
  p.y -= sp * std::sin(dir * kDeg);  // 90 degrees is up the screen
}

double life_t(const Particle& p) {
  // Dividing by life - 1 lets the last visible frame reach exactly 1: a life of 5 gives 0, 0.25,
  // 0.5, 0.75 and 1. A life of 1 stays at 0 and avoids dividing by zero.
  return p.life > 1 ? std::clamp(double(p.age) / double(p.life - 1), 0.0, 1.0) : 0.0;
}

uint32_t colour_now(const Particle& p) {
  const Type& t = *p.type;
  double k = life_t(p);
  switch (t.colour_mode) {
    case Type::ColourMode::two: return gfx::merge_colour(t.colour[0], t.colour[1], k);
    case Type::ColourMode::three:
      // The middle colour is reached at half the life: k = 0.25 is halfway from the first to the
      // second, k = 0.75 halfway from the second to the third.
      return k < 0.5 ? gfx::merge_colour(t.colour[0], t.colour[1], k * 2)
                     : gfx::merge_colour(t.colour[1], t.colour[2], k * 2 - 1);
    case Type::ColourMode::mix: return p.mix_colour;
    default: return t.colour[0];
  }
}

// The result is not clamped here; draw_system does that before using it.
double alpha_now(const Particle& p) {
  const Type& t = *p.type;
  double k = life_t(p);
  if (t.alpha_count == 2) return t.alpha[0] + (t.alpha[1] - t.alpha[0]) * k;
  if (t.alpha_count == 3)
    return k < 0.5 ? t.alpha[0] + (t.alpha[1] - t.alpha[0]) * k * 2
                   : t.alpha[1] + (t.alpha[2] - t.alpha[1]) * (k * 2 - 1);
  return t.alpha[0];
}

double size_now(const Particle& p) {
  return std::max(0.0, p.size + wiggle(p, p.type->size_wiggle, 2));
}

double angle_now(const Particle& p) {
  double a = p.angle + wiggle(p, p.type->ang_wiggle, 3);
  // Uses the stored direction, without its wiggle.
  if (p.type->ang_relative) a += p.dir;
  return a;
}

// ---------------------------------------------------------------- drawing

// Maps the unit square of a particle (radius 1 = 32 px at size 1, y down)
// to room coordinates, scaled and turned.
struct Frame {
  // Centre, half extents in pixels, and the cosine and sine of the turn.
  double cx, cy, hx, hy, c, s;
  void at(double u, double v, double& x, double& y) const {
    double lx = u * hx, ly = v * hy;
    // The signs suit y running down: the point (1, 0) turned by 90 degrees ends at (cx, cy - hx),
    // above the centre.
    x = cx + lx * c + ly * s;
    y = cy - lx * s + ly * c;
  }
};

// One ring of a radial shape. Between neighbouring stops colour and alpha are blended across the
// triangles.
struct Stop {
  double r;      // fraction of the radius
  double alpha;  // fraction of the particle's alpha
  uint32_t colour;
};

void push(std::vector<gfx::Vertex>& out, const Frame& f, double u, double v, uint32_t c,
          double a) {
  double x, y;
  f.at(u, v, x, y);
  out.push_back({x, y, 0, 0, c, a});
}

// The corners of a many-sided round shape, 0..seg, worked out once for each
// number of sides: a frame of particles asks for thousands.
struct Turn {
  double c, s;
};
const std::vector<Turn>& turns(int seg) {
  static std::unordered_map<int, std::vector<Turn>> made;
  // References to elements of an unordered_map survive a rehash, so the returned list stays valid
  // when other side counts are added.
  std::vector<Turn>& t = made[seg];
  if (t.empty())
    for (int i = 0; i <= seg; ++i) {
      // i runs up to seg inclusive, so the loop in radial can read i + 1 for its last side without
      // wrapping.
      const double a = 2 * kPi * i / seg;
      t.push_back({std::cos(a), std::sin(a)});
    }
  return t;
}

// Rings of colour and alpha from the centre out. `bumpy` roughens the rim
// (for blasts) from a per-particle seed.
void radial(std::vector<gfx::Vertex>& out, const Frame& f, const std::vector<Stop>& stops,
            double alpha, int seg, double ox = 0, double oy = 0, double bumpy = 0,
            uint32_t seed = 0) {
  // The index wraps, so -1 means the last corner and seg means corner 0. Without that the bumpy
  // rim would not close.
  auto bump = [&](int i) { return hash01(seed * 131u + static_cast<uint32_t>((i + seg) % seg)); };
  auto rim = [&](int i) {
    if (bumpy == 0) return 1.0;
    // Averaging with both neighbours softens the jags. The weights add up to 1, so with bumpy 0.35
    // the rim stays between 0.65 and 1 of the radius.
    return 1.0 - bumpy * (0.5 * bump(i) + 0.25 * bump(i - 1) + 0.25 * bump(i + 1));
  };
  const std::vector<Turn>& around = turns(seg);
  for (int i = 0; i < seg; ++i) {
    const double c0 = around[i].c, s0 = around[i].s, c1 = around[i + 1].c, s1 = around[i + 1].s;
    double k0 = rim(i), k1 = rim(i + 1);
    for (size_t j = 0; j + 1 < stops.size(); ++j) {
      const Stop& in = stops[j];
      const Stop& ou = stops[j + 1];
      double ai = in.alpha * alpha, ao = ou.alpha * alpha;
      // At the centre the inner edge shrinks to a point, so one triangle is enough; further out
      // each side needs two. Smoke thus takes 24 * (3 + 6) = 216 vertices.
      if (in.r <= 0) {
        push(out, f, ox, oy, in.colour, ai);
        push(out, f, ox + c0 * ou.r * k0, oy + s0 * ou.r * k0, ou.colour, ao);
        push(out, f, ox + c1 * ou.r * k1, oy + s1 * ou.r * k1, ou.colour, ao);
        continue;
      }
      double i0x = ox + c0 * in.r * k0, i0y = oy + s0 * in.r * k0;
      double i1x = ox + c1 * in.r * k1, i1y = oy + s1 * in.r * k1;
      double o0x = ox + c0 * ou.r * k0, o0y = oy + s0 * ou.r * k0;
      double o1x = ox + c1 * ou.r * k1, o1y = oy + s1 * ou.r * k1;
      push(out, f, i0x, i0y, in.colour, ai);
      push(out, f, o0x, o0y, ou.colour, ao);
      push(out, f, o1x, o1y, ou.colour, ao);
      push(out, f, i0x, i0y, in.colour, ai);
      push(out, f, o1x, o1y, ou.colour, ao);
      push(out, f, i1x, i1y, in.colour, ai);
    }
  }
}

void quad(std::vector<gfx::Vertex>& out, const Frame& f, double u0, double v0, double u1,
          double v1, uint32_t c, double a) {
  push(out, f, u0, v0, c, a);
  push(out, f, u1, v0, c, a);
  push(out, f, u1, v1, c, a);
  push(out, f, u0, v0, c, a);
  push(out, f, u1, v1, c, a);
  push(out, f, u0, v1, c, a);
}

// A thin ray from the centre that fades towards its tip.
void ray(std::vector<gfx::Vertex>& out, const Frame& f, double ang, double len, double width,
         uint32_t c, double a) {
  // (nx, ny) is at right angles to the ray, so its foot is twice width across. The tip has alpha
  // 0, which makes the fade.
  double dx = std::cos(ang), dy = std::sin(ang), nx = -dy * width, ny = dx * width;
  push(out, f, nx, ny, c, a);
  push(out, f, -nx, -ny, c, a);
  push(out, f, dx * len, dy * len, c, 0);
}

// The round shapes of one colour that fade gently from the centre to
// nothing at the rim: their rings from the centre out, and how many sides
// they are drawn with.
bool soft_round(Shape shape, uint32_t c, std::vector<Stop>& stops, int& seg) {
  // Both the triangles and the blob pictures take their rings from here, which keeps the two ways
  // of drawing alike. The last stop gives the reach: 0.6 for a cloud's puff, 1 for smoke.
  switch (shape) {
    case Shape::cloud: stops = {{0, 0.6, c}, {0.6, 0, c}}; seg = 16; return true;
    case Shape::smoke: stops = {{0, 1, c}, {0.45, 0.55, c}, {1, 0, c}}; seg = 24; return true;
    default: return false;
  }
}

// Where a cloud's puff i lies, in the particle's unit square.
void cloud_puff(uint32_t seed, int i, double& u, double& v) {
  // Puff i starts at its own quarter turn and shifts by up to a fifth of a turn, 72 degrees, so
  // the puffs keep their order around the centre. Their distance lies between 0.35 and 0.5.
  const double ang = 2 * kPi * (i / 4.0 + hash01(seed * 7u + i) * 0.2);
  const double d = 0.35 + 0.15 * hash01(seed * 13u + i);
  u = std::cos(ang) * d;
  v = std::sin(ang) * d;
}

// Appends the triangles of any shape in unit coordinates; the frame scales and turns them. The
// seed matters just for clouds and explosions.
void shape_vertices(std::vector<gfx::Vertex>& out, Shape shape, const Frame& f, uint32_t c,
                    double a, uint32_t seed) {
  const uint32_t white = gfx::c_white;
  std::vector<Stop> stops;
  int seg = 0;
  if (shape == Shape::cloud && soft_round(shape, c, stops, seg)) {
    for (int i = 0; i < 4; ++i) {
      double u, v;
      cloud_puff(seed, i, u, v);
      radial(out, f, stops, a, seg, u, v);
    }
    return;
  }
  if (soft_round(shape, c, stops, seg)) {
    radial(out, f, stops, a, seg);
    return;
  }
  switch (shape) {
    // At size 1 this is 0.1 * 32 = 3.2 px across.
    case Shape::pixel: quad(out, f, -0.05, -0.05, 0.05, 0.05, c, a); break;
    // Solid up to 0.9 of the radius; the fade over the last tenth softens the edge.
    case Shape::disk: radial(out, f, {{0, 1, c}, {0.9, 1, c}, {1, 0, c}}, a, 24); break;
    case Shape::square: quad(out, f, -0.9, -0.9, 0.9, 0.9, c, a); break;
    case Shape::line: quad(out, f, -1, -0.06, 1, 0.06, c, a); break;
    case Shape::star: {
      for (int i = 0; i < 10; ++i) {
        // Ten triangles around the centre, with corners at radius 1 and 0.4 in turn. Starting at
        // -90 degrees puts the first tip at the top, since y runs down.
        double a0 = -kPi / 2 + kPi * i / 5, a1 = -kPi / 2 + kPi * (i + 1) / 5;
        double r0 = (i % 2) ? 0.4 : 1.0, r1 = (i % 2) ? 1.0 : 0.4;
        push(out, f, 0, 0, c, a);
        push(out, f, std::cos(a0) * r0, std::sin(a0) * r0, c, a);
        push(out, f, std::cos(a1) * r1, std::sin(a1) * r1, c, a);
      }
      break;
    }
    case Shape::circle:
      // The first stop lies away from the centre, so the inside stays empty.
      radial(out, f, {{0.74, 0, c}, {0.8, 1, c}, {0.92, 1, c}, {0.98, 0, c}}, a, 32);
      break;
    case Shape::ring: radial(out, f, {{0.4, 0, c}, {0.7, 1, c}, {1, 0, c}}, a, 32); break;
    case Shape::sphere: {
      // Blending from a lighter middle to a darker rim gives the look of a lit ball.
      uint32_t hi = gfx::merge_colour(c, white, 0.55), lo = gfx::merge_colour(c, 0, 0.45);
      radial(out, f, {{0, 1, hi}, {0.85, 1, lo}, {1, 0, lo}}, a, 28);
      break;
    }
    case Shape::flare: {
      radial(out, f, {{0, 1, white}, {0.15, 1, c}, {0.55, 0, c}}, a, 20);
      for (int i = 0; i < 4; ++i) ray(out, f, kPi / 2 * i, 1.0, 0.05, c, a);
      break;
    }
    case Shape::spark: {
      radial(out, f, {{0, 1, white}, {0.18, 0, c}}, a, 12);
      for (int i = 0; i < 8; ++i)
        ray(out, f, kPi / 4 * i, (i % 2) ? 0.55 : 1.0, 0.04, c, a);
      break;
    }
    case Shape::explosion:
      radial(out, f, {{0, 1, c}, {0.45, 0.7, c}, {1, 0, c}}, a, 20, 0, 0, 0.35, seed);
      break;
    case Shape::snow: radial(out, f, {{0, 1, c}, {0.12, 1, c}, {0.3, 0, c}}, a, 12); break;
  }
}

// SDL fills blended triangles several times slower than it blends a
// picture, and blends a picture tinted or faded several times slower than
// one drawn plainly. So a soft round blob of a size fixed for its type is
// drawn from a picture of it in its colour and alpha, made when first
// asked for: its rings on the many-sided shape the triangles have, the
// colour and alpha rounded finer than a level shows (channels to 4 levels,
// alpha to 1/64 of its own).
constexpr int kAlphaSteps = 64;
// Upper limit of the picture cache; reaching it throws out the older part before the next one is
// made.
constexpr size_t kMostBlobs = 600;

// Returns the picture for this blob, making it on a miss. The arguments are rounded into the key
// first, so a hit may differ slightly from what was asked.
int blob_sprite(Shape shape, double radius_px, double turn, uint32_t colour, double alpha) {
  // To the nearest multiple of 4: 5 becomes 4 and 6 becomes 8. 255 would become 256 and spill into
  // the next channel, hence the min.
  auto round4 = [](uint32_t v) { return std::min(255u, (v + 2) / 4 * 4); };
  const uint32_t c = round4((colour >> 16) & 255) << 16 | round4((colour >> 8) & 255) << 8 |
                     round4(colour & 255);
  // The remainder folds the turn into -180 to 180 degrees, so 350 and -10 share a picture.
  const BlobKey key{static_cast<int>(shape), std::lround(radius_px * 8),
                    std::lround(std::remainder(turn, 360.0) * 10), c,
                    static_cast<int>(std::lround(std::clamp(alpha, 0.0, 1.0) * kAlphaSteps))};
  State& st = S();
  if (st.blob_session != gfx::session()) {
    st.blobs.clear();  // gone with the drawing layer they were made in
    st.blob_session = gfx::session();
  }
  ++st.blob_clock;
  auto it = st.blobs.find(key);
  if (it != st.blobs.end()) {
    it->second.second = st.blob_clock;
    return it->second.first;
  }
  if (st.blobs.size() >= kMostBlobs) {
    // The half drawn longest ago goes.
    std::vector<long> ages;
    for (auto& [k, v] : st.blobs) ages.push_back(v.second);
    // Just the middle value is needed, not a full sort. With 600 pictures the cut is the entry at
    // index 300, so 301 go.
    std::nth_element(ages.begin(), ages.begin() + ages.size() / 2, ages.end());
    const long cut = ages[ages.size() / 2];
    for (auto i = st.blobs.begin(); i != st.blobs.end();)
      if (i->second.second <= cut) {
        gfx::sprite_delete(i->second.first);
        i = st.blobs.erase(i);
      } else {
        ++i;
      }
  }
  std::vector<Stop> stops;
  int seg = 0;
  soft_round(shape, c, stops, seg);
  // Read back from the key, not from the arguments, so the picture depends on nothing but the key
  // it is stored under.
  const double r = key.radius8 / 8.0, a_all = double(key.alpha) / kAlphaSteps;
  // The angle one side spans, and where the first corner lies. The sign flips because turns run
  // anticlockwise on screen, while atan2 with y down runs clockwise.
  const double side = 2 * kPi / seg, first = -key.turn10 / 10.0 * kDeg;
  // The visible reach rounded up, plus a pixel of margin: smoke of radius 10 gets half = 11 and a
  // picture of 22 by 22.
  const int half = static_cast<int>(std::ceil(r * stops.back().r)) + 1;
  pixels::Image img(2 * half, 2 * half);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      // The fraction of the radius, measured as the triangles' colours
      // run: straight across each side, not round.
      const double dx = x + 0.5 - half, dy = y + 0.5 - half;
      // The angle from the start of the side this pixel lies in. Adding two full turns keeps the
      // value positive, as fmod would otherwise return a negative remainder.
      const double phi = std::fmod(std::atan2(dy, dx) - first + 4 * kPi, side);
      // Constant along a line parallel to the side. At a corner phi is 0 and the cosines cancel,
      // giving 1; at a side's middle the distance is cos(side / 2) of the radius, which also gives
      // 1.
      const double d = std::hypot(dx, dy) / r * std::cos(phi - side / 2) / std::cos(side / 2);
      // Stays 0 for pixels beyond the last stop.
      double a = 0;
      for (size_t i = 0; i + 1 < stops.size(); ++i)
        if (d >= stops[i].r && d <= stops[i + 1].r) {
          // The lower bound on the divisor guards against two stops at the same radius.
          const double k = (d - stops[i].r) / std::max(1e-9, stops[i + 1].r - stops[i].r);
          a = stops[i].alpha + (stops[i + 1].alpha - stops[i].alpha) * k;
          break;
        }
      uint8_t* p = img.at(x, y);
      // The colour is stored at full strength in every pixel, clear ones included; only the alpha
      // carries the fade.
      p[0] = (c >> 16) & 255;
      p[1] = (c >> 8) & 255;
      p[2] = c & 255;
      p[3] = static_cast<uint8_t>(std::clamp(a * a_all, 0.0, 1.0) * 255);
    }
  const int spr = pixels::to_sprite(img, half, half);
  st.blobs[key] = {spr, st.blob_clock};
  return spr;
}

// Draws the particle from blob pictures when it is such a shape, unstretched,
// of a size fixed for its type (so a few pictures serve them all): their
// stamps join the batch after the triangles so far.
bool draw_as_blobs(const Particle& p, const Frame& f, uint32_t c, double a, size_t before,
                   std::vector<gfx::Stamp>& stamps) {
  // False tells the caller to fall back to triangles; until then nothing has been added to stamps.
  const Type& t = *p.type;
  std::vector<Stop> stops;
  int seg = 0;
  // A small one stays as it was: put on whole pixels, it would look moved.
  if (!soft_round(t.shape, c, stops, seg) || f.hx != f.hy || f.hx * stops.back().r < 6 ||
      t.size_min != t.size_max || t.size_incr != 0 || t.size_wiggle != 0 || !gfx::ready())
    return false;
  // The turn is recovered from the frame's cosine and sine, in degrees.
  const int spr = blob_sprite(t.shape, f.hx, std::atan2(f.s, f.c) / kDeg, c, a);
  // Cached ids may point at a sprite that is gone by now, so the id is checked again before use.
  if (spr < 0 || !gfx::sprite_exists(spr)) return false;
  auto blob = [&](double u, double v) {
    double x, y;
    f.at(u, v, x, y);
    // SDL puts a picture at whole pixels, cutting the fraction off.
    stamps.push_back({before, spr, std::floor(x + 0.5), std::floor(y + 0.5)});
  };
  if (t.shape == Shape::cloud) {
    for (int i = 0; i < 4; ++i) {
      double u, v;
      // The same serial as in shape_vertices, so a cloud keeps its layout whichever way it is
      // drawn.
      cloud_puff(p.serial, i, u, v);
      blob(u, v);
    }
  } else {
    blob(0, 0);
  }
  return true;
}

void draw_system(const System& s) {
  // The blend mode in force, taken to be normal on entry and put back to normal at the end.
  bool additive = false;
  // Kept from frame to frame: a frame's vertices fill a buffer large enough
  // to be mapped afresh each time.
  static std::vector<gfx::Vertex> verts;
  static std::vector<gfx::Stamp> stamps;
  // The buffers are static and shared by all systems, so each call starts by emptying them.
  verts.clear();
  stamps.clear();
  // The triangles and blob pictures so far go as one batch, in their order.
  auto flush = [&] {
    gfx::draw_triangles_stamped(verts, stamps);
    verts.clear();
    stamps.clear();
  };
  for (const Particle& p : s.parts) {
    const Type& t = *p.type;
    double a = std::clamp(alpha_now(p), 0.0, 1.0);
    if (a <= 0) continue;
    if (t.additive != additive) {
      // What has been gathered belongs to the old blend mode and must be drawn before the mode
      // changes.
      flush();
      additive = t.additive;
      gfx::set_blend(additive ? gfx::Blend::Add : gfx::Blend::Normal);
    }
    uint32_t c = colour_now(p);
    double size = size_now(p), ang = angle_now(p);
    double x = p.x + s.x, y = p.y + s.y;
    // A particle whose sprite no longer exists falls through to its shape.
    if (t.sprite >= 0 && gfx::sprite_exists(t.sprite)) {
      // Sprites are drawn at once, so the waiting batch has to go first or earlier particles would
      // end up on top.
      flush();
      int frames = std::max(1, gfx::sprite_info(t.sprite).frames);
      int frame = p.frame0;
      // Stretched, the frames are spread over the life: with 5 frames, halfway gives 0.5 * 4 +
      // 0.5, cut to frame 2. Otherwise the frame moves on by one per step from frame0 and is not
      // wrapped here.
      if (t.animate)
        frame = t.stretch ? static_cast<int>(life_t(p) * (frames - 1) + 0.5) : p.frame0 + p.age;
      gfx::draw_sprite_ext(t.sprite, frame, x, y, size * t.xscale, size * t.yscale, ang, c, a);
      continue;
    }
    Frame f{x, y, 32 * size * t.xscale, 32 * size * t.yscale, std::cos(ang * kDeg),
            std::sin(ang * kDeg)};
    // Additive particles skip the pictures and use triangles.
    if (!additive && draw_as_blobs(p, f, c, a, verts.size(), stamps)) continue;
    shape_vertices(verts, t.shape, f, c, a, p.serial);
  }
  flush();
  if (additive) gfx::set_blend(gfx::Blend::Normal);
}

// One step: age, death or movement, children, streams, then the newborn join. Newborn particles
// wait in born, so they are not moved in the step that made them, and the vector being walked does
// not reallocate under the reference p.
void update_system(System& s) {
  std::vector<Particle> born;
  size_t keep = 0;
  for (size_t i = 0; i < s.parts.size(); ++i) {
    Particle& p = s.parts[i];
    ++p.age;
    const Type& t = *p.type;
    // A dying particle does not move again; its death children appear where it last was, and it
    // makes no step children.
    if (p.age >= p.life) {
      if (t.death_number != 0)
        spawn(s, type_shared(t.death_type), p.x, p.y, resolve_count(t.death_number), born);
      continue;
    }
    step_particle(p);
    // Runs after the move, so children start at the new position.
    if (t.step_number != 0)
      spawn(s, type_shared(t.step_type), p.x, p.y, resolve_count(t.step_number), born);
    // Survivors slide down over the dead in one pass and keep their order, which is also the
    // drawing order. The test avoids moving a particle onto itself.
    if (keep != i) s.parts[keep] = std::move(p);
    ++keep;
  }
  // Done before the streams run, so the places of the dead are free again when spawn counts.
  s.parts.resize(keep);
  for (auto& [id, e] : s.emitters)
    if (e.stream_number != 0) emit(s, e, e.stream_type, e.stream_number, born);
  for (Particle& p : born) s.parts.push_back(std::move(p));
  // The warning is armed again below half the limit, 20000, so a system hovering near full does
  // not log on every step.
  if (s.parts.size() < kMaxParticlesPerSystem / 2) s.warned_full = false;
}

// Runs fn on the type, or does nothing for an unknown id. The setters below go through it.
template <class F>
void with_type(int t, F&& fn) {
  if (Type* ty = type_ptr(t)) fn(*ty);
}

}  // namespace

// ---------------------------------------------------------------- systems

int system_create(int depth) {
  // The counter is not wound back, even by destroy_all, so an id kept from a destroyed system does
  // not come to mean a new one.
  int id = S().next_system++;
  S().systems[id].depth = depth;
  return id;
}

// The system's particles and emitters go with it, as it owns them.
void system_destroy(int sys) { S().systems.erase(sys); }
bool system_exists(int sys) { return sys_ptr(sys) != nullptr; }

// Emitters stay, so their streams fill the system again at the next update.
void system_clear(int sys) {
  if (System* s = sys_ptr(sys)) s->parts.clear();
}

void system_position(int sys, double x, double y) {
  if (System* s = sys_ptr(sys)) {
    s->x = finite_or(x, 0);
    s->y = finite_or(y, 0);
  }
}

void system_depth(int sys, int depth) {
  if (System* s = sys_ptr(sys)) s->depth = depth;
}

int system_get_depth(int sys) {
  System* s = sys_ptr(sys);
  return s ? s->depth : 0;
}

// Affects update_all; a direct system_update works either way.
void system_automatic_update(int sys, bool on) {
  if (System* s = sys_ptr(sys)) s->auto_update = on;
}

void system_automatic_draw(int sys, bool on) {
  if (System* s = sys_ptr(sys)) s->auto_draw = on;
}

void system_update(int sys) {
  if (System* s = sys_ptr(sys)) update_system(*s);
}

void system_draw(int sys) {
  if (System* s = sys_ptr(sys)) draw_system(*s);
}

int particle_count(int sys) {
  System* s = sys_ptr(sys);
  return s ? static_cast<int>(s->parts.size()) : 0;
}

void update_all() {
  // Ids first: a step never creates systems, but keep the walk safe anyway.
  std::vector<int> ids;
  for (auto& [id, s] : S().systems)
    if (s.auto_update) ids.push_back(id);
  for (int id : ids) system_update(id);
}

std::vector<int> automatic_draw_order() {
  std::vector<std::pair<int, int>> order;
  for (auto& [id, s] : S().systems)
    if (s.auto_draw) order.push_back({s.depth, id});
  // Greater depths come first, so smaller ones end up on top. The map hands out ids in rising
  // order and the sort is stable, so equal depths are drawn in order of id.
  std::stable_sort(order.begin(), order.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::vector<int> ids;
  for (auto& [d, id] : order) ids.push_back(id);
  return ids;
}

void draw_all() {
  for (int id : automatic_draw_order()) system_draw(id);
}

void destroy_all() {
  State& s = S();
  s.systems.clear();
  s.types.clear();
  // The pictures are deleted just while the drawing layer that holds them is still the same one;
  // otherwise the entries are merely forgotten.
  if (s.blob_session == gfx::session())
    for (auto& [key, blob] : s.blobs) gfx::sprite_delete(blob.first);
  s.blobs.clear();
}

// A snapshot for callers. Positions leave out the system's offset, speed and direction are those
// before wiggle, and angle and size include it.
std::vector<ParticleState> particles_of(int sys) {
  std::vector<ParticleState> out;
  System* s = sys_ptr(sys);
  if (!s) return out;
  for (const Particle& p : s->parts) {
    ParticleState v;
    v.x = p.x;
    v.y = p.y;
    v.speed = p.speed;
    v.direction = p.dir;
    v.angle = angle_now(p);
    v.size = size_now(p);
    v.colour = colour_now(p);
    v.alpha = alpha_now(p);
    v.age = p.age;
    v.life = p.life;
    out.push_back(v);
  }
  return out;
}

// ---------------------------------------------------------------- types

int type_create() {
  int id = S().next_type++;
  S().types[id] = std::make_shared<Type>();
  return id;
}

// Living particles hold their own share of the type and carry on. Streams and children that name
// the id produce nothing from then on.
void type_destroy(int t) { S().types.erase(t); }
bool type_exists(int t) { return type_ptr(t) != nullptr; }

void type_shape(int t, Shape s) {
  with_type(t, [&](Type& ty) {
    ty.shape = s;
    // Drawing prefers a sprite over a shape, so the sprite must be unset for the shape to show.
    ty.sprite = -1;
  });
}

// The shape is left as it was and serves when the sprite does not exist. The random start frame is
// chosen at spawn, so particles already alive keep theirs.
void type_sprite(int t, int spr, bool animate, bool stretch, bool random) {
  with_type(t, [&](Type& ty) {
    ty.sprite = spr;
    ty.animate = animate;
    ty.stretch = stretch;
    ty.random_frame = random;
  });
}

void type_size(int t, double min, double max, double incr, double wiggle) {
  with_type(t, [&](Type& ty) {
    ty.size_min = std::max(0.0, finite_or(min, 1));
    // Falls back to the minimum just stored, so a bad maximum gives a fixed size. The order of
    // these two lines matters, and the same pattern recurs in the setters below.
    ty.size_max = std::max(0.0, finite_or(max, ty.size_min));
    ty.size_incr = finite_or(incr, 0);
    ty.size_wiggle = finite_or(wiggle, 0);
  });
}

void type_scale(int t, double xscale, double yscale) {
  with_type(t, [&](Type& ty) {
    ty.xscale = finite_or(xscale, 1);
    ty.yscale = finite_or(yscale, 1);
  });
}

void type_orientation(int t, double min, double max, double incr, double wiggle, bool relative) {
  with_type(t, [&](Type& ty) {
    ty.ang_min = finite_or(min, 0);
    ty.ang_max = finite_or(max, ty.ang_min);
    ty.ang_incr = finite_or(incr, 0);
    ty.ang_wiggle = finite_or(wiggle, 0);
    ty.ang_relative = relative;
  });
}

void type_colour1(int t, uint32_t c) {
  with_type(t, [&](Type& ty) {
    ty.colour_mode = Type::ColourMode::one;
    // The mask drops everything above the three 8-bit channels.
    ty.colour[0] = c & 0xFFFFFF;
  });
}

void type_colour2(int t, uint32_t c1, uint32_t c2) {
  with_type(t, [&](Type& ty) {
    ty.colour_mode = Type::ColourMode::two;
    ty.colour[0] = c1 & 0xFFFFFF;
    ty.colour[1] = c2 & 0xFFFFFF;
  });
}

void type_colour3(int t, uint32_t c1, uint32_t c2, uint32_t c3) {
  with_type(t, [&](Type& ty) {
    ty.colour_mode = Type::ColourMode::three;
    ty.colour[0] = c1 & 0xFFFFFF;
    ty.colour[1] = c2 & 0xFFFFFF;
    ty.colour[2] = c3 & 0xFFFFFF;
  });
}

// The blend is picked once at spawn and kept for life. Particles made while the type was in
// another mode hold white as their mix colour.
void type_colour_mix(int t, uint32_t c1, uint32_t c2) {
  with_type(t, [&](Type& ty) {
    ty.colour_mode = Type::ColourMode::mix;
    ty.colour[0] = c1 & 0xFFFFFF;
    ty.colour[1] = c2 & 0xFFFFFF;
  });
}

void type_alpha1(int t, double a) {
  with_type(t, [&](Type& ty) {
    ty.alpha_count = 1;
    ty.alpha[0] = finite_or(a, 1);
  });
}

void type_alpha2(int t, double a1, double a2) {
  with_type(t, [&](Type& ty) {
    ty.alpha_count = 2;
    ty.alpha[0] = finite_or(a1, 1);
    ty.alpha[1] = finite_or(a2, 1);
  });
}

void type_alpha3(int t, double a1, double a2, double a3) {
  with_type(t, [&](Type& ty) {
    ty.alpha_count = 3;
    ty.alpha[0] = finite_or(a1, 1);
    ty.alpha[1] = finite_or(a2, 1);
    ty.alpha[2] = finite_or(a3, 1);
  });
}

void type_blend(int t, bool additive) {
  with_type(t, [&](Type& ty) { ty.additive = additive; });
}

// At least one step each. The two may come in the wrong order; spawn sorts them.
void type_life(int t, int min, int max) {
  with_type(t, [&](Type& ty) {
    ty.life_min = std::max(1, min);
    ty.life_max = std::max(1, max);
  });
}

void type_speed(int t, double min, double max, double incr, double wiggle) {
  with_type(t, [&](Type& ty) {
    ty.speed_min = finite_or(min, 0);
    ty.speed_max = finite_or(max, ty.speed_min);
    ty.speed_incr = finite_or(incr, 0);
    ty.speed_wiggle = finite_or(wiggle, 0);
  });
}

void type_direction(int t, double min, double max, double incr, double wiggle) {
  with_type(t, [&](Type& ty) {
    ty.dir_min = finite_or(min, 0);
    ty.dir_max = finite_or(max, ty.dir_min);
    ty.dir_incr = finite_or(incr, 0);
    ty.dir_wiggle = finite_or(wiggle, 0);
  });
}

void type_gravity(int t, double amount, double direction) {
  with_type(t, [&](Type& ty) {
    ty.grav_amount = finite_or(amount, 0);
    ty.grav_dir = finite_or(direction, 270);
  });
}

// The child is looked up by id at the moment of spawning, so it may be created later. A type may
// name itself or form a loop; the particle limit is what ends the growth.
void type_step(int t, int number, int child) {
  with_type(t, [&](Type& ty) {
    ty.step_number = number;
    ty.step_type = child;
  });
}

void type_death(int t, int number, int child) {
  with_type(t, [&](Type& ty) {
    ty.death_number = number;
    ty.death_type = child;
  });
}

// ---------------------------------------------------------------- emitters

int emitter_create(int sys) {
  System* s = sys_ptr(sys);
  if (!s) return -1;
  // One counter serves all systems, so emitter ids do not repeat between them, yet a lookup still
  // needs the right system.
  int id = S().next_emitter++;
  // Indexing creates the emitter with its defaults: a region shrunk to the point (0, 0) and no
  // stream.
  s->emitters[id];
  return id;
}

void emitter_destroy(int sys, int em) {
  if (System* s = sys_ptr(sys)) s->emitters.erase(em);
}

bool emitter_exists(int sys, int em) { return em_ptr(sys, em) != nullptr; }

void emitter_region(int sys, int em, double xmin, double xmax, double ymin, double ymax,
                    Shape2 shape, Distribution dist) {
  if (Emitter* e = em_ptr(sys, em)) {
    e->xmin = finite_or(xmin, 0);
    e->xmax = finite_or(xmax, e->xmin);
    e->ymin = finite_or(ymin, 0);
    e->ymax = finite_or(ymax, e->ymin);
    e->shape = shape;
    e->dist = dist;
  }
}

// Adds particles at once, unlike a stream, which acts on each update. They are gathered apart and
// appended afterwards, as spawn counts both lists against the limit.
void emitter_burst(int sys, int em, int type, int number) {
  System* s = sys_ptr(sys);
  Emitter* e = em_ptr(sys, em);
  if (!s || !e) return;
  std::vector<Particle> made;
  emit(*s, *e, type, number, made);
  for (Particle& p : made) s->parts.push_back(std::move(p));
}

// Replaces the earlier stream, as an emitter has one; a number of 0 stops it and a negative one is
// a chance per update.
void emitter_stream(int sys, int em, int type, int number) {
  if (Emitter* e = em_ptr(sys, em)) {
    e->stream_type = type;
    e->stream_number = number;
  }
}

void particle_create(int sys, double x, double y, int type, int number) {
  System* s = sys_ptr(sys);
  auto t = type_shared(type);
  // Checked before the count is resolved, so a call that makes nothing uses no random number.
  if (!s || !t || !std::isfinite(x) || !std::isfinite(y)) return;
  spawn_now(*s, t, x, y, resolve_count(number));
}

}  // namespace ond::particles
