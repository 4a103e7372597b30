// Particle systems and the physics world: counts, lifetimes, motion, regions,
// replay from a seed, drawing, and the pixel scale of the physics world.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/physics.h"
#include "platform/system.h"

namespace {

namespace pt = ond::particles;
namespace ph = ond::physics;

// ================================================================ particles

class Particles : public ::testing::Test {
 protected:
  // Starts from no systems and a fixed seed of 42, so random spreads repeat from run to run. The
  // seed has to be set before anything is emitted, since each random draw moves the generator on.
  void SetUp() override {
    ond::log_set_quiet(true);
    pt::destroy_all();
    ond::sys::random_seed(42);
    sys_ = pt::system_create(0);
    // Taken off automatic updates, the system ages just when steps() runs, so a test knows the
    // exact age of its particles.
    pt::system_automatic_update(sys_, false);
    type_ = pt::type_create();
    // A life of 1000 frames outlasts the longest run here, 40 steps, so counts fall only in tests
    // that set a shorter life.
    pt::type_life(type_, 1000, 1000);
    em_ = pt::emitter_create(sys_);
    pt::emitter_region(sys_, em_, 90, 110, 40, 60, pt::Shape2::rectangle,
                       pt::Distribution::linear);
  }
  void TearDown() override { pt::destroy_all(); }

  // One system_update is one frame of particle life, so steps(0) leaves the particles as they were
  // born.
  void steps(int n) {
    for (int i = 0; i < n; ++i) pt::system_update(sys_);
  }

