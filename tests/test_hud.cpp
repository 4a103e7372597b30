// The in-game HUD driven headless: quick cells, the eye and its hint mode,
// the pointer-over-HUD flag, the cog, the switcher and the hider, and which
// rooms have a HUD at all.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/travel.h"
#include "platform/analytics.h"
#include "platform/draw.h"
#include "platform/sound.h"
#include "tests/harness.h"
#include "tests/look.h"
#include "text/txt.h"
#include "ui/hud.h"
#include "ui/teaching.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;
using ondtest::rooms::go;

namespace {

// The sound id the quick cell tests listen for: a tap that takes a cell in hand must start it, and
// a refused tap must leave it silent.
constexpr int kSelectSound = 31;

// A level-1 play room with the full HUD standing.
void play_room(Game& g, int eye = 0, const std::string& room = "rm_ch2_2") {
  // The level and the eye flag are written before the room is entered, and the HUD is made only
  // once the room stands, because a HUD ends with its room. The frames after that let the parts
  // settle before a test reads or taps them.
  ctr& c = CTR();
  c.currentGlava = 0;
  c.currentLevel = 1;
  c.eye_activate = eye;
  go(g, room);
  hud_create();
  g.frames(3);
}

// Finds the quick cell whose type is k, which the tests number 0 to 3. The walk does not stop at a
// match, so with duplicates the last one would win; null means there is none.
obj_UI_fastcell* cell(Game& g, int k) {
  obj_UI_fastcell* out = nullptr;
  g.e().with<obj_UI_fastcell>([&](obj_UI_fastcell& f) {
    if (f.type == k) out = &f;
  });
  return out;
}

// Taps the centre of the box as it stands at the call, so a control that has moved is hit where it
// is now. The null check ends only this helper: the failure is recorded, but the calling test runs
// on.
void tap_on(Game& g, Instance* i) {
  ASSERT_NE(i, nullptr);
  Instance::Box b = i->bbox();
  g.tap((b.left + b.right) / 2, (b.top + b.bottom) / 2);
}

void tap_cell(Game& g, int k) { tap_on(g, cell(g, k)); }

bool plays(int snd) { return audio::is_playing(snd); }

// Lets every short sound of a tap die away.
void quiet(Game& g) { g.frames(30); }

// A link is a pair: the slot goes into one array and the row into the other, and -1 stands for no
// link. Both halves are needed for a quick cell to count as linked.
void link(int quick, int row, int slot) {
  CTR().cell_follow_index[quick] = slot;
  CTR().cell_follow_type[quick] = row;
}

// Fills an inventory cell without linking any quick cell to it. Row 2 holds the big cells, which
// is why it alone gets a 1 in cell_hipe.
void put(int row, int slot, int id, int sprite) {
  CTR().cell_index[row][slot] = id;
  CTR().cell_sprite[row][slot] = sprite;
  CTR().cell_hipe[row][slot] = row == 2 ? 1 : 0;
}

obj_Asker* box(Game& g) { return g.e().find<obj_Asker>(); }

void close_boxes(Game& g) {
  while (obj_Asker* b = box(g)) b->remove_now();
  // The loop above ends only because remove_now takes a box out of the search at once. After a
  // frame to settle, the input layer is set back to 0 by hand, so that the next tap reaches the
  // HUD.
  g.frames(1);
  CTR().clickable_layer = 0;
}

// The newest "Help_Request" of a type, or null.
const nlohmann::json* help_request(const std::string& type) {
  // Each match overwrites the one before, so the last event sent wins. The result points into the
  // analytics log, so read it before the log is cleared. An event with no Type reads as an empty
  // string and does not match.
  const nlohmann::json* found = nullptr;
  for (const auto& [name, params] : analytics::sent())
    if (name == "Help_Request" && params.value("Type", "") == type) found = &params;
  return found;
}

}  // namespace

// ---------------------------------------------------------------- quick cells

