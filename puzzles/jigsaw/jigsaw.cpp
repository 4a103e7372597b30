/*
 * Runs the torn-note puzzle from the tap on the scrap to the assembled sheet. The note creates a
 * cutter, which picks random tabs for the inner edges and then turns one cell of the picture per
 * step into a scattered piece. The cutter's end_step stores overlaps as partner ids, and the
 * pieces use them to move apart in their next step or to snap together on release. A merge removes
 * one piece, so the puzzle is solved when at most one is left. While it runs, ctr's
 * clickable_layer keeps the note from being tapped again.
 */
#include "puzzles/jigsaw/jigsaw.h"

#include <algorithm>
#include <cmath>

#include "core/adverts.h"
#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "platform/draw.h"
#include "platform/log.h"
#include "platform/system.h"
#include "text/txt.h"

namespace ond {

OND_OBJECT(obj_Note1, "");
OND_OBJECT(cutter, "");
OND_OBJECT(cusocheck, "");
OND_OBJECT(obj_cutter_exit, "");

namespace {

// A smaller depth lies on top: the cutter's dark backdrop is behind the pieces and the exit button
// is in front of them.
constexpr int kPieceDepth = -10000;
constexpr int kCutterDepth = -9000;
constexpr int kExitDepth = -11000;
constexpr int kSolidAlpha = 200;
constexpr double kPushStep = 5;
constexpr double kApart = 80;
constexpr double kCentreRadius = 15;
// Shown while cutting, the same in every language.
constexpr const char* kLoadingLabel = "Загрузка:";

// Without a ctr the factor is 1, so timers and the button's shrinking still advance.
double frame_scale() {
  ctr* c = CTR_or_null();
  return c ? c->c : 1;
}

// Partners are kept as ids, not pointers, because a merge can destroy one between frames; a stale
// id gives null here.
cusocheck* piece_by_id(int id) {
  Instance* i = engine().instance_by_id(id);
  if (!i || !i->alive() || !i->is<cusocheck>()) return nullptr;
  return static_cast<cusocheck*>(i);
}

std::vector<cusocheck*> pieces() {
  std::vector<cusocheck*> out;
  engine().with<cusocheck>([&](cusocheck& p) { out.push_back(&p); });
  return out;
}

// Removes every piece, the exit button and the controllers.
void close_jigsaw() {
  // The caller is among the instances destroyed, whether cutter or exit button, so after this call
  // it should touch only ctr and free functions, not its own members.
  Engine& e = engine();
  for (Instance* i : e.instances_of("cusocheck")) e.instance_destroy(i);
  for (Instance* i : e.instances_of("obj_cutter_exit")) e.instance_destroy(i);
  for (Instance* i : e.instances_of("cutter")) e.instance_destroy(i);
}

// A plain sheet when the note's picture cannot be read: the jigsaw still
// works, only blank.
pixels::Image blank_note() {
  pixels::Image img(1200, 800);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      uint8_t* p = img.at(x, y);
      // n runs from -5 to 5, a repeating grain: pixel (1, 1) gives 20 % 11 - 5 = 4 and the colour
      // 218, 204, 172. No channel can leave the byte range.
      const int n = ((x * 7 + y * 13) % 11) - 5;
      p[0] = static_cast<uint8_t>(214 + n);
      p[1] = static_cast<uint8_t>(200 + n);
      p[2] = static_cast<uint8_t>(168 + n);
      p[3] = 255;
    }
  return img;
}

// Mask of one piece's 230 x 230 area: 1 is cut away, 0 belongs to the piece.
struct Mask {
  // ox and oy place the mask in the note's coordinates. The shapes below take note coordinates too
  // and are clipped to the mask, so callers need no bounds checks.
  int ox, oy, w, h;
  std::vector<uint8_t> v;
  Mask(int x0, int y0, int ww, int hh) : ox(x0), oy(y0), w(ww), h(hh), v(ww * hh, 1) {}
  void box(int x1, int y1, int x2, int y2, uint8_t value) {
    for (int y = std::max(y1, oy); y < std::min(y2, oy + h); ++y)
      for (int x = std::max(x1, ox); x < std::min(x2, ox + w); ++x) v[(y - oy) * w + (x - ox)] = value;
  }
  // Every pixel whose centre lies in the triangle.
  void triangle(double ax, double ay, double bx, double by, double cx, double cy, uint8_t value) {
    // Twice the signed area of a triangle; the sign tells on which side of the line p-q the point
    // r lies.
    auto edge = [](double px, double py, double qx, double qy, double rx, double ry) {
      return (qx - px) * (ry - py) - (qy - py) * (rx - px);
    };
    const double area = edge(ax, ay, bx, by, cx, cy);
    if (area == 0) return;
    const int x0 = std::max(ox, static_cast<int>(std::floor(std::min({ax, bx, cx}))));
    const int x1 = std::min(ox + w - 1, static_cast<int>(std::ceil(std::max({ax, bx, cx}))));
    const int y0 = std::max(oy, static_cast<int>(std::floor(std::min({ay, by, cy}))));
    const int y1 = std::min(oy + h - 1, static_cast<int>(std::ceil(std::max({ay, by, cy}))));
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        double w0 = edge(bx, by, cx, cy, px, py), w1 = edge(cx, cy, ax, ay, px, py),
               w2 = edge(ax, ay, bx, by, px, py);
        // Flipping the signs for the other winding lets callers list the corners in either order.
        if (area < 0) {
          w0 = -w0;
          w1 = -w1;
          w2 = -w2;
        }
        if (w0 >= 0 && w1 >= 0 && w2 >= 0) v[(y - oy) * w + (x - ox)] = value;
      }
  }
};

}  // namespace

