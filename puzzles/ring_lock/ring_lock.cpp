/*
 * Runs a lock of three number rings that are dragged sideways until they show the target digits.
 * step turns the pointer's movement into an offset per ring in rot, and each whole cell of it goes
 * through step_ring, which changes the digit and lets CheckComplete compare all three. A match
 * sets open, records the drawer, saves and starts the travel effect, after which step fades the
 * lock away and removes it. create takes the input layer and makes the digit tiles that draw_ring
 * bends into a curved strip; both are given back at the end.
 */
#include "puzzles/ring_lock/ring_lock.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/app.h"
#include "platform/draw.h"
#include "platform/log.h"
#include "puzzles/dial_lock/dial_lock.h"
#include "scenes/arrows.h"
#include "scenes/level3/travel_effect.h"
#include "text/txt.h"

namespace ond {

OND_OBJECT(o_lock, "");

namespace {
// Its plates, body and the drag shown as it opens, decoded while the chest
// is in view.
void rings_ahead() {
  for (const char* name : {"spr_codeSqr", "spr_lock", "spr_stipe", "spr_hand"})
    gfx::sprite_prepare(gfx::sprite_find(name));
}
const bool rings_ahead_known = (screens_ahead()["o_lock"] = &rings_ahead, true);
}  // namespace

namespace {

constexpr double kScale = 0.7;
constexpr double kBlockW = 98, kBlockHalf = 49;  // a digit cell, 140 x 0.7
// A whole and a half cell after one round of the easing in step, which raises the offset to the
// power 0.9: 98 becomes about 62 and 49 about 33. The release code compares offsets that have just
// been eased, so it needs these and not the plain widths.
const double kBlockWPow = std::pow(98.0, 0.9), kBlockHalfPow = std::pow(49.0, 0.9);
constexpr double kBlockHalfH = 23.1;
constexpr double kCloseAt = 350;
constexpr std::array<double, 3> kDivider = {2000, 1400, 800};  // ring 0 the flattest
constexpr int kTile = 52;  // 74 x 0.7, rounded up
// The picture frame behind each digit, a row for each ring and a column for each digit; frames
// repeat, so they say nothing about the digit drawn on top.
constexpr int kRingTex[3][10] = {{0, 2, 5, 6, 3, 2, 1, 9, 7, 6},
                                 {4, 5, 1, 2, 8, 9, 7, 4, 5, 0},
                                 {7, 5, 3, 1, 9, 6, 4, 7, 0, 1}};
constexpr int kSndClick = 36, kSndOpen = 65;
constexpr int kDrawer = 10;

// Writes to out as it reads, so a bad third character leaves two digits changed; the caller must
// pass a copy it can throw away.
bool digits(const nlohmann::json& j, std::array<int, 3>& out) {
  if (!j.is_string() || j.get<std::string>().size() != 3) return false;
  const std::string s = j.get<std::string>();
  for (size_t i = 0; i < 3; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    out[i] = s[i] - '0';
  }
  return true;
}

// Where a cell edge at offset e from the centre line stands, and how far
// the strip's curve lifts it.
double edge_x(double e) { return (e < 0 ? -1 : 1) * std::pow(std::fabs(e), 0.84); }
// 1.68 is twice 0.84, so this is the squared screen distance over the divider, a parabola. A
// smaller divider bends more: at offset 147 the lift is about 2.2 for ring 0 and 5.5 for ring 2.
double edge_dy(double e, double divider) { return std::pow(std::fabs(e), 1.68) / divider; }

}  // namespace

// Adding 9 instead of taking 1 off keeps the remainder from going negative: 0 gives 9.
int PrevNum(int n) { return (n + 9) % 10; }
int NextNum(int n) { return (n + 1) % 10; }
int PrevNum2(int n) { return (n + 8) % 10; }
int NextNum2(int n) { return (n + 2) % 10; }

RingAnswer load_ring_answer(const std::string& path) {
  RingAnswer a;
  std::ifstream f(path);
  const nlohmann::json all = nlohmann::json::parse(f, nullptr, false);
  if (all.is_discarded() || !all.is_object()) return a;
  RingAnswer read = a;
  // Both entries are used or neither is. A start equal to the target is refused because
  // CheckComplete runs only after a ring has moved, so such a lock would stand solved and closed.
  const bool ok = all.contains("ring_lock") && digits(all["ring_lock"], read.target) &&
                  all.contains("ring_lock_start") && digits(all["ring_lock_start"], read.start) &&
                  read.target != read.start;
  if (!ok) {
    log_warn(path + ": no usable ring_lock and ring_lock_start; the rings keep their own");
    return a;
  }
  return read;
}

const RingAnswer& ring_answer() {
  static const RingAnswer a = [] {
    std::string dir = options().data_dir;
    if (dir.empty()) dir = default_data_dir();
    return load_ring_answer(dir + "/puzzles.json");
  }();
  return a;
}

o_lock::o_lock() {
  depth = -100;
  expose("open", &open);
  expose("closing", &closing);
  expose("alpha", &alpha);
  expose("black_alpha", &black_alpha);
  expose("rotating", &rotating);
  expose("introStage", &introStage);
  expose("num", &num);
  expose("rot", &rot);
  for (auto& row : tile_) row.fill(-1);
}

void o_lock::create() {
  CTR().clickable_layer = kLockLayer;
  const RingAnswer& a = ring_answer();
  num = a.start;
  targNum = a.target;
  xRot = x + 168 * kScale;
  yRot = {y + 120 * kScale, y + 245 * kScale, y + 370 * kScale};
  introX = xRot;
  // The thirty digit tiles, made once: a dark plate and its digit.
  const int sqr = gfx::sprite_find("spr_codeSqr");
  const int surf = gfx::surface_create(kTile, kTile);
  for (int ring = 0; ring < 3; ++ring)
    for (int d = 0; d < 10; ++d) {
      if (!gfx::surface_exists(surf)) break;
      // One surface serves all the tiles, so the last digit has to be wiped before the next is
      // drawn; each sprite made below keeps its own picture.
      gfx::surface_clear(surf, gfx::c_black, 1);
      gfx::surface_set_target(surf);
      if (sqr >= 0) gfx::draw_sprite_ext(sqr, kRingTex[ring][d], 0, 0, kScale, kScale, 0,
                                         gfx::c_white, 1);
      draw_preset(main_font(), gfx::c_white, 1, 1, 1);
      gfx::draw_text_ext_transformed(kTile / 2.0, kTile / 2.0, std::to_string(d), -1, -1, 0.66,
                                     0.66, 1);
      draw_preset(main_font(), gfx::c_white, 1, 0, 0);
      gfx::surface_reset_target();
      tile_[static_cast<size_t>(ring)][static_cast<size_t>(d)] =
          gfx::sprite_create_from_surface(surf, 0, 0, kTile, kTile, 0, 0);
    }
  if (gfx::surface_exists(surf)) gfx::surface_free(surf);
}

// Resetting each entry to -1 makes a second call harmless: the tiles are freed when the lock is
// removed and again asked for in cleanup.
void o_lock::free_tiles() {
  for (auto& row : tile_)
    for (int& t : row) {
      if (t >= 0) gfx::sprite_delete(t);
      t = -1;
    }
}

void o_lock::cleanup() { free_tiles(); }

// Called after each digit that passes, so the lock opens in the middle of a drag, without waiting
// for the release. The test of open keeps the sound, save and travel from happening twice.
void o_lock::CheckComplete() {
  if (open == 1 || num != targNum) return;
  sfx_audio_play(kSndOpen, 1);
  open = 1;
  ctr& c = CTR();
  // The flag first, so the save holds the unlocked drawer.
  if (l3(c, kDrawer) == 0) l3_set(c, kDrawer, 1);
  game_ini_save();
  engine().instance_create(0, 0, -100, "obj_travel_effect", {{"goto_layer", 14}});
  sfx_footsteps();
}

void o_lock::step_ring(int ring, int dir) {
  int& n = num[static_cast<size_t>(ring)];
  n = dir < 0 ? PrevNum(n) : NextNum(n);
  sfx_audio_play(kSndClick, 1);
  CheckComplete();
}

void o_lock::step() {
  ctr& c = CTR();
  Engine& e = engine();
  auto remove = [&] {
    // The layer is given back only if the lock still holds it, so that a layer set by something
    // else meanwhile is not overwritten.
    if (c.clickable_layer == kLockLayer) c.clickable_layer = 0;
    free_tiles();
    e.instance_destroy(this);
  };
  // closing is 1 after a press outside the lock and 2 once the release was outside too. The lock
  // itself is almost gone in three steps, at a fifth each, while the dark backdrop takes up to 34;
  // removal waits for the backdrop.
  if (closing == 2) {
    alpha /= 5;
    black_alpha = std::max(0.0, black_alpha - 0.03);
    if (black_alpha <= 0) return remove();
  } else if (open == 0) {
    black_alpha += (1 - black_alpha) / 5;
  } else {
    alpha /= 5;
    if (l3(c, kDrawer) == 0) l3_set(c, kDrawer, 1);
    if (!e.mouse_down()) black_alpha = std::max(0.0, black_alpha - 0.03);
    if (black_alpha <= 0) return remove();
  }
  // A box over the lock takes the presses first.
  const bool input = c.clickable_layer == kLockLayer;
  const double px = e.mouse_x(), py = e.mouse_y();
  if (input && e.mouse_pressed()) {
    if (std::fabs(px - x) > kCloseAt) {
      if (closing == 0) closing = 1;
    } else {
      // Rows lie 87.5 apart but each takes presses 50 up and down, so neighbours overlap by 12.5;
      // the break gives that strip to the upper ring.
      for (int r = 0; r < 3; ++r)
        if (std::fabs(px - xRot) <= 120 && std::fabs(py - yRot[static_cast<size_t>(r)]) <= 50) {
          rotating = r + 1;
          rotatingX = px;
          break;
        }
    }
  }
  if (input && e.mouse_down() && rotating > 0 && open == 0 && closing == 0) {
    const int r = rotating - 1;
    double& R = rot[static_cast<size_t>(r)];
    // The ring follows at half the pointer's speed, so one digit takes a drag of 196 pixels.
    R += (px - rotatingX) / 2;
    // A fast drag can cross several cells in one step: an offset of 210 gives two digits and
    // leaves 14. Taking a cell off while the digit changes keeps the picture in place. The test of
    // open stops the turning at the right number.
    while (R >= kBlockW && open == 0) {
      R -= kBlockW;
      step_ring(r, -1);
    }
    while (R <= -kBlockW && open == 0) {
      R += kBlockW;
      step_ring(r, 1);
    }
    rotatingX = px;
  }
  // Comes before the release code on purpose, as its limits expect an offset eased once. Large
  // offsets shrink fastest: 49 goes to about 33, then 23.
  if (!e.mouse_down())
    for (double& R : rot)
      if (R != 0) R = (R < 0 ? -1 : 1) * std::pow(std::fabs(R), 0.9);
  if (input && e.mouse_released()) {
    if (closing != 0 && std::fabs(px - x) > kCloseAt) {
      closing = 2;
    } else {
      closing = 0;
      if (rotating > 0 && open == 0) {
        const int r = rotating - 1;
        double& R = rot[static_cast<size_t>(r)];
        // Past half a cell the ring goes on to the next digit. Let go at 60, the offset is eased
        // to about 40, more than 33, and becomes 40 - 62 = -22, so the new digit slides in from
        // the other side. A smaller offset just eases back.
        if (R > kBlockHalfPow) {
          R -= kBlockWPow;
          step_ring(r, -1);
        } else if (R < -kBlockHalfPow) {
          R += kBlockWPow;
          step_ring(r, 1);
        }
      }
    }
    rotating = 0;
  }
  // The drag shown once when the lock opens.
  const int f = introStage++;
  // Counted in steps: fade in to 30, spread the two stripes by 30 x 7 = 210 to 60, move the hand
  // to 160, fade out to 190. The sine takes the hand 200 to the left near step 93, through the
  // middle near 127 and 200 to the right at 160.
  if (f <= 30) introA = std::min(1.0, introA + 1.0 / 60);
  else if (f <= 60) introW += 7;
  else if (f <= 160) introX = xRot - std::sin((f - 60) * 0.015 * 3.14159265358979) * 200;
  else if (f <= 190) introA = std::max(0.0, introA - 1.0 / 60);
}

void o_lock::draw_ring(int ring) const {
  const size_t r = static_cast<size_t>(ring);
  const double R = rot[r];
  const double yc = yRot[r];
  struct Cell {
    double left, right;
    int digit;
    double k_offset;
    int force;  // -1 always left of the line, +1 always right, 0 by sign
  };
  std::vector<Cell> cells = {
      {R - kBlockHalf, R + kBlockHalf, num[r], R, 0},
      {R - kBlockHalf - kBlockW, R - kBlockHalf, PrevNum(num[r]), R - kBlockW, 0},
      {R + kBlockHalf, R + kBlockHalf + kBlockW, NextNum(num[r]), R + kBlockW, 0},
  };
  // A strip shifted right uncovers its left end and the other way round, so the fourth cell goes
  // on the side that opens up. force fixes the side of both its edges.
  if (R > 0)
    cells.push_back({R - kBlockHalf - 2 * kBlockW, R - kBlockHalf - kBlockW, PrevNum2(num[r]),
                     R - 2 * kBlockW, -1});
  else
    cells.push_back({R + kBlockHalf + kBlockW, R + kBlockHalf + 2 * kBlockW, NextNum2(num[r]),
                     R + 2 * kBlockW, 1});
  for (const Cell& cell : cells) {
    const int tile = tile_[r][static_cast<size_t>(cell.digit)];
    if (tile < 0) continue;
    auto ex = [&](double e) {
      return cell.force == 0 ? edge_x(e) : cell.force * std::pow(std::fabs(e), 0.84);
    };
    const double x1 = xRot + ex(cell.left), x2 = xRot + ex(cell.right);
    const double dy1 = edge_dy(cell.left, kDivider[r]), dy2 = edge_dy(cell.right, kDivider[r]);
    // Brighter at the middle of the ring, darker towards its ends.
    const double k = std::clamp(1 - std::fabs(cell.k_offset) / 700, 0.0, 1.0);
    const uint32_t shade = gfx::rgb(static_cast<int>(255 * k), static_cast<int>(255 * k),
                                    static_cast<int>(255 * k));
    const gfx::Vertex a{x1, yc - kBlockHalfH - dy1, 0, 0, shade, alpha};
    const gfx::Vertex b{x2, yc - kBlockHalfH - dy2, 1, 0, shade, alpha};
    // The lower edge is lifted twice as far as the upper one, so a cell gets lower as well as
    // narrower towards the ends: on ring 2 at offset 147 it is 46.2 - 5.5, about 41 high.
    const gfx::Vertex c{x2, yc + kBlockHalfH - 2 * dy2, 1, 1, shade, alpha};
    const gfx::Vertex d{x1, yc + kBlockHalfH - 2 * dy1, 0, 1, shade, alpha};
    gfx::draw_triangles(tile, 0, {a, b, c, a, c, d});
  }
}

void o_lock::draw() {
  Engine& e = engine();
  gfx::draw_rectangle_colour(0, 0, e.room_width(), e.room_height(), gfx::c_black,
                             black_alpha * 0.7, false);
  gfx::draw_rectangle_colour(x - 210, y, x + 210, y + 315, gfx::c_black, alpha, false);
  // The rings go over the black plate and under the body picture, which covers whatever of the
  // strips lies beneath it.
  for (int r = 0; r < 3; ++r) draw_ring(r);
  const int body = gfx::sprite_find("spr_lock");
  if (body >= 0) gfx::draw_sprite_ext(body, 0, x, y, kScale, kScale, 0, gfx::c_white, alpha);
  if (introStage <= 190) {
    const double a = std::min(introA, alpha);
    const int stripe = gfx::sprite_find("spr_stipe"), hand = gfx::sprite_find("spr_hand");
    if (stripe >= 0) {
      gfx::draw_sprite_ext(stripe, 0, xRot - introW, yRot[0], kScale, kScale, 0, gfx::c_white, a);
      gfx::draw_sprite_ext(stripe, 0, xRot + introW, yRot[0], -kScale, kScale, 0, gfx::c_white, a);
    }
    if (hand >= 0) gfx::draw_sprite_ext(hand, 0, introX, yRot[0], kScale, kScale, 0, gfx::c_white, a);
  }
}

}  // namespace ond