TEST(HudQuickCells, OnlyALinkToAFilledCellCanBeSelectedAndTheSelectionMoves) {
  Game g;
  play_room(g);
  ctr& c = CTR();
  put(2, 0, 7, 52);  // the mop in the first big cell
  // Nothing puts the knife there: the test relies on a fresh game already carrying it in row 0,
  // slot 0.
  link(0, 0, 0);     // the knife
  link(1, 0, 3);     // an empty small cell
  link(3, 2, 0);     // quick cell 2 has no link
  ASSERT_EQ(c.choosed_follow_cell, -1);

  // The rows share one game and run in order, so each starts from the selection the last one left.
  // The refusals after the knife is taken, for example, must keep 0 and not fall back to -1.
  struct Case {
    int tap;
    int selected_after;
    bool sound;
    const char* what;
  } cases[] = {
      {1, -1, false, "a link to an empty cell selects nothing"},
      {2, -1, false, "a cell without a link selects nothing"},
      {0, 0, true, "the knife is taken in hand"},
      {0, 0, true, "tapping the selected cell keeps it"},
      {1, 0, false, "an empty cell leaves the knife in hand"},
      {2, 0, false, "so does a cell without a link"},
      {3, 3, true, "the selection moves to the mop"},
  };
  for (const Case& k : cases) {
    // Without this wait the sound of the previous accepted tap could still be playing, and a row
    // that expects silence would fail.
    quiet(g);
    ASSERT_FALSE(plays(kSelectSound));
    tap_cell(g, k.tap);
    EXPECT_EQ(c.choosed_follow_cell, k.selected_after) << k.what;
    EXPECT_EQ(plays(kSelectSound), k.sound) << k.what;
    EXPECT_EQ(c.clickable_layer, 0) << "a quick cell never takes input: " << k.what;
  }
}

TEST(HudQuickCells, IgnoreTapsWhileAnOverlayOwnsInputOrTheMovementLessonLocksThem) {
  Game g;
  play_room(g);
  ctr& c = CTR();
  link(0, 0, 0);
  // Any layer other than 0 means that something above the scene has the input; here the number is
  // set directly, with no dialog on screen.
  c.clickable_layer = 10;
  tap_cell(g, 0);
  EXPECT_EQ(c.choosed_follow_cell, -1) << "a dialog owns input";
  c.clickable_layer = 0;
  g.e().find<obj_teaching1>()->tp_index3 = 6;
  tap_cell(g, 0);
  EXPECT_EQ(c.choosed_follow_cell, -1) << "movement lesson step 6";
  // Step 7 lifts the lock. The same link is then taken, which shows that the two refusals before
  // came from the layer and the lesson, not from a bad link.
  g.e().find<obj_teaching1>()->tp_index3 = 7;
  tap_cell(g, 0);
  EXPECT_EQ(c.choosed_follow_cell, 0);
}

TEST(HudQuickCells, ASelectionAlwaysHasALink) {
  Game g;
  play_room(g);
  ctr& c = CTR();
  struct Case {
    int selected;
    int slot, row;  // link of that quick cell (if it is one)
    int expect;
  } cases[] = {
      {2, -1, -1, -1},  // no link: dropped
      {1, 5, 0, 1},     // linked to an empty cell: the link is there, it stays
      {3, 4, -1, -1},   // half a link is no link
      {6, -1, -1, -1},  // not a quick cell
  };
  for (const Case& k : cases) {
    // Both halves are wiped for each row, or a link from an earlier row would keep a selection
    // alive that should be dropped.
    c.cell_follow_index.fill(-1);
    c.cell_follow_type.fill(-1);
    // Index 6 gets no link, as the quick cells end at 3. The row with slot 4 and row -1 writes
    // only one half of a link, and its selection must go back to -1.
    if (k.selected < 4) link(k.selected, k.row, k.slot);
    // The selection is written straight into the state, past the tap and its checks, so only the
    // check made every frame can correct it.
    c.choosed_follow_cell = k.selected;
    g.frames(1);
    EXPECT_EQ(c.choosed_follow_cell, k.expect) << "selected " << k.selected;
  }
}

// ---------------------------------------------------------------- eye