  int sys_ = -1, type_ = -1, em_ = -1;
};

// A burst adds its particles at once, with no step between. Clearing the system drops the
// particles but keeps the emitter, which the next round uses again.
TEST_F(Particles, BurstMakesExactlyTheNumberAsked) {
  for (int n : {0, 1, 25, 500}) {
    pt::system_clear(sys_);
    pt::emitter_burst(sys_, em_, type_, n);
    EXPECT_EQ(pt::particle_count(sys_), n) << n;
  }
  pt::system_clear(sys_);
  pt::particle_create(sys_, 5, 5, type_, 7);
  EXPECT_EQ(pt::particle_count(sys_), 7);
}

// A number of -n makes one particle with chance 1 in n: -1 is certain, and 4000 bursts of -4
// should give about 1000. The standard deviation is sqrt(4000 * 0.25 * 0.75), about 27, so a
// margin of 150 leaves over five deviations.
TEST_F(Particles, NegativeNumberIsAChanceOfOne) {
  pt::emitter_burst(sys_, em_, type_, -1);
  EXPECT_EQ(pt::particle_count(sys_), 1);
  pt::system_clear(sys_);
  for (int i = 0; i < 4000; ++i) pt::emitter_burst(sys_, em_, type_, -4);
  EXPECT_NEAR(pt::particle_count(sys_), 1000, 150);
}

// A life drawn from lo..hi must hold at both ends. For 5..8, all 50 live after 4 steps and none
// after 8. For 1..1 the first loop runs zero steps, so the newborn count is checked and one step
// then ends them.
TEST_F(Particles, ParticlesDieAfterTheirLifeInFrames) {
  struct Case { int lo, hi; };
  for (Case c : {Case{1, 1}, Case{10, 10}, Case{5, 8}}) {
    pt::system_clear(sys_);
    pt::type_life(type_, c.lo, c.hi);
    pt::emitter_burst(sys_, em_, type_, 50);
    steps(c.lo - 1);
    EXPECT_EQ(pt::particle_count(sys_), 50) << c.lo << ".." << c.hi;
    steps(c.hi - c.lo + 1);
    EXPECT_EQ(pt::particle_count(sys_), 0) << c.lo << ".." << c.hi;
  }
}

// Angles run counter-clockwise while y grows downwards, so 90 degrees is up the screen and lowers
// y. Five steps at 2 pixels make the 10 pixels in the expected values: direction 90 ends at (100,
// 90).
TEST_F(Particles, DirectionsFollowTheScreenConvention) {
  struct Case { double dir, dx, dy; };
  for (Case c : {Case{0, 1, 0}, Case{90, 0, -1}, Case{180, -1, 0}, Case{270, 0, 1}}) {
    pt::system_clear(sys_);
    pt::type_speed(type_, 2, 2, 0, 0);
    pt::type_direction(type_, c.dir, c.dir, 0, 0);
    pt::particle_create(sys_, 100, 100, type_, 1);
    steps(5);
    auto p = pt::particles_of(sys_).at(0);
    EXPECT_NEAR(p.x, 100 + 10 * c.dx, 1e-9) << c.dir;
    EXPECT_NEAR(p.y, 100 + 10 * c.dy, 1e-9) << c.dir;
  }
}

// Gravity is added to the speed before the move, so the first step already covers 0.5 pixels. Ten
// steps give 27.5; moving first would give 0.5 * 45 = 22.5.
TEST_F(Particles, GravityAcceleratesDownwards) {
  pt::type_gravity(type_, 0.5, 270);
  pt::particle_create(sys_, 100, 100, type_, 1);
  steps(10);
  auto p = pt::particles_of(sys_).at(0);
  // 0.5 * (1 + 2 + ... + 10) pixels, straight down.
  EXPECT_NEAR(p.y, 100 + 0.5 * 55, 1e-9);
  EXPECT_NEAR(p.x, 100, 1e-9);
  EXPECT_NEAR(p.speed, 5, 1e-9);
}

// The increment also comes before the move, so the starting speed of 3 is never travelled. Without
// the stop at zero, the speeds would run 2, 1, 0, -1 down to -7 and leave x at -25.
TEST_F(Particles, SpeedIncrementStopsAtRest) {
  pt::type_speed(type_, 3, 3, -1, 0);
  pt::particle_create(sys_, 0, 0, type_, 1);
  steps(10);
  auto p = pt::particles_of(sys_).at(0);
  EXPECT_NEAR(p.x, 2 + 1, 1e-9);  // 2, 1, then still; never backwards
}

// A stream belongs to the emitter and lasts from step to step: 3 a step for 4 steps is 12. Setting
// it to 0 ends it, and so does destroying the emitter, even with a stream of 2 just set.
TEST_F(Particles, StreamEmitsEveryStepUntilStopped) {
  pt::emitter_stream(sys_, em_, type_, 3);
  steps(4);
  EXPECT_EQ(pt::particle_count(sys_), 12);
  pt::emitter_stream(sys_, em_, type_, 0);
  steps(2);
  EXPECT_EQ(pt::particle_count(sys_), 12);
  pt::emitter_stream(sys_, em_, type_, 2);
  pt::emitter_destroy(sys_, em_);
  steps(2);
  EXPECT_EQ(pt::particle_count(sys_), 12);  // what it made lives on
}

// Five parents that die on step 3 leave four children each, so 20 remain and the parents are no
// longer counted. The children live 1000 frames and have no children of their own, which keeps the
// sums exact.
TEST_F(Particles, StepAndDeathMakeChildren) {
  int child = pt::type_create();
  pt::type_life(child, 1000, 1000);
  pt::type_life(type_, 3, 3);
  pt::type_death(type_, 4, child);
  pt::particle_create(sys_, 0, 0, type_, 5);
  steps(3);
  EXPECT_EQ(pt::particle_count(sys_), 20);

  pt::system_clear(sys_);
  // Death children are switched off again so that the second half counts step children alone. The
  // parent still has its life of 3, so it is alive after two steps and is the 1 in the expected
  // sum.
  pt::type_death(type_, 0, -1);
  pt::type_step(type_, 2, child);
  pt::particle_create(sys_, 0, 0, type_, 1);
  steps(2);  // two living steps of the parent, two children each
  EXPECT_EQ(pt::particle_count(sys_), 1 + 4);
}

// Each living particle adds two more of its own kind per step, which unchecked would pass 3^39
// within 40 steps. The upper bound guards memory and time; the lower one shows that the cap does
// not simply stop breeding early.
TEST_F(Particles, SelfBreedingTypeIsCapped) {
  pt::type_step(type_, 2, type_);
  pt::particle_create(sys_, 0, 0, type_, 1);
  steps(40);
  EXPECT_LE(pt::particle_count(sys_), 40000);
  EXPECT_GT(pt::particle_count(sys_), 1000);
}

// A life of 11 puts the ages 0, 5 and 10 exactly on the start, middle and end of the three-point
// curves, as age / (life - 1) is 0, 0.5 and 1. Age 10 is the last frame on which the particle can
// still be read.
TEST_F(Particles, ColourAndAlphaFollowTheLife) {
  pt::type_life(type_, 11, 11);
  pt::type_colour3(type_, 0xFF0000, 0x00FF00, 0x0000FF);
  pt::type_alpha3(type_, 0.2, 1.0, 0.0);
  pt::particle_create(sys_, 0, 0, type_, 1);
  auto at = [&] { return pt::particles_of(sys_).at(0); };
  EXPECT_EQ(at().colour, 0xFF0000u);
  EXPECT_NEAR(at().alpha, 0.2, 1e-9);
  steps(5);
  EXPECT_EQ(at().colour, 0x00FF00u);
  EXPECT_NEAR(at().alpha, 1.0, 1e-9);
  steps(5);
  EXPECT_EQ(at().colour, 0x0000FFu);
  EXPECT_NEAR(at().alpha, 0.0, 1e-9);
}

TEST_F(Particles, RegionsKeepParticlesInsideWithTheirSpread) {
  struct Case {
    pt::Shape2 shape;
    // How far out a point is, on coordinates normalised to [-1, 1] over the
    // region: at most 1 inside.
    double (*reach)(double u, double v);
  };
  // Each function gives 1 on the edge of its shape. The line runs from the region's left top
  // corner to its right bottom one, so u equals v on it: (250, 80) gives 0.5 and 0.5. A point off
  // it gets 99, which breaks the bound.
  const Case cases[] = {
      {pt::Shape2::rectangle, [](double u, double v) { return std::max(std::fabs(u), std::fabs(v)); }},
      {pt::Shape2::ellipse, [](double u, double v) { return std::hypot(u, v); }},
      {pt::Shape2::diamond, [](double u, double v) { return std::fabs(u) + std::fabs(v); }},
      {pt::Shape2::line, [](double u, double v) { return std::fabs(u - v) < 1e-9 ? std::fabs(u) : 99.0; }},
  };
  // The order matters: mean[0], mean[1] and mean[2] below are the gaussian, linear and inverted
  // spreads in this order.
  const pt::Distribution dists[] = {pt::Distribution::gaussian, pt::Distribution::linear,
                                    pt::Distribution::invgaussian};
  for (const Case& c : cases) {
    std::vector<double> mean;
    for (pt::Distribution d : dists) {
      pt::system_clear(sys_);
      pt::emitter_region(sys_, em_, 100, 300, 50, 90, c.shape, d);
      pt::emitter_burst(sys_, em_, type_, 1000);
      double sum = 0;
      for (auto& p : pt::particles_of(sys_)) {
        // The region spans 100..300 by 50..90, so its centre is (200, 70) and its half sizes are
        // 100 and 20. Changing the region means changing these numbers too.
        double r = c.reach((p.x - 200) / 100, (p.y - 70) / 20);
        ASSERT_LE(r, 1 + 1e-9) << int(c.shape) << "/" << int(d) << " at " << p.x << "," << p.y;
        sum += r;
      }
      mean.push_back(sum / 1000);
    }
    // Peaked spreads keep to the middle, inverted ones to the rim.
    EXPECT_LT(mean[0] + 0.1, mean[1]) << int(c.shape);
    EXPECT_LT(mean[1] + 0.05, mean[2]) << int(c.shape);
  }
}

TEST_F(Particles, SameSeedReplaysTheSameParticles) {
  pt::type_speed(type_, 1, 4, 0.1, 0.5);
  pt::type_direction(type_, 0, 360, 1, 3);
  pt::type_size(type_, 0.5, 1, 0, 0.1);
  pt::type_life(type_, 20, 40);
  pt::type_gravity(type_, 0.1, 270);
  pt::emitter_region(sys_, em_, 0, 100, 0, 100, pt::Shape2::ellipse, pt::Distribution::gaussian);
  // Seeding comes before the first emission, so the whole run depends on the seed alone. Some
  // lives of 20 to 40 frames end within the 30 steps, so deaths are replayed as well.
  auto run = [&](uint64_t seed) {
    ond::sys::random_seed(seed);
    pt::system_clear(sys_);
    pt::emitter_stream(sys_, em_, type_, 2);
    pt::emitter_burst(sys_, em_, type_, 30);
    steps(30);
    std::vector<double> out;
    for (auto& p : pt::particles_of(sys_)) {
      out.push_back(p.x);
      out.push_back(p.y);
      out.push_back(p.size);
    }
    return out;
  };
  auto a = run(7), b = run(7), c = run(8);
  // Two empty lists would compare equal and prove nothing, so there must be particles to compare.
  ASSERT_FALSE(a.empty());
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
}

// Handles are plain numbers that may outlive what they named. Calls on a dead type, system or
// foreign emitter must do nothing, counts must read 0 and a failed create must return -1.
TEST_F(Particles, DeadHandlesAreHarmless) {
  int other = pt::system_create(0);
  int foreign = pt::emitter_create(other);
  pt::emitter_burst(sys_, foreign, type_, 5);  // an emitter of another system
  EXPECT_EQ(pt::particle_count(sys_), 0);
  EXPECT_FALSE(pt::emitter_exists(sys_, foreign));

  pt::type_destroy(type_);
  pt::emitter_burst(sys_, em_, type_, 5);
  pt::particle_create(sys_, 0, 0, type_, 5);
  pt::type_size(type_, 2, 2, 0, 0);
  EXPECT_EQ(pt::particle_count(sys_), 0);

  pt::system_destroy(sys_);
  EXPECT_FALSE(pt::system_exists(sys_));
  pt::system_update(sys_);
  pt::system_draw(sys_);
  pt::system_clear(sys_);
  pt::system_position(sys_, 1, 2);
  pt::emitter_stream(sys_, em_, type_, 3);
  EXPECT_EQ(pt::emitter_create(sys_), -1);
  EXPECT_EQ(pt::particle_count(sys_), 0);
  EXPECT_TRUE(pt::particles_of(sys_).empty());
  pt::system_destroy(sys_);
  EXPECT_EQ(pt::particle_count(-12345), 0);
}

// Destroying a type stops new particles of it but not the ageing of those already born: all three
// live through step 4 and go on step 5.
TEST_F(Particles, DestroyedTypeLetsLivingParticlesFinish) {
  pt::type_life(type_, 5, 5);
  pt::particle_create(sys_, 0, 0, type_, 3);
  pt::type_destroy(type_);
  steps(4);
  EXPECT_EQ(pt::particle_count(sys_), 3);
  steps(1);
  EXPECT_EQ(pt::particle_count(sys_), 0);
}

// A new system updates automatically, while SetUp has switched that off for sys_. Both hold the
// same kind of particle, so just the one in autos moves by its 1 pixel.
TEST_F(Particles, UpdateAllStepsOnlyAutomaticSystems) {
  int autos = pt::system_create(0);
  pt::type_speed(type_, 1, 1, 0, 0);
  pt::particle_create(autos, 0, 0, type_, 1);
  pt::particle_create(sys_, 0, 0, type_, 1);
  pt::update_all();
  EXPECT_NEAR(pt::particles_of(autos).at(0).x, 1, 1e-9);
  EXPECT_NEAR(pt::particles_of(sys_).at(0).x, 0, 1e-9);
}

TEST_F(Particles, DrawOrderIsBackToFront) {
  // Without this sys_ would join the list, at the same depth 0 as mid. A larger depth lies further
  // back and is drawn earlier, hence 100, 0, -50.
  pt::system_automatic_draw(sys_, false);
  int front = pt::system_create(-50), back = pt::system_create(100), mid = pt::system_create(0);
  EXPECT_EQ(pt::automatic_draw_order(), (std::vector<int>{back, mid, front}));
  pt::system_depth(front, 200);
  EXPECT_EQ(pt::automatic_draw_order().front(), front);
}

// ---------------------------------------------------------------- drawing

class ParticleDrawing : public Particles {
 protected:
  // One renderer serves the whole suite. Where none can be made, ready_ stays false and the tests
  // are skipped instead of failing.
  static void SetUpTestSuite() {
    ond::log_set_quiet(true);
    ready_ = ond::gfx::init(true, 200, 200, "particles");
  }
  static void TearDownTestSuite() { ond::gfx::shutdown(); }
  void SetUp() override {
    // The skip returns from SetUp at once, so no system is made and the test body does not run.
    if (!ready_) GTEST_SKIP() << "no renderer";
    Particles::SetUp();
  }

