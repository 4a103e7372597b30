// Interstitial pauses, rewarded videos through our own advert layer, and the
// analytics events with the consent that gates them.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/adverts.h"
#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/settings_config.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "puzzles/valves/valves.h"
#include "tests/harness.h"
#include "text/txt.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

// Nothing here looks at pictures, so frames skip drawing.
Boot fast() {
  Boot b;
  b.draw = false;
  return b;
}

// Leaves the splash for a quiet scene and lets the advert package
// initialise and load both units.
void adverts_ready(Game& g) {
  g.e().room_goto("rm_ch1_3");
  g.frames(1);
  // A failed ASSERT leaves only this helper, so the calling test is marked as failed but runs on.
  ASSERT_TRUE(g.run_until([] { return ads::interstitial_ready() && ads::rewarded_ready(); }, 20));
}

// An empty text gives no lines and a final newline adds none, so the size of the result is the
// number of events logged.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// Boots a new game for each platform, since the platform is part of the boot options. The expected
// units come from the settings, so changing them there does not break the test. Only on iOS are
// both units empty and a banner created.
TEST(AdvertsUnits, UnitsByPlatform) {
  const config::AdSettings ids = config::ad_settings();
  struct Case {
    const char* platform;
    std::string interstitial, rewarded;
    bool banner;
  } cases[] = {
      {"android", ids.interstitial_unit, ids.rewarded_unit, false},
      {"ios", "", "", true},
      {"windows", ids.interstitial_unit, ids.rewarded_unit, false},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.platform);
    Boot b = fast();
    b.platform = cs.platform;
    Game g(b);
    adverts_ready(g);
    EXPECT_EQ(ads::interstitial_unit(), cs.interstitial);
    EXPECT_EQ(ads::rewarded_unit(), cs.rewarded);
    EXPECT_EQ(ads::banner_created(), cs.banner);
  }
}

TEST(AdvertsInterstitial, OnePerPauseAndTheGameIsNeverHeldUp) {
  Game g(fast());
  adverts_ready(g);
  ctr& c = CTR();
  // A delay of 2 gives the alarm of 120 checked below, that is 60 frames for each unit.
  c.adDelay = 2;

  ad_interstitial_show();
  EXPECT_EQ(ads::shows_count(), 1);
  EXPECT_EQ(c.adReady, 0);
  EXPECT_EQ(c.alarm[2], 120);
  g.frames(5);
  ad_interstitial_show();
  EXPECT_EQ(ads::shows_count(), 1) << "a second travel in the pause shows nothing";

  // Together with the 5 frames above this makes 119, one short of the alarm's 120, so the pause
  // must still hold; the single frame after it ends the pause.
  g.frames(114);
  EXPECT_EQ(c.adReady, 0);
  g.frames(1);
  EXPECT_EQ(c.adReady, 1) << "alarm 2 ends the pause";
  ad_interstitial_show();
  EXPECT_EQ(ads::shows_count(), 2);

  // Interstitials switched off: nothing, not even a pause.
  c.adReady = 1;
  // adReady is 1 and the pause is over, so the switch alone can be what stops this show.
  c.adEnable = 0;
  ad_interstitial_show();
  EXPECT_EQ(ads::shows_count(), 2);
  EXPECT_EQ(c.adReady, 1);
}

TEST(AdvertsInterstitial, NoneLoadedOnlyAsksForOne) {
  Game g(fast());
  adverts_ready(g);
  ctr& c = CTR();
  ad_interstitial_show();  // uses the loaded one up
  ASSERT_EQ(ads::shows_count(), 1);
  // Switched off before any frame has run since the show, so the load that replaces the used one
  // finds nothing.
  ads::set_fill(false);
  g.frames(5);  // the next load fails
  ASSERT_FALSE(ads::interstitial_ready());
  // Ends the pause by hand. Otherwise the pause left by the first show would stop the next call,
  // and the missing advert would not be tested.
  c.adReady = 1;
  ad_interstitial_show();
  EXPECT_EQ(ads::shows_count(), 1);
  EXPECT_EQ(c.adReady, 1) << "the player goes on without a pause";

  ads::set_fill(true);
  // The call shows nothing, and the count stays at 1, but it starts the load that the wait below
  // sees finish.
  ad_interstitial_show();  // nothing ready: a new load
  EXPECT_EQ(ads::shows_count(), 1);
  ASSERT_TRUE(g.run_until([] { return ads::interstitial_ready(); }, 10));
  ad_interstitial_show();
  EXPECT_EQ(ads::shows_count(), 2);
}