TEST(HudEye, EmptyOffersTheVideoChargesUpThenGivesHintModeFor450Frames) {
  Game g;
  play_room(g, 1);
  ctr& c = CTR();
  obj_UI_eye* eye = g.e().find<obj_UI_eye>();
  ASSERT_NE(eye, nullptr) << "the eye comes with the HUD once earned";

  // Empty, with the hint time run out: the video offer.
  c.eye_open = 0;
  c.eye_look = 0;
  c.open_eyes = 0;
  tap_on(g, eye);
  EXPECT_EQ(box(g), nullptr) << "nothing before the eye has shrunk";
  // The tap only starts the shrink; the eye acts when that ends, a few frames later. That is why
  // the box is looked for twice, at once and after this wait.
  g.frames(5);
  ASSERT_NE(box(g), nullptr);
  EXPECT_EQ(box(g)->ask_type, ask_eye_empty);
  EXPECT_EQ(box(g)->myText, ask_text(2));
  EXPECT_EQ(c.open_eyes, 0);
  close_boxes(g);

  // Charging: usable only above 355.
  c.eye_open = 350;
  // Charge gathers as a fraction in eye_collector before it counts in eye_open, so ten frames show
  // up as half a unit here and the next tap still finds too little.
  g.frames(10);
  EXPECT_DOUBLE_EQ(c.eye_collector, 0.5);
  tap_on(g, eye);
  g.frames(5);
  ASSERT_NE(box(g), nullptr) << "350 is not enough yet";
  close_boxes(g);
  // The last units are left to the game's own charging. The 800 frames are an upper limit for the
  // wait, not the time it should take.
  ASSERT_TRUE(g.run_until([&] { return c.eye_open > 355; }, 800));
  // Reporting is switched on and the log emptied just before the tap, so that the event found
  // below can only come from this use of the eye.
  c.metric_send = 1;
  analytics::clear();
  tap_on(g, eye);
  ASSERT_TRUE(g.run_until([&] { return c.open_eyes == 1; }, 6));
  // Taken when hint mode is first seen running, not at the tap, so the few frames of shrinking are
  // left out of the measured length.
  long began = g.e().frame_count();
  EXPECT_EQ(c.eye_open, 0) << "the charge is spent";
  EXPECT_TRUE(plays(30));
  EXPECT_EQ(box(g), nullptr);
  const nlohmann::json* ev = help_request("Eye_Activated");
  ASSERT_NE(ev, nullptr);
  // The numbers are sent as text. Reading them with a string default would throw if they were
  // stored as JSON numbers.
  EXPECT_EQ(ev->value("Count", ""), "0");
  EXPECT_EQ(ev->value("Chapter", ""), "0");
  EXPECT_EQ(ev->value("Level", ""), "1");

  // Tapped again while hint mode runs: nothing at all.
  g.frames(30);
  tap_on(g, eye);
  g.frames(6);
  EXPECT_EQ(box(g), nullptr);
  EXPECT_EQ(c.open_eyes, 1);

  ASSERT_TRUE(g.run_until([&] { return c.open_eyes == 0; }, 1000));
  // The end is seen on the frame after the countdown has run out, so 450 frames of hints read as
  // about 451, with one frame of slack either way.
  EXPECT_NEAR(g.e().frame_count() - began, 451, 1) << "hint mode lasts 450 frames";
  EXPECT_EQ(c.eye_open, 0) << "no recharge while hint mode ran";
}

TEST(HudEye, ShortHintsInThePanelRoomAndForTheTorch) {
  struct Case {
    const char* room;
    double torch_parts;
    bool torch_message;
  } cases[] = {
      {"rm_ch2_2", 0, false},
      {"rm_ch2_4", 0, false},
      {"rm_ch2_2", 3, true},
  };
  for (const Case& k : cases) {
    // Each row needs its own game: hint mode, the spent charge and an open message would otherwise
    // carry over into the next one.
    Game g;
    play_room(g, 1, k.room);
    ctr& c = CTR();
    c.condition[2][14] = k.torch_parts;
    c.eye_open = 360;
    tap_on(g, g.e().find<obj_UI_eye>());
    ASSERT_TRUE(g.run_until([&] { return c.open_eyes == 1; }, 6)) << k.room;
    bool short_hint = std::string(k.room) == "rm_ch2_4" || k.torch_message;
    // eye_look has already begun to count down when it is read, so ranges are checked: above 0 and
    // up to 10 for a short hint, above 300 and up to 360 for a full one.
    EXPECT_LE(c.eye_look, short_hint ? 10 : 360) << k.room;
    EXPECT_GT(c.eye_look, short_hint ? 0 : 300) << k.room;
    EXPECT_EQ(box(g) != nullptr, k.torch_message) << k.room;
    if (k.torch_message) EXPECT_EQ(box(g)->myText, ask_text(133));
  }
}

