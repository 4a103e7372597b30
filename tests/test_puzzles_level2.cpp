// Level 2's puzzles played headless: the pipes board, forcing the lift door
// and picking a lock (on the sewer lock, and as level 3 plays it).
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/travel.h"
#include "platform/analytics.h"
#include "platform/script.h"
#include "platform/sound.h"
#include "puzzles/door_force/door_force.h"
#include "puzzles/lockpick/lockpick.h"
#include "puzzles/pipes/pipes.h"
#include "tests/harness.h"
#include "tests/play.h"
#include "tests/play_level2.h"
#include "ui/items.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

// Turns drawing off; these tests read only game state, sounds and save text, so no picture is
// needed.
Boot quick() {
  Boot b;
  b.draw = false;
  return b;
}

// Into a level-2 room with the run standing at that point of the level.
void go(Game& g, const std::string& room) {
  // FAIL() returns from this helper only, not from the test that called it. The failure is
  // recorded and the caller runs on, which is why callers that need an object from the room assert
  // that it was found before using it.
  try {
    ondplay::enter_room(g, room);
  } catch (const ondplay::Stuck& s) {
    FAIL() << s.what;
  }
}

int count_sent(const std::string& name) {
  int n = 0;
  // A matching name adds true as 1 and any other adds 0. The whole log is counted, so a test that
  // wants only its own events has to clear it first.
  for (const auto& [event, params] : analytics::sent()) n += event == name;
  return n;
}

std::vector<int> answer() { return pipe_board().answer; }

}  // namespace

// ---------------------------------------------------------------- pipes

TEST(Pipes, TheAnswerJoinsBothEndsAndTheDrowningStartIsOneTapShort) {
  const PipeBoard& b = pipe_board();
  ASSERT_EQ(b.tiles.size(), 39u);
  EXPECT_TRUE(b.joined(b.answer));
  const std::vector<int> near = b.near_solved();
  EXPECT_FALSE(b.joined(near));
  int differ = 0;
  // Counts differing tiles by position, so the board must differ from the answer in exactly one
  // place, whichever tile that is. The check on tile 24 then pins down the place.
  for (size_t i = 0; i < near.size(); ++i) differ += near[i] != b.answer[i];
  EXPECT_EQ(differ, 1);
  // A kind has as many orientations as it has frames, and a tap steps to the next one modulo that
  // number. With four frames, an answer of 0 is one tap away from 3.
  const int n = static_cast<int>(pipe_kind(b.tiles[24].kind)->frames.size());
  EXPECT_EQ((near[24] + 1) % n, b.answer[24]) << "one tap on tile 24 solves it";
  // Any other single tile turned off its answer leaks.
  for (int i = 0; i < 39; ++i) {
    const int k = static_cast<int>(pipe_kind(b.tiles[i].kind)->frames.size());
    // A kind with fewer than two frames has no other orientation to try. Tiles of kind "t" are
    // skipped too, so the loop claims nothing about turning them.
    if (k < 2 || (b.tiles[i].kind == "t")) continue;
    std::vector<int> a = b.answer;
    a[i] = (a[i] + 1) % k;
    EXPECT_FALSE(b.joined(a)) << "tile " << i;
  }
}

