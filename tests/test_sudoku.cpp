// The sudoku of level 1, played headless by taps: the close-up on the wall of
// rm_ch2_19 and the pop-up sheet opened from the inventory. A small solver
// proves that the printed sheet has one solution and that the tested cells
// and their marks agree with it and with the wall pad's code.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/asker.h"
#include "core/ctr.h"
#include "platform/app.h"
#include "platform/ini.h"
#include "platform/pixels.h"
#include "puzzles/code_pads/code_pads.h"
#include "puzzles/sudoku/sudoku.h"
#include "tests/harness.h"
#include "tests/level1_puzzles.h"
#include "tests/play.h"
#include "text/txt.h"
#include "ui/inventory_window.h"
#include "ui/items.h"

using namespace ond;
using ondtest::Game;

namespace {

using ondtest::level1::go;
using ondtest::level1::overlap;
using ondtest::level1::quick;

obj_Asker* asker(Game& g) { return g.e().find<obj_Asker>(); }
int askers(Game& g) { return g.e().count<obj_Asker>(); }

template <class Cell>
Cell* cell_of(Game& g, int k) {
  Cell* out = nullptr;
  g.e().with<Cell>([&](Cell& c) {
    if (c.type == k) out = &c;
  });
  return out;
}

template <class Cell = obj_room2_render3_p2>
void tap_cell(Game& g, int k, int times = 1) {
  for (int n = 0; n < times; ++n) {
    Cell* c = cell_of<Cell>(g, k);
    ASSERT_NE(c, nullptr) << "no cell " << k;
    g.tap(c->x, c->y);
  }
}

// Opens the close-up by a tap on the wall sheet and lets it fade in; the
// rules that come the first time are closed.
void open_close_up(Game& g) {
  g.tap("obj_room2_render7_p1");
  if (asker(g)) ondplay::close_remark(g);
  g.frames(40);
  ASSERT_GE(g.e().find<obj_room2_render7_p1>()->alpha, 0.95);
}

obj_room2_sudoku_eraser* eraser(Game& g, int num) {
  obj_room2_sudoku_eraser* out = nullptr;
  g.e().with<obj_room2_sudoku_eraser>([&](obj_room2_sudoku_eraser& e) {
    if (e.num == num) out = &e;
  });
  return out;
}

void press_eraser(Game& g, int num) {
  obj_room2_sudoku_eraser* e = eraser(g, num);
  ASSERT_NE(e, nullptr);
  g.tap(e->x, e->y);
  g.frames(10);
}

void press_quest(Game& g, int num) {
  obj_room2_sudoku_eraser* e = eraser(g, num);
  ASSERT_NE(e, nullptr);
  g.tap(e->x, e->y + 310);
  g.frames(10);
}

double saved_flag(int group, int i) {
  ini::ini_open("savedata.ini");
  const double v = ini::ini_read_real(
      "section4", "condition[" + std::to_string(group) + "," + std::to_string(i) + "]", -99);
  ini::ini_close();
  return v;
}

// ---------------------------------------------------------------- the sheet

using Grid = std::array<std::array<int, 6>, 6>;

bool fits(const Grid& g, int r, int c, int d) {
  for (int k = 0; k < 6; ++k)
    if (g[r][k] == d || g[k][c] == d) return false;
  const int br = r / 2 * 2, bc = c / 3 * 3;
  for (int i = br; i < br + 2; ++i)
    for (int j = bc; j < bc + 3; ++j)
      if (g[i][j] == d) return false;
  return true;
}

// Counts solutions up to two, keeping the first one found.
int solve(Grid& g, Grid& first, int at = 0) {
  if (at == 36) {
    first = g;
    return 1;
  }
  const int r = at / 6, c = at % 6;
  if (g[r][c]) return solve(g, first, at + 1);
  int n = 0;
  for (int d = 1; d <= 6 && n < 2; ++d)
    if (fits(g, r, c, d)) {
      g[r][c] = d;
      Grid found;
      const int k = solve(g, found, at + 1);
      if (k && n == 0) first = found;
      n += k;
      g[r][c] = 0;
    }
  return n;
}

nlohmann::json sheet_json() {
  std::ifstream f(default_data_dir() + "/puzzles.json");
  return nlohmann::json::parse(f)["sudoku"];
}

TEST(Sudoku, PrintedSheetHasOneSolutionThatTheTestedCellsAndMarksAgreeWith) {
  const SudokuSheet s = load_sudoku_sheet(default_data_dir() + "/puzzles.json");
  Grid g{};
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6; ++c) g[r][c] = s.printed[r][c] == '.' ? 0 : s.printed[r][c] - '0';
  Grid sol{};
  ASSERT_EQ(solve(g, sol), 1) << "the printed sheet must have exactly one solution";
  const auto blanks = s.blanks();
  ASSERT_EQ(blanks.size(), 22u);
  ASSERT_EQ(s.answer.size(), 8u);
  for (const auto& [cell, digit] : s.answer)
    EXPECT_EQ(sol[blanks[cell].first][blanks[cell].second], digit) << "tested cell " << cell;
  // Each mark names two tested cells; their product, in the marks' order, is
  // the code of the pad whose wall shows the same four marks.
  std::string code;
  const nlohmann::json marks = sheet_json()["marks"];
  for (const auto& m : marks) {
    int product = 1;
    for (int k : {m[1].get<int>(), m[2].get<int>()}) {
      bool tested = false;
      for (const auto& a : s.answer) tested |= a.first == k;
      EXPECT_TRUE(tested) << "marked cell " << k << " is not tested";
      product *= sol[blanks[k].first][blanks[k].second];
    }
    code += std::to_string(product);
  }
  EXPECT_EQ(code, pad_codes().pad_b[1]);
}

