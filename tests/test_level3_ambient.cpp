// Level 3's ambient life: the reaction in the bath (its flash, streams, hiss
// and the input it gives back) and the cockroaches, by frames and taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/asker.h"
#include "core/ctr.h"
#include "platform/particles.h"
#include "platform/sound.h"
#include "scenes/level3/ambient.h"
#include "scenes/level3/travel_effect.h"
#include "tests/harness.h"
#include "tests/play_level3.h"
#include "ui/inventory_window.h"
#include "ui/items.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;
namespace fs = std::filesystem;
namespace pt = ond::particles;

namespace {

// Slots of level 3's state, read with l3 and written with l3_set. The tests write 1 to kWater for
// running water; the tap turns kReaction to 1, and cleaning the key leaves kKeyInBath at 2.
constexpr int kWater = 15, kReaction = 21, kKeyInBath = 20;
constexpr int kRustedKey = 56;

Boot quick() {
  Boot b;
  b.draw = false;
  return b;
}

// Counts voices rather than asking whether the sound plays, so a second start that overlaps the
// first gives 2.
int hisses() {
  int n = 0;
  for (const auto& v : audio::playing()) n += v.sound == kSndBubblesHiss;
  return n;
}

// Tells whether the system takes part in automatic drawing, whether or not it holds particles at
// the moment.
bool drawn(int sys) {
  const auto order = pt::automatic_draw_order();
  return std::find(order.begin(), order.end(), sys) != order.end();
}

// Tests keep this pointer across frames and plane walks, so they rely on one instance staying in
// the room throughout.
o_chemicsAnim* reaction(Game& g) { return g.e().find<o_chemicsAnim>(); }

// On the bath's plane with the water running, the reaction not yet started.
void at_the_bath(Game& g) {
  ondplay::enter_level3(g, 12);
  // Written once the room is up; the frame after it lets the room's instances run with the water
  // on before a test taps.
  l3_set(CTR(), kWater, 1);
  g.frames(1);
}

void start_reaction(Game& g) {
  // A failed ASSERT leaves only this helper, and the calling test goes on with its next line.
  ondplay::tap_trigger(g, 1);
  ASSERT_EQ(l3(CTR(), kReaction), 1);
}

// Walks out to plane 8 and back, through the regions as a player does.
void leave_and_come_back(Game& g, const std::function<void()>& away) {
  ondplay::walk_plane(g, 8);
  away();
  ondplay::walk_plane(g, 12);
}

// An unset variable becomes an empty string, since std::string can't be built from a null pointer.
// Callers take empty to mean that no pictures are wanted.
std::string shot_dir() {
  const char* d = std::getenv("ONDREL_SHOT_DIR");
  return d ? d : "";
}

}  // namespace

// ---------------------------------------------------------------- reaction

TEST(Level3Reaction, TheTapStartsStreamsAndHissAtOnceDarkAtSixtyClearByOneTwenty) {
  Game g(quick());
  at_the_bath(g);
  o_chemicsAnim* r = reaction(g);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->current_layer, 12);
  EXPECT_EQ(r->parts, 0);
  EXPECT_EQ(hisses(), 0);
  start_reaction(g);
  g.frames(1);
  EXPECT_EQ(r->parts, 1);
  EXPECT_EQ(r->rates, (std::array<int, 6>{1, -5, -5, -150, -150, -3}));
  EXPECT_EQ(hisses(), 1);
  EXPECT_TRUE(drawn(r->ps));

  // Fresh particles stand in the emitters' regions around the instance.
  g.frames(2);
  int fresh = 0;
  for (const auto& p : pt::particles_of(r->ps)) {
    // Older particles have had time to drift, so only those just born can be held to the box the
    // emitters fill: 640 wide and 465 high around the instance.
    if (p.age > 1) continue;
    ++fresh;
    EXPECT_GE(p.x, r->x - 260);
    EXPECT_LE(p.x, r->x + 380);
    EXPECT_GE(p.y, r->y - 270);
    EXPECT_LE(p.y, r->y + 195);
  }
  // Without this the loop could pass by finding no young particle to check.
  EXPECT_GT(fresh, 0);

  // The flash is darkest when active is 60 and clear again at 120, so blackAlpha goes from 0 up to
  // 1 and back.
  ASSERT_TRUE(g.run_until([&] { return r->active == 60; }, 70));
  EXPECT_NEAR(r->blackAlpha, 1, 1e-9);
  // Two voices at once means the hiss begun by the tap is still sounding when the second one
  // starts.
  EXPECT_EQ(hisses(), 2) << "the hiss starts once more at the darkest moment";
  ASSERT_TRUE(g.run_until([&] { return r->active >= 120; }, 70));
  EXPECT_LT(r->blackAlpha, 1e-9);
  // The step from 120 to 121 ends the flash. The count then rests at 121, which the other tests
  // wait for as the sign that it is over.
  g.frames(1);
  EXPECT_EQ(r->active, 121);

  // The hiss repeats for as long as the plane stays shown.
  const int repeat = static_cast<int>(std::ceil(audio::sound_length_ms(kSndBubblesHiss) * 0.06));
  audio::stop(kSndBubblesHiss);
  // One full length of the sound in frames, at 0.06 frames per millisecond (60 a second), rounded
  // up: 1010 ms gives 60.6, so 61 frames. All voices were stopped first, so any hiss heard now is
  // a new start.
  g.frames(repeat);
  EXPECT_GE(hisses(), 1);
}

