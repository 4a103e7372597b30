#include "ui/inventory_window.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/app.h"
#include "platform/draw.h"
#include "platform/log.h"
#include "text/txt.h"
#include "ui/items.h"

namespace ond {

OND_OBJECT(obj_UI_inventory, "");
OND_OBJECT(obj_Cell, "");
OND_OBJECT(obj_preMouseDraw, "");

namespace {

constexpr int kWindowDepth = -1500;
constexpr int kCellDepth = -1501;
constexpr int kGhostDepth = -1600;
constexpr int kLinkSound = 31;
constexpr int kSudokuItem = 36;
constexpr int kDebugFont = 5;  // fn_test
constexpr uint32_t kGlow = 0xF2D14A;

// The close cross in the window's top right corner.
constexpr double kCloseDx = 728, kCloseDy = -370, kCloseR = 30;

int spr(const char* name) {
  const int s = gfx::sprite_find(name);
  if (s < 0) log_once(std::string("inv_sprite_") + name, std::string("missing sprite ") + name);
  return s;
}

double frame_factor() {
  ctr* c = CTR_or_null();
  return c ? c->c : 1;
}

bool valid_cell(int row, int slot) { return row >= 0 && row < 4 && slot >= 0 && slot < 8; }

// Quick cells k whose link names (row, slot).
template <class F>
void each_link_to(ctr& c, int row, int slot, F&& fn) {
  for (int k = 0; k < 4; ++k)
    if (c.cell_follow_type[k] == row && c.cell_follow_index[k] == slot) fn(k);
}

void unlink(ctr& c, int k) {
  c.cell_follow_index[k] = -1;
  c.cell_follow_type[k] = -1;
  if (c.choosed_follow_cell == k) c.choosed_follow_cell = -1;
}

void relink(ctr& c, int from_row, int from_slot, int to_row, int to_slot) {
  each_link_to(c, from_row, from_slot, [&](int k) {
    c.cell_follow_type[k] = to_row;
    c.cell_follow_index[k] = to_slot;
  });
}

void copy_cell(ctr& c, int from_row, int from_slot, int to_row, int to_slot) {
  c.cell_index[to_row][to_slot] = c.cell_index[from_row][from_slot];
  c.cell_sprite[to_row][to_slot] = c.cell_sprite[from_row][from_slot];
  c.cell_hipe[to_row][to_slot] = c.cell_hipe[from_row][from_slot];
}

void show(obj_UI_inventory* win, int row, int slot) {
  if (!win) return;
  win->show_type = row;
  win->show_cell = slot;
}

// Moves the item of S into the empty cell T: the links follow it, S empties
// (and the run is saved).
void move_item(ctr& c, int s_row, int s_slot, int t_row, int t_slot, obj_UI_inventory* win) {
  relink(c, s_row, s_slot, t_row, t_slot);
  copy_cell(c, s_row, s_slot, t_row, t_slot);
  item_delete(s_slot, s_row);
  show(win, t_row, t_slot);
}

int first_empty(const ctr& c, int row, int slots) {
  for (int i = 0; i < slots; ++i)
    if (c.cell_index[row][i] == 0) return i;
  return -1;
}

void draw_sprite_fit(int s, double x, double y, double scale, double alpha) {
  if (s >= 0 && gfx::sprite_exists(s)) gfx::draw_sprite_ext(s, 0, x, y, scale, scale, 0, gfx::c_white, alpha);
}

}  // namespace

// ---------------------------------------------------------------- layout

CellPlace inventory_cell_place(int type, int num) {
  static const double small_x[4] = {-630, -450, -270, -90};
  static const double link_x[4] = {-615, -445, -275, -105};
  static const double craft_x[3] = {370, 517, 664};
  switch (type) {
    case 0: return {small_x[num & 3], num < 4 ? -170.0 : 10.0, 1};
    case 1: return {link_x[std::clamp(num, 0, 3)], 250, 1.4};
    case 2: return {145, num == 0 ? -170.0 : 70.0, 1};
    case 3: return {craft_x[std::clamp(num, 0, 2)], 310, 1};
    default: return {};
  }
}

// ---------------------------------------------------------------- drop rules

bool inventory_drop(int s_row, int s_slot, int t_row, int t_slot, obj_UI_inventory* win) {
  ctr* cp = CTR_or_null();
  if (!cp || !valid_cell(s_row, s_slot) || !valid_cell(t_row, t_slot)) return false;
  ctr& c = *cp;
  const int id = c.cell_index[s_row][s_slot];
  if (id == 0) return false;
  const int size = c.cell_hipe[s_row][s_slot];

  // A link cell: the quick cell now offers the source cell.
  if (t_row == inv_row_quick) {
    if (s_row == inv_row_craft || t_slot > 3) return false;
    each_link_to(c, s_row, s_slot, [&](int k) { unlink(c, k); });
    c.cell_follow_type[t_slot] = s_row;
    c.cell_follow_index[t_slot] = s_slot;
    if (c.choosed_follow_cell < 0) c.choosed_follow_cell = t_slot;
    sfx_audio_play(kLinkSound, 1);
    return true;
  }

  const int t_id = c.cell_index[t_row][t_slot];
  if (t_id == 0) {
    if (t_row == inv_row_small || t_row == inv_row_big) {
      const int home = size == hipe_big ? inv_row_big : inv_row_small;
      if (t_row == home) {
        move_item(c, s_row, s_slot, t_row, t_slot, win);
        return true;
      }
      // The wrong kind of cell: the item goes to the first free cell of its
      // own kind instead.
      const int slot = first_empty(c, home, home == inv_row_big ? 2 : 8);
      if (slot < 0) return false;
      move_item(c, s_row, s_slot, home, slot, win);
      return true;
    }
    if (t_row == inv_row_craft && t_slot < 2) {
      // An item put in to be combined is no longer at hand.
      each_link_to(c, s_row, s_slot, [&](int k) { unlink(c, k); });
      copy_cell(c, s_row, s_slot, t_row, t_slot);
      item_delete(s_slot, s_row);
      show(win, t_row, t_slot);
      return true;
    }
    return false;  // the empty craft output takes nothing
  }

  if (c.cell_hipe[t_row][t_slot] != size) return false;

  // A swap; with S = T it is a tap.
  const bool same_cell = s_row == t_row && s_slot == t_slot;
  std::swap(c.cell_index[s_row][s_slot], c.cell_index[t_row][t_slot]);
  std::swap(c.cell_sprite[s_row][s_slot], c.cell_sprite[t_row][t_slot]);
  show(win, t_row, t_slot);
  if (c.cell_index[s_row][s_slot] == c.cell_index[t_row][t_slot] &&
      c.cell_index[t_row][t_slot] == kSudokuItem) {
    Instance* cell = nullptr;
    engine().with<obj_Cell>([&](obj_Cell& k) {
      if (k.type == t_row && k.num == t_slot) cell = &k;
    });
    engine().instance_create(cell ? cell->x : 800, cell ? cell->y : 450, 0, "obj_room2_sudoku");
  }
  if (same_cell) return false;
  bool s_linked = false, t_linked = false;
  each_link_to(c, s_row, s_slot, [&](int) { s_linked = true; });
  each_link_to(c, t_row, t_slot, [&](int) { t_linked = true; });
  if (s_linked && !t_linked)
    relink(c, s_row, s_slot, t_row, t_slot);
  else if (t_linked && !s_linked)
    relink(c, t_row, t_slot, s_row, s_slot);
  game_ini_save();
  return true;
}

// ---------------------------------------------------------------- window

obj_UI_inventory::obj_UI_inventory() {
  depth = kWindowDepth;
  // Its cells go back and forth between a few looks as items are dragged.
  panel_.keep_looks = true;
  expose("alpha", &alpha);
  // Told to die by name (as the HUD does), the window closes the proper way.
  expose("death", FieldRef{[this] { return nlohmann::json(death); },
                           [this](const nlohmann::json& j) {
                             if (j.get<int>() != 0) Close(); else death = 0;
                           }});
  expose("scale", &scale);
  expose("show_cell", &show_cell);
  expose("show_type", &show_type);
  expose("timer_cantcraft", &timer_cantcraft);
  expose("cantcraft_switch", &cantcraft_switch);
}

void obj_UI_inventory::create() {
  Engine& e = engine();
  depth = kWindowDepth;
  x = e.room_width() / 2.0;
  y = e.room_height() / 2.0;
  sprite_index = gfx::sprite_find("spr_inventoryBack");
  image_xscale = image_yscale = scale;
  auto make = [&](int type, int num) {
    obj_Cell* cell = e.create<obj_Cell>(x, y, kCellDepth, {{"type", type}, {"num", num}, {"father", id}});
    if (cell) cell->place();
  };
  for (int i = 0; i < 8; ++i) make(0, i);
  for (int i = 0; i < 4; ++i) make(1, i);
  for (int i = 0; i < 2; ++i) make(2, i);
  for (int i = 0; i < 3; ++i) make(3, i);
  if (Instance* g = e.create<obj_preMouseDraw>(e.mouse_x(), e.mouse_y() - 30, kGhostDepth, {{"father", id}}))
    ghost_id = g->id;
  // Its picture is made in its first frame: the memory that takes is made
  // on other threads meanwhile, while the room under it is drawn, and so
  // are its large pieces scaled to the size it is made at.
  int w = 0, h = 0;
  if (layer_size(w, h)) gfx::kept_memory_ahead(w, h, true);
  for (const char* piece : {"spr_inventoryBack", "spr_descriptionDesc"})
    gfx::prepare_layer_piece(gfx::sprite_find(piece), 0, kShownScale, kShownScale);
}

bool obj_UI_inventory::layer_size(int& w, int& h) const {
  const int back = gfx::sprite_find("spr_inventoryBack");
  if (back < 0) return false;
  const gfx::SpriteInfo in = gfx::sprite_info(back);
  w = static_cast<int>(std::ceil(in.width * kShownScale)) + 2 * kLayerMargin;
  h = static_cast<int>(std::ceil(in.height * kShownScale)) + 2 * kLayerMargin;
  return true;
}

void obj_UI_inventory::destroy() {
  Engine& e = engine();
  e.with<obj_Cell>([&](obj_Cell& c) {
    if (c.father == id) e.instance_destroy(&c);
  });
  if (obj_preMouseDraw* g = ghost()) e.instance_destroy(g);
  cleanup();
}

obj_preMouseDraw* obj_UI_inventory::ghost() const {
  Instance* g = engine().instance_by_id(ghost_id);
  return g && g->alive() ? static_cast<obj_preMouseDraw*>(g) : nullptr;
}

Instance::Box obj_UI_inventory::back_box() const {
  const int s = gfx::sprite_find("spr_inventoryBack");
  if (s < 0) return {wx(-772), wy(-412), wx(772), wy(412)};
  const gfx::SpriteInfo in = gfx::sprite_info(s);
  return {x + (in.bbox_left - in.origin_x) * scale, y + (in.bbox_top - in.origin_y) * scale,
          x + (in.bbox_right + 1 - in.origin_x) * scale,
          y + (in.bbox_bottom + 1 - in.origin_y) * scale};
}

void obj_UI_inventory::Close() {
  ctr* c = CTR_or_null();
  if (death == 0 && c) {
    if (c->clickable_layer == kInventoryLayer) {
      c->clickable_layer = 0;
    } else {
      // A remark shown over the window would hand the window's layer back
      // when it closes; it goes to the scene instead.
      engine().with<obj_Asker>([&](obj_Asker& a) {
        if (a.save_layer == kInventoryLayer) a.save_layer = 0;
      });
    }
  }
  death = 1;
}

void obj_UI_inventory::step() {
  Engine& e = engine();
  ctr* c = CTR_or_null();
  ease(alpha, scale);
  if (death != 0 && alpha <= 1e-9) {
    alpha = 0;
    e.instance_destroy(this);
    return;
  }
  image_xscale = image_yscale = scale;

  if (death == 0 && c) {
    // A release outside the picture closes the window; the close cross too.
    // Tested here, after the pointer events, so that nothing in the scene
    // under the pointer takes the same release.
    if (e.mouse_released() && alpha >= 1 - 1e-9 && visible && c->clickable_layer == kInventoryLayer) {
      const double mx = e.mouse_x(), my = e.mouse_y();
      const Box b = back_box();
      const bool outside = mx < b.left - 1 || mx > b.right + 1 || my < b.top - 1 || my > b.bottom + 1;
      const bool on_cross = std::hypot(mx - wx(kCloseDx), my - wy(kCloseDy)) <= kCloseR * scale;
      if (outside || on_cross) {
        if (on_cross) sfx_audio_play(kLinkSound, 1);
        Close();
      }
    }
  }
  if (death == 0) craft_wait_step(timer_cantcraft, cantcraft_switch);
}

void obj_UI_inventory::ease(double& a, double& s) const {
  a = death == 0 ? std::min(1.0, a + 0.1) : a - 0.1;
  s += ((death == 0 ? 0.8 : 0.7) - s) * 0.1 * frame_factor();
}

void obj_UI_inventory::cleanup() { panel_.release(); }

bool obj_UI_inventory::holds(const obj_Cell& cell) const {
  // A cell pulsing under a drag changes every frame: it is drawn apart.
  return held_ && cell.father == id && cell.show_scale == 1;
}

void obj_UI_inventory::draw_pieces(double cx, double cy, double s, double a) const {
  auto X = [&](double dx) { return cx + dx * s; };
  auto Y = [&](double dy) { return cy + dy * s; };
  draw_sprite_fit(gfx::sprite_find("spr_inventoryBack"), cx, cy, s, a);
  draw_sprite_fit(gfx::sprite_find("spr_descriptionDesc"), X(520), Y(-100), s, a);
  draw_sprite_fit(gfx::sprite_find("spr_inv_close"), X(kCloseDx), Y(kCloseDy), s, a);

  txt* t = TXT_or_null();
  if (!t) return;
  const int font = t->mainFont;
  draw_preset(font, gfx::c_white, a, 1, 1);
  auto label = [&](int k, double dx, double dy, double size) {
    gfx::draw_text_ext_transformed(X(dx), Y(dy), t->get("inv_word", k), -1, -1, size, size, 0);
  };
  label(0, -150, -320, s);
  label(1, -360, 140, s / 1.5);
  label(2, 520, 210, s / 1.5);
  label(3, 520, -320, s / 1.5);

  ctr* c = CTR_or_null();
  if (c && valid_cell(show_type, show_cell)) {
    const int id = c->cell_index[show_type][show_cell];
    if (id != 0) {
      draw_preset(font, gfx::c_white, a, 1, 1);
      gfx::draw_text_ext_transformed(X(520), Y(-250), item_name(id), -1, -1, s / 1.5, s / 1.5, 0);
      const ItemInfo* info = item_info(id);
      draw_preset(font, gfx::rgb(222, 214, 196), a, 0, 0);
      draw_text_ext_transformed_type(X(335), Y(-220), t->get("inv_desc", info ? info->text : id),
                                     53, 758, s / 1.5 * 0.7, s / 1.5 * 0.7, 0);
    }
  }
  draw_preset(font, gfx::c_white, 1, 0, 0);
}

void inventory_titles_ahead() {
  txt* t = TXT_or_null();
  if (!t) return;
  std::vector<std::string> titles;
  for (int k = 0; k < 4; ++k) titles.push_back(t->get("inv_word", k));
  gfx::set_font(t->mainFont);
  gfx::write_text_lines(titles, 1);
}

// What the kept picture of the window shows outside its parts: made again
// whole when it changes.
std::string obj_UI_inventory::what_shows() const {
  std::string s;
  if (txt* t = TXT_or_null()) {
    s += std::to_string(t->mainFont) + ',';
    for (int k = 0; k < 4; ++k) s += t->get("inv_word", k) + '|';
  }
  s += std::to_string(options().debug);
  return s;
}

namespace {

// A sprite's picture as drawn at (x, y) at scale k, grown into box.
void grow(KeptPart& box, int spr, double x, double y, double k) {
  if (spr < 0 || !gfx::sprite_exists(spr)) return;
  const gfx::SpriteInfo in = gfx::sprite_info(spr);
  box.l = std::min(box.l, static_cast<int>(std::floor(x - in.origin_x * k)));
  box.t = std::min(box.t, static_cast<int>(std::floor(y - in.origin_y * k)));
  box.r = std::max(box.r, static_cast<int>(std::ceil(x + (in.width - in.origin_x) * k)));
  box.b = std::max(box.b, static_cast<int>(std::ceil(y + (in.height - in.origin_y) * k)));
}

}  // namespace

// The parts of the kept picture that change alone: the description, then
// each cell, with what each shows and the box it covers, in the picture's
// pixels from (ox, oy).
std::vector<KeptPart> obj_UI_inventory::parts(double ox, double oy) const {
  const double k = kShownScale;
  // Smooth scaling spreads an edge by a pixel; text may reach past its panel.
  constexpr int kSlack = 4;
  auto part = [&](std::string what, const std::function<void(KeptPart&)>& boxes) {
    KeptPart p{std::move(what), 1 << 20, 1 << 20, -(1 << 20), -(1 << 20)};
    boxes(p);
    if (p.r < p.l) p.l = p.t = p.r = p.b = 0;
    p.l = p.l - kSlack - static_cast<int>(std::floor(ox));
    p.t = p.t - kSlack - static_cast<int>(std::floor(oy));
    p.r = p.r + kSlack - static_cast<int>(std::floor(ox));
    p.b = p.b + kSlack - static_cast<int>(std::floor(oy));
    return p;
  };
  std::vector<KeptPart> out;
  ctr* c = CTR_or_null();
  // The description shows an item, wherever it lies: an item moved keeps
  // it as it was.
  std::string desc;
  if (c && valid_cell(show_type, show_cell)) {
    const int id = c->cell_index[show_type][show_cell];
    if (txt* t = TXT_or_null(); t && id != 0) {
      const ItemInfo* info = item_info(id);
      desc = std::to_string(id) + '|' + item_name(id) + '|' + t->get("inv_desc", info ? info->text : id);
    }
  }
  out.push_back(part(desc, [&](KeptPart& p) {
    grow(p, gfx::sprite_find("spr_descriptionDesc"), x + 520 * k, y - 100 * k, k);
  }));
  engine().with<obj_Cell>([&](obj_Cell& cell) {
    if (cell.father != id) return;
    const CellPlace at = inventory_cell_place(cell.type, cell.num);
    const double cx = x + at.dx * k, cy = y + at.dy * k;
    out.push_back(part(cell.what_shows(), [&](KeptPart& p) {
      grow(p, cell.sprite_index, cx, cy, k * cell.my_scale);
      if (!c) return;
      // Its item, and the marks of the quick cells offering it.
      const int row = cell.type == inv_row_quick ? c->cell_follow_type[cell.num] : cell.type;
      const int slot = cell.type == inv_row_quick ? c->cell_follow_index[cell.num] : cell.num;
      if (valid_cell(row, slot)) grow(p, c->cell_sprite[row][slot], cx, cy, k);
      const int mark = gfx::sprite_find("spr_fastCellDrawer");
      for (int m = 0; m < 4; ++m)
        grow(p, mark, cx + (cell.type == 0 ? 56 : 76) * k - m * 30 * k,
             cy - (cell.type == 0 ? 56 : 88) * k, k);
    }));
  });
  return out;
}

// The window at rest is one picture, kept at the size it settles at; while
// it grows into that size or fades, that picture is drawn f times its size
// and faded as a whole. False: draw it piece by piece.
bool obj_UI_inventory::make_layer() {
  int w = 0, h = 0;
  if (!layer_size(w, h)) return false;
  const gfx::SpriteInfo in = gfx::sprite_info(gfx::sprite_find("spr_inventoryBack"));
  const double k = kShownScale;
  const double ox = x - in.origin_x * k - kLayerMargin, oy = y - in.origin_y * k - kLayerMargin;
  std::vector<KeptPart> pieces = parts(ox, oy);
  std::string what = what_shows();
  // The debug lines under the cells reach past their boxes.
  if (!by_parts || options().debug) {
    for (const KeptPart& p : pieces) what += '|' + p.what;
    pieces.clear();
  }
  const bool made = panel_.make(
      what, ox, oy, w, h, [&] {
        draw_pieces(x, y, k, 1);
        engine().with<obj_Cell>([&](obj_Cell& c) {
          if (c.father != id || c.show_scale != 1) return;
          const CellPlace p = inventory_cell_place(c.type, c.num);
          c.paint(x + p.dx * k, y + p.dy * k, k, 1);
        });
      },
      pieces);
  return made;
}

double obj_UI_inventory::picture_scale(double a, double s) const {
  // Settled once what is left of the ease moves the window's edges by less
  // than a quarter of a pixel: drawn at the size it settles at.
  const bool settled = std::fabs(s - kShownScale) * gfx::sprite_width(sprite_index) < 0.5 && a >= 1;
  return settled ? 1 : s / kShownScale;
}

void obj_UI_inventory::draw() {
  const ViewDef& v = engine().view();
  const double l = v.x - 10, t = v.y - 10, r = v.x + v.w + 10, b = v.y + v.h + 10;
  held_ = false;
  const double f = picture_scale(alpha, scale);
  const bool layered = use_layer && visible;
  // The veil and the window over it go in one pass where room pixels are
  // the frame's.
  if (layered && v.w == gfx::design_width() && v.h == gfx::design_height() && make_layer()) {
    held_ = panel_.draw_veiled(l, t, r, b, gfx::c_black, 0.8 * alpha, x, y, f, alpha);
    if (!held_) draw_pieces(x, y, scale, alpha);
    // The next frame's scaling of it is made while this one shows.
    double a = alpha, s = scale;
    ease(a, s);
    if (held_) panel_.prepare(picture_scale(a, s), a);
    return;
  }
  gfx::draw_rectangle_colour(l, t, r, b, gfx::c_black, 0.8 * alpha, false);
  if (!visible) return;
  if (layered && make_layer() && panel_.draw(x, y, f, alpha)) {
    held_ = true;
    return;
  }
  draw_pieces(x, y, scale, alpha);
}

// ---------------------------------------------------------------- cells

obj_Cell::obj_Cell() {
  depth = kCellDepth;
  expose("type", &type);
  expose("num", &num);
  expose("father", &father);
  expose("my_scale", &my_scale);
  expose("show_scale", &show_scale);
}

void obj_Cell::create() {
  my_scale = inventory_cell_place(type, num).size;
  const char* name = type == 0 ? "spr_cell_small" : type == 2 ? "spr_cell_big" : "spr_fastCell";
  sprite_index = spr(name);
}

obj_UI_inventory* obj_Cell::window() const {
  Instance* w = engine().instance_by_id(father);
  return w && w->alive() && w->is<obj_UI_inventory>() ? static_cast<obj_UI_inventory*>(w) : nullptr;
}

void obj_Cell::place() {
  obj_UI_inventory* w = window();
  if (!w) return;
  const CellPlace p = inventory_cell_place(type, num);
  x = w->wx(p.dx);
  y = w->wy(p.dy);
  image_xscale = image_yscale = w->scale * my_scale;
  visible = w->visible;
}

void obj_Cell::begin_step() {
  if (!window()) {
    engine().instance_destroy(this);
    return;
  }
  place();
}

void obj_Cell::end_step() {
  obj_UI_inventory* w = window();
  ctr* c = CTR_or_null();
  // The cells that take a dragged item pulse; the drag is settled by now.
  obj_preMouseDraw* g = w ? w->ghost() : nullptr;
  const bool target = type == inv_row_quick || (type == inv_row_craft && num < 2);
  show_scale = g && g->click == 1 && target
                   ? 1.05 + 0.05 * std::sin(engine().current_time_ms() / 300.0)
                   : 1;
  if (!w || !c || w->death != 0) return;
  if (type == inv_row_craft && num == 2 && c->cell_index[3][0] != 0 && c->cell_index[3][1] != 0)
    item_craft();
}

void obj_Cell::mouse_pressed() {
  obj_UI_inventory* w = window();
  ctr* c = CTR_or_null();
  if (!w || !c || w->death != 0 || c->clickable_layer != kInventoryLayer) return;
  w->show_type = type;
  w->show_cell = num;
  obj_preMouseDraw* g = w->ghost();
  if (!g) return;
  g->click = 1;
  g->noclick_event = 0;
  g->click_time = 0;
  const int id = valid_cell(type, num) ? c->cell_index[type][num] : 0;
  if (id != 0) {
    g->sprite_index = c->cell_sprite[type][num];
    g->click_type = type;
    g->click_num = num;
    g->click_hipe = c->cell_hipe[type][num];
  } else {
    g->sprite_index = gfx::sprite_find("spr_noone");
    g->click_type = g->click_num = g->click_hipe = 0;
  }
}

void obj_Cell::mouse_released() {
  obj_UI_inventory* w = window();
  ctr* c = CTR_or_null();
  if (!w || !c || w->death != 0 || c->clickable_layer != kInventoryLayer) return;
  obj_preMouseDraw* g = w->ghost();
  if (!g || g->click != 1 || g->sprite_index == gfx::sprite_find("spr_noone")) return;
  inventory_drop(g->click_type, g->click_num, type, num, w);
}

void obj_Cell::draw() {
  obj_UI_inventory* w = window();
  if (!w || !w->visible || w->holds(*this)) return;
  paint(x, y, w->scale, w->alpha);
}

std::string obj_Cell::what_shows() const {
  obj_UI_inventory* w = window();
  ctr* c = CTR_or_null();
  if (!w || !c) return "";
  // A cell pulsing under a drag is drawn apart: nothing of it is in the
  // picture, whatever it holds.
  if (show_scale != 1) return "apart";
  std::string s;
  auto add = [&](long v) {
    s += std::to_string(v);
    s += ',';
  };
  add(sprite_index);
  add(w->show_type == type && w->show_cell == num);
  if (type == inv_row_quick) {
    const int row = c->cell_follow_type[num], slot = c->cell_follow_index[num];
    add(valid_cell(row, slot) ? c->cell_sprite[row][slot] : -1);
  } else {
    add(c->cell_index[type][num]);
    add(c->cell_sprite[type][num]);
    add(c->cell_hipe[type][num]);
    each_link_to(*c, type, num, [&](int k) { add(k); });
  }
  if (txt* t = TXT_or_null()) add(t->mainFont);
  return s;
}

void obj_Cell::paint(double x, double y, double s, double a) const {
  obj_UI_inventory* w = window();
  ctr* c = CTR_or_null();
  if (!w || !c) return;
  const double cs = s * my_scale * show_scale;
  if (sprite_index >= 0) {
    const bool chosen = w->show_type == type && w->show_cell == num;
    if (show_scale != 1) {
      // Pulsing, at a new scale every frame: the cell and its glow over it
      // (and its mark when chosen) go in one blend.
      const double glow = a * std::clamp((show_scale - 1) * 10, 0.0, 1.0);
      if (chosen)
        gfx::draw_sprite_layered(sprite_index, 0, x, y, cs, {a, glow, a});
      else
        gfx::draw_sprite_layered(sprite_index, 0, x, y, cs, {a, glow});
    } else {
      gfx::draw_sprite_ext(sprite_index, 0, x, y, cs, cs, 0, gfx::c_white, a);
      if (chosen) gfx::draw_sprite_ext(sprite_index, 0, x, y, cs, cs, 0, gfx::c_white, a);
    }
  }

  if (type == inv_row_quick) {
    const int row = c->cell_follow_type[num], slot = c->cell_follow_index[num];
    if (valid_cell(row, slot)) draw_sprite_fit(c->cell_sprite[row][slot], x, y, 0.5 * s, a);
  } else if (type == inv_row_craft) {
    draw_sprite_fit(c->cell_sprite[type][num], x, y, 0.5 * s, a);
    if (num < 2) {
      const char* sign = num == 0 ? "spr_cellPlus" : "spr_cellEquels";
      draw_sprite_fit(gfx::sprite_find(sign), x + 73 * s, y, s, a);
    }
  } else {
    // A mark in the corner for each quick cell that offers this item.
    int marks = 0;
    each_link_to(*c, type, num, [&](int k) {
      const double mx = x + (type == 0 ? 56 : 76) * s - marks * 30 * s;
      const double my = y - (type == 0 ? 56 : 88) * s;
      draw_sprite_fit(gfx::sprite_find("spr_fastCellDrawer"), mx, my, s, a);
      if (txt* t = TXT_or_null()) {
        draw_preset(t->mainFont, gfx::rgb(30, 22, 10), a, 1, 1);
        gfx::draw_text_ext_transformed(mx, my, std::to_string(k + 1), -1, -1, 0.42 * s, 0.42 * s, 0);
      }
      ++marks;
    });
    draw_sprite_fit(c->cell_sprite[type][num], x, y, 0.8 * s, a);
  }

  if (options().debug) {
    draw_preset(kDebugFont, gfx::c_white, a / 2, 1, 1);
    gfx::draw_text_ext_transformed(x, y + 25, "index:" + std::to_string(c->cell_index[type][num]) +
                                                  ", hipe:" + std::to_string(c->cell_hipe[type][num]),
                                   -1, -1, 0.4, 0.4, 0);
  }
}

// ---------------------------------------------------------------- drag ghost

obj_preMouseDraw::obj_preMouseDraw() {
  depth = kGhostDepth;
  expose("click", &click);
  expose("click_type", &click_type);
  expose("click_num", &click_num);
  expose("click_hipe", &click_hipe);
  expose("save_index", &save_index);
  expose("save_sprite", &save_sprite);
  expose("noclick_event", &noclick_event);
  expose("click_time", &click_time);
  expose("alpha", &alpha);
  expose("father", &father);
}

void obj_preMouseDraw::begin_step() {
  Instance* w = engine().instance_by_id(father);
  if (!w || !w->alive()) engine().instance_destroy(this);
}

void obj_preMouseDraw::global_released() {
  if (click == 1) {
    noclick_event = 1;
    click_time = 1;
  }
}

void obj_preMouseDraw::step() {
  Engine& e = engine();
  Instance* wi = e.instance_by_id(father);
  if (!wi || !wi->alive()) {
    e.instance_destroy(this);
    return;
  }
  auto* w = static_cast<obj_UI_inventory*>(wi);
  x = e.mouse_x();
  y = e.mouse_y() - 30;
  image_xscale = image_yscale = w->scale;
  alpha += ((click == 1 ? w->alpha : 0) - alpha) * (click == 1 ? 0.3 : 0.4);
  if (noclick_event == 1) {
    click_time -= 0.2 * frame_factor();
    if (click_time <= 1e-9) {
      click_time = 0;
      noclick_event = 0;
      click = 0;
    }
  }
}

void obj_preMouseDraw::draw() {
  Instance* w = engine().instance_by_id(father);
  if (!w || !w->visible || sprite_index < 0 || !gfx::sprite_exists(sprite_index) || alpha < 0.01)
    return;
  const double s = image_xscale;
  // Its glow, eight flat copies around it, and the item over them go in
  // one pass.
  std::vector<gfx::SpriteLayer> layers;
  if (alpha >= 0.9)
    for (int k = 0; k < 8; ++k) {
      const double an = k * 3.14159265358979 / 4;
      layers.push_back({x + 4 * std::cos(an), y + 4 * std::sin(an), kGlow, alpha, true});
    }
  layers.push_back({x, y, gfx::c_white, alpha, false});
  gfx::draw_sprite_layers(sprite_index, 0, s, layers);
}

}  // namespace ond