TEST(Sudoku, BrokenTableKeepsTheBuiltInAnswer) {
  const std::string dir = ondtest::temp_dir("sudoku_table");
  const std::vector<std::string> bad = {
      "not json", R"({"sudoku": {"answer": [[0, 9]]}})", R"({"sudoku": {"answer": [[30, 1]]}})",
      R"({"sudoku": {"printed": ["5..31.", "......", "......", "......", "......", "......"]}})"};
  for (const std::string& text : bad) {
    std::ofstream(dir + "/p.json") << text;
    const SudokuSheet s = load_sudoku_sheet(dir + "/p.json");
    EXPECT_EQ(s.answer, SudokuSheet().answer) << text;
    EXPECT_EQ(s.blanks().size(), 22u) << text;
  }
}

// Tap boxes of the close-up: one on each blank cell of the sheet, none
// overlapping another, all clear of the arrow and the HUD.
TEST(Sudoku, CloseUpCellsStandApartOnTheirSheetCells) {
  Game g(quick());
  go(g, "rm_ch2_19");
  const SudokuSheet& s = sudoku_sheet();
  std::vector<Instance::Box> boxes;
  for (int k = 0; k < kSudokuCells; ++k) {
    obj_room2_render3_p2* c = cell_of<obj_room2_render3_p2>(g, k);
    ASSERT_NE(c, nullptr) << k;
    const auto [dx, dy] = s.cell_offset(k);
    EXPECT_NEAR(c->x, 800 + dx, 1) << k;
    EXPECT_NEAR(c->y, 450 + dy, 1) << k;
    boxes.push_back(c->bbox());
  }
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) EXPECT_FALSE(overlap(boxes[i], boxes[j])) << i << " " << j;
  std::vector<Instance*> others = g.e().instances_of("obj_goto2");
  for (Instance* hud : g.e().instances_of("unit_UI")) others.push_back(hud);
  for (Instance* o : others)
    for (size_t i = 0; i < boxes.size(); ++i)
      EXPECT_FALSE(overlap(boxes[i], o->bbox())) << o->object_name() << " over cell " << i;
}

// ---------------------------------------------------------------- close-up

TEST(Sudoku, CloseUpCountsCellsAndSolvesOnTheTestedCellsAlone) {
  Game g(quick());
  go(g, "rm_ch2_19");
  ctr& c = CTR();
  EXPECT_EQ(c.puzzle_state[3], 1);  // entered
  g.tap("obj_room2_render7_p1");
  ASSERT_NE(asker(g), nullptr);  // the rules, the first time
  EXPECT_EQ(asker(g)->myText, ask_text(kSudokuRulesMessage));
  EXPECT_EQ(c.condition[1][19], 1);
  EXPECT_EQ(c.condition[1][16], 1);
  ondplay::close_remark(g);
  g.frames(40);

  // Count up: blank, 1 .. 6, blank again.
  for (int expect : {1, 2, 3, 4, 5, 6, 0, 1}) {
    tap_cell(g, 5);
    g.frames(1);
    EXPECT_EQ(c.sudoku_num[5], expect);
  }
  // The eight tested cells right, the others wrong: solved.
  const auto& answer = sudoku_sheet().answer;
  c.sudoku_num.fill(6);
  for (const auto& a : answer) c.sudoku_num[a.first] = 0;
  g.frames(2);
  for (size_t n = 0; n + 1 < answer.size(); ++n) tap_cell(g, answer[n].first, answer[n].second);
  g.frames(2);
  EXPECT_EQ(c.condition[1][11], 0);
  tap_cell(g, answer.back().first, answer.back().second);
  g.frames(2);
  ASSERT_EQ(c.condition[1][11], 1);
  ASSERT_NE(asker(g), nullptr);
  EXPECT_EQ(asker(g)->ask_type, ask_message);
  EXPECT_EQ(asker(g)->myText, ask_text(kSudokuSolvedMessage));
  EXPECT_EQ(c.puzzle_state[3], 2);
  EXPECT_EQ(saved_flag(1, 11), 1);  // kept even if the game is closed now
  ondplay::close_remark(g);

  // Solved is final: "?" and the eraser stop, the room's cells still count.
  press_quest(g, 1);
  EXPECT_EQ(askers(g), 0);
  press_eraser(g, 1);
  EXPECT_EQ(c.sudoku_num[answer[0].first], answer[0].second);
  tap_cell(g, 1);
  EXPECT_EQ(c.sudoku_num[1], 0);  // 6 + 1 wraps to blank
  EXPECT_EQ(c.condition[1][11], 1);
}