// In the level-0 tutorial the full eye speaks instead of starting hint mode,
// and starts the crafting lesson only when its first craft is at hand.
TEST(HudEye, TutorialEyeStartsTheCraftingLessonOnlyWithTheSawAndTheMopAtHand) {
  // Rows 0 and 2 are the small and big cells carried, and row 3 holds the craft inputs. The
  // message is 40 whether or not the lesson starts, so only the lesson column tells those rows
  // apart.
  struct Case {
    const char* what;
    int saw_row, saw_slot;  // -1: not carried
    int mop_row, mop_slot;
    int keys_fished;
    int message;
    int lesson;
  } cases[] = {
      {"saw and mop", 0, 1, 2, 0, 0, 40, 1},
      {"both waiting in the craft inputs", 3, 0, 3, 1, 0, 40, 1},
      {"saw small, mop in a craft input", 0, 4, 3, 1, 0, 40, 1},
      {"saw only", 0, 1, -1, 0, 0, 40, 0},
      {"mop only", -1, 0, 2, 1, 0, 40, 0},
      {"neither", -1, 0, -1, 0, 0, 40, 0},
      {"keys already fished", 0, 1, 2, 0, 1, 92, 0},
  };
  for (const Case& k : cases) {
    Game g;
    // The state is set by hand here because play_room would choose level 1, where the full eye
    // starts hint mode instead of speaking.
    ctr& c = CTR();
    c.currentGlava = 0;
    c.currentLevel = 0;
    c.eye_activate = 1;
    obj_teaching1* t = g.e().find<obj_teaching1>();
    ASSERT_NE(t, nullptr);
    // The tutorial at its quiet end: no stage or lesson of its own to show.
    t->action = 8;
    t->tp_index = 16;
    t->tp_index2 = 17;
    // Step 6 of this counter would lock parts of the HUD, as the quick cell tests show; 7 is past
    // that.
    t->tp_index3 = 7;
    go(g, "rm_ch1_6");
    hud_create();
    g.frames(3);
    // The field is set by name, so the test still builds when the tutorial has no such field. The
    // skip leaves the whole test, not just this row.
    if (!t->set_field("active", 1)) GTEST_SKIP() << "the tutorial has no activity flag yet";
    g.frames(1);
    ASSERT_EQ(t->get_field("active"), 1) << "the tutorial runs in rm_ch1_6 of level 0";
    // Any box the tutorial opened on entering the room must go first, or the wait after the tap
    // would take it for the eye's answer.
    close_boxes(g);
    if (k.saw_row >= 0) put(k.saw_row, k.saw_slot, 16, 73);
    if (k.mop_row >= 0) put(k.mop_row, k.mop_slot, 7, 52);
    // Fished keys outweigh the items: the last row carries both saw and mop, yet gets message 92,
    // no lesson and no teaching event.
    c.condition[0][12] = k.keys_fished;
    c.eye_open = 360;
    c.metric_send = 1;
    analytics::clear();
    tap_on(g, g.e().find<obj_UI_eye>());
    ASSERT_TRUE(g.run_until([&] { return box(g) != nullptr; }, 6)) << k.what;
    EXPECT_EQ(box(g)->myText, ask_text(k.message)) << k.what;
    EXPECT_EQ(t->tp_index4, k.lesson) << k.what;
    EXPECT_EQ(c.open_eyes, 0) << "no hint mode in the tutorial: " << k.what;
    EXPECT_EQ(c.eye_open, 0) << k.what;
    EXPECT_EQ(help_request("Teaching_Eye_Activated") != nullptr, k.keys_fished == 0) << k.what;
    EXPECT_EQ(help_request("Eye_Activated"), nullptr) << k.what;
  }
}

// ---------------------------------------------------------------- HUD area

TEST(HudArea, PointerOverEachPartCountsAsHudAndNowhereElse) {
  Game g;
  play_room(g, 1);
  ctr& c = CTR();
  // mouseOnUI is worked out during a frame, so it has to be read after one; straight after the
  // move it would still describe the old position.
  auto point = [&](double x, double y) {
    g.e().pointer_move(x, y);  // the room's view is the whole screen
    g.frames(1);
    return c.mouseOnUI;
  };
  const char* parts[] = {"obj_UI_inv",        "obj_UI_eye",      "obj_inGameSettings",
                         "obj_ui_switcher",   "obj_ui_hider"};
  for (const char* p : parts) {
    Instance* i = g.find(p);
    ASSERT_NE(i, nullptr) << p;
    Instance::Box b = i->bbox();
    // A box with next to no width would make the centre and corner checks below mean little, so
    // its size is checked first.
    EXPECT_GT(b.right - b.left, 40) << p;
    EXPECT_EQ(point((b.left + b.right) / 2, (b.top + b.bottom) / 2), 1) << p;
    EXPECT_EQ(point(b.left + 2, b.top + 2), 1) << p << " near its corner";
  }
  for (int k = 0; k < 4; ++k) {
    Instance::Box b = cell(g, k)->bbox();
    EXPECT_EQ(point((b.left + b.right) / 2, (b.top + b.bottom) / 2), 1) << "quick cell " << k;
  }
  // Open ground in the play area, away from every part. The last point shares the eye's resting x
  // of 1490 but stands well off it, so a zone stretched along that column would be caught.
  for (auto [x, y] : {std::pair{800.0, 450.0}, {300.0, 300.0}, {1200.0, 700.0}, {1490.0, 620.0}})
    EXPECT_EQ(point(x, y), 0) << x << "," << y;
}