JigsawShared& jigsaw_shared() {
  static JigsawShared s;
  return s;
}

cusocheck* get_top_instance(double x, double y) {
  std::vector<cusocheck*> all = pieces();
  // The strict comparison in the backward walk keeps the later piece when depths are equal.
  cusocheck* best = nullptr;
  // Later pieces are drawn over earlier ones of the same depth.
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if ((*it)->solid_at(x, y) && (!best || (*it)->depth < best->depth)) best = *it;
  return best;
}

// ---------------------------------------------------------------- the note

obj_Note1::obj_Note1() {}

void obj_Note1::create() {
  sprite_index = gfx::sprite_find("spr_note_scene");
  image_speed = 0;
}

void obj_Note1::begin_step() {
  ctr& c = CTR();
  // Both conditions hold after cutter::solved has run. The saved flag also removes the note if it
  // is created again after the puzzle was solved.
  if (c.condition[0][7] == 1 && c.clickable_layer == 0) {
    engine().instance_destroy(this);
    game_ini_save();
    return;
  }
  // Where the scene shows the note itself, its picture is the place to tap.
  scene_picture_ = false;
  if (Instance* shown = engine().instance_find("obj_room1_render3_p3")) {
    const Box b = shown->bbox();
    // An empty box gives no usable centre, so the note then keeps its own position and draws
    // itself.
    if (b.right > b.left && b.bottom > b.top) {
      x = (b.left + b.right) / 2;
      y = (b.top + b.bottom) / 2;
      scene_picture_ = true;
    }
  }
}

void obj_Note1::mouse_pressed() {
  ctr& c = CTR();
  if (c.clickable_layer != 0) return;
  // Taking the layer blocks a second tap from creating a second cutter. It goes back to 0 when the
  // puzzle is solved or left by the exit button.
  c.clickable_layer = kJigsawLayer;
  const Engine& e = engine();
  engine().instance_create(e.room_width() / 2.0, e.room_height() / 2.0, 0, "cutter");
}

void obj_Note1::draw() {
  if (scene_picture_) return;
  // A faint glint draws the eye to the scrap.
  const double glow = 0.18 + 0.08 * std::sin(engine().current_time_ms() / 500);
  if (sprite_index >= 0) {
    gfx::draw_sprite_flat(sprite_index, 0, x, y, 1.06, 1.1, image_angle, gfx::rgb(255, 236, 190), glow);
    gfx::draw_sprite_ext(sprite_index, 0, x, y, 1, 1, image_angle, gfx::c_white, 1);
  }
}

// ---------------------------------------------------------------- controller