TEST(Pipes, AnUnusableBoardIsLeftOutRatherThanTrappingThePlayer) {
  const std::string dir = ondtest::temp_dir("pipes-table");
  // In every case the loader must hand back a board with no tiles. A "u" tile has orientations 0
  // to 3, so an answer of 4 is one past the end. A null text means that no file is written at all.
  struct Case {
    const char* name;
    const char* text;
  } cases[] = {
      {"no file", nullptr},
      {"not json", "{ pipes"},
      {"answer too short", R"({"pipes": {"tiles": [["t", 1, 1], ["u", 2, 1]], "answer": [0]}})"},
      {"unknown kind", R"({"pipes": {"tiles": [["q", 1, 1]], "answer": [0]}})"},
      {"off the board", R"({"pipes": {"tiles": [["t", 12, 1]], "answer": [0]}})"},
      {"no such orientation", R"({"pipes": {"tiles": [["u", 1, 1]], "answer": [4]}})"},
      {"one short cannot turn", R"({"pipes": {"tiles": [["s", 1, 1]], "answer": [0], "one_short": 0}})"},
  };
  for (const Case& c : cases) {
    const std::string path = dir + "/p.json";
    // The cases share one path, so the previous file goes first; otherwise a case without text
    // could load what an earlier one left.
    std::filesystem::remove(path);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // loader opens the file.
    if (c.text) std::ofstream(path) << c.text;
    EXPECT_TRUE(load_pipe_board(path).tiles.empty()) << c.name;
  }
  // The one good table, as a counterpart to the rejected ones. one_short is an index into tiles:
  // tile 1 has answer 3, so the nearly solved board holds 2 there, and tile 0 keeps its answer 1.
  std::ofstream(dir + "/p.json") << R"({"pipes": {"tiles": [["t", 1, 1], ["u", 2, 1]], "answer": [1, 3], "one_short": 1}})";
  const PipeBoard b = load_pipe_board(dir + "/p.json");
  ASSERT_EQ(b.tiles.size(), 2u);
  EXPECT_EQ(b.near_solved(), (std::vector<int>{1, 2}));
  std::filesystem::remove_all(dir);
}

TEST(Pipes, TapsTurnTilesAndKeepTheCountFixedPiecesOnlySound) {
  Game g(quick());
  go(g, "rm_ch3_8");
  auto* p = g.e().find<vodoprovod_controller>();
  ASSERT_NE(p, nullptr);
  ASSERT_EQ(p->angles.size(), 39u);
  // The starting angles are random, so the expected count is worked out from angles and r rather
  // than written as a fixed number.
  int right = 0;
  for (int i = 0; i < 39; ++i) right += p->angles[i] == p->r[i];
  EXPECT_EQ(p->SOBRANO, right) << "the random start is counted";
  // Tile 0 (u) goes round its four orientations.
  const int start = p->angles[0];
  // The fourth tap brings the tile back to where it began: from 3 it goes 0, 1, 2, 3. The count is
  // checked after each tap because it must go down when a tile leaves its right angle as well as
  // up when it reaches it.
  for (int k = 1; k <= 4; ++k) {
    g.tap(p->tile_x(0), p->tile_y(0));
    EXPECT_EQ(p->angles[0], (start + k) % 4);
    right = 0;
    for (int i = 0; i < 39; ++i) right += p->angles[i] == p->r[i];
    EXPECT_EQ(p->SOBRANO, right);
  }
  // Tile 2 (r1) stays, but turns with a sound.
  g.tap(p->tile_x(2), p->tile_y(2));
  EXPECT_EQ(p->angles[2], 0);
  bool sound = false;
  for (const auto& v : audio::playing()) sound = sound || v.sound == 56 || v.sound == 6;
  EXPECT_TRUE(sound);
  // Between tiles nothing turns.
  const std::vector<int> before = p->angles;
  // The whole vector is compared, so a neighbouring tile turning by mistake would fail here as
  // well.
  g.tap(p->tile_x(16) - 80, p->tile_y(16));
  EXPECT_EQ(p->angles, before);
}

TEST(Pipes, NoTileTurnsUnderAnOverlayOrAFade) {
  Game g(quick());
  go(g, "rm_ch3_8");
  auto* p = g.e().find<vodoprovod_controller>();
  ASSERT_NE(p, nullptr);
  // Each case brings its own undo. close must take away everything open put up, or the next case
  // would be blocked by the previous overlay and prove nothing.
  struct Case {
    const char* what;
    std::function<void()> open, close;
  } cases[] = {
      {"a message", [] { create_asker(113); }, [&] { g.e().with<obj_Asker>([](obj_Asker& a) { a.remove_now(); }); CTR().clickable_layer = 0; }},
      {"the inventory window", [] { CTR().clickable_layer = 1; }, [] { CTR().clickable_layer = 0; }},
      {"a room fade", [&] { g.e().create<obj_smoothTravel>(0, 0, -20000, {{"travel_room", 1}}); },
       [&] { g.e().with<obj_smoothTravel>([&](obj_smoothTravel& t) { g.e().instance_destroy(&t); }); }},
  };
  for (const Case& c : cases) {
    c.open();
    // Taken after the overlay opens, so that only the tap can account for a difference.
    const std::vector<int> before = p->angles;
    // The release of a tap lands on tile 0 with the overlay there.
    g.tap(p->tile_x(0), p->tile_y(0));
    EXPECT_EQ(p->angles, before) << c.what;
    c.close();
    g.frames(2);
  }
}

