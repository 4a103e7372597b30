// Level 1 played by taps from the level chooser, as a player would, by both
// ways into the sudoku room: the box forced with the knife, or opened with
// the cabinet's old key.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/ctr.h"
#include "tests/harness.h"
#include "tests/playthrough.h"
#include "tests/play_level1.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

using ondtest::has;
using ondtest::undrawn;
using ondtest::unstuck;

// Plays level 1 through the step script in play_level1, once for each way of opening the box, and
// compares the step it reports with kLevel1Steps. The options choose the route, and the after_step
// hook checks flags and items between steps or stops the run. The knife route is cut in two by a
// quit, so its second half starts from the saves alone and passes a later first step.
int play(Game& g, const ondplay::Level1Options& o, int from = 1) {
  return unstuck([&] { return ondplay::play_level1(g, o, from); });
}

void start(Game& g) {
  unstuck([&] { ondplay::start_level1(g); });
}

}  // namespace

TEST(PlaythroughLevel1, ByTheKnifeToTheNextStoryPageWithAQuitAfterTheSudoku) {
  const std::string dir = ondtest::temp_dir("play1-continue");
  {
    Game g(undrawn(dir));
    start(g);
    ondplay::Level1Options o;
    o.after_step = [&](int step) {
      const std::string run = g.read_save("savedata.ini");
      if (step == 2) EXPECT_TRUE(has(run, "condition[1,0]=\"1")) << "the lights are kept at once";
      if (step == 10) EXPECT_TRUE(ondplay::has_item(8)) << "the knife kept";
      return step != 11;
    };
    ASSERT_EQ(play(g, o), 11);
    EXPECT_EQ(CTR().condition[1][11], 1);
  }
  {
    Game g(undrawn(dir));  // a new start on the same saves
    // FAIL stands directly in the test body, so a stuck walk ends the test here and the checks
    // below do not run on a half-finished state.
    try {
      ondplay::continue_from_menu(g);
      // The way out saved the run before it left: back in the sudoku room.
      ondplay::expect_room(g, "rm_ch2_19", 600);
      EXPECT_TRUE(ondplay::has_item(36));
      ondplay::walk(g, {23}, "rm_ch2_13");
    } catch (const ondplay::Stuck& s) {
      FAIL() << "stuck: " << s.what;
    }
    const ctr& c = CTR();
    EXPECT_EQ(c.condition[1][0], 1);
    EXPECT_EQ(c.condition[1][7], 2) << "the sheet taken on the way out";
    EXPECT_TRUE(ondplay::has_item(36));
    EXPECT_EQ(c.note[0][1], 1);
    // The first game stopped after step 11, hence 12.
    ASSERT_EQ(play(g, {}, 12), ondplay::kLevel1Steps);
    EXPECT_EQ(g.room(), "rm_StoryPage");
    EXPECT_EQ(CTR().openLevel[0][2], 1);
    EXPECT_TRUE(has(g.read_save("settings_save.ini"), "openLevel[0, 2]=\"1"));
  }
  std::filesystem::remove_all(dir);
}

TEST(PlaythroughLevel1, TheOldKeyFromTheCabinetOpensTheBoxToTheNextStoryPage) {
  Game g(undrawn());
  start(g);
  ondplay::Level1Options o;
  o.box = ondplay::BoxRoute::old_key;
  o.after_step = [&](int step) {
    const ctr& c = CTR();
    if (step == 12) EXPECT_EQ(c.condition[1][7], 0) << "the box still shut";
    if (step == 13) EXPECT_TRUE(ondplay::has_item(34)) << "the paper part";
    if (step == 17)
      EXPECT_FALSE(ondplay::has_item(24) || ondplay::has_item(34)) << "the cabinet pad took the sheets";
    if (step == 18) {
      EXPECT_EQ(c.condition[1][15], 3) << "both pieces of the sheet found and put together";
      EXPECT_TRUE(ondplay::has_item(31));
    }
    // On this route step 11 comes after step 18: item 31 is still held at 18 and gone at 11, and
    // condition[1][7] goes from 0 at step 12 to 2 here.
    if (step == 11) {
      EXPECT_EQ(c.condition[1][7], 2);
      EXPECT_FALSE(ondplay::has_item(31)) << "the old key stays in the box's lock";
    }
    return true;
  };
  ASSERT_EQ(play(g, o), ondplay::kLevel1Steps);
  EXPECT_EQ(g.room(), "rm_StoryPage");
  const ctr& c = CTR();
  EXPECT_EQ(c.openLevel[0][2], 1);
  // Other flags of the level have to be checked inside the hook, because by this point the run has
  // been cleared.
  EXPECT_EQ(c.condition[1][0], 0) << "the story page clears the finished level";
}