cutter::cutter() {
  expose("picture", &picture);
  expose("fN", &fN);
  expose("i", &i);
  expose("j", &j);
  expose("N", &N);
  expose("timer", &timer);
  expose("exit_puzzle", &exit_puzzle);
}

// Prepares the grid and the edge shapes but no pieces; those come one per step from cut_one. A
// fresh JigsawShared drops whatever an earlier attempt left there.
void cutter::create() {
  depth = kCutterDepth;
  JigsawShared& s = jigsaw_shared();
  s = JigsawShared();
  if (!pixels::load(picture, note_) || note_.w < s.size || note_.h < s.size) {
    log_warn("jigsaw: the note's picture is missing, a blank sheet stands in");
    note_ = blank_note();
  }
  // Whole cells only: a strip narrower than a cell at the right or bottom is not cut. The blank
  // sheet of 1200 x 800 gives 6 x 4, so 24 pieces.
  s.w = note_.w / s.size;
  s.h = note_.h / s.size;
  fN = s.w * s.h;
  i = j = N = 0;
  timer = 0;
  exit_puzzle = 0;

  // With cells of 200 the apex moves at most 50 from the middle, so it stays between 50 and 150
  // along the edge, away from the corners.
  const int quarter = s.size / 4;
  pipki_lp.assign(s.w, std::vector<int>(s.h, 0));
  sdvig_lp.assign(s.w, std::vector<int>(s.h, 0));
  // Starts at 1 because entry c describes the left edge of column c, and column 0 has the straight
  // outer border there. The rows below follow the same scheme.
  for (int c = 1; c < s.w; ++c)
    for (int r = 0; r < s.h; ++r) {
      pipki_lp[c][r] = sys::irandom(1);
      sdvig_lp[c][r] = sys::irandom_range(-quarter, quarter);
    }
  pipki_ud.assign(s.h, std::vector<int>(s.w, 0));
  sdvig_ud.assign(s.h, std::vector<int>(s.w, 0));
  for (int r = 1; r < s.h; ++r)
    for (int c = 0; c < s.w; ++c) {
      pipki_ud[r][c] = sys::irandom(1);
      sdvig_ud[r][c] = sys::irandom_range(-quarter, quarter);
    }

  s.onclick_top = -1;
  engine().instance_create(0, 0, kExitDepth, "obj_cutter_exit");
  metric_puzzle_enter(puzzle_jigsaw);
}

// Builds the piece for cell (i, j): the square is opened in the mask first, then each inner edge
// adds a tab or cuts a notch, and last the unmasked pixels are copied. The square must come first,
// or it would fill the notches again.
void cutter::cut_one() {
  const JigsawShared& s = jigsaw_shared();
  const int t = s.pipka_size, half = s.size / 2;
  const int x1 = i * s.size, y1 = j * s.size, x2 = x1 + s.size, y2 = y1 + s.size;
  const int side = s.size + 2 * t;
  Mask m(x1 - t, y1 - t, side, side);
  m.box(x1, y1, x2, y2, 0);
  // Both neighbours read the same entry, so their shapes match. Entry [i + 1][j] is this cell's
  // right edge and the next cell's left one: 0 cuts a notch here and gives the neighbour a tab, 1
  // does the reverse. The base lies one pixel across the edge so that no thin line is left along
  // it.
  if (i < s.w - 1) {  // right edge
    const double x = x2, ya = y1 + half + sdvig_lp[i + 1][j];
    if (pipki_lp[i + 1][j] == 0)
      m.triangle(x + 1, y1, x - t, ya, x + 1, y2, 1);
    else
      m.triangle(x - 1, y1, x - 1, y2, x + t, ya, 0);
  }
  if (i > 0) {  // left edge
    const double x = x1, ya = y1 + half + sdvig_lp[i][j];
    if (pipki_lp[i][j] == 1)
      m.triangle(x - 1, y1, x + t, ya, x - 1, y2, 1);
    else
      m.triangle(x + 1, y1, x - t, ya, x + 1, y2, 0);
  }
  if (j < s.h - 1) {  // lower edge
    const double y = y2, xa = x1 + half + sdvig_ud[j + 1][i];
    if (pipki_ud[j + 1][i] == 0)
      m.triangle(x1, y + 1, xa, y - t, x2, y + 1, 1);
    else
      m.triangle(x1, y - 1, x2, y - 1, xa, y + t, 0);
  }
  if (j > 0) {  // upper edge
    const double y = y1, xa = x1 + half + sdvig_ud[j][i];
    if (pipki_ud[j][i] == 1)
      m.triangle(x1, y - 1, x2, y - 1, xa, y + t, 1);
    else
      m.triangle(x1, y + 1, xa, y - t, x2, y + 1, 0);
  }

  pixels::Image img(side, side);
  for (int yy = 0; yy < side; ++yy)
    for (int xx = 0; xx < side; ++xx) {
      const int gx = m.ox + xx, gy = m.oy + yy;
      // The mask reaches 15 px past the cell on each side, so for border cells part of it lies
      // outside the note and must not be read.
      if (m.v[yy * side + xx] != 0 || gx < 0 || gy < 0 || gx >= note_.w || gy >= note_.h) continue;
      std::copy_n(note_.at(gx, gy), 4, img.at(xx, yy));
    }
  // The cell's corner becomes the piece's home, although its picture starts 15 px further up and
  // left. Every piece has that same shift, so it cancels out when offsets from home are compared.
  Instance* made = engine().instance_create(x1, y1, kPieceDepth, "cusocheck");
  if (made) static_cast<cusocheck*>(made)->set_picture(std::move(img));

  // Cells are taken down a column, then on to the next one; i reaching s.w marks the end of the
  // cut.
  ++j;
  ++N;
  if (j >= s.h) {
    j = 0;
    ++i;
  }
}