TEST(Pipes, SolvedBoardWaitsItsHundredFramesThenStartsTheSewer) {
  Game g(quick());
  // Must be set before the room is entered: the board picks its starting angles on entry, and with
  // this flag it starts from near_solved() instead of at random.
  CTR().condition[2][13] = 1;  // drowned once
  go(g, "rm_ch3_8");
  auto* p = g.e().find<vodoprovod_controller>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->angles, pipe_board().near_solved());
  // One of the 39 tiles is off its answer, leaving 38 right.
  EXPECT_EQ(p->SOBRANO, 38);
  // A value the win does not leave behind, so the 40 checked below must have been written by the
  // win itself.
  CTR().r3_2timer = -1;
  g.tap(p->tile_x(24), p->tile_y(24));
  EXPECT_EQ(p->SOBRANO, 39);
  EXPECT_EQ(g.room(), "rm_ch3_8") << "not before frame 100";
  ASSERT_TRUE(g.run_until([&] { return g.e().exists<obj_smoothTravel>(); }, 100));
  // The count reaches 39 early, yet the travel object may not appear before the room's frame 100.
  EXPECT_GE(g.e().frame_count(), 100);
  EXPECT_EQ(CTR().condition[2][13], 0);
  EXPECT_EQ(CTR().r3_2timer, 40);
  g.settle(60);
  EXPECT_EQ(g.room(), "rm_ch3_9");
}

TEST(Pipes, EachStartOfHintModeSweepsAgainAndTheExitLeadsToTheEntrance) {
  Game g(quick());
  go(g, "rm_ch3_8");
  auto* p = g.e().find<vodoprovod_controller>();
  ASSERT_NE(p, nullptr);
  ctr& c = CTR();
  c.open_eyes = 1;
  g.frames(1);
  // The sweep counter drops by one a frame, and the starting frame already counts: 899 here, 889
  // after the next ten frames, 884 after five more.
  EXPECT_EQ(p->help, 899);
  g.frames(10);
  const double centre = p->help_center;
  // The band starts at -800 and moves 8 a frame. Eleven frames have passed, one and then ten,
  // which gives -712.
  EXPECT_EQ(centre, -800 + 11 * 8);
  c.open_eyes = 0;
  g.frames(5);
  EXPECT_EQ(p->help, 884) << "switching off lets the sweep run on";
  // It is the change from 0 to 1 that restarts the counter. The band's position is not reset with
  // it, so the centre keeps growing.
  c.open_eyes = 1;
  g.frames(1);
  EXPECT_EQ(p->help, 899) << "a new sweep";
  EXPECT_GT(p->help_center, centre) << "from where the band stood";
  c.open_eyes = 0;
  // The exit button, top left.
  g.tap(60, 60);
  EXPECT_TRUE(g.run_until([&] { return g.room() == "rm_ch3_5"; }, 60));
}

// ---------------------------------------------------------------- door

TEST(DoorForcing, OnlyAMarkerStrictlyNearerThan55PixelsForcesTheDoor) {
  // The limit itself is a miss: 100 and 46 are 54 apart and count, 100 and 45 are 55 apart and do
  // not. The last row has the markers at opposite ends, 380 apart, so the distance does not wrap
  // round.
  struct Case {
    double red, blue;
    bool near;
  } cases[] = {{0, 0, true}, {100, 46, true}, {100, 45, false}, {-190, -135.5, true},
               {-190, -135, false}, {190, -190, false}};
  for (const Case& c : cases)
    EXPECT_EQ(obj_minigame_opendoor::near_target(c.red, c.blue), c.near) << c.red << " " << c.blue;
  // A sine of t / 250 is at its top at this argument, about 392.7, so the check fixes the furthest
  // swing at 190.
  EXPECT_NEAR(obj_minigame_opendoor::swing(250 * M_PI / 2), 190, 1e-9);
}

