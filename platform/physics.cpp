/*
 * Keeps one Box2D world behind integer handles and converts between room units and Box2D's metres
 * and radians. A typical call looks its handle up in the world's maps, checks its numbers,
 * converts them and forwards to the Box2D object; an unknown handle ends in a neutral result. The
 * b2World owns the objects, so the maps must drop an entry whenever Box2D frees one: by hand after
 * an explicit destroy, through the listener when a body takes its fixtures and joints along.
 * Create the world first, then bodies, then fixtures and joints; contacts gathered by a step stay
 * readable until the next one.
 */
#include "platform/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>

#include "platform/log.h"

namespace ond::physics {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kDeg = kPi / 180.0;
// Also used by the reaction getters to turn a step's impulse back into a force, so both must keep
// using the same value.
constexpr float kStep = 1.0f / 60.0f;

// Box2D asserts on bad numbers; nothing from the game reaches it unchecked.
bool ok(double v) { return std::isfinite(v); }
bool ok(double a, double b) { return ok(a) && ok(b); }

// Box2D calls this back from inside its own functions: contacts arrive during Step, goodbyes
// during DestroyBody. The handlers touch only our own tables, because the world is locked while a
// step runs.
class Listener : public b2ContactListener, public b2DestructionListener {
 public:
  void BeginContact(b2Contact* c) override;
  void SayGoodbye(b2Joint* j) override;
  void SayGoodbye(b2Fixture* f) override;
};

// One room's physics with its lookup tables. The maps hold raw pointers into memory owned by the
// b2World, so an entry left behind after Box2D frees its object would dangle.
struct World {
  std::unique_ptr<b2World> world;
  // Pixels per metre, kept above zero by world_create because the conversions divide by it.
  double ppm = 32;
  int vel_iters = 8, pos_iters = 3;
  b2Body* ground = nullptr;  // the fixed end of mouse joints
  std::map<int, b2Body*> bodies;
  std::map<int, b2Fixture*> fixtures;
  std::map<int, b2Joint*> joints;
  // Keyed by body handle; entries are added and erased together with those in bodies.
  std::map<int, int> user_data;
  std::vector<std::pair<int, int>> begun;  // body handles
  Listener listener;
};

// Outlives the individual worlds: the handle counters sit here and not in World so that replacing
// the world does not restart them.
struct State {
  std::unique_ptr<World> w;
  // Never reused, so a handle from an earlier world or body stays dead.
  int next_body = 1, next_fixture = 1, next_joint = 1;
};

State& S() {
  static State s;
  return s;
}

World* W() { return S().w.get(); }

// The handle travels in Box2D's user data. The ground body has none set and so reads as 0, which
// is no valid handle since the counters start at 1.
int handle_of(b2Body* b) { return static_cast<int>(b->GetUserData().pointer); }

// Runs once per pair of fixtures that starts to touch, so two bodies with several fixtures can be
// recorded more than once in a step.
void Listener::BeginContact(b2Contact* c) {
  World* w = W();
  if (!w) return;
  int a = handle_of(c->GetFixtureA()->GetBody());
  int b = handle_of(c->GetFixtureB()->GetBody());
  // Leaves out contacts with the ground body, whose handle is 0.
  if (a > 0 && b > 0) w->begun.push_back({a, b});
}

// Box2D calls the goodbyes for joints and fixtures that die along with a body, not for those
// destroyed directly. Without them the maps would keep pointers to freed objects after
// body_destroy.
void Listener::SayGoodbye(b2Joint* j) {
  if (World* w = W()) w->joints.erase(static_cast<int>(j->GetUserData().pointer));
}

void Listener::SayGoodbye(b2Fixture* f) {
  if (World* w = W()) w->fixtures.erase(static_cast<int>(f->GetUserData().pointer));
}

// The fallback of 32 keeps the conversions from dividing by zero when there is no world.
double ppm() { return W() ? W()->ppm : 32; }
// Serves positions, offsets and velocities alike, since it only scales: at 32 pixels per metre, 64
// px becomes 2 m and 320 px/s becomes 10 m/s. The y sign stays, as both sides have y pointing
// down.
b2Vec2 to_m(double x, double y) {
  return b2Vec2(static_cast<float>(x / ppm()), static_cast<float>(y / ppm()));
}
Vec to_px(const b2Vec2& v) { return {v.x * ppm(), v.y * ppm()}; }
// Box2D turns from +x towards +y, which is clockwise on a y-down screen.
float to_rad(double deg) { return static_cast<float>(-deg * kDeg); }
// Inverse of to_rad, with the same sign flip: 90 degrees goes in as about -1.571 rad and comes
// back as 90.
double to_deg(float rad) { return -rad / kDeg; }

// Common gate for the body calls: null when there is no world or the handle is not in the map, so
// callers need just one test. fixture and joint work the same way.
b2Body* body(int h) {
  World* w = W();
  if (!w) return nullptr;
  auto it = w->bodies.find(h);
  return it == w->bodies.end() ? nullptr : it->second;
}

b2Fixture* fixture(int h) {
  World* w = W();
  if (!w) return nullptr;
  auto it = w->fixtures.find(h);
  return it == w->fixtures.end() ? nullptr : it->second;
}

b2Joint* joint(int h) {
  World* w = W();
  if (!w) return nullptr;
  auto it = w->joints.find(h);
  return it == w->joints.end() ? nullptr : it->second;
}

// Changing the world during its own step would corrupt it.
bool unlocked(const char* what) {
  // Box2D holds this lock while Step runs, contact callbacks included. Creating or destroying
  // objects then would pull its lists apart mid-iteration.
  if (W() && W()->world->IsLocked()) {
    log_warn(std::string("physics: ") + what + " during a world step is ignored");
    return false;
  }
  return true;
}

// The default branch covers static_ and also any value outside the enum.
b2BodyType b2type(BodyType t) {
  switch (t) {
    case BodyType::dynamic: return b2_dynamicBody;
    case BodyType::kinematic: return b2_kinematicBody;
    default: return b2_staticBody;
  }
}

// Shared end of the three fixture makers, which must already have checked the body, the lock and
// the shape. Bad material numbers do not fail the call: non-finite ones take a default and
// negative ones become 0.
int add_fixture(b2Body* b, const b2Shape& shape, double density, double friction,
                double restitution, bool sensor) {
  b2FixtureDef fd;
  // Box2D clones the shape in CreateFixture, so a caller's local shape may go out of scope
  // afterwards.
  fd.shape = &shape;
  fd.density = static_cast<float>(ok(density) ? std::max(0.0, density) : 1.0);
  fd.friction = static_cast<float>(ok(friction) ? std::max(0.0, friction) : 0.2);
  fd.restitution = static_cast<float>(ok(restitution) ? std::max(0.0, restitution) : 0.0);
  fd.isSensor = sensor;
  int h = S().next_fixture++;
  fd.userData.pointer = static_cast<uintptr_t>(h);
  W()->fixtures[h] = b->CreateFixture(&fd);
  return h;
}

// The convex hull of the points (metres), without near-duplicates or points
// on a straight edge, so Box2D gets a shape it accepts.
std::vector<b2Vec2> hull(std::vector<b2Vec2> pts) {
  // Points closer than half of Box2D's slop count as one. With the stock slop of 0.005 m that is
  // 0.0025 m, or 0.08 px at 32 pixels per metre.
  const float weld = 0.5f * b2_linearSlop;
  std::vector<b2Vec2> uniq;
  for (const b2Vec2& p : pts) {
    bool dup = false;
    for (const b2Vec2& q : uniq)
      if (b2DistanceSquared(p, q) < weld * weld) dup = true;
    if (!dup) uniq.push_back(p);
  }
  if (uniq.size() < 3) return {};
  // The sweeps below rely on this left-to-right order, with ties broken by y.
  std::sort(uniq.begin(), uniq.end(), [](const b2Vec2& a, const b2Vec2& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  // Twice the signed area of triangle o, a, b: positive for a turn from +x towards +y, zero when
  // the three lie on a line.
  auto cross = [](const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  // Monotone chain: one sweep builds the lower side, a second the upper side, in one array. The
  // corners (0,0), (0,1), (1,0), (1,1) come out as (0,0), (1,0), (1,1), (0,1). Popping on <= 0
  // instead of < 0 is what drops points on a straight edge.
  std::vector<b2Vec2> h(2 * uniq.size());
  size_t k = 0;
  for (size_t i = 0; i < uniq.size(); ++i) {
    while (k >= 2 && cross(h[k - 2], h[k - 1], uniq[i]) <= 0) --k;
    h[k++] = uniq[i];
  }
  // The limit t keeps the second sweep from popping points that the first one settled.
  for (size_t i = uniq.size() - 1, t = k + 1; i > 0; --i) {
    while (k >= t && cross(h[k - 2], h[k - 1], uniq[i - 1]) <= 0) --k;
    h[k++] = uniq[i - 1];
  }
  // The second sweep ends on the starting point again, so the last entry is a duplicate and is cut
  // off.
  h.resize(k > 0 ? k - 1 : 0);
  if (h.size() < 3) return {};
  double area = 0;
  for (size_t i = 0; i < h.size(); ++i) {
    const b2Vec2& a = h[i];
    const b2Vec2& b = h[(i + 1) % h.size()];
    // Shoelace sum, which gives twice the area; hence the halving below. The unit square sums to
    // 2, so its area is 1. Slivers under 1e-5 square metres are refused.
    area += a.x * b.y - a.y * b.x;
  }
  if (std::fabs(area) / 2 < 1e-5) return {};
  return h;
}

}  // namespace

// ---------------------------------------------------------------- world

void world_create(double pixels_per_metre, double gravity_x, double gravity_y) {
  // The old world goes first, which kills all its handles. The new one is built in a local and
  // installed at the end, once its listeners and ground are in place.
  if (W()) world_destroy();
  auto w = std::make_unique<World>();
  // A zero, negative or non-finite scale falls back to 32. Gravity components are replaced one by
  // one, so a bad x still keeps a good y.
  w->ppm = ok(pixels_per_metre) && pixels_per_metre > 0 ? pixels_per_metre : 32;
  b2Vec2 g(static_cast<float>(ok(gravity_x) ? gravity_x : 0),
           static_cast<float>(ok(gravity_y) ? gravity_y : 10));
  w->world = std::make_unique<b2World>(g);
  w->world->SetContactListener(&w->listener);
  w->world->SetDestructionListener(&w->listener);
  // A default body definition is static and sits at the origin. It stays out of the bodies map, so
  // callers cannot reach or destroy it.
  b2BodyDef gd;
  w->ground = w->world->CreateBody(&gd);
  S().w = std::move(w);
}

void world_destroy() { S().w.reset(); }
bool world_exists() { return W() != nullptr; }

void world_step() {
  World* w = W();
  if (!w) return;
  // Cleared before the step, so the list holds the contacts of the latest step alone.
  w->begun.clear();
  w->world->Step(kStep, w->vel_iters, w->pos_iters);
}

void world_set_gravity(double x, double y) {
  // Metres per second squared go straight through, without pixel scaling; positive y pulls down
  // the screen.
  if (W() && ok(x, y)) W()->world->SetGravity(b2Vec2(static_cast<float>(x), static_cast<float>(y)));
}

Vec world_get_gravity() {
  if (!W()) return {};
  b2Vec2 g = W()->world->GetGravity();
  return {g.x, g.y};
}

double world_pixels_per_metre() { return W() ? W()->ppm : 0; }

void world_set_iterations(int velocity, int position) {
  if (!W()) return;
  // Box2D's solver passes per step: more make stacks and joints stiffer but cost time.
  // Out-of-range values are clamped, so 0 becomes 1 and 500 becomes 100.
  W()->vel_iters = std::clamp(velocity, 1, 100);
  W()->pos_iters = std::clamp(position, 1, 100);
}

// ---------------------------------------------------------------- bodies

int body_create(BodyType type, double x, double y, double angle_deg) {
  World* w = W();
  if (!w) {
    log_once("physics-no-world", "physics: body_create without a world");
    return -1;
  }
  if (!unlocked("body_create")) return -1;
  b2BodyDef bd;
  bd.type = b2type(type);
  // Bad coordinates or angles become 0 here, whereas the later setters ignore the whole call.
  bd.position = to_m(ok(x) ? x : 0, ok(y) ? y : 0);
  bd.angle = to_rad(ok(angle_deg) ? angle_deg : 0);
  int h = S().next_body++;
  bd.userData.pointer = static_cast<uintptr_t>(h);
  w->bodies[h] = w->world->CreateBody(&bd);
  // The entry must exist for each live body, because body_get_user_data reads it without a check.
  w->user_data[h] = -1;
  return h;
}

void body_destroy(int h) {
  b2Body* b = body(h);
  if (!b || !unlocked("body_destroy")) return;
  World* w = W();
  // The goodbye callbacks erase the body's fixtures and joints from the maps during this call, but
  // there is none for the body itself, so its two entries are erased by hand afterwards.
  w->world->DestroyBody(b);  // says goodbye to its joints and fixtures
  w->bodies.erase(h);
  w->user_data.erase(h);
}

bool body_exists(int h) { return body(h) != nullptr; }

int fixture_box(int h, double bw, double bh, double density, double friction,
                double restitution, bool sensor, double offset_x, double offset_y,
                double angle_deg) {
  b2Body* b = body(h);
  if (!b || !unlocked("fixture_box")) return -1;
  if (!ok(bw, bh) || bw <= 0 || bh <= 0 || !ok(offset_x, offset_y) || !ok(angle_deg)) {
    log_warn("physics: fixture_box needs a positive width and height");
    return -1;
  }
  // SetAsBox takes half extents: a 64 px width at 32 pixels per metre gives 1 m. The floor of two
  // slops keeps very thin boxes from becoming degenerate.
  float hx = std::max(static_cast<float>(bw / 2 / ppm()), 2 * b2_linearSlop);
  float hy = std::max(static_cast<float>(bh / 2 / ppm()), 2 * b2_linearSlop);
  b2PolygonShape shape;
  shape.SetAsBox(hx, hy, to_m(offset_x, offset_y), to_rad(angle_deg));
  return add_fixture(b, shape, density, friction, restitution, sensor);
}

int fixture_circle(int h, double r, double density, double friction, double restitution,
                   bool sensor, double offset_x, double offset_y) {
  b2Body* b = body(h);
  if (!b || !unlocked("fixture_circle")) return -1;
  if (!ok(r) || r <= 0 || !ok(offset_x, offset_y)) {
    log_warn("physics: fixture_circle needs a positive radius");
    return -1;
  }
  b2CircleShape shape;
  shape.m_radius = std::max(static_cast<float>(r / ppm()), b2_linearSlop);
  shape.m_p = to_m(offset_x, offset_y);
  return add_fixture(b, shape, density, friction, restitution, sensor);
}

int fixture_polygon(int h, const std::vector<Vec>& points, double density, double friction,
                    double restitution, bool sensor) {
  b2Body* b = body(h);
  if (!b || !unlocked("fixture_polygon")) return -1;
  std::vector<b2Vec2> pts;
  // Non-finite points are skipped, not fatal, and would also upset the sorting in hull.
  for (const Vec& p : points)
    if (ok(p.x, p.y)) pts.push_back(to_m(p.x, p.y));
  std::vector<b2Vec2> hp = hull(pts);
  // The limit applies to the hull, not to the input: ten points with four outer corners pass,
  // while nine true corners are refused.
  if (hp.size() < 3 || hp.size() > static_cast<size_t>(b2_maxPolygonVertices)) {
    log_warn("physics: fixture_polygon needs a convex shape of 3 to " +
             std::to_string(b2_maxPolygonVertices) + " points with some area");
    return -1;
  }
  b2PolygonShape shape;
  shape.Set(hp.data(), static_cast<int32>(hp.size()));
  return add_fixture(b, shape, density, friction, restitution, sensor);
}

void fixture_destroy(int fh) {
  b2Fixture* f = fixture(fh);
  if (!f || !unlocked("fixture_destroy")) return;
  // An explicit DestroyFixture triggers no goodbye callback, so the map entry has to be erased
  // here.
  f->GetBody()->DestroyFixture(f);
  W()->fixtures.erase(fh);
}

void fixture_set_filter(int fh, uint16_t category, uint16_t mask, int16_t group) {
  if (b2Fixture* f = fixture(fh)) {
    b2Filter filter;
    filter.categoryBits = category;
    filter.maskBits = mask;
    filter.groupIndex = group;
    f->SetFilterData(filter);
  }
}

// Reaches the fixtures the body has now; one added later starts with Box2D's default filter.
void body_set_filter(int h, uint16_t category, uint16_t mask, int16_t group) {
  b2Body* b = body(h);
  if (!b) return;
  for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext())
    fixture_set_filter(static_cast<int>(f->GetUserData().pointer), category, mask, group);
}

Vec body_get_position(int h) {
  b2Body* b = body(h);
  return b ? to_px(b->GetPosition()) : Vec{};
}

double body_get_x(int h) { return body_get_position(h).x; }
double body_get_y(int h) { return body_get_position(h).y; }

// Not wrapped to one turn, because Box2D lets the angle accumulate: a body that has spun twice
// reads about 720 or -720.
double body_get_angle(int h) {
  b2Body* b = body(h);
  return b ? to_deg(b->GetAngle()) : 0;
}

// Places the body directly, without sweeping through what lies between, and leaves its velocities
// alone. Any bad number cancels the whole move.
void body_set_transform(int h, double x, double y, double angle_deg) {
  b2Body* b = body(h);
  if (!b || !ok(x, y) || !ok(angle_deg) || !unlocked("body_set_transform")) return;
  b->SetTransform(to_m(x, y), to_rad(angle_deg));
}

void body_set_position(int h, double x, double y) {
  // The current angle passes through to_deg and back through to_rad, so the two sign flips cancel
  // out.
  if (b2Body* b = body(h)) body_set_transform(h, x, y, to_deg(b->GetAngle()));
}

void body_set_angle(int h, double angle_deg) {
  if (b2Body* b = body(h)) {
    Vec p = to_px(b->GetPosition());
    body_set_transform(h, p.x, p.y, angle_deg);
  }
}

// Applies the body's rotation and position. With the body at angle 90, local (32, 0) lands 32 px
// above its origin, as +90 is counter-clockwise on screen.
Vec body_world_point(int h, double lx, double ly) {
  b2Body* b = body(h);
  if (!b || !ok(lx, ly)) return {};
  return to_px(b->GetWorldPoint(to_m(lx, ly)));
}

Vec body_local_point(int h, double x, double y) {
  b2Body* b = body(h);
  if (!b || !ok(x, y)) return {};
  return to_px(b->GetLocalPoint(to_m(x, y)));
}

void body_set_linear_velocity(int h, double vx, double vy) {
  b2Body* b = body(h);
  if (b && ok(vx, vy)) b->SetLinearVelocity(to_m(vx, vy));
}

Vec body_get_linear_velocity(int h) {
  b2Body* b = body(h);
  return b ? to_px(b->GetLinearVelocity()) : Vec{};
}

void body_set_angular_velocity(int h, double deg_per_s) {
  b2Body* b = body(h);
  if (b && ok(deg_per_s)) b->SetAngularVelocity(to_rad(deg_per_s));
}

double body_get_angular_velocity(int h) {
  b2Body* b = body(h);
  return b ? to_deg(b->GetAngularVelocity()) : 0;
}

// Newtons are not scaled by the pixel size. The final true wakes a sleeping body, which would
// otherwise ignore the push.
void body_apply_force(int h, double fx, double fy) {
  b2Body* b = body(h);
  if (b && ok(fx, fy))
    b->ApplyForceToCenter(b2Vec2(static_cast<float>(fx), static_cast<float>(fy)), true);
}

void body_apply_force(int h, double fx, double fy, double at_x, double at_y) {
  b2Body* b = body(h);
  // The force stays in newtons while the point of attack is converted; off the centre of mass it
  // also turns the body.
  if (b && ok(fx, fy) && ok(at_x, at_y))
    b->ApplyForce(b2Vec2(static_cast<float>(fx), static_cast<float>(fy)), to_m(at_x, at_y), true);
}

void body_apply_impulse(int h, double ix, double iy) {
  b2Body* b = body(h);
  if (b && ok(ix, iy))
    b->ApplyLinearImpulseToCenter(b2Vec2(static_cast<float>(ix), static_cast<float>(iy)), true);
}

void body_apply_impulse(int h, double ix, double iy, double at_x, double at_y) {
  b2Body* b = body(h);
  if (b && ok(ix, iy) && ok(at_x, at_y))
    b->ApplyLinearImpulse(b2Vec2(static_cast<float>(ix), static_cast<float>(iy)),
                          to_m(at_x, at_y), true);
}

void body_apply_torque(int h, double torque) {
  b2Body* b = body(h);
  // Negated like the angles, so that a positive torque turns counter-clockwise on screen.
  if (b && ok(torque)) b->ApplyTorque(static_cast<float>(-torque), true);
}

double body_get_mass(int h) {
  b2Body* b = body(h);
  return b ? b->GetMass() : 0;
}

void body_set_awake(int h, bool awake) {
  if (b2Body* b = body(h)) b->SetAwake(awake);
}

bool body_is_awake(int h) {
  b2Body* b = body(h);
  return b && b->IsAwake();
}

void body_set_fixed_rotation(int h, bool fixed) {
  if (b2Body* b = body(h)) b->SetFixedRotation(fixed);
}

void body_set_linear_damping(int h, double d) {
  b2Body* b = body(h);
  // Negative damping would add speed instead of removing it, so it is raised to 0.
  if (b && ok(d)) b->SetLinearDamping(static_cast<float>(std::max(0.0, d)));
}

void body_set_angular_damping(int h, double d) {
  b2Body* b = body(h);
  if (b && ok(d)) b->SetAngularDamping(static_cast<float>(std::max(0.0, d)));
}

void body_set_gravity_scale(int h, double s) {
  b2Body* b = body(h);
  // Not clamped, unlike damping: 0 makes the body float and a negative scale makes it fall
  // upwards.
  if (b && ok(s)) b->SetGravityScale(static_cast<float>(s));
}

void body_set_bullet(int h, bool bullet) {
  if (b2Body* b = body(h)) b->SetBullet(bullet);
}

void body_set_type(int h, BodyType type) {
  b2Body* b = body(h);
  // Needs the lock check because Box2D destroys the body's contacts when its type changes.
  if (b && unlocked("body_set_type")) b->SetType(b2type(type));
}

void body_set_user_data(int h, int data) {
  if (body(h)) W()->user_data[h] = data;
}

int body_get_user_data(int h) {
  if (!body(h)) return -1;
  return W()->user_data[h];
}

// ---------------------------------------------------------------- joints

namespace {

// Two live, distinct bodies, or a reason in the log.
bool joint_pair(int a, int b, b2Body*& ba, b2Body*& bb, const char* what) {
  // Hands the two bodies back through the references. They are fit for use only when the result is
  // true, so callers return -1 otherwise.
  ba = body(a);
  bb = body(b);
  if (!ba || !bb || ba == bb) {
    log_warn(std::string("physics: ") + what + " needs two different live bodies");
    return false;
  }
  return unlocked(what);
}

// Takes the definition by its base type; CreateJoint picks the joint class from the type stored in
// it. The handle goes into the user data first, so that SayGoodbye can find the map entry later.
int add_joint(b2JointDef& def) {
  int h = S().next_joint++;
  def.userData.pointer = static_cast<uintptr_t>(h);
  W()->joints[h] = W()->world->CreateJoint(&def);
  return h;
}

}  // namespace

int joint_revolute(int a, int b, double anchor_x, double anchor_y, const RevoluteOptions& o) {
  b2Body *ba, *bb;
  if (!joint_pair(a, b, ba, bb, "joint_revolute") || !ok(anchor_x, anchor_y)) return -1;
  b2RevoluteJointDef d;
  // Initialize derives the local anchors and the reference angle from where the bodies are now, so
  // put them in place before joining them. Limits count from this pose.
  d.Initialize(ba, bb, to_m(anchor_x, anchor_y));
  d.collideConnected = o.collide_connected;
  d.enableLimit = o.limit;
  // Counter-clockwise on screen is negative for Box2D, so the bounds swap.
  float lo = to_rad(ok(o.upper_deg) ? o.upper_deg : 0);
  float hi = to_rad(ok(o.lower_deg) ? o.lower_deg : 0);
  // With limits of -30 and 90 degrees, lo is about -1.571 and hi about 0.524. The min and max also
  // sort bounds that were passed the wrong way round.
  d.lowerAngle = std::min(lo, hi);
  d.upperAngle = std::max(lo, hi);
  d.enableMotor = o.motor;
  d.motorSpeed = to_rad(ok(o.motor_speed) ? o.motor_speed : 0);
  d.maxMotorTorque = static_cast<float>(ok(o.max_motor_torque) ? std::fabs(o.max_motor_torque) : 0);
  return add_joint(d);
}

int joint_prismatic(int a, int b, double anchor_x, double anchor_y, double axis_x, double axis_y,
                    const PrismaticOptions& o) {
  b2Body *ba, *bb;
  if (!joint_pair(a, b, ba, bb, "joint_prismatic") || !ok(anchor_x, anchor_y)) return -1;
  // A non-finite axis counts as length 0 and is refused below. Otherwise dividing by the length
  // gives the unit vector Box2D expects: (3, 4) becomes (0.6, 0.8).
  double len = ok(axis_x, axis_y) ? std::hypot(axis_x, axis_y) : 0;
  if (len <= 0) {
    log_warn("physics: joint_prismatic needs a non-zero axis");
    return -1;
  }
  b2PrismaticJointDef d;
  d.Initialize(ba, bb, to_m(anchor_x, anchor_y),
               b2Vec2(static_cast<float>(axis_x / len), static_cast<float>(axis_y / len)));
  d.collideConnected = o.collide_connected;
  d.enableLimit = o.limit;
  // Distances along the axis are scaled but not negated, since the axis itself carries the
  // direction. Travel is measured from the pose at creation.
  float lo = static_cast<float>((ok(o.lower) ? o.lower : 0) / ppm());
  float hi = static_cast<float>((ok(o.upper) ? o.upper : 0) / ppm());
  d.lowerTranslation = std::min(lo, hi);
  d.upperTranslation = std::max(lo, hi);
  d.enableMotor = o.motor;
  d.motorSpeed = static_cast<float>((ok(o.motor_speed) ? o.motor_speed : 0) / ppm());
  d.maxMotorForce = static_cast<float>(ok(o.max_motor_force) ? std::fabs(o.max_motor_force) : 0);
  return add_joint(d);
}

int joint_rope(int a, int b, double lax, double lay, double lbx, double lby, double max_length,
               bool collide_connected) {
  b2Body *ba, *bb;
  if (!joint_pair(a, b, ba, bb, "joint_rope")) return -1;
  if (!ok(lax, lay) || !ok(lbx, lby) || !ok(max_length) || max_length <= 0) {
    log_warn("physics: joint_rope needs a positive length");
    return -1;
  }
  // A distance joint with only an upper limit and no spring is a rope.
  b2DistanceJointDef d;
  d.bodyA = ba;
  d.bodyB = bb;
  // Anchors are given in each body's own space here, so the bodies' current positions do not
  // matter, unlike in joint_distance.
  d.localAnchorA = to_m(lax, lay);
  d.localAnchorB = to_m(lbx, lby);
  d.maxLength = std::max(static_cast<float>(max_length / ppm()), b2_linearSlop);
  d.length = d.maxLength;
  d.minLength = 0;
  d.stiffness = 0;
  d.damping = 0;
  d.collideConnected = collide_connected;
  return add_joint(d);
}

int joint_distance(int a, int b, double ax, double ay, double bx, double by, double length,
                   double frequency, double damping, bool collide_connected) {
  b2Body *ba, *bb;
  if (!joint_pair(a, b, ba, bb, "joint_distance") || !ok(ax, ay) || !ok(bx, by)) return -1;
  b2DistanceJointDef d;
  // Sets the length to the present distance of the anchors; it stays that way when the length
  // argument is negative or not finite.
  d.Initialize(ba, bb, to_m(ax, ay), to_m(bx, by));
  if (ok(length) && length >= 0)
    d.length = std::max(static_cast<float>(length / ppm()), b2_linearSlop);
  d.collideConnected = collide_connected;
  if (ok(frequency) && frequency > 0) {
    // A spring around the rest length, free to stretch either way.
    d.minLength = 0;
    d.maxLength = FLT_MAX;
    // Turns frequency and damping ratio into stiffness and damping from the bodies' masses at this
    // moment. Add the fixtures first; later mass changes do not retune the spring.
    b2LinearStiffness(d.stiffness, d.damping, static_cast<float>(frequency),
                      static_cast<float>(ok(damping) ? std::max(0.0, damping) : 0), ba, bb);
  } else {
    // Equal limits leave no play, which makes the joint a rigid rod.
    d.minLength = d.maxLength = d.length;
  }
  return add_joint(d);
}

// Drags one body against the hidden ground. Since the ground has no handle, this makes its own
// checks instead of using joint_pair.
int joint_mouse(int h, double target_x, double target_y, double max_force) {
  b2Body* b = body(h);
  if (!b || !ok(target_x, target_y) || !unlocked("joint_mouse")) return -1;
  b2MouseJointDef d;
  d.bodyA = W()->ground;
  d.bodyB = b;
  // The point of the body under the first target becomes the grip, so the body hangs from there
  // when the target moves.
  d.target = to_m(target_x, target_y);
  d.maxForce = static_cast<float>(ok(max_force) ? std::fabs(max_force) : 0);
  b2LinearStiffness(d.stiffness, d.damping, 5.0f, 0.7f, d.bodyA, d.bodyB);
  b->SetAwake(true);
  return add_joint(d);
}

void joint_mouse_set_target(int jh, double x, double y) {
  b2Joint* j = joint(jh);
  // The type must be checked before the cast, as the map holds joints of different kinds.
  if (!j || j->GetType() != e_mouseJoint || !ok(x, y)) return;
  static_cast<b2MouseJoint*>(j)->SetTarget(to_m(x, y));
}

void joint_destroy(int jh) {
  b2Joint* j = joint(jh);
  if (!j || !unlocked("joint_destroy")) return;
  W()->world->DestroyJoint(j);
  // As with fixtures, destroying a joint directly brings no goodbye callback.
  W()->joints.erase(jh);
}

bool joint_exists(int jh) { return joint(jh) != nullptr; }

// Same units and signs as at creation: revolute speeds are negated by to_rad, prismatic ones only
// scaled. Other joint types are ignored.
void joint_set_motor_speed(int jh, double speed) {
  b2Joint* j = joint(jh);
  if (!j || !ok(speed)) return;
  if (j->GetType() == e_revoluteJoint)
    static_cast<b2RevoluteJoint*>(j)->SetMotorSpeed(to_rad(speed));
  else if (j->GetType() == e_prismaticJoint)
    static_cast<b2PrismaticJoint*>(j)->SetMotorSpeed(static_cast<float>(speed / ppm()));
}

// Speed and maximum force or torque stay as they were, so a motor created with a maximum of 0
// still cannot push after being switched on.
void joint_enable_motor(int jh, bool on) {
  b2Joint* j = joint(jh);
  if (!j) return;
  if (j->GetType() == e_revoluteJoint)
    static_cast<b2RevoluteJoint*>(j)->EnableMotor(on);
  else if (j->GetType() == e_prismaticJoint)
    static_cast<b2PrismaticJoint*>(j)->EnableMotor(on);
}

Vec joint_get_reaction_force(int jh) {
  b2Joint* j = joint(jh);
  if (!j) return {};
  // Box2D multiplies the stored impulse by the inverse time step: 2 N*s over 1/60 s reads as 120
  // N.
  b2Vec2 f = j->GetReactionForce(1.0f / kStep);
  return {f.x, f.y};
}

double joint_get_reaction_torque(int jh) {
  b2Joint* j = joint(jh);
  // The sign flips so that positive means counter-clockwise, as in body_apply_torque.
  return j ? -j->GetReactionTorque(1.0f / kStep) : 0;
}

Vec joint_anchor_a(int jh) {
  b2Joint* j = joint(jh);
  return j ? to_px(j->GetAnchorA()) : Vec{};
}

Vec joint_anchor_b(int jh) {
  b2Joint* j = joint(jh);
  return j ? to_px(j->GetAnchorB()) : Vec{};
}

// ---------------------------------------------------------------- contacts

std::vector<std::pair<int, int>> contacts_begun() {
  std::vector<std::pair<int, int>> out;
  World* w = W();
  if (!w) return out;
  for (auto [a, b] : w->begun) {
    auto ia = w->user_data.find(a), ib = w->user_data.find(b);
    out.push_back({ia == w->user_data.end() ? -1 : ia->second,
                   ib == w->user_data.end() ? -1 : ib->second});
  }
  return out;
}

// Returns a copy, which may still name bodies destroyed since the step; check with body_exists
// before relying on one.
std::vector<std::pair<int, int>> contacts_begun_bodies() {
  return W() ? W()->begun : std::vector<std::pair<int, int>>{};
}

bool bodies_touching(int a, int b) {
  b2Body* ba = body(a);
  b2Body* bb = body(b);
  if (!ba || !bb) return false;
  // Box2D lists a contact as soon as the bounding boxes overlap, so IsTouching is needed to tell
  // real contact from mere closeness.
  for (b2ContactEdge* e = ba->GetContactList(); e; e = e->next)
    if (e->other == bb && e->contact->IsTouching()) return true;
  return false;
}

}  // namespace ond::physics
