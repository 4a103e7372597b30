/*
 * Runs the controls that lie over a level: the inventory button, its quick cells, the hint eye,
 * the settings cog, the slide switch and the hider. The button is the hub: it makes the cells in
 * create and, unless it was made bare, the others in end_step, and its xx slides the HUD out of
 * view. The shared state is in ctr, where clickable_layer must be 0 before a control takes a
 * press. A step places its control before testing the pointer, since the test uses the sprite and
 * scale just set. The press itself then runs through squeeze, except on the hider, which follows
 * the held mouse button.
 */
#include "ui/hud.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "core/adverts.h"
#include "core/asker.h"
#include "core/ctr.h"
#include "core/press.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/system.h"
#include "text/txt.h"
#include "ui/inventory_window.h"
#include "ui/settings.h"
#include "ui/teaching.h"

namespace ond {

OND_OBJECT(unit_UI, "");
OND_OBJECT(obj_UI_inv, "unit_UI");
OND_OBJECT(obj_UI_fastcell, "unit_UI");
OND_OBJECT(obj_UI_eye, "unit_UI");
OND_OBJECT(obj_inGameSettings, "unit_UI");
OND_OBJECT(obj_ui_switcher, "unit_UI");
OND_OBJECT(obj_ui_hider, "unit_UI");

namespace {

constexpr int kDepth = -1000;
constexpr double kSlideAway = 350;
constexpr double kCellRadius = 160;
constexpr double kCellSize = 0.85;   // quick cells are drawn smaller than their art
constexpr double kEyeRing = 82;
constexpr int kRingReach = 96;        // the ring with its cells lies within this of the centre
constexpr double kEyeReady = 355;    // a charge above this can be used
constexpr int kSoundInventory = 11;
constexpr int kSoundEye = 30;
constexpr int kSoundSelect = 31;
constexpr int kEyeEmptyText = 2;
constexpr int kSaw = 16, kMop = 7;

constexpr double kDeg = std::numbers::pi / 180.0;

// The factor on the controls' changes per step. Without a controller it is 1, so they move at
// their plain speed.
double cf() {
  ctr* c = CTR_or_null();
  return c ? c->c : 1;
}

obj_teaching1* tutor() { return engine().find<obj_teaching1>(); }

// Reads the field by its exposed name. No tutorial, a value that is not a number, or any number
// but 1 counts as inactive.
bool tutorial_active() {
  obj_teaching1* t = tutor();
  if (!t) return false;
  nlohmann::json a = t->get_field("active");
  return a.is_number() && a.get<double>() == 1;
}

// In step 6 of the movement lesson the button, the quick cells and the cog
// wait, so that the player tries the hider.
bool movement_lesson_locks() {
  obj_teaching1* t = tutor();
  return t && t->tp_index3 == 6;
}

bool fading() { return engine().exists<obj_smoothTravel>(); }

obj_UI_inv* the_button() { return engine().find<obj_UI_inv>(); }

double view_left() { return engine().view().x; }
double view_top() { return engine().view().y; }
double view_right() { return engine().view().x + engine().view().w; }
double view_bottom() { return engine().view().y + engine().view().h; }

int spr(const char* name) { return gfx::sprite_find(name); }

// A press of the left button on this control in this frame.
bool pressed_on(const Instance& self) {
  Engine& e = engine();
  return e.mouse_pressed() && self.point_inside(e.mouse_x(), e.mouse_y());
}

// Shrinks a pressed control down to `low`, then lets it grow back to `top`;
// true in the frame in which it has shrunk (when the control acts).
bool squeeze(int& press, double& scale, double top, double low, double speed) {
  double c = cf();
  if (press == 1) {
    scale -= speed * c;
    if (scale <= low + 1e-9) {
      scale = low;
      press = 2;
      return true;
    }
  } else if (press == 2) {
    scale += speed * c;
    if (scale >= top - 1e-9) {
      scale = top;
      press = 0;
    }
  }
  return false;
}

// Sets the control's sprite and box for the pointer tests.
void place(Instance& self, const char* sprite, double x, double y, double size) {
  self.x = x;
  self.y = y;
  self.sprite_index = spr(sprite);
  self.image_xscale = size;
  self.image_yscale = size;
}

void draw_at(int sprite, int frame, double x, double y, double size, double angle,
             double alpha) {
  if (sprite < 0 || !gfx::sprite_exists(sprite)) return;
  gfx::draw_sprite_ext(sprite, frame, x, y, size, size, angle, gfx::c_white, alpha);
}

// A quick cell's link, or false when it names no cell.
bool link_of(const ctr& C, int k, int& row, int& slot) {
  if (k < 0 || k > 3) return false;
  slot = C.cell_follow_index[k];
  row = C.cell_follow_type[k];
  return slot >= 0 && slot < 8 && row >= 0 && row < 4;
}

// Looks through rows 0, 2 and 3; an item that lies only in row 1 does not count.
bool any_cell_holds(const ctr& C, int id) {
  for (int row : {0, 2, 3})
    for (int slot = 0; slot < 8; ++slot)
      if (C.cell_index[row][slot] == id) return true;
  return false;
}

}  // namespace

// ---------------------------------------------------------------- HUD area

bool pointer_on_hud() {
  Engine& e = engine();
  double mx = e.mouse_x(), my = e.mouse_y();
  bool over = false;
  e.with<unit_UI>([&](unit_UI& u) { over = over || u.point_inside(mx, my); });
  return over;
}

// Each control that runs this works out the answer for the whole HUD, so the flag does not depend
// on which of them ran last.
void unit_UI::begin_step() {
  if (ctr* c = CTR_or_null()) c->mouseOnUI = pointer_on_hud() ? 1 : 0;
}

bool hud_room_forbidden() {
  static const char* const rooms[] = {"startroom",      "rm_logoShow",      "rm_mainMenu",
                                      "rm_GlavaChooser", "rm_LevelChooser", "rm_StoryPage",
                                      "rm_NotesList",   "rm_OtherProjects", "rm_roomInformation2"};
  const std::string& r = engine().room_name();
  for (const char* n : rooms)
    if (r == n) return true;
  return false;
}

// With creator 0 the button builds the rest of the HUD in its first end_step; with 1 it stays
// alone with its quick cells. While a button exists, or in a forbidden room, the call does
// nothing.
static void hud_make(int creator) {
  Engine& e = engine();
  if (hud_room_forbidden() || e.exists<obj_UI_inv>()) return;
  e.instance_create(0, 0, kDepth, "obj_UI_inv", {{"creator", creator}});
}

void hud_create() { hud_make(0); }
void hud_create_bare() { hud_make(1); }

// ---------------------------------------------------------------- button

obj_UI_inv::obj_UI_inv() {
  depth = kDepth;
  expose("xx", &xx);
  expose("switch_xx", &switch_xx);
  expose("press", &press);
  expose("scale", &scale);
  expose("press2", &press2);
  expose("scale2", &scale2);
  expose("fastCell_angle", &fastCell_angle);
  expose("cc", &cc);
  expose("creator", &creator);
  expose("full", &full);
}

double obj_UI_inv::pos_x() const { return view_right() - 110 + xx; }
double obj_UI_inv::pos_y() const { return view_top() + 110; }

void obj_UI_inv::create() {
  Engine& e = engine();
  // One button to a room: a second one (placed twice, or made by the room and
  // the tutorial alike) gives way.
  for (Instance* other : e.instances_of(kind))
    if (other != this) {
      e.instance_destroy(this, false);
      return;
    }
  place(*this, "spr_UI_inv", pos_x(), pos_y(), 1);
  for (int k = 0; k < 4; ++k) {
    // Button and cells know each other by id, not by pointer, so either can find the other gone.
    // -1 marks a cell that could not be made.
    Instance* c = e.instance_create(x, y, kDepth, "obj_UI_fastcell", {{"type", k}, {"father", id}});
    cc[k] = c ? c->id : -1;
  }
}

void obj_UI_inv::step() {
  Engine& e = engine();
  ctr& C = CTR();
  double c = cf();
  // Covers a fifth of the remaining way at factor 1: towards 350 it goes 70, 126, 170.8. pos_x
  // adds it, so the button and its cells leave by the right edge together.
  xx += ((switch_xx == 1 ? kSlideAway : 0) - xx) * 0.2 * c;

  // A selected quick cell always has a link.
  int& sel = C.choosed_follow_cell;
  int row, slot;
  if (sel != -1 && !link_of(C, sel, row, slot)) sel = -1;

  // A pulse that starts when press2 is set to 1: at factor 1 it grows to 1.2 in ten steps and
  // falls back in twenty. It has its own scale, multiplied with the press's, so both can run at
  // once.
  if (press2 == 1) {
    scale2 += 0.02 * c;
    if (scale2 >= 1.2 - 1e-9) {
      scale2 = 1.2;
      press2 = 2;
    }
  } else if (press2 == 2) {
    scale2 -= 0.01 * c;
    if (scale2 <= 1 + 1e-9) {
      scale2 = 1;
      press2 = 0;
    }
  }

  place(*this, "spr_UI_inv", pos_x(), pos_y(), scale * scale2);
  if (visible) inventory_titles_ahead();
  obj_teaching1* t = tutor();
  if (visible && C.clickable_layer == 0 && !movement_lesson_locks() && !fading() &&
      pressed_on(*this)) {
    // The button acts at once and ignores what squeeze returns below; the shrinking is only for
    // show. Raising clickable_layer in the same step keeps controls that step later from taking
    // this press too.
    press = 1;
    sfx_audio_play(kSoundInventory, 1);
    C.clickable_layer = 1;
    if (!e.exists<obj_UI_inventory>()) e.instance_create(0, 0, 0, "obj_UI_inventory");
    if (t && t->tp_index == 3 && t->action == 5) t->tp_index = 4;
  }
  squeeze(press, scale, 1, 0.9, 0.02);
}

void obj_UI_inv::end_step() {
  Engine& e = engine();
  if (hud_room_forbidden()) {
    // The cog takes itself away in these rooms.
    for (const char* k : {"obj_UI_eye", "obj_UI_fastcell", "obj_ui_switcher", "obj_ui_hider"})
      for (Instance* i : e.instances_of(k)) e.instance_destroy(i);
    e.instance_destroy(this);
    return;
  }
  // creator becomes 1 straight away, so the rest is built a single time. full remembers that this
  // HUD is not a bare one, which the later check for the eye needs. The new controls start far
  // outside the view and move into place in their own steps.
  if (creator == 0) {
    creator = 1;
    full = 1;
    e.instance_create(-1000, -1000, kDepth, "obj_inGameSettings");
    if (CTR().eye_activate == 1 && !e.exists<obj_UI_eye>())
      e.instance_create(-1000, -1000, kDepth, "obj_UI_eye");
    e.instance_create(-1000, -1000, kDepth, "obj_ui_switcher");
    e.instance_create(-1000, -1000, kDepth, "obj_ui_hider");
    return;
  }
  // The eye can be earned while the room is open (a level opening).
  if (full == 1 && CTR().eye_activate == 1 && !e.exists<obj_UI_eye>()) {
    Instance* eye = e.instance_create(-1000, -1000, kDepth, "obj_UI_eye");
    // An eye earned while the HUD is hidden starts hidden too; Show brings it up with the others.
    if (eye && !visible) eye->visible = false;
  }
}

void obj_UI_inv::draw() {
  double s = scale * scale2;
  draw_at(spr("spr_UI_inv"), 0, x, y, s, 0, 1);
  // The glow is seen only during the pulse; at the peak of 1.2 its opacity is 0.4.
  if (scale2 > 1) draw_at(spr("spr_eff2"), 0, x, y, s, 0, std::min(1.0, (scale2 - 1) * 2));
}

// Hidden controls stay alive and keep their state. Their steps go on running but test visible
// before taking a press, so they do not answer. The inventory window is closed, not just hidden.
void obj_UI_inv::Hide() {
  Engine& e = engine();
  for (int k = 0; k < 4; ++k)
    if (Instance* c = e.instance_by_id(cc[k])) c->visible = false;
  for (const char* k : {"obj_UI_eye", "obj_ui_switcher", "obj_ui_hider"})
    for (Instance* i : e.instances_of(k)) i->visible = false;
  visible = false;
  e.with<obj_UI_inventory>([](obj_UI_inventory& w) { w.Close(); });
}

void obj_UI_inv::Show() {
  Engine& e = engine();
  for (const char* k : {"obj_UI_eye", "obj_ui_switcher", "obj_ui_hider", "obj_UI_inventory"})
    for (Instance* i : e.instances_of(k)) i->visible = true;
  visible = true;
  for (int k = 0; k < 4; ++k)
    if (Instance* c = e.instance_by_id(cc[k])) c->visible = true;
}

// ---------------------------------------------------------------- quick cell

obj_UI_fastcell::obj_UI_fastcell() {
  depth = kDepth;
  expose("type", &type);
  expose("father", &father);
  expose("press", &press);
  expose("scale", &scale);
}

void obj_UI_fastcell::step() {
  Instance* f = engine().instance_by_id(father);
  // A cell cannot do without its button: once the id finds none, the cell removes itself.
  if (!f || !f->is<obj_UI_inv>()) {
    engine().instance_destroy(this);
    return;
  }
  obj_UI_inv& b = *static_cast<obj_UI_inv*>(f);
  // The cells lie on a circle round the button, 40 degrees apart, so type 3 is 120 degrees on from
  // type 0. The sine is subtracted because y grows downwards, which makes larger angles turn
  // anticlockwise on screen.
  double a = (b.fastCell_angle + 40.0 * type) * kDeg;
  place(*this, "spr_UI_fastcell", b.pos_x() + kCellRadius * std::cos(a),
        b.pos_y() - kCellRadius * std::sin(a), kCellSize * scale);

  ctr& C = CTR();
  if (visible && C.clickable_layer == 0 && !movement_lesson_locks() && pressed_on(*this)) {
    press = 1;
    int row, slot;
    // A cell with no link, or whose slot is empty, still dips under the press but changes no
    // selection and makes no sound.
    if (link_of(C, type, row, slot) && C.cell_index[row][slot] != 0) {
      C.choosed_follow_cell = type;
      sfx_audio_play(kSoundSelect, 1);
    }
  }
  squeeze(press, scale, 1, 0.9, 0.02);
}

void obj_UI_fastcell::draw() {
  const ctr& C = CTR();
  double s = kCellSize * scale;
  int frame = spr("spr_UI_fastcell");
  draw_at(frame, 0, x, y, s, 0, 1);
  int row, slot;
  bool linked = link_of(C, type, row, slot);
  if (linked) {
    int item = C.cell_sprite[row][slot];
    // Without a usable picture, an empty slot gets sprite 46 and a filled one spr_missing, so an
    // item never goes unseen for lack of its own art while that sprite exists.
    if (!gfx::sprite_exists(item))
      item = C.cell_index[row][slot] == 0 ? 46 : spr("spr_missing");
    if (gfx::sprite_exists(item)) {
      // Half the cell's size; a large picture is kept inside the cell's well.
      double k = s * 0.5;
      double big = std::max(gfx::sprite_width(item), gfx::sprite_height(item));
      double well = gfx::sprite_exists(frame) ? gfx::sprite_width(frame) * s * 0.8 : 80 * s;
      // With s at 0.85, k starts at 0.425. If the frame has no sprite the well is 68, so an item
      // 200 across, which would come out at 85, gets 68 / 200 = 0.34.
      if (big * k > well && big > 0) k = well / big;
      draw_centred(item, x, y, k, 1);
    }
  }
  if (C.choosed_follow_cell == type) draw_at(spr("spr_UI_fastcellChoosed"), 0, x, y, s, 0, 1);
}

// ---------------------------------------------------------------- eye

obj_UI_eye::obj_UI_eye() {
  depth = kDepth;
  expose("press", &press);
  expose("scale", &scale);
  expose("an1", &an1);
  expose("an2", &an2);
  expose("ti2", &ti2);
}

void obj_UI_eye::step() {
  double c = cf();
  an1 = std::fmod(an1 + c, 360);
  an2 -= 0.1 * c;
  if (an2 < 0) an2 += 360;
  // The glint jumps somewhere new three times in each 142-frame round.
  double before = ti2;
  ti2 += 0.1 * c;
  for (double mark : {12.0, 13.0, 14.0})
    if (before < mark - 1e-9 && ti2 >= mark - 1e-9) an2 = sys::random(360);
  if (ti2 >= 14.2 - 1e-9) ti2 = 0;

  if (obj_UI_inv* b = the_button()) {
    x = view_right() - 110 + b->xx;
    y = view_top() + 430;
  }
  place(*this, "spr_UI_eyeBack", x, y, scale);

  ctr& C = CTR();
  if (visible && C.clickable_layer == 0 && !fading() && pressed_on(*this)) press = 1;
  // Input may have been taken while it shrank: then it does nothing.
  if (squeeze(press, scale, 1, 0.9, 0.02) && C.clickable_layer == 0 && !fading()) use();
}

void obj_UI_eye::use() {
  ctr& C = CTR();
  // A charge of 355 or less is not spent. The player is told so only when no hint is running;
  // during one the press does nothing more.
  if (C.eye_open <= kEyeReady) {
    if (C.eye_look <= 1e-9) create_asker_kind(ask_eye_empty, ask_text(kEyeEmptyText));
    return;
  }
  sfx_audio_play(kSoundEye, 1);
  if (tutorial_active()) {
    if (C.condition[0][12] == 0) {
      create_asker(40);
      // The crafting lesson needs both parts of its first craft at hand.
      if (any_cell_holds(C, kSaw) && any_cell_holds(C, kMop))
        if (obj_teaching1* t = tutor()) t->tp_index4 = 1;
      metric_help_request(kHelpTeachingEye);
    } else {
      create_asker(92);
    }
  } else {
    C.open_eyes = 1;
    C.eye_look = 360;
    metric_help_request(kHelpEye);
    if (engine().room_name() == "rm_ch2_4") {
      // Takes the place of the 360 set above, so the ring starts this hint with ten cells instead
      // of a full circle.
      C.eye_look = 10;
      for (Instance* p : engine().instances_of("obj_room2_render1_co")) p->set_field("show_help", 1);
    }
    if (C.condition[2][14] >= 3) {
      C.eye_look = 10;
      create_asker(133);
    }
  }
  // Every path that got past the charge test ends here, the tutorial's messages included, so each
  // of them costs the whole charge.
  C.eye_open = 0;
}

void obj_UI_eye::draw() {
  const ctr& C = CTR();
  double s = scale;
  draw_at(spr("spr_UI_eyeBack"), 0, x, y, s, 0, 1);  // half strength in its picture
  draw_at(spr("spr_UI_eyeWhite"), 0, x, y, s, 0, 1);
  // The eyeball drifts on a small ellipse round the centre, one degree a step at factor 1, and the
  // glint moves along with it.
  double ex = x + 4 * std::cos(an1 * kDeg) * s;
  double ey = y + 5 * std::sin(an1 * kDeg) * s;
  draw_at(spr("spr_UI_eyeball"), 0, ex, ey, s, 0, 1);
  draw_at(spr("spr_UI_eyeLight"), 0, ex - 8 * s, ey - 8 * s, s * 0.6, an2, 0.9);
  // The lids part as the charge grows and stand open while the eye can be used.
  int lid = 4;
  // A charge of 200 gives 200 / 360 * 4 = 2.2, so lid 2. The clamp stops at 3, which leaves frame
  // 4 to a usable eye or a running hint.
  if (C.open_eyes != 1 && C.eye_open <= kEyeReady)
    lid = std::clamp(static_cast<int>(C.eye_open / 360 * 4), 0, 3);
  draw_at(spr("spr_UI_eyeLid"), lid, x, y, s, 0, 1);

  bool hint = C.open_eyes == 1;
  int n = static_cast<int>(std::lround(hint ? C.eye_look : C.eye_open));
  draw_ring(std::clamp(n, 0, 360), hint, s);
}

// Draws n cells, one per degree, clockwise from the top: cell 0 is at the top, cell 90 at the
// right. ring_layer keeps their picture, and ring_n, ring_hint, ring_left and ring_top record what
// it holds, so they must change together with it. Where the layer cannot be made or copied, the
// cells are drawn directly and the ring still appears.
void obj_UI_eye::draw_ring(int n, bool hint, double s) {
  int cell = spr("spr_UI_eye_cell");
  if (cell < 0) return;
  auto centre = [&](int i, double& cx, double& cy) {
    const double a = 90.0 - i;
    cx = x + kEyeRing * s * std::cos(a * kDeg);
    cy = y - kEyeRing * s * std::sin(a * kDeg);
  };
  auto one = [&](int i) {
    double cx, cy;
    centre(i, cx, cy);
    gfx::draw_sprite_ext(cell, hint ? 1 : 0, cx, cy, s, s, -i, gfx::c_white, 1);
  };
  auto cells = [&] {
    for (int i = 0; i < n; ++i) one(i);
  };
  // Hundreds of small turned cells: while the eye is at rest they are drawn
  // once into a layer and that is copied. A press changes them every frame.
  if (s != 1 || n == 0) {
    cells();
    return;
  }
  const double left = x - kRingReach, top = y - kRingReach;
  // Same count and kind: copying is enough. If the copy fails, the code goes on to make the layer
  // again.
  if (ring_n == n && ring_hint == hint && gfx::draw_kept(ring_layer, left, top)) return;
  if (ring_layer < 0) ring_layer = gfx::kept_create(2 * kRingReach, 2 * kRingReach);
  // Grown or shrunk where it was made (the charge gaining a cell, the
  // hint's countdown losing one nearly every frame), only the box of the
  // cells gained or lost is made again, with every cell reaching into it
  // drawn in turn there.
  const gfx::SpriteInfo in = gfx::sprite_info(cell);
  // Cells are drawn turned, so the reach is the distance from the origin to the farthest corner,
  // which covers them at any angle, plus a margin of 2. No scale is needed, as s is 1 from here
  // on.
  const double reach = std::hypot(std::max(in.origin_x, in.width - in.origin_x),
                                  std::max(in.origin_y, in.height - in.origin_y)) + 2;
  auto box_of = [&](int i, double& l, double& t, double& r, double& b) {
    double cx, cy;
    centre(i, cx, cy);
    // Taking off left and top turns room positions into positions within the layer.
    l = cx - reach - left;
    t = cy - reach - top;
    r = cx + reach - left;
    b = cy + reach - top;
  };
  bool made = false;
  // A part is enough only if the layer already holds cells of the same kind made at the same
  // place. When the eye has moved, as during a slide, the whole ring is made again.
  if (ring_by_parts && ring_n > 0 && n != ring_n && hint == ring_hint && left == ring_left &&
      top == ring_top) {
    double l = 1e9, t = 1e9, r = -1e9, b = -1e9;
    // The cells that differ lie between the old and the new count: from 100 to 101 it is cell 100,
    // from 360 to 357 cells 357 to 359.
    for (int i = std::min(n, ring_n); i < std::max(n, ring_n); ++i) {
      double cl, ct, cr, cb;
      box_of(i, cl, ct, cr, cb);
      l = std::min(l, cl);
      t = std::min(t, ct);
      r = std::max(r, cr);
      b = std::max(b, cb);
    }
    // Rounded outwards to whole pixels, so that no edge of a changed cell falls outside the box.
    const int bl = static_cast<int>(std::floor(l)), bt = static_cast<int>(std::floor(t));
    const int br = static_cast<int>(std::ceil(r)), bb = static_cast<int>(std::ceil(b));
    if (gfx::kept_begin_part(ring_layer, left, top, bl, bt, br - bl, bb - bt)) {
      for (int i = 0; i < n; ++i) {
        double cl, ct, cr, cb;
        box_of(i, cl, ct, cr, cb);
        // Neighbours reach into the box as well and must be drawn again with it, or they would be
        // cut off at its border.
        if (cr > bl && cl < br && cb > bt && ct < bb) one(i);
      }
      gfx::kept_end();
      made = true;
    }
  }
  if (!made) {
    if (!gfx::kept_begin(ring_layer, left, top)) {
      cells();
      return;
    }
    cells();
    gfx::kept_end();
  }
  ring_left = left;
  ring_top = top;
  ring_hint = hint;
  // -1 says the layer could not be copied: the cells are drawn directly now, and the next call
  // makes the whole layer again.
  ring_n = gfx::draw_kept(ring_layer, left, top) ? n : -1;
  if (ring_n < 0) cells();
}

// The eye owns its layer and has to give it back. Resetting both fields keeps a later draw from
// using the freed one.
void obj_UI_eye::cleanup() {
  if (ring_layer >= 0) gfx::kept_free(ring_layer);
  ring_layer = -1;
  ring_n = -1;
}

// ---------------------------------------------------------------- cog

obj_inGameSettings::obj_inGameSettings() {
  depth = kDepth;
  expose("press", &press);
  expose("scale", &scale);
}

void obj_inGameSettings::step() {
  Engine& e = engine();
  if (hud_room_forbidden()) {
    e.instance_destroy(this);
    return;
  }
  obj_UI_inv* b = the_button();
  if (b) {
    // xx is subtracted here, so the cog leaves by the left edge while the button leaves by the
    // right.
    x = view_left() + 60 - b->xx;
    y = view_top() + 60;
  }
  place(*this, "spr_Settings", x, y, scale);
  ctr& C = CTR();
  // Without a button the cog is not drawn, so it does not answer either.
  if (b && press == 0 && C.clickable_layer == 0 && !movement_lesson_locks() && !fading() &&
      pressed_on(*this))
    press = 1;
  // The panel takes input and places itself.
  if (squeeze(press, scale, 0.8, 0.7, 0.03) && C.clickable_layer == 0) open_settings_panel();
}

void obj_inGameSettings::draw() {
  if (!the_button()) return;
  draw_at(spr("spr_Settings"), 0, x, y, scale, 0, 0.3);
}

// ---------------------------------------------------------------- switcher

obj_ui_switcher::obj_ui_switcher() {
  depth = kDepth;
  expose("press", &press);
  expose("switcher", &switcher);
  expose("scale", &scale);
  expose("angle", &angle);
  expose("alpha", &alpha);
}

void obj_ui_switcher::step() {
  double c = cf();
  // Fades in after creation, to 0.6 in about 40 steps at factor 1.
  alpha[0] = std::min(0.6, alpha[0] + 0.015 * c);
  angle += ((switcher == 1 ? 180 : 0) - angle) * 0.2 * c;
  place(*this, "spr_ui_switcher", view_right() - 60, view_bottom() - 60, scale);

  ctr& C = CTR();
  if (visible && press == 0 && C.clickable_layer == 0 && pressed_on(*this)) {
    press = 1;
    obj_teaching1* t = tutor();
    if (t && t->tp_index == 15 && engine().room_name() == "rm_ch1_15") t->tp_index = 16;
  }
  if (squeeze(press, scale, 1, 0.9, 0.03)) {
    if (obj_UI_inv* b = the_button()) {
      // The button's switch_xx decides where the HUD slides, and switcher copies it so that the
      // picture's turn cannot disagree. Without a button only the picture turns.
      b->switch_xx = b->switch_xx == 1 ? 0 : 1;
      switcher = b->switch_xx;
    } else {
      switcher = switcher == 1 ? 0 : 1;
    }
  }
}

void obj_ui_switcher::draw() {
  draw_at(spr("spr_ui_switcher"), 0, x, y, scale, angle - 90, alpha[0]);
}

// ---------------------------------------------------------------- hider

obj_ui_hider::obj_ui_hider() {
  depth = kDepth;
  expose("press", &press);
  expose("scale", &scale);
  expose("alpha", &alpha);
}

void obj_ui_hider::step() {
  double c = cf();
  alpha[0] = std::min(1.0, alpha[0] + 0.015 * c);
  if (obj_UI_inv* b = the_button()) {
    x = view_left() + 60 - b->xx;
    y = view_bottom() - 60;
  }
  place(*this, "spr_ui_hider", x, y, scale);
  Engine& e = engine();
  ctr& C = CTR();
  // Not squeeze's phases but a held state, worked out anew each step: it drops to 0 as soon as the
  // mouse button is released, the pointer leaves, or a window takes the input.
  press = visible && e.mouse_down() && C.clickable_layer == 0 &&
                  point_inside(e.mouse_x(), e.mouse_y())
              ? 1
              : 0;
  // The scale follows the hold by 0.03 a step at factor 1, and the bounds keep it within 0.9 to 1.
  if (press == 1)
    scale = std::max(0.9, scale - 0.03 * c);
  else
    scale = std::min(1.0, scale + 0.03 * c);
}

void obj_ui_hider::draw() { draw_at(spr("spr_ui_hider"), 0, x, y, scale, 0, alpha[0]); }

}  // namespace ond
