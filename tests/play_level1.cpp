#include "tests/play_level1.h"

#include <vector>

#include "core/ctr.h"
#include "platform/engine.h"
#include "tests/level1_puzzles.h"

namespace ondplay {

using namespace ond;

namespace {

int flag(int i) { return static_cast<int>(CTR().condition[1][i]); }

bool wait_flag(Game& g, int i, int value, int max_frames = 600) {
  return wait_for(g, [&] { return flag(i) == value; }, max_frames);
}

// Types a code on the keys of a pad (each key's `type` is its digit).
void type_code(Game& g, const std::string& keys, const std::string& code) {
  for (char ch : code) {
    tap_where(g, keys, "type", ch - '0');
    g.frames(8);
  }
}

// Presses a scene thing and closes what it says.
void press(Game& g, const std::string& object, int settle = 10) {
  tap(g, object);
  g.frames(3);
  close_remarks(g, settle);
}

// The panel: the run's five switches in their order.
void switch_on_the_lights(Game& g) {
  const ctr& c = CTR();
  for (int k = 0; k < 5; ++k) {
    tap_where(g, "obj_room2_render1_p1", "type", c.r2_keypart[k]);
    g.frames(4);
  }
  need(g, wait_flag(g, 0, 1, 30), "the lights");
  close_remarks(g, 20);
}

// The box in the box room: two taps with the tool in hand, into the sudoku
// room.
void open_the_box(Game& g, int tool) {
  hold(g, tool);
  press(g, "obj_room2_dialog2");
  need(g, flag(7) == 1, "the box opened");
  tap(g, "obj_room2_dialog2");
  expect_room(g, "rm_ch2_19");
}

// The sudoku: its close-up, the eight tested digits, the close-up shut by a
// tap beside it, the way out with the sheet.
void play_sudoku(Game& g) {
  expect_room(g, "rm_ch2_19");
  g.frames(10);
  tap(g, "obj_room2_render7_p1");
  close_remarks(g, 20);  // the rules, the first time
  g.frames(40);
  ondtest::level1::type_sudoku_answer(g);
  need(g, wait_flag(g, 11, 1, 60), "the sudoku solved");
  close_remarks(g, 30);
  g.tap(1200, 820);  // beside the sheet: the close-up shuts
  g.frames(40);
  walk(g, {23}, "rm_ch2_13");
  need(g, flag(7) == 2 && has_item(36), "the sudoku sheet");
}

// The hoops tower: fifteen moves from the left peg to the right one.
void play_hoops(Game& g) {
  expect_room(g, "rm_ch2_17");
  static const int moves[15][2] = {{0, 1}, {0, 2}, {1, 2}, {0, 1}, {2, 0}, {2, 1}, {0, 1}, {0, 2},
                                   {1, 2}, {1, 0}, {2, 0}, {1, 2}, {0, 1}, {0, 2}, {1, 2}};
  g.frames(10);
  for (const auto& m : moves) {
    tap_where(g, "obj_room2_render8_p2", "type", m[0]);
    g.frames(3);
    tap_where(g, "obj_room2_render8_p2", "type", m[1]);
    g.frames(3);
  }
  need(g, wait_flag(g, 3, 2, 60), "the tower solved");
  expect_room(g, "rm_ch2_16", 400);
}

// The rope game: the magnet steered onto the key.
void play_rope(Game& g) {
  expect_room(g, "rm_ch2_puzzle1");
  g.frames(5);
  need(g, ondtest::level1::steer_rope_onto_key(g), "the magnet on the key before a wall");
  close_remark(g, 200);
  expect_room(g, "rm_ch2_21");
  need(g, flag(8) == 1 && has_item(32), "the lift key");
}

}  // namespace

void start_level1(Game& g) {
  CTR().openLevel[0][1] = 1;  // level 0 is behind the player
  start_level(g, 1);
}

int play_level1(Game& g, const Level1Options& o, int from) {
  auto done = [&](int step) { return o.after_step && !o.after_step(step); };
  const bool knife = o.box == BoxRoute::knife;
  // The old-key route plays steps 10b and 11 after step 18 (numbered 18 and
  // then 11 again by after_step), and 12, 13, 17, 18 before 14.
  std::vector<int> order = knife ? std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                                    15, 16, 17, 18, 19}
                                 : std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13, 17, 18,
                                                    11, 14, 15, 16, 19};
  size_t at = 0;
  while (at < order.size() && order[at] != from) ++at;
  int last = from - 1;
  for (; at < order.size(); ++at) {
    const int step = order[at];
    switch (step) {
      case 1:  // story page, the opening, the first thoughts
        expect_room(g, "rm_StoryPage");
        need(g, wait_for(g, [&] { return g.room() == "rm_ch2_0"; }, 4000), "the story page ends");
        g.frames(30);
        if (g.find("obj_skip_cutscene_button")) {
          g.frames(120);
          tap(g, "obj_skip_cutscene_button");
        }
        need(g, wait_for(g, [&] { return g.room() == "rm_ch2_1"; }, 3000), "the opening ends");
        close_remark(g, 300);
        need(g, CTR().eye_activate == 1, "the eye");
        break;
      case 2:  // the panel
        walk(g, {3}, "rm_ch2_4");
        switch_on_the_lights(g);
        break;
      case 3:  // the magnet
        walk(g, {1, 4}, "rm_ch2_5");
        take(g, "obj_item26", 26);
        break;
      case 4:  // the collar, the dog
        walk(g, {6}, "rm_ch2_7");
        take(g, "obj_item25", 25);
        press(g, "obj_room2_dialog1");
        break;
      case 5:  // the screwdriver, the paper
        walk(g, {4, 7}, "rm_ch2_8");
        take(g, "obj_item27", 27);
        take(g, "obj_item37", 37);
        break;
      case 6:  // the terminal, the collar's number
        walk(g, {10}, "rm_ch2_11");
        g.frames(20);
        type_code(g, "obj_room2_render2_p1", "4162");
        need(g, wait_flag(g, 1, 1, 120), "the terminal opens");
        close_remarks(g, 30);
        need(g, !has_item(25), "the collar given up");
        break;
      case 7:  // the paper under the lamp
        walk(g, {7}, "rm_ch2_8");
        hold(g, 37);
        press(g, "obj_room2_dialog12");
        need(g, CTR().note[0][1] == 1, "the paper read");
        break;
      case 8:  // the toy car, the table
        walk(g, {4, 5, 8}, "rm_ch2_9");
        take(g, "obj_item28", 28);
        press(g, "obj_room2_dialog8");
        break;
      case 9:  // the door pad by the wall number
        walk(g, {5, 4, 1, 2, 0, 11}, "rm_ch2_12");
        g.frames(20);
        type_code(g, "obj_room2_render3_p1", "3057");
        need(g, wait_flag(g, 2, 1, 120), "the door pad opens");
        close_remarks(g, 30);
        expect_room(g, "rm_ch2_13", 400);
        break;
      case 10:  // the inscribed sheet; with the knife, the box
        take(g, "obj_item24", 24);
        if (knife) open_the_box(g, 8);
        break;
      case 11:  // the sudoku (with the old key, the box first)
        if (!knife) open_the_box(g, 31);
        play_sudoku(g);
        break;
      case 12:  // the battery
        walk(g, {12}, "rm_ch2_14");
        craft(g, 27, 28, 29);
        close_inventory(g);
        break;
      case 13:  // the battery box, the tower, the paper part
        walk(g, {15}, "rm_ch2_16");
        hold(g, 29);
        press(g, "obj_room2_render5_p1");
        need(g, flag(3) == 1, "the battery in");
        tap(g, "obj_room2_render5_p1");
        play_hoops(g);
        g.frames(20);
        take(g, "obj_room2_render8_p3", 34);
        need(g, flag(3) == 3, "the paper part");
        break;
      case 14:  // the door pad by the four symbols
        walk(g, knife ? std::initializer_list<int>{16, 0, 14} : std::initializer_list<int>{12, 0, 14},
             "rm_ch2_15");
        g.frames(20);
        type_code(g, "obj_room2_render3_p1", "8431");
        need(g, wait_flag(g, 5, 1, 120), "the second door pad opens");
        close_remarks(g, 30);
        expect_room(g, "rm_ch2_20", 400);
        break;
      case 15:  // the shoes, the laces, the magnet on a rope
        walk(g, {18}, "rm_ch2_21");
        take(g, "obj_item30", 35);
        craft(g, 35, 8, 30);
        need(g, has_item(8), "the knife back");
        craft(g, 30, 26, 33);
        close_inventory(g);
        break;
      case 16:  // the drain, the rope game
        hold(g, 33);
        tap(g, "obj_room2_dialog3");
        expect_room(g, "rm_ch2_puzzle1");
        play_rope(g);
        break;
      case 17:  // the cabinet's pad
        walk(g, knife ? std::initializer_list<int>{19, 0, 1, 4, 5, 9}
                      : std::initializer_list<int>{16, 0, 1, 4, 5, 9},
             "rm_ch2_10");
        tap(g, "obj_room2_render6_p1");
        expect_room(g, "rm_ch2_18");
        g.frames(20);
        type_code(g, "obj_room2_render3_p1", "6740");
        need(g, wait_flag(g, 6, 1, 120), "the cabinet pad opens");
        close_remarks(g, 30);
        need(g, !has_item(24) && !has_item(34), "the sheets given up");
        break;
      case 18:  // the cabinet opens, the old key
        walk(g, {17}, "rm_ch2_10");
        tap(g, "obj_room2_render6_p1");
        need(g, wait_flag(g, 6, 2, 300), "the cabinet's doors open");
        g.frames(5);
        press(g, "obj_room2_render6_p1");
        need(g, flag(6) == 3 && has_item(31), "the old key");
        if (!knife) walk(g, {5, 4, 1, 2, 0, 11}, "rm_ch2_13");
        break;
      case 19:  // the lift
        walk(g, knife ? std::initializer_list<int>{5, 4, 1, 20} : std::initializer_list<int>{19, 0, 1, 20},
             "rm_ch2_22");
        hold(g, 32);
        press(g, "obj_room2_dialog4");
        need(g, flag(9) == 1, "the key in the lift's lock");
        walk(g, {21}, "rm_ch2_23");
        g.frames(20);
        type_code(g, "obj_room2_render3_p2_2", "691");
        need(g, wait_flag(g, 9, 2, 60), "the lift's code");
        close_remark(g, 200);
        need(g, wait_for(g, [&] { return g.room() == "rm_StoryPage"; }, 900), "the level ends");
        expect_room(g, "rm_StoryPage", 900);
        break;
    }
    last = step;
    if (done(step)) return step;
  }
  return last;
}

}  // namespace ondplay
