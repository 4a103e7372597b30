// Level 2 played by taps from its story page to the story page of level 3.
#include <gtest/gtest.h>

#include "core/asker.h"
#include "core/ctr.h"
#include "platform/ads.h"
#include "puzzles/pipes/pipes.h"
#include "tests/harness.h"
#include "tests/playthrough.h"
#include "tests/play_level2.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

using ondtest::has;
using ondtest::undrawn;
using ondtest::unstuck;

// Plays level 2 through the step script in play_level2, whose last step is 14, and leaves the
// straight path at chosen points by returning false from after_step. The tests then let a timer
// run out or try the lock without the picklock, check the state the game falls back to, and hand
// control back to the script at the step that fits that state. Calls that may get stuck are
// wrapped in unstuck.
int play(Game& g, const ondplay::Level2Options& o, int from = 1) {
  return unstuck([&] { return ondplay::play_level2(g, o, from); });
}

void start(Game& g) {
  unstuck([&] { ondplay::start_level2(g); });
}

}  // namespace

TEST(PlaythroughLevel2, TheStraightWayToTheStoryPageOfLevel3) {
  Game g(undrawn());
  start(g);
  ondplay::Level2Options o;
  o.after_step = [&](int s) {
    if (s == 7) {
      // The forced door is on file at once.
      const std::string run = g.read_save("savedata.ini");
      EXPECT_TRUE(has(run, "condition[2,5]=\"1")) << run;
      EXPECT_TRUE(has(run, "condition[2,8]=\"1")) << run;
    }
    return true;
  };
  ASSERT_EQ(play(g, o), 14);
  EXPECT_EQ(g.room(), "rm_StoryPage");
  const ctr& c = CTR();
  EXPECT_EQ(c.openLevel[0][3], 1);
  EXPECT_EQ(c.passLevel[0][2], 1);
  EXPECT_EQ(c.currentLevel, 3);
  EXPECT_EQ(c.condition[2][11], 0) << "the run was cleared";
  g.frames(5);
  const std::string run = g.read_save("savedata.ini");
  EXPECT_TRUE(has(run, "savedLevel=\"empty\"")) << run;
  EXPECT_TRUE(has(g.read_save("settings_save.ini"), "openLevel[0, 3]=\"1"));
}

TEST(PlaythroughLevel2, BleedingToDeathStartsAgainInTheLiftAndTheWayOnStillLeadsOut) {
  Game g(undrawn());
  start(g);
  ondplay::Level2Options o;
  o.after_step = [](int s) { return s < 2; };
  ASSERT_EQ(play(g, o), 2);
  // The rebar is out and nothing is done: the minute runs out.
  unstuck([&] {
    // The limit is in frames: at 60 a second a minute takes 3600, and the other 100 are slack.
    ondplay::need(g, g.run_until([&] { return ondplay::remark_open(g); }, 3700),
                  "the bleeding-death message");
    ondplay::close_remark(g);
    ondplay::expect_room(g, "rm_ch3_1", 300);
  });
  const ctr& c = CTR();
  EXPECT_EQ(c.condition[2][2], 1) << "bleeding again from the start";
  EXPECT_EQ(c.condition[2][15], 0) << "no heartbeat after a death";
  EXPECT_EQ(c.eye_activate, 1);
  EXPECT_GT(c.r3_timer, 59) << "a full minute again";
  EXPECT_FALSE(ondplay::has_item(38));
  EXPECT_NE(g.find("obj_item38"), nullptr) << "the rebar is back in the leg";
  const std::string run = g.read_save("savedata.ini");
  EXPECT_TRUE(has(run, "savedLevel=\"rm_ch3_1\"")) << run;
  EXPECT_TRUE(has(run, "condition[2,2]=\"1")) << run;
  // Step 2 was already played once, but the death put the rebar back, so the script repeats it
  // instead of going on at 3.
  EXPECT_EQ(play(g, {}, 2), 14);
  EXPECT_EQ(g.room(), "rm_StoryPage");
  EXPECT_EQ(CTR().openLevel[0][3], 1);
}