TEST(Sudoku, EraserAndQuestionOnlyActWhileTheirViewOwnsInput) {
  Game g(quick());
  go(g, "rm_ch2_19");
  ctr& c = CTR();
  c.condition[1][19] = 1;  // rules seen before
  // The close-up shut: its tools are not there to press.
  c.sudoku_num.fill(3);
  press_eraser(g, 1);
  EXPECT_EQ(c.sudoku_num[0], 3);

  open_close_up(g);
  press_quest(g, 1);
  ASSERT_EQ(askers(g), 1);
  // With the rules open, "?" stacks no second box and the eraser wipes nothing.
  press_quest(g, 1);
  EXPECT_EQ(askers(g), 1);
  press_eraser(g, 1);
  EXPECT_EQ(c.sudoku_num[0], 3);
  ondplay::close_remark(g);
  EXPECT_EQ(c.clickable_layer, 0);

  press_eraser(g, 1);
  for (int k = 0; k < 23; ++k) EXPECT_EQ(c.sudoku_num[k], 0) << k;  // entry 22 too
}

TEST(Sudoku, CloseUpClosesOnAPressBesideItEvenUnderAMessage) {
  Game g(quick());
  go(g, "rm_ch2_19");
  open_close_up(g);
  obj_room2_render7_p1* z = g.e().find<obj_room2_render7_p1>();
  g.tap(1050, 450);  // on the sheet: stays open
  EXPECT_EQ(z->action, 1);
  press_quest(g, 1);
  ASSERT_NE(asker(g), nullptr);
  g.tap(1200, 820);
  EXPECT_EQ(z->action, 0);
  g.frames(60);
  EXPECT_LT(z->alpha, 0.01);
  ondplay::close_remark(g);
  // Shut, its cells take no taps.
  CTR().sudoku_num.fill(0);
  tap_cell(g, 0);
  EXPECT_EQ(CTR().sudoku_num[0], 0);
}

// ---------------------------------------------------------------- pop-up

// Opens the pop-up as a player does: a tap on the sheet in the inventory.
void open_popup(Game& g) {
  if (!ondplay::has_item(36)) {
    ASSERT_TRUE(item_add_woeffect(36, 0, 96, 0));
  }
  ondplay::open_inventory(g);
  const int at = ondplay::find_item(36);
  obj_Cell* cell = nullptr;
  g.e().with<obj_Cell>([&](obj_Cell& k) {
    if (k.type == at / 100 && k.num == at % 100) cell = &k;
  });
  ASSERT_NE(cell, nullptr);
  g.tap(cell->x, cell->y);
  g.frames(6);
  ASSERT_TRUE(g.e().exists<obj_room2_sudoku>());
  EXPECT_EQ(CTR().clickable_layer, kSudokuPopupLayer);
  g.frames(20);
}

TEST(Sudoku, PopupClosesOnlyOnALaterReleaseBesideTheSheetAndItsTools) {
  Game g(quick());
  go(g, "rm_ch2_8");
  open_popup(g);
  obj_room2_sudoku* p = g.e().find<obj_room2_sudoku>();
  g.tap(150, 450);  // before frame 50: ignored
  EXPECT_EQ(p->death, 0);
  g.frames(40);
  CTR().sudoku_num.fill(2);
  press_eraser(g, 0);  // the eraser stands beside the sheet: no close
  EXPECT_EQ(p->death, 0);
  EXPECT_EQ(CTR().sudoku_num[4], 0);
  tap_cell<obj_room2_sudoku_digit>(g, 4);
  EXPECT_EQ(CTR().sudoku_num[4], 1);
  g.tap(800, 450);  // on the sheet
  EXPECT_EQ(p->death, 0);
  g.tap(150, 450);
  ASSERT_TRUE(g.run_until([&] { return !g.e().exists<obj_room2_sudoku>(); }, 30));
  EXPECT_EQ(CTR().clickable_layer, 1);  // back to the inventory window
  EXPECT_FALSE(g.e().exists<obj_room2_sudoku_digit>());
  EXPECT_FALSE(g.e().exists<obj_room2_sudoku_eraser>());
}

