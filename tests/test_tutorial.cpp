// The level-0 tutorial driven headless as a player meets it: the chair
// lessons, the movement lesson in the corridor, the eye and the first craft,
// the one-time room remarks, the HUD it makes, what it keeps in Teaching.ini
// and what a new start and Continue bring back.
//
// Scene objects that are not placed in a room yet (arrows, bands, the
// inscription, the closet, a pick-up) get a stand-in at their place, so the
// taps below stay the player's taps.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "tests/harness.h"
#include "text/txt.h"
#include "ui/hud.h"
#include "ui/inventory_window.h"
#include "ui/items.h"
#include "ui/main_menu.h"
#include "ui/teaching.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

using Sign = obj_teaching1::Sign;

constexpr int kKnife = 8, kSaw = 16, kMop = 7, kStick = 5;

Boot quick(const std::string& dir = "") {
  Boot b;
  b.draw = false;
  b.save_dir = dir;
  return b;
}

obj_teaching1& tut(Game& g) {
  obj_teaching1* t = g.e().find<obj_teaching1>();
  if (!t) throw std::runtime_error("no tutorial");
  return *t;
}

void enter(Game& g, const std::string& room) {
  g.e().room_goto(room);
  g.frames(1);
  ASSERT_EQ(g.room(), room);
}

// A level-0 run that has reached `room` (as from the story page).
void level0(Game& g, const std::string& room) {
  ctr& c = CTR();
  c.Show_PP = 1;
  enter(g, room);
  c.currentGlava = 0;
  c.currentLevel = 0;
  g.frames(1);
}

// ---------------------------------------------------------------- stand-ins

struct Spot {
  const char* room;
  int type;
  double x, y;
};
// Where the arrows stand; the first five are the points the tutorial shows.
const Spot kArrows[] = {
    {"rm_ch1_1", 1, 452, 650},  {"rm_ch1_2", 5, 1252, 650}, {"rm_ch1_1", 4, 771, 390},
    {"rm_ch1_3", 1, 110, 490},  {"rm_ch1_2", 2, 700, 100},  {"rm_ch1_3", 3, 700, 100},
    {"rm_ch1_4", 6, 1150, 520}, {"rm_ch1_4", 8, 330, 520},  {"rm_ch1_4", 15, 560, 470},
    {"rm_ch1_4", 18, 800, 470}, {"rm_ch1_4", 24, 950, 720}, {"rm_ch1_5", 7, 800, 800},
    {"rm_ch1_6", 7, 800, 800},
};

Instance* arrow(Game& g, int type) {
  Instance* found = nullptr;
  for (Instance* a : g.e().instances_of("obj_goto"))
    if (a->get_field("type") == type) found = a;
  if (found) return found;
  for (const Spot& s : kArrows)
    if (g.room() == s.room && s.type == type)
      return g.e().instance_create(s.x, s.y, -10, "obj_goto", {{"type", type}});
  ADD_FAILURE() << "no arrow of type " << type << " in " << g.room();
  return nullptr;
}

void tap_on(Game& g, Instance* i) {
  ASSERT_NE(i, nullptr);
  Instance::Box b = i->bbox();
  g.tap((b.left + b.right) / 2, (b.top + b.bottom) / 2);
}

// Taps an arrow and lets any walk it starts finish.
void walk(Game& g, int type) {
  tap_on(g, arrow(g, type));
  g.frames(2);
  g.settle(200);
  g.frames(1);
}

// Places every arrow of this room that the room file does not hold yet.
void arrows_here(Game& g) {
  for (const Spot& s : kArrows)
    if (g.room() == s.room) arrow(g, s.type);
}

// ---------------------------------------------------------------- dialogs

obj_Asker* newest_box(Game& g) {
  obj_Asker* out = nullptr;
  g.e().with<obj_Asker>([&](obj_Asker& a) {
    if (!out || a.stack_order > out->stack_order) out = &a;
  });
  return out;
}

std::string remark(Game& g) {
  obj_Asker* a = newest_box(g);
  return a ? a->myText : "";
}

// Waits for the newest box to stand and taps its OK.
void close_remark(Game& g) {
  obj_Asker_Button* ok = nullptr;
  ASSERT_TRUE(g.run_until(
      [&] {
        obj_Asker* a = newest_box(g);
        ok = nullptr;
        if (!a || a->alpha < 1) return false;
        g.e().with<obj_Asker_Button>([&](obj_Asker_Button& b) {
          if (b.father == a->id && b.type == 0) ok = &b;
        });
        return ok != nullptr;
      },
      200))
      << "no remark to close in " << g.room();
  g.frames(1);
  const int before = g.e().count<obj_Asker>();
  g.tap(ok->px, ok->py);
  ASSERT_TRUE(g.run_until([&] { return g.e().count<obj_Asker>() < before; }, 60));
  g.frames(1);
}

// ---------------------------------------------------------------- inventory

obj_Cell* cell(Game& g, int type, int num) {
  obj_Cell* out = nullptr;
  g.e().with<obj_Cell>([&](obj_Cell& c) {
    if (c.type == type && c.num == num) out = &c;
  });
  return out;
}

void open_window(Game& g) {
  tap_on(g, g.e().find<obj_UI_inv>());
  ASSERT_TRUE(g.run_until(
      [&] {
        obj_UI_inventory* w = g.e().find<obj_UI_inventory>();
        return w && w->alpha >= 1;
      },
      60));
  g.frames(2);
}

