// Level 2's story objects played headless: the openings' timers under a
// message, the wound in either order, the live wire's hint, the sewer lock's
// picklock offer, the countdowns on screen, and a Continue after the door.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/travel.h"
#include "scenes/level2/dead_timer.h"
#include "tests/harness.h"
#include "tests/play.h"
#include "tests/play_level2.h"
#include "text/txt.h"
#include "ui/items.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

// The two runs of the Continue test pass the same directory here, which is how the second finds
// what the first saved; the other tests leave it at the default.
Boot quick(const std::string& dir = "") {
  Boot b;
  b.draw = false;
  b.save_dir = dir;
  return b;
}

// FAIL returns from this helper only, so a failed entry is recorded and the calling test still
// runs on.
void go(Game& g, const std::string& room) {
  try {
    ondplay::enter_room(g, room);
  } catch (const ondplay::Stuck& s) {
    FAIL() << s.what;
  }
}

// The highest index picks the last box when several are open, as in the live wire test, where two
// are. With no box found the text reads as empty.
std::string open_text(Game& g) {
  obj_Asker* a = g.e().find<obj_Asker>(g.e().count<obj_Asker>() - 1);
  return a ? a->myText : "";
}

// Steps grouped in one lambda stop together: the first Stuck skips the rest of them and becomes a
// test failure. Other exceptions pass through, and the test continues after the call.
template <class F>
void play_step(F&& f) {
  try {
    f();
  } catch (const ondplay::Stuck& s) {
    FAIL() << "stuck: " << s.what;
  }
}

// A reference cannot be returned empty, and gtest's ASSERT macros need a void function, so a
// missing display throws and ends the test.
obj_room3_dead_timer& display(Game& g) {
  auto* d = g.e().find<obj_room3_dead_timer>();
  if (!d) throw std::runtime_error("no countdown display");
  return *d;
}

}  // namespace

TEST(Level2Openings, AMessageHoldsTheOpeningsTimers) {
  struct Case {
    const char* room;
    int message_at;   // frames to the message
    int travel_after; // frames from its closing to the travel
    const char* next;
  } cases[] = {{"rm_ch3_0", 250, 150, "rm_ch3_0_1"}, {"rm_ch3_0_1", 200, 10, "rm_ch3_1"}};
  for (const Case& c : cases) {
    Game g(quick());
    go(g, c.room);
    ASSERT_TRUE(g.run_until([&] { return ondplay::remark_open(g); }, c.message_at + 5)) << c.room;
    // 300 frames outlast both travel waits (150 and 10), so a timer that ran on under the message
    // would have changed the room by the check below.
    g.frames(300);  // read slowly
    ASSERT_EQ(g.room(), c.room);
    play_step([&] { ondplay::close_remark(g); });
    const long closed = g.e().frame_count();
    // The search allows 20 frames over the wait, but the check after it is tighter: for a wait of
    // 150, travel must begin 146 to 154 frames after the closing.
    ASSERT_TRUE(g.run_until([&] { return g.e().exists<obj_smoothTravel>(); }, c.travel_after + 20));
    EXPECT_NEAR(g.e().frame_count() - closed, c.travel_after, 4) << c.room;
    g.settle(60);
    EXPECT_EQ(g.room(), c.next);
  }
}

