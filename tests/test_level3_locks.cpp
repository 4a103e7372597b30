// Level 3's safe dial and chest ring lock, turned and dragged by the pointer
// as a player does.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/ctr.h"
#include "platform/draw.h"
#include "platform/sound.h"
#include "puzzles/dial_lock/dial_lock.h"
#include "puzzles/ring_lock/ring_lock.h"
#include "scenes/level3/story.h"
#include "scenes/level3/travel_effect.h"
#include "tests/harness.h"
#include "tests/playthrough.h"
#include "tests/play.h"
#include "tests/play_level3.h"
#include "ui/pickups.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {


using ondtest::undrawn;

void enter(Game& g, int plane) {
  ondplay::enter_level3(g, plane);
  ASSERT_EQ(g.room(), "rm_ch1_location4");
}

// The tests use slot 8 for the plate, 10 for the opened ring lock and 11 for the opened safe.
double flag(int slot) { return l3(CTR(), slot); }

// The dial opened from the safe's tap spot on plane 15.
o_code* open_dial(Game& g, bool plate) {
  enter(g, 15);
  // Set before the tap, so the dial opens with the plate already in or out of place.
  l3_set(CTR(), 8, plate ? 1 : 0);
  obj_level_triggers* safe = nullptr;
  g.e().with<obj_level_triggers>([&](obj_level_triggers& t) {
    if (t.current_layer == 15 && t.trigger_index == 0) safe = &t;
  });
  // Null here, or from find below when no dial came up, is left for the calling test to assert on.
  if (!safe) return nullptr;
  g.tap(safe->x, safe->y);
  g.frames(2);
  return g.e().find<o_code>();
}

using Turner = ondplay::DialTurner;

TEST(DialLock, TheFiveNumbersEachFromItsSideOpenTheSafeAndPutTheKeyIn) {
  Game g(undrawn());
  o_code* d = open_dial(g, true);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(CTR().clickable_layer, kLockLayer);
  Turner t{g, *d};
  const DialAnswer& a = dial_answer();
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k);
    // Copied before the turn, because codePart changes during it and the turn stops on that
    // change.
    const int part = d->codePart;
    // A side above 0 means turning right. The fifth number is recognised by slot 11 or by the dial
    // going away, which is why codePart is compared only for the first four.
    ASSERT_TRUE(t.turn(a.side[static_cast<size_t>(k)] > 0,
                       [&] { return !g.e().exists<o_code>() || d->codePart != part || flag(11) != 0; }));
    if (k < 4) {
      EXPECT_EQ(d->codePart, k + 1);
      EXPECT_EQ(d->curNum, a.number[static_cast<size_t>(k)]);
    }
  }
  EXPECT_EQ(flag(11), 1);
  g.frames(1);
  bool key = false;
  g.e().with<obj_inventory_item>([&](obj_inventory_item& i) {
    key = key || (i.data_index == 6 && i.layer == "Plane_15" && i.x == 763 && i.y == 547);
  });
  EXPECT_TRUE(key) << "the rusted key lies in the safe";
  // The pattern has no closing quote, so the value matches however its decimals are written.
  EXPECT_NE(g.read_save("savedata.ini").find("condition[4,11]=\"1"), std::string::npos)
      << "the open safe is kept at once";
  // The veil waits while the button is held, then the dial goes.
  g.frames(40);
  // The safe is open and saved by now, yet the dial must outlast 40 frames because the button is
  // still down.
  EXPECT_TRUE(g.e().exists<o_code>());
  t.release();
  ASSERT_TRUE(g.run_until([&] { return !g.e().exists<o_code>(); }, 120));
  EXPECT_EQ(CTR().clickable_layer, 0);
}

TEST(DialLock, AWrongSideResetsWithThePlateAndOnlyRecountsWithout) {
  for (bool plate : {true, false}) {
    SCOPED_TRACE(plate ? "with the plate" : "without");
    Game g(undrawn());
    o_code* d = open_dial(g, plate);
    ASSERT_NE(d, nullptr);
    Turner t{g, *d};
    // 12 reached turning left: from 11, the wrong side.
    ASSERT_TRUE(t.turn(false, [&] { return d->curNum == 11; }));
    // Stops at the first change away from 11, whatever it leads to: 0 with the plate, 12 without.
    ASSERT_TRUE(t.turn(false, [&] { return d->curNum != 11; }));
    EXPECT_EQ(d->codePart, 0);
    if (plate) {
      EXPECT_TRUE(audio::is_playing(58));
      EXPECT_EQ(d->curNum, 0) << "turned back to 0";
      // The pointer is still down here, so the dial itself must have ended the drag.
      EXPECT_EQ(d->rotating, 0) << "the drag ends";
    } else {
      EXPECT_FALSE(audio::is_playing(58));
      EXPECT_EQ(d->curNum, 12) << "keeps its place and goes on";
      EXPECT_EQ(d->rotating, 1);
    }
  }
}