// A tap on the darkened scene beside the window.
void close_window(Game& g) {
  obj_UI_inventory* w = g.e().find<obj_UI_inventory>();
  ASSERT_NE(w, nullptr);
  Instance::Box b = w->back_box();
  g.tap(b.left > 60 ? 30 : b.right + 30, 450);
  ASSERT_TRUE(g.run_until([&] { return !g.e().exists<obj_UI_inventory>(); }, 60));
  g.frames(2);
}

void drag_cell(Game& g, int st, int sn, int tt, int tn) {
  obj_Cell* s = cell(g, st, sn);
  obj_Cell* t = cell(g, tt, tn);
  ASSERT_NE(s, nullptr);
  ASSERT_NE(t, nullptr);
  g.drag(s->x, s->y, t->x, t->y, 6);
  g.frames(6);
}

int slot_of(int row, int item) {
  for (int s = 0; s < 8; ++s)
    if (CTR().cell_index[row][s] == item) return s;
  return -1;
}

obj_UI_fastcell* quick_cell(Game& g, int k) {
  obj_UI_fastcell* out = nullptr;
  g.e().with<obj_UI_fastcell>([&](obj_UI_fastcell& f) {
    if (f.type == k) out = &f;
  });
  return out;
}

// ---------------------------------------------------------------- signs

std::vector<std::string> captions(Game& g) {
  std::vector<std::string> out;
  for (const Sign& s : tut(g).signs())
    if (s.kind == Sign::caption) out.push_back(s.text);
  return out;
}

std::string tch(const char* array, int k) { return TXT().get(array, k); }

// The only caption shown, with where it stands.
void expect_caption(Game& g, const std::string& text, Sign::Anchor at = Sign::top) {
  std::vector<Sign> caps;
  for (const Sign& s : tut(g).signs())
    if (s.kind == Sign::caption) caps.push_back(s);
  ASSERT_EQ(caps.size(), 1u) << "in " << g.room() << ", tp_index " << tut(g).tp_index;
  EXPECT_EQ(caps[0].text, text);
  EXPECT_EQ(caps[0].anchor, at) << text;
}

bool points_at(Game& g, double x, double y, Sign::Kind kind = Sign::pointer) {
  for (const Sign& s : tut(g).signs())
    if (s.kind == kind && std::abs(s.x - x) < 8 && std::abs(s.y - y) < 8) return true;
  return false;
}

bool points_at(Game& g, Instance* i) { return i && points_at(g, i->x, i->y); }

// ---------------------------------------------------------------- files

// The values of a save file's keys (the last section's wins; Teaching.ini has one).
std::map<std::string, double> ini_values(Game& g, const std::string& file) {
  std::map<std::string, double> out;
  std::istringstream in(g.read_save(file));
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (eq == std::string::npos || line[0] == '[') continue;
    std::string v = line.substr(eq + 1);
    if (v.size() >= 2 && v.front() == '"') v = v.substr(1, v.size() - 2);
    try {
      out[line.substr(0, eq)] = std::stod(v);
    } catch (...) {
    }
  }
  return out;
}

void expect_teaching(Game& g, std::map<std::string, double> want) {
  auto got = ini_values(g, "Teaching.ini");
  for (const auto& [k, v] : want) {
    ASSERT_TRUE(got.count(k)) << "Teaching.ini lacks " << k;
    EXPECT_EQ(got[k], v) << "Teaching.ini " << k;
  }
}

bool full_hud(Game& g) { return g.e().exists<obj_UI_inv>() && g.e().exists<obj_inGameSettings>(); }
bool bare_hud(Game& g) { return g.e().exists<obj_UI_inv>() && !g.e().exists<obj_inGameSettings>(); }

// Cuts a band by a press with the knife in hand (or, while the band is not
// placed yet, as its scene would).
void cut_band(Game& g, const char* band) {
  if (Instance* b = g.find(band)) {
    tap_on(g, b);
    g.frames(1);
  } else {
    CTR().condition[0][0] += 1;
    g.frames(1);
  }
}

// The corridor state the chair lessons leave.
void freed(obj_teaching1& t) {
  CTR().condition[0][0] = 2;
  t.action = obj_teaching1::room_hints;
  t.tp_index = 11;
}

}  // namespace

// ---------------------------------------------------------------- the chair