TEST(Level2Wound, BurnAndBindInEitherOrderStopTheBleeding) {
  struct Case {
    int first, second;
    int first_message;  // -1 for none
    int second_message;
  } cases[] = {{44, 39, 131, -1}, {39, 44, 130, -1}};
  for (const Case& k : cases) {
    Game g(quick());
    ctr& c = CTR();
    c.condition[2][2] = 2;
    c.condition[2][15] = 1;
    // Both items are put in row 0 up front, so each order needs only a change of what is held.
    // Item 38 is not added, which makes finding it later proof that the treatment gave it.
    item_add(44, 0, 226, 0);
    item_add(39, 0, 274, 0);
    go(g, "rm_ch3_1");
    // The rebar was already taken in this run.
    if (Instance* r = g.find("obj_item38")) g.e().instance_destroy(r);
    play_step([&] {
      ondplay::hold(g, k.first);
      ondplay::tap(g, "obj_room3_INSTtrigger2");
    });
    // The first treatment alone must answer with its own message: 131 when 44 comes first, 130
    // when 39 does.
    ASSERT_TRUE(ondplay::remark_open(g)) << k.first;
    EXPECT_EQ(open_text(g), ask_text(k.first_message));
    play_step([&] {
      ondplay::close_remark(g);
      ondplay::hold(g, k.second);
      ondplay::tap(g, "obj_room3_INSTtrigger2");
    });
    g.frames(2);
    EXPECT_EQ(g.room(), "rm_ch3_1_1") << "the interlude at once";
    EXPECT_FALSE(ondplay::remark_open(g));
    EXPECT_EQ(c.condition[2][2], 4);
    EXPECT_EQ(c.condition[2][7], 1);
    EXPECT_TRUE(ondplay::has_item(38)) << "the plain rebar back";
    // The heartbeat goes on through the black until it ends.
    EXPECT_EQ(display(g).heartbeat, 1);
    ASSERT_TRUE(g.run_until([&] { return g.room() == "rm_ch3_1"; }, 360));
    g.settle(30);
    EXPECT_EQ(display(g).heartbeat, 0);
    // The wait starts after the fade has settled, so message 104 has to open within 10 frames of
    // that.
    ASSERT_TRUE(g.run_until([&] { return ondplay::remark_open(g); }, 10));
    EXPECT_EQ(open_text(g), ask_text(104));
  }
}

TEST(Level2LiveWire, TheHintComesEvenOverAnOpenMessage) {
  Game g(quick());
  ctr& c = CTR();
  c.condition[2][2] = 2;
  go(g, "rm_ch3_2");
  create_asker(106);
  g.frames(20);
  // Hint mode is on for this one tap and off again before the boxes are closed.
  c.open_eyes = 1;
  play_step([&] { ondplay::tap(g, "obj_room3_INSTtrigger1"); });
  EXPECT_EQ(g.e().count<obj_Asker>(), 2);
  EXPECT_EQ(open_text(g), ask_text(116));
  c.open_eyes = 0;
  play_step([&] { ondplay::close_remarks(g, 5); });
  EXPECT_EQ(c.clickable_layer, 0) << "both boxes closed, input back on the scene";
}

TEST(Level2SewerLock, ThePicklockOfferFollowsEachRemarkWhileItWouldFindRoom) {
  struct Case {
    const char* what;
    bool found;  // the picklock in the level was taken
    bool full;   // row 0 holds eight items
    bool offer;
  } cases[] = {{"nothing found", false, false, true},
               {"found before", true, false, false},
               {"a full row", false, true, false}};
  for (const Case& k : cases) {
    Game g(quick());
    ctr& c = CTR();
    c.condition[2][10] = 1;
    c.condition[2][12] = k.found ? 1 : 0;
    if (k.full)
      for (int id : {38, 41, 42, 43, 39, 45, 46}) item_add(id, 0, -1, 0);
    go(g, "rm_ch3_10");
    // The second round shows that the offer is not used up by being shown once, and that a
    // withheld offer stays withheld.
    for (int round = 0; round < 2; ++round) {
      play_step([&] {
        ondplay::tap(g, "obj_room3_PRESStrigger3");
        ondplay::close_remark(g);
      });
      // A plain bool, since two of the three cases expect no second box within the 5 frames.
      const bool offered = g.run_until([&] { return ondplay::remark_open(g); }, 5);
      EXPECT_EQ(offered, k.offer) << k.what;
      if (offered) {
        EXPECT_EQ(g.e().find<obj_Asker>()->ask_type, ask_video_picklock);
        // The offer is removed directly instead of being answered, so the input layer is reset by
        // hand for the next round's tap to reach the scene.
        g.e().with<obj_Asker>([](obj_Asker& a) { a.remove_now(); });
        c.clickable_layer = 0;
        g.frames(2);
      }
    }
  }
}

