// Level 1 played by taps from the level chooser, as a player would, by both
// ways into the sudoku room: the box forced with the knife, or opened with
// the cabinet's old key.
#include <gtest/gtest.h>

#include <string>

#include "core/ctr.h"
#include "tests/harness.h"
#include "tests/play_level1.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

Boot fresh(const std::string& dir = "") {
  Boot b;
  b.draw = false;
  b.save_dir = dir;
  return b;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Runs the route, turning a broken path into a test failure with its place.
int play(Game& g, const ondplay::Level1Options& o, int from = 1) {
  try {
    return ondplay::play_level1(g, o, from);
  } catch (const ondplay::Stuck& s) {
    ADD_FAILURE() << "stuck: " << s.what;
    return -1;
  }
}

void start(Game& g) {
  try {
    ondplay::start_level1(g);
  } catch (const ondplay::Stuck& s) {
    FAIL() << "stuck: " << s.what;
  }
}

}  // namespace

TEST(PlaythroughLevel1, TheKnifeOpensTheBoxIntoTheSudokuRoom) {
  Game g(fresh());
  start(g);
  ondplay::Level1Options o;
  o.after_step = [&](int step) {
    const std::string run = g.read_save("savedata.ini");
    if (step == 2) EXPECT_TRUE(has(run, "condition[1,0]=\"1")) << "the lights are kept at once";
    return step < 10;
  };
  ASSERT_EQ(play(g, o), 10);
  EXPECT_EQ(g.room(), "rm_ch2_19");
  const ctr& c = CTR();
  EXPECT_EQ(c.condition[1][1], 1);
  EXPECT_EQ(c.condition[1][2], 1);
  EXPECT_EQ(c.condition[1][7], 1);
  EXPECT_EQ(c.condition[1][15], 1) << "the first piece of the sheet";
  EXPECT_TRUE(ondplay::has_item(8)) << "the knife kept";
  EXPECT_EQ(c.note[0][1], 1);
}

TEST(PlaythroughLevel1, TheOldKeyFromTheCabinetOpensTheBoxIntoTheSudokuRoom) {
  Game g(fresh());
  start(g);
  ondplay::Level1Options o;
  o.box = ondplay::BoxRoute::old_key;
  o.after_step = [&](int step) {
    const ctr& c = CTR();
    if (step == 12) EXPECT_EQ(c.condition[1][7], 0) << "the box still shut";
    if (step == 13) EXPECT_TRUE(ondplay::has_item(34)) << "the paper part";
    // The old key is spent on the box: it leads into the sudoku room.
    return step != 11 || g.room() != "rm_ch2_19";
  };
  ASSERT_EQ(play(g, o), 11);
  const ctr& c = CTR();
  EXPECT_EQ(c.condition[1][3], 3);
  EXPECT_EQ(c.condition[1][6], 3);
  EXPECT_EQ(c.condition[1][7], 1);
  EXPECT_EQ(c.condition[1][15], 3) << "both pieces of the sheet found and put together";
  EXPECT_FALSE(ondplay::has_item(31)) << "the old key stays in the box's lock";
  EXPECT_FALSE(ondplay::has_item(24) || ondplay::has_item(34)) << "the cabinet pad took the sheets";
}