  // Draws the system into a black frame and returns the brightest red
  // channel found at the given points.
  int red_at(const std::vector<std::pair<int, int>>& points) {
    // The view has the same 200 by 200 size as the renderer and starts at (0, 0), so a particle's
    // position is also the pixel to read.
    ond::ViewDef view;
    view.x = 0;
    view.y = 0;
    view.w = 200;
    view.h = 200;
    ond::gfx::begin_frame(view);
    pt::system_draw(sys_);
    ond::gfx::end_frame();
    // Taking the maximum serves both kinds of check: one lit point is enough to find a mark, and a
    // result of 0 means that every point was dark.
    int best = 0;
    for (auto [x, y] : points)
      best = std::max(best, int((ond::gfx::read_pixel(x, y) >> 16) & 255));
    return best;
  }
  // Reads a square of 2 * reach + 1 pixels a side, so reach 1 covers 9 pixels and reach 0 just the
  // one.
  int red_near(int x, int y, int reach) {
    std::vector<std::pair<int, int>> pts;
    for (int yy = y - reach; yy <= y + reach; ++yy)
      for (int xx = x - reach; xx <= x + reach; ++xx) pts.push_back({xx, yy});
    return red_at(pts);
  }
  // The centre and rings of points around it, where every shape has ink.
  static std::vector<std::pair<int, int>> rings(int x, int y) {
    // Hollow shapes have nothing at the centre, so four rings of eight points are added, 33 in
    // all. The largest radius, 28, stays inside the 32-pixel half of a shape's box.
    std::vector<std::pair<int, int>> pts{{x, y}};
    for (int r : {8, 16, 24, 28})
      for (int k = 0; k < 8; ++k)
        pts.push_back({x + int(std::lround(r * std::cos(k * M_PI / 4))),
                       y + int(std::lround(r * std::sin(k * M_PI / 4)))});
    return pts;
  }