TEST(HudArea, SwitcherSlidesTheControlsOutOfViewAndBack) {
  Game g;
  play_room(g, 1);
  obj_UI_inv* b = g.e().find<obj_UI_inv>();
  obj_ui_switcher* s = g.e().find<obj_ui_switcher>();
  double sx = s->x, sy = s->y;
  tap_on(g, s);
  g.frames(60);
  EXPECT_EQ(b->switch_xx, 1);
  EXPECT_EQ(s->switcher, 1);
  for (Instance* i : g.e().instances_of("unit_UI")) {
    // The switcher has to stay where it is, since it is the only way to bring the others back.
    if (i == s) continue;
    Instance::Box box = i->bbox();
    // The screen is 1600 wide. A part counts as gone only when its whole box is past the left or
    // right edge; a box that just touches the edge is already out.
    EXPECT_TRUE(box.left >= 1600 || box.right <= 0) << i->object_name() << " is still in view";
  }
  EXPECT_EQ(s->x, sx);
  EXPECT_EQ(s->y, sy);
  EXPECT_NEAR(s->angle, 180, 0.5);
  tap_on(g, s);
  g.frames(60);
  EXPECT_EQ(b->switch_xx, 0);
  EXPECT_NEAR(b->xx, 0, 0.01);
  // The eye and the cog are checked at their resting places as well, so a slide that ends slightly
  // off would not pass unseen.
  EXPECT_NEAR(g.e().find<obj_UI_eye>()->x, 1490, 0.1);
  EXPECT_NEAR(g.e().find<obj_inGameSettings>()->x, 60, 0.1);
}

TEST(HudArea, HiderIsPressedOnlyWhileHeld) {
  Game g;
  play_room(g);
  obj_ui_hider* h = g.e().find<obj_ui_hider>();
  ASSERT_NE(h, nullptr);
  double hx = h->x, hy = h->y;
  // Raw pointer events are used because a tap would press and release at once, while this control
  // depends on being held.
  g.e().pointer_down(hx, hy);
  g.frames(10);
  EXPECT_EQ(h->press, 1);
  EXPECT_NEAR(h->scale, 0.9, 1e-9);
  g.e().pointer_move(hx + 200, hy - 200);  // slides off it, still held
  g.frames(1);
  EXPECT_EQ(h->press, 0);
  // Coming back without a new press presses it again: the state follows from where the held
  // pointer is now, not from the moment it went down.
  g.e().pointer_move(hx, hy);
  g.frames(1);
  EXPECT_EQ(h->press, 1);
  g.e().pointer_up(hx, hy);
  g.frames(1);
  EXPECT_EQ(h->press, 0);
  // The layer is raised before the pointer goes down, so this press must be refused from its first
  // frame. The pointer is released at the end to leave no held input behind.
  CTR().clickable_layer = 1;
  g.e().pointer_down(hx, hy);
  g.frames(2);
  EXPECT_EQ(h->press, 0) << "an overlay owns input";
  g.e().pointer_up(hx, hy);
  g.frames(1);
}

// ---------------------------------------------------------------- buttons

