// The puzzles at the end of level 0 and the code pads, played headless by
// taps: the valves with their paid hint, the last door and the end of the
// level, the torn-note jigsaw, the door pad and the elevator pad. Each one
// is read back from the save files right after it is solved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/travel.h"
#include "platform/analytics.h"
#include "platform/ads.h"
#include "platform/draw.h"
#include "platform/ini.h"
#include "platform/particles.h"
#include "platform/pixels.h"
#include "platform/sound.h"
#include "puzzles/code_pads/code_pads.h"
#include "puzzles/jigsaw/jigsaw.h"
#include "puzzles/last_door/last_door.h"
#include "puzzles/valves/valves.h"
#include "scenes/back.h"
#include "scenes/effects/effects.h"
#include "tests/harness.h"
#include "text/txt.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

Boot quick() {
  Boot b;
  b.draw = false;
  return b;
}

void go(Game& g, const std::string& room) {
  CTR().Show_PP = 3;
  CTR().metric_send = 1;  // as after the player agreed
  // Late in level 0 the tutorial has long been through.
  if (Instance* t = g.find("obj_teaching1")) {
    t->set_field("action", 8);
    t->set_field("tp_index", 16);
    t->set_field("tp_index2", 17);
    t->set_field("tp_index3", 7);
  }
  g.e().room_goto(room);
  g.frames(2);
  ASSERT_EQ(g.room(), room);
  CTR().clickable_layer = 0;
}

double ini_value(const std::string& file, const std::string& section, const std::string& key) {
  ini::ini_open(file);
  double v = ini::ini_read_real(section, key, -99);
  ini::ini_close();
  return v;
}

obj_Asker* asker(Game& g) { return g.e().find<obj_Asker>(); }

// Presses a button of the newest dialog and lets it act.
void answer(Game& g, int button) {
  g.frames(12);  // faded in
  obj_Asker_Button* b = nullptr;
  g.e().with<obj_Asker_Button>([&](obj_Asker_Button& x) {
    if (x.type == button) b = &x;
  });
  ASSERT_NE(b, nullptr) << "no dialog button " << button;
  g.tap(b->px, b->py);
  ASSERT_TRUE(g.run_until([&] { return !g.e().exists<obj_Asker>(); }, 40));
}

int events(const std::string& name) {
  int n = 0;
  for (const auto& [event, params] : analytics::sent()) n += event == name;
  return n;
}

// ---------------------------------------------------------------- valves

obj_room1_render7p1* valve(Game& g, int type) {
  obj_room1_render7p1* v = nullptr;
  g.e().with<obj_room1_render7p1>([&](obj_room1_render7p1& x) {
    if (x.type == type) v = &x;
  });
  EXPECT_NE(v, nullptr) << "no valve " << type;
  return v;
}

std::vector<int> valve_flips(Game& g) {
  std::vector<int> f;
  for (int t = 0; t < kValveCount; ++t) f.push_back(valve(g, t)->flip);
  return f;
}

void tap_valve(Game& g, int type) {
  obj_room1_render7p1* v = valve(g, type);
  g.tap(v->x, v->y);
}

// The valves room, drawn every frame or only the frames read.
std::unique_ptr<Game> valves_room(bool every_frame) {
  Boot b;
  b.draw_every_frame = every_frame;
  auto g = std::make_unique<Game>(b);
  go(*g, "rm_ch1_16");
  return g;
}

pixels::Image frame_shot(Game& g, const std::string& path) {
  pixels::Image img;
  EXPECT_TRUE(g.screenshot(path));
  EXPECT_TRUE(pixels::load(path, img));
  return img;
}

int open_count(const std::vector<int>& f) { return static_cast<int>(std::count(f.begin(), f.end(), 1)); }

// Whether turning the given set of valves once each closes all nine.
bool closes_all(unsigned set) {
  std::vector<int> f;
  for (int t = 0; t < kValveCount; ++t) f.push_back(valve_starts_open(t) ? 1 : 0);
  for (int t = 0; t < kValveCount; ++t) {
    if (!(set & (1u << t))) continue;
    f[t] ^= 1;
    for (int l : valve_links()[t]) f[l] ^= 1;
  }
  return open_count(f) == 0;
}

}  // namespace

TEST(Valves, EachValveTurnsItsRowOneWay) {
  struct Case {
    int tapped;
    std::vector<int> turned;  // the valves that change
  } cases[] = {{4, {4, 2}}, {2, {2, 3, 7}}, {0, {0, 2, 8}}, {6, {6, 4, 0}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tapped);
    Game g(quick());
    go(g, "rm_ch1_16");
    auto* checker = g.e().find<obj_room1_render7Checker>();
    ASSERT_NE(checker, nullptr);
    const std::vector<int> before = valve_flips(g);
    EXPECT_EQ(before, (std::vector<int>{1, 1, 0, 0, 1, 1, 1, 0, 1}));
    EXPECT_EQ(checker->switches, 6);
    tap_valve(g, c.tapped);
    const std::vector<int> after = valve_flips(g);
    for (int t = 0; t < kValveCount; ++t) {
      bool turned = std::find(c.turned.begin(), c.turned.end(), t) != c.turned.end();
      EXPECT_EQ(after[t] != before[t], turned) << "valve " << t;
    }
    EXPECT_EQ(checker->switches, open_count(after)) << "the count follows every valve";
    g.frames(30);
    for (int t = 0; t < kValveCount; ++t)
      EXPECT_NEAR(valve(g, t)->rotation, after[t] == 1 ? 90 : 0, 0.1) << "the wheel settles";
  }
}