TEST(Level3Reaction, LeavingStopsHissAndParticlesComingBackRestartsThemAndAnUnfinishedFlash) {
  Game g(quick());
  at_the_bath(g);
  o_chemicsAnim* r = reaction(g);
  start_reaction(g);
  // Leaves the plane in mid-flash, well short of the 121 that marks its end.
  g.frames(30);
  leave_and_come_back(g, [&] {
    EXPECT_EQ(r->parts, 0);
    EXPECT_EQ(hisses(), 0);
    EXPECT_FALSE(drawn(r->ps));
    EXPECT_EQ(r->rates, (std::array<int, 6>{}));
    const int at = r->active;
    g.frames(30);
    EXPECT_EQ(r->active, at) << "the flash waits off its plane";
  });
  EXPECT_EQ(r->parts, 1);
  EXPECT_GE(hisses(), 1);
  EXPECT_TRUE(drawn(r->ps));
  // The count had stood still at about 30 while away, so a value below 20 can only come from a
  // restart. It need not be 0, because the walk back may take some frames.
  EXPECT_LT(r->active, 20) << "the flash starts over";

  // Once it has finished, a return brings the streams back without a flash.
  ASSERT_TRUE(g.run_until([&] { return r->active == 121; }, 200));
  leave_and_come_back(g, [] {});
  EXPECT_EQ(r->active, 121);
  EXPECT_EQ(r->parts, 1);
  EXPECT_EQ(r->blackAlpha, 0);
}

TEST(Level3Reaction, ANewRoomWithTheReactionStartedShowsItAtOnceAndGivesInputBack) {
  Game g(quick());
  // The slot is set before the room is entered, so the instance finds the reaction already
  // started. It then begins at 120, one step short of the end, instead of playing the flash.
  l3_set(CTR(), kReaction, 1);
  ondplay::enter_level3(g, 8);
  o_chemicsAnim* r = reaction(g);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->active, 120);
  EXPECT_EQ(r->parts, 0);
  // Shown at once, input held elsewhere before.
  CTR().clickable_layer = 5;
  // The plane is set directly and a single frame run, so the move from 120 to 121, the streams
  // starting and clickable_layer going from 5 to 0 must all happen in that one frame.
  CTR().current_plane = 12;
  g.frames(1);
  EXPECT_EQ(r->active, 121);
  EXPECT_EQ(r->blackAlpha, 0);
  EXPECT_EQ(r->parts, 1);
  EXPECT_EQ(CTR().clickable_layer, 0);
}

TEST(Level3Reaction, TheFlashEndGivesInputToTheWindowOpenButNeverTakesItFromADialog) {
  enum Open { nothing, window, dialog };
  struct Case {
    // What is opened during the flash, and the clickable_layer expected once it has ended: 0 for
    // the bare scene, 1 for the inventory window, 10 for a remark.
    Open open;
    int layer;
  } cases[] = {{nothing, 0}, {window, 1}, {dialog, 10}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.open);
    Game g(quick());
    at_the_bath(g);
    o_chemicsAnim* r = reaction(g);
    start_reaction(g);
    // Early enough that whatever opens next is up before the end at 121: even a remark that takes
    // its full 30 frames is there by about frame 50.
    g.frames(20);
    if (k.open == window) ondplay::open_inventory(g);
    if (k.open == dialog) {
      // A second tap on the tap opens a remark over the flash.
      ondplay::tap_trigger(g, 1);
      ASSERT_TRUE(g.run_until([&] { return ondplay::remark_open(g); }, 30));
    }
    ASSERT_TRUE(g.run_until([&] { return r->active == 121; }, 200));
    EXPECT_EQ(CTR().clickable_layer, k.layer);
    if (k.open == dialog) {
      // The remark still closes with its button, and the scene takes taps.
      ondplay::close_remark(g);
      EXPECT_EQ(CTR().clickable_layer, 0);
    }
  }
}

