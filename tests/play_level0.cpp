/*
 * Plays level 0 as a fixed route of 21 numbered steps, each made of taps through the helpers of
 * play.h and most ending in a check of a progress flag, an item or a room. The steps are not
 * independent: each begins in the room where the one before stopped and uses items and flags
 * gained earlier. A failed check throws Stuck and ends the run, while the after_step callback can
 * end it early without an error.
 */
#include "tests/play_level0.h"

#include "core/asker.h"
#include "core/ctr.h"
#include "core/travel.h"
#include "platform/engine.h"

namespace ondplay {

using namespace ond;

namespace {

// Level 0's progress is row 0 of condition. It is read afresh on each call, which lets the waits
// below see it change.
int flag(int i) { return static_cast<int>(CTR().condition[0][i]); }

// Holds the pointer down on an instance for n frames.
void hold_down(Game& g, const std::string& object, int n) {
  Instance* i = g.find(object);
  if (!i) stuck(g, "nothing to hold: " + object);
  Instance::Box b = i->bbox();
  double x = (b.left + b.right) / 2, y = (b.top + b.bottom) / 2;
  // A drag whose start and end are the same point keeps the pointer still and down for n frames.
  g.drag(x, y, x, y, n);
}

// Tests for equality, so a flag that jumps past the value between two frames counts as a timeout.
// The result must be wrapped in need to stop the run.
bool wait_flag(Game& g, int i, int value, int max_frames = 600) {
  return wait_for(g, [&] { return flag(i) == value; }, max_frames);
}

// The rating dialog of the information screen, closed by its close mark.
void close_rating(Game& g) {
  Instance* d = nullptr;
  // The predicate also stores the instance it finds, so d is set as soon as the wait succeeds.
  wait_for(g, [&] { return (d = g.find("obj_feedback_ask")) != nullptr; }, 60);
  if (!d) stuck(g, "no rating dialog");
  g.frames(15);
  // The close mark is tapped by its offset from the dialog's own position: a dialog at (800, 450)
  // gets the tap at (1050, 290).
  g.tap(d->x + 250, d->y - 160);
  g.frames(2);
}

}  // namespace

void start_level0(Game& g) { start_level(g, 0); }

// Starting at a later step does not prepare anything: the game must already stand where the step
// before `from` leaves it, with the same items and flags.
int play_level0(Game& g, const Level0Options& o, int from) {
  ctr& c = CTR();
  // True means stop. Without a callback it stays false and the route runs to its end.
  auto done = [&](int step) { return o.after_step && !o.after_step(step); };
  int step = from;
  for (; step <= 21; ++step) {
    switch (step) {
      case 1:  // story page, intro, wake-up
        expect_room(g, "rm_StoryPage");
        need(g, wait_for(g, [&] { return g.room() == "rm_ch1_0"; }, 4000), "the story page ends");
        g.frames(30);
        if (g.find("obj_skip_cutscene_button")) {
          g.frames(120);
          tap(g, "obj_skip_cutscene_button");
        }
        need(g, wait_for(g, [&] { return g.room() == "rm_ch1_19"; }, 3000), "the intro ends");
        // close_remark is used where a remark has to come, and throws if it does not;
        // close_remarks is used where one may or may not come.
        close_remark(g, 600);
        expect_room(g, "rm_ch1_1", 600);
        break;
      case 2:  // the chair: look at both hands
        close_remark(g, 300);
        g.frames(20);
        // The numbers are arrow types, not room numbers: arrow 1 leads to rm_ch1_2 here and arrow
        // 5 to rm_ch1_3.
        walk(g, {1}, "rm_ch1_2");
        walk(g, {5}, "rm_ch1_3");
        close_remark(g, 200);
        // The next step opens the inventory by tapping this button, so it has to exist before the
        // step ends.
        need(g, wait_for(g, [&] { return g.find("obj_UI_inv") != nullptr; }, 30), "the bare HUD");
        break;
      case 3:  // the knife in hand, the first band
        hold(g, 8);
        g.frames(5);
        tap(g, "obj_room1_render1_p2");
        // Flag 0 counts the bands: 1 after this cut, 2 after the one in step 4.
        need(g, wait_flag(g, 0, 1, 300), "the first band cut");
        close_remarks(g, 10);
        break;
      case 4:  // the second band, the inscription, the door
        walk(g, {1}, "rm_ch1_2");
        hold(g, 8);
        tap(g, "obj_room1_render1_p1");
        need(g, wait_flag(g, 0, 2, 300), "the second band cut");
        close_remarks(g, 10);
        walk(g, {2}, "rm_ch1_1");
        tap(g, "obj_room1_render1_p3");
        close_remark(g);
        g.frames(5);
        walk(g, {4}, "rm_ch1_4");
        break;
      case 5:  // the corridor lesson: the closet corner, the hider
        close_remark(g, 200);
        g.frames(270);
        walk(g, {6}, "rm_ch1_5");
        // The mop taken here is needed again in step 16 for the stick, and in step 15 on the mop
        // route.
        take(g, "obj_item6", 7);
        tap(g, "obj_room1_render2_p1");
        g.frames(60);
        close_remarks(g, 10);
        // The same object is tapped twice, and the tape must be in the inventory after the second
        // tap. Step 7 needs it for the wires.
        tap(g, "obj_room1_render2_p1");
        g.frames(10);
        close_remarks(g, 10);
        need(g, has_item(2), "the duct tape");
        g.frames(10);
        walk(g, {7}, "rm_ch1_4");
        g.frames(220);
        hold_down(g, "obj_ui_hider", 20);
        g.frames(5);
        need(g, c.teaching3 == 3, "the hider lesson");
        break;
      case 6:  // the keys and the code on the wall
        walk(g, {8}, "rm_ch1_6");
        walk(g, {10}, "rm_ch1_7");
        take(g, "obj_item9", 9);
        tap(g, "obj_room1_dialog1");
        close_remark(g);
        break;
      case 7:  // the door pad, the wires
        // Of the rooms on a longer walk, just the last is checked; a wrong turn earlier shows up
        // as a failure there.
        walk(g, {8, 7, 15}, "rm_ch1_10");
        tap(g, "obj_room1_renderZoom1");
        g.frames(40);
        // The keys are found by their type and pressed in this order, with a few frames between
        // presses.
        for (int k : {5, 9, 2, 6}) {
          tap_where(g, "obj_room1_renderButton4", "type", k);
          g.frames(8);
        }
        need(g, wait_flag(g, 5, 1, 600), "the door pad opens the door");
        close_remarks(g, 10);
        g.frames(200);
        hold(g, 2);
        tap(g, "obj_room1_render4_p1");
        // Flag 6 is shared by two steps: 1 for the power here, 2 once the card is in the reader in
        // step 12.
        need(g, wait_flag(g, 6, 1, 120), "the power");
        close_remarks(g, 20);
        break;
      case 8:  // the key door, the interlude
        walk(g, {7, 8}, "rm_ch1_6");
        hold(g, 9);
        // A plain arrow instead of walk, because the door leads first to the information screen,
        // whose rating dialog must be closed before rm_ch1_8 comes. The keys have to be in hand
        // before the tap.
        arrow(g, 9);
        expect_room(g, "rm_roomInformation");
        close_rating(g);
        need(g, wait_for(g, [&] { return g.room() == "rm_ch1_8"; }, 900), "the key door leads on");
        expect_room(g, "rm_ch1_8");
        need(g, flag(10) == 1 && !has_item(9), "the keys left in the door");
        break;
      case 9:  // the maniac's room, the grease
        close_remark(g, 200);
        walk(g, {16}, "rm_ch1_11");
        close_remark(g, 200);
        take(g, "obj_item10", 10);
        break;
      case 10:  // the screwdriver, the food locker
        walk(g, {12, 14}, "rm_ch1_12");
        take(g, "obj_item11", 11);
        walk(g, {12, 17}, "rm_ch1_13");
        hold(g, 11);
        tap(g, "obj_room4_openBox");
        // The first tap, with the screwdriver in hand, brings flag 8 to 1. The second one takes
        // the food and brings it to 2.
        need(g, wait_flag(g, 8, 1, 900), "the locker opens");
        g.frames(5);
        close_remarks(g, 10);
        tap(g, "obj_room4_openBox");
        g.frames(5);
        close_remarks(g, 10);
        need(g, flag(8) == 2 && has_item(12), "the dog food");
        break;
      case 11:  // the dog, the pass card
        // The food goes to the dog first, then the pass card is taken in the same room; step 12
        // puts that card in the reader.
        walk(g, {12, 13}, "rm_ch1_9");
        hold(g, 12);
        tap(g, "obj_room5_feedDog");
        need(g, wait_flag(g, 9, 1, 120), "the dog fed");
        close_remarks(g, 10);
        g.frames(20);
        tap(g, "obj_room1_render5_p1");
        g.frames(5);
        close_remarks(g, 10);
        need(g, has_item(13), "the pass card");
        break;
      case 12:  // the card reader
        walk(g, {12, 14}, "rm_ch1_12");
        hold(g, 13);
        tap(g, "obj_room6_cardInsetr");
        need(g, wait_flag(g, 6, 2, 120), "the card in the reader");
        close_remarks(g, 20);
        break;
      case 13:  // the trash pile
        walk(g, {12, 8, 7, 18}, "rm_ch1_14");
        close_remark(g, 200);
        // All three finds go into step 16: 14 and 17 make the hook, 18 is the rope of the rod.
        take(g, "obj_item14", 14);
        take(g, "obj_item17", 17);
        take(g, "obj_item18", 18);
        break;
      case 14:  // the steam room, the valves (or the mop under the steam)
        walk(g, {19}, "rm_ch1_15");
        g.frames(20);
        tap(g, "obj_ui_switcher");
        g.frames(60);
        close_remarks(g, 5);
        // The mop route skips this whole block and stays in rm_ch1_15, leaving the valves as they
        // are.
        if (o.saw == SawRoute::valves) {
          arrow(g, 21);
          expect_room(g, "rm_ch1_16");
          g.frames(20);
          for (int k : {0, 2, 4, 5, 7}) {
            tap_where(g, "obj_room1_render7p1", "type", k);
            g.frames(30);
          }
          close_remark(g, 600);
          need(g, flag(11) == 1, "the valves solved");
          // No arrow is tapped to get back: after the remark the game itself returns to the steam
          // room.
          expect_room(g, "rm_ch1_15", 600);
        }
        break;
      case 15:  // the saw, the eye
        // Both routes stand in rm_ch1_15 here and tap the switch a second time, after the tap in
        // step 14.
        tap(g, "obj_ui_switcher");
        g.frames(60);
        if (o.saw == SawRoute::mop) hold(g, 7);
        tap(g, "obj_item16");
        g.frames(5);
        close_remarks(g, 20);
        need(g, has_item(16), "the saw");
        walk(g, {20, 7, 8}, "rm_ch1_6");
        close_remark(g, 200);
        // Step 16 starts by tapping the eye's button, so the eye must be active by now.
        need(g, c.eye_activate == 1, "the eye");
        break;
      case 16:  // the crafting lesson, the fishing rod
        tap(g, "obj_UI_eye");
        close_remark(g, 200);
        // Results feed later crafts, so the order matters: 5 goes into 20, then 20 and 19 together
        // give 21. The window stays open between them and is closed after the last.
        craft(g, 16, 7, 5);     // saw and mop: the stick
        close_remarks(g, 20);
        craft(g, 18, 5, 20);    // rope and stick
        craft(g, 14, 17, 19);   // lamp and pliers: the hook
        craft(g, 20, 19, 21);   // the fishing rod
        close_inventory(g);
        close_remarks(g, 20);
        need(g, flag(15) == 1, "the fishing rod");
        break;
      case 17:  // the keys on the body
        walk(g, {7, 15}, "rm_ch1_10");
        hold(g, 21);
        tap(g, "obj_room1_render4_p3");
        g.frames(5);
        close_remarks(g, 20);
        need(g, flag(12) == 1 && has_item(22), "the key from the body");
        break;
      case 18:  // the jammed door
        walk(g, {7, 6}, "rm_ch1_5");
        // The key comes first and the grease second, both on the same door object. Flag 13 then
        // follows the whole passage: 2 greased, 4 planks pried, 5 planks off.
        hold(g, 22);
        tap(g, "obj_room1_render2_p3");
        g.frames(10);
        close_remarks(g, 20);
        hold(g, 10);
        tap(g, "obj_room1_render2_p3");
        need(g, wait_flag(g, 13, 2, 120), "the grease");
        close_remarks(g, 20);
        // Once the door has swung open and stands still, the crowbar.
        need(g, wait_for(g, [&] { return g.field("obj_room1_render2_p3", "checked") == 3; }, 900),
             "the door settles");
        tap(g, "obj_room1_render2_p3");
        g.frames(10);
        close_remarks(g, 20);
        need(g, has_item(23), "the crowbar");
        break;
      case 19:  // the planks
        hold(g, 23);
        tap(g, "obj_room1_render2_p4");
        need(g, wait_flag(g, 13, 4, 60), "the planks pried");
        // The flag changes before the planks have finished moving, so the object's own `checked`
        // field is awaited before the next tap.
        need(g, wait_for(g, [&] { return g.field("obj_room1_render2_p4", "checked") == 3; }, 900),
             "the planks come loose");
        tap(g, "obj_room1_render2_p4");
        need(g, wait_flag(g, 13, 5, 60), "the planks off");
        close_remark(g);
        // With the planks gone, this last tap on the same object leads through to rm_ch1_17.
        tap(g, "obj_room1_render2_p4");
        expect_room(g, "rm_ch1_17", 600);
        break;
      case 20:  // the levers, the last door
        walk(g, {23}, "rm_ch1_18");
        g.frames(20);
        for (int k : {0, 1, 2, 3}) {
          tap_where(g, "obj_room1_render8p1", "type", k);
          g.frames(30);
        }
        close_remark(g, 600);
        // Either room counts as the end of the level, which is why step 21 closes the rating
        // dialog just when it finds itself on the information screen.
        need(g, wait_for(g, [&] {
               return g.room() == "rm_roomInformation" || g.room() == "rm_StoryPage";
             }, 900),
             "the level ends");
        break;
      case 21:  // the interlude, the story page of level 1
        if (g.room() == "rm_roomInformation") close_rating(g);
        expect_room(g, "rm_StoryPage", 900);
        break;
    }
    // A callback that returns false after step 5 makes the function return 5, and a later call
    // with `from` 6 carries on from there.
    if (done(step)) return step;
  }
  return 21;
}

}  // namespace ondplay