TEST(Valves, AWheelComesToRestWithinASecond) {
  Game g(quick());
  go(g, "rm_ch1_16");
  g.settle();
  tap_valve(g, 4);  // turns 4 and 2
  const double to4 = valve(g, 4)->flip == 1 ? 90 : 0, to2 = valve(g, 2)->flip == 1 ? 90 : 0;
  int frames = 0;
  while ((valve(g, 4)->rotation != to4 || valve(g, 2)->rotation != to2) && frames < 200) {
    g.frames(1);
    ++frames;
  }
  EXPECT_LT(frames, 40) << "at rest, a wheel is no longer turned anew every frame";
}

TEST(Valves, AWheelOnItsWayIsTurnedAheadAndLooksTurnedOnTheSpot) {
  // Where every frame is drawn, each frame's turning of a wheel easing round
  // is made on another thread during the frame before. Mid-turn the room
  // looks as in a run drawing only the frame it reads, which turns the
  // wheels on the spot.
  auto mid_turn = [](bool every_frame, long& ahead) {
    std::unique_ptr<Game> room = valves_room(every_frame);
    Game& g = *room;
    g.frames(5);
    // One not made yet when drawn (a loaded machine) is turned on the spot.
    const long before = gfx::turned_ahead_used() + gfx::turned_ahead_late();
    tap_valve(g, 4);  // turns 4 and 2
    g.frames(6);
    ahead = gfx::turned_ahead_used() + gfx::turned_ahead_late() - before;
    EXPECT_GT(std::fabs(valve(g, 4)->rotation - (valve(g, 4)->flip == 1 ? 90 : 0)), 3)
        << "still on its way";
    return frame_shot(g, ondtest::temp_dir("valves-ahead") + "/mid.png");
  };
  long ahead = 0, lazy_ahead = 0;
  const pixels::Image drawn = mid_turn(true, ahead);
  const pixels::Image read = mid_turn(false, lazy_ahead);
  EXPECT_GE(ahead, 2 * 5) << "both wheels, each frame after the tap's";
  EXPECT_EQ(lazy_ahead, 0);
  ASSERT_EQ(drawn.w, read.w);
  ASSERT_EQ(drawn.h, read.h);
  int worst = 0;
  for (size_t i = 0; i < drawn.rgba.size(); ++i)
    if (i % 4 != 3) worst = std::max(worst, std::abs(int(drawn.rgba[i]) - int(read.rgba[i])));
  EXPECT_EQ(worst, 0);
}

TEST(Valves, TheRoomIsLaidWithItsHazeInOnePassAtRestAndMidTurn) {
  // The room's ground, the manifold's kept picture, and mid-turn the
  // wheels on their way and their lamps fading, wait to be laid in the
  // frame with the haze blended over them, in one pass: the room looks as
  // drawn in turn and read back under the haze.
  auto play = [](bool hold, long& at_rest, long& mid_turn) {
    std::unique_ptr<Game> room = valves_room(true);
    Game& g = *room;
    gfx::set_hold_back(hold);
    g.frames(30);
    long before = gfx::frames_laid_with_haze();
    g.frames(10);
    at_rest = gfx::frames_laid_with_haze() - before;
    std::vector<pixels::Image> shots;
    shots.push_back(frame_shot(g, ondtest::temp_dir(hold ? "valves-laid" : "valves-drawn") + "/rest.png"));
    tap_valve(g, 4);  // turns 4 and 2
    before = gfx::frames_laid_with_haze();
    g.frames(6);
    mid_turn = gfx::frames_laid_with_haze() - before;
    shots.push_back(frame_shot(g, ondtest::temp_dir(hold ? "valves-laid" : "valves-drawn") + "/turn.png"));
    gfx::set_hold_back(true);
    return shots;
  };
  long rest = 0, turn = 0, drawn_rest = 0, drawn_turn = 0;
  const std::vector<pixels::Image> laid = play(true, rest, turn), drawn = play(false, drawn_rest, drawn_turn);
  EXPECT_EQ(rest, 10) << "every frame at rest";
  EXPECT_EQ(turn, 6) << "every frame of the turn";
  EXPECT_EQ(drawn_rest + drawn_turn, 0);
  for (size_t k = 0; k < laid.size(); ++k) {
    const pixels::Image &a = laid[k], &b = drawn[k];
    ASSERT_EQ(a.rgba.size(), b.rgba.size());
    int worst = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
      if (i % 4 != 3) worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    EXPECT_EQ(worst, 0) << (k ? "mid-turn" : "at rest");
  }
}