TEST(HudButtons, InventoryButtonOpensTheWindowAndTheCogTheSettings) {
  Game g;
  play_room(g);
  ctr& c = CTR();
  obj_teaching1* t = g.e().find<obj_teaching1>();
  // Puts the tutorial at the step that waits for the inventory to be opened; opening it must move
  // tp_index from 3 to 4.
  t->action = 5;
  t->tp_index = 3;
  quiet(g);
  tap_on(g, g.find("obj_UI_inv"));
  EXPECT_TRUE(g.e().instance_exists("obj_UI_inventory"));
  EXPECT_EQ(c.clickable_layer, 1);
  EXPECT_TRUE(plays(11));
  EXPECT_EQ(t->tp_index, 4) << "the inventory lesson moves on";
  g.e().instance_destroy(g.find("obj_UI_inventory"));
  // The window was destroyed directly, so the input layer is handed back by hand; left at 1, it
  // would make the cog ignore the next tap.
  c.clickable_layer = 0;
  g.frames(10);

  Instance* cog = g.find("obj_inGameSettings");
  tap_on(g, cog);
  EXPECT_EQ(c.clickable_layer, 0) << "input stays with the scene while the cog shrinks";
  EXPECT_FALSE(g.e().instance_exists("obj_backSettings"));
  g.frames(3);
  Instance* panel = g.find("obj_backSettings");
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(c.clickable_layer, 1);
}

TEST(HudButtons, TheMovementLessonLeavesOnlyTheEyeSwitcherAndHider) {
  Game g;
  play_room(g, 1);
  ctr& c = CTR();
  // The link and the full charge make every part ready to answer, so a tap that does nothing can
  // only be put down to the lesson.
  link(0, 0, 0);
  c.eye_open = 360;
  g.e().find<obj_teaching1>()->tp_index3 = 6;
  tap_on(g, g.find("obj_UI_inv"));
  tap_cell(g, 0);
  tap_on(g, g.find("obj_inGameSettings"));
  g.frames(6);
  EXPECT_FALSE(g.e().instance_exists("obj_UI_inventory"));
  EXPECT_FALSE(g.e().instance_exists("obj_backSettings"));
  EXPECT_EQ(c.choosed_follow_cell, -1);
  EXPECT_EQ(c.clickable_layer, 0);
  tap_on(g, g.find("obj_ui_switcher"));
  // The eye is tapped right after the switcher, while it is still within reach; once the slide is
  // over it would be off the screen.
  tap_on(g, g.find("obj_UI_eye"));
  g.frames(6);
  EXPECT_EQ(g.e().find<obj_UI_inv>()->switch_xx, 1);
  EXPECT_EQ(c.open_eyes, 1);
}

TEST(HudButtons, ButtonEyeAndCogIgnoreTapsDuringARoomFade) {
  Game g;
  ctr& c = CTR();
  const char* parts[] = {"obj_UI_inv", "obj_UI_eye", "obj_inGameSettings"};
  for (const char* p : parts) {
    play_room(g, 1);
    c.eye_open = 360;
    Instance* i = g.find(p);
    ASSERT_NE(i, nullptr) << p;
    // Travelling to the room already open gives a fade without a change of room, so the part found
    // above is still there to be tapped.
    room_travel(g.e().room());
    ASSERT_TRUE(g.e().instance_exists("obj_smoothTravel"));
    tap_on(g, i);
    g.frames(5);
    EXPECT_FALSE(g.e().instance_exists("obj_UI_inventory")) << p;
    EXPECT_FALSE(g.e().instance_exists("obj_backSettings")) << p;
    EXPECT_EQ(c.open_eyes, 0) << p;
    // The charge must be untouched, which shows that the tap was refused outright and not merely
    // put off until after the spending.
    EXPECT_EQ(c.eye_open, 360) << p;
    EXPECT_EQ(c.clickable_layer, 0) << p;
    // The fade has to finish before the next pass enters the room again, or its leftovers would
    // mix with the new HUD.
    g.settle();
  }
}

TEST(HudButtons, HideLeavesOnlyTheCogAndShowBringsTheRestBack) {
  Game g;
  play_room(g, 1);
  ctr& c = CTR();
  obj_UI_inv* b = g.e().find<obj_UI_inv>();
  link(0, 0, 0);
  // The window and its layer are set up directly, so that Hide meets an open inventory and has to
  // close it and give the input back.
  g.e().instance_create(0, 0, 0, "obj_UI_inventory");
  c.clickable_layer = 1;
  b->Hide();
  EXPECT_EQ(c.clickable_layer, 0) << "an open window is closed";
  g.frames(30);
  for (Instance* i : g.e().instances_of("unit_UI"))
    EXPECT_EQ(i->visible, i->is("obj_inGameSettings")) << i->object_name();
  // The knife is linked, so only being hidden can stop this tap. The same tap after Show takes it,
  // which proves the link was good.
  tap_cell(g, 0);
  EXPECT_EQ(c.choosed_follow_cell, -1) << "a hidden quick cell does not answer";
  tap_on(g, g.find("obj_inGameSettings"));
  g.frames(4);
  EXPECT_TRUE(g.e().instance_exists("obj_backSettings")) << "the cog still works";
  g.e().instance_destroy(g.find("obj_backSettings"));
  c.clickable_layer = 0;
  b->Show();
  g.frames(1);
  for (Instance* i : g.e().instances_of("unit_UI")) EXPECT_TRUE(i->visible) << i->object_name();
  tap_cell(g, 0);
  EXPECT_EQ(c.choosed_follow_cell, 0);
}