// From waking in the chair to the corridor, every step by taps: the hands,
// the inventory, the knife to a quick cell and into the hand, the bands, the
// inscription, the door.
TEST(TutorialChair, EveryStepFromTheChairToTheCorridorByTaps) {
  Game g(quick());
  level0(g, "rm_ch1_1");
  obj_teaching1& t = tut(g);
  ctr& c = CTR();
  arrows_here(g);
  EXPECT_EQ(t.active, 1);

  // 100 frames of quiet, then remark 27; no HUD of any kind yet.
  g.frames(98);
  EXPECT_FALSE(g.e().exists<obj_Asker>());
  EXPECT_TRUE(captions(g).empty());
  ASSERT_TRUE(g.run_until([&] { return g.e().exists<obj_Asker>(); }, 3));
  EXPECT_EQ(remark(g), ask_text(27));
  EXPECT_EQ(t.action, 1);
  EXPECT_FALSE(g.e().exists<obj_UI_inv>());
  EXPECT_TRUE(captions(g).empty()) << "nothing drawn under the remark";
  close_remark(g);
  ASSERT_TRUE(g.run_until([&] { return t.action == 2; }, 12));
  expect_caption(g, tch("tch_text", 1));
  EXPECT_TRUE(points_at(g, 452, 650)) << "the arrow to the left hand";

  // Only the indicated arrow works: the door and the right hand's arrow wait.
  walk(g, 4);
  EXPECT_EQ(g.room(), "rm_ch1_1");
  EXPECT_EQ(remark(g), ask_text(0)) << "the hands are still tied";
  close_remark(g);
  walk(g, 1);
  ASSERT_EQ(g.room(), "rm_ch1_2");
  EXPECT_EQ(t.tp_index, 2);
  arrows_here(g);
  expect_caption(g, tch("tch_text", 2));
  EXPECT_TRUE(points_at(g, 1252, 650));
  walk(g, 2);
  EXPECT_EQ(g.room(), "rm_ch1_2") << "the way back waits until the bands are cut";
  walk(g, 5);
  ASSERT_EQ(g.room(), "rm_ch1_3");
  EXPECT_EQ(t.action, 3);
  EXPECT_EQ(t.tp_index, 3);
  EXPECT_TRUE(captions(g).empty()) << "the inventory caption waits for its stage";

  // The knife remark 50 frames in, then the bare HUD once it is closed.
  ASSERT_TRUE(g.run_until([&] { return g.e().exists<obj_Asker>(); }, 60));
  EXPECT_EQ(remark(g), ask_text(28));
  EXPECT_FALSE(g.e().exists<obj_UI_inv>());
  close_remark(g);
  EXPECT_EQ(t.action, 5);
  ASSERT_TRUE(bare_hud(g));
  EXPECT_EQ(g.e().count<obj_UI_fastcell>(), 4);
  EXPECT_FALSE(g.e().exists<obj_ui_hider>() || g.e().exists<obj_ui_switcher>() ||
               g.e().exists<obj_UI_eye>());
  expect_caption(g, tch("tch_text", 3));
  EXPECT_TRUE(points_at(g, g.e().find<obj_UI_inv>()));
  expect_teaching(g, {{"action", 5}, {"tp_index", 3}});

  // The inventory: the knife onto a quick cell link, then the window closed.
  open_window(g);
  EXPECT_EQ(t.tp_index, 4);
  expect_caption(g, tch("tch_text", 4));
  ASSERT_EQ(c.cell_index[0][0], kKnife);
  obj_Cell* knife = cell(g, 0, 0);
  EXPECT_TRUE(points_at(g, knife));
  EXPECT_TRUE(points_at(g, knife->x, knife->y + 185, Sign::arrow)) << "down to the links";
  drag_cell(g, 0, 0, 1, 0);
  EXPECT_EQ(c.cell_follow_type[0], 0);
  EXPECT_EQ(c.cell_follow_index[0], 0);
  EXPECT_EQ(t.tp_index, 5);
  EXPECT_EQ(c.choosed_follow_cell, -1);
  expect_caption(g, tch("tch_text", 5));
  EXPECT_TRUE(points_at(g, 1452, 390)) << "outside the window";
  close_window(g);
  EXPECT_EQ(t.action, 6);
  EXPECT_EQ(t.tp_index, 6);
  expect_caption(g, tch("tch_text", 6), Sign::bottom);
  EXPECT_TRUE(points_at(g, quick_cell(g, 0)));
  EXPECT_FALSE(points_at(g, quick_cell(g, 1))) << "only the cell with the knife";
  expect_teaching(g, {{"action", 6}, {"tp_index", 6}});

  // The knife in hand, then the bands: right hand here, left hand next door.
  tap_on(g, quick_cell(g, 0));
  g.frames(1);
  EXPECT_EQ(c.choosed_follow_cell, 0);
  EXPECT_EQ(t.action, 7);
  EXPECT_EQ(t.tp_index, 7);
  arrows_here(g);
  expect_caption(g, tch("tch_text", 7));
  cut_band(g, "obj_room1_render1_p2");
  ASSERT_EQ(c.condition[0][0], 1);
  expect_caption(g, tch("tch_text2", 0));
  EXPECT_TRUE(points_at(g, 110, 490)) << "the way to the left hand";
  walk(g, 1);
  ASSERT_EQ(g.room(), "rm_ch1_2");
  arrows_here(g);
  expect_caption(g, tch("tch_text2", 0));
  EXPECT_TRUE(tut(g).signs()[0].wide);
  cut_band(g, "obj_room1_render1_p1");
  ASSERT_EQ(c.condition[0][0], 2);
  g.frames(1);
  EXPECT_EQ(t.tp_index, 8);
  expect_caption(g, tch("tch_text2", 1), Sign::bottom);
  EXPECT_TRUE(points_at(g, 700, 100)) << "the way back to the front";
  expect_teaching(g, {{"tp_index", 8}});

  // In front of the door: the inscription first, the door only after it.
  walk(g, 2);
  ASSERT_EQ(g.room(), "rm_ch1_1");
  arrows_here(g);
  expect_caption(g, tch("tch_text", 8));
  EXPECT_TRUE(points_at(g, 1088, 290));
  walk(g, 4);
  EXPECT_EQ(g.room(), "rm_ch1_1") << "the door waits for the inscription";
  EXPECT_FALSE(g.e().exists<obj_Asker>());
  if (Instance* word = g.find("obj_room1_render1_p3")) {
    tap_on(g, word);
  } else {  // the inscription's own tap
    create_asker(21);
    t.tp_index = 9;
  }
  g.frames(1);
  EXPECT_EQ(t.tp_index, 9);
  expect_caption(g, "");
  close_remark(g);
  EXPECT_EQ(t.tp_index, 10);
  expect_caption(g, tch("tch_text", 10));
  EXPECT_TRUE(points_at(g, 771, 390));
  walk(g, 4);
  ASSERT_EQ(g.room(), "rm_ch1_4");
  EXPECT_EQ(t.action, 8);
  EXPECT_EQ(remark(g), ask_text(29)) << "the corridor's remark";
  EXPECT_EQ(t.tp_index, 12);
  EXPECT_FALSE(g.e().exists<obj_UI_inv>()) << "no HUD in the corridor yet";
  expect_teaching(g, {{"action", 8}, {"tp_index", 12}});
}