TEST(Valves, TheManifoldKeptWithItsWheelsLooksAsDrawnPieceByPiece) {
  // The manifold and the wheels at rest are drawn once into a kept picture
  // and that is copied; a wheel turned since has the manifold laid over
  // where the picture shows it and is drawn by itself. At rest, mid-turn
  // and at rest again the room looks as drawn piece by piece, but for the
  // rounding of a level or two where the pieces overlap.
  const char* moments[] = {"at rest", "mid-turn", "at rest again"};
  long made = 0;
  auto play = [&](bool keep) {
    std::unique_ptr<Game> room = valves_room(false);
    Game& g = *room;
    const std::string dir = ondtest::temp_dir(keep ? "valves-kept" : "valves-pieces");
    g.e().find<obj_room1_render7Checker>()->keep = keep;
    g.frames(20);
    const long before = gfx::kept_made();
    std::vector<pixels::Image> shots;
    for (const char* moment : moments) {
      shots.push_back(frame_shot(g, dir + "/" + moment + ".png"));
      if (shots.size() == 1) tap_valve(g, 4);  // turns 4 and 2
      g.frames(shots.size() == 1 ? 6 : 40);
    }
    if (keep) made = gfx::kept_made() - before;
    return shots;
  };
  const std::vector<pixels::Image> kept = play(true), pieces = play(false);
  for (size_t k = 0; k < kept.size(); ++k) {
    SCOPED_TRACE(moments[k]);
    const pixels::Image &a = kept[k], &b = pieces[k];
    ASSERT_EQ(a.rgba.size(), b.rgba.size());
    int worst = 0;
    double sum = 0;
    for (size_t i = 0; i < a.rgba.size(); ++i)
      if (i % 4 != 3) {
        const int d = std::abs(int(a.rgba[i]) - int(b.rgba[i]));
        worst = std::max(worst, d);
        sum += d;
      }
    EXPECT_LE(worst, 4);
    EXPECT_LT(sum / (a.rgba.size() * 3 / 4), 0.05);
  }
  // Made once: the wheels turned since are drawn over it.
  EXPECT_EQ(made, 1);

  // Drawn every frame, it is made once the room has opened, and again to
  // take in the wheels turned only after the player has paused a while.
  std::unique_ptr<Game> room = valves_room(true);
  Game& g = *room;
  const long opened = gfx::kept_made();
  g.frames(10);
  EXPECT_EQ(gfx::kept_made(), opened + 1) << "as the room opened";
  g.frames(30);
  tap_valve(g, 4);
  g.frames(40);
  tap_valve(g, 1);  // turns 1, 3 and 8
  g.frames(40);
  EXPECT_EQ(gfx::kept_made(), opened + 1) << "while the player turns valves";
  g.frames(150);
  EXPECT_EQ(gfx::kept_made(), opened + 2) << "once the player paused";

  // Entered through the fade, as the player comes in, it is made once the
  // fade is over, not in one of its busy frames.
  room_travel(g.e().room_number("rm_ch1_15"));
  g.frames(30);
  bool shown = false;
  room_travel(g.e().room_number("rm_ch1_16"));
  for (int n = 0; n < 40 && !shown; ++n) {
    g.frames(1);
    const bool fading = g.e().exists<obj_smoothTravel>();  // as the frame was drawn
    const auto* checker = g.e().find<obj_room1_render7Checker>();
    shown = checker && checker->holds(*valve(g, 0));
    if (shown) EXPECT_FALSE(fading) << "made in a frame of the fade";
  }
  EXPECT_TRUE(shown) << "made after the fade";
}

TEST(Valves, OnlyOneSetOfValvesClosesThemAll) {
  std::vector<unsigned> found;
  for (unsigned set = 0; set < 512; ++set)
    if (closes_all(set)) found.push_back(set);
  const unsigned answer = (1u << 0) | (1u << 2) | (1u << 4) | (1u << 5) | (1u << 7);
  EXPECT_EQ(found, std::vector<unsigned>{answer});
}

TEST(Valves, SolvedInAnyOrderStopsTheSteamSavesAndReturns) {
  const std::vector<std::vector<int>> orders = {{0, 2, 4, 5, 7}, {7, 5, 4, 2, 0}, {4, 0, 7, 2, 5}};
  for (const auto& order : orders) {
    SCOPED_TRACE(::testing::PrintToString(order));
    Game g(quick());
    go(g, "rm_ch1_16");
    CTR().currentLevel = 0;
    CTR().currentGlava = 0;
    for (size_t k = 0; k < order.size(); ++k) {
      EXPECT_EQ(CTR().condition[0][11], 0) << "no order finishes early";
      tap_valve(g, order[k]);
    }
    g.frames(1);
    EXPECT_EQ(CTR().condition[0][11], 1);
    ASSERT_NE(asker(g), nullptr);
    EXPECT_EQ(asker(g)->myText, ask_text(kValvesSolvedMessage));
    EXPECT_EQ(CTR().puzzle_state[0], 2);
    // Kept at once: a game closed now keeps the steam off.
    EXPECT_EQ(ini_value("savedata.ini", "section3", "condition[0,11]"), 1);
    // Still here while the message is open, and the valves are dead.
    const std::vector<int> solved = valve_flips(g);
    g.frames(30);
    EXPECT_EQ(g.room(), "rm_ch1_16");
    answer(g, 0);
    tap_valve(g, 0);
    EXPECT_EQ(valve_flips(g), solved);
    ASSERT_TRUE(g.run_until([&] { return g.room() == "rm_ch1_15"; }, 40));
    g.settle();
    g.frames(30);
    auto* jet = g.e().find<obj_fumex_smoke_ch1_16>();
    ASSERT_NE(jet, nullptr);
    EXPECT_FALSE(particles::emitter_exists(jet->system, jet->emitter)) << "the steam is gone";
    EXPECT_EQ(particles::particle_count(jet->system), 0);
    EXPECT_FALSE(audio::is_playing(kSndSteam)) << "and so is its hiss";
  }
}

TEST(Valves, TapsWhileADialogIsOpenDoNothing) {
  Game g(quick());
  go(g, "rm_ch1_16");
  create_asker(kValvesSolvedMessage);
  g.frames(2);
  ASSERT_EQ(CTR().clickable_layer, 10);
  const std::vector<int> before = valve_flips(g);
  tap_valve(g, 4);
  EXPECT_EQ(valve_flips(g), before);
}