  static inline bool ready_ = false;
};

TEST_F(ParticleDrawing, EveryShapeLeavesAMark) {
  const pt::Shape shapes[] = {pt::Shape::pixel,  pt::Shape::disk,      pt::Shape::square,
                              pt::Shape::line,   pt::Shape::star,      pt::Shape::circle,
                              pt::Shape::ring,   pt::Shape::sphere,    pt::Shape::flare,
                              pt::Shape::spark,  pt::Shape::explosion, pt::Shape::cloud,
                              pt::Shape::smoke,  pt::Shape::snow};
  pt::type_colour1(type_, 0xFF0000);
  for (pt::Shape s : shapes) {
    pt::system_clear(sys_);
    pt::type_shape(type_, s);
    pt::particle_create(sys_, 100, 100, type_, 1);
    EXPECT_GT(red_at(rings(100, 100)), 100) << "shape " << int(s);
    // Nothing spills far outside its 64-pixel box.
    EXPECT_EQ(red_near(100, 160, 5), 0) << "shape " << int(s);
  }
}

TEST_F(ParticleDrawing, PositionSizeAndAlphaApply) {
  pt::type_shape(type_, pt::Shape::disk);
  pt::type_colour1(type_, 0xFF0000);
  // The shape is 64 pixels wide at size 1, so its radius here is 8. The dark check 20 pixels above
  // the centre, reaching 2 further, therefore lies clear of the disk.
  pt::type_size(type_, 0.25, 0.25, 0, 0);  // 16 pixels across
  pt::particle_create(sys_, 0, 0, type_, 1);
  // The system's position is added to each particle when it is drawn: the one at (0, 0) shows at
  // (60, 140), and its own coordinates stay dark.
  pt::system_position(sys_, 60, 140);
  EXPECT_GT(red_near(60, 140, 1), 200);
  EXPECT_EQ(red_near(60, 140 - 20, 2), 0);
  EXPECT_EQ(red_near(0, 0, 3), 0);

  // The alpha is changed on the type after the particle was made and still applies, so drawing
  // reads it from the type. Half of 255 over black gives about 128.
  pt::type_alpha1(type_, 0.0);
  EXPECT_EQ(red_near(60, 140, 1), 0);
  pt::type_alpha1(type_, 0.5);
  EXPECT_NEAR(red_near(60, 140, 0), 128, 8);
}

// ================================================================ physics

class Physics : public ::testing::Test {
 protected:
  void SetUp() override {
    ond::log_set_quiet(true);
    // At 32 pixels to the metre, gravity of 10 m/s^2 is 320 px/s^2 down the screen. A step is a
    // sixtieth of a second, so 60 steps make one second in the sums below.
    ph::world_create(32, 0, 10);
  }
  void TearDown() override { ph::world_destroy(); }