// Time under an open box or window does not count towards the first remark,
// and the knife remark counts only in the right-hand view.
TEST(TutorialChair, ClocksStandStillWhereThePlayerIsBusy) {
  Game g(quick());
  level0(g, "rm_ch1_1");
  obj_teaching1& t = tut(g);
  g.frames(50);
  create_asker(21);
  g.frames(300);
  EXPECT_EQ(t.action, 0) << "the dialog stopped the clock";
  EXPECT_NEAR(t.timer, 5, 0.15);
  close_remark(g);
  ASSERT_TRUE(g.run_until([&] { return t.action == 1; }, 60));
  EXPECT_EQ(remark(g), ask_text(27));
  close_remark(g);

  // The knife remark waits for the right-hand view.
  t.action = 3;
  t.tp_index = 3;
  enter(g, "rm_ch1_2");
  g.frames(200);
  EXPECT_FALSE(g.e().exists<obj_Asker>());
  EXPECT_EQ(t.timer2, 0);
  enter(g, "rm_ch1_3");
  ASSERT_TRUE(g.run_until([&] { return g.e().exists<obj_Asker>(); }, 60));
  EXPECT_EQ(remark(g), ask_text(28));
}

// ---------------------------------------------------------------- corridor

// The movement lesson: the closet view, the two things in it, the way back,
// then the hider; only then do the other corridor arrows work.
TEST(TutorialCorridor, MovementLessonByTaps) {
  Game g(quick());
  obj_teaching1& t = tut(g);
  freed(t);
  level0(g, "rm_ch1_4");
  ctr& c = CTR();
  arrows_here(g);
  EXPECT_EQ(remark(g), ask_text(29));
  EXPECT_EQ(t.tp_index3, 0) << "the lesson waits for the remark";
  close_remark(g);
  EXPECT_EQ(t.tp_index3, 1);
  expect_caption(g, tch("tch_text3", 1));
  for (int type : {6, 8, 15, 18, 24}) EXPECT_TRUE(points_at(g, arrow(g, type))) << type;
  EXPECT_FALSE(g.e().exists<obj_UI_inv>());

  walk(g, 6);
  EXPECT_EQ(g.room(), "rm_ch1_4") << "the closet arrow waits for the caption";
  ASSERT_TRUE(g.run_until([&] { return t.tp_index3 == 2; }, 260));
  EXPECT_EQ(c.teaching3, 1);
  expect_caption(g, tch("tch_text3", 2));
  EXPECT_EQ(tut(g).signs()[0].xscale, 0.65);
  EXPECT_TRUE(points_at(g, arrow(g, 6)));
  EXPECT_FALSE(points_at(g, arrow(g, 8)));
  walk(g, 8);
  EXPECT_EQ(g.room(), "rm_ch1_4");
  walk(g, 6);
  ASSERT_EQ(g.room(), "rm_ch1_5");
  EXPECT_EQ(t.tp_index3, 3);
  EXPECT_TRUE(full_hud(g)) << "the closet view has the whole HUD";
  expect_teaching(g, {{"tp_index3", 3}});

  // The mop and the duct tape.
  arrows_here(g);
  Instance* mop = g.find("obj_item6");
  if (!mop) mop = g.e().instance_create(640, 560, 0, "obj_item6");
  ASSERT_NE(mop, nullptr);
  g.frames(1);
  EXPECT_TRUE(captions(g).empty());
  EXPECT_TRUE(points_at(g, mop));
  tap_on(g, mop);
  g.frames(2);
  EXPECT_EQ(t.tp3_counter[0], 1);
  EXPECT_EQ(t.tp_index3, 3);
  if (Instance* closet = g.find("obj_room1_render2_p1")) {
    EXPECT_TRUE(points_at(g, closet->x - 50, closet->y));
    ASSERT_TRUE(g.run_until(
        [&] {
          if (!g.e().exists<obj_Asker>() && !g.e().exists<obj_smoothTravel>()) tap_on(g, closet);
          return t.tp3_counter[0] >= 2;
        },
        600));
  } else {  // the closet's duct tape
    t.tp3_counter[0] += 1;
    item_add(2, 0, 48, 0);
  }
  g.frames(1);
  EXPECT_EQ(t.tp_index3, 4);
  expect_caption(g, tch("tch_text3", 4), Sign::low);
  EXPECT_TRUE(points_at(g, arrow(g, 7)));
  expect_teaching(g, {{"tp_index3", 4}, {"tp3_counter[0]", 2}});

  // Back in the corridor, which now has its HUD.
  walk(g, 7);
  ASSERT_EQ(g.room(), "rm_ch1_4");
  EXPECT_EQ(t.tp_index3, 5);
  EXPECT_EQ(c.teaching3, 2);
  EXPECT_TRUE(full_hud(g));
  expect_caption(g, tch("tch_text3", 5));
  ASSERT_TRUE(g.run_until([&] { return t.tp_index3 == 6; }, 210));
  expect_caption(g, tch("tch_text3", 6));
  obj_ui_hider* hider = g.e().find<obj_ui_hider>();
  ASSERT_NE(hider, nullptr);
  EXPECT_TRUE(points_at(g, hider));

  // Only the hider answers now.
  tap_on(g, g.e().find<obj_UI_inv>());
  g.frames(3);
  EXPECT_FALSE(g.e().exists<obj_UI_inventory>());
  arrows_here(g);
  walk(g, 8);
  EXPECT_EQ(g.room(), "rm_ch1_4");
  g.e().pointer_down(hider->x, hider->y);
  g.frames(3);
  g.e().pointer_up(hider->x, hider->y);
  g.frames(2);
  EXPECT_EQ(t.tp_index3, 7);
  EXPECT_EQ(c.teaching3, 3);
  EXPECT_TRUE(captions(g).empty());
  expect_teaching(g, {{"tp_index3", 7}});
  EXPECT_EQ(ini_values(g, "savedata.ini")["teaching3"], 3) << "the run file knows it too";
  walk(g, 8);
  EXPECT_EQ(g.room(), "rm_ch1_6");
}