// close_jigsaw destroys this cutter as well, so the lines after it work through ctr alone. Setting
// the flag and freeing the layer lets the note remove itself and save the game in its begin_step.
void cutter::solved() {
  ctr& c = CTR();
  exit_puzzle = 1;
  c.note[0][0] = 1;
  // The diary page is kept at once, not with some later settings save.
  settings_ini_save();
  close_jigsaw();
  c.condition[0][7] = 1;
  c.clickable_layer = 0;
  create_asker(kJigsawMessage);
  metric_puzzle_pass(puzzle_jigsaw);
}

void cutter::step() {
  // Before the first cut there are no pieces, which would pass for solved. The wait to 25 takes
  // about 250 steps at a factor of 1, while 24 pieces need only 24.
  if (timer < 25) {
    timer += 0.1 * frame_scale();
  } else if (exit_puzzle == 0 && engine().count<cusocheck>() <= 1) {
    solved();
    return;
  }
  if (i < jigsaw_shared().w) cut_one();
  // Tested again after cutting, so the note's picture is freed in the same step that makes the
  // last piece.
  if (i >= jigsaw_shared().w) free_work();
}

void cutter::end_step() {
  // Each piece takes the last piece it overlaps as its partner; a merged
  // piece also gives way to a piece at least as large.
  std::vector<cusocheck*> all = pieces();
  // Every pair is met from both sides, so both pieces learn of the overlap. The ids set here last
  // until each piece's next step, which resets ot.
  for (cusocheck* p : all) {
    if (!p->alive()) continue;
    for (cusocheck* q : all) {
      if (q == p || !q->alive() || !p->overlaps(*q)) continue;
      p->ot = q->id;
      // Single pieces are skipped because they move away in their own step. A held piece neither
      // moves nor pushes, and of two unequal pieces only the smaller gives way.
      if (p->iam_big == 1 && p->changed == 0 && q->changed == 0 && p->sq <= q->sq) {
        p->push_from(q->x + q->width() / 2.0, q->y + q->height() / 2.0);
      }
    }
  }
}

void cutter::global_pressed() {
  cusocheck* top = get_top_instance(engine().mouse_x(), engine().mouse_y());
  jigsaw_shared().onclick_top = top ? top->id : -1;
}

void cutter::draw() {
  const Engine& e = engine();
  gfx::draw_rectangle_colour(0, 0, e.room_width(), e.room_height(), gfx::c_black, 0.8, false);
  const int percent = fN > 0 ? static_cast<int>(std::lround(static_cast<double>(N) / fN * 100)) : 100;
  if (percent < 100) {
    draw_preset(TXT().mainFont, gfx::c_white, 1, 1, 1);
    gfx::draw_text_ext_transformed(e.room_width() / 2.0, e.room_height() / 2.0,
                                   std::string(kLoadingLabel) + std::to_string(percent) + "%", -1,
                                   -1, 0.66, 0.66, 0);
  }
}

