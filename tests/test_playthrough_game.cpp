// The whole game in one run: from a fresh start through the four levels by
// taps to the end screen and back to the main menu, the saves read as each
// level ends.
#include <gtest/gtest.h>

#include <string>

#include "core/ctr.h"
#include "tests/harness.h"
#include "tests/play_level0.h"
#include "tests/play_level1.h"
#include "tests/play_level2.h"
#include "tests/play_level3.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// What the saves must hold once a level has ended on the next one's story
// page: the next level is open for good.
void expect_opened(Game& g, int level) {
  SCOPED_TRACE("after level " + std::to_string(level - 1));
  EXPECT_EQ(g.room(), "rm_StoryPage");
  const std::string settings = g.read_save("settings_save.ini");
  EXPECT_TRUE(has(settings, "openLevel[0, " + std::to_string(level) + "]=\"1")) << settings;
}

}  // namespace

TEST(PlaythroughGame, FromAFreshStartThroughEveryLevelToTheEndScreenAndTheMenu) {
  Boot b;
  b.draw = false;
  Game g(b);
  try {
    ondplay::start_level0(g);
    ASSERT_EQ(ondplay::play_level0(g), 21);
    expect_opened(g, 1);
    ASSERT_EQ(ondplay::play_level1(g), ondplay::kLevel1Steps);
    expect_opened(g, 2);
    ASSERT_EQ(ondplay::play_level2(g), 14);
    expect_opened(g, 3);
    ASSERT_EQ(ondplay::play_level3(g), 14);
  } catch (const ondplay::Stuck& s) {
    FAIL() << "stuck: " << s.what;
  }
  EXPECT_EQ(g.room(), "rm_mainMenu");
  // The story is over: the run kept has the last door open and nothing
  // left for Continue to bring back.
  const std::string run = g.read_save("savedata.ini");
  EXPECT_TRUE(has(run, "condition[4,28]=\"1")) << run;
  EXPECT_TRUE(has(run, "currentLevel=\"-1")) << run;
  EXPECT_TRUE(has(run, "savedLevel=\"empty\"")) << run;
}