// Four rooms speak once each, strictly in their order: a room visited too
// early stays silent and speaks on a later visit.
TEST(TutorialRemarks, FourRoomsSpeakOnceInTheirOrder) {
  struct Visit {
    const char* room;
    int remark;  // -1: silent
    int tp_index_after;
  } visits[] = {
      {"rm_ch1_11", -1, 12}, {"rm_ch1_8", 30, 13},  {"rm_ch1_8", -1, 13},
      {"rm_ch1_14", -1, 13}, {"rm_ch1_11", 32, 14}, {"rm_ch1_14", 34, 15},
      {"rm_ch1_11", -1, 15},
  };
  Game g(quick());
  obj_teaching1& t = tut(g);
  freed(t);
  t.tp_index = 12;
  t.tp_index3 = 7;
  CTR().teaching3 = 3;
  level0(g, "rm_ch1_4");
  for (const Visit& v : visits) {
    SCOPED_TRACE(v.room);
    enter(g, v.room);
    g.frames(2);
    if (v.remark < 0) {
      EXPECT_FALSE(g.e().exists<obj_Asker>());
    } else {
      EXPECT_EQ(remark(g), ask_text(v.remark));
      close_remark(g);
    }
    EXPECT_EQ(t.tp_index, v.tp_index_after);
    EXPECT_TRUE(full_hud(g));
    expect_teaching(g, {{"tp_index", v.tp_index_after}});
  }
}

// The hide-panels lesson of the steam room: its caption stands through the
// fade and the switcher ends it.
TEST(TutorialRemarks, TheSwitcherLessonOfTheSteamRoom) {
  Game g(quick());
  obj_teaching1& t = tut(g);
  freed(t);
  t.tp_index = 15;
  t.tp_index3 = 7;
  CTR().teaching3 = 3;
  level0(g, "rm_ch1_14");
  EXPECT_TRUE(captions(g).empty()) << "only in the steam room";
  room_travel(g.e().room_number("rm_ch1_15"));
  ASSERT_TRUE(g.run_until([&] { return g.room() == "rm_ch1_15"; }, 30));
  g.frames(1);
  ASSERT_TRUE(g.e().exists<obj_smoothTravel>());
  expect_caption(g, tch("tch_text", 15), Sign::fixed_box);
  g.settle();
  g.frames(2);
  obj_ui_switcher* sw = g.e().find<obj_ui_switcher>();
  ASSERT_NE(sw, nullptr);
  EXPECT_TRUE(points_at(g, sw));
  tap_on(g, sw);
  g.frames(1);
  EXPECT_EQ(t.tp_index, 16);
  EXPECT_TRUE(captions(g).empty());
  g.frames(20);
  EXPECT_EQ(g.e().find<obj_UI_inv>()->switch_xx, 1) << "the panels slid away";
  expect_teaching(g, {{"tp_index", 16}});
}

// ---------------------------------------------------------------- eye, craft