// ---------------------------------------------------------------- rooms

TEST(HudRooms, FullBareAndNone) {
  Game g;
  ctr& c = CTR();
  // Full HUD, the eye not yet earned.
  play_room(g, 0);
  // play_room has already made the HUD. This second call must add nothing, which is why the counts
  // below are still one button and four quick cells.
  hud_create();
  g.frames(1);
  EXPECT_EQ(g.e().instance_number("obj_UI_inv"), 1);
  EXPECT_EQ(g.e().instance_number("obj_UI_fastcell"), 4);
  EXPECT_EQ(g.e().instance_number("obj_inGameSettings"), 1);
  EXPECT_EQ(g.e().instance_number("obj_ui_switcher"), 1);
  EXPECT_EQ(g.e().instance_number("obj_ui_hider"), 1);
  EXPECT_EQ(g.e().instance_number("obj_UI_eye"), 0);
  // Earned while the room is open (a level opening): it shows up.
  c.eye_activate = 1;
  g.frames(1);
  EXPECT_EQ(g.e().instance_number("obj_UI_eye"), 1);
  // A second button placed in the room gives way.
  g.e().instance_create(0, 0, -1000, "obj_UI_inv");
  // Time for the extra button to leave along with any quick cells it brought, so the counts must
  // come back to 1 and 4, not 2 and 8.
  g.frames(2);
  EXPECT_EQ(g.e().instance_number("obj_UI_inv"), 1);
  EXPECT_EQ(g.e().instance_number("obj_UI_fastcell"), 4);

  // The HUD ends with its room; the tutorial's bare HUD has no other parts.
  go(g, "rm_ch1_3");
  EXPECT_EQ(g.e().instance_number("unit_UI"), 0);
  hud_create_bare();
  g.frames(2);
  EXPECT_EQ(g.e().instance_number("obj_UI_inv"), 1);
  EXPECT_EQ(g.e().instance_number("obj_UI_fastcell"), 4);
  // One button and four quick cells make five, so this total also rules out a cog, eye, switcher
  // or hider.
  EXPECT_EQ(g.e().instance_number("unit_UI"), 5);

  for (const char* room : {"rm_mainMenu", "rm_LevelChooser", "rm_GlavaChooser", "rm_StoryPage",
                           "rm_roomInformation2"}) {
    go(g, room);
    hud_create();
    g.frames(1);
    EXPECT_EQ(g.e().instance_number("unit_UI"), 0) << room;
    // Even a button placed there takes itself and its parts away.
    g.e().instance_create(0, 0, -1000, "obj_UI_inv");
    g.frames(2);
    EXPECT_EQ(g.e().instance_number("unit_UI"), 0) << room;
  }
}

// ---------------------------------------------------------------- picture

TEST(HudPicture, PlayRoomShowsButtonQuickCellsEyeAndCog) {
  Game g;
  play_room(g, 1);
  ctr& c = CTR();
  link(0, 0, 0);  // the knife
  c.choosed_follow_cell = 0;
  c.eye_open = 240;
  c.eye_look = 0;
  g.frames(80);  // the switcher and the hider fade in
  auto dir = std::filesystem::temp_directory_path() / "ondrel-hud";
  std::filesystem::create_directories(dir);
  std::string shot = (dir / "hud_play_room.png").string();
  ASSERT_TRUE(g.screenshot(shot));
  // The centre of the screen lies clear of the HUD, so its colour serves as the background. The
  // checks below show only that something else is drawn at a point, not what it is.
  uint32_t ground = gfx::read_pixel(800, 450);
  auto differs = [&](double x, double y) { return gfx::read_pixel(int(x), int(y)) != ground; };
  obj_UI_inv* b = g.e().find<obj_UI_inv>();
  EXPECT_TRUE(differs(b->x, b->y)) << "the inventory button";
  for (int k = 0; k < 4; ++k) {
    Instance* q = cell(g, k);
    EXPECT_TRUE(differs(q->x - 45, q->y)) << "the frame of quick cell " << k;
  }
  Instance* eye = g.find("obj_UI_eye");
  EXPECT_TRUE(differs(eye->x, eye->y)) << "the eye";
  EXPECT_TRUE(differs(eye->x, eye->y - 82)) << "the charge at the top of the ring";
  // Two thirds charged: the ring is lit from the top round to the lower left.
  uint32_t lit = gfx::read_pixel(int(eye->x + 82), int(eye->y));
  // A charge of 240 out of 360 covers 240 degrees clockwise from the top. The right side of the
  // ring is at 90 degrees and so lit; the left is at 270 and still dark.
  uint32_t unlit = gfx::read_pixel(int(eye->x - 82), int(eye->y));
  EXPECT_NE(lit, unlit);
  EXPECT_GT(int(lit >> 16), 150) << "the charge glows amber";
  Instance* cog = g.find("obj_inGameSettings");
  EXPECT_TRUE(differs(cog->x + 20, cog->y)) << "the cog";
}