TEST(DialLock, EachMarkTicksOnceAtAPitchThatNeverFallsToNothing) {
  Game g(undrawn());
  o_code* d = open_dial(g, true);
  ASSERT_NE(d, nullptr);
  Turner t{g, *d};
  // Past the zero mark: 0, 40 then 39 turning right; each change one tick.
  int changes = 0;
  int last = d->curNum;
  t.turn(true, [&] {
    if (d->curNum != last) {
      // From 0, six marks to the right are 40, 39, 38, 37, 36 and 35, so the count covers the wrap
      // as well as plain steps.
      ++changes;
      last = d->curNum;
      EXPECT_TRUE(audio::is_playing(55));
      for (const auto& v : audio::playing())
        if (v.sound == 55) EXPECT_GE(v.pitch, 0.25);
    }
    return changes == 6;
  });
  EXPECT_EQ(changes, 6);
  // Held still: no new tick.
  for (int i = 0; i < 40; ++i) g.frames(1);
  // The 40 frames give the last tick time to run out, so silence shows that holding still starts
  // no other.
  EXPECT_FALSE(audio::is_playing(55));
}

TEST(DialLock, APressAndReleaseFarOutCloseItAndTheEyeHintsOnce) {
  Game g(undrawn());
  o_code* d = open_dial(g, false);
  ASSERT_NE(d, nullptr);
  // Out and back in: ready to close, still open.
  g.e().pointer_down(100, 450);
  // Closing takes both a press and a release far out. The press, 700 left of the centre, sets
  // closing; the release at the centre leaves the dial open.
  g.frames(1);
  g.e().pointer_up(800, 450);
  g.frames(5);
  EXPECT_TRUE(g.e().exists<o_code>());
  EXPECT_EQ(d->closing, 1);
  g.tap(1500, 450);
  ASSERT_TRUE(g.run_until([&] { return !g.e().exists<o_code>(); }, 120));
  EXPECT_EQ(CTR().clickable_layer, 0);
  // Closing the dial by hand must not count as opening the safe.
  EXPECT_EQ(flag(11), 0);

  o_code* again = open_dial(g, false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->codePart, 0) << "a reopened dial starts over";
  CTR().open_eyes = 1;
  g.frames(2);
  EXPECT_TRUE(ondplay::remark_open(g));
  ondplay::close_remarks(g);
  g.frames(5);
  EXPECT_FALSE(ondplay::remark_open(g)) << "the hint comes once";
  // Closing the remark hands input back to the lock, not to the scene behind it.
  EXPECT_EQ(CTR().clickable_layer, kLockLayer);
}

// ---------------------------------------------------------------- rings

o_lock* open_rings(Game& g) {
  // The same way in as for the dial, on plane 28, with null again left to the caller.
  enter(g, 28);
  obj_level_triggers* lock = nullptr;
  g.e().with<obj_level_triggers>([&](obj_level_triggers& t) {
    if (t.current_layer == 28 && t.trigger_index == 0) lock = &t;
  });
  if (!lock) return nullptr;
  g.tap(lock->x, lock->y);
  g.frames(2);
  return g.e().find<o_lock>();
}

using ondplay::drag_ring;