TEST(Level3Reaction, CleaningTheKeyBurstsVapourFromTheBath) {
  Game g(quick());
  at_the_bath(g);
  o_chemicsAnim* r = reaction(g);
  start_reaction(g);
  // The flash is waited out first, so the key is picked and used with input back in the scene.
  ASSERT_TRUE(g.run_until([&] { return r->active == 121; }, 200));
  ASSERT_TRUE(item_add(kRustedKey, 0, -1, 0));
  ondplay::hold(g, kRustedKey);
  // Vapour is told from the other particles by its life of exactly 80 and its place, 120 to 250
  // left of the instance and at least 100 below it.
  const auto count_vapour = [&] {
    int n = 0;
    for (const auto& p : pt::particles_of(r->ps))
      n += p.life == 80 && p.x >= r->x - 250 && p.x <= r->x - 120 && p.y >= r->y + 100;
    return n;
  };
  // Matching particles may already be in the air, so the burst is judged by the increase: with 3
  // before, at least 18 are needed after.
  const int before = count_vapour();
  ondplay::tap_trigger(g, 0);
  EXPECT_EQ(l3(CTR(), kKeyInBath), 2);
  EXPECT_GE(count_vapour() - before, 15);
}

TEST(Level3Reaction, LooksLikeAReactionWhileRunning) {
  // Pictures are saved only when a folder is given; the particle count is checked either way.
  const std::string dir = shot_dir();
  Boot b;
  Game g(b);
  at_the_bath(g);
  o_chemicsAnim* r = reaction(g);
  start_reaction(g);
  ASSERT_TRUE(g.run_until([&] { return r->active == 40; }, 60));
  g.frames(0);
  if (!dir.empty()) EXPECT_TRUE(g.screenshot(dir + "/reaction-flash.png"));
  // Goes from 40 to well past 121, so the second picture shows the streams without the flash over
  // them.
  g.frames(200);
  EXPECT_GT(pt::particle_count(r->ps), 20);
  if (!dir.empty()) EXPECT_TRUE(g.screenshot(dir + "/reaction.png"));
}

// ---------------------------------------------------------------- cockroaches