namespace {

// The eye's charge growing a cell a frame, then by many at once, closing
// the ring, spent, and the hint counting down, photographed; its ring made
// again in parts or whole.
std::vector<pixels::Image> ring_shots(bool by_parts, const std::vector<ondtest::Shot>& shots, long& area) {
  ondtest::Boot b;
  // The ring must be drawn on every frame, or several cells gained between two drawings would be
  // laid in together and the growth by single cells would go untested.
  b.draw_every_frame = true;
  Game g(b);
  play_room(g, 1);
  ctr& c = CTR();
  c.eye_look = 0;
  c.open_eyes = 0;
  c.eye_open = 100;
  g.frames(80);
  obj_UI_eye* eye = g.e().find<obj_UI_eye>();
  EXPECT_NE(eye, nullptr);
  if (!eye) return {};
  eye->ring_by_parts = by_parts;
  // The total is noted after the warm-up and the choice of method, so the area handed back covers
  // only the frames being photographed.
  const long made = gfx::kept_made_area();
  std::vector<pixels::Image> out = ondtest::photos(g, shots, [&](int n) {
    if (n < 20) c.eye_open = 100 + n;
    // The charge jumps from 119 to 230, so 111 cells have to appear in one step. The next line
    // then walks it from 353 up to 359, where the ring closes on its own start.
    if (n == 20) c.eye_open = 230;
    if (n >= 25 && n < 32) c.eye_open = 353 + (n - 25);
    // A drop to 40 takes cells away, which adding to the kept ring cannot show. The line after it
    // grows the charge again from 41 to 49.
    if (n == 35) c.eye_open = 40;
    if (n > 35 && n < 45) c.eye_open = 40 + (n - 35);
    // The eye used: the hint's countdown takes a cell off nearly every frame.
    if (n == 45) {
      // Hint mode is started by writing the state, not by a tap, so that both ways of making the
      // ring see the same values on the same frames.
      c.open_eyes = 1;
      c.eye_look = 200;
    }
  });
  area = gfx::kept_made_area() - made;
  return out;
}

}  // namespace

TEST(HudPicture, TheRingGrownACellAtATimeLooksAsTheRingMadeWhole) {
  // Each cell gained, or lost in the hint's countdown, is laid into the
  // kept ring alone, with the cells reaching into its box: the ring shows
  // exactly what it shows made again whole, and far fewer pixels are made.
  const std::vector<ondtest::Shot> shots = {
      {3, "a cell gained", 0, 0, 0},          {12, "ten cells gained", 0, 0, 0},
      {22, "many at once", 0, 0, 0},          {30, "nearly closed", 0, 0, 0},
      {33, "closed on its start", 0, 0, 0},   {37, "spent", 0, 0, 0},
      {42, "growing again", 0, 0, 0},         {47, "the hint shown", 0, 0, 0},
      {52, "counting down", 0, 0, 0},         {70, "counted down further", 0, 0, 0},
  };
  long parts = 0, whole = 0;
  // Each call builds its own game and writes its own total, so it does not matter which of the two
  // arguments is evaluated first.
  ondtest::expect_alike(shots, ring_shots(true, shots, parts), ring_shots(false, shots, whole));
  EXPECT_GT(whole, 0);
  // Growing by parts must make less than a quarter of the pixels: if the whole rings came to
  // 400,000, the parts would have to stay under 100,000.
  EXPECT_LT(parts * 4, whole) << "the cells gained made again, not the ring";
}