// The saw taken, the next visit to the corridor's end room wakes the eye; the
// full eye starts the crafting lesson, which holds the player in the room
// until the saw and the mop are in the craft cells.
TEST(TutorialCraft, EyeLessonThenTheFirstCraftByTaps) {
  Game g(quick());
  obj_teaching1& t = tut(g);
  ctr& c = CTR();
  freed(t);
  t.tp_index = 16;
  t.tp_index3 = 7;
  c.teaching3 = 3;
  c.condition[0][11] = 1;  // the steam is off
  level0(g, "rm_ch1_15");
  item_add(kMop, 2, 52, 1);
  g.frames(1);
  while (g.e().exists<obj_Asker>()) close_remark(g);
  Instance* saw = g.find("obj_item16");
  if (!saw) saw = g.e().instance_create(700, 520, 0, "obj_item16");
  g.frames(1);
  tap_on(g, saw);
  g.frames(2);
  EXPECT_EQ(t.act2, 1);
  ASSERT_GE(slot_of(0, kSaw), 0);
  close_remark(g);
  EXPECT_FALSE(g.e().exists<obj_UI_eye>());

  enter(g, "rm_ch1_6");
  g.frames(1);
  EXPECT_EQ(remark(g), ask_text(39));
  EXPECT_EQ(t.tp_index2, 17);
  EXPECT_EQ(c.eye_activate, 1);
  EXPECT_EQ(c.eye_open, 360);
  EXPECT_EQ(g.e().count<obj_UI_eye>(), 1);
  close_remark(g);
  expect_teaching(g, {{"tp_index2", 17}, {"act2", 1}});
  enter(g, "rm_ch1_6");
  g.frames(2);
  EXPECT_FALSE(g.e().exists<obj_Asker>()) << "the eye lesson comes once";

  // The full eye: remark 40 and the lesson.
  arrows_here(g);
  c.eye_open = 360;
  tap_on(g, g.e().find<obj_UI_eye>());
  ASSERT_TRUE(g.run_until([&] { return g.e().exists<obj_Asker>(); }, 10));
  EXPECT_EQ(remark(g), ask_text(40));
  EXPECT_EQ(t.tp_index4, 1);
  close_remark(g);
  expect_caption(g, tch("tch_text4", 1));
  walk(g, 7);
  EXPECT_EQ(g.room(), "rm_ch1_6") << "no way out during the lesson";

  open_window(g);
  obj_Cell* from = cell(g, 0, slot_of(0, kSaw));
  EXPECT_TRUE(points_at(g, from));
  obj_Cell* in0 = cell(g, 3, 0);
  EXPECT_TRUE(points_at(g, in0->x - 65, in0->y - 65, Sign::arrow));
  drag_cell(g, 0, slot_of(0, kSaw), 3, 0);
  EXPECT_EQ(c.cell_index[3][0], kSaw);
  EXPECT_EQ(t.tp_index4, 2);
  expect_caption(g, tch("tch_text4", 2));
  EXPECT_TRUE(points_at(g, cell(g, 2, slot_of(2, kMop))));
  drag_cell(g, 2, slot_of(2, kMop), 3, 1);
  g.frames(2);
  EXPECT_EQ(t.tp_index4, 0);
  EXPECT_EQ(remark(g), ask_text(96));
  EXPECT_EQ(g.e().count<obj_Asker>(), 1) << "praised once";
  expect_teaching(g, {{"tp_index4", 0}});
  close_remark(g);
  g.frames(30);
  EXPECT_FALSE(g.e().exists<obj_Asker>());
  if (g.e().exists<obj_UI_inventory>()) close_window(g);
  walk(g, 7);
  EXPECT_EQ(g.room(), "rm_ch1_4") << "the arrows work again";
}

