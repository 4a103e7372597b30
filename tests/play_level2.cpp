/*
 * Plays level 2 as a chain of taps with checks between them. play_level2 is one switch with a case
 * per step, and each case starts from the room, the items and the flags that the case before it
 * left. Moves go through the pointer, while progress is read straight from CTR() and from the live
 * puzzle objects. Waits carry a frame limit, so a broken path ends at the step that broke it.
 * start_level2 leads to the story page where step 1 begins; enter_room skips the menus for a test
 * that needs a single room.
 */
#include "tests/play_level2.h"

#include <cmath>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/travel.h"
#include "platform/engine.h"
#include "puzzles/door_force/door_force.h"
#include "puzzles/lockpick/lockpick.h"
#include "puzzles/pipes/pipes.h"
#include "ui/main_menu.h"

namespace ondplay {

using namespace ond;

namespace {

// Reads entry i of row 2 of CTR().condition, the row that play_level2 checks its progress against.
int flag(int i) { return static_cast<int>(CTR().condition[2][i]); }

void use_on(Game& g, int item, const std::string& object) {
  hold(g, item);
  g.frames(2);
  tap(g, object);
  g.frames(2);
}

// A press somewhere on the scene that hits nothing.
void press_free(Game& g) { g.tap(800, 880); }

}  // namespace

void start_level2(Game& g) {
  ctr& c = CTR();
  c.Show_PP = 1;  // the privacy prompt is played by its own tests
  c.openLevel[0][1] = c.openLevel[0][2] = 1;
  // Also works right after boot: if the menu is not up yet, it gets 600 frames to appear.
  if (g.room() != "rm_mainMenu") expect_room(g, "rm_mainMenu", 600);
  g.frames(160);  // the buttons fade in
  tap_where(g, "obj_menu_button", "type", menu_select_level);
  expect_room(g, "rm_LevelChooser");
  g.frames(40);
  tap_where(g, "obj_MapList", "type", 2);
  g.frames(10);
  tap(g, "obj_Chooser_Button");
  expect_room(g, "rm_StoryPage", 200);
}

void enter_room(Game& g, const std::string& room) {
  ctr& c = CTR();
  c.Show_PP = 3;
  c.currentGlava = 0;
  c.currentLevel = 2;
  g.e().room_goto(room);
  g.frames(2);
  need(g, g.room() == room, "the room " + room);
  // Set after the room has run its first frames, so it overrides whatever entering the room left
  // there.
  c.clickable_layer = 0;
}

void force_door(Game& g) {
  need(g, wait_for(g, [&] { return g.e().exists<obj_minigame_opendoor>(); }, 10), "the door game");
  g.frames(10);
  auto* d = g.e().find<obj_minigame_opendoor>();
  // Leaves the wait on the first frame with the gap below 25 and no press counted, and press_free
  // follows at once, before the marker can move on. A gap of 24 passes, 25 does not.
  need(g,
       wait_for(g, [&] { return std::fabs(d->red_point - d->blue_point) < 25 && d->pressed == 0; },
                400),
       "the marker nears the target");
  press_free(g);
}

void solve_pipes(Game& g) {
  auto* p = g.e().find<vodoprovod_controller>();
  need(g, p != nullptr, "the pipes board");
  // Each tile is tapped until its angle equals its answer in r, so one that is already right gets
  // no tap. The limit of four taps ends the loop on a tile that never matches, and the SOBRANO
  // check below then reports it.
  for (int i = 0; i < static_cast<int>(p->angles.size()); ++i)
    for (int n = 0; n < 4 && p->angles[i] != p->r[i]; ++n) {
      g.tap(p->tile_x(i), p->tile_y(i));
      // The frame lets the tap take effect before the loop compares the angle again.
      g.frames(1);
    }
  need(g, p->SOBRANO == static_cast<int>(p->angles.size()), "every tile right");
}

// Each round holds the pointer down until the current pin is within 2 of its target, then lets go.
// A round that misses is simply tried again, up to 40 rounds in all. play_level3 uses this for its
// own locked door too.
void pick_lock(Game& g) {
  auto* z = g.e().find<zamok_controller>();
  need(g, z != nullptr, "the lock");
  const double px = 800, py = 700;  // anywhere: the whole screen pushes
  for (int guard = 0; z->win == 0 && guard < 40; ++guard) {
    need(g, wait_for(g, [&] { return z->pause == 0; }, 300), "the picklock reaches its pin");
    const int n = z->N;
    g.e().pointer_down(px, py);
    bool close = false;
    // Also ends when N moves to another pin or after 200 frames, so the pointer is never held for
    // good.
    for (int f = 0; f < 200 && !close && z->N == n; ++f) {
      g.frames(1);
      close = std::fabs(z->pup_y[n] - z->pup_sy[n]) <= 2 && z->pause == 0;
    }
    g.e().pointer_up(px, py);
    g.frames(1);
  }
  need(g, z->win == 1, "the lock picked");
}

// Starting at a later step sets nothing up: the caller must already stand where the step before
// would have ended.
int play_level2(Game& g, const Level2Options& o, int from) {
  auto done = [&](int step) { return o.after_step && !o.after_step(step); };
  int step = from;
  for (; step <= 14; ++step) {
    switch (step) {
      case 1:  // the story page, the two openings
        need(g, wait_for(g, [&] { return g.room() == "rm_ch3_0"; }, 4000), "the level opens");
        close_remark(g, 400);
        expect_room(g, "rm_ch3_0_1", 400);
        close_remark(g, 400);
        expect_room(g, "rm_ch3_1", 200);
        need(g, flag(2) == 1, "the bleeding starts");
        break;
      case 2:  // the rebar out of the leg
        take(g, "obj_item38", 38);
        need(g, flag(2) == 2, "worse bleeding");
        break;
      case 3:  // the broken wire under the cables
        walk(g, {1}, "rm_ch3_2_2");
        walk(g, {0}, "rm_ch3_2");
        take(g, "obj_item39", 39);
        break;
      case 4:  // the rebar heated at the live wire
        use_on(g, 38, "obj_room3_INSTtrigger1");
        close_remarks(g, 10);
        need(g, has_item(44), "the heated rebar");
        walk(g, {7}, "rm_ch3_1");
        break;
      case 5:  // burn, bind
        use_on(g, 44, "obj_room3_INSTtrigger2");
        close_remark(g);
        use_on(g, 39, "obj_room3_INSTtrigger2");
        need(g, wait_for(g, [&] { return g.room() == "rm_ch3_1_1"; }, 60), "the interlude");
        // The rebar has to come back, since step 7 forces the door with it and step 9 builds the
        // torch on it.
        need(g, has_item(38) && flag(7) == 1, "the rebar back, the bleeding stopped");
        break;
      case 6:  // the black interlude
        expect_room(g, "rm_ch3_1", 500);
        close_remark(g, 100);
        need(g, flag(4) == 2, "the door is next");
        break;
      case 7:  // the lift door forced
        walk(g, {1}, "rm_ch3_2_2");
        use_on(g, 38, "obj_room3_INSTtrigger3");
        force_door(g);
        need(g, wait_for(g, [&] { return flag(5) == 1; }, 5), "the door forced");
        expect_room(g, "rm_ch3_7", 300);
        break;
      case 8:  // the torch parts
        take(g, "obj_item41", 41);
        walk(g, {8}, "rm_ch3_3");
        walk(g, {4}, "rm_ch3_4");
        take(g, "obj_item42", 42);
        take(g, "obj_item43", 43);
        break;
      case 9:  // the torch put together
        // The order matters, as each result is a part of the next: 38 and 41 give 45, with 42 that
        // gives 46, with 43 it gives 47.
        craft(g, 38, 41, 45);
        craft(g, 45, 42, 46);
        craft(g, 46, 43, 47);
        close_inventory(g);
        break;
      case 10:  // lit at the live wire
        walk(g, {0}, "rm_ch3_2");
        use_on(g, 47, "obj_room3_INSTtrigger1");
        close_remark(g);
        need(g, flag(10) == 1, "the torch burns");
        break;
      case 11:  // the picklock in the pump room
        walk(g, {1}, "rm_ch3_2_2");
        tap(g, "obj_room3_INSTtrigger3");
        expect_room(g, "rm_ch3_7");
        walk(g, {8}, "rm_ch3_3");
        // The detour ends in rm_ch3_3, where the route without it already stands, so step 12
        // starts from the same room either way.
        if (o.take_picklock) {
          walk(g, {3}, "rm_ch3_6");
          take(g, "obj_item40", 40);
          walk(g, {0}, "rm_ch3_2");
          walk(g, {1}, "rm_ch3_2_2");
          tap(g, "obj_room3_INSTtrigger3");
          expect_room(g, "rm_ch3_7");
          walk(g, {8}, "rm_ch3_3");
        }
        break;
      case 12:  // the sewage entrance, the pipes
        walk(g, {5}, "rm_ch3_5");
        tap(g, "obj_room3_PRESStrigger2");
        expect_room(g, "rm_ch3_8");
        g.frames(5);
        solve_pipes(g);
        expect_room(g, "rm_ch3_9", 300);
        break;
      case 13:  // the film, the flooding sewer
        expect_room(g, "rm_ch3_10", 1200);
        // Without the picklock this step stops in rm_ch3_10, and the caller has to get the lock
        // close-up open, for example from after_step, before step 14 looks for rm_ch3_11.
        if (o.take_picklock) {
          use_on(g, 40, "obj_room3_PRESStrigger3");
          expect_room(g, "rm_ch3_11");
        }
        break;
      case 14:  // the lock picked, the level's end
        expect_room(g, "rm_ch3_11");
        pick_lock(g);
        close_remark(g, 200);
        expect_room(g, "rm_StoryPage", 300);
        break;
      default:
        break;
    }
    if (done(step)) return step;
  }
  // The loop leaves step at 15, so the last step done is given outright.
  return 14;
}

}  // namespace ondplay
