// The hoops tower of level 1, played headless by taps on its pegs in
// rm_ch2_17, and the reward it leaves in the battery box of rm_ch2_16.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "core/ctr.h"
#include "platform/ini.h"
#include "platform/sound.h"
#include "puzzles/hoops/hoops.h"
#include "tests/harness.h"
#include "tests/level1_puzzles.h"
#include "ui/items.h"

using namespace ond;
using ondtest::Game;

namespace {

using ondtest::level1::go;
using ondtest::level1::overlap;
using ondtest::level1::quick;

// The controller is looked up afresh on each call, because the tests change rooms and a pointer
// kept from an earlier visit need not belong to the current one.
obj_room2_render8_p1* tower(Game& g) { return g.e().find<obj_room2_render8_p1>(); }

// Pegs share one object type and differ in their "type" field, 0 to 2. A missing peg records a
// test failure and yields null, which tap_peg turns into no tap, so the test goes on to its own
// checks.
Instance* peg(Game& g, int p) {
  for (Instance* i : g.e().instances_of("obj_room2_render8_p2"))
    if (i->get_field("type") == p) return i;
  ADD_FAILURE() << "no peg " << p;
  return nullptr;
}

// A tap on a peg, low on it where the hoops sit.
void tap_peg(Game& g, int p) {
  if (Instance* i = peg(g, p)) g.tap(i->x, i->y + 100);
}

// Moves given as "0>1": a release on the source peg, then on the target.
void play(Game& g, const std::vector<std::string>& moves) {
  // The digits sit at index 0 and 2 of each move: "2>0" taps peg 2, then peg 0. The first tap
  // selects the top hoop and the second one places it, so a move out of step would shift the
  // meaning of the taps after it.
  for (const std::string& m : moves) {
    tap_peg(g, m[0] - '0');
    tap_peg(g, m[2] - '0');
  }
}

// Four hoops need 2^4 - 1 = 15 moves. A peg is listed from the bottom up, 4 being the largest hoop
// and 0 an empty place, so the start is {4, 3, 2, 1} on peg 0 and the goal is the same stack on
// peg 2.
const std::vector<std::string> kSolution = {"0>1", "0>2", "1>2", "0>1", "2>0", "2>1", "0>1", "0>2",
                                            "1>2", "1>0", "2>0", "1>2", "0>1", "0>2", "1>2"};

using Peg = std::array<int, 4>;

TEST(Hoops, FifteenMovesSolveItOnceAndGoBackToTheOpenedBox) {
  Game g(quick());
  ctr& c = CTR();
  c.condition[1][3] = 1;
  go(g, "rm_ch2_17");
  EXPECT_EQ(c.puzzle_state[4], 1);
  // Stopping after 14 moves shows that nothing is rewarded early: peg 2 holds {4, 3, 2, 0}, the
  // smallest hoop is still on peg 1, and condition[1][3] stays 1.
  std::vector<std::string> but_last(kSolution.begin(), kSolution.end() - 1);
  play(g, but_last);
  EXPECT_EQ(tower(g)->chunk[2], (Peg{4, 3, 2, 0}));
  EXPECT_EQ(g.find("obj_room2_render8_p4")->image_index, 3);
  EXPECT_EQ(c.condition[1][3], 1);
  tap_peg(g, 1);
  tap_peg(g, 2);
  EXPECT_EQ(g.find("obj_room2_render8_p4")->image_index, 4);
  EXPECT_EQ(c.condition[1][3], 2);
  EXPECT_EQ(c.puzzle_state[4], 2);
  EXPECT_TRUE(audio::is_playing(72));
  // The way back to the box room takes some frames, so the room and the save are checked only once
  // the game has settled.
  g.settle();
  EXPECT_EQ(g.room(), "rm_ch2_16");
  ini::ini_open("savedata.ini");
  // The default of -1 makes an absent key fail the check, so a pass proves that the solved state 2
  // was written to the save.
  EXPECT_EQ(ini::ini_read_real("section4", "condition[1,3]", -1), 2);
  ini::ini_close();

  // The part of the sheet lies in the opened box, for one tap.
  Instance* reward = g.find("obj_room2_render8_p3");
  ASSERT_NE(reward, nullptr);
  EXPECT_TRUE(reward->visible);
  // The count is taken before the tap, since the check is that one tap adds exactly one piece,
  // whatever the count was.
  const double pieces = c.condition[1][15];
  g.tap("obj_room2_render8_p3");
  EXPECT_EQ(c.condition[1][3], 3);
  EXPECT_EQ(c.condition[1][15], pieces + 1);
  EXPECT_FALSE(reward->visible);
  int held = 0;
  for (int id : c.cell_index[0]) held += id == kHoopsRewardItem;
  EXPECT_EQ(held, 1);
  // The second tap goes to the same spot by coordinates, where the reward is now invisible. The
  // item must still be in the row once, not twice.
  g.tap(reward->x, reward->y);
  held = 0;
  for (int id : c.cell_index[0]) held += id == kHoopsRewardItem;
  EXPECT_EQ(held, 1);
}

// Each case: releases on pegs from the start; the pegs and selection after.
TEST(Hoops, ReleasesFollowTheRules) {
  // sel_peg and sel_level mirror buffer_type and buffer_id. A release on an empty peg leaves the
  // peg number with level -1, while a cleared selection is -1 in both. Level 3 is the top place of
  // a full peg, counted from 0.
  struct Case {
    const char* what;
    std::vector<int> taps;
    Peg p0, p1, p2;
    int sel_peg, sel_level;
  };
  const std::vector<Case> cases = {
      {"an empty peg selects nothing", {1}, {4, 3, 2, 1}, {}, {}, 1, -1},
      {"and the next release only clears", {1, 0}, {4, 3, 2, 1}, {}, {}, -1, -1},
      {"the top hoop of the full start peg stays selected", {0, 0}, {4, 3, 2, 1}, {}, {}, 0, 3},
      {"a hoop onto an empty peg", {0, 1}, {4, 3, 2, 0}, {1, 0, 0, 0}, {}, -1, -1},
      {"back onto its own peg clears", {0, 1, 1, 1}, {4, 3, 2, 0}, {1, 0, 0, 0}, {}, -1, -1},
      {"onto a smaller hoop clears and moves nothing", {0, 1, 0, 1}, {4, 3, 2, 0}, {1, 0, 0, 0}, {}, -1, -1},
      {"onto a larger hoop", {0, 1, 0, 2, 1, 2}, {4, 3, 0, 0}, {}, {2, 1, 0, 0}, -1, -1},
  };
  Game g(quick());
  CTR().condition[1][3] = 1;
  for (const Case& k : cases) {
    // The cases share one game, so entering the room again is what puts all four hoops back on peg
    // 0 before the next taps.
    go(g, "rm_ch2_17");
    for (int p : k.taps) tap_peg(g, p);
    obj_room2_render8_p1* t = tower(g);
    EXPECT_EQ(t->chunk[0], k.p0) << k.what;
    EXPECT_EQ(t->chunk[1], k.p1) << k.what;
    EXPECT_EQ(t->chunk[2], k.p2) << k.what;
    EXPECT_EQ(t->buffer_type, k.sel_peg) << k.what;
    EXPECT_EQ(t->buffer_id, k.sel_level) << k.what;
  }
}

TEST(Hoops, TheMiddlePegSolvesNothingAndLeavingStartsAfresh) {
  Game g(quick());
  ctr& c = CTR();
  c.condition[1][3] = 1;
  go(g, "rm_ch2_17");
  std::vector<std::string> to_middle;
  for (std::string m : kSolution) {
    // Swapping 1 and 2 in the solution keeps every move legal but builds the stack on the middle
    // peg: "0>1" becomes "0>2" and "1>2" becomes "2>1".
    for (char& ch : m) ch = ch == '1' ? '2' : ch == '2' ? '1' : ch;
    to_middle.push_back(m);
  }
  play(g, to_middle);
  EXPECT_EQ(tower(g)->chunk[1], (Peg{4, 3, 2, 1}));
  // A few extra frames give a wrongly detected solution time to show itself as a changed condition
  // or room.
  g.frames(5);
  EXPECT_EQ(c.condition[1][3], 1);
  EXPECT_EQ(g.room(), "rm_ch2_17");
  go(g, "rm_ch2_16");
  go(g, "rm_ch2_17");
  EXPECT_EQ(tower(g)->chunk[0], (Peg{4, 3, 2, 1}));
  EXPECT_EQ(c.puzzle_state[4], 1);
}

TEST(Hoops, PegsTakeNoTapsUnderAnOverlay) {
  Game g(quick());
  CTR().condition[1][3] = 1;
  go(g, "rm_ch2_17");
  // With the clickable layer raised, the release must not reach the peg, so the selection stays at
  // its cleared value of -1.
  CTR().clickable_layer = 10;
  tap_peg(g, 0);
  EXPECT_EQ(tower(g)->buffer_type, -1);
}

TEST(Hoops, RewardWaitsInTheBoxWhileTheRowIsFull) {
  Game g(quick());
  ctr& c = CTR();
  c.condition[1][3] = 2;
  go(g, "rm_ch2_16");
  // All eight cells get a nonzero id, the knife and then 21 to 27. With no free cell the tap must
  // change nothing: the state stays 2, the piece is not counted and the reward remains visible.
  for (int k = 0; k < 8; ++k) c.cell_index[0][k] = k == 0 ? kKnifeItem : 20 + k;
  g.tap("obj_room2_render8_p3");
  EXPECT_EQ(c.condition[1][3], 2);
  EXPECT_EQ(c.condition[1][15], 0);
  EXPECT_TRUE(g.find("obj_room2_render8_p3")->visible);
  c.cell_index[0][7] = 0;
  g.tap("obj_room2_render8_p3");
  EXPECT_EQ(c.condition[1][3], 3);
  EXPECT_EQ(c.cell_index[0][7], kHoopsRewardItem);
}

TEST(Hoops, PegsAndRewardStandApartClearOfArrowsAndHud) {
  Game g(quick());
  for (const char* room : {"rm_ch2_17", "rm_ch2_16"}) {
    CTR().condition[1][3] = 2;
    go(g, room);
    std::vector<Instance*> mine = g.e().instances_of("obj_room2_render8_p2");
    for (Instance* r : g.e().instances_of("obj_room2_render8_p3")) mine.push_back(r);
    // Without this check a room with neither pegs nor reward would pass the overlap loops without
    // comparing anything.
    ASSERT_FALSE(mine.empty()) << room;
    std::vector<Instance*> others = g.e().instances_of("obj_goto2");
    for (Instance* hud : g.e().instances_of("unit_UI")) others.push_back(hud);
    for (size_t i = 0; i < mine.size(); ++i) {
      // Starting at i + 1 compares each pair once and keeps a box from being tested against
      // itself.
      for (size_t j = i + 1; j < mine.size(); ++j)
        EXPECT_FALSE(overlap(mine[i]->bbox(), mine[j]->bbox())) << room;
      for (Instance* o : others)
        EXPECT_FALSE(overlap(mine[i]->bbox(), o->bbox())) << room << " " << o->object_name();
    }
  }
  // The pegs stand on the picture's pegs; the reward inside the opened box.
  go(g, "rm_ch2_17");
  // Peg p stands at 600 + 200 * p, which gives 600, 800 and 1000.
  for (int p = 0; p < 3; ++p) EXPECT_EQ(peg(g, p)->x, 600 + 200 * p);
  EXPECT_EQ(tower(g)->x, 600);
  go(g, "rm_ch2_16");
  const Instance::Box r = g.find("obj_room2_render8_p3")->bbox();
  EXPECT_TRUE(r.left >= 820 && r.right <= 1070 && r.top >= 400 && r.bottom <= 650);
}

}  // namespace
