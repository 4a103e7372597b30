// The rope-and-magnet game of level 1, played headless: the magnet steered
// onto the key by taps as a player would, the restart after a wall, the exit
// and the way back to the drain room with the key.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/travel.h"
#include "platform/physics.h"
#include "puzzles/rope_magnet/rope_magnet.h"
#include "tests/harness.h"
#include "tests/level1_puzzles.h"
#include "tests/play.h"
#include "text/txt.h"
#include "ui/items.h"

using namespace ond;
using ondtest::Game;
using ondtest::level1::go;
using ondtest::level1::overlap;
using ondtest::level1::quick;
namespace ph = ond::physics;

namespace {

obj_ropemagnitgame_controller* game(Game& g) { return g.e().find<obj_ropemagnitgame_controller>(); }
obj_magnit* magnet(Game& g) { return g.e().find<obj_magnit>(); }
obj_key* key(Game& g) { return g.e().find<obj_key>(); }

int travels_to(Game& g, int room) {
  int n = 0;
  g.e().with<obj_smoothTravel>([&](obj_smoothTravel& t) { n += t.travel_room == room; });
  return n;
}

double vx(Game& g) { return ph::body_get_linear_velocity(magnet(g)->body).x; }

TEST(RopeMagnet, SteeredOntoTheKeyWithoutAWallItWinsOnceAndGoesBackWithTheKey) {
  Game g(quick());
  ctr& c = CTR();
  go(g, "rm_ch2_puzzle1");
  EXPECT_EQ(c.puzzle_state[5], 1);
  ASSERT_TRUE(ondtest::level1::steer_rope_onto_key(g)) << "a wall came before the key";
  obj_ropemagnitgame_controller* k = game(g);
  EXPECT_EQ(k->get_key, 1);
  // The rope stops and the magnet no longer swings by itself.
  const double anchor_y = g.find("obj_uzelok")->y;
  g.frames(40);
  EXPECT_NEAR(g.find("obj_uzelok")->y, anchor_y, 3);
  EXPECT_FALSE(g.e().exists<obj_Asker>());
  ASSERT_TRUE(g.run_until([&] { return g.e().exists<obj_Asker>(); }, 45));
  EXPECT_EQ(g.e().find<obj_Asker>()->myText, ask_text(kRopeWinMessage));
  EXPECT_EQ(k->get_key, 2);
  g.tap("obj_ropemagnitgame_exit");  // hidden under the message, and inert
  g.frames(30);
  EXPECT_EQ(travels_to(g, kDrainRoom), 0);
  EXPECT_EQ(c.condition[1][8], 0);  // the key comes once the message is read
  ondplay::close_remark(g);
  g.frames(1);
  EXPECT_EQ(travels_to(g, kDrainRoom), 1);
  EXPECT_EQ(c.condition[1][8], 1);
  EXPECT_EQ(c.puzzle_state[5], 2);
  EXPECT_TRUE(ondplay::has_item(kRopeKeyItem));
  g.settle();
  EXPECT_EQ(g.room(), "rm_ch2_21");
}

TEST(RopeMagnet, AWallRestartsTheRoomOnceAndLaterContactsChangeNothing) {
  Game g(quick());
  go(g, "rm_ch2_puzzle1");
  // Untouched, the magnet ends on a wall.
  ASSERT_TRUE(g.run_until([&] { return game(g)->kach_force == 0; }, 4000));
  obj_ropemagnitgame_controller* k = game(g);
  ASSERT_EQ(k->get_key, 0) << "this seed should end on a wall";
  g.frames(78);
  EXPECT_EQ(travels_to(g, room::kRopeGame), 0);
  g.frames(3);
  ASSERT_TRUE(k->decided);
  EXPECT_EQ(travels_to(g, room::kRopeGame), 1);
  // The key touched during the fade: no win, no message in the room being left.
  ph::body_set_transform(magnet(g)->body, key(g)->x, key(g)->y - 80, 0);
  g.frames(4);
  EXPECT_EQ(k->get_key, 0);
  EXPECT_FALSE(g.e().exists<obj_Asker>());
  EXPECT_EQ(travels_to(g, room::kRopeGame), 1);
  g.settle();
  EXPECT_EQ(g.room(), "rm_ch2_puzzle1");
  k = game(g);
  ASSERT_NE(k, nullptr);
  EXPECT_EQ(k->kach_force, 5);
  EXPECT_EQ(k->timer, 0);
  EXPECT_EQ(CTR().clickable_layer, 0);
  EXPECT_EQ(g.e().count<obj_rope>(), kRopeLinks);
  EXPECT_EQ(CTR().puzzle_state[5], 1);
}

TEST(RopeMagnet, AKeyJustAfterAWallStillWins) {
  Game g(quick());
  go(g, "rm_ch2_puzzle1");
  ASSERT_TRUE(g.run_until([&] { return game(g)->kach_force == 0; }, 4000));
  g.frames(30);
  ph::body_set_transform(magnet(g)->body, key(g)->x, key(g)->y - 80, 0);
  g.frames(4);
  EXPECT_EQ(game(g)->get_key, 1);
  ASSERT_TRUE(g.run_until([&] { return g.e().exists<obj_Asker>(); }, 60));
  EXPECT_EQ(travels_to(g, room::kRopeGame), 0);
}

TEST(RopeMagnet, KeyStaysBelowWhileTheRowIsFull) {
  Game g(quick());
  ctr& c = CTR();
  go(g, "rm_ch2_puzzle1");
  for (int s = 0; s < 8; ++s) c.cell_index[0][s] = 20 + s;
  ph::body_set_transform(magnet(g)->body, key(g)->x, key(g)->y - 80, 0);
  ASSERT_TRUE(g.run_until([&] { return g.e().exists<obj_Asker>(); }, 120));
  ondplay::close_remark(g);
  g.settle();
  EXPECT_EQ(g.room(), "rm_ch2_21");
  EXPECT_EQ(c.condition[1][8], 0);
  EXPECT_EQ(c.puzzle_state[5], 1);
}

TEST(RopeMagnet, TapsAndHoldsPushTheMagnetTheirWay) {
  Game g(quick());
  go(g, "rm_ch2_puzzle1");
  obj_magnit* m = magnet(g);
  auto after_swing = [&] { ASSERT_TRUE(g.run_until([&] { return m->swing_timer == 20; }, 40)); };
  after_swing();
  double v0 = vx(g);
  g.tap(1300, 450);
  EXPECT_GT(vx(g) - v0, 30) << "a tap on the right";
  after_swing();
  v0 = vx(g);
  g.tap(300, 450);
  EXPECT_LT(vx(g) - v0, -30) << "a tap on the left";
  // The tap armed holding 15 frames after its press.
  g.frames(13);
  EXPECT_EQ(m->press, 1);
  // So the next press pushes from its first frame: hold on the right.
  after_swing();
  v0 = vx(g);
  g.e().pointer_down(1300, 450);
  g.frames(8);
  EXPECT_GT(vx(g) - v0, 60);
  g.e().pointer_up(1300, 450);
  g.frames(1);
  EXPECT_EQ(m->press, 0);
}

TEST(RopeMagnet, ExitLeavesWithoutTheKeyEvenAfterTouchingIt) {
  Game g(quick());
  ctr& c = CTR();
  go(g, "rm_ch2_puzzle1");
  ph::body_set_transform(magnet(g)->body, key(g)->x, key(g)->y - 80, 0);
  g.frames(4);
  ASSERT_EQ(game(g)->get_key, 1);
  g.tap("obj_ropemagnitgame_exit");
  g.frames(10);  // the button shrinks, then the fade starts
  g.settle();
  EXPECT_EQ(g.room(), "rm_ch2_21");
  EXPECT_EQ(c.condition[1][8], 0);
  EXPECT_FALSE(ondplay::has_item(kRopeKeyItem));
}

TEST(RopeMagnet, ShaftHoldsTheKeyClearOfWallsAndButtons) {
  Game g(quick());
  go(g, "rm_ch2_puzzle1");
  EXPECT_FALSE(g.e().instance_exists("obj_back"));
  EXPECT_EQ(g.e().count<obj_block_stena>(), 3);
  const double kw = 40 * key(g)->image_xscale, kh = 18 * key(g)->image_yscale;
  const Instance::Box kb{key(g)->x - kw, key(g)->y - kh, key(g)->x + kw, key(g)->y + kh};
  g.e().with<obj_block_stena>([&](obj_block_stena& w) { EXPECT_FALSE(overlap(w.bbox(), kb)); });
  // The side buttons and the exit stand clear of the walls and of each other.
  std::vector<Instance*> ui = g.e().instances_of("obj_button_puzzle1");
  ui.push_back(g.find("obj_ropemagnitgame_exit"));
  ASSERT_EQ(ui.size(), 3u);
  for (Instance* u : ui)
    g.e().with<obj_block_stena>([&](obj_block_stena& w) {
      EXPECT_FALSE(overlap(w.bbox(), u->bbox())) << u->object_name();
    });
  // The anchor hangs at the top centre.
  EXPECT_EQ(g.find("obj_uzelok")->xstart, 800);
  EXPECT_LT(g.find("obj_uzelok")->ystart, 60);
}

}  // namespace

namespace {

// From the drain with the magnet on a rope in hand, into the shaft, onto the
// key and back: the drain then stays shut for good.
TEST(RopeMagnet, FromTheDrainAndBackByTaps) {
  Game g(quick());
  ctr& c = CTR();
  go(g, "rm_ch2_21");
  ASSERT_TRUE(item_add_woeffect(33, inv_row_small, 83, hipe_small));
  ondplay::hold(g, 33);
  g.tap("obj_room2_dialog3");
  ondplay::expect_room(g, "rm_ch2_puzzle1");
  ASSERT_TRUE(ondtest::level1::steer_rope_onto_key(g));
  ondplay::close_remark(g, 200);
  ondplay::expect_room(g, "rm_ch2_21");
  EXPECT_EQ(c.condition[1][8], 1);
  EXPECT_TRUE(ondplay::has_item(kRopeKeyItem));
  EXPECT_TRUE(ondplay::has_item(33));  // the rope is not used up
  c.clickable_layer = 0;
  ondplay::hold(g, 33);
  g.tap("obj_room2_dialog3");
  g.frames(30);
  EXPECT_EQ(g.room(), "rm_ch2_21");
}

}  // namespace