// Runs each kind of reward in its own game and checks the effects of all three every time, so a
// reward that also hands out another one's prize fails.
TEST(AdvertsRewarded, EachRewardAfterAWatchedVideo) {
  struct Case {
    const char* what;
    int reward_type;
  } cases[] = {{"full eye", reward_eye}, {"valves hint", reward_valves_hint},
               {"picklock", reward_picklock}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    Boot b = fast();
    b.platform = "android";
    Game g(b);
    adverts_ready(g);
    ctr& c = CTR();
    // Start values that differ from what the rewards set (460 for the eye, 40 for the timer), so
    // that both a grant and its absence can be seen.
    c.eye_open = 100;
    c.r3_2timer = 5;
    // The valves hint arrives as ready = 1 on this object, so one is created by hand in a scene
    // chosen only for being quiet.
    auto* checker = static_cast<obj_room1_render7Checker*>(
        g.e().instance_create(0, 0, 0, "obj_room1_render7Checker", nlohmann::json::object()));
    ASSERT_NE(checker, nullptr);
    c.reward_type = cs.reward_type;
    ASSERT_TRUE(ad_rewarded_loaded());
    ad_rewarded_show();
    EXPECT_EQ(ads::shows_count(), 1);
    g.frames(2);

    const bool eye = cs.reward_type == reward_eye;
    EXPECT_NEAR(c.eye_open, eye ? 460 : 100, 0.5);
    obj_Asker* box = g.e().find<obj_Asker>();
    EXPECT_EQ(box != nullptr, eye);
    if (box) EXPECT_EQ(box->myText, ask_text(97));
    EXPECT_EQ(checker->ready, cs.reward_type == reward_valves_hint ? 1 : 0);
    const bool pick = cs.reward_type == reward_picklock;
    EXPECT_EQ(c.r3_2timer, pick ? 40 : 5);
    bool has_picklock = false;
    // Looks for item 40, the picklock, through the whole first row of cells, whichever cell it was
    // put in.
    for (int id : c.cell_index[0]) has_picklock = has_picklock || id == 40;
    EXPECT_EQ(has_picklock, pick);
    EXPECT_EQ(c.reward_type, 0) << "a one-shot choice";
  }
}

TEST(AdvertsRewarded, WithoutAVideoNothingPlaysAndNothingIsGranted) {
  Boot b = fast();
  b.platform = "android";
  Game g(b);
  // Switched off straight after boot, before frames run, so that the first loads already fail.
  // adverts_ready is left out here, because its wait could not succeed.
  ads::set_fill(false);
  g.frames(5);  // the first loads fail
  ctr& c = CTR();
  ASSERT_FALSE(ad_rewarded_loaded());
  c.reward_type = reward_picklock;
  c.r3_2timer = 5;
  ad_rewarded_show();
  g.frames(3);
  EXPECT_EQ(ads::shows_count(), 0);
  EXPECT_EQ(c.r3_2timer, 5);
  EXPECT_EQ(c.reward_type, reward_picklock) << "kept for a later video";
  // No video was seen, so no pause may start and interstitials stay allowed.
  EXPECT_EQ(c.adReady, 1);

  ads::set_fill(true);
  // With nothing loaded this call only starts a load, which the wait below sees arrive.
  ad_rewarded_show();  // asks for a load
  EXPECT_TRUE(g.run_until([] { return ad_rewarded_loaded(); }, 10));
}

// A video adds 60 frames to the interstitial alarm, whether or not it is running. An idle alarm
// stands at -1, so -1 + 60 gives 59, and a running 100 becomes 160.
TEST(AdvertsRewarded, AVideoHoldsBackTheNextInterstitial) {
  struct Case {
    const char* what;
    int alarm_before, alarm_after;
  } cases[] = {{"no pause running", -1, 59}, {"a pause running", 100, 160}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    Game g(fast());
    adverts_ready(g);
    ctr& c = CTR();
    c.alarm[2] = cs.alarm_before;
    ad_rewarded_show();
    EXPECT_EQ(c.adReady, 0);
    EXPECT_EQ(c.alarm[2], cs.alarm_after);
    // Stops one frame before the alarm ends to show that the interstitial is still held back; one
    // more frame frees it.
    g.frames(cs.alarm_after - 1);
    ad_interstitial_show();
    EXPECT_EQ(ads::shows_count(), 1) << "only the video";
    g.frames(1);
    EXPECT_EQ(c.adReady, 1);
    ad_interstitial_show();
    EXPECT_EQ(ads::shows_count(), 2);
  }
}

// ---------------------------------------------------------------- analytics