void cutter::free_work() {
  if (work_freed_) return;
  work_freed_ = true;
  note_ = pixels::Image();
}

void cutter::cleanup() { free_work(); }

// ---------------------------------------------------------------- piece

cusocheck::cusocheck() {
  expose("iam_big", &iam_big);
  expose("changed", &changed);
  expose("target_x", &target_x);
  expose("target_y", &target_y);
  expose("ot", &ot);
  expose("pos_x", &pos_x);
  expose("pos_y", &pos_y);
  expose("sq", &sq);
  expose("cenx", &cenx);
  expose("ceny", &ceny);
}

// The creation point is stored as home before the piece is scattered; snapping depends on that
// order.
void cusocheck::create() {
  depth = kPieceDepth;
  iam_big = 0;
  changed = 0;
  target_x = x;
  target_y = y;
  ot = id;
  const JigsawShared& s = jigsaw_shared();
  const Engine& e = engine();
  // Scattered clear of the screen's edges, whole pieces with their tabs.
  const double t2 = 2.0 * s.pipka_size;
  // The room must be large enough for the ranges not to cross. With a 200 cell and 15 px tabs, x
  // ends at the room's width - 380, so the 230 px picture stops 150 short of the right edge.
  y = sys::random_range(70 + t2, e.room_height() - 70 - s.size - t2);
  x = sys::random_range(150 + t2, e.room_width() - 150 - s.size - t2);
}

// Used for a fresh cut and for a merged picture alike. The old sprite goes first, since its index
// is about to be overwritten, and the solid mask is rebuilt to the new size.
void cusocheck::set_picture(pixels::Image img) {
  free_sprite();
  pic_ = std::move(img);
  solid_.assign(static_cast<size_t>(pic_.w) * pic_.h, 0);
  for (int yy = 0; yy < pic_.h; ++yy)
    for (int xx = 0; xx < pic_.w; ++xx) solid_[yy * pic_.w + xx] = pic_.alpha(xx, yy) > kSolidAlpha;
  sprite_index = pixels::to_sprite(pic_, 0, 0);
  image_speed = 0;
  update_measures();
}

void cusocheck::free_sprite() {
  if (sprite_index >= 0 && gfx::sprite_exists(sprite_index)) gfx::sprite_delete(sprite_index);
  sprite_index = -1;
}

void cusocheck::cleanup() { free_sprite(); }

bool cusocheck::solid_at(double px, double py) const {
  // Rounding down matters left of and above the piece: an offset of -0.5 becomes -1 and is
  // rejected, where a plain cast would give 0 and hit the first column.
  const int lx = static_cast<int>(std::floor(px - x)), ly = static_cast<int>(std::floor(py - y));
  if (lx < 0 || ly < 0 || lx >= pic_.w || ly >= pic_.h) return false;
  return solid_[ly * pic_.w + lx] != 0;
}

bool cusocheck::overlaps(const cusocheck& o) const {
  const double l = std::max(x, o.x), t = std::max(y, o.y);
  const double r = std::min(x + pic_.w, o.x + o.pic_.w), b = std::min(y + pic_.h, o.y + o.pic_.h);
  // The cheap rectangle test spares distant pairs the pixel loop, which samples pixel centres of
  // both masks in the shared area.
  if (l >= r || t >= b) return false;
  for (int py = static_cast<int>(std::floor(t)); py < b; ++py)
    for (int px = static_cast<int>(std::floor(l)); px < r; ++px)
      if (solid_at(px + 0.5, py + 0.5) && o.solid_at(px + 0.5, py + 0.5)) return true;
  return false;
}