TEST(DoorForcing, TwoMissesCloseTheGameTheKnifeBreaksAndAHitOpensTheDoorOnFile) {
  Game g(quick());
  ctr& c = CTR();
  // The door's state and the rebar, item 38, are put in place before the room is entered, so the
  // room is built from them.
  c.condition[2][2] = 4;
  c.condition[2][4] = 2;
  c.condition[2][7] = 1;
  item_add(38, 0, 299, 0);
  go(g, "rm_ch3_2_2");
  // The knife snaps.
  ondplay::hold(g, 8);
  ondplay::tap(g, "obj_room3_INSTtrigger3");
  EXPECT_FALSE(ondplay::has_item(8));
  ASSERT_TRUE(ondplay::remark_open(g));
  ondplay::close_remark(g);
  // Two misses.
  ondplay::hold(g, 38);
  ondplay::tap(g, "obj_room3_INSTtrigger3");
  auto* d = g.e().find<obj_minigame_opendoor>();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(c.clickable_layer, 10);
  EXPECT_TRUE(ondplay::has_item(38)) << "the rebar stays";
  // Starting the game empties the hand but not the inventory, so the rebar must be picked up again
  // before the second try.
  EXPECT_EQ(c.choosed_follow_cell, -1);
  for (int miss = 0; miss < 2; ++miss) {
    // A gap over 120 is well beyond the 55 that counts as a hit, so the tap stays a miss even if
    // the markers move a little before it is handled.
    ASSERT_TRUE(g.run_until([&] { return std::fabs(d->red_point - d->blue_point) > 120; }, 200));
    g.tap(800, 880);
    EXPECT_EQ(d->pressed, 1) << "miss " << miss;
    const double frozen = d->blue_point;
    g.frames(20);
    EXPECT_EQ(d->blue_point, frozen);
    g.tap(800, 880);  // a press during the freeze does not lengthen it
    // The first miss ends with pressed back at 0 and play going on; the second sets death instead.
    // The wait accepts either, so one loop body serves both.
    ASSERT_TRUE(g.run_until([&] { return d->pressed == 0 || d->death == 1; }, 60));
  }
  // The game object goes away within these frames, so d must not be used from here on.
  g.frames(2);
  EXPECT_FALSE(g.e().exists<obj_minigame_opendoor>());
  EXPECT_EQ(c.clickable_layer, 0);
  EXPECT_EQ(c.condition[2][5], 0);
  // A new game, a hit.
  ondplay::hold(g, 38);
  ondplay::tap(g, "obj_room3_INSTtrigger3");
  try {
    ondplay::force_door(g);
  } catch (const ondplay::Stuck& s) {
    FAIL() << s.what;
  }
  g.frames(1);
  EXPECT_EQ(c.condition[2][5], 1);
  EXPECT_EQ(c.condition[2][8], 1);
  const std::string run = g.read_save("savedata.ini");
  // The search text stops after the 1 without a closing quote, so a value written with decimals
  // matches too.
  EXPECT_NE(run.find("condition[2,5]=\"1"), std::string::npos) << "saved at once: " << run;
  EXPECT_EQ(c.clickable_layer, 10) << "until the leaves have opened";
  ASSERT_TRUE(g.run_until([&] { return g.room() == "rm_ch3_7"; }, 200));
  EXPECT_EQ(c.clickable_layer, 0);
  // Back at the door: it stands open and a tap goes through.
  go(g, "rm_ch3_2_2");
  // Thirty frames give an already open door time to start a travel of its own, which it must not
  // do.
  g.frames(30);
  EXPECT_EQ(g.room(), "rm_ch3_2_2") << "no travel by itself";
  EXPECT_EQ(g.field("obj_room3_renderAnimation1", "checked"), 3);
  ondplay::tap(g, "obj_room3_INSTtrigger3");
  g.settle(60);
  EXPECT_EQ(g.room(), "rm_ch3_7");
}

// ---------------------------------------------------------------- lock

namespace {

zamok_controller* lock_room(Game& g) {
  // Set before entering, so the room is built with it. If entry fails the result may be null, and
  // each caller asserts on it first.
  CTR().condition[2][10] = 1;
  go(g, "rm_ch3_11");
  return g.e().find<zamok_controller>();
}

}  // namespace