TEST(RingLock, TheRightDigitsOpenTheDrawerAndGoToItsPlane) {
  Game g(undrawn());
  o_lock* l = open_rings(g);
  ASSERT_NE(l, nullptr);
  const RingAnswer& a = ring_answer();
  EXPECT_EQ(l->num, a.start);
  // A digit takes 196 pixels of pointer travel, so 784 to the left is four steps up, ending at 6.
  drag_ring(g, *l, 0, -4 * 196);  // left raises
  EXPECT_EQ(l->num[0], 6);
  drag_ring(g, *l, 1, 2 * 196);   // right lowers
  EXPECT_EQ(l->num[1], 7);
  // Two rings are set and the third is not, so the lock must still be shut; otherwise the last
  // drag would prove nothing.
  ASSERT_EQ(l->open, 0);
  drag_ring(g, *l, 2, 2 * 196);
  EXPECT_EQ(l->num, a.target);
  EXPECT_EQ(l->open, 1);
  EXPECT_GE(flag(10), 1);
  const std::string run = g.read_save("savedata.ini");
  const size_t at = run.find("condition[4,10]=\"");
  ASSERT_NE(at, std::string::npos);
  // The text searched for is 17 characters long, so the number starts there, and stod stops at the
  // closing quote.
  EXPECT_GE(std::stod(run.substr(at + 17)), 1) << "the flag is set before the save";
  // The plane is read only after the travel effect has ended. The lock may stay longer and is
  // waited for separately.
  g.run_until([&] { return !g.e().exists<obj_travel_effect>(); }, 60);
  EXPECT_EQ(CTR().current_plane, 14);
  ASSERT_TRUE(g.run_until([&] { return !g.e().exists<o_lock>(); }, 200));
  EXPECT_EQ(CTR().clickable_layer, 0);
}

TEST(RingLock, AReleasePastAThirdStepsOnceMoreAndATapOffTheRingsDoesNothing) {
  Game g(undrawn());
  o_lock* l = open_rings(g);
  ASSERT_NE(l, nullptr);
  const int start = l->num[1];
  // 120 px of pointer move is 60 px of ring; springing back on the release
  // it still stands past a third of a cell.
  const double y = l->yRot[1];
  g.drag(l->xRot, y, l->xRot + 120, y, 12);
  // Moving right lowers the digit, and by one step only, though the ring had not gone a whole
  // cell.
  EXPECT_EQ(l->num[1], PrevNum(start));
  // A press on the lock but off the rings neither drags nor closes.
  g.tap(l->x - 150, l->y + 100);
  g.frames(3);
  EXPECT_EQ(l->closing, 0);
  EXPECT_EQ(l->rotating, 0);
  EXPECT_TRUE(g.e().exists<o_lock>());
  // Far out closes it; the digits do not stay.
  g.tap(100, 450);
  ASSERT_TRUE(g.run_until([&] { return !g.e().exists<o_lock>(); }, 120));
  EXPECT_EQ(flag(10), 0);
  o_lock* again = open_rings(g);
  ASSERT_NE(again, nullptr);
  // Unsolved digits are dropped: the reopened lock shows the starting ones, not the lowered middle
  // digit.
  EXPECT_EQ(again->num, ring_answer().start);
}

TEST(RingLock, DigitStepsWrapBothWays) {
  // Running through all ten digits takes in the wraps: from 0, PrevNum gives 9 and NextNum brings
  // it back to 0.
  for (int n = 0; n < 10; ++n) {
    EXPECT_EQ(NextNum(PrevNum(n)), n);
    EXPECT_EQ(PrevNum2(n), PrevNum(PrevNum(n)));
    EXPECT_EQ(NextNum2(n), NextNum(NextNum(n)));
  }
  EXPECT_EQ(PrevNum(0), 9);
  EXPECT_EQ(NextNum2(9), 1);
}

}  // namespace

namespace {

// Both locks drawn over their planes (screenshots to look at): the dial
// with two numbers found, the rings part-way through a drag.
TEST(Level3LockPictures, DialAndRingsAreDrawn) {
  Boot b;
  Game g(b);
  const std::string dir = ondtest::temp_dir("lock-shots");
  o_code* d = open_dial(g, true);
  ASSERT_NE(d, nullptr);
  // The fields are written directly to pose the dial, without turning it to each number.
  d->codePart = 2;
  d->curNum = 20;
  d->drawAngle = 180;
  g.frames(20);
  ASSERT_TRUE(g.screenshot(dir + "/dial.png"));
  // A point 180 above the dial's centre, at 800, 270.
  const uint32_t face = gfx::read_pixel(800, 450 - 180);
  EXPECT_NE(face, 0u) << "the dial's face is drawn";
  g.tap(100, 450);
  // The dial has to be gone before the rings are opened on their own plane.
  g.run_until([&] { return !g.e().exists<o_code>(); }, 120);
  o_lock* l = open_rings(g);
  ASSERT_NE(l, nullptr);
  l->rot[1] = 40;
  g.frames(200);
  // Set again just before the picture, because a ring that nobody holds springs back during the
  // 200 frames.
  l->rot[1] = 40;
  ASSERT_TRUE(g.screenshot(dir + "/rings.png"));
  std::printf("lock screenshots in %s\n", dir.c_str());
}

}  // namespace