TEST(AdvertsAnalytics, ShortSessionLines) {
  Game g(fast());
  analytics::clear();
  ctr& c = CTR();
  // These two values stand for an agreed consent, and consent_changed puts them into effect.
  // Without it none of the lines below would be logged.
  c.can_show = 1;
  c.gdpr_need = 0;
  consent_changed();
  c.currentGlava = 0;
  c.currentLevel = 0;

  metric_level_start();
  metric_puzzle_enter(puzzle_valves);
  metric_puzzle_enter(puzzle_valves);  // already opened: nothing
  metric_puzzle_pass(puzzle_last_door);  // never opened: nothing
  metric_help_request(kHelpValvesPassage);
  metric_help_request(kHelpEye);
  metric_puzzle_pass(puzzle_valves);
  // Returns how often the level has been passed. The first pass is logged as Level_Passed, later
  // ones as Level_Passed_Again with the count.
  EXPECT_EQ(metric_level_passed(), 1);
  EXPECT_EQ(metric_level_passed(), 2);
  c.currentLevel = 1;
  metric_level_started_again();
  metric_puzzle_enter(puzzle_jigsaw);
  metric_game_score(0);
  // Any sender: catalogue order and whole numbers as text.
  metric("Help_Request", {{"Level", 1}, {"Chapter", -1}, {"Count", 0.0}, {"Type", kHelpTeachingEye}});

  // Compares the whole log in order, so an extra event fails the test as surely as a missing one.
  // The second puzzle_valves entry and the pass of puzzle_last_door leave no line.
  EXPECT_EQ(lines_of(g.read_save("analytics.log")),
            (std::vector<std::string>{
                "[Level_Start] Chapter:0 Level:0",
                "[Puzzle_Enter] Name:Puzzle_Valves Chapter:0 Level:0",
                "[Help_Request] Type:Valves_Passage Count:1 Chapter:0 Level:0",
                "[Help_Request] Type:Eye_Activated Count:0 Chapter:0 Level:0",
                "[Puzzle_Pass] Name:Puzzle_Valves Chapter:0 Level:0",
                "[Level_Passed] Chapter:0 Level:0",
                "[Level_Passed_Again] Chapter:0 Level:0 Count:2",
                "[Level_Started_Again] Chapter:0 Level:1",
                "[Puzzle_Enter] Name:Note1_Agidius Chapter:0 Level:1",
                "[GameScore_Send] Score:0",
                "[Help_Request] Type:Teaching_Eye_Activated Count:0 Chapter:-1 Level:1",
            }));
  // The state goes from 0, never opened, through 1, entered, to 2, passed. The last door stays at
  // 0 because a pass without an entry is ignored.
  EXPECT_EQ(c.puzzle_state[puzzle_valves], 2);
  EXPECT_EQ(c.puzzle_state[puzzle_last_door], 0);
  EXPECT_EQ(c.passLevel[0][0], 2);
  const auto& sent = analytics::sent();
  // One sent event for each of the 11 log lines. Index 6 is the repeated pass, and its numbers are
  // sent as text.
  ASSERT_EQ(sent.size(), 11u);
  EXPECT_EQ(sent[6].second, (nlohmann::json{{"Chapter", "0"}, {"Level", "0"}, {"Count", "2"}}));
  analytics::clear();
}

// Covers both sources of consent: an answer saved by an earlier start and one given now. The last
// case shows that the new answer wins over the saved one.
TEST(AdvertsAnalytics, NothingIsSentWithoutConsent) {
  struct Case {
    const char* what;
    int stored_answer;  // -1 none, 0 declined, 1 agreed
    int answer_now;     // -1 none, 0 decline, 1 agree
    int metric_send;
  } cases[] = {
      {"not answered yet", -1, -1, 0},
      {"agreed at an earlier start", 1, -1, 1},
      {"declined at an earlier start", 0, -1, 0},
      {"agrees now", -1, 1, 1},
      {"declines now after agreeing before", 1, 0, 0},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    const std::string dir = ondtest::temp_dir("consent");
    Boot b = fast();
    b.save_dir = dir;
    // A first game writes the earlier answer into the shared save folder and is gone before the
    // second one boots and reads it.
    if (cs.stored_answer >= 0) {
      Game first(b);
      ctr& c = CTR();
      c.Show_PP = 1;
      c.can_show = 1;
      c.gdpr_need = cs.stored_answer == 1 ? 0 : 1;
      write_consent(c);
    }
    // Removes what the first game may have logged, so the counts below belong to the second game
    // alone.
    std::filesystem::remove(dir + "/analytics.log");
    {
      Game g(b);
      analytics::clear();
      ctr& c = CTR();
      // With -1 nothing is answered in this run, so metric_send has to come from the saved answer,
      // or stay 0 when there is none.
      if (cs.answer_now >= 0) {
        c.can_show = 1;
        c.gdpr_need = cs.answer_now == 1 ? 0 : 1;
        consent_changed();
      }
      EXPECT_EQ(c.metric_send, cs.metric_send);
      EXPECT_EQ(ads::personalised(), cs.metric_send == 1);
      c.currentGlava = 0;
      c.currentLevel = 0;
      metric_level_start();
      metric_puzzle_enter(puzzle_sudoku);
      EXPECT_EQ(c.puzzle_state[puzzle_sudoku], 1) << "the state moves on either way";
      // The two events are the level start and the puzzle entry; without consent both the sent
      // list and the log stay empty.
      EXPECT_EQ(analytics::sent().size(), cs.metric_send == 1 ? 2u : 0u);
      EXPECT_EQ(lines_of(g.read_save("analytics.log")).size(), cs.metric_send == 1 ? 2u : 0u);
      analytics::clear();
    }
    // Runs after the inner block has ended the game, so the folder is no longer in use by it.
    std::filesystem::remove_all(dir);
  }
}

}  // namespace