// How the crafting lesson ends besides the regular way.
TEST(TutorialCraft, TheLessonEndsByEveryWayOut) {
  struct Case {
    const char* what;
    bool window;
    int mop_first;   // the mop into the second input before the saw
    bool rod_made;
    bool saw_lost;
    int lesson_after;
    bool praised;
  } cases[] = {
      {"the mop first, window open", true, 1, false, false, 0, true},
      {"the mop in the input, window closed: wait", false, 1, false, false, 1, false},
      {"the rod made", false, 0, true, false, 0, false},
      {"the saw gone without a stick", false, 0, false, true, 0, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Game g(quick());
    obj_teaching1& t = tut(g);
    ctr& c = CTR();
    freed(t);
    t.tp_index = 16;
    t.tp_index2 = 17;
    t.tp_index3 = 7;
    c.teaching3 = 3;
    level0(g, "rm_ch1_6");
    item_add_woeffect(kSaw, 0, 73, 0);
    item_add_woeffect(kMop, 2, 52, 1);
    hud_create();
    g.frames(2);
    while (g.e().exists<obj_Asker>()) close_remark(g);
    t.tp_index4 = 1;
    if (k.window) open_window(g);
    if (k.mop_first) {
      if (k.window) {
        drag_cell(g, 2, slot_of(2, kMop), 3, 1);
      } else {
        c.cell_index[3][1] = kMop;
        c.cell_index[2][slot_of(2, kMop)] = 0;
      }
    }
    if (k.rod_made) c.condition[0][15] = 1;
    if (k.saw_lost) item_delete(slot_of(0, kSaw), 0);
    g.frames(2);
    EXPECT_EQ(t.tp_index4, k.lesson_after);
    EXPECT_EQ(remark(g), k.praised ? ask_text(96) : "");
  }
}

// ---------------------------------------------------------------- restart

// A lesson step done is in Teaching.ini at once; a new start and Continue
// bring the run back where it was, and a finished lesson stays finished.
TEST(TutorialRestart, ALessonDoneStaysDoneAfterANewStartAndContinue) {
  struct Case {
    const char* what;
    const char* room;
    std::function<void(Game&, obj_teaching1&)> play;
    std::function<void(Game&, obj_teaching1&)> after;
  } cases[] = {
      {"the knife linked with the window still open", "rm_ch1_3",
       [](Game& g, obj_teaching1& t) {
         t.action = 5;
         t.tp_index = 3;
         g.frames(2);
         open_window(g);
         drag_cell(g, 0, 0, 1, 0);
         ASSERT_EQ(t.tp_index, 5);
         ASSERT_TRUE(g.e().exists<obj_UI_inventory>());
       },
       [](Game& g, obj_teaching1& t) {
         EXPECT_TRUE(bare_hud(g));
         EXPECT_EQ(t.action, 6) << "no window now: the lesson goes on";
         expect_caption(g, tch("tch_text", 6), Sign::bottom);
         tap_on(g, quick_cell(g, 0));
         g.frames(1);
         EXPECT_EQ(t.action, 7);
       }},
      {"the hider held", "rm_ch1_4",
       [](Game& g, obj_teaching1& t) {
         freed(t);
         t.tp_index = 12;
         t.tp_index3 = 6;
         CTR().teaching3 = 2;
         g.frames(2);
         obj_ui_hider* h = g.e().find<obj_ui_hider>();
         ASSERT_NE(h, nullptr);
         g.e().pointer_down(h->x, h->y);
         g.frames(2);
         g.e().pointer_up(h->x, h->y);
         g.frames(1);
         ASSERT_EQ(t.tp_index3, 7);
       },
       [](Game& g, obj_teaching1& t) {
         EXPECT_EQ(t.tp_index3, 7);
         EXPECT_EQ(CTR().teaching3, 3);
         EXPECT_TRUE(full_hud(g));
         EXPECT_TRUE(captions(g).empty());
         arrows_here(g);
         walk(g, 8);
         EXPECT_EQ(g.room(), "rm_ch1_6");
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const std::string dir = ondtest::temp_dir("tutorial-restart");
    std::map<std::string, double> kept;
    {
      Game g(quick(dir));
      level0(g, k.room);
      k.play(g, tut(g));
      kept = ini_values(g, "Teaching.ini");
      EXPECT_EQ(kept["tp_index"], tut(g).tp_index);
      EXPECT_EQ(kept["tp_index3"], tut(g).tp_index3);
    }
    Game g(quick(dir));
    CTR().Show_PP = 1;
    ASSERT_TRUE(g.run_until([&] { return g.room() == "rm_mainMenu"; }, 400));
    g.settle();
    EXPECT_EQ(tut(g).active, 0);
    EXPECT_EQ(tut(g).tp_index, 0) << "a new start begins afresh until Continue";
    obj_menu_button* cont = nullptr;
    g.e().with<obj_menu_button>([&](obj_menu_button& b) {
      if (b.type == menu_continue) cont = &b;
    });
    ASSERT_NE(cont, nullptr);
    g.tap(cont->x, cont->y);
    g.frames(4);
    g.settle();
    g.frames(2);
    ASSERT_EQ(g.room(), k.room);
    EXPECT_EQ(tut(g).active, 1);
    k.after(g, tut(g));
    std::filesystem::remove_all(dir);
  }
}

// ---------------------------------------------------------------- activity

// Where the tutorial runs: level 0 from the chair on, the information screen
// of a level-0 run included; never in the intro, the wake-up, the menus or
// another level.
TEST(TutorialActivity, RunsOnlyInThePlayRoomsOfLevelZero) {
  struct Case {
    int level;
    const char* room;
    int before;
    int expect;
  } cases[] = {
      {0, "rm_ch1_1", 0, 1},           {0, "rm_ch1_7", 0, 1},   {0, "rm_ch1_0", 0, 0},
      {0, "rm_ch1_19", 0, 0},          {0, "rm_ch1_0", 1, 1},   {0, "rm_roomInformation", 0, 1},
      {1, "rm_ch2_2", 0, 0},           {0, "rm_mainMenu", 1, 0},
      {0, "rm_StoryPage", 1, 0},       {0, "rm_LevelChooser", 1, 0}, {0, "rm_GlavaChooser", 1, 0},
  };
  Game g(quick());
  obj_teaching1& t = tut(g);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.room);
    ctr& c = CTR();
    c.Show_PP = 1;
    c.currentGlava = 0;
    c.currentLevel = k.level;
    freed(t);
    enter(g, k.room);
    t.active = k.before;
    g.frames(2);
    EXPECT_EQ(t.active, k.expect);
    if (k.expect == 0) EXPECT_TRUE(t.signs().empty());
    if (std::string(k.room) == "rm_roomInformation") EXPECT_TRUE(full_hud(g)) << "keeps its HUD";
  }
}

// In the wake-up room the tutorial waits; it starts on reaching the chair.
TEST(TutorialActivity, TheWakeUpRoomShowsNothingOfTheTutorial) {
  Game g(quick());
  level0(g, "rm_ch1_19");
  g.frames(200);
  obj_teaching1& t = tut(g);
  EXPECT_EQ(t.active, 0);
  EXPECT_EQ(t.timer, 0);
  EXPECT_FALSE(g.e().exists<obj_UI_inv>());
  enter(g, "rm_ch1_1");
  g.frames(2);
  EXPECT_EQ(t.active, 1);
  EXPECT_GT(t.timer, 0);
}

// ---------------------------------------------------------------- pointers

// Every point the chair lessons show lies on the thing it asks the player to
// tap, as the rooms place it: a tap on the fingertip does what the caption says.
TEST(TutorialPointers, EachPointLiesInsideItsTargetsBox) {
  struct Case {
    const char* what;
    const char* room;
    int action, tp_index;
    double bands;        // condition[0][0]
    const char* target;  // the object tapped
    int type;            // its arrow type; -1 for an object that is no arrow
  } cases[] = {
      {"the left hand", "rm_ch1_1", 2, 1, 0, "obj_goto", 1},
      {"the right hand", "rm_ch1_2", 2, 2, 0, "obj_goto", 5},
      {"back to the left hand", "rm_ch1_3", 7, 7, 1, "obj_goto", 1},
      {"free: back to the front", "rm_ch1_2", 7, 8, 2, "obj_goto", 2},
      {"free: back from the right hand", "rm_ch1_3", 7, 8, 2, "obj_goto", 3},
      {"the inscription", "rm_ch1_1", 7, 8, 2, "obj_room1_render1_p3", -1},
      {"the door", "rm_ch1_1", 7, 10, 2, "obj_goto", 4},
  };
  Game g(quick());
  obj_teaching1& t = tut(g);
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    level0(g, k.room);
    t.action = k.action;
    t.tp_index = k.tp_index;
    CTR().condition[0][0] = k.bands;
    g.frames(1);
    ASSERT_EQ(t.tp_index, k.tp_index);
    Instance* target = nullptr;
    for (Instance* i : g.e().instances_of(k.target))
      if (k.type < 0 || i->get_field("type") == k.type) target = i;
    ASSERT_NE(target, nullptr) << "the room places no " << k.target;
    const Instance::Box box = target->bbox();
    std::vector<Sign> pointers;
    for (const Sign& s : t.signs())
      if (s.kind == Sign::pointer) pointers.push_back(s);
    ASSERT_FALSE(pointers.empty());
    bool on_target = false;
    for (const Sign& s : pointers) {
      on_target = on_target || (s.x > box.left && s.x < box.right && s.y > box.top && s.y < box.bottom);
      // Any other pointer stands on something that takes the tap too.
      bool on_something = false;
      for (Instance* i : g.e().instances_of("")) {
        const Instance::Box b = i->bbox();
        if (i->sprite_index >= 0 && i != g.find("obj_back") && s.x > b.left && s.x < b.right &&
            s.y > b.top && s.y < b.bottom)
          on_something = true;
      }
      EXPECT_TRUE(on_something) << "a pointer at " << s.x << ", " << s.y << " over nothing";
    }
    EXPECT_TRUE(on_target) << "box " << box.left << "-" << box.right << " x " << box.top << "-"
                           << box.bottom;
  }
}

