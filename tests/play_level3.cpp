/*
 * Plays level 3, which is one room with many planes, by finding the object to tap on the shown
 * plane and tapping its position. The finders filter by CTR().current_plane, so every helper
 * depends on the walks before it having landed where expected. play_level3 strings the helpers
 * into 14 steps and checks progress through slot and has_item. The dial, the ring lock and the
 * keypad have their own helpers, while the picked door reuses pick_lock from level 2. enter_level3
 * puts a test on any plane without the steps before it.
 */
#include "tests/play_level3.h"

#include <cmath>
#include <string>

#include "core/ctr.h"
#include "puzzles/dial_lock/dial_lock.h"
#include "puzzles/keypad3/keypad3.h"
#include "puzzles/ring_lock/ring_lock.h"
#include "scenes/level3/story.h"
#include "scenes/level3/travel_effect.h"
#include "tests/play_level2.h"
#include "ui/pickups.h"

namespace ondplay {

using namespace ond;

namespace {

constexpr const char* kRoom = "rm_ch1_location4";
constexpr double kPi = 3.14159265358979323846;
// Item numbers as hold and has_item take them. They differ from the pick-up entries given to
// take_here: the ladder is entry 1 but item 51.
enum : int {
  kMirror = 50, kLadder = 51, kPlate = 53, kPipe = 54, kPicklock = 55, kRustedKey = 56,
  kCleanedKey = 57,
};

// Reads one value of the level's own state as an int; the steps use it to see that an action
// really took effect.
int slot(int i) { return static_cast<int>(l3(CTR(), i)); }

// Only taps and does not wait for an arrival, which is why steps 6 and 14 call it directly: there
// the tap on a locked way leads to a lock or a film instead of a plain walk. The first region that
// matches is taken.
void tap_region(Game& g, int to) {
  obj_walk_region* r = nullptr;
  g.e().with<obj_walk_region>([&](obj_walk_region& w) {
    if (!r && w.current_layer == shown_plane() && w.goto_layer == to) r = &w;
  });
  if (!r) stuck(g, "no way to " + std::to_string(to) + " on plane " + std::to_string(shown_plane()));
  g.tap(r->x, r->y);
  g.frames(2);
}

// Takes the loose item of pick-up entry `entry` lying on the shown plane.
void take_here(Game& g, int entry, int item) {
  obj_inventory_item* it = nullptr;
  g.e().with<obj_inventory_item>([&](obj_inventory_item& i) {
    // Layer names carry two digits, so plane 7 is looked up as "Plane_07" and plane 13 as
    // "Plane_13". The layer has to match as well as the entry, or an item lying on another plane
    // could be tapped.
    if (i.data_index == entry && i.layer == "Plane_" + std::string(shown_plane() < 10 ? "0" : "") +
                                              std::to_string(shown_plane()))
      it = &i;
  });
  if (!it) stuck(g, "no pick-up " + std::to_string(entry) + " on plane " + std::to_string(shown_plane()));
  g.tap(it->x, it->y);
  g.frames(3);
  close_remarks(g, 10);
  need(g, has_item(item), "item " + std::to_string(item) + " taken");
}

// Picks up the diary page `page` of the shown plane and closes its view
// with a release far to the left.
void read_page(Game& g, int page) {
  obj_note_item* n = nullptr;
  g.e().with<obj_note_item>([&](obj_note_item& x) {
    if (x.note_index == page && x.current_layer == shown_plane()) n = &x;
  });
  if (!n) stuck(g, "no page " + std::to_string(page));
  g.tap(n->x, n->y);
  g.frames(20);
  // Checked while the page is still open: the page counts as found on pick-up, not on closing.
  need(g, CTR().note[0][page] == 1, "page " + std::to_string(page) + " found");
  g.tap(100, 450);
  g.frames(30);
  // Input must be back on the scene, or the next tap would not reach it.
  need(g, CTR().clickable_layer == 0, "the page closes");
}

void use_on_trigger(Game& g, int item, int k) {
  hold(g, item);
  g.frames(2);
  tap_trigger(g, k);
  g.frames(2);
}

// Takes digits only: '5' - '0' gives 5, which is compared with each button's code. A character
// without a button ends the play as stuck.
void type_code(Game& g, const std::string& keys) {
  for (char ch : keys) {
    obj_pass_button* key = nullptr;
    g.e().with<obj_pass_button>([&](obj_pass_button& b) {
      if (b.button_code == ch - '0') key = &b;
    });
    if (!key) stuck(g, std::string("no key ") + ch);
    g.tap(key->x, key->y);
    g.frames(6);
  }
}

// Enters the five numbers in one unbroken hold, turning to the side the answer gives for each, and
// lets go only after the last.
void dial_safe(Game& g) {
  tap_trigger(g, 0);
  g.frames(2);
  auto* d = g.e().find<o_code>();
  need(g, d != nullptr, "the dial");
  DialTurner t{g, *d};
  const DialAnswer& a = dial_answer();
  for (size_t k = 0; k < 5; ++k) {
    const int part = d->codePart;
    // A change of codePart tells that a number was accepted. The test of slot 11 is the other way
    // out, for the number that opens the safe.
    need(g, t.turn(a.side[k] > 0, [&] { return d->codePart != part || slot(11) != 0; }),
         "dial number " + std::to_string(k + 1));
  }
  t.release();
  need(g, wait_for(g, [&] { return !g.e().exists<o_code>(); }, 200), "the dial closes");
  need(g, slot(11) >= 1, "the safe open");
  g.frames(2);
}

void open_ring_lock(Game& g) {
  tap_trigger(g, 0);
  g.frames(2);
  auto* l = g.e().find<o_lock>();
  need(g, l != nullptr, "the ring lock");
  // Top up four, middle and bottom down two.
  drag_ring(g, *l, 0, -4 * 196);
  // One ring position is 196 pixels of drag, and dragging right moves down: two down are 392 to
  // the right, while the top ring's four up were 784 to the left.
  drag_ring(g, *l, 1, 2 * 196);
  drag_ring(g, *l, 2, 2 * 196);
  need(g, l->open == 1, "the ring lock open");
  // The lock has to be gone and plane 14 shown before the caller taps the drawer, because
  // tap_trigger searches the shown plane.
  need(g, wait_for(g, [&] { return !g.e().exists<o_lock>() && shown_plane() == 14; }, 300),
       "the drawer's plane");
  g.frames(2);
}

}  // namespace

void enter_level3(Game& g, int plane) {
  ctr& c = CTR();
  c.currentLevel = 3;
  c.current_plane = plane;
  c.Show_PP = 1;
  g.e().room_goto(kRoom);
  g.frames(3);
  need(g, g.room() == kRoom, "the room of level 3");
  // Comes after the room's first frames, so it has the last word on where input goes.
  c.clickable_layer = 0;
}

int shown_plane() { return CTR().current_plane; }

void walk_plane(Game& g, int to) { walk_plane_to(g, to, to); }

// `lands` differs from `to` where the game carries the player on: step 5 taps the way to 14 and
// arrives on 28.
void walk_plane_to(Game& g, int to, int lands) {
  const int from = shown_plane();
  tap_region(g, to);
  // The result of the wait is not looked at; the check of the plane below decides whether the walk
  // worked.
  g.run_until([&] { return !g.e().exists<obj_travel_effect>(); }, 90);
  g.frames(1);
  need(g, shown_plane() == lands,
       "the way from " + std::to_string(from) + " to " + std::to_string(to) + " ends on " +
           std::to_string(lands));
}

void walk_planes(Game& g, std::initializer_list<int> route) {
  for (int p : route) walk_plane(g, p);
}

void tap_trigger(Game& g, int k) {
  obj_level_triggers* t = nullptr;
  g.e().with<obj_level_triggers>([&](obj_level_triggers& x) {
    if (x.current_layer == shown_plane() && x.trigger_index == k) t = &x;
  });
  if (!t) stuck(g, "no tap spot " + std::to_string(k) + " on plane " + std::to_string(shown_plane()));
  g.tap(t->x, t->y);
  g.frames(1);
}

// Does nothing while already held, so several turns in a row make one long drag with a single
// press.
void DialTurner::hold() {
  if (held) return;
  g.e().pointer_down(at_x(), at_y());
  g.frames(1);
  held = true;
}

// The angle runs counter-clockwise from the right, and screen y grows downwards, hence the minus
// in at_y. The starting angle of 90 is thus 150 pixels straight above the centre.
double DialTurner::at_x() const { return d.x + 150 * std::cos(angle * kPi / 180); }
double DialTurner::at_y() const { return d.y - 150 * std::sin(angle * kPi / 180); }

// Moves the pointer one step per frame and asks `until` after each. With the default step the
// limit is 130 + 10 = 140 frames, or 420 degrees, a little over a full turn. When it gives up it
// returns false with the pointer still down.
bool DialTurner::turn(bool right, const std::function<bool()>& until, double step) {
  hold();
  for (int i = 0; i < 130 * 3 / step + 10; ++i) {
    angle += right ? -step : step;
    g.e().pointer_move(at_x(), at_y());
    g.frames(1);
    if (until()) return true;
  }
  return false;
}

void DialTurner::release() {
  g.e().pointer_up(at_x(), at_y());
  g.frames(1);
  held = false;
}

void drag_ring(Game& g, o_lock& l, int r, double dx) {
  const double y = l.yRot[static_cast<size_t>(r)];
  // Keeps each move under 8 pixels: 784 pixels take 99 steps, 392 take 50. The 1 added leaves at
  // least one step for a very short drag.
  g.drag(l.xRot, y, l.xRot + dx, y, static_cast<int>(std::fabs(dx) / 8) + 1);
  g.frames(30);  // the ring settles
}

// Like play_level2, it sets nothing up for a later `from`. A false from after_step stops the play
// and returns that step.
int play_level3(Game& g, int from, const std::function<bool(int)>& after_step) {
  int step = from;
  for (; step <= 14; ++step) {
    switch (step) {
      case 1:  // the story page, then plane 1; the mirror
        need(g, wait_for(g, [&] { return g.room() == kRoom; }, 4000), "the level opens");
        expect_room(g, kRoom, 400);
        close_remarks(g, 60);
        need(g, shown_plane() == 1, "plane 1 first");
        take_here(g, 0, kMirror);
        break;
      case 2:  // page 2, the mirror on the frame, the lever
        walk_plane(g, 4);
        read_page(g, 2);
        use_on_trigger(g, kMirror, 0);
        need(g, slot(2) == 1, "the mirror hung");
        tap_trigger(g, 1);
        close_remarks(g, 10);
        need(g, slot(0) == 1, "the power on");
        break;
      case 3:  // the writing, then the keypad
        walk_plane(g, 5);
        tap_trigger(g, 0);
        close_remarks(g, 30);
        walk_planes(g, {2, 3});
        type_code(g, "58316");
        need(g, wait_for(g, [&] { return slot(1) == 1; }, 200), "the keypad solved");
        g.frames(60);
        break;
      case 4:  // through the door to the painting
        walk_planes(g, {2, 6, 7});
        tap_trigger(g, 0);
        g.frames(5);
        // The first tap makes the piece fall; only the second one, below, brings the remark that
        // is closed.
        need(g, slot(7) == 1, "the piece fallen");
        tap_trigger(g, 0);
        close_remark(g);
        break;
      case 5:  // the chest: the picklock, the ring lock, the drawer's page
        walk_planes(g, {11, 13});
        // The tap on 14 shows plane 28 while the ring lock is shut; open_ring_lock later waits for
        // 14 itself.
        walk_plane_to(g, 14, 28);
        take_here(g, 5, kPicklock);
        tap_trigger(g, 1);
        close_remarks(g, 30);
        open_ring_lock(g);
        tap_trigger(g, 2);
        g.frames(20);
        g.tap(100, 450);
        g.frames(30);
        need(g, CTR().note[0][6] == 1, "the drawer's page found");
        break;
      case 6:  // the locked door, picked
        walk_planes(g, {13, 11, 19, 20, 10});
        // The picklock must be in hand before the tap on the way to 25, so that the tap starts the
        // lock.
        hold(g, kPicklock);
        g.frames(2);
        tap_region(g, 25);
        pick_lock(g);
        close_remarks(g, 300);
        need(g, wait_for(g, [&] { return shown_plane() == 25 && !g.e().exists<obj_travel_effect>(); }, 400),
             "plane 25");
        close_remarks(g, 60);
        need(g, slot(19) != 0, "the door picked");
        break;
      case 7:  // the plate and page 3
        walk_planes(g, {17, 18});
        take_here(g, 3, kPlate);
        read_page(g, 3);
        need(g, slot(6) == 1 && slot(5) == 1, "plate and page taken");
        break;
      case 8:  // page 5, then the film at the end of the hall
        walk_planes(g, {17, 9, 22});
        read_page(g, 5);
        walk_planes(g, {9, 26});
        // Plane 26 is reached first, as walk_planes checks, and then the film moves the player to
        // 17 by itself.
        need(g, wait_for(g, [&] { return shown_plane() == 17 && !g.e().exists<obj_travel_effect>(); },
                         1500),
             "the film ends on plane 17");
        g.frames(5);
        need(g, slot(27) != 0, "the film seen");
        break;
      case 9:  // the plate on the painting
        walk_planes(g, {19, 11, 6, 7});
        use_on_trigger(g, kPlate, 0);
        need(g, slot(8) == 1, "the plate laid");
        tap_trigger(g, 0);
        close_remark(g);
        break;
      case 10:  // the safe
        walk_planes(g, {11, 13, 15});
        dial_safe(g);
        take_here(g, 6, kRustedKey);
        break;
      case 11:  // the ladder and the pipe piece
        walk_planes(g, {13, 11, 8});
        take_here(g, 1, kLadder);
        walk_plane(g, 12);
        take_here(g, 4, kPipe);
        break;
      case 12:  // the water
        walk_planes(g, {8, 11, 19, 16, 21, 23});
        use_on_trigger(g, kLadder, 0);
        need(g, slot(13) == 1, "the ladder standing");
        walk_plane(g, 24);
        use_on_trigger(g, kPipe, 0);
        need(g, slot(12) == 1, "the pipe fitted");
        tap_trigger(g, 1);
        g.frames(30);
        need(g, slot(15) != 0, "the water on");
        break;
      case 13:  // the reaction cleans the key
        walk_planes(g, {23, 21, 16, 8, 12});
        tap_trigger(g, 1);
        need(g, slot(21) == 1, "the reaction started");
        // Gives the reaction time to run before the key is put in.
        g.frames(130);
        use_on_trigger(g, kRustedKey, 0);
        take_here(g, 7, kCleanedKey);
        break;
      case 14:  // the last door, the film, the end screen, the menu
        walk_planes(g, {8, 11, 19, 20});
        // In step 6 the same way still ended on plane 10; now it carries on to 17.
        walk_plane_to(g, 10, 17);
        // This time the player has to stay on 26, since the last door's region is looked up there.
        walk_planes(g, {9, 26});
        hold(g, kCleanedKey);
        g.frames(2);
        tap_region(g, 27);
        need(g, slot(28) != 0, "the last door open");
        need(g, wait_for(g, [&] { return g.room() == "rm_roomInformation2"; }, 2000), "the end screen");
        need(g, wait_for(g, [&] { return g.room() == "rm_mainMenu"; }, 800), "back to the menu");
        break;
      default:
        break;
    }
    if (after_step && !after_step(step)) return step;
  }
  return 14;
}

}  // namespace ondplay
