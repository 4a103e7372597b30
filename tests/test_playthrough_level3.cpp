// Level 3 played by taps from its story page to the end screen and back to
// the main menu.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/ctr.h"
#include "scenes/level3/travel_effect.h"
#include "tests/harness.h"
#include "tests/play_level3.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

// The level-3 flag `slot` as the run's save holds it (0 when absent).
double saved(const Game& g, int slot) {
  const std::string run = g.read_save("savedata.ini");
  const std::string key = "condition[4," + std::to_string(slot) + "]=\"";
  const size_t at = run.find(key);
  return at == std::string::npos ? 0 : std::atof(run.c_str() + at + key.size());
}

}  // namespace

TEST(PlaythroughLevel3, TheWalkthroughFromPlaneOneToTheEndScreenAndTheMenu) {
  Boot b;
  b.draw = false;
  Game g(b);
  int reached = 0;
  try {
    CTR().openLevel[0][1] = CTR().openLevel[0][2] = CTR().openLevel[0][3] = 1;
    ondplay::start_level(g, 3);
    // The flag each step sets, kept in the save as the step ends.
    const std::map<int, int> kept = {{2, 0},  {3, 1},  {4, 7},   {5, 10},  {6, 19},  {7, 6},
                                      {8, 27}, {9, 8}, {10, 11}, {12, 15}, {13, 21}, {14, 28}};
    reached = ondplay::play_level3(g, 1, [&](int s) {
      if (kept.count(s)) EXPECT_GE(saved(g, kept.at(s)), 1) << "step " << s;
      return true;
    });
  } catch (const ondplay::Stuck& s) {
    FAIL() << "stuck: " << s.what;
  }
  EXPECT_EQ(reached, 14);
  EXPECT_EQ(g.room(), "rm_mainMenu");
}
