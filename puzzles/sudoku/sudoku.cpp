/*
 * Lets the player fill the blank cells of a six by six sheet, either in a close-up within the room
 * or in a pop-up over any room. Both views work on the same digits in CTR().sudoku_num, so a digit
 * set in one shows in the other. The sheet's layout and answer are read once, and the open view
 * compares the digits with the answer on its steps until the solved flag condition[1][11] is set.
 * The input layer decides which view may react: the close-up's parts need layer 0, while the
 * pop-up takes a layer of its own and gives the old one back when it has faded out. Cells and
 * erasers copy their opacity from the view they belong to.
 */
#include "puzzles/sudoku/sudoku.h"

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/adverts.h"
#include "core/asker.h"
#include "core/ctr.h"
#include "core/press.h"
#include "core/save.h"
#include "platform/app.h"
#include "platform/draw.h"
#include "platform/log.h"
#include "text/txt.h"

namespace ond {

OND_OBJECT(obj_room2_render7_p1, "");
OND_OBJECT(obj_room2_render3_p2, "");
OND_OBJECT(obj_room2_render5_p2, "");
OND_OBJECT(obj_room2_sudoku_eraser, "");
OND_OBJECT(obj_room2_sudoku, "");
OND_OBJECT(obj_room2_sudoku_digit, "");

namespace {

constexpr int kDigitFont = 4;                 // fn_Digits2
constexpr uint32_t kNavy = 0x000080;
constexpr double kDigitAlpha = 0.5;
constexpr int kCloseUpDepth = -1;
// The pop-up's depths run from the backdrop to the eraser to the cells, smaller being nearer, so
// the digits are drawn over the sheet.
constexpr int kRoomCellDepth = -10;
constexpr int kPopupDepth = -2510;
constexpr int kPopupCellDepth = -2552;
constexpr int kEraserDepth = -2520;
constexpr double kCloseLeft = 400, kCloseRight = 1100;  // the close-up closes on a press beyond
constexpr double kCellHitW = 80, kCellHitH = 70;        // under the cell pitch: boxes never overlap
constexpr double kHitSide = 100;                        // spr_l0b_hit is 100 x 100, centred
constexpr double kWallSheetSide = 320;                  // the sheet as the room picture shows it
constexpr double kEraserDx = -350, kEraserDy = -300;
// The "?" is drawn 310 px below the eraser, but its press circle is centred at 300.
constexpr double kQuestDrawDy = 310, kQuestTestDy = 300, kQuestRadius = 65;

double frame_scale() {
  ctr* c = CTR_or_null();
  return c ? c->c : 1;
}

int hit_sprite() { return gfx::sprite_find("spr_l0b_hit"); }

// The mask is the 100 px square stretched to the wanted size: 80 x 70 becomes scales of 0.8 and
// 0.7. The scales serve the hit test, so the draw methods here pass their own.
void set_hit_box(Instance& i, double w, double h) {
  i.mask_index = hit_sprite();
  i.image_xscale = w / kHitSide;
  i.image_yscale = h / kHitSide;
}

obj_room2_render7_p1* close_up() { return engine().find<obj_room2_render7_p1>(); }

// Null once the pop-up is gone, which is how its cells notice that they have to go too.
obj_room2_sudoku* popup_by_id(int id) {
  Instance* i = engine().instance_by_id(id);
  return i && i->alive() && i->is<obj_room2_sudoku>() ? static_cast<obj_room2_sudoku*>(i) : nullptr;
}

// One press steps the digit 0, 1, ... 6 and back to 0, where 0 is a blank cell. An index outside
// the sheet is ignored.
void count_up(int k) {
  if (k < 0 || k >= kSudokuCells) return;
  int& v = CTR().sudoku_num[k];
  v = (v + 1) % 7;
}

void draw_digit(int k, double x, double y, double alpha) {
  if (k < 0 || k >= kSudokuCells) return;
  const int v = CTR().sudoku_num[k];
  // A blank, a value outside 1 to 6 or an invisible sheet draws nothing.
  if (v <= 0 || v > 6 || alpha <= 0) return;
  draw_preset(kDigitFont, kNavy, kDigitAlpha * alpha, 1, 1);
  gfx::draw_text(x, y, std::to_string(v));
  // The preset leaves the text's opacity in the shared drawing state, so it is set back for
  // whatever is drawn next.
  gfx::set_alpha(1);
}

// The sheet counts as solved for good: the flag, the report and a save, so a
// game closed at once keeps it.
void mark_solved() {
  CTR().condition[1][11] = 1;
  metric_puzzle_pass(puzzle_sudoku);
  game_ini_save();
}

}  // namespace

// ---------------------------------------------------------------- the sheet

std::vector<std::pair<int, int>> SudokuSheet::blanks() const {
  // The order, row by row and left to right, is what numbers the cells: index k in sudoku_num, in
  // the answer and in the cells' type all mean the k-th dot. Another order would move digits
  // already entered to other cells.
  std::vector<std::pair<int, int>> out;
  for (int r = 0; r < 6; ++r)
    for (int c = 0; c < 6 && c < static_cast<int>(printed[r].size()); ++c)
      if (printed[r][c] == '.') out.emplace_back(r, c);
  return out;
}

// Offsets are measured from the sheet's centre, so the caller adds its own position. A blank in
// row 2, column 3 lies at first_x + 3 * pitch_x, first_y + 2 * pitch_y.
std::pair<double, double> SudokuSheet::cell_offset(int k) const {
  const auto b = blanks();
  if (k < 0 || k >= static_cast<int>(b.size())) return {0, 0};
  return {first_x + b[k].second * pitch_x, first_y + b[k].first * pitch_y};
}

SudokuSheet load_sudoku_sheet(const std::string& path) {
  SudokuSheet s;
  std::ifstream f(path);
  // Parsing is told not to throw; broken text gives a value that is no object and ends in the
  // warning below, as a missing file does.
  const nlohmann::json all = f ? nlohmann::json::parse(f, nullptr, false) : nlohmann::json();
  if (!all.is_object() || !all.contains("sudoku") || !all["sudoku"].is_object()) {
    log_warn(path + " holds no sudoku table: the sheet keeps its built-in answer");
    return s;
  }
  const nlohmann::json& j = all["sudoku"];
  // Values are read into a copy, and s stays untouched, so a table broken halfway can be dropped
  // as a whole.
  SudokuSheet read = s;
  bool ok = true;
  // A printed table that is absent or does not have six rows is passed over and the built-in one
  // stays; a bad row within six rejects the whole table.
  if (j.contains("printed") && j["printed"].is_array() && j["printed"].size() == 6) {
    for (int r = 0; r < 6; ++r) {
      const nlohmann::json& line = j["printed"][r];
      if (!line.is_string() || line.get<std::string>().size() != 6) ok = false;
      else read.printed[r] = line.get<std::string>();
    }
  }
  // The digits live in a fixed set of kSudokuCells places, so a sheet with more or fewer blanks
  // cannot be used.
  if (ok && read.blanks().size() != static_cast<size_t>(kSudokuCells)) ok = false;
  if (ok && j.contains("answer") && j["answer"].is_array()) {
    read.answer.clear();
    for (const auto& p : j["answer"]) {
      if (!p.is_array() || p.size() != 2 || !p[0].is_number_integer() || !p[1].is_number_integer()) {
        ok = false;
        break;
      }
      const int cell = p[0].get<int>(), digit = p[1].get<int>();
      // The cell is later used as an index into sudoku_num without another check, so it has to be
      // in range here.
      if (cell < 0 || cell >= kSudokuCells || digit < 1 || digit > 6) {
        ok = false;
        break;
      }
      read.answer.emplace_back(cell, digit);
    }
    // An empty answer would make sudoku_solved_test true at once, with no digit entered.
    if (read.answer.empty()) ok = false;
  }
  // Copies a pair of numbers only when it is complete; otherwise the built-in measures stay.
  // Unlike a bad answer, a bad measure does not reject the table.
  auto pair_of = [&](const char* key, double& a, double& b) {
    if (j.contains(key) && j[key].is_array() && j[key].size() == 2 && j[key][0].is_number() &&
        j[key][1].is_number()) {
      a = j[key][0].get<double>();
      b = j[key][1].get<double>();
    }
  };
  pair_of("first_cell", read.first_x, read.first_y);
  pair_of("cell_pitch", read.pitch_x, read.pitch_y);
  pair_of("sheet", read.sheet_w, read.sheet_h);
  if (!ok) {
    log_warn(path + ": the sudoku table is broken, the sheet keeps its built-in answer");
    return s;
  }
  return read;
}

const SudokuSheet& sudoku_sheet() {
  // Built at the first call and kept until the program ends, so a changed file takes effect after
  // a restart.
  static const SudokuSheet sheet = [] {
    std::string dir = options().data_dir;
    if (dir.empty()) dir = default_data_dir();
    return load_sudoku_sheet(dir + "/puzzles.json");
  }();
  return sheet;
}

// Compares only the cells the answer lists; blanks it leaves out may hold anything.
bool sudoku_solved_test() {
  const ctr& c = CTR();
  for (const auto& [cell, digit] : sudoku_sheet().answer)
    if (c.sudoku_num[cell] != digit) return false;
  return true;
}

// ---------------------------------------------------------------- close-up

obj_room2_render7_p1::obj_room2_render7_p1() {
  expose("action", &action);
  expose("alpha", &alpha);
}

void obj_room2_render7_p1::create() {
  depth = kCloseUpDepth;
  action = 0;
  alpha = 0;
  set_hit_box(*this, kWallSheetSide, kWallSheetSide);
  metric_puzzle_enter(puzzle_sudoku);
}

// Opens the close-up, or leaves it open if it already is. The rules message comes up only the
// first time, remembered in condition[1][19].
void obj_room2_render7_p1::mouse_released() {
  ctr& c = CTR();
  if (c.clickable_layer != 0) return;
  action = 1;
  if (c.condition[1][16] == 0) c.condition[1][16] = 1;
  if (c.condition[1][19] == 0) {
    c.condition[1][19] = 1;
    create_asker(kSudokuRulesMessage);
  }
}

void obj_room2_render7_p1::step() {
  Engine& e = engine();
  ctr& c = CTR();
  // Closing ignores the input layer: a message over the sheet may stay open.
  if (action == 1 && e.mouse_pressed() && (e.mouse_x() < kCloseLeft || e.mouse_x() > kCloseRight)) {
    action = 0;
    c.condition[1][16] = 1;
  }
  const double target = action == 1 ? 1 : 0;
  // Closes a tenth of the gap per step at a frame scale of 1, so opening goes 0, 0.1, 0.19. It
  // only nears its target, which is why draw and the cells compare with small or middle values and
  // not with 0 or 1.
  alpha += (target - alpha) * 0.1 * frame_scale();
  // The flag is tested first: once mark_solved has set it, the message, the report and the save
  // are not repeated.
  if (action == 1 && c.condition[1][11] == 0 && sudoku_solved_test()) {
    create_asker(kSudokuSolvedMessage);
    mark_solved();
  }
}

void obj_room2_render7_p1::draw() {
  if (alpha < 0.003) return;
  const Engine& e = engine();
  gfx::draw_rectangle_colour(0, 0, e.room_width(), e.room_height(), gfx::c_black, 0.6 * alpha, false);
  gfx::draw_sprite_ext(gfx::sprite_find("spr_sudoku_render"), 0, e.room_width() / 2.0,
                       e.room_height() / 2.0, 1, 1, 0, gfx::c_white, alpha);
}

// ---------------------------------------------------------------- room cell

obj_room2_render3_p2::obj_room2_render3_p2() {
  expose("type", &type);
  expose("alpha", &alpha);
}

void obj_room2_render3_p2::create() {
  depth = kRoomCellDepth;
  set_hit_box(*this, kCellHitW, kCellHitH);
}

void obj_room2_render3_p2::step() {
  // A count past the digits, such as one that came with a loaded game, is turned back into a
  // blank.
  if (type >= 0 && type < kSudokuCells && CTR().sudoku_num[type] >= 7) CTR().sudoku_num[type] = 0;
  obj_room2_render7_p1* z = close_up();
  alpha = z ? z->alpha : 0;
}

void obj_room2_render3_p2::mouse_released() {
  // Below half opacity the sheet counts as closed, so the release that opens it does not also
  // change the digit under the pointer.
  if (CTR().clickable_layer != 0 || alpha < 0.5) return;
  count_up(type);
}

void obj_room2_render3_p2::draw() { draw_digit(type, x, y, alpha); }

// ---------------------------------------------------------------- eraser

obj_room2_render5_p2::obj_room2_render5_p2() {}

void obj_room2_render5_p2::create() {
  // The 1 in num ties this eraser to the close-up; the pop-up creates its own with 0.
  engine().instance_create(x, y, kEraserDepth, "obj_room2_sudoku_eraser", {{"father", id}, {"num", 1}});
}

obj_room2_sudoku_eraser::obj_room2_sudoku_eraser() {
  expose("father", &father);
  expose("num", &num);
  expose("press1", &press1);
  expose("press2", &press2);
  expose("scale1", &scale1);
  expose("scale2", &scale2);
  expose("alpha", &alpha);
}

// Says whether this eraser's own view has the input. In the pop-up that is its layer; in the room
// it takes layer 0 and an opened close-up.
bool obj_room2_sudoku_eraser::owns_input() const {
  const int layer = CTR().clickable_layer;
  if (num == 0) return layer == kSudokuPopupLayer;
  const obj_room2_render7_p1* z = close_up();
  return layer == 0 && z && z->action == 1;
}

// Also used by the pop-up, so that a release on the eraser or the "?" does not close it.
bool obj_room2_sudoku_eraser::on_buttons(double px, double py) const {
  return point_inside(px, py) ||
         std::hypot(px - x, py - (y + kQuestTestDy)) <= kQuestRadius * scale2;
}

void obj_room2_sudoku_eraser::step() {
  Engine& e = engine();
  Instance* f = e.instance_by_id(father);
  // The eraser has no life of its own: it goes when the object that created it does.
  if (!f || !f->alive()) {
    e.instance_destroy(this);
    return;
  }
  depth = kEraserDepth;
  x = f->x + kEraserDx;
  y = f->y + kEraserDy;
  if (num == 0) {
    const obj_room2_sudoku* p = popup_by_id(father);
    alpha = p ? p->sheet_alpha : 0;
  } else {
    const obj_room2_render7_p1* z = close_up();
    alpha = z ? z->alpha : 0;
  }
  sprite_index = gfx::sprite_find("spr_sudoku_eraser");
  // The scale is set before the press test below, because point_inside works on the instance's
  // current size.
  image_xscale = image_yscale = scale1;

  ctr& c = CTR();
  // The buttons belong to the view that owns input: under a message or the
  // rules they do nothing.
  if (alpha >= 0.8 && e.mouse_pressed() && c.condition[1][11] == 0 && owns_input()) {
    const double mx = e.mouse_x(), my = e.mouse_y();
    if (point_inside(mx, my) && press1 == 0)
      press1 = 1;
    else if (std::hypot(mx - x, my - (y + kQuestTestDy)) <= kQuestRadius * scale2 && press2 == 0)
      press2 = 1;
  }
  // The press states live in plain fields, so they are copied into the helpers, advanced, and
  // copied back. Dropping the copies back would freeze both animations.
  PressAnim a1{press1, scale1}, a2{press2, scale2};
  // The whole sheet is blanked when the press animation reports its moment, not on the press
  // itself.
  if (a1.update(1)) c.sudoku_num.fill(0);
  if (a2.update(1)) create_asker(kSudokuRulesMessage);
  press1 = a1.press;
  scale1 = a1.scale;
  press2 = a2.press;
  scale2 = a2.scale;
}

void obj_room2_sudoku_eraser::draw() {
  if (alpha < 0.003) return;
  gfx::draw_sprite_ext(gfx::sprite_find("spr_sudoku_eraser"), 0, x, y, scale1, scale1, 0, gfx::c_white,
                       alpha);
  gfx::draw_sprite_ext(gfx::sprite_find("spr_sudokuQuest"), 0, x, y + kQuestDrawDy, scale2, scale2, 0,
                       gfx::c_white, alpha);
}

// ---------------------------------------------------------------- pop-up

obj_room2_sudoku::obj_room2_sudoku() {
  expose("save_layer", &save_layer);
  expose("death", &death);
  expose("timer", &timer);
  expose("sheet_alpha", &sheet_alpha);
}

void obj_room2_sudoku::create() {
  Engine& e = engine();
  depth = kPopupDepth;
  x = e.room_width() / 2.0;
  y = e.room_height() / 2.0;
  ctr& c = CTR();
  // The old layer is kept before it is replaced and is given back at the end of the fade in step.
  // Removing the pop-up in another way would leave the room without input.
  save_layer = c.clickable_layer;
  c.clickable_layer = kSudokuPopupLayer;
  const SudokuSheet& s = sudoku_sheet();
  for (int k = 0; k < kSudokuCells; ++k) {
    const auto [dx, dy] = s.cell_offset(k);
    // Each cell gets its offset as well as its place, so it can follow the pop-up when that is
    // centred again.
    e.instance_create(x + dx, y + dy, kPopupCellDepth, "obj_room2_sudoku_digit",
                      {{"type", k}, {"father", id}, {"dx", dx}, {"dy", dy}});
  }
  Instance* er = e.instance_create(x, y, kEraserDepth, "obj_room2_sudoku_eraser",
                                   {{"father", id}, {"num", 0}});
  eraser = er ? er->id : -1;
}

// Tells a release that belongs to the pop-up from one that closes it.
bool obj_room2_sudoku::on_sheet(double px, double py) const {
  const SudokuSheet& s = sudoku_sheet();
  if (std::fabs(px - x) <= s.sheet_w / 2 && std::fabs(py - y) <= s.sheet_h / 2) return true;
  // The eraser and "?" stand beside the sheet: a release on them is no close.
  Instance* er = engine().instance_by_id(eraser);
  return er && er->alive() && static_cast<obj_room2_sudoku_eraser*>(er)->on_buttons(px, py);
}

void obj_room2_sudoku::step() {
  Engine& e = engine();
  ctr& c = CTR();
  x = e.room_width() / 2.0;
  y = e.room_height() / 2.0;
  if (death == 0) {
    // The sheet appears in about 20 steps and fades in about 10, at a frame scale of 1.
    sheet_alpha = std::min(1.0, sheet_alpha + 0.05 * frame_scale());
  } else {
    sheet_alpha -= 0.1 * frame_scale();
    if (sheet_alpha <= 0) {
      sheet_alpha = 0;
      // The layer goes back only when the sheet is gone, so input during the fade does not reach
      // what lies beneath.
      c.clickable_layer = save_layer;
      e.instance_destroy(this);
      // Nothing may run after the destroy, or the tests below would still act for a closed pop-up.
      return;
    }
  }
  timer = std::min(5.0, timer + 0.1 * frame_scale());
  // Closing waits until the timer is full, 50 steps from 0, so the release that opened the pop-up
  // cannot close it. The layer test keeps it open while a message lies over it.
  if (timer >= 5 - 1e-9 && death == 0 && e.mouse_released() && c.clickable_layer == kSudokuPopupLayer &&
      !on_sheet(e.mouse_x(), e.mouse_y()))
    death = 1;
  if (c.condition[1][11] == 0 && sudoku_solved_test()) {
    mark_solved();
    create_asker_kind(ask_notice, ask_text(kSudokuSolvedMessage));
  }
}

void obj_room2_sudoku::draw() {
  const Engine& e = engine();
  gfx::draw_rectangle_colour(0, 0, e.room_width(), e.room_height(), gfx::c_black, 0.8 * sheet_alpha,
                             false);
  gfx::draw_sprite_ext(gfx::sprite_find("spr_sudoku_render"), 0, x, y, 1, 1, 0, gfx::c_white,
                       sheet_alpha);
}

// ---------------------------------------------------------------- pop-up cell

obj_room2_sudoku_digit::obj_room2_sudoku_digit() {
  expose("type", &type);
  expose("father", &father);
  expose("dx", &dx);
  expose("dy", &dy);
}

void obj_room2_sudoku_digit::create() { set_hit_box(*this, kCellHitW, kCellHitH); }

void obj_room2_sudoku_digit::step() {
  depth = kPopupCellDepth;
  obj_room2_sudoku* p = popup_by_id(father);
  // The pop-up keeps no list of its cells; each one removes itself on the step after it finds the
  // pop-up gone.
  if (!p) {
    engine().instance_destroy(this);
    return;
  }
  x = p->x + dx;
  y = p->y + dy;
  image_alpha = p->sheet_alpha;
  if (type >= 0 && type < kSudokuCells && CTR().sudoku_num[type] >= 7) CTR().sudoku_num[type] = 0;
}

void obj_room2_sudoku_digit::mouse_released() {
  const ctr& c = CTR();
  // A solved sheet no longer takes digits here, and neither does one that is less than half
  // visible.
  if (c.clickable_layer != kSudokuPopupLayer || c.condition[1][11] != 0 || image_alpha < 0.5) return;
  count_up(type);
}

void obj_room2_sudoku_digit::draw() { draw_digit(type, x, y, image_alpha); }

}  // namespace ond