TEST(LockPicking, HoldingOnlyPushesWhileTheLockOwnsInput) {
  Game g(quick());
  zamok_controller* z = lock_room(g);
  ASSERT_NE(z, nullptr);
  for (int layer : {1, 10, 48}) {
    CTR().clickable_layer = layer;
    // Read afresh for each layer. A larger pup_y is further pushed, so the check below allows the
    // pin to stay or sink but not to advance.
    const double y = z->pup_y[4];
    g.e().pointer_down(800, 700);
    g.frames(10);
    g.e().pointer_up(800, 700);
    g.frames(1);
    EXPECT_LE(z->pup_y[4], y + 1e-9) << "layer " << layer;
    EXPECT_EQ(z->N, 4);
  }
  // The same press with the layer free moves the pin more than 5 in 5 frames, which shows that the
  // layer alone held it back above.
  CTR().clickable_layer = 0;
  const double y = z->pup_y[4];
  g.e().pointer_down(800, 700);
  g.frames(5);
  EXPECT_GT(z->pup_y[4], y + 5);
  g.e().pointer_up(800, 700);
  g.frames(1);
}

TEST(LockPicking, PushedPastItsSetPointThePinDropsAndALateReleaseDoesNotCount) {
  Game g(quick());
  zamok_controller* z = lock_room(g);
  ASSERT_NE(z, nullptr);
  // The pointer stays down right through the set point. The pin then falls back to pup_fy and
  // pause begins; the release comes during that pause, and N must still be 4.
  g.e().pointer_down(800, 700);
  ASSERT_TRUE(g.run_until([&] { return z->pause == 1; }, 400));
  EXPECT_EQ(z->pup_y[4], z->pup_fy[4]) << "back at rest";
  EXPECT_EQ(z->N, 4);
  g.e().pointer_up(800, 700);
  // The next press waits for the pause to end, so that it works the pin.
  ASSERT_TRUE(g.run_until([&] { return z->pause == 0; }, 200));
  // Let go well above the set point: the pin springs back and stays pin 4.
  g.e().pointer_down(800, 700);
  g.frames(4);
  // Confirms the setup: the pin is more than 4 short of its set point, outside the two pixels
  // within which a release would set it.
  ASSERT_GT(z->pup_sy[4] - z->pup_y[4], 4);
  g.e().pointer_up(800, 700);
  g.frames(20);
  EXPECT_EQ(z->N, 4);
  EXPECT_LE(z->pup_y[4], z->pup_fy[4] + 1);
  // Let go within two pixels: pin 4 is set and stays where it was released.
  g.e().pointer_down(800, 700);
  // Pins are worked from index 4 downwards, so setting this one moves N to 3.
  ASSERT_TRUE(g.run_until([&] { return std::fabs(z->pup_y[4] - z->pup_sy[4]) <= 2; }, 400));
  const double at = z->pup_y[4];
  g.e().pointer_up(800, 700);
  g.frames(1);
  EXPECT_EQ(z->N, 3);
  g.frames(30);
  EXPECT_NEAR(z->pup_y[4], at, 3);
}

TEST(LockPicking, TheSewerLockEndsTheLevelOnceAfterItsMessage) {
  Game g(quick());
  zamok_controller* z = lock_room(g);
  ASSERT_NE(z, nullptr);
  // Drops events logged on the way here, so the counts below cover this win only.
  analytics::clear();
  ctr& c = CTR();
  c.metric_send = 1;
  try {
    ondplay::pick_lock(g);
  } catch (const ondplay::Stuck& s) {
    FAIL() << s.what;
  }
  EXPECT_EQ(c.condition[2][11], 1) << "open from the win";
  // The message must stay away for these 20 frames and then come within 40 more. The flag is 1
  // from the win and 2 while the message is open.
  g.frames(20);
  EXPECT_FALSE(ondplay::remark_open(g)) << "the picklock fades first";
  ASSERT_TRUE(g.run_until([&] { return ondplay::remark_open(g); }, 40));
  // While the message is open the flag holds and nothing ends yet.
  for (int k = 0; k < 30; ++k) {
    g.frames(1);
    ASSERT_EQ(c.condition[2][11], 2);
  }
  EXPECT_EQ(count_sent("Level_Passed"), 0);
  ondplay::close_remark(g);
  ASSERT_TRUE(g.run_until([&] { return g.room() == "rm_StoryPage"; }, 200));
  // Extra frames on the story page give a second ending the chance to show. Either event name may
  // be sent, so the two counts are added and must come to exactly one.
  g.frames(10);
  EXPECT_EQ(count_sent("Level_Passed") + count_sent("Level_Passed_Again"), 1);
  EXPECT_EQ(c.passLevel[0][2], 1);
  EXPECT_EQ(c.openLevel[0][3], 1);
  EXPECT_EQ(c.currentLevel, 3);
  EXPECT_EQ(c.currentGlava, -1);
  const std::string run = g.read_save("savedata.ini");
  EXPECT_NE(run.find("savedLevel=\"empty\""), std::string::npos) << run;
}