TEST(Valves, PaidHintShowsFiveMarkersOverTheAnswerAndFollowingThemSolves) {
  Boot b = quick();
  b.platform = "android";
  Game g(b);
  go(g, "rm_ch1_16");
  ASSERT_TRUE(g.run_until([] { return ads::rewarded_ready(); }, 30));
  CTR().currentLevel = 0;
  CTR().currentGlava = 0;
  analytics::clear();
  auto* checker = g.e().find<obj_room1_render7Checker>();
  ASSERT_NE(checker, nullptr);

  // Some valves turned first: the hint puts them back.
  tap_valve(g, 1);
  tap_valve(g, 8);
  // Without the video the strip offers it.
  g.tap(checker->help_x(), checker->help_y());
  ASSERT_NE(asker(g), nullptr);
  EXPECT_EQ(asker(g)->ask_type, ask_video_hint);
  answer(g, 0);
  ASSERT_TRUE(g.run_until([&] { return checker->ready == 1; }, 30)) << "the video was watched";
  EXPECT_EQ(checker->show_help, 0);
  g.frames(2);
  g.tap(checker->help_x(), checker->help_y() - 40);  // high on the strip, above the button
  EXPECT_EQ(checker->show_help, 1);
  EXPECT_EQ(checker->switches, 6);
  EXPECT_EQ(valve_flips(g), (std::vector<int>{1, 1, 0, 0, 1, 1, 1, 0, 1}));
  EXPECT_EQ(events("Help_Request"), 1);

  // Five markers, numbered 1 to 5, each over one valve of the answer.
  std::map<int, obj_room1_helpPoint*> markers;
  g.e().with<obj_room1_helpPoint>([&](obj_room1_helpPoint& m) { markers[m.num] = &m; });
  ASSERT_EQ(markers.size(), 5u);
  std::vector<int> marked;
  for (int num = 1; num <= 5; ++num) {
    ASSERT_TRUE(markers.count(num)) << "marker " << num;
    obj_room1_helpPoint* m = markers[num];
    int under = -1;
    g.e().with<obj_room1_render7p1>([&](obj_room1_render7p1& v) {
      if (std::hypot(v.x - m->x, v.y - m->y) < 40) under = v.type;
    });
    marked.push_back(under);
  }
  std::set<int> as_set(marked.begin(), marked.end());
  EXPECT_EQ(as_set, (std::set<int>{0, 2, 4, 5, 7}));

  // Marker k starts to show 20 x k frames in, the fifth after 100 frames.
  std::map<int, int> first_seen;
  for (int f = 1; f <= 130 && first_seen.size() < 5; ++f) {
    g.frames(1);
    for (auto& [num, m] : markers)
      if (m->alpha > 0.01 && !first_seen.count(num)) first_seen[num] = f;
  }
  ASSERT_EQ(first_seen.size(), 5u);
  // Counted from the press, one frame before the loop began.
  for (int num = 1; num <= 5; ++num) EXPECT_NEAR(first_seen[num] + 1, 20 * num, 1) << num;
  g.frames(60);
  for (auto& [num, m] : markers) EXPECT_GT(m->alpha, 0.9) << num;

  // Following the markers in their order solves the puzzle.
  for (int type : marked) tap_valve(g, type);
  g.frames(1);
  EXPECT_EQ(CTR().condition[0][11], 1);
  EXPECT_EQ(events("Puzzle_Pass"), 1);
}

TEST(Valves, HintEarnedAgainInOneRunSendsNoSecondRequest) {
  Game g(quick());
  go(g, "rm_ch1_16");
  analytics::clear();
  for (int visit = 0; visit < 2; ++visit) {
    SCOPED_TRACE(visit);
    auto* checker = g.e().find<obj_room1_render7Checker>();
    ASSERT_NE(checker, nullptr);
    EXPECT_EQ(checker->ready, 0) << "a new visit needs a new video";
    checker->give_hint();
    g.tap(checker->help_x(), checker->help_y());
    EXPECT_EQ(checker->show_help, 1);
    // A press on the strip while the hint shows resets the valves again.
    tap_valve(g, 6);
    g.tap(checker->help_x(), checker->help_y());
    EXPECT_EQ(checker->switches, 6);
    EXPECT_EQ(valve(g, 6)->flip, 1);
    go(g, "rm_ch1_15");
    go(g, "rm_ch1_16");
  }
  EXPECT_EQ(events("Help_Request"), 1);
}

// ---------------------------------------------------------------- last door

namespace {

obj_room1_render8p1* lever(Game& g, int type) {
  obj_room1_render8p1* l = nullptr;
  g.e().with<obj_room1_render8p1>([&](obj_room1_render8p1& x) {
    if (x.type == type) l = &x;
  });
  EXPECT_NE(l, nullptr) << "no lever " << type;
  return l;
}

}  // namespace

TEST(LastDoor, OnlyAllFiveDownTogetherOpensIt) {
  struct Case {
    std::vector<int> taps;
    bool opens;
  } cases[] = {
      {{0, 1, 2, 3}, true},
      {{3, 1, 0, 2}, true},
      {{4, 0, 1, 2, 3}, false},  // the fifth lever moves others back up
      {{0, 2}, false},
      {{4, 3, 2, 1, 0}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.taps));
    Game g(quick());
    go(g, "rm_ch1_18");
    auto* checker = g.e().find<obj_room1_render8Checker>();
    ASSERT_NE(checker, nullptr);
    for (int t : c.taps) {
      obj_room1_render8p1* l = lever(g, t);
      g.tap(l->x, l->y);
    }
    int down = 0;
    for (int t = 0; t < kLeverCount; ++t) down += lever(g, t)->flip;
    EXPECT_EQ(checker->switches, kLeverCount - down);
    g.frames(1);
    EXPECT_EQ(CTR().condition[0][14], c.opens ? 1 : 0);
    if (!c.opens) continue;
    // The levers are dead once the bolts give.
    obj_room1_render8p1* l = lever(g, 2);
    g.tap(l->x, l->y);
    EXPECT_EQ(l->flip, 1);
    g.frames(20);
    EXPECT_EQ(l->image_index, gfx::sprite_info(l->sprite_index).frames - 1) << "pulled fully down";
  }
}

