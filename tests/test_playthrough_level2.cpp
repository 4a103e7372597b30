// Level 2 played by taps from its story page to the story page of level 3.
#include <gtest/gtest.h>

#include "core/asker.h"
#include "core/ctr.h"
#include "platform/ads.h"
#include "puzzles/pipes/pipes.h"
#include "tests/harness.h"
#include "tests/play_level2.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

Boot fresh() {
  Boot b;
  b.draw = false;
  return b;
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

int play(Game& g, const ondplay::Level2Options& o, int from = 1) {
  try {
    return ondplay::play_level2(g, o, from);
  } catch (const ondplay::Stuck& s) {
    ADD_FAILURE() << "stuck: " << s.what;
    return -1;
  }
}

void start(Game& g) {
  try {
    ondplay::start_level2(g);
  } catch (const ondplay::Stuck& s) {
    FAIL() << "stuck: " << s.what;
  }
}

template <class F>
void step(Game& g, F&& f) {
  try {
    f();
  } catch (const ondplay::Stuck& s) {
    FAIL() << "stuck: " << s.what;
  }
}

}  // namespace

TEST(PlaythroughLevel2, TheStraightWayToTheStoryPageOfLevel3) {
  Game g(fresh());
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