TEST(LockPicking, InLevel3TheOpenPassageIsOnFileBeforeTheSave) {
  Game g(quick());
  ctr& c = CTR();
  // These fields and the layer must stand before the lock is created, because it takes its level
  // and input layer from them. Layer 48 blocks the sewer lock in the test above, but here it is
  // the very layer this lock answers to.
  c.Show_PP = 3;
  c.currentGlava = -1;
  c.currentLevel = 3;
  g.e().room_goto("rm_ch1_location4");
  g.frames(2);
  c.clickable_layer = 48;
  // Made the way level 3's walk region makes it, with no fields given.
  auto* z = static_cast<zamok_controller*>(g.e().instance_create(800, 450, -100, "zamok_controller"));
  ASSERT_NE(z, nullptr);
  EXPECT_EQ(z->level, 3);
  EXPECT_EQ(z->input_layer, 48);
  try {
    ondplay::pick_lock(g);
  } catch (const ondplay::Stuck& s) {
    FAIL() << s.what;
  }
  ASSERT_TRUE(g.run_until([&] { return !z->alive() || !g.e().exists<zamok_controller>(); }, 80));
  EXPECT_EQ(c.condition[4][19], 1);
  EXPECT_EQ(c.condition[2][11], 0) << "level 2's lock is not touched";
  // Had the save been written before the condition was set, the file would still hold the old
  // value although the check in memory passes.
  const std::string run = g.read_save("savedata.ini");
  EXPECT_NE(run.find("condition[4,19]=\"1"), std::string::npos) << run;
}

// ---------------------------------------------------------------- dump

TEST(Level2Dump, TheDumpShowsTheBoardAndTheLockAsThePlayerSeesThem) {
  Game g(quick());
  // Takes a new dump on each call, so the result shows the state at that moment. It returns a copy
  // of the first instance with that object name, or a null value if there is none; contains() is
  // false on null, so asserting on "fields" catches a missing instance too.
  auto entry = [&](const std::string& object) {
    const nlohmann::json d = dump_state(g.e());
    for (const nlohmann::json& i : d["instances"])
      if (i["object"] == object) return i;
    return nlohmann::json();
  };
  go(g, "rm_ch3_8");
  auto* p = g.e().find<vodoprovod_controller>();
  ASSERT_NE(p, nullptr);
  // A turn is made first, so the dump has to show the board as played and not just as it was set
  // up.
  g.tap(p->tile_x(0), p->tile_y(0));
  nlohmann::json board = entry("vodoprovod_controller");
  ASSERT_TRUE(board.contains("fields")) << board.dump();
  EXPECT_EQ(board["fields"]["angles"].get<std::vector<int>>(), p->angles);
  EXPECT_EQ(board["fields"]["SOBRANO"], p->SOBRANO);
  EXPECT_EQ(board["x"], 237);
  EXPECT_FALSE(entry("ctr").contains("fields")) << "the controller's fields stand once";
  go(g, "rm_ch3_11");
  auto* z = g.e().find<zamok_controller>();
  ASSERT_NE(z, nullptr);
  nlohmann::json lock = entry("zamok_controller");
  ASSERT_TRUE(lock.contains("fields"));
  EXPECT_EQ(lock["fields"]["N"], 4);
  EXPECT_EQ(lock["fields"]["pup_y"].size(), 5u);
  EXPECT_DOUBLE_EQ(lock["fields"]["pup_sy"][2].get<double>(), z->pup_sy[2]);
}