TEST(LastDoor, EndOfTheLevelCountsOnceUnlocksLevelOneAndTravels) {
  struct Case {
    int feedbackRate;
    const char* next;
  } cases[] = {{0, "rm_roomInformation"}, {4, "rm_StoryPage"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.next);
    Game g(quick());
    go(g, "rm_ch1_18");
    ctr& C = CTR();
    C.currentGlava = 0;
    C.currentLevel = 0;
    C.feedbackRate = c.feedbackRate;
    C.passLevel[0][0] = 1;  // finished once before
    analytics::clear();
    for (int t : {0, 1, 2, 3}) {
      obj_room1_render8p1* l = lever(g, t);
      g.tap(l->x, l->y);
    }
    // The closing message comes 50 frames after the last lever.
    g.frames(48);
    EXPECT_EQ(asker(g), nullptr);
    ASSERT_TRUE(g.run_until([&] { return asker(g) != nullptr; }, 5));
    EXPECT_EQ(asker(g)->myText, ask_text(kLastDoorMessage));
    EXPECT_EQ(C.condition[0][14], 2);
    answer(g, 0);
    g.frames(3);
    EXPECT_EQ(C.passLevel[0][0], 2);
    EXPECT_EQ(events("Level_Passed_Again"), 1);
    EXPECT_EQ(events("Puzzle_Pass"), 1);
    EXPECT_EQ(C.currentLevel, 1);
    EXPECT_EQ(C.openLevel[0][1], 1);
    EXPECT_EQ(C.globalRestore, 1);
    EXPECT_EQ(ini_value("settings_save.ini", "levels", "openLevel[0, 1]"), 1);
    ASSERT_TRUE(g.run_until([&] { return g.room() == c.next; }, 40));
    EXPECT_EQ(C.passLevel[0][0], 2) << "counted once";
  }
}

// ---------------------------------------------------------------- jigsaw

namespace {

std::vector<cusocheck*> pieces(Game& g) {
  std::vector<cusocheck*> out;
  g.e().with<cusocheck>([&](cusocheck& p) { out.push_back(&p); });
  return out;
}

// A solid pixel of the piece that no other piece covers, or false.
bool grip_point(Game& g, cusocheck& p, double& gx, double& gy) {
  for (int yy = 4; yy < p.height(); yy += 6)
    for (int xx = 4; xx < p.width(); xx += 6) {
      double px = p.x + xx + 0.5, py = p.y + yy + 0.5;
      if (px < 2 || py < 2 || px > 1598 || py > 898) continue;
      if (p.solid_at(px, py) && get_top_instance(px, py) == &p) {
        gx = px;
        gy = py;
        return true;
      }
    }
  (void)g;
  return false;
}

// Drags a piece so that it ends up (dx, dy) from where it is.
bool drag_piece(Game& g, cusocheck& p, double dx, double dy) {
  double gx, gy;
  if (!grip_point(g, p, gx, gy)) return false;
  g.drag(gx, gy, gx + dx, gy + dy, 6);
  g.frames(1);
  return true;
}

cusocheck* piece_at_home(Game& g, double hx, double hy) {
  for (cusocheck* p : pieces(g))
    if (p->target_x == hx && p->target_y == hy) return p;
  return nullptr;
}

void open_jigsaw(Game& g) {
  go(g, "rm_ch1_11");
  Instance* note = g.find("obj_Note1");
  ASSERT_NE(note, nullptr);
  g.tap(note->x, note->y);
  ASSERT_EQ(CTR().clickable_layer, kJigsawLayer);
  ASSERT_TRUE(g.run_until([&] { return g.e().count<cusocheck>() == 24; }, 40));
}

}  // namespace

TEST(Jigsaw, TheNoteIsCutIntoTwentyFourPiecesOnePerFrame) {
  Game g(quick());
  go(g, "rm_ch1_11");
  analytics::clear();
  Instance* note = g.find("obj_Note1");
  ASSERT_NE(note, nullptr);
  g.tap(note->x, note->y);
  auto* cut = g.e().find<cutter>();
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->fN, 24) << "1200 x 800 in cells of 200";
  EXPECT_EQ(CTR().puzzle_state[6], 1);
  EXPECT_EQ(events("Puzzle_Enter"), 1);
  int made = g.e().count<cusocheck>();
  g.frames(5);
  EXPECT_EQ(g.e().count<cusocheck>(), made + 5) << "one piece per frame";
  g.frames(30);
  EXPECT_EQ(cut->N, 24);
  // Every piece is scattered clear of the edges, away from its home.
  std::set<std::pair<double, double>> homes;
  for (cusocheck* p : pieces(g)) {
    homes.insert({p->target_x, p->target_y});
    EXPECT_GE(p->x, 180);
    EXPECT_LE(p->x, 1220);
    EXPECT_GE(p->y, 100);
    EXPECT_LE(p->y, 600);
  }
  EXPECT_EQ(homes.size(), 24u);
  // Scene objects are shut out while it is open.
  EXPECT_EQ(CTR().clickable_layer, kJigsawLayer);
}

TEST(Jigsaw, APieceSnapsOnlyNearItsRightPlace) {
  Game g(quick());
  open_jigsaw(g);
  g.frames(40);
  cusocheck* a = piece_at_home(g, 0, 0);
  cusocheck* b = piece_at_home(g, 200, 0);
  ASSERT_TRUE(a && b);
  // Clear the space around B so nothing else gets in the way.
  for (cusocheck* p : pieces(g))
    if (p != a && p != b) p->x += 5000;
  b->x = 900;
  b->y = 300;
  a->x = 200;
  a->y = 600;
  g.frames(2);
  // Dropped overlapping B but 160 px off its place: no snap, they push apart.
  ASSERT_TRUE(drag_piece(g, *a, (b->x - 200 + 160) - a->x, b->y - a->y));
  EXPECT_EQ(g.e().count<cusocheck>(), 24);
  EXPECT_EQ(a->iam_big, 0);
  // Dropped 30 px off its place, overlapping B: it snaps on.
  a->x = 200;
  a->y = 600;
  g.frames(2);
  const double b_off_x = b->pos_x, b_off_y = b->pos_y;
  ASSERT_TRUE(drag_piece(g, *a, (b->x - 200 + 30) - a->x, (b->y + 20) - a->y));
  EXPECT_EQ(g.e().count<cusocheck>(), 23);
  ASSERT_TRUE(g.e().instance_by_id(a->id));
  EXPECT_EQ(a->iam_big, 1);
  EXPECT_NEAR(a->pos_x, b_off_x, 1e-6) << "A took B's offset from home";
  EXPECT_NEAR(a->pos_y, b_off_y, 1e-6);
  EXPECT_EQ(a->width(), 430);
}