TEST(Sudoku, PopupSolvesWithANoticeAndThenTakesNoMoreTaps) {
  Game g(quick());
  go(g, "rm_ch2_8");
  ctr& c = CTR();
  c.puzzle_state[3] = 1;
  open_popup(g);
  // The rules over the pop-up: its cells and tools wait.
  press_quest(g, 0);
  ASSERT_EQ(askers(g), 1);
  tap_cell<obj_room2_sudoku_digit>(g, 0);
  EXPECT_EQ(c.sudoku_num[0], 0);
  ondplay::close_remark(g);
  EXPECT_EQ(c.clickable_layer, kSudokuPopupLayer);

  ondtest::level1::type_sudoku_answer<obj_room2_sudoku_digit>(g);
  ASSERT_EQ(c.condition[1][11], 1);
  EXPECT_EQ(c.puzzle_state[3], 2);
  ASSERT_NE(asker(g), nullptr);
  EXPECT_EQ(asker(g)->ask_type, ask_notice);
  EXPECT_EQ(asker(g)->myText, ask_text(kSudokuSolvedMessage));
  ondplay::close_remark(g);
  EXPECT_EQ(c.clickable_layer, kSudokuPopupLayer);
  tap_cell<obj_room2_sudoku_digit>(g, 1);
  EXPECT_EQ(c.sudoku_num[1], 0);
}

}  // namespace

namespace {

// Some pixel near (x, y) is pencil ink: clearly bluer than the paper.
bool ink_near(const pixels::Image& img, double x, double y) {
  for (int dy = -14; dy <= 14; ++dy)
    for (int dx = -12; dx <= 12; ++dx) {
      const uint8_t* p = img.at(static_cast<int>(x) + dx, static_cast<int>(y) + dy);
      if (p[2] > p[0] + 40) return true;
    }
  return false;
}

TEST(Sudoku, BothViewsShowTheSheetAndTheDigitsOverIt) {
  for (const bool popup : {false, true}) {
    SCOPED_TRACE(popup ? "pop-up" : "close-up");
    Game g;
    go(g, popup ? "rm_ch2_8" : "rm_ch2_19");
    CTR().condition[1][19] = 1;
    if (popup)
      open_popup(g);
    else
      open_close_up(g);
    g.frames(30);
    CTR().sudoku_num.fill(0);
    CTR().sudoku_num[9] = 4;
    g.frames(2);
    const std::string shot = ondtest::temp_dir("sudoku_shot") + "/s.png";
    ASSERT_TRUE(g.screenshot(shot));
    pixels::Image img;
    ASSERT_TRUE(pixels::load(shot, img));
    const auto [dx, dy] = sudoku_sheet().cell_offset(9);
    const auto [ex, ey] = sudoku_sheet().cell_offset(10);
    EXPECT_TRUE(ink_near(img, 800 + dx, 450 + dy)) << "the digit in cell 9";
    EXPECT_FALSE(ink_near(img, 800 + ex, 450 + ey)) << "blank cell 10";
    const uint8_t* paper = img.at(static_cast<int>(800 + ex), static_cast<int>(450 + ey));
    EXPECT_GT(paper[0], 150) << "the sheet's paper is lit";
  }
}

}  // namespace

namespace {

// Into the sudoku room through the opened box, the sheet worked on the wall,
// and out by the arrow with the sheet in hand; the pop-up keeps its digits.
TEST(Sudoku, FromTheBoxRoomToTheSheetInTheInventoryByTaps) {
  Game g(quick());
  ctr& c = CTR();
  go(g, "rm_ch2_13");
  c.condition[1][7] = 1;  // the box stands open
  g.tap("obj_room2_dialog2");
  ondplay::expect_room(g, "rm_ch2_19");
  open_close_up(g);
  ondtest::level1::type_sudoku_answer(g);
  ASSERT_EQ(c.condition[1][11], 1);
  ondplay::close_remark(g);
  g.tap(200, 450);  // beside the sheet: the close-up shuts
  g.frames(30);
  ondplay::arrow(g, 23);
  ondplay::expect_room(g, "rm_ch2_13");
  EXPECT_TRUE(ondplay::has_item(36));
  EXPECT_EQ(c.condition[1][7], 2);
  open_popup(g);
  const auto& [k, digit] = sudoku_sheet().answer.front();
  EXPECT_EQ(c.sudoku_num[k], digit);
}

}  // namespace