namespace {

// With exceptions turned off, a file that can't be parsed gives a discarded value, which the
// caller's is_object check catches.
nlohmann::json layout() {
  std::ifstream f(fs::path(ONDREL_SOURCE_DIR) / "art/rooms/Room1_4/layout.json");
  return nlohmann::json::parse(f, nullptr, false);
}

struct Box {
  double x0, y0, x1, y1;
};
// Turns the layout's corner and size into two corners: [100, 50, 30, 20] becomes 100, 50 to 130,
// 70.
Box box(const nlohmann::json& b) {
  const double x = b[0], y = b[1], w = b[2], h = b[3];
  return {x, y, x + w, y + h};
}
// The comparisons are strict, so boxes that only share an edge don't meet: 0 to 10 and 10 to 20
// are clear of each other.
bool meets(const Box& a, const Box& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

double rad(double deg) { return deg * M_PI / 180; }

// Gathers the pointers first, so that callers can run frames while they go through the cockroaches
// instead of doing so inside with.
std::vector<o_tarakan*> roaches(Game& g) {
  std::vector<o_tarakan*> out;
  g.e().with<o_tarakan>([&](o_tarakan& t) { out.push_back(&t); });
  return out;
}

}  // namespace

TEST(Level3Cockroaches, FourStandOnSurfacesTheirAnglesFitClearOfDoorsTapsAndTheHud) {
  const nlohmann::json lay = layout();
  ASSERT_TRUE(lay.is_object());
  // Screen areas in 1600 by 900 coordinates: a block of 330 by 320 at the top right and a square
  // of 120 in each other corner.
  const std::vector<Box> hud = {{1270, 0, 1600, 320}, {0, 0, 120, 120}, {0, 780, 120, 900},
                                {1480, 780, 1600, 900}};
  std::vector<std::array<double, 4>> found;
  for (const auto& [plane, p] : lay.items()) {
    if (!p.contains("cockroaches")) continue;
    std::vector<Box> taps;
    for (const auto& r : p["regions"]) taps.push_back(box(r["box"]));
    for (const auto& t : p["triggers"]) taps.push_back(box(t["box"]));
    for (const char* pointish : {"pickups", "notes", "helpers"})
      for (const auto& q : p[pointish]) {
        // These have a point and no box, so a square of 120 is put around it: a point at 300, 200
        // covers 240 to 360 and 140 to 260.
        const double x = q["at"][0], y = q["at"][1];
        taps.push_back({x - 60, y - 60, x + 60, y + 60});
      }
    for (const auto& c : p["cockroaches"]) {
      SCOPED_TRACE("plane " + plane);
      const Box a = box(c["box"]);
      const double w = a.x1 - a.x0, h = a.y1 - a.y0, ang = c["proAng"];
      // A wall must be taller than twice the rise of its slant across its width: at 22 degrees and
      // 100 wide, more than about 81. For a floor, width and height change places. Walls may lean
      // either way, hence the fabs.
      if (c["wall"] == 1)
        EXPECT_GT(h, 2 * w * std::tan(std::fabs(rad(ang))));
      else
        EXPECT_GT(w, 2 * h * std::tan(rad(ang)));
      for (const Box& t : taps) EXPECT_FALSE(meets(a, t)) << t.x0 << "," << t.y0;
      for (const Box& t : hud) EXPECT_FALSE(meets(a, t));
      found.push_back({c["wall"].get<double>(), ang, c["scale"][0], c["scale"][1]});
    }
  }
  std::vector<std::array<double, 4>> want = {
      {1, 22, 0.7, 1.1}, {1, 5, 0.7, 0.7}, {0, 20, 0.3, 0.5}, {1, 5, 0.7, 0.7}};
  // Both lists are sorted, so the order of planes in the layout doesn't matter. Vectors keep
  // duplicates, so the two equal wall entries must both be found.
  std::sort(found.begin(), found.end());
  std::sort(want.begin(), want.end());
  EXPECT_EQ(found, want);

  // The room places exactly those, on their planes.
  Game g(quick());
  ondplay::enter_level3(g, 1);
  EXPECT_EQ(roaches(g).size(), 4u);
  for (o_tarakan* t : roaches(g)) EXPECT_TRUE(lay[std::to_string(t->current_layer)].contains("cockroaches"));
}

TEST(Level3Cockroaches, WalkHeadFirstInsideTheirAreaAtTheScaleOfTheirDepth) {
  Game g(quick());
  ondplay::enter_level3(g, 1);
  for (o_tarakan* t : roaches(g)) {
    SCOPED_TRACE("plane " + std::to_string(t->current_layer));
    // A scale of 1 stands for 64 pixels, so an image_xscale of 5 makes a surface 320 wide.
    const double w = 64 * t->image_xscale, h = 64 * t->image_yscale;
    const double lo = std::min(t->tarakanDrawScaleMin, t->tarakanDrawScaleMax);
    const double hi = std::max(t->tarakanDrawScaleMin, t->tarakanDrawScaleMax);
    double moved = 0;
    for (int f = 0; f < 1500; ++f) {
      const double px = t->tarakanX, py = t->tarakanY;
      g.frames(1);
      // The fields read below are checked only once the cockroach has set itself up.
      if (t->ready == 0) continue;
      EXPECT_GE(t->scale, lo - 1e-9);
      EXPECT_LE(t->scale, hi + 1e-9);
      // The triangle's tail trails its front: the head leads the walk.
      const double* c = t->texCoords.data();
      // The first corner is the tail, and the vector runs from it to the middle of the other two.
      // Tail 0, 0 with front corners 10, -5 and 10, 5 gives 10, 0.
      const double fx = (c[2] + c[4]) / 2 - c[0], fy = (c[3] + c[5]) / 2 - c[1];
      const double mx = t->tarakanX - px, my = t->tarakanY - py;
      const double step = std::hypot(mx, my);
      moved += step;
      // A positive dot product means the facing and the move are less than 90 degrees apart. Steps
      // of 2 pixels or less are not judged.
      if (step > 2) EXPECT_GT(fx * mx + fy * my, 0) << "frame " << f;
      // The body stays on its surface (a body length of slack at the rim).
      for (int i = 0; i < 3; ++i) {
        EXPECT_LE(std::fabs(c[2 * i] - t->x), w / 2 + 40);
        EXPECT_LE(std::fabs(c[2 * i + 1] - t->y), h / 2 + 40);
      }
    }
    // The sum of all steps, not the distance from the start, so walking to and fro counts too.
    EXPECT_GT(moved, 50) << "it wanders";
  }
}

TEST(Level3Cockroaches, DepthScalesWallsFromTheNearEndAndFloorsFromTheBottom) {
  // An x or y of 1e9 either way asks for an edge. It is clamped below to the size the instance
  // works out itself, so the table needs no pixel positions.
  struct Case {
    int wall;
    double ang, lo, hi;
    double x, y;  // on the surface
    double scale;
  } cases[] = {
      {1, 22, 0.7, 1.1, -1e9, 0, 1.1},  // the near end of a wall
      {1, 22, 0.7, 1.1, 1e9, 0, 0.7},   // its far end
      {1, -22, 0.7, 1.1, 1e9, 0, 1.1},  // turned the other way, near on the right
      {0, 20, 0.3, 0.5, 0, -1e9, 0.3},  // the top of a floor is far
      {0, 20, 0.3, 0.5, 0, 1e9, 0.5},
      {1, 5, 0.7, 0.7, 0, 0, 0.7},      // one size everywhere
  };
  Game g(quick());
  ondplay::enter_level3(g, 1);
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.wall) + " " + std::to_string(k.ang));
    auto* t = g.e().create<o_tarakan>(800, 450, 0);
    t->image_xscale = 5;
    t->image_yscale = 6;
    t->wall = k.wall;
    t->proAng = k.ang;
    t->tarakanDrawScaleMin = k.lo;
    t->tarakanDrawScaleMax = k.hi;
    g.frames(2);
    ASSERT_EQ(t->ready, 1);
    // Pinned to the edge asked for, the walk held still there.
    const double ex = std::clamp(k.x, -t->WTrue2, t->WTrue2);
    const double ey = std::clamp(k.y, -t->HTrue2, t->HTrue2);
    // Current, previous and next positions are made equal, so the walk has nowhere to go during
    // the frame that works out the scale.
    t->tarakanX = t->preX = t->nextX = ex;
    t->tarakanY = t->preY = t->nextY = ey;
    g.frames(1);
    EXPECT_NEAR(t->scale, k.scale, 1e-9);
    g.e().instance_destroy(t);
  }
}