TEST(Jigsaw, SolvedNoteIsKeptInTheDiaryAtOnce) {
  Game g(quick());
  open_jigsaw(g);
  // Every piece laid at its home: neighbours overlap by their edges.
  for (cusocheck* p : pieces(g)) {
    p->x = p->target_x + 200;
    p->y = p->target_y + 50;
  }
  g.frames(2);
  // Each nudge of a piece onto its neighbours joins it to one of them.
  for (int guard = 0; g.e().count<cusocheck>() > 1 && guard < 60; ++guard) {
    cusocheck* p = pieces(g).front();
    ASSERT_TRUE(drag_piece(g, *p, 1, 0));
    ASSERT_TRUE(drag_piece(g, *p, -1, 0));
  }
  ASSERT_EQ(g.e().count<cusocheck>(), 1);
  EXPECT_EQ(CTR().note[0][0], 0) << "never checked in the first 250 frames";
  ASSERT_TRUE(g.run_until([&] { return CTR().note[0][0] == 1; }, 300));
  EXPECT_EQ(ini_value("settings_save.ini", "settings", "note[0][0]"), 1) << "saved at once";
  EXPECT_EQ(g.e().count<cusocheck>(), 0);
  EXPECT_FALSE(g.e().exists<cutter>());
  EXPECT_EQ(CTR().condition[0][7], 1);
  EXPECT_EQ(CTR().puzzle_state[6], 2);
  ASSERT_NE(asker(g), nullptr);
  EXPECT_EQ(asker(g)->myText, ask_text(kJigsawMessage));
  answer(g, 0);
  g.frames(2);
  EXPECT_EQ(g.find("obj_Note1"), nullptr) << "the note leaves the scene";
  EXPECT_EQ(ini_value("savedata.ini", "section3", "condition[0,7]"), 1);
  go(g, "rm_ch1_12");
  go(g, "rm_ch1_11");
  EXPECT_EQ(g.find("obj_Note1"), nullptr) << "and stays away";
}

TEST(Jigsaw, TheExitLeavesAtAnyTimeAndKeepsTheNote) {
  for (int wait : {3, 60}) {  // while cutting, and in play
    SCOPED_TRACE(wait);
    Game g(quick());
    go(g, "rm_ch1_11");
    analytics::clear();
    Instance* note = g.find("obj_Note1");
    g.tap(note->x, note->y);
    g.frames(wait);
    Instance* exit = g.find("obj_cutter_exit");
    ASSERT_NE(exit, nullptr);
    g.tap(exit->x, exit->y);
    g.frames(8);
    EXPECT_FALSE(g.e().exists<cutter>());
    EXPECT_EQ(g.e().count<cusocheck>(), 0);
    EXPECT_FALSE(g.e().exists<obj_cutter_exit>());
    EXPECT_EQ(CTR().clickable_layer, 0);
    EXPECT_EQ(CTR().condition[0][7], 0);
    EXPECT_EQ(CTR().puzzle_state[6], 1);
    ASSERT_NE(g.find("obj_Note1"), nullptr);
    // Opening again cuts anew and reports no second entry.
    g.tap(note->x, note->y);
    EXPECT_TRUE(g.e().exists<cutter>());
    EXPECT_EQ(events("Puzzle_Enter"), 1);
  }
}

// ---------------------------------------------------------------- door pad

namespace {

void tap_key(Game& g, const std::string& object, int type) {
  Instance* k = nullptr;
  for (Instance* i : g.e().instances_of(object))
    if (i->get_field("type") == type) k = i;
  ASSERT_NE(k, nullptr) << "no key " << type;
  g.tap(k->x, k->y);
}

void type_code(Game& g, const std::string& object, const std::string& code) {
  for (char ch : code) tap_key(g, object, ch - '0');
}

}  // namespace

TEST(DoorPad, KeysTypeOnlyOnTheZoomedPad) {
  Game g(quick());
  go(g, "rm_ch1_10");
  auto* pad = g.e().find<obj_room1_renderDrawB4_1>();
  auto* back = g.e().find<obj_back>();
  ASSERT_TRUE(pad && back);
  tap_key(g, "obj_room1_renderButton4", 5);
  EXPECT_EQ(pad->input, "") << "not zoomed in";
  Instance* zoom = g.find("obj_room1_renderZoom1");
  ASSERT_NE(zoom, nullptr);
  g.tap(zoom->x, zoom->y);
  EXPECT_EQ(back->zoomIn, 1);
  tap_key(g, "obj_room1_renderButton4", 5);
  EXPECT_EQ(pad->input, "") << "the zoom is still on its way";
  ASSERT_TRUE(g.run_until([&] { return back->zoom_y < -195; }, 120));
  type_code(g, "obj_room1_renderButton4", "1234");
  EXPECT_EQ(pad->input, "1234");
  g.frames(1);
  EXPECT_EQ(pad->action, 1) << "wrong";
  tap_key(g, "obj_room1_renderButton4", 9);
  EXPECT_EQ(pad->input, "1234") << "no fifth digit, no typing during the pause";
  g.frames(44);
  EXPECT_EQ(pad->input, "1234");
  ASSERT_TRUE(g.run_until([&] { return pad->input.empty(); }, 10)) << "cleared after 50 frames";
  EXPECT_EQ(pad->action, 0);

  type_code(g, "obj_room1_renderButton4", "5926");
  g.frames(1);
  EXPECT_EQ(pad->action, 2);
  EXPECT_EQ(back->zoomIn, 0) << "zooms back out";
  EXPECT_EQ(pad->hidden, 1);
  ASSERT_TRUE(g.run_until([] { return CTR().condition[0][5] == 1; }, 120)) << "the door opens";
  // Open now: the zoom stays shut.
  g.frames(60);
  g.tap(zoom->x, zoom->y);
  EXPECT_EQ(back->zoomIn, 0);
}