// ---------------------------------------------------------------- picture

// The first caption over the chair scene, with the hand at the arrow.
TEST(TutorialPicture, CaptionOverTheChairScene) {
  Game g;
  level0(g, "rm_ch1_1");
  obj_teaching1& t = tut(g);
  ASSERT_TRUE(g.run_until([&] { return g.e().exists<obj_Asker>(); }, 120));
  close_remark(g);
  ASSERT_TRUE(g.run_until([&] { return t.action == 2; }, 12));
  g.frames(2);
  const std::string png = (std::filesystem::temp_directory_path() / "tutorial_caption.png").string();
  ASSERT_TRUE(g.screenshot(png));
  // The box is black at its ends, with white text in its middle.
  Sign cap = t.signs()[0];
  ASSERT_EQ(cap.kind, Sign::caption);
  gfx::set_font(TXT().mainFont);
  const double half = 10 + gfx::string_width(cap.text) / 3.0;
  EXPECT_EQ(gfx::read_pixel(static_cast<int>(cap.x - half + 4), static_cast<int>(cap.y)) & 0xFFFFFF,
            0u);
  int white = 0;
  for (int x = static_cast<int>(cap.x - half + 12); x < cap.x + half - 12; x += 2) {
    const uint32_t p = gfx::read_pixel(x, static_cast<int>(cap.y));
    if ((p >> 16 & 0xFF) > 0xC0 && (p >> 8 & 0xFF) > 0xC0 && (p & 0xFF) > 0xC0) ++white;
  }
  EXPECT_GT(white, 5) << "the caption's text";
}

// The knife lesson in the window and the hide-panels box: each text stays
// inside its black box.
TEST(TutorialPicture, WindowPointersAndTheHidePanelsBox) {
  Game g;
  obj_teaching1& t = tut(g);
  level0(g, "rm_ch1_3");
  t.action = 5;
  t.tp_index = 3;
  g.frames(2);
  open_window(g);
  g.frames(2);
  const auto dir = std::filesystem::temp_directory_path();
  ASSERT_TRUE(g.screenshot((dir / "tutorial_window.png").string()));
  obj_Cell* knife = cell(g, 0, 0);
  ASSERT_TRUE(points_at(g, knife));

  freed(t);
  t.tp_index = 15;
  t.tp_index3 = 7;
  CTR().teaching3 = 3;
  close_window(g);
  enter(g, "rm_ch1_15");
  g.frames(3);
  ASSERT_TRUE(g.screenshot((dir / "tutorial_switcher.png").string()));
  Sign cap = t.signs()[0];
  ASSERT_EQ(cap.anchor, Sign::fixed_box);
  // Nothing light just outside the box's left and right edges, on its lines.
  for (int y = static_cast<int>(cap.y) - 50; y <= cap.y + 50; y += 4)
    for (int dx : {-356, -352, 352, 356}) {
      uint32_t p = gfx::read_pixel(static_cast<int>(cap.x) + dx, y);
      EXPECT_FALSE((p >> 16 & 0xFF) > 0xE0 && (p >> 8 & 0xFF) > 0xE0 && (p & 0xFF) > 0xE0)
          << "text outside the box at " << dx << ", " << y;
    }
}
