// The navigation arrows of level 0, tapped in the real rooms: a walk through
// every room, each gate first closed and then open, and the run saved at
// every accepted tap (before the fade, so the save names the room left).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/travel.h"
#include "platform/engine.h"
#include "scenes/arrows.h"
#include "tests/harness.h"
#include "ui/hud.h"
#include "ui/inventory_window.h"
#include "ui/teaching.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

obj_teaching1& tutor(Game& g) {
  obj_teaching1* t = g.e().find<obj_teaching1>();
  if (!t) throw std::runtime_error("no tutorial");
  return *t;
}

// The state of a player past the tutorial with every gate open.
void free_run(Game& g) {
  ctr& c = CTR();
  c.currentGlava = 0;
  c.currentLevel = 0;
  c.teaching3 = 3;
  c.condition[0][0] = 2;
  c.condition[0][6] = 2;
  c.condition[0][10] = 1;
  c.condition[0][11] = 0;
  obj_teaching1& t = tutor(g);
  t.action = obj_teaching1::room_hints;
  t.tp_index = 16;
  t.tp_index3 = 7;
  t.tp_index4 = 0;
}

void close_dialogs(Game& g) {
  for (int n = 0; n < 6 && g.e().exists<obj_Asker>(); ++n) {
    obj_Asker_Button* ok = nullptr;
    g.e().with<obj_Asker_Button>([&](obj_Asker_Button& b) {
      if (b.type == 0) ok = &b;
    });
    if (!ok) break;
    Instance::Box b = ok->bbox();
    g.tap((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    g.run_until([&] { return !g.e().exists<obj_Asker>(); }, 60);
  }
  g.frames(2);
}

// Holds the switcher until it toggles, then lets the HUD slide out of view.
void slide_hud(Game& g) {
  ASSERT_TRUE(g.run_until([&] { return g.e().exists<obj_ui_switcher>(); }, 30))
      << "the tutorial gives the rooms past the chair a full HUD";
  g.frames(40);  // faded in
  Instance* s = g.find("obj_ui_switcher");
  Instance::Box b = s->bbox();
  const double x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;
  g.drag(x, y, x, y, 10);
  g.frames(40);
}

obj_goto* arrow_of(Game& g, int type, int k) {
  obj_goto* out = nullptr;
  int seen = 0;
  g.e().with<obj_goto>([&](obj_goto& a) {
    if (a.type == type && seen++ == k) out = &a;
  });
  return out;
}

std::string saved_room(Game& g) {
  const std::string text = g.read_save("savedata.ini");
  const size_t at = text.find("savedLevel");
  if (at == std::string::npos) return "";
  const size_t end = text.find('\n', at);
  return text.substr(at, end - at);
}

struct Step {
  const char* room;  // where the step starts; the walk must stand there
  int type;
  int k;  // which arrow of that type
  std::function<void(Game&)> closed;  // null: the arrow has no gate
  bool closed_saves;                  // a refused tap still saves
  bool closed_remark;                 // and shows a remark
  std::function<void(Game&)> open;
  const char* target;
  std::function<void(Game&)> after;  // what the tap leaves behind
};

void in_hand(int item) {
  ctr& c = CTR();
  c.cell_index[0][0] = item;
  c.cell_follow_index[0] = 0;
  c.cell_follow_type[0] = 0;
  c.choosed_follow_cell = 0;
}

class Arrows : public ::testing::Test {
 protected:
  Arrows() : g(boot()) {}
  static Boot boot() {
    Boot b;
    b.draw = false;
    return b;
  }
  void go(const std::string& room) {
    CTR().Show_PP = 3;
    g.e().room_goto(room);
    g.frames(3);
    ASSERT_EQ(g.room(), room);
  }
  // Lets the room settle (the tutorial saves its own steps), then forgets
  // every save so that the next one is the arrow's.
  void quiet() {
    g.frames(3);
    close_dialogs(g);
    std::filesystem::remove(std::filesystem::path(g.save_dir()) / "savedata.ini");
  }
  bool has_save() { return std::filesystem::exists(std::filesystem::path(g.save_dir()) / "savedata.ini"); }
  void tap_arrow(int type, int k) {
    obj_goto* a = arrow_of(g, type, k);
    ASSERT_NE(a, nullptr) << "no arrow of type " << type << " [" << k << "] in " << g.room();
    Instance::Box b = a->bbox();
    g.tap((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  }
  Game g;
};

TEST_F(Arrows, WalkEveryLevel0RoomThroughEachGate) {
  go("rm_ch1_1");
  auto action = [](int a) { return [a](Game& g) { tutor(g).action = a; }; };
  auto t3 = [](int v, int idx3) {
    return [v, idx3](Game& g) {
      CTR().teaching3 = v;
      tutor(g).tp_index3 = idx3;
    };
  };
  auto flag = [](int i, int v) { return [i, v](Game&) { CTR().condition[0][i] = v; }; };
  const std::vector<Step> walk = {
      // The chair and its two hand views, while the tutorial leads.
      {"rm_ch1_1", 1, 0, action(8), true, false,
       [](Game& g) { tutor(g).tp_index = 1; }, "rm_ch1_2",
       [](Game& g) { EXPECT_EQ(tutor(g).tp_index, 2); }},
      {"rm_ch1_2", 5, 0, [](Game& g) { tutor(g).tp_index = 16; }, true, false,
       [](Game& g) { tutor(g).tp_index = 2; }, "rm_ch1_3",
       [](Game& g) {
         EXPECT_EQ(tutor(g).tp_index, 3);
         EXPECT_EQ(tutor(g).action, 3);
       }},
      {"rm_ch1_3", 3, 0, action(8), true, false, action(7), "rm_ch1_1", nullptr},
      {"rm_ch1_1", 5, 0, action(8), true, false, action(7), "rm_ch1_3", nullptr},
      {"rm_ch1_3", 1, 0, action(8), true, false, action(7), "rm_ch1_2", nullptr},
      {"rm_ch1_2", 2, 0, action(8), true, false, action(7), "rm_ch1_1", nullptr},
      // Tied to the chair: remark 0. Free and taught: the door.
      {"rm_ch1_1", 4, 0, flag(0, 1), true, true,
       [](Game& g) {
         CTR().condition[0][0] = 2;
         tutor(g).tp_index = 10;
       },
       "rm_ch1_4",
       [](Game& g) {
         EXPECT_EQ(tutor(g).tp_index, 11);
         EXPECT_EQ(tutor(g).action, 8);
       }},
      // The movement lesson: the closet view and back.
      {"rm_ch1_4", 6, 0, t3(0, 2), true, false, t3(1, 2), "rm_ch1_5",
       [](Game& g) { EXPECT_EQ(tutor(g).tp_index3, 3); }},
      {"rm_ch1_5", 7, 0, t3(1, 3), true, false, t3(1, 4), "rm_ch1_4",
       [](Game& g) {
         EXPECT_EQ(tutor(g).tp_index3, 5);
         EXPECT_EQ(CTR().teaching3, 2);
       }},
      {"rm_ch1_4", 24, 0, t3(2, 7), true, false, t3(3, 7), "rm_ch1_1", nullptr},
      {"rm_ch1_1", 4, 0, nullptr, false, false, nullptr, "rm_ch1_4", nullptr},
      // The carded door: dead before the lesson ends, then closed until the card.
      {"rm_ch1_4", 18, 0, flag(6, 1), true, true, flag(6, 2), "rm_ch1_14", nullptr},
      {"rm_ch1_14", 19, 0, nullptr, false, false, nullptr, "rm_ch1_15", nullptr},
      {"rm_ch1_15", 21, 0,
       [](Game& g) {
         slide_hud(g);
         CTR().condition[0][11] = 1;
       },
       true, false, flag(11, 0), "rm_ch1_16", nullptr},
      {"rm_ch1_16", 19, 0, nullptr, false, false, nullptr, "rm_ch1_15", nullptr},
      {"rm_ch1_15", 20, 1, nullptr, false, false, nullptr, "rm_ch1_14", nullptr},
      {"rm_ch1_14", 19, 0, nullptr, false, false, nullptr, "rm_ch1_15", nullptr},
      {"rm_ch1_15", 20, 0, nullptr, false, false, nullptr, "rm_ch1_14", nullptr},
      {"rm_ch1_14", 7, 0, t3(3, 3), true, false, t3(3, 7), "rm_ch1_4", nullptr},
      {"rm_ch1_4", 15, 0, t3(2, 7), true, false, t3(3, 7), "rm_ch1_10", nullptr},
      {"rm_ch1_10", 7, 0, nullptr, false, false, nullptr, "rm_ch1_4", nullptr},
      {"rm_ch1_4", 6, 0, nullptr, false, false, nullptr, "rm_ch1_5", nullptr},
      {"rm_ch1_5", 18, 0, flag(6, 0), true, true, flag(6, 2), "rm_ch1_14", nullptr},
      {"rm_ch1_14", 7, 0, nullptr, false, false, nullptr, "rm_ch1_4", nullptr},
      {"rm_ch1_4", 8, 0, t3(2, 7), true, false, t3(3, 7), "rm_ch1_6", nullptr},
      {"rm_ch1_6", 10, 0, nullptr, false, false, nullptr, "rm_ch1_7", nullptr},
      {"rm_ch1_7", 8, 0, nullptr, false, false, nullptr, "rm_ch1_6", nullptr},
      // The key door: locked without the keys; the first pass goes through
      // the rating interlude.
      {"rm_ch1_6", 9, 0, [](Game&) { CTR().condition[0][10] = 0; }, true, true,
       [](Game&) {
         CTR().condition[0][10] = 0;
         in_hand(9);
       },
       "rm_roomInformation", nullptr},
  };
  for (size_t n = 0; n < walk.size(); ++n) {
    const Step& s = walk[n];
    SCOPED_TRACE("step " + std::to_string(n) + ": " + s.room + " type " + std::to_string(s.type));
    ASSERT_EQ(g.room(), s.room);
    free_run(g);
    if (s.closed) {
      s.closed(g);
      quiet();
      tap_arrow(s.type, s.k);
      g.frames(25);
      EXPECT_EQ(g.room(), s.room) << "the closed gate let the player through";
      EXPECT_EQ(has_save(), s.closed_saves);
      EXPECT_EQ(g.e().exists<obj_Asker>(), s.closed_remark);
      close_dialogs(g);
      free_run(g);
    }
    if (s.open) s.open(g);
    quiet();
    tap_arrow(s.type, s.k);
    ASSERT_TRUE(has_save()) << "an accepted tap saves at once";
    EXPECT_NE(saved_room(g).find(std::string("\"") + s.room + "\""), std::string::npos)
        << saved_room(g);
    if (s.after) s.after(g);
    g.settle(60);
    ASSERT_EQ(g.room(), s.target);
  }

  // Past the interlude the door leads straight on, and the last rooms join up.
  struct Leg {
    const char* room;
    int type, k;
    const char* target;
  };
  const Leg rest[] = {
      {"rm_ch1_6", 9, 0, "rm_ch1_8"},    {"rm_ch1_8", 13, 0, "rm_ch1_9"},
      {"rm_ch1_9", 17, 0, "rm_ch1_13"},  {"rm_ch1_13", 12, 0, "rm_ch1_8"},
      {"rm_ch1_8", 13, 0, "rm_ch1_9"},   {"rm_ch1_9", 17, 1, "rm_ch1_13"},
      {"rm_ch1_13", 12, 0, "rm_ch1_8"},  {"rm_ch1_8", 13, 0, "rm_ch1_9"},
      {"rm_ch1_9", 12, 0, "rm_ch1_8"},   {"rm_ch1_8", 14, 0, "rm_ch1_12"},
      {"rm_ch1_12", 12, 0, "rm_ch1_8"},  {"rm_ch1_8", 16, 0, "rm_ch1_11"},
      {"rm_ch1_11", 12, 0, "rm_ch1_8"},  {"rm_ch1_8", 17, 0, "rm_ch1_13"},
      {"rm_ch1_13", 12, 0, "rm_ch1_8"},  {"rm_ch1_8", 8, 0, "rm_ch1_6"},
      {"rm_ch1_6", 7, 0, "rm_ch1_4"},
  };
  go("rm_ch1_6");
  CTR().clickable_layer = 0;  // the rating dialog left behind by the jump
  for (const Leg& l : rest) {
    SCOPED_TRACE(std::string(l.room) + " type " + std::to_string(l.type));
    ASSERT_EQ(g.room(), l.room);
    free_run(g);
    quiet();
    tap_arrow(l.type, l.k);
    EXPECT_TRUE(has_save());
    g.settle(60);
    ASSERT_EQ(g.room(), l.target);
  }
  // The planks' side: reached from the closet view by the planks, not by arrow.
  go("rm_ch1_17");
  const Leg planks[] = {{"rm_ch1_17", 23, 0, "rm_ch1_18"},
                        {"rm_ch1_18", 22, 0, "rm_ch1_17"},
                        {"rm_ch1_17", 6, 0, "rm_ch1_5"}};
  for (const Leg& l : planks) {
    SCOPED_TRACE(std::string(l.room) + " type " + std::to_string(l.type));
    ASSERT_EQ(g.room(), l.room);
    free_run(g);
    quiet();
    tap_arrow(l.type, l.k);
    EXPECT_TRUE(has_save());
    g.settle(60);
    ASSERT_EQ(g.room(), l.target);
  }
}

TEST_F(Arrows, RemarkArrowSavesAndStays) {
  go("rm_ch1_7");
  free_run(g);
  quiet();
  tap_arrow(11, 0);
  g.frames(25);
  EXPECT_EQ(g.room(), "rm_ch1_7");
  EXPECT_TRUE(g.e().exists<obj_Asker>());
  EXPECT_TRUE(has_save()) << "the remark arrow still saves";
}

TEST_F(Arrows, NoArrowActsUnderAnOverlayTheHudOrTheCraftingLesson) {
  go("rm_ch1_4");
  struct Case {
    const char* what;
    std::function<void(Game&)> set;
  };
  const Case cases[] = {
      {"crafting lesson",
       [](Game& g) {
         // The lesson runs only while the saw and the mop are carried.
         CTR().cell_index[0][1] = 16;
         CTR().cell_index[2][0] = 7;
         tutor(g).tp_index4 = 1;
       }},
      {"overlay", [](Game&) { CTR().clickable_layer = 1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    free_run(g);
    c.set(g);
    quiet();  // the tutorial saves its own lesson steps
    tap_arrow(8, 0);
    g.frames(25);
    EXPECT_EQ(g.room(), "rm_ch1_4");
    EXPECT_FALSE(has_save()) << "a refused tap saves nothing";
    CTR().clickable_layer = 0;
  }
}

// The way to the valves lies under the HUD's right-hand column: only with
// the HUD slid away can it be tapped.
TEST_F(Arrows, ValvesArrowWaitsForTheHudToSlideAway) {
  go("rm_ch1_15");
  free_run(g);
  ASSERT_TRUE(g.run_until([&] { return g.e().exists<obj_ui_switcher>(); }, 30));
  g.frames(40);
  quiet();
  tap_arrow(21, 0);
  g.frames(25);
  EXPECT_EQ(g.room(), "rm_ch1_15");
  EXPECT_FALSE(has_save()) << "the tap fell on the HUD";
  // It opened the inventory instead; closed again, the HUD can slide away.
  obj_UI_inventory* w = g.e().find<obj_UI_inventory>();
  ASSERT_NE(w, nullptr);
  w->Close();
  g.run_until([&] { return !g.e().exists<obj_UI_inventory>() && CTR().clickable_layer == 0; }, 120);
  slide_hud(g);
  quiet();
  tap_arrow(21, 0);
  EXPECT_TRUE(has_save());
  g.settle(60);
  EXPECT_EQ(g.room(), "rm_ch1_16");
}

// A second tap during the fade saves again but starts no second journey.
TEST_F(Arrows, SecondTapDuringTheFadeSavesButTravelsOnce) {
  go("rm_ch1_8");
  free_run(g);
  quiet();
  tap_arrow(13, 0);
  ASSERT_TRUE(g.e().exists<obj_smoothTravel>());
  std::filesystem::remove(std::filesystem::path(g.save_dir()) / "savedata.ini");
  tap_arrow(13, 0);
  EXPECT_TRUE(has_save());
  EXPECT_EQ(g.e().instance_number("obj_smoothTravel"), 1);
  g.settle(60);
  EXPECT_EQ(g.room(), "rm_ch1_9");
}

}  // namespace