TEST(DoorPad, TheZoomIsMadeAheadFromThePressOnAndLooksMadeOnTheSpot) {
  // Where every frame is drawn, the room's first zoomed frame is made on
  // other threads while the pointer is down on the pad, and each later
  // frame's room and pad during the frame before. Those frames look as in
  // a run drawing only the frames it reads, which makes them on the spot.
  auto zoomed = [](bool every_frame, int after, long& stacks, long& pads) {
    Boot b;
    b.draw_every_frame = every_frame;
    Game g(b);
    go(g, "rm_ch1_10");
    g.frames(5);
    Instance* zoom = g.find("obj_room1_renderZoom1");
    EXPECT_NE(zoom, nullptr);
    const long s0 = gfx::stacks_made_ahead(), p0 = gfx::scaled_ahead_used();
    if (zoom) g.tap(zoom->x, zoom->y);
    for (int n = 0; n < after; ++n) {
      EXPECT_TRUE(ondtest::wait_done(gfx::made_ahead_done));
      g.frames(1);
    }
    stacks = gfx::stacks_made_ahead() - s0;
    pads = gfx::scaled_ahead_used() - p0;
    EXPECT_EQ(g.e().find<obj_back>()->zoomIn, 1);
    return frame_shot(g, ondtest::temp_dir("pad-zoom") + "/zoomed.png");
  };
  for (int after : {0, 4}) {
    long stacks = 0, pads = 0, lazy_stacks = 0, lazy_pads = 0;
    const pixels::Image drawn = zoomed(true, after, stacks, pads);
    const pixels::Image read = zoomed(false, after, lazy_stacks, lazy_pads);
    EXPECT_EQ(stacks, after + 1) << after << ": the room, from the first zoomed frame on";
    EXPECT_GE(pads, after) << after << ": the pad, from the second on";
    ASSERT_EQ(drawn.rgba.size(), read.rgba.size());
    int worst = 0;
    for (size_t i = 0; i < drawn.rgba.size(); ++i)
      if (i % 4 != 3) worst = std::max(worst, std::abs(int(drawn.rgba[i]) - int(read.rgba[i])));
    EXPECT_EQ(worst, 0) << after;
  }
}

TEST(DoorPad, TheZoomOutEndsOnWholePixelsLookingAsTheRoomEnteredAnew) {
  // The ease back from the pad never quite arrives on its own: ended within
  // a quarter of a pixel, the room and the open door's still lie on whole
  // pixels again and are copied as they are, not blended through thousands
  // of frames of steps nobody sees; they look as the room entered anew.
  const std::string dir = ondtest::temp_dir("pad-zoom-out");
  pixels::Image solved, anew;
  {
    Game g;
    go(g, "rm_ch1_10");
    g.frames(5);
    Instance* zoom = g.find("obj_room1_renderZoom1");
    ASSERT_NE(zoom, nullptr);
    g.tap(zoom->x, zoom->y);
    auto* back = g.e().find<obj_back>();
    ASSERT_TRUE(g.run_until([&] { return back->zoom_y < -195; }, 120));
    type_code(g, "obj_room1_renderButton4", "5926");
    ASSERT_TRUE(g.run_until([] { return CTR().condition[0][5] == 1; }, 240)) << "the door opens";
    ASSERT_TRUE(g.run_until([&] { return back->scale == 1 && back->zoom_x == 0 && back->zoom_y == 0; }, 200))
        << "still " << back->scale - 1 << " off in scale, " << back->zoom_x << ", " << back->zoom_y << " px";
    g.frames(2);
    solved = frame_shot(g, dir + "/solved.png");
  }
  {
    Game g;
    go(g, "rm_ch1_10");
    CTR().condition[0][5] = 1;
    g.e().room_goto("rm_ch1_10");
    g.frames(30);
    anew = frame_shot(g, dir + "/anew.png");
  }
  ASSERT_EQ(solved.rgba.size(), anew.rgba.size());
  // The open door and its doorway; the pad beside it shows its display
  // hidden once solved.
  int worst = 0;
  for (int y = 140; y < 780; ++y)
    for (int x = 220; x < 660; ++x)
      for (int ch = 0; ch < 3; ++ch)
        worst = std::max(worst, std::abs(int(solved.at(x, y)[ch]) - int(anew.at(x, y)[ch])));
  EXPECT_LE(worst, 1);
}

// ---------------------------------------------------------------- elevator pad

