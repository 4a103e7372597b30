// Level 3: the planes and their walk regions, the gates, the triggers, the
// state pictures, the pages and the keypad, played by taps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "platform/draw.h"
#include "platform/sound.h"
#include "puzzles/keypad3/keypad3.h"
#include "scenes/level3/story.h"
#include "scenes/level3/travel_effect.h"
#include "tests/harness.h"
#include "tests/playthrough.h"
#include "tests/play.h"
#include "tests/play_level3.h"
#include "text/txt.h"
#include "ui/items.h"
#include "ui/pickups.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;
namespace fs = std::filesystem;

namespace {

constexpr const char* kRoom = "rm_ch1_location4";

using ondtest::undrawn;

nlohmann::json layout() {
  std::ifstream f(fs::path(ONDREL_SOURCE_DIR) / "art/rooms/Room1_4/layout.json");
  return nlohmann::json::parse(f, nullptr, false);
}

struct Rect {
  double x0, y0, x1, y1;
  double area() const { return std::max(0.0, x1 - x0) * std::max(0.0, y1 - y0); }
};
Rect rect(const nlohmann::json& b) {
  const double x = b[0], y = b[1], w = b[2], h = b[3];
  return {x, y, x + w, y + h};
}
Rect meet(const Rect& a, const Rect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

// Level 3 on a fresh run, entered as the level is.
void enter(Game& g, int plane = 1) {
  ondplay::enter_level3(g, plane);
  ASSERT_EQ(g.room(), kRoom);
}

int plane() { return CTR().current_plane; }

obj_walk_region* region_to(Game& g, int to) {
  obj_walk_region* out = nullptr;
  g.e().with<obj_walk_region>([&](obj_walk_region& r) {
    if (!out && r.current_layer == plane() && r.goto_layer == to) out = &r;
  });
  return out;
}

void settle(Game& g) {
  g.run_until([&] { return !g.e().exists<obj_travel_effect>(); }, 60);
  g.frames(1);
}

// Taps the region of the shown plane that leads to `to`; the plane it ends
// on is returned (the same plane when the gate held).
int walk(Game& g, int to) {
  obj_walk_region* r = region_to(g, to);
  if (!r) {
    ADD_FAILURE() << "no region to " << to << " on plane " << plane();
    return plane();
  }
  g.tap(r->x, r->y);
  settle(g);
  return plane();
}

void walk_to(Game& g, int to, int expect = -1) {
  SCOPED_TRACE("from " + std::to_string(plane()) + " to " + std::to_string(to));
  EXPECT_EQ(walk(g, to), expect < 0 ? to : expect);
}

obj_level_triggers* trigger(Game& g, int p, int k) {
  obj_level_triggers* out = nullptr;
  g.e().with<obj_level_triggers>([&](obj_level_triggers& t) {
    if (t.current_layer == p && t.trigger_index == k) out = &t;
  });
  return out;
}

void tap_trigger(Game& g, int k) {
  obj_level_triggers* t = trigger(g, plane(), k);
  ASSERT_NE(t, nullptr) << "trigger " << plane() << "/" << k;
  g.tap(t->x, t->y);
  g.frames(1);
}

// The text of the open dialog box ("" when none): remarks that share a
// wording are told apart by nothing else.
std::string open_text(Game& g) {
  std::string out;
  g.e().with<obj_Asker>([&](obj_Asker& a) { out = a.myText; });
  return out;
}

// Puts an item straight into row 0 and the hand.
void in_hand(Game& g, int item) {
  ASSERT_TRUE(item_add(item, 0, -1, 0));
  ondplay::hold(g, item);
}

double flag(int slot) { return l3(CTR(), slot); }

// ---------------------------------------------------------------- layout

TEST(Level3Layout, RegionsMakeTheMapStandApartAndClearOfTheHud) {
  const nlohmann::json lay = layout();
  ASSERT_TRUE(lay.is_object());
  ASSERT_EQ(lay.size(), 28u);
  // The corners the HUD keeps.
  const std::vector<Rect> hud = {{1270, 0, 1600, 320}, {1400, 320, 1600, 530}, {0, 0, 120, 120},
                                 {0, 780, 120, 900}, {1480, 780, 1600, 900}};
  std::map<int, int> into;
  int regions = 0;
  for (const auto& [name, p] : lay.items()) {
    SCOPED_TRACE("plane " + name);
    std::vector<Rect> boxes;
    for (const auto& r : p["regions"]) {
      ++regions;
      ++into[r["to"].get<int>()];
      boxes.push_back(rect(r["box"]));
    }
    for (const char* kind : {"triggers", "parts"})
      for (const auto& t : p[kind]) {
        const Rect b = rect(t["box"]);
        EXPECT_GE(b.x0, 0);
        EXPECT_GE(b.y0, 0);
        EXPECT_LE(b.x1, 1600);
        EXPECT_LE(b.y1, 900);
      }
    for (size_t i = 0; i < boxes.size(); ++i) {
      EXPECT_GE(boxes[i].x0, 0);
      EXPECT_LE(boxes[i].x1, 1600);
      EXPECT_LE(boxes[i].y1, 900);
      for (const Rect& h : hud) EXPECT_LT(meet(boxes[i], h).area(), 1) << "region under the HUD";
      for (size_t j = i + 1; j < boxes.size(); ++j)
        EXPECT_LT(meet(boxes[i], boxes[j]).area(), 1) << "two regions overlap";
      // A tap spot under a region would never be reached.
      for (const auto& t : p["triggers"])
        EXPECT_LT(meet(boxes[i], rect(t["box"])).area(), 1) << "a trigger under a region";
    }
  }
  EXPECT_EQ(regions, 62);
  const std::map<int, int> expected = {
      {1, 3},  {2, 4},  {3, 1},  {4, 2},  {5, 2},  {6, 3},  {7, 1},  {8, 3},  {9, 5},
      {10, 1}, {11, 5}, {12, 1}, {13, 5}, {14, 2}, {15, 3}, {16, 3}, {17, 3}, {18, 1},
      {19, 2}, {20, 2}, {21, 3}, {22, 1}, {23, 2}, {24, 1}, {25, 1}, {26, 1}, {27, 1}};
  EXPECT_EQ(into, expected);
}

TEST(Level3Room, EnteringTakesTheKnifeAndShowsTheEyeButKeepsAnyOtherItem) {
  for (int first : {8, 38}) {
    SCOPED_TRACE(first);
    Game g(undrawn());
    CTR().cell_index[0][0] = first;
    CTR().eye_activate = 0;
    enter(g);
    EXPECT_EQ(CTR().cell_index[0][0], first == 8 ? 0 : first);
    EXPECT_EQ(CTR().eye_activate, first == 8 ? 1 : 0);
  }
}

// ---------------------------------------------------------------- walking

// Every plane is reached from plane 1 by taps, each gate opened the way a
// player opens it.
TEST(Level3Walk, EveryPlaneIsReachedByTapsWithItsGate) {
  Game g(undrawn());
  enter(g);
  std::set<int> seen = {1};
  auto go = [&](int to, int expect = -1) {
    walk_to(g, to, expect);
    seen.insert(plane());
  };
  go(4);
  tap_trigger(g, 1);  // the lever: power on
  EXPECT_EQ(flag(0), 1);
  go(5);
  go(2);
  go(6, 2);  // the door waits for the keypad
  ondplay::close_remark(g);
  go(3);
  for (int d : {5, 8, 3, 1, 6}) {
    obj_pass_button* key = nullptr;
    g.e().with<obj_pass_button>([&](obj_pass_button& b) {
      if (b.button_code == d) key = &b;
    });
    ASSERT_NE(key, nullptr);
    g.tap(key->x, key->y);
    g.frames(1);
  }
  EXPECT_EQ(flag(1), 1);
  go(2);
  go(6);
  go(7);
  go(11);
  go(13);
  go(14, 28);  // the drawer is still locked
  go(15);
  go(14, 28);
  go(13);
  go(11);
  go(8);
  go(12);
  go(8);
  go(13);
  go(11);
  go(19);
  go(16);
  go(21);
  go(23);
  go(24, 23);  // too high without the ladder
  ondplay::close_remark(g);
  l3_set(CTR(), 13, 1);
  go(24);
  go(23);
  go(21);
  go(16);
  go(8);
  go(11);
  go(19);
  go(20);
  go(10);
  // The lock picking ends on plane 25 once the lock is open.
  l3_set(CTR(), 19, 1);
  g.e().instance_create(0, 0, -100, "obj_travel_effect", {{"goto_layer", 25}});
  settle(g);
  seen.insert(plane());
  EXPECT_EQ(plane(), 25);
  go(9, 25);  // locked from the other side
  EXPECT_EQ(open_text(g), ask_text(142));
  ondplay::close_remark(g);
  go(17);
  go(18);
  go(17);
  go(9);
  go(22);
  go(9);
  l3_set(CTR(), 27, 1);  // the film of plane 26 has its own test
  go(26);
  go(27, 26);  // the last door wants the cleaned key
  ondplay::close_remark(g);
  in_hand(g, 57);
  go(27);
  EXPECT_EQ(flag(28), 1);
  EXPECT_EQ(seen.size(), 27u) << "plane 28 stands for 14 until the drawer opens";
}

TEST(Level3Walk, TheWayToTenLeadsToSeventeenOncePickedAndTheDrawerPlaneFollowsItsLock) {
  {
    Game g(undrawn());
    enter(g, 20);
    l3_set(CTR(), 19, 1);
    walk_to(g, 10, 17);
  }
  Game g(undrawn());
  enter(g, 13);
  walk_to(g, 14, 28);
  walk_to(g, 13);
  // The region keeps the plane it chose last; its next tap chooses again.
  l3_set(CTR(), 10, 3);
  walk_to(g, 28, 14);
}

// Plane 26 shows its film once, then the player flees to plane 17; only
// after it does the last door open to the cleaned key.
TEST(Level3Walk, TheFilmOfPlaneTwentySixEndsOnSeventeenAndOpensTheLastDoor) {
  Game g(undrawn());
  enter(g, 26);
  in_hand(g, 57);
  walk_to(g, 27, 26);
  EXPECT_EQ(flag(28), 0) << "no way through before the film";
  ondplay::close_remarks(g);
  ASSERT_TRUE(g.run_until([&] { return flag(27) == 1; }, 2000));
  settle(g);
  EXPECT_EQ(plane(), 17);
  CTR().current_plane = 26;
  g.e().room_goto(kRoom);
  g.frames(3);
  in_hand(g, 57);
  walk_to(g, 27);
  EXPECT_EQ(flag(28), 1);
}

TEST(Level3Walk, ThePlaneAndItsStateComeBackWithContinue) {
  for (int p : {7, 15, 23}) {
    SCOPED_TRACE(p);
    std::string dir = ondtest::temp_dir("l3-continue");
    {
      Game g(undrawn(dir));
      enter(g, p);
      l3_set(CTR(), 2, 1);
      l3_set(CTR(), 13, 1);
      game_ini_save();
    }
    Game g(undrawn(dir));
    ondplay::continue_from_menu(g);
    ASSERT_EQ(g.room(), kRoom);
    EXPECT_EQ(plane(), p);
    EXPECT_EQ(flag(2), 1);
    EXPECT_EQ(flag(13), 1);
    std::filesystem::remove_all(dir);
  }
}

TEST(Level3Walk, TheWaterLoopFollowsThePassages) {
  Game g(undrawn());
  enter(g, 24);
  l3_set(CTR(), 12, 1);
  l3_set(CTR(), 13, 1);
  tap_trigger(g, 1);  // the main tap
  EXPECT_EQ(flag(15), 1);
  EXPECT_TRUE(audio::is_playing(69));
  const double full = audio::get_gain(69);
  walk_to(g, 23);
  EXPECT_NEAR(audio::get_gain(69), full / 2, 1e-6);
  walk_to(g, 24);
  EXPECT_NEAR(audio::get_gain(69), full, 1e-6);
  walk_to(g, 23);
  walk_to(g, 21);
  walk_to(g, 16);
  EXPECT_FALSE(audio::is_playing(69));
  walk_to(g, 21);
  EXPECT_TRUE(audio::is_playing(69));
  EXPECT_NEAR(audio::get_gain(69), full / 2, 1e-6);
}

// ---------------------------------------------------------------- triggers

TEST(Level3Triggers, TheLeverTogglesPowerAndPlaneThreeFollowsAtArrival) {
  Game g(undrawn());
  enter(g, 4);
  tap_trigger(g, 1);
  EXPECT_EQ(flag(0), 1);
  EXPECT_EQ(flag(14), 1);
  tap_trigger(g, 1);
  EXPECT_EQ(flag(0), 0);
  CTR().open_eyes = 1;
  tap_trigger(g, 1);
  EXPECT_EQ(flag(0), 0) << "in hint mode the lever only hints";
  EXPECT_EQ(open_text(g), ask_text(160));
}

TEST(Level3Triggers, ThePaintingFirstDropsItsPieceThenTakesThePlate) {
  Game g(undrawn());
  enter(g, 7);
  in_hand(g, 53);
  tap_trigger(g, 0);
  EXPECT_EQ(flag(7), 1);
  EXPECT_EQ(flag(8), 0) << "the first tap only drops the piece";
  tap_trigger(g, 0);
  EXPECT_EQ(flag(8), 1);
  EXPECT_FALSE(ondplay::has_item(53));
  tap_trigger(g, 0);
  EXPECT_EQ(open_text(g), ask_text(171));
}

TEST(Level3Triggers, TheBathCleansTheKeyBeforeOrAfterTheReaction) {
  for (bool key_first : {true, false}) {
    SCOPED_TRACE(key_first ? "key first" : "reaction first");
    Game g(undrawn());
    enter(g, 12);
    l3_set(CTR(), 15, 1);  // water runs
    auto key = [&] {
      in_hand(g, 56);
      tap_trigger(g, 0);
    };
    if (key_first) {
      key();
      EXPECT_EQ(flag(20), 1);
      tap_trigger(g, 1);
    } else {
      tap_trigger(g, 1);
      key();
    }
    EXPECT_EQ(flag(21), 1);
    EXPECT_EQ(flag(20), 2);
    g.frames(3);
    // The cleaned key lies where the bath is, whichever way it came.
    obj_level_triggers* bath = trigger(g, 12, 0);
    Instance* cleaned = nullptr;
    g.e().with<obj_inventory_item>([&](obj_inventory_item& i) {
      if (i.data_index == 7) cleaned = &i;
    });
    ASSERT_NE(cleaned, nullptr);
    EXPECT_DOUBLE_EQ(cleaned->x, bath->x);
    EXPECT_DOUBLE_EQ(cleaned->y, bath->y);
    // A second start of the reaction only tells nothing happens.
    tap_trigger(g, 1);
    EXPECT_EQ(open_text(g), ask_text(147));
  }
}

TEST(Level3Triggers, LadderPipeAndTapOpenTheWayToTheWater) {
  Game g(undrawn());
  enter(g, 23);
  tap_trigger(g, 0);
  EXPECT_EQ(flag(13), 0) << "nothing in hand does nothing";
  in_hand(g, 51);
  tap_trigger(g, 0);
  EXPECT_EQ(flag(13), 1);
  walk_to(g, 24);
  tap_trigger(g, 1);
  EXPECT_EQ(open_text(g), ask_text(143)) << "the tap waits for the pipe";
  ondplay::close_remark(g);
  in_hand(g, 54);
  tap_trigger(g, 0);
  EXPECT_EQ(flag(12), 1);
  tap_trigger(g, 1);
  EXPECT_EQ(flag(15), 1);
  // The tap turns a quarter in 60 frames, then the water runs full.
  g.frames(65);
  EXPECT_EQ(flag(15), 2);
}

TEST(Level3Triggers, StatePicturesFollowTheirFlags) {
  Game g(undrawn());
  enter(g, 1);
  auto part = [&](int p, int k) {
    obj_room_parts_render* out = nullptr;
    g.e().with<obj_room_parts_render>([&](obj_room_parts_render& r) {
      if (r.current_layer == p && r.part_index == k) out = &r;
    });
    return out;
  };
  struct Case {
    int slot;
    double value;
    int plane, part, drawme;
  } cases[] = {
      {3, 0, 1, 0, 1}, {3, 1, 1, 0, 0}, {2, 1, 1, 1, 1}, {0, 1, 1, 3, 1}, {0, 0, 1, 3, 0},
      {7, 1, 6, 0, 0}, {8, 1, 7, 1, 1}, {10, 1, 13, 1, 1}, {10, 0, 13, 0, 1}, {11, 2, 13, 3, 1},
      {16, 1, 11, 4, 0}, {13, 1, 21, 0, 1}, {12, 1, 24, 0, 1},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(std::to_string(tc.plane) + "/" + std::to_string(tc.part));
    l3_set(CTR(), tc.slot, tc.value);
    g.frames(1);
    obj_room_parts_render* r = part(tc.plane, tc.part);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->drawme, tc.drawme);
    EXPECT_EQ(r->visible, tc.plane == 1 && tc.drawme == 1);
  }
}

// Page 3 not found yet, lying on plane 18.
static obj_note_item* unread_page_three(Game& g) {
  CTR().note[0][3] = 0;
  enter(g, 18);
  obj_note_item* page = nullptr;
  g.e().with<obj_note_item>([&](obj_note_item& n) {
    if (n.note_index == 3) page = &n;
  });
  return page;
}

TEST(Level3Pages, APageIsTakenIntoTheDiaryAndReadUntilAReleaseFarOut) {
  Game g(undrawn());
  obj_note_item* page = unread_page_three(g);
  ASSERT_NE(page, nullptr);
  g.tap(page->x, page->y);
  g.frames(2);
  EXPECT_EQ(CTR().note[0][3], 1);
  EXPECT_EQ(flag(5), 1);
  EXPECT_EQ(page->taked, 1);
  EXPECT_NE(g.read_save("settings_save.ini").find("note"), std::string::npos);
  g.tap(900, 450);  // inside the band: stays open
  g.frames(5);
  EXPECT_EQ(page->taked, 1);
  g.tap(100, 450);
  g.frames(1);
  EXPECT_EQ(CTR().clickable_layer, 0);
  ASSERT_TRUE(g.run_until([&] { return !g.e().exists<obj_note_item>() ||
                                       g.e().instance_number("obj_note_item") < 3; }, 60));
}

// ---------------------------------------------------------------- keypad

void type(Game& g, const std::string& keys) {
  for (char ch : keys) {
    const int code = ch == 'C' ? 10 : ch == '*' ? 11 : ch == '#' ? 12 : ch - '0';
    obj_pass_button* key = nullptr;
    g.e().with<obj_pass_button>([&](obj_pass_button& b) {
      if (b.button_code == code) key = &b;
    });
    ASSERT_NE(key, nullptr);
    g.tap(key->x, key->y);
    g.frames(1);
  }
}

TEST(Level3Keypad, TypesOnlyWithPowerChecksAtTheFifthAndOpensTheDoor) {
  struct Case {
    const char* what;
    double power;
    int eye;
    std::string keys;
    std::string pass;   // what the display holds after
    int solved;
    int remark;         // the last remark shown, -1 none
    bool error;
  } cases[] = {
      {"no power", 0, 0, "58", "", 0, 138, false},
      {"no power, eye", 0, 1, "5", "", 0, 155, false},
      {"eye on", 1, 1, "5", "", 0, 156, false},
      {"partial", 1, 0, "583", "583", 0, -1, false},
      {"clear", 1, 0, "58C3", "3", 0, -1, false},
      {"click and star", 1, 0, "#*", "*", 0, -1, false},
      {"wrong", 1, 0, "12345", "", 0, -1, true},
      {"right", 1, 0, "58316", "", 1, -1, false},
  };
  Game g(undrawn());
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    // A new room starts the pad with an empty input.
    l3_set(CTR(), 1, 0);
    enter(g, 3);
    l3_set(CTR(), 0, tc.power);
    CTR().open_eyes = tc.eye;
    g.frames(1);
    for (char ch : tc.keys) {
      type(g, std::string(1, ch));
      if (ondplay::remark_open(g)) {
        EXPECT_EQ(open_text(g), ask_text(tc.remark));
        ondplay::close_remark(g);
      }
    }
    auto* d = g.e().find<obj_pass_show>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->pass, tc.pass);
    EXPECT_EQ(flag(1), tc.solved);
    EXPECT_EQ(d->timer > 0, tc.error);
    if (tc.solved == 1) {
      EXPECT_GT(d->timer_pass, 0);
      EXPECT_NE(g.read_save("savedata.ini").find("condition[4,1]=\"1"), std::string::npos);
      type(g, "5");
      EXPECT_EQ(open_text(g), ask_text(138)) << "a solved pad only answers";
    }
  }
}

}  // namespace

TEST(Level3Pages, APageLyingInViewIsMadeAheadSoItsFirstFrameReadMakesNothing) {
  Boot b;
  b.draw_every_frame = true;  // as a window runs: decoding ahead is on
  Game g(b);
  obj_note_item* page = unread_page_three(g);
  ASSERT_NE(page, nullptr);
  const int sheet = gfx::sprite_find("spr_note3");
  ASSERT_GE(sheet, 0);
  // Unpaced frames are fast, and the worker may still be decoding the plane
  // entered: it is given ten seconds of frames, as a player would.
  EXPECT_TRUE(g.run_until([&] { return gfx::sprite_ready(sheet, 0); }, 600))
      << "the sheet was not decoded ahead";
  g.frames(30);  // a line a frame
  const size_t text = gfx::memory_use().text;
  g.tap(page->x, page->y);
  g.frames(2);
  ASSERT_EQ(page->taked, 1);
  EXPECT_EQ(gfx::memory_use().text, text) << "the page's lines were made as it opened";
}