TEST(PlaythroughLevel2, DrowningSendsThePlayerToTheBoardOneTileShort) {
  Game g(undrawn());
  start(g);
  ondplay::Level2Options o;
  o.after_step = [](int s) { return s < 12; };
  ASSERT_EQ(play(g, o), 12);
  unstuck([&] {
    ondplay::expect_room(g, "rm_ch3_10", 1200);
    // Forty seconds in the sewer without picking the lock.
    ondplay::need(g, g.run_until([&] { return ondplay::remark_open(g); }, 2500),
                  "the drowning message");
    ondplay::close_remark(g);
    ondplay::expect_room(g, "rm_ch3_8", 300);
  });
  auto* p = g.e().find<vodoprovod_controller>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->SOBRANO, 38);
  EXPECT_EQ(CTR().condition[2][13], 1);
  EXPECT_TRUE(ondplay::has_item(40)) << "the picklock is kept";
  // Both coordinates take the same tile number, 24. This one tap raises SOBRANO from 38 to 39,
  // after which the game moves on by itself through rm_ch3_9 to the sewer.
  g.tap(p->tile_x(24), p->tile_y(24));
  g.frames(1);
  EXPECT_EQ(p->SOBRANO, 39);
  unstuck([&] {
    ondplay::expect_room(g, "rm_ch3_9", 300);
    ondplay::expect_room(g, "rm_ch3_10", 1200);
  });
  EXPECT_EQ(CTR().condition[2][13], 0);
  // The timer is already running when it is read, hence the tolerance of half a second.
  EXPECT_NEAR(CTR().r3_2timer, 40, 0.5);
  ondplay::Level2Options rest;
  EXPECT_EQ(play(g, rest, 13), 14);
  EXPECT_EQ(g.room(), "rm_StoryPage");
}

TEST(PlaythroughLevel2, WithoutThePicklockTheSewerLockOffersOneForAVideo) {
  Game g(undrawn());
  start(g);
  ondplay::Level2Options o;
  o.take_picklock = false;
  o.after_step = [](int s) { return s < 13; };
  ASSERT_EQ(play(g, o), 13);
  ASSERT_EQ(g.room(), "rm_ch3_10");
  ASSERT_FALSE(ondplay::has_item(40));
  // Kept to compare against, so that videos counted earlier do not matter.
  const int shows = ads::shows_count();
  // Without this wait the later check for forty seconds would prove nothing. 200 frames take a
  // little over three seconds off the timer, leaving it near 36.7, well outside the tolerance of
  // 0.2.
  g.frames(200);  // the sewer fills a little
  unstuck([&] {
    ondplay::tap(g, "obj_room3_PRESStrigger3");
    ondplay::close_remark(g);  // nothing to pick the lock with
    ondplay::need(g, g.run_until([&] { return ondplay::remark_open(g); }, 10), "the offer");
  });
  obj_Asker* offer = g.e().find<obj_Asker>();
  ASSERT_NE(offer, nullptr);
  EXPECT_EQ(offer->ask_type, ask_video_picklock);
  g.frames(40);
  // The offer has more than one kind of button, so the one with type 0 is picked out, and its own
  // position is used for the tap.
  obj_Asker_Button* accept = nullptr;
  g.e().with<obj_Asker_Button>([&](obj_Asker_Button& b) {
    if (b.type == 0) accept = &b;
  });
  ASSERT_NE(accept, nullptr);
  g.tap(accept->px, accept->py);
  ASSERT_TRUE(g.run_until([&] { return ondplay::has_item(40); }, 120)) << "the reward";
  EXPECT_EQ(ads::shows_count(), shows + 1);
  EXPECT_NEAR(CTR().r3_2timer, 40, 0.2) << "the sewer set back to forty seconds";
  unstuck([&] {
    // Having the picklock is not enough for the lock; it is taken in hand before the trigger is
    // tapped again.
    ondplay::hold(g, 40);
    ondplay::tap(g, "obj_room3_PRESStrigger3");
    ondplay::expect_room(g, "rm_ch3_11");
  });
  EXPECT_EQ(play(g, {}, 14), 14);
  EXPECT_EQ(g.room(), "rm_StoryPage");
}