  static void steps(int n) {
    for (int i = 0; i < n; ++i) ph::world_step();
  }
  // A static floor whose top edge is at y = 400.
  static int floor_body() {
    // The body's position is its centre: 410 with a height of 20 puts the top edge at 400, so a
    // box of 20 comes to rest with its centre at 390.
    int f = ph::body_create(ph::BodyType::static_, 400, 410, 0);
    ph::fixture_box(f, 800, 20, 0, 0.5, 0);
    return f;
  }
  static int box(double x, double y, double size = 20) {
    int b = ph::body_create(ph::BodyType::dynamic, x, y, 0);
    ph::fixture_box(b, size, size, 1, 0.5, 0);
    return b;
  }
  static double dist(ph::Vec a, ph::Vec b) { return std::hypot(a.x - b.x, a.y - b.y); }
};

TEST_F(Physics, BoxFallsAndRestsOnTheFloor) {
  floor_body();
  int b = box(400, 100);
  steps(30);
  // Half a second of free fall at 10 m/s^2 and 32 px/m: about 40 px (the
  // stepper's Euler sum gives a little more).
  EXPECT_NEAR(ph::body_get_y(b) - 100, 40, 2);
  // The fall of 290 pixels takes about 81 steps, so these 90 more leave time for the box to
  // settle.
  steps(90);
  EXPECT_NEAR(ph::body_get_y(b), 390, 1.0);
  EXPECT_NEAR(ph::body_get_x(b), 400, 0.5);
  EXPECT_NEAR(ph::body_get_linear_velocity(b).y, 0, 1.0);
  EXPECT_NEAR(ph::body_get_angle(b), 0, 0.5);
}

// Box2D limits a body to 2 metres of travel per step. If a pixel were a metre, that would be 120
// px/s; scaled, about 949 px/s is 16 pixels a step, under one metre even at 16 pixels per metre.
TEST_F(Physics, ScaleLetsBodiesMoveFasterThanTwoPixelsPerStep) {
  for (double ppm : {16.0, 32.0, 64.0}) {
    ph::world_create(ppm, 0, 0);
    int b = box(0, 0);
    ph::body_set_linear_velocity(b, 900, -300);
    steps(60);
    EXPECT_NEAR(ph::body_get_x(b), 900, 1) << ppm;
    EXPECT_NEAR(ph::body_get_y(b), -300, 1) << ppm;
    EXPECT_NEAR(ph::body_get_linear_velocity(b).x, 900, 0.5) << ppm;
  }
}

TEST_F(Physics, ImpulseAndForceAreInNewtons) {
  ph::world_set_gravity(0, 0);
  int b = ph::body_create(ph::BodyType::dynamic, 0, 0, 0);
  ph::fixture_box(b, 64, 32, 2, 0, 0);  // 2 x 1 m at 2 kg/m^2
  ASSERT_NEAR(ph::body_get_mass(b), 4, 1e-4);
  ph::body_apply_impulse(b, 8, 0);  // 2 m/s
  // 8 N s on 4 kg is 2 m/s, or 64 px/s, and shows at once. A force needs a step to act, so the
  // next check runs one first.
  EXPECT_NEAR(ph::body_get_linear_velocity(b).x, 64, 1e-3);
  ph::body_set_linear_velocity(b, 0, 0);
  ph::body_apply_force(b, 0, 240);  // 60 m/s^2 for one step: 1 m/s
  steps(1);
  EXPECT_NEAR(ph::body_get_linear_velocity(b).y, 32, 1e-2);
}

TEST_F(Physics, AnglesAreCounterClockwiseOnScreen) {
  ph::world_set_gravity(0, 0);
  int b = box(100, 100, 40);
  ph::body_set_angle(b, 30);
  EXPECT_NEAR(ph::body_get_angle(b), 30, 1e-4);
  // Turned a quarter counter-clockwise, its right edge points up the screen.
  ph::body_set_angle(b, 90);
  ph::Vec right = ph::body_world_point(b, 20, 0);
  EXPECT_NEAR(right.x, 100, 1e-3);
  EXPECT_NEAR(right.y, 80, 1e-3);
  // Back to zero, so that half a second at 90 degrees per second reads as 45. Angular velocity has
  // the same counter-clockwise sign as the angle.
  ph::body_set_angle(b, 0);
  ph::body_set_angular_velocity(b, 90);
  steps(30);
  EXPECT_NEAR(ph::body_get_angle(b), 45, 0.5);
  EXPECT_NEAR(ph::body_get_angular_velocity(b), 90, 0.1);
}

TEST_F(Physics, RopeLimitsDistanceButAllowsSlack) {
  int anchor = ph::body_create(ph::BodyType::static_, 400, 100, 0);
  int bob = ph::body_create(ph::BodyType::dynamic, 400, 150, 0);
  ph::fixture_circle(bob, 10, 1, 0.2, 0);
  int rope = ph::joint_rope(anchor, bob, 0, 0, 0, 0, 120);
  ASSERT_TRUE(ph::joint_exists(rope));
  // One step at 600 px/s moves the bob 10 pixels sideways, to about 51 from the anchor. A rigid
  // rod of 120 would fail the check for 60.
  ph::body_set_linear_velocity(bob, 600, 0);
  steps(1);
  // Slack: nothing pulls it out to the full length at once.
  EXPECT_LT(dist(ph::body_get_position(anchor), ph::body_get_position(bob)), 60);
  double longest = 0;
  for (int i = 0; i < 400; ++i) {
    ph::world_step();
    double d = dist(ph::body_get_position(anchor), ph::body_get_position(bob));
    longest = std::max(longest, d);
    ASSERT_LE(d, 120 + 2) << "step " << i;
  }
  EXPECT_GT(longest, 117);  // it did go taut
}

TEST_F(Physics, RevoluteJointKeepsBodiesJoined) {
  int pin = ph::body_create(ph::BodyType::static_, 300, 100, 0);
  int a = ph::body_create(ph::BodyType::dynamic, 320, 100, 0);
  ph::fixture_box(a, 40, 8, 1, 0.2, 0);
  int b = ph::body_create(ph::BodyType::dynamic, 360, 100, 0);
  ph::fixture_box(b, 40, 8, 1, 0.2, 0);
  int top = ph::joint_revolute(pin, a, 300, 100);
  // The bars meet end to end at x = 340, and the limit applies to the angle of b relative to a,
  // not to the screen. The solver may overshoot a little, hence the 2 degrees of slack below.
  ph::RevoluteOptions lim;
  lim.limit = true;
  lim.lower_deg = -30;
  lim.upper_deg = 30;
  int mid = ph::joint_revolute(a, b, 340, 100, lim);
  ASSERT_GT(top, 0);
  ASSERT_GT(mid, 0);
  double lowest = 100;
  for (int i = 0; i < 240; ++i) {
    ph::world_step();
    for (int j : {top, mid})
      ASSERT_LT(dist(ph::joint_anchor_a(j), ph::joint_anchor_b(j)), 1.0) << "step " << i;
    double bend = ph::body_get_angle(b) - ph::body_get_angle(a);
    ASSERT_LE(std::fabs(bend), 30 + 2) << "step " << i;
    // y grows downwards, so the lowest point is the largest y. Hanging straight, the centre of b
    // is 60 pixels under the pin, at 160.
    lowest = std::max(lowest, ph::body_get_y(b));
  }
  EXPECT_GT(lowest, 150);  // the chain swung down under gravity
  EXPECT_LT(ph::joint_get_reaction_force(top).y, 0);  // the pin holds it up
}

TEST_F(Physics, PrismaticMotorSlidesAlongItsAxisAndHolds) {
  int base = ph::body_create(ph::BodyType::static_, 200, 50, 0);
  int slider = box(200, 50);
  ph::PrismaticOptions o;
  o.motor = true;
  o.motor_speed = 90;  // px/s
  // The box weighs about 4 newtons (0.39 kg), so this force is ample to keep the motor at its set
  // speed. At speed 0 the same force makes it a brake that holds the box up.
  o.max_motor_force = 10000;
  int j = ph::joint_prismatic(base, slider, 200, 50, 0, 1, o);
  ASSERT_GT(j, 0);
  steps(60);
  EXPECT_NEAR(ph::body_get_y(slider), 50 + 90, 2);
  EXPECT_NEAR(ph::body_get_x(slider), 200, 0.01);
  EXPECT_NEAR(ph::body_get_angle(slider), 0, 0.01);
  ph::joint_set_motor_speed(j, 0);
  double held = ph::body_get_y(slider);
  steps(60);
  EXPECT_NEAR(ph::body_get_y(slider), held, 1.0);  // against gravity
}

TEST_F(Physics, MouseJointDragsTowardsTheTarget) {
  ph::world_set_gravity(0, 0);
  int b = box(100, 100);
  // The joint takes hold at the box's centre, so the centre itself is drawn to the target. It
  // pulls like a damped spring, hence three seconds to arrive and a margin of 3 pixels.
  int j = ph::joint_mouse(b, 100, 100, 1000);
  ph::joint_mouse_set_target(j, 250, 180);
  steps(180);
  EXPECT_LT(dist(ph::body_get_position(b), {250, 180}), 3);
}

TEST_F(Physics, ContactIsReportedOnceWhenItBegins) {
  int f = floor_body();
  int b = box(400, 300);
  ph::body_set_user_data(f, 900);
  ph::body_set_user_data(b, 77);
  EXPECT_FALSE(ph::bodies_touching(b, f));
  int reported = 0;
  for (int i = 0; i < 120; ++i) {
    ph::world_step();
    // The list covers the latest step alone, so it is read after each one. The box lands once and
    // then rests, and a list that kept old contacts would push the count past 1.
    for (auto [u, v] : ph::contacts_begun()) {
      EXPECT_TRUE((u == 77 && v == 900) || (u == 900 && v == 77)) << u << "," << v;
      ++reported;
    }
  }
  EXPECT_EQ(reported, 1);
  EXPECT_TRUE(ph::bodies_touching(b, f));
  EXPECT_TRUE(ph::bodies_touching(f, b));
}

TEST_F(Physics, FiltersAndSensorsShapeContacts) {
  floor_body();
  int ghost = box(400, 300);
  // The mask 0xFFFD has all 16 bits but 0x0002, the category of both boxes. They miss each other
  // yet still meet the floor, which keeps its default category.
  ph::body_set_filter(ghost, 0x0002, 0xFFFD);  // ignores its own category only
  int sensor_body = ph::body_create(ph::BodyType::static_, 400, 200, 0);
  ph::fixture_box(sensor_body, 100, 20, 0, 0, 0, true);
  int ball = box(400, 100);
  ph::body_set_filter(ball, 0x0002, 0xFFFD);
  bool sensed = false;
  for (int i = 0; i < 60; ++i) {
    ph::world_step();
    // This list gives body handles, where contacts_begun gives user data. A pair may come in
    // either order, so both are tried.
    for (auto [u, v] : ph::contacts_begun_bodies())
      sensed |= (u == ball && v == sensor_body) || (u == sensor_body && v == ball);
  }
  // The ball passes the sensor: felt by it, not stopped by it.
  EXPECT_TRUE(sensed);
  // Sixty steps of free fall are about 163 pixels, so an unhindered ball is near 263, well below
  // the sensor's bottom edge at 210.
  EXPECT_GT(ph::body_get_y(ball), 220);
  steps(100);
  // Both land on the floor, and they pass through each other.
  EXPECT_NEAR(ph::body_get_y(ghost), 390, 1);
  EXPECT_NEAR(ph::body_get_y(ball), 390, 1);
  EXPECT_FALSE(ph::bodies_touching(ball, ghost));
}

TEST_F(Physics, BadShapesAreRefused) {
  int b = ph::body_create(ph::BodyType::dynamic, 0, 0, 0);
  EXPECT_EQ(ph::fixture_box(b, 0, 10), -1);
  EXPECT_EQ(ph::fixture_box(b, NAN, 10), -1);
  EXPECT_EQ(ph::fixture_circle(b, -1), -1);
  EXPECT_EQ(ph::fixture_polygon(b, {{0, 0}, {10, 10}, {20, 20}}), -1);  // a line
  EXPECT_EQ(ph::fixture_polygon(b, {{0, 0}, {10, 0}}), -1);
  std::vector<ph::Vec> round;
  for (int i = 0; i < 12; ++i)
    round.push_back({20 * std::cos(i * M_PI / 6), 20 * std::sin(i * M_PI / 6)});
  EXPECT_EQ(ph::fixture_polygon(b, round), -1);  // more corners than Box2D takes
  // Inner and repeated points are dropped: this is a triangle.
  EXPECT_GT(ph::fixture_polygon(b, {{0, 0}, {30, 0}, {0, 30}, {5, 5}, {0, 0}}), 0);
  // The refused shapes must leave nothing behind, while the one accepted triangle gives the body
  // its mass.
  EXPECT_GT(ph::body_get_mass(b), 0);
  EXPECT_EQ(ph::joint_revolute(b, b, 0, 0), -1);
  EXPECT_EQ(ph::joint_rope(b, b, 0, 0, 0, 0, 10), -1);
  // An axis of (0, 0) has no direction to slide along, so the joint is refused although the two
  // bodies differ.
  EXPECT_EQ(ph::joint_prismatic(b, floor_body(), 0, 0, 0, 0), -1);
}

TEST_F(Physics, DeadHandlesAreHarmless) {
  int a = ph::body_create(ph::BodyType::static_, 0, 0, 0);
  int b = box(0, 50);
  int fix = ph::fixture_circle(b, 5);
  int j = ph::joint_rope(a, b, 0, 0, 0, 0, 100);
  // Destroying a body also ends its fixtures and joints, so fix and j are dead from here on, and
  // each call below must take them without effect.
  ph::body_destroy(b);
  EXPECT_FALSE(ph::body_exists(b));
  EXPECT_FALSE(ph::joint_exists(j));  // went with its body
  ph::joint_destroy(j);
  ph::fixture_set_filter(fix, 1, 1);
  ph::fixture_destroy(fix);
  ph::body_apply_impulse(b, 1, 1);
  ph::body_set_position(b, 1, 1);
  ph::body_set_user_data(b, 5);
  EXPECT_EQ(ph::body_get_user_data(b), -1);
  EXPECT_EQ(ph::body_get_x(b), 0);
  EXPECT_EQ(ph::joint_get_reaction_force(j).x, 0);
  EXPECT_FALSE(ph::bodies_touching(a, b));
  ph::body_destroy(b);
  steps(2);

  ph::world_destroy();
  EXPECT_FALSE(ph::world_exists());
  EXPECT_EQ(ph::body_create(ph::BodyType::dynamic, 0, 0, 0), -1);
  ph::world_step();
  ph::body_destroy(a);
  EXPECT_TRUE(ph::contacts_begun().empty());

  // A new world's bodies never answer to the old handles.
  ph::world_create();
  // Handle numbers must not start over with a new world; otherwise a stale one could name, and
  // move, a body that has nothing to do with it.
  int fresh = ph::body_create(ph::BodyType::dynamic, 0, 0, 0);
  EXPECT_FALSE(ph::body_exists(a));
  EXPECT_NE(fresh, a);
  EXPECT_NE(fresh, b);
  // Values that are not finite are ignored. One let into the solver would spread through the sums
  // of the next step, which is why a step runs before the check.
  ph::body_set_position(fresh, NAN, 3);
  ph::body_set_linear_velocity(fresh, INFINITY, 0);
  steps(1);
  EXPECT_TRUE(std::isfinite(ph::body_get_x(fresh)));
}

}  // namespace
