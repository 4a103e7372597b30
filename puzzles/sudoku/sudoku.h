#pragma once
// The six-by-six sudoku of level 1, worked in two views that share the digits
// in ctr.sudoku_num: the close-up of the sheet on the wall of rm_ch2_19 and
// the pop-up sheet opened from the inventory (item 36). A tap counts a blank
// cell up (blank, 1..6, blank); an eraser clears them all and "?" shows the
// rules. Solved once eight chosen cells hold their digits.
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine.h"

namespace ond {

constexpr int kSudokuPopupLayer = 111;
constexpr int kSudokuRulesMessage = 94;
constexpr int kSudokuSolvedMessage = 58;
constexpr int kSudokuCells = 22;

// The sheet from data/puzzles.json, read once; what is missing or broken
// keeps the built-in sheet.
struct SudokuSheet {
  std::array<std::string, 6> printed{"5..31.", ".1..65", ".3....", "....4.", "36..5.", ".52..6"};
  // The tested cells: blank-cell index and the digit it must hold.
  std::vector<std::pair<int, int>> answer{{0, 4}, {2, 2}, {7, 4}, {10, 1},
                                          {11, 1}, {15, 3}, {16, 1}, {20, 1}};
  double first_x = -210, first_y = -205;  // centre of the top-left cell, from the sheet's centre
  double pitch_x = 84, pitch_y = 74;
  double sheet_w = 600, sheet_h = 580;
  // Grid place (row, column) of each blank cell, in reading order.
  std::vector<std::pair<int, int>> blanks() const;
  // Where blank cell k's digit stands, from the sheet's centre.
  std::pair<double, double> cell_offset(int k) const;
};
const SudokuSheet& sudoku_sheet();
SudokuSheet load_sudoku_sheet(const std::string& path);

// Whether every tested cell holds its digit now.
bool sudoku_solved_test();

// The close-up on the wall of rm_ch2_19.
class obj_room2_render7_p1 : public Instance {
 public:
  obj_room2_render7_p1();
  void create() override;
  void step() override;
  void mouse_released() override;
  void draw() override;
  int action = 0;
  double alpha = 0;
};

// One blank cell of the close-up.
class obj_room2_render3_p2 : public Instance {
 public:
  obj_room2_render3_p2();
  void create() override;
  void step() override;
  void mouse_released() override;
  void draw() override;
  int type = 0;
  double alpha = 0;
};

// Makes the room's eraser at its own place.
class obj_room2_render5_p2 : public Instance {
 public:
  obj_room2_render5_p2();
  void create() override;
  void draw() override {}
};

// The eraser and "?" of one view: num 0 the pop-up, 1 the room.
class obj_room2_sudoku_eraser : public Instance {
 public:
  obj_room2_sudoku_eraser();
  void step() override;
  void draw() override;
  // Whether the pointer (room coordinates) is on either button.
  bool on_buttons(double px, double py) const;
  int father = -1;  // instance id
  int num = 0;
  int press1 = 0, press2 = 0;
  double scale1 = 1, scale2 = 1;
  double alpha = 0;

 private:
  bool owns_input() const;
};

// The pop-up sheet, opened from the inventory window.
class obj_room2_sudoku : public Instance {
 public:
  obj_room2_sudoku();
  void create() override;
  void step() override;
  void draw() override;
  bool on_sheet(double px, double py) const;
  int save_layer = 0;
  int death = 0;
  double timer = 0;
  double sheet_alpha = 0;
  int eraser = -1;  // instance id
};

// One blank cell of the pop-up.
class obj_room2_sudoku_digit : public Instance {
 public:
  obj_room2_sudoku_digit();
  void create() override;
  void step() override;
  void mouse_released() override;
  void draw() override;
  int type = 0;
  int father = -1;
  double dx = 0, dy = 0;  // place from the pop-up's centre
};

}  // namespace ond