TEST(ElevatorPad, DeadUntilTheKeyIsInThenTheCodeEndsLevelOne) {
  Game g(quick());
  go(g, "rm_ch2_23");
  ctr& C = CTR();
  C.currentGlava = 0;
  C.currentLevel = 1;
  auto* pad = g.e().find<obj_room2_render3_co2>();
  ASSERT_NE(pad, nullptr);
  type_code(g, "obj_room2_render3_p2_2", "6");
  EXPECT_EQ(pad->mypass, "") << "no key in the lock";
  C.condition[1][9] = 1;
  type_code(g, "obj_room2_render3_p2_2", "123");
  g.frames(1);
  ASSERT_NE(asker(g), nullptr);
  EXPECT_EQ(asker(g)->myText, ask_text(kPadWrongMessage));
  EXPECT_EQ(pad->mypass, "");
  type_code(g, "obj_room2_render3_p2_2", "6");
  EXPECT_EQ(pad->mypass, "") << "keys rest while the message is open";
  answer(g, 0);
  type_code(g, "obj_room2_render3_p2_2", "691");
  g.frames(1);
  EXPECT_EQ(C.condition[1][9], 2);
  ASSERT_NE(asker(g), nullptr);
  EXPECT_EQ(asker(g)->myText, ask_text(kElevatorMessage));
  EXPECT_EQ(C.openLevel[0][2], 0) << "the level ends once the message is closed";
  answer(g, 0);
  g.frames(2);
  EXPECT_EQ(C.passLevel[0][1], 1);
  EXPECT_EQ(C.openLevel[0][2], 1);
  EXPECT_EQ(C.currentLevel, 2);
  EXPECT_EQ(ini_value("settings_save.ini", "levels", "openLevel[0, 2]"), 1);
  ASSERT_TRUE(g.run_until([&] { return g.room() == "rm_StoryPage"; }, 40));
  EXPECT_EQ(C.passLevel[0][1], 1) << "counted once";
}

// ---------------------------------------------------------------- pictures

namespace {

// Draws one frame and saves it, copied to $ONDREL_KEEP_SHOTS when that is
// set. Frames in between are run undrawn, which is much faster.
void shoot(Game& g, const std::string& dir, const std::string& name) {
  g.e().drawing_enabled = true;
  g.frames(1);
  g.e().drawing_enabled = false;
  const std::string shot = dir + "/" + name + ".png";
  ASSERT_TRUE(g.screenshot(shot));
  if (const char* keep = std::getenv("ONDREL_KEEP_SHOTS"))
    std::filesystem::copy_file(shot, std::string(keep) + "/" + name + ".png",
                               std::filesystem::copy_options::overwrite_existing);
}

unsigned brightness_at(double x, double y) {
  const uint32_t p = gfx::read_pixel(static_cast<int>(x), static_cast<int>(y));
  return ((p >> 24) & 255) + ((p >> 16) & 255) + ((p >> 8) & 255);
}

}  // namespace

TEST(PuzzlePictures, ValvesDoorPadAndJigsawAreDrawn) {
  Game g(quick());
  const std::string dir = ondtest::temp_dir("puzzle-shots");
  go(g, "rm_ch1_16");
  g.settle();
  g.frames(60);
  shoot(g, dir, "valves");
  // Each wheel's red rim stands out from the dark manifold.
  for (int t = 0; t < kValveCount; ++t) {
    obj_room1_render7p1* v = valve(g, t);
    unsigned best = 0;
    for (int a = 0; a < 360; a += 15)
      best = std::max(best, brightness_at(v->x + 66 * std::cos(a * M_PI / 180),
                                          v->y + 66 * std::sin(a * M_PI / 180)));
    EXPECT_GT(best, 200u) << "valve " << t;
  }

  go(g, "rm_ch1_18");
  g.settle();
  g.frames(10);
  shoot(g, dir, "last_door");

  go(g, "rm_ch1_10");
  g.settle();
  Instance* zoom = g.find("obj_room1_renderZoom1");
  ASSERT_NE(zoom, nullptr);
  g.tap(zoom->x, zoom->y);
  g.frames(90);
  type_code(g, "obj_room1_renderButton4", "59");
  g.frames(2);
  shoot(g, dir, "door_pad");
  Instance* five = nullptr;
  for (Instance* i : g.e().instances_of("obj_room1_renderButton4"))
    if (i->get_field("type") == 5) five = i;
  ASSERT_NE(five, nullptr);
  EXPECT_GT(five->bbox().right - five->bbox().left, 70) << "keys big enough to tap";

  go(g, "rm_ch1_11");
  g.settle();
  shoot(g, dir, "note_room");
  Instance* note = g.find("obj_Note1");
  ASSERT_NE(note, nullptr);
  g.tap(note->x, note->y);
  g.frames(40);
  shoot(g, dir, "jigsaw");

  go(g, "rm_ch2_23");
  CTR().condition[1][9] = 1;
  g.settle();
  type_code(g, "obj_room2_render3_p2_2", "69");
  g.frames(2);
  shoot(g, dir, "elevator_pad");
  std::filesystem::remove_all(dir);
}

TEST(PuzzlePictures, EffectsStandWhereTheirRoomsShowThem) {
  Game g(quick());
  const std::string dir = ondtest::temp_dir("effect-shots");
  go(g, "rm_ch1_15");
  g.settle();
  g.frames(80);
  shoot(g, dir, "steam");
  // A plume from the broken pipe down to the right, a few hundred px long.
  auto* jet = g.e().find<obj_fumex_smoke_ch1_16>();
  ASSERT_NE(jet, nullptr);
  double reach = 0;
  for (const auto& p : particles::particles_of(jet->system)) {
    EXPECT_GE(p.y, jet->y - 9);
    reach = std::max(reach, p.x - jet->x);
  }
  EXPECT_GT(reach, 200);

  go(g, "rm_ch1_10");
  CTR().condition[0][5] = 1;
  g.settle();
  ASSERT_TRUE(g.run_until([&] { return g.e().exists<obj_effect_electro>(); }, 200));
  g.frames(3);
  shoot(g, dir, "wire_sparks");

  go(g, "rm_ch3_2");
  g.settle();
  ASSERT_TRUE(g.run_until([&] { return g.e().exists<obj_effect_electro>(); }, 300));
  g.frames(3);
  shoot(g, dir, "cable_sparks");
  std::filesystem::remove_all(dir);
}
