/*
 * Hangs a magnet on a chain of hinged physics bodies, lowers it with a motorised sliding joint and
 * settles the round from what the magnet touches. The controller builds the rope on entry and
 * leaves the magnet's id in the anchor, where its end_step looks it up to read the contacts. A
 * wall or key contact sets kach_force to 0, and that zero is the shared signal that ends the
 * random swings and starts the countdown in step. The bodies own the positions: the moving
 * instances copy them in end_step, so code in step sees the coordinates of the frame before.
 */
#include "puzzles/rope_magnet/rope_magnet.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "core/adverts.h"
#include "core/asker.h"
#include "core/ctr.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/log.h"
#include "platform/physics.h"
#include "platform/pixels.h"
#include "platform/system.h"
#include "scenes/back.h"
#include "ui/items.h"

namespace ond {

OND_OBJECT(obj_ropemagnitgame_controller, "");
OND_OBJECT(obj_uzelok, "");
OND_OBJECT(obj_rope, "");
OND_OBJECT(obj_magnit, "");
OND_OBJECT(obj_block_stena, "");
OND_OBJECT(obj_key, "");
OND_OBJECT(obj_button_puzzle1, "");
OND_OBJECT(obj_ropemagnitgame_exit, "");
OND_OBJECT(obj_puzzle1_back, "");

namespace ph = physics;

namespace {

// Tuning of the shaft. Gravity of 700 px/s^2 swings the 640 px pendulum in
// about six seconds; the light magnet lets a tap of 3 move it by 60 px/s.
constexpr double kGravity = 700 / kRopePixelsPerMetre;
// A link is as tall as kRopeLinkStep, so its lower end meets the hinge of the next link. Change
// the two together, or the rope shows gaps or overlaps.
constexpr double kLinkW = 8, kLinkH = 40, kLinkDensity = 0.00028;
constexpr double kMagnetW = 64, kMagnetH = 84, kMagnetDensity = 0.00027;
constexpr double kMagnetDamping = 1.5;  // keeps its own swing from growing without end
// Degrees a link may bend to either side of the one above it, which keeps the rope from folding
// back on itself.
constexpr double kLinkLimit = 70;
constexpr double kMotorForce = 10000;
constexpr double kKeyW = 80, kKeyH = 36;
constexpr int kSwingFrames = 30;
constexpr int kArmFrames = 15;
constexpr int kTapFrames = 12;   // a release this soon after its press is a tap
constexpr double kPushPoints[4] = {0, 20, 40, 60};
constexpr double kHitSide = 100;  // spr_block_stena is 100 x 100, centred
constexpr double kButtonDx = 450;
// The shaft's picture under black at 0.8.
constexpr uint32_t kBackTint = 0x333333;
// One bit each, because they are combined into masks: the magnet's mask is kCatWall | kCatKey,
// which is 0x0006. The anchor and the links use kCatNone with mask 0, so the rope passes through
// walls and only the magnet can touch them.
constexpr uint16_t kCatWall = 0x0002, kCatKey = 0x0004, kCatMagnet = 0x0008, kCatNone = 0x0010;

// Scales the per-frame steps below; without a ctr instance they run at their plain size.
double frame_scale() {
  ctr* c = CTR_or_null();
  return c ? c->c : 1;
}

// Each entry builds its own world; walls, key and rope each ask for it.
void ensure_world() {
  if (ph::world_exists()) return;
  ph::world_create(kRopePixelsPerMetre, 0, kGravity);
  ph::world_set_iterations(12, 6);
}

obj_ropemagnitgame_controller* controller() { return engine().find<obj_ropemagnitgame_controller>(); }

// Gives null for a dead instance or one of another type, so a stale id or a contact with something
// else simply drops out.
template <class T>
T* by_id(int id) {
  Instance* i = engine().instance_by_id(id);
  return i && i->alive() && i->is<T>() ? static_cast<T*>(i) : nullptr;
}

// Which half of the screen the pointer is on: +1 right, -1 left, 0 the middle.
int side() {
  Engine& e = engine();
  const double mid = e.view().x + e.view().w / 2;
  const double mx = e.mouse_x();
  // Exactly on the middle line the result is 0, which makes the push that is multiplied by it zero
  // too.
  return mx > mid ? 1 : mx < mid ? -1 : 0;
}

// Copies the body's pose onto the instance, so bodies are moved by forces and joints and never by
// writing x or y. A missing body leaves the instance where it is.
void sync(Instance& i, int body) {
  if (!ph::body_exists(body)) return;
  i.x = ph::body_get_x(body);
  i.y = ph::body_get_y(body);
  i.image_angle = ph::body_get_angle(body);
}

// The upright box around the magnet as it hangs now, tilted or not. The body's origin is the hinge
// at its top centre, so the local corners run from y 0 to kMagnetH and not from minus half to plus
// half.
Instance::Box magnet_box(int body) {
  // Turned inside out on purpose: the first corner then replaces all four limits.
  Instance::Box b{1e9, 1e9, -1e9, -1e9};
  for (double lx : {-kMagnetW / 2, kMagnetW / 2})
    for (double ly : {0.0, kMagnetH}) {
      const ph::Vec p = ph::body_world_point(body, lx, ly);
      b.left = std::min(b.left, p.x);
      b.right = std::max(b.right, p.x);
      b.top = std::min(b.top, p.y);
      b.bottom = std::max(b.bottom, p.y);
    }
  return b;
}

// The gap between two upright boxes: an axis on which they overlap counts as 0, so touching boxes
// give 0. Gaps of 30 across and 40 down give hypot(30, 40) = 50.
double box_distance(const Instance::Box& a, const Instance::Box& b) {
  const double dx = std::max({0.0, a.left - b.right, b.left - a.right});
  const double dy = std::max({0.0, a.top - b.bottom, b.top - a.bottom});
  return std::hypot(dx, dy);
}

// Called for a wall and for the key alike. The zero in kach_force also tells step that something
// was touched, so kach_force must not be tuned to 0. The joint's motor stays on and only its speed
// drops to 0, which holds the anchor at its height.
void stop_descent(obj_ropemagnitgame_controller& k) {
  k.kach_force = 0;
  ph::joint_set_motor_speed(k.prisma, 0);
}

}  // namespace

// ---------------------------------------------------------------- controller

obj_ropemagnitgame_controller::obj_ropemagnitgame_controller() {
  expose("spusk_speed", &spusk_speed);
  expose("magnet_force", &magnet_force);
  expose("magnet_distance", &magnet_distance);
  expose("kach_force", &kach_force);
  expose("tap_force", &tap_force);
  expose("prisma", &prisma);
  expose("timer", &timer);
  expose("get_key", &get_key);
  expose("decided", &decided);
  expose("left", &left);
  expose("f1", &f1);
  expose("f2", &f2);
}

void obj_ropemagnitgame_controller::create() {
  Engine& e = engine();
  // The world has to exist before the first body below is made, whichever of the room's objects
  // was created first.
  ensure_world();
  // Set again here and not left to the field defaults, because stop_descent clears kach_force
  // during a round.
  spusk_speed = 3;
  magnet_force = 70;
  magnet_distance = 40;
  kach_force = 5;
  tap_force = 3;
  timer = 0;
  get_key = 0;
  decided = left = 0;
  const double cx = e.view().x + e.view().w / 2, cy = e.view().y + e.view().h / 2;
  // The buttons get their num by name, and step of the button places it from that; the ids are
  // kept so room_end can remove them.
  Instance* right = e.instance_create(cx + kButtonDx, cy, -100, "obj_button_puzzle1", {{"num", 0}});
  Instance* leftb = e.instance_create(cx - kButtonDx, cy, -100, "obj_button_puzzle1", {{"num", 1}});
  f1 = right ? right->id : -1;
  f2 = leftb ? leftb->id : -1;

  obj_uzelok* u = e.find<obj_uzelok>();
  // Returning here leaves prisma and the rope unset. The other methods cope, since they look for
  // the anchor or the magnet before they act.
  if (!u) {
    log_warn("rope game: no anchor in the room, no rope");
    return;
  }
  // The anchor slides down from a fixed ground point, without turning.
  u->ground = ph::body_create(ph::BodyType::static_, u->x, u->y);
  // Two bodies at one point: the static one is the fixed end of the sliding joint, the dynamic one
  // is the end that travels and carries the rope.
  u->body = ph::body_create(ph::BodyType::dynamic, u->x, u->y);
  ph::body_set_fixed_rotation(u->body, true);
  const int af = ph::fixture_box(u->body, 20, 20, 0.001);
  // Mask 0: the anchor collides with nothing on its way down.
  ph::fixture_set_filter(af, kCatNone, 0);
  // pre_ins is the body the next piece hangs from. It starts at the anchor, moves to each new
  // link, and ends at the last link for the magnet.
  u->pre_ins = u->body;
  for (int i = 0; i < kRopeLinks; ++i) {
    Instance* li = e.instance_create(u->x, u->y + kRopeLinkStep * i, 0, "obj_rope");
    auto* link = static_cast<obj_rope*>(li);
    link->body = ph::body_create(ph::BodyType::dynamic, link->x, link->y);
    // The box is shifted down by half its height, so the body's origin lies at the link's top,
    // where the hinge is. That is also the point sync copies, so the sprite turns about the hinge.
    const int fx = ph::fixture_box(link->body, kLinkW, kLinkH, kLinkDensity, 0.2, 0, false, 0, kLinkH / 2);
    ph::fixture_set_filter(fx, kCatNone, 0);
    ph::body_set_user_data(link->body, link->id);
    ph::RevoluteOptions o;
    o.limit = true;
    o.lower_deg = -kLinkLimit;
    o.upper_deg = kLinkLimit;
    // The hinge sits at the new link's own origin: link 0 at the anchor, link 1 at 40 px below it,
    // link 14 at 560 px.
    ph::joint_revolute(u->pre_ins, link->body, link->x, link->y, o);
    u->rp[i] = link->id;
    u->pre_ins = link->body;
  }
  // It starts below the last link, 15 * 40 = 600 px under the anchor.
  auto* m = static_cast<obj_magnit*>(
      e.instance_create(u->x, u->y + kRopeLinkStep * kRopeLinks, 0, "obj_magnit"));
  m->body = ph::body_create(ph::BodyType::dynamic, m->x, m->y);
  const int mf = ph::fixture_box(m->body, kMagnetW, kMagnetH, kMagnetDensity, 0.3, 0, false, 0, kMagnetH / 2);
  ph::fixture_set_filter(mf, kCatMagnet, kCatWall | kCatKey);
  ph::body_set_linear_damping(m->body, kMagnetDamping);
  // The contact list reports user data, so each body that can touch the magnet must carry its
  // instance id for end_step to recognise it.
  ph::body_set_user_data(m->body, m->id);
  ph::joint_revolute(u->pre_ins, m->body, m->x, m->y);
  u->mg = m->id;
  // The axis is (0, 1), straight down, and the anchor can travel 500 px from its start. With
  // spusk_speed 3 the motor gets 3 * 3 = 9.
  ph::PrismaticOptions p;
  p.lower = 0;
  p.upper = 500;
  p.motor = true;
  p.motor_speed = spusk_speed * kRopePixelsPerMetre;
  p.max_motor_force = kMotorForce;
  prisma = ph::joint_prismatic(u->ground, u->body, u->x, u->y, 0, 1, p);
  metric_puzzle_enter(puzzle_magnet);
}

void obj_ropemagnitgame_controller::end_step() {
  // Contacts count only until the outcome is fixed.
  if (decided) return;
  obj_uzelok* u = engine().find<obj_uzelok>();
  if (!u) return;
  for (const auto& [a, b] : ph::contacts_begun()) {
    // A pair may name the magnet first or second. Pairs without it give -1 and are skipped.
    const int other = a == u->mg ? b : b == u->mg ? a : -1;
    if (other < 0) continue;
    if (by_id<obj_block_stena>(other)) {
      stop_descent(*this);
    } else if (by_id<obj_key>(other)) {
      // Only raises 0 to 1, so repeated contacts cannot set back a later state. A key touched
      // during the countdown counts as well, since step looks at get_key alone when the time is
      // up.
      if (get_key == 0) get_key = 1;
      stop_descent(*this);
    }
  }
}

void obj_ropemagnitgame_controller::step() {
  ctr& c = CTR();
  // The countdown runs only after a contact has cleared kach_force, so the player sees the touch
  // before the room changes.
  if (!decided && kach_force == 0) {
    timer += 0.1 * frame_scale();
    // The tolerance absorbs the rounding of summed tenths: at a frame scale of 1 this is reached
    // after 80 steps, and not one step later.
    if (timer >= 8 - 1e-9) {
      // Decided once: a wall starts the game again, the key wins it.
      decided = 1;
      if (get_key == 0) {
        room_travel(room::kRopeGame);
      } else {
        get_key = 2;
        create_asker(kRopeWinMessage);
      }
    }
  }
  // The win waits here until the input layer is back to 0, so the room does not change while a
  // message holds the input. The left flag makes it happen a single time although step keeps
  // running.
  if (get_key == 2 && left == 0 && c.clickable_layer == 0) {
    left = 1;
    // With no room for the key it stays below: the drain still leads here.
    if (c.condition[1][8] == 0 && item_row_has_room(inv_row_small)) {
      // The flag and the item go together: with the flag set the key is not given again, so it
      // must not be set when the row is full.
      c.condition[1][8] = 1;
      item_add(kRopeKeyItem, inv_row_small, kRopeKeySprite, hipe_small);
      metric_puzzle_pass(puzzle_magnet);
    }
    room_travel(kDrainRoom);
  }
}

// The rope, the magnet and the buttons were created by code and not placed in the room, so they
// are removed here before another entry builds new ones.
void obj_ropemagnitgame_controller::room_end() {
  Engine& e = engine();
  for (Instance* i : e.instances_of("obj_rope")) e.instance_destroy(i);
  for (Instance* i : e.instances_of("obj_magnit")) e.instance_destroy(i);
  for (int id : {f1, f2})
    if (Instance* b = e.instance_by_id(id)) e.instance_destroy(b);
}

// ---------------------------------------------------------------- anchor and links

obj_uzelok::obj_uzelok() {
  expose("rp", &rp);
  expose("mg", &mg);
  expose("body", &body);
}

void obj_uzelok::create() {
  depth = -2;
  // -1 marks a link that has not been built yet.
  rp.fill(-1);
}

// The anchor's body cannot turn, and the angle is set to 0 so its picture stays upright.
void obj_uzelok::end_step() { sync(*this, body); image_angle = 0; }

void obj_uzelok::draw() {
  // The cable it hangs from, out of sight above the shaft.
  gfx::draw_rectangle_colour(x - 3, 0, x + 3, y, gfx::rgb(20, 18, 16), 1, false);
  gfx::draw_sprite_ext(gfx::sprite_find("spr_rope_anchor"), 0, x, y, 1, 1, 0, gfx::c_white, 1);
}

obj_rope::obj_rope() { expose("body", &body); }

void obj_rope::end_step() { sync(*this, body); }

void obj_rope::draw() {
  gfx::draw_sprite_ext(gfx::sprite_find("spr_rope"), 0, x, y, 1, 1, image_angle, gfx::c_white, 1);
}

// ---------------------------------------------------------------- magnet

obj_magnit::obj_magnit() {
  expose("body", &body);
  expose("press", &press);
  expose("arm_timer", &arm_timer);
}

void obj_magnit::create() {
  depth = -1;
  swing_timer = kSwingFrames;
}

// The four points lie on the magnet's centre line at 0, 20, 40 and 60 px below the hinge, turned
// with it, and each takes a quarter: an impulse of 3 becomes four of 0.75. An impulse changes the
// speed at once, while a force acts over one physics step and has to be given again every frame.
void obj_magnit::push(double ix, bool impulse) {
  if (!ph::body_exists(body)) return;
  for (double ly : kPushPoints) {
    const ph::Vec p = ph::body_world_point(body, 0, ly);
    if (impulse)
      ph::body_apply_impulse(body, ix / 4, 0, p.x, p.y);
    else
      ph::body_apply_force(body, ix / 4, 0, p.x, p.y);
  }
}

// Starts two clocks: press_frames measures whether the release makes a tap, and arm_timer counts
// down to the moment when holding begins to push.
void obj_magnit::global_pressed() {
  press_frames = 0;
  arm_timer = kArmFrames;
}

void obj_magnit::global_released() {
  press = 0;
  obj_ropemagnitgame_controller* k = controller();
  // The direction is taken at the release, so the pointer's side then decides and not where the
  // press began. Negative press_frames means no press is being timed.
  if (k && press_frames >= 0 && press_frames <= kTapFrames) push(k->tap_force * side(), true);
  press_frames = -1;
}

void obj_magnit::step() {
  obj_ropemagnitgame_controller* k = controller();
  if (!k || !ph::body_exists(body)) return;
  if (press_frames >= 0) ++press_frames;
  if (--swing_timer <= 0) {
    swing_timer = kSwingFrames;
    // Every 30 steps the magnet gets a kick to a random side, until a contact sets kach_force to
    // 0.
    if (k->kach_force != 0) push(k->kach_force * (sys::irandom(1) == 0 ? -1 : 1), true);
  }
  if (arm_timer > 0 && --arm_timer == 0) {
    press = 1;
    arm_timer = -1;
  }
  // The mouse is checked as well as press, because arm_timer keeps counting after a quick release
  // and can set press with the button up. A hold gives 3 / 5 = 0.6 per step.
  if (press == 1 && engine().mouse_down()) push(k->tap_force / 5 * side(), true);
  // Every wall pulls once the magnet comes within reach of it.
  const Instance::Box mb = magnet_box(body);
  engine().with<obj_block_stena>([&](obj_block_stena& w) {
    const double d = box_distance(w.bbox(), mb);
    // The pull grows with the square of the closeness. At a distance of 20 px, f is 20 / 5 * 0.7 =
    // 2.8 and the force 7.84; at contact it is 5.6 and 31.36.
    double f = (k->magnet_distance - d) / 5 * k->magnet_force / 100;
    // Needed before the squaring: at 60 px f would be -2.8, whose square would pull as hard as at
    // 20 px.
    if (f < 0) f = 0;
    // Sideways only, towards the wall's centre: to the left when the magnet is right of it,
    // otherwise to the right.
    push(x > w.x ? -f * f : f * f, false);
  });
}

void obj_magnit::end_step() { sync(*this, body); }

void obj_magnit::draw() {
  gfx::draw_sprite_ext(gfx::sprite_find("spr_magnit"), 0, x, y, 1, 1, image_angle, gfx::c_white, 1);
  // The knot is drawn at the hinge, over the magnet, turned half round.
  gfx::draw_sprite_ext(gfx::sprite_find("spr_uzelok"), 0, x, y, 1, 1, image_angle + 180, gfx::c_white, 1);
}

// ---------------------------------------------------------------- walls and key

obj_block_stena::obj_block_stena() { expose("body", &body); }

void obj_block_stena::create() {
  depth = -3;
  sprite_index = gfx::sprite_find("spr_block_stena");
  image_speed = 0;
  ensure_world();
  body = ph::body_create(ph::BodyType::static_, x, y);
  // The body takes its size from the placement's scale, the same scale that stretches the sprite,
  // so the wall seen and the wall touched agree.
  const int f = ph::fixture_box(body, kHitSide * image_xscale, kHitSide * image_yscale, 1, 0.3);
  ph::fixture_set_filter(f, kCatWall, kCatMagnet);
  ph::body_set_user_data(body, id);
}

// Square plates along the wall, so the rivets keep their shape.
void obj_block_stena::draw() {
  const Box b = bbox();
  const double w = b.right - b.left, h = b.bottom - b.top;
  const double side = std::min(w, h);
  // An empty box would otherwise divide by zero in the next line.
  if (side <= 0) return;
  // The plate count is rounded and the plates are then stretched to fill the wall. A wall of 250 x
  // 100 gives 3 plates, each 83.3 px long and 100 px high.
  const int n = std::max(1, static_cast<int>(std::lround(std::max(w, h) / side)));
  const double step = std::max(w, h) / n, k = side / kHitSide;
  for (int i = 0; i < n; ++i) {
    const double cx = w >= h ? b.left + step * (i + 0.5) : (b.left + b.right) / 2;
    const double cy = w >= h ? (b.top + b.bottom) / 2 : b.top + step * (i + 0.5);
    const double sx = w >= h ? step / kHitSide : k, sy = w >= h ? k : step / kHitSide;
    gfx::draw_sprite_ext(sprite_index, 0, cx, cy, sx, sy, 0, gfx::c_white, 1);
  }
}

obj_key::obj_key() { expose("body", &body); }

void obj_key::create() {
  depth = -2;
  ensure_world();
  // Unlike the walls, the key's body is turned by the placement's angle.
  body = ph::body_create(ph::BodyType::static_, x, y, image_angle);
  const int f = ph::fixture_box(body, kKeyW * image_xscale, kKeyH * image_yscale, 1, 0.5);
  ph::fixture_set_filter(f, kCatKey, kCatMagnet);
  ph::body_set_user_data(body, id);
}

void obj_key::draw() {
  // The glint's opacity swings between 0.15 and 0.35, one cycle in about 2.5 seconds.
  const double t = engine().current_time_ms();
  // A faint glint, so the key reads in the dark shaft.
  gfx::draw_sprite_flat(gfx::sprite_find("spr_itemLiftKey"), 0, x, y, 0.8 * image_xscale,
                        0.8 * image_yscale, image_angle, gfx::rgb(255, 230, 160),
                        0.25 + 0.1 * std::sin(t / 400));
  gfx::draw_sprite_ext(gfx::sprite_find("spr_itemLiftKey"), 0, x, y, 0.7 * image_xscale, 0.7 * image_yscale,
                       image_angle, gfx::c_white, image_alpha);
}

// ---------------------------------------------------------------- buttons

obj_button_puzzle1::obj_button_puzzle1() {
  expose("num", &num);
  expose("scale", &scale);
}

// The button only shows the press and moves nothing: the magnet listens to presses anywhere on the
// screen. It follows the view, and its scale closes a tenth of the gap each step, so a held button
// goes 1, 0.99, 0.981 towards 0.9.
void obj_button_puzzle1::step() {
  Engine& e = engine();
  const double cx = e.view().x + e.view().w / 2, cy = e.view().y + e.view().h / 2;
  x = num == 0 ? cx + kButtonDx : cx - kButtonDx;
  y = cy;
  sprite_index = gfx::sprite_find("spr_button_puzzle1");
  image_xscale = num == 0 ? 1 : -1;
  const bool held = e.mouse_down() && point_inside(e.mouse_x(), e.mouse_y());
  scale += ((held ? 0.9 : 1.0) - scale) * 0.1;
}

void obj_button_puzzle1::draw() {
  gfx::draw_sprite_ext(sprite_index, 0, x, y, (num == 0 ? 1 : -1) * scale, scale, 0, gfx::c_white, 1);
}

obj_ropemagnitgame_exit::obj_ropemagnitgame_exit() {
  expose("press", &press);
  expose("scale", &scale);
}

void obj_ropemagnitgame_exit::create() {
  depth = -11000;
  sprite_index = gfx::sprite_find("spr_cutter_exit");
}

void obj_ropemagnitgame_exit::step() {
  Engine& e = engine();
  x = e.view().x + 60;
  y = e.view().y + 60;
  const ctr& c = CTR();
  // A press counts only on input layer 0, the same condition under which draw shows the button.
  if (press == 0 && c.clickable_layer == 0 && e.mouse_pressed() && point_inside(e.mouse_x(), e.mouse_y()))
    press = 1;
  if (press == 1) {
    scale -= 0.02 * frame_scale();
    // From 1 the button shrinks in five steps of 0.02 at a frame scale of 1. Moving on to state 2
    // in the same step keeps the travel call from repeating; nothing here leads back to 0.
    if (scale <= 0.9 + 1e-9) {
      scale = 0.9;
      press = 2;
      room_travel(kDrainRoom);
    }
  } else if (press == 2) {
    scale = std::min(1.0, scale + 0.02 * frame_scale());
  }
}

void obj_ropemagnitgame_exit::draw() {
  if (CTR().clickable_layer != 0) return;
  gfx::draw_sprite_ext(sprite_index, 0, x, y, scale, scale, 0, gfx::c_white, 1);
}

// ---------------------------------------------------------------- background

obj_puzzle1_back::obj_puzzle1_back() {
  depth = 199;
  expose("location", &location);
  expose("location_image", &location_image);
}

void obj_puzzle1_back::step() {
  depth = 199;
  // "noone" means the picture has not been looked for yet. The lookup below always replaces it,
  // even when no file is found, so a missing picture is not searched for every frame.
  if (location != "noone") return;
  const std::string file = back_picture("rm_ch2_puzzle1", CTR());
  std::error_code ec;
  // The picture lies under black at 0.8: tinted once here, it is copied in
  // every frame instead of tinted there.
  pixels::Image img;
  if (!file.empty() && std::filesystem::exists(gfx::asset_dir() + "/" + file, ec) &&
      pixels::load(file, img)) {
    // 0x33 is 51 of 255, the 0.2 that remains under black at 0.8.
    pixels::tint(img, kBackTint);
    location_image = pixels::to_sprite(img, 800, 450);
  }
  location = file.empty() ? std::string("none") : file;
}

void obj_puzzle1_back::draw() {
  Engine& e = engine();
  const double cx = e.view().x + e.view().w / 2, cy = e.view().y + e.view().h / 2;
  if (location_image >= 0 && gfx::sprite_exists(location_image))
    gfx::draw_sprite(location_image, 0, cx, cy);
  else
    gfx::draw_rectangle_colour(0, 0, e.room_width(), e.room_height(), gfx::c_black, 1, false);
}

void obj_puzzle1_back::room_end() { cleanup(); }

// Called by room_end and possibly again as an event of its own; the -1 makes a second call do
// nothing.
void obj_puzzle1_back::cleanup() {
  if (location_image >= 0 && gfx::sprite_exists(location_image)) gfx::sprite_delete(location_image);
  location_image = -1;
}

}  // namespace ond