TEST(Level2Countdowns, TheBoxesReadTheClocksAndStepAsideForBanners) {
  // Seconds are not carried into minutes, so 60 stays 0:60. They are padded to two digits and
  // rounded to the nearest: 39.6 gives 0:40 and 0.4 gives 0:00.
  EXPECT_EQ(obj_room3_dead_timer::bleeding_text("Stop bleeding", 0, 60), "Stop bleeding: 0:60");
  EXPECT_EQ(obj_room3_dead_timer::bleeding_text("B", 0, 9.4), "B: 0:09");
  EXPECT_EQ(obj_room3_dead_timer::lock_text("L", 39.6), "L: 0:40");
  EXPECT_EQ(obj_room3_dead_timer::lock_text("L", 0.4), "L: 0:00");
  Game g(quick());
  ctr& c = CTR();
  c.condition[2][2] = 1;
  go(g, "rm_ch3_1");
  // This reference is used across the room changes below, which holds only while the display is
  // the same instance; the address comparison near the end checks that.
  obj_room3_dead_timer& d = display(g);
  EXPECT_EQ(d.active, 1);
  EXPECT_TRUE(d.bleeding_box_shown());
  c.r3_timer = 0;
  EXPECT_FALSE(d.bleeding_box_shown()) << "gone once the clock is out";
  c.r3_timer = 30;
  item_add(39, 0, 274, 0);
  g.frames(60);
  EXPECT_NEAR(d.yy, 60, 2) << "below the banner";
  // The sewer: the lock box, gone from the win on.
  go(g, "rm_ch3_11");
  EXPECT_TRUE(d.lock_box_shown());
  c.condition[2][11] = 1;
  EXPECT_FALSE(d.lock_box_shown());
  // The display outlives rooms and rests in the menus.
  g.e().room_goto("rm_mainMenu");
  g.frames(2);
  ASSERT_EQ(&display(g), &d);
  EXPECT_EQ(d.active, 0);
}

TEST(Level2Continue, AfterTheDoorIsForcedAContinueKeepsTheWayBack) {
  const std::string dir = ondtest::temp_dir("level2-continue");
  {
    Game g(quick(dir));
    play_step([&] { ondplay::start_level2(g); });
    ondplay::Level2Options o;
    // Returning false stops the playthrough: step 6 gives true and goes on, step 7 gives false,
    // and play_level2 returns that 7.
    o.after_step = [](int s) { return s < 7; };
    ASSERT_EQ(ondplay::play_level2(g, o), 7);
  }
  {
    // The first Game has left its scope by now, so this one starts anew and takes its progress
    // from the shared directory.
    Game g(quick(dir));
    CTR().Show_PP = 1;
    ASSERT_TRUE(g.run_until([&] { return g.room() == "rm_mainMenu"; }, 600));
    g.frames(160);
    play_step([&] {
      ondplay::tap_where(g, "obj_menu_button", "type", 7);  // Continue
      // Saved at the door the moment it gave way: it stands open.
      ondplay::expect_room(g, "rm_ch3_2_2", 400);
      g.frames(30);
      ondplay::need(g, g.field("obj_room3_renderAnimation1", "checked") == 3, "the door open");
      ondplay::tap(g, "obj_room3_INSTtrigger3");
      ondplay::expect_room(g, "rm_ch3_7");
      // Before the torch, down to the sewage entrance and back up again.
      ondplay::walk(g, {8}, "rm_ch3_3");
      ondplay::walk(g, {5}, "rm_ch3_5");
      ondplay::walk(g, {2}, "rm_ch3_3");
    });
    // The flag must survive both the load and the walk down and back.
    EXPECT_EQ(CTR().condition[2][5], 1);
  }
  std::filesystem::remove_all(dir);
}
