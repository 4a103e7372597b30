#pragma once
// The inventory window: seventeen cells arranged by drag and drop, the quick
// cell links, the crafting cells with their wait for a pair that makes
// nothing, the description panel and the drag ghost. While it is open the
// level-2 countdowns pause and input belongs to it (clickable_layer 1).
#include <string>
#include <vector>

#include "core/kept_panel.h"
#include "platform/engine.h"

namespace ond {

class obj_preMouseDraw;

// The input layer the window owns while open.
constexpr int kInventoryLayer = 1;

class obj_UI_inventory : public Instance {
 public:
  obj_UI_inventory();
  void create() override;
  void destroy() override;  // its cells and ghost go with it
  void cleanup() override;
  void step() override;
  void draw() override;

  // Starts the fade-out. Input goes back to the scene at once, unless another
  // overlay has taken it meanwhile; the end of the fade leaves it alone.
  void Close();

  // Window coordinates (the layout's pixels around the centre) to the room.
  double wx(double dx) const { return x + dx * scale; }
  double wy(double dy) const { return y + dy * scale; }
  // The background's box at the current scale: releases outside it close.
  Box back_box() const;
  obj_preMouseDraw* ghost() const;

  double alpha = 0;
  int death = 0;
  double scale = 0.7;
  int show_cell = -1, show_type = -1;  // the cell the description shows
  double timer_cantcraft = 0;
  int cantcraft_switch = 0;
  int ghost_id = -1;
  // Draws the still window from one kept picture (tests turn it off to
  // compare with the window drawn piece by piece).
  bool use_layer = true;
  // Makes its picture again only where a part changed (tests turn it off
  // to compare with the whole picture made again).
  bool by_parts = true;
  // The scale the window settles at; its picture is kept at that size.
  static constexpr double kShownScale = 0.8;
  // True when this frame's picture of the window holds the cell.
  bool holds(const class obj_Cell& cell) const;

 private:
  // The window's own pictures and texts (not the cells), at (cx, cy), scale s.
  void draw_pieces(double cx, double cy, double s, double a) const;
  // Makes the kept picture of the window; false: draw it piece by piece.
  bool make_layer();
  // The kept picture's size, with a margin for the edge pixels that
  // smooth scaling spreads; false without the window's picture.
  static constexpr int kLayerMargin = 2;
  bool layer_size(int& w, int& h) const;
  std::string what_shows() const;
  // The fade and grow of a frame, a frame on.
  void ease(double& a, double& s) const;
  // How many times its kept picture's size the window is drawn, faded a
  // at scale s.
  double picture_scale(double a, double s) const;
  std::vector<KeptPart> parts(double ox, double oy) const;
  KeptPanel panel_;
  bool held_ = false;
};

// One of the window's cells. `type` is the row of ctr's cell arrays it shows
// (0 small, 1 quick-cell link, 2 big, 3 craft), `num` the slot (for a link
// cell, the quick cell's number).
class obj_Cell : public Instance {
 public:
  obj_Cell();
  void create() override;
  void begin_step() override;
  void end_step() override;
  void mouse_pressed() override;
  void mouse_released() override;
  void draw() override;
  // The cell as it shows at (cx, cy) with the window at scale s, faded a.
  void paint(double cx, double cy, double s, double a) const;
  // All that paint draws depends on, as a key.
  std::string what_shows() const;

  obj_UI_inventory* window() const;
  // Keeps the cell on its place in the window and its box at the window's size.
  void place();

  int type = 0;
  int num = 0;
  int father = -1;  // id of the window
  double my_scale = 1;
  double show_scale = 1;
};

// The drag ghost: the picture of the item being dragged, at the pointer.
class obj_preMouseDraw : public Instance {
 public:
  obj_preMouseDraw();
  void begin_step() override;
  void step() override;
  void global_released() override;
  void draw() override;

  int click = 0;  // a drag is on; cells accept drops only then
  int click_type = 0, click_num = 0, click_hipe = 0;  // the source cell
  int save_index = 0, save_sprite = 46;
  int noclick_event = 0;
  double click_time = 0;
  double alpha = 0;
  int father = -1;
};

// Writes ahead, a line a frame, the window's titles, so its first opening
// writes none (the bag calls it while it shows).
void inventory_titles_ahead();

// Where a cell's centre stands relative to the window's centre, unscaled.
struct CellPlace {
  double dx = 0, dy = 0;
  double size = 1;  // my_scale
};
CellPlace inventory_cell_place(int type, int num);

// The drop rules, S the source cell and T the target (row, slot). The window,
// when given, has its description pointed at the cell the item lands in.
// Returns true when something changed.
bool inventory_drop(int s_row, int s_slot, int t_row, int t_slot, obj_UI_inventory* win);

}  // namespace ond