bool cusocheck::touches_circle(double cx, double cy, double r) const {
  const int x0 = static_cast<int>(std::floor(std::max(cx - r, x)));
  const int x1 = static_cast<int>(std::ceil(std::min(cx + r, x + pic_.w)));
  const int y0 = static_cast<int>(std::floor(std::max(cy - r, y)));
  const int y1 = static_cast<int>(std::ceil(std::min(cy + r, y + pic_.h)));
  for (int py = y0; py < y1; ++py)
    for (int px = x0; px < x1; ++px) {
      const double dx = px + 0.5 - cx, dy = py + 0.5 - cy;
      if (dx * dx + dy * dy <= r * r && solid_at(px + 0.5, py + 0.5)) return true;
    }
  return false;
}

// pos_x and pos_y are the offset from home. Two pieces with equal offsets stand correctly to each
// other: homes 0 and 200 at x 300 and 500 both give 300. sq is the area of the whole rectangle,
// cut parts included.
void cusocheck::update_measures() {
  pos_x = x - target_x;
  pos_y = y - target_y;
  sq = static_cast<double>(pic_.w) * pic_.h;
  cenx = x + pic_.w / 2.0;
  ceny = y + pic_.h / 2.0;
}

void cusocheck::push_from(double fx, double fy) {
  double dx = x + pic_.w / 2.0 - fx, dy = y + pic_.h / 2.0 - fy;
  double d = std::hypot(dx, dy);
  if (d < 1e-6) {  // one right on the other: any way out will do
    const double a = sys::random(2 * 3.14159265358979);
    dx = std::cos(a);
    dy = std::sin(a);
    d = 1;
  }
  x += dx / d * kPushStep;
  y += dy / d * kPushStep;
}

// Moves a single piece off the partner found in the last end_step, then clears the partner so that
// an old overlap is not used again.
void cusocheck::step() {
  update_measures();
  cusocheck* partner = ot != id ? piece_by_id(ot) : nullptr;
  if (partner && !engine().mouse_released() && iam_big == 0) {
    bool crowded;
    // The middle of a merged piece's rectangle may be far from this piece or empty, so solid
    // pixels near this piece's own centre are tested instead. Between two single pieces the
    // distance of centres, under 80, is enough.
    if (partner->iam_big == 1) {
      crowded = false;
      for (cusocheck* q : pieces())
        if (q != this && q->touches_circle(cenx, ceny, kCentreRadius)) {
          crowded = true;
          break;
        }
    } else {
      crowded = std::hypot(cenx - partner->cenx, ceny - partner->ceny) < kApart;
    }
    if (crowded && changed == 0 && partner->changed == 0 && sq <= partner->sq)
      push_from(partner->cenx, partner->ceny);
  }
  ot = id;
}

void cusocheck::mouse_pressed() {
  const Engine& e = engine();
  cusocheck* top = get_top_instance(e.mouse_x(), e.mouse_y());
  jigsaw_shared().onclick_top = top ? top->id : -1;
  // Only the topmost piece is picked up, even if the press reaches several lying on each other.
  if (top != this) return;
  changed = 1;
  ot = id;
  prex = x;
  prey = y;
  premx = e.mouse_x();
  premy = e.mouse_y();
}

// The position is worked out from the press point, not added up per frame: a piece at 400 grabbed
// with the mouse at 500 stands at 430 when the mouse is at 530.
void cusocheck::global_held() {
  if (changed != 1) return;
  x = prex + engine().mouse_x() - premx;
  y = prey + engine().mouse_y() - premy;
}

void cusocheck::mouse_released() {
  if (changed == 1 && solid_at(engine().mouse_x(), engine().mouse_y())) {
    cusocheck* partner = ot != id ? piece_by_id(ot) : nullptr;
    if (partner) {
      // Dragging changed x and y after the last measures were taken, so both offsets are refreshed
      // before comparing.
      update_measures();
      partner->update_measures();
      // Offsets (300, 100) and (320, 110) are about 22 apart and snap. Single pieces two cells
      // apart in a row cannot: to overlap, their offsets must differ by more than 400 - 230 = 170,
      // beyond the limit of 150.
      if (std::hypot(pos_x - partner->pos_x, pos_y - partner->pos_y) <
          jigsaw_shared().Magnite_distance)
        merge_with(*partner);
    }
  }
  changed = 0;
}

// Ends the drag wherever the button is let go. It has to run after mouse_released, which needs
// changed still at 1 to merge.
void cusocheck::global_released() { changed = 0; }