TEST(Level3Cockroaches, ARestLegHoldsItStillOnceItHasCaughtUp) {
  Game g(quick());
  ondplay::enter_level3(g, 1);
  o_tarakan* t = roaches(g).front();
  int rests = 0;
  for (int f = 0; f < 20000 && rests < 2; ++f) {
    g.frames(1);
    // A leg is caught on its first frame, when timer is 1, and is a rest if it starts and ends at
    // the same point.
    if (t->ready == 0 || t->timer != 1 || t->preX != t->nextX || t->preY != t->nextY) continue;
    // A rest leg: the target stands; the cockroach closes in and then stays.
    ++rests;
    // One frame of the leg is already used. With waiting at 100, left is 99 and the loop runs 98
    // frames, which stops it before the next leg can move the target.
    const int left = t->waiting - 1;
    bool still = false;
    double sx = 0, sy = 0;
    for (int i = 0; i < left - 1; ++i) {
      g.frames(1);
      const double d = std::hypot(t->tarakanX - t->nextX, t->tarakanY - t->nextY);
      // The first frame within 10 pixels of the target fixes the resting place; from then on the
      // position must stay exactly equal.
      if (!still && d <= 10) {
        still = true;
        sx = t->tarakanX;
        sy = t->tarakanY;
      } else if (still) {
        EXPECT_EQ(t->tarakanX, sx);
        EXPECT_EQ(t->tarakanY, sy);
      }
    }
    EXPECT_TRUE(still) << "it reaches the resting place within the leg";
  }
  EXPECT_EQ(rests, 2) << "half the legs are rests";
}

TEST(Level3Cockroaches, LooksLikeACockroachOnItsPlane) {
  const std::string dir = shot_dir();
  Game g;
  l3_set(CTR(), 0, 1);
  for (int plane : {11, 17, 19, 21}) {
    ondplay::enter_level3(g, plane);
    g.frames(60);
    int shown = 0;
    // Cockroaches on other planes exist in the room too, so only a ready one on the plane in view
    // is counted.
    for (o_tarakan* t : roaches(g)) shown += t->current_layer == plane && t->ready == 1;
    EXPECT_EQ(shown, 1) << "plane " << plane;
    if (!dir.empty())
      EXPECT_TRUE(g.screenshot(dir + "/cockroach-" + std::to_string(plane) + ".png"));
  }
}
