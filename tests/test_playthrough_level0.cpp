// Level 0 played from a fresh start to the story page of level 1, by taps.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/ctr.h"
#include "core/save.h"
#include "ui/main_menu.h"
#include "tests/harness.h"
#include "tests/playthrough.h"
#include "tests/play_level0.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

using ondtest::has;
using ondtest::undrawn;
using ondtest::unstuck;

// Drives level 0 through the step script in play_level0, which reports the last step it finished,
// 21 being the end of the level. start must run first in a fresh game, while a continued one goes
// through the main menu and names the step to resume from. The after_step hook runs between steps,
// where it can inspect the saves, and its result decides whether the script goes on.
int play(Game& g, const ondplay::Level0Options& o, int from = 1) {
  return unstuck([&] { return ondplay::play_level0(g, o, from); });
}

void start(Game& g) {
  unstuck([&] { ondplay::start_level0(g); });
}

}  // namespace

TEST(PlaythroughLevel0, FromAFreshStartByTheValvesToTheNextStoryPage) {
  Game g(undrawn());
  start(g);
  ondplay::Level0Options o;
  // What a player leaving at these points would find in the saves.
  o.after_step = [&](int step) {
    const std::string run = g.read_save("savedata.ini");
    switch (step) {
      case 4:
        EXPECT_TRUE(has(run, "savedLevel=\"rm_ch1_")) << run;
        break;
      case 8:
        EXPECT_EQ(CTR().condition[0][10], 1);
        break;
      case 14:
        EXPECT_TRUE(has(g.read_save("savedata.ini"), "condition[0,11]=\"1")) << run;
        break;
      default:
        break;
    }
    // Returning true lets the script go on; a false here would end it early and the count of 21
    // would not be reached.
    return true;
  };
  ASSERT_EQ(play(g, o), 21);
  EXPECT_EQ(g.room(), "rm_StoryPage");
  EXPECT_EQ(CTR().openLevel[0][1], 1);
  const std::string settings = g.read_save("settings_save.ini");
  EXPECT_TRUE(has(settings, "openLevel[0, 1]=\"1")) << settings;
}

TEST(PlaythroughLevel0, TheSawCanBeTakenWithTheMopInsteadOfTheValves) {
  Game g(undrawn());
  start(g);
  ondplay::Level0Options o;
  o.saw = ondplay::SawRoute::mop;
  ASSERT_EQ(play(g, o), 21);
  EXPECT_EQ(CTR().condition[0][11], 0) << "the valves were never solved";
  EXPECT_EQ(CTR().openLevel[0][1], 1);
}

TEST(PlaythroughLevel0, QuitInTheMiddleAndContinueFromTheMainMenu) {
  const std::string dir = ondtest::temp_dir("play0-continue");
  {
    Game g(undrawn(dir));
    start(g);
    ondplay::Level0Options o;
    // False at step 12 stops the script there, as if the player had quit, and play returns 12.
    o.after_step = [](int step) { return step < 12; };
    ASSERT_EQ(play(g, o), 12);
  }
  {
    Game g(undrawn(dir));  // a new start on the same saves
    ondplay::continue_from_menu(g);
    EXPECT_EQ(g.room(), "rm_ch1_12") << "back where the run was saved";
    EXPECT_EQ(CTR().condition[0][6], 2) << "the power and the card kept";
    // Steps 1 to 12 were done in the first game, so the script is taken up at 13.
    EXPECT_EQ(play(g, {}, 13), 21);
  }
  std::filesystem::remove_all(dir);
}