// This piece takes over the partner's offset from home, so it lands exactly in place, and then
// grows to cover both. The bounds must be taken before x and y move to the shared corner. Homes 0
// and 200 in one row give a picture 230 + 200 = 430 wide with the right part drawn at 200, and the
// smaller home is kept for later merges.
void cusocheck::merge_with(cusocheck& b) {
  x = b.pos_x + target_x;
  y = b.pos_y + target_y;
  const double left = std::min(x, b.x), top = std::min(y, b.y);
  const double right = std::max(x + pic_.w, b.x + b.pic_.w);
  const double bottom = std::max(y + pic_.h, b.y + b.pic_.h);
  int ax = 0, bx = 0, ay = 0, by = 0;
  if (x < b.x) {
    bx = static_cast<int>(std::lround(b.target_x - target_x));
  } else if (x > b.x) {
    ax = static_cast<int>(std::lround(target_x - b.target_x));
    target_x = b.target_x;
    x = b.x;
  }
  if (y < b.y) {
    by = static_cast<int>(std::lround(b.target_y - target_y));
  } else if (y > b.y) {
    ay = static_cast<int>(std::lround(target_y - b.target_y));
    target_y = b.target_y;
    y = b.y;
  }
  pixels::Image joined(static_cast<int>(std::lround(right - left)),
                       static_cast<int>(std::lround(bottom - top)));
  pixels::blend_over(joined, pic_, ax, ay);
  pixels::blend_over(joined, b.pic_, bx, by);
  set_picture(std::move(joined));
  // The partner goes only after its picture has been blended in.
  engine().instance_destroy(&b);
  iam_big = 1;
}

void cusocheck::draw() {
  // The piece in hand is drawn over the others, in the GUI pass.
  if (changed == 1 || sprite_index < 0) return;
  // A soft shadow sets each scrap apart from the ones beneath.
  gfx::draw_sprite_flat(sprite_index, 0, x + 3, y + 4, 1, 1, 0, gfx::c_black, 0.45);
  gfx::draw_sprite_ext(sprite_index, 0, x, y, 1, 1, 0, gfx::c_white, 1);
}

void cusocheck::draw_gui() {
  if (changed != 1 || sprite_index < 0) return;
  const ViewDef& v = engine().view();
  // The GUI pass counts from the view's corner, so the view's position is taken off. The wider
  // shadow makes the piece look lifted.
  gfx::draw_sprite_flat(sprite_index, 0, x - v.x + 8, y - v.y + 11, 1, 1, 0, gfx::c_black, 0.4);
  gfx::draw_sprite_ext(sprite_index, 0, x - v.x, y - v.y, 1, 1, 0, gfx::c_white, 1);
}

// ---------------------------------------------------------------- exit

obj_cutter_exit::obj_cutter_exit() {
  expose("press", &press);
  expose("scale", &scale);
}

void obj_cutter_exit::create() {
  depth = kExitDepth;
  sprite_index = gfx::sprite_find("spr_cutter_exit");
  image_speed = 0;
  const ViewDef& v = engine().view();
  x = v.x + 60;
  y = v.y + 60;
}

// A press is remembered and the button shrinks from 1 to 0.9, about five steps at a factor of 1,
// before the puzzle closes. The solved flag stays untouched, so the note can be tapped again for a
// new cut.
void obj_cutter_exit::step() {
  depth = kExitDepth;
  const ViewDef& v = engine().view();
  x = v.x + 60;
  y = v.y + 60;
  const Engine& e = engine();
  if (e.mouse_pressed() && point_inside(e.mouse_x(), e.mouse_y())) press = 1;
  if (press == 1) {
    scale -= 0.02 * frame_scale();
    if (scale <= 0.9 + 1e-9) {
      close_jigsaw();  // the controller frees its work pictures as it goes
      CTR().clickable_layer = 0;
    }
  }
}

void obj_cutter_exit::draw() {
  if (sprite_index < 0) return;
  gfx::draw_sprite_ext(sprite_index, 0, x, y, image_xscale * scale, image_yscale * scale, 0,
                       gfx::c_white, 1);
}

}  // namespace ond
