/*
 * Leads the player through the tutorial of level 0 with remarks, captions, hands and arrows. Its
 * state is a set of counters: `action` is the stage of the main line and `tp_index` the step
 * within it, while `tp_index3` drives the movement lesson, `tp_index4` the crafting lesson, and
 * `act2` with `tp_index2` the eye lesson. step() moves the main line and sees to the HUD;
 * end_step() moves the movement and crafting lessons and saves the game when a step has changed.
 * Some steps are moved on by the arrows and buttons themselves. Drawing changes no state: signs()
 * builds a fresh list from the counters each time and render() paints it.
 */
#include "ui/teaching.h"

#include <algorithm>
#include <cmath>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "text/txt.h"
#include "ui/hud.h"
#include "ui/inventory_window.h"

namespace ond {
OND_OBJECT(obj_teaching1, "");

namespace {

constexpr int kDepth = -2005;  // over the HUD and the inventory window, under dialogs
constexpr double kEps = 1e-9;
constexpr int kKnife = 8, kSaw = 16, kMop = 7, kStick = 5;

// Remarks of the tutorial (ask_text).
constexpr int kRemarkLookAround = 27, kRemarkKnife = 28, kRemarkEye = 39, kRemarkCrafted = 96;

// Fixed points of the first rooms, where their arrows, inscription and door stand.
constexpr double kLeftHandX = 452, kLeftHandY = 650;
constexpr double kRightHandX = 1252, kRightHandY = 650;
constexpr double kOutsideWindowX = 1452, kOutsideWindowY = 390;
constexpr double kInscriptionX = 1088, kInscriptionY = 290;
constexpr double kDoorX = 771, kDoorY = 390;
// Wrap width of the hide-panels caption, in unscaled text pixels: its lines
// stay inside the 700 px box at scale 0.53.
constexpr double kSwitcherWrap = 1200;

// A remark is made when both the room and `tp_index` match, and it then raises `tp_index` by one.
// As the entries run 11, 12, 13, 14, the rooms' remarks come in that order and once each, ending
// at 15, which the hide-panels caption waits for.
struct RoomRemark {
  const char* room;
  int tp_index;
  int remark;
};
constexpr RoomRemark kRoomRemarks[] = {
    {"rm_ch1_4", 11, 29},
    {"rm_ch1_8", 12, 30},
    {"rm_ch1_11", 13, 32},
    {"rm_ch1_14", 14, 34},
};

// The frame factor, or 1 while there is no ctr, so timers can be scaled without a null test.
double cf() {
  ctr* c = CTR_or_null();
  return c ? c->c : 1;
}

bool fading() { return engine().exists<obj_smoothTravel>(); }

const std::string& here() { return engine().room_name(); }

obj_UI_inventory* window() {
  obj_UI_inventory* w = engine().find<obj_UI_inventory>();
  return w && w->alive() ? w : nullptr;
}

// The item a quick cell's link points at, 0 when it points nowhere.
int quick_item(const ctr& c, int k) {
  // Checks the cell and its link before indexing, because an empty link may hold numbers outside
  // the table. A link with type 0 and index 2 gives the item in row 0, slot 2.
  if (k < 0 || k > 3) return 0;
  int slot = c.cell_follow_index[k], row = c.cell_follow_type[k];
  if (slot < 0 || slot > 7 || row < 0 || row > 3) return 0;
  return c.cell_index[row][slot];
}

// Row 3 is searched because it holds the crafting inputs: a saw laid there is still carried. Row 1
// is left out.
bool carried(const ctr& c, int id) {
  for (int row : {0, 2, 3})
    for (int slot = 0; slot < 8; ++slot)
      if (c.cell_index[row][slot] == id) return true;
  return false;
}

// An index outside the table reads as 0, so a condition that does not exist counts as not yet met.
double flag(const ctr& c, int g, int i) {
  if (g < 0 || g >= static_cast<int>(c.condition.size())) return 0;
  const auto& v = c.condition[g];
  return i >= 0 && i < static_cast<int>(v.size()) ? v[i] : 0;
}

// Reads another object's field by its exposed name, so its class need not be known here; a value
// that is not a number gives the fallback.
double num_field(const Instance& i, const char* name, double fallback) {
  nlohmann::json j = i.get_field(name);
  return j.is_number() ? j.get<double>() : fallback;
}

// ---------------------------------------------------------------- signs

using Sign = obj_teaching1::Sign;

double t_ms() { return engine().current_time_ms(); }
// Swings between -1 and 1 about every 1.9 seconds. The signs share this one clock, so they move in
// step.
double wave() { return std::sin(t_ms() / 300.0); }
// The main line's pulse around size s.
double pulse(double s) { return s * (1 - 0.05 * wave()); }

// The hand reaches down and right from its fingertip; near the right or the
// bottom edge of the view it is mirrored so that it stays in sight.
Sign pointer(double x, double y, double scale) {
  Sign s;
  s.kind = Sign::pointer;
  s.x = x;
  s.y = y;
  const ViewDef& v = engine().view();
  // The limit grows with the hand's size. In a view 1600 px wide starting at 0, a hand of scale 1
  // is mirrored beyond x 1450, one of scale 0.5 beyond 1525.
  s.xscale = x > v.x + v.w - 150 * scale ? -scale : scale;
  s.yscale = y > v.y + v.h - 170 * scale ? -scale : scale;
  return s;
}

// The arrows bob up and down.
Sign arrow(double x, double y, double xs, double ys, double angle) {
  Sign s;
  s.kind = Sign::arrow;
  s.x = x;
  s.y = y - 5 * wave();
  s.xscale = xs;
  s.yscale = ys;
  s.angle = angle;
  return s;
}

Sign caption(const std::string& text, Sign::Anchor at = Sign::top, double scale = 1,
             bool wide = false) {
  Sign s;
  s.kind = Sign::caption;
  s.text = text;
  s.anchor = at;
  s.xscale = s.yscale = scale;
  s.wide = wide;
  const ViewDef& v = engine().view();
  s.x = v.x + v.w / 2;
  // The bottom anchor is 60 px above the view's lower edge and the low one 260 px; any other
  // anchor, the fixed box included, gets 60 px below the upper edge.
  s.y = at == Sign::bottom ? v.y + v.h - 60 : at == Sign::low ? v.y + v.h - 260 : v.y + 60;
  return s;
}

int font() {
  const txt* t = TXT_or_null();
  return t ? t->mainFont : 5;
}

void render(const Sign& s) {
  switch (s.kind) {
    case Sign::pointer:
    case Sign::arrow: {
      // A turned sign needs the plain sprite call below, since the pulsing one is given no angle.
      int spr = gfx::sprite_find(s.kind == Sign::pointer ? "spr_UI_help_point" : "spr_UI_help_arrow");
      // They pulse, a new size every frame, and are mirrored near the edges.
      if (spr >= 0 && s.angle == 0) gfx::draw_sprite_pulsing(spr, 0, s.x, s.y, s.xscale, s.yscale);
      else if (spr >= 0) gfx::draw_sprite_ext(spr, 0, s.x, s.y, s.xscale, s.yscale, s.angle, gfx::c_white, 1);
      break;
    }
    case Sign::caption: {
      gfx::set_font(font());
      // The fixed box has its own size and text scale; the sign's `xscale` and `wide` are not used
      // for it.
      if (s.anchor == Sign::fixed_box) {
        // The hide-panels caption: a fixed box, the text wrapped inside it.
        gfx::draw_rectangle_colour(s.x - 350, s.y - 55, s.x + 350, s.y + 55, gfx::c_black, 1, false);
        draw_preset(font(), gfx::c_white, 1, 1, 1);
        // Lines no closer than the font's own height, so they never touch.
        const double sep = std::max(38.0, gfx::string_height("Ag") * 1.1);
        draw_text_ext_transformed_type(s.x, s.y, s.text, sep, kSwitcherWrap, 0.53, 0.53, 0);
      } else {
        const double w = gfx::string_width(s.text);
        // The text is drawn at 0.66, so half of it is about a third of its unscaled width. A text
        // 600 px wide at scale 1 spans 198 px each side in a box of 210. A wide caption gets the
        // full half width instead, 310.
        const double half = s.wide ? w / 2 + 10 : 10 + w / 3 * s.xscale;
        gfx::draw_rectangle_colour(s.x - half, s.y - 25, s.x + half, s.y + 25, gfx::c_black, 1, false);
        draw_preset(font(), gfx::c_white, 1, 1, 1);
        const double k = 0.66 * s.xscale;
        gfx::draw_text_ext_transformed(s.x, s.y, s.text, -1, -1, k, k, 0);
      }
      gfx::set_alpha(1);
      break;
    }
  }
}

// Window cells of one row that hold an item.
template <class F>
void window_cells(int row, int item, F&& fn) {
  const ctr& c = CTR();
  engine().with<obj_Cell>([&](obj_Cell& cell) {
    // The slot is checked before it indexes the row, as cells of other kinds may carry numbers
    // outside 0 to 7.
    if (cell.type != row || cell.num < 0 || cell.num > 7) return;
    if (c.cell_index[row][cell.num] == item) fn(cell);
  });
}

// Gives null when no such cell exists, for instance while the window is closed.
obj_Cell* window_cell(int row, int slot) {
  obj_Cell* out = nullptr;
  engine().with<obj_Cell>([&](obj_Cell& cell) {
    if (cell.type == row && cell.num == slot) out = &cell;
  });
  return out;
}

// Every level-0 arrow of one of these types.
template <class F>
void arrows_of(std::initializer_list<int> types, F&& fn) {
  for (Instance* a : engine().instances_of("obj_goto")) {
    if (!a->alive()) continue;
    // An arrow without a numeric type becomes -1, which none of the lists used here contains.
    int type = static_cast<int>(num_field(*a, "type", -1));
    for (int t : types)
      if (t == type) fn(*a);
  }
}

}  // namespace

bool tutorial_off_room(const std::string& r) {
  return r == "rm_mainMenu" || r == "rm_GlavaChooser" || r == "rm_StoryPage" ||
         r == "rm_LevelChooser";
}

// ---------------------------------------------------------------- life

obj_teaching1::obj_teaching1() {
  // The main line runs across several rooms, so the object has to outlive a room change.
  persistent = true;
  depth = kDepth;
  expose("active", &active);
  expose("timer", &timer);
  expose("action", &action);
  expose("timer2", &timer2);
  expose("tp_index", &tp_index);
  expose("tp_index2", &tp_index2);
  expose("act2", &act2);
  expose("tp_index3", &tp_index3);
  expose("tp_index4", &tp_index4);
  expose("tp3_timer", &tp3_timer);
  expose("tp3_counter", &tp3_counter);
}

void obj_teaching1::create() {
  depth = kDepth;
  active = 0;
  reset();
}

void obj_teaching1::reset() {
  timer = 0;
  action = 0;
  timer2 = 0;
  tp_index = 0;
  // 16 is the eye lesson's waiting value; eye_lesson() raises it to 17 so that it runs once.
  tp_index2 = 16;
  act2 = 0;
  tp_index3 = 0;
  tp_index4 = 0;
  tp3_timer = 0;
  tp3_counter.fill(0);
  // Taking the fresh state as already saved keeps the reset itself from causing a save at the next
  // end step.
  saved_ = marks();
}

// The steps whose change is worth a save. The timers are left out, because they change nearly
// every frame and would save the game each time.
obj_teaching1::Marks obj_teaching1::marks() const {
  const ctr* c = CTR_or_null();
  return {action, tp_index, tp_index2, tp_index3, tp_index4, tp3_counter[0],
          c ? c->teaching3 : 0};
}

// There is a third outcome besides on and off: in rm_ch1_0, rm_ch1_19 or another level, `active`
// keeps the value it had.
void obj_teaching1::activity_rule() {
  const ctr* c = CTR_or_null();
  if (tutorial_off_room(here())) {
    active = 0;
  } else if (c && c->currentGlava == 0 && c->currentLevel == 0 && here() != "rm_ch1_0" &&
             here() != "rm_ch1_19") {
    active = 1;
  }
}

// The main line goes first, so the HUD rules and the room remarks see a stage reached in this same
// step.
void obj_teaching1::step() {
  activity_rule();
  if (active != 1 || !CTR_or_null()) return;
  main_line();
  hud_rules();
  if (action == room_hints) room_remarks();
  eye_lesson();
}

// A step changed in step() during a fade is saved later, at the first end step after the fade.
void obj_teaching1::end_step() {
  if (active != 1 || !CTR_or_null()) return;
  // The lessons below move on only where their pointers are shown: never
  // while a room fade runs.
  if (fading()) return;
  movement_lesson();
  crafting_lesson();
  // A lesson step done is kept at once, so a new start resumes after it.
  if (marks() != saved_) {
    saved_ = marks();
    game_ini_save();
  }
}

// ---------------------------------------------------------------- main line

void obj_teaching1::main_line() {
  ctr& c = CTR();
  const double k = cf();
  // The clock stands still while a dialog or panel owns input. At frame factor 1 it gains 0.1 a
  // step, so the first remark comes after about 100 steps and the hands ten counted steps later.
  if (c.clickable_layer == 0) timer += 0.1 * k;

  if (action == intro_wait && timer >= 10 - kEps) {
    action = intro_remark;
    tp_index = 1;
    create_asker(kRemarkLookAround);
  }
  if (action == intro_remark && timer >= 11 - kEps) action = look_at_hands;
  // look_at_hands: the arrows to the hands move it on.
  if (action == knife_remark && here() == "rm_ch1_3") {
    // This wait counts in rm_ch1_3 alone, about 50 steps at factor 1; leaving the room pauses it
    // without resetting it.
    timer2 += 0.1 * k;
    if (timer2 >= 5 - kEps) {
      create_asker(kRemarkKnife);
      timer2 = 0;
      action = hud_appear;
    }
  }
  // Waits until input is free again, so the HUD does not appear under the remark.
  if (action == hud_appear && c.clickable_layer == 0) {
    hud_create_bare();
    action = inventory_lesson;
  }
  if (action == inventory_lesson) {
    // tp_index 3 -> 4 is the HUD button's press.
    if (tp_index == 4) {
      // Any of the four quick cells will do, as long as its link leads to the knife.
      for (int q = 0; q < 4; ++q)
        if (quick_item(c, q) == kKnife) {
          tp_index = 5;
          c.choosed_follow_cell = -1;
          break;
        }
    }
    // The next step begins when the window closes. The choice is cleared again so that a cell
    // picked meanwhile does not count as the quick-cell lesson done.
    if (tp_index == 5 && !engine().exists<obj_UI_inventory>()) {
      tp_index = 6;
      action = quick_cell_lesson;
      c.choosed_follow_cell = -1;
    }
  }
  if (action == quick_cell_lesson && tp_index == 6 && c.choosed_follow_cell >= 0 &&
      quick_item(c, c.choosed_follow_cell) == kKnife) {
    action = cut_free;
    tp_index = 7;
  }
  // These steps advance one at a time: 7 needs condition 0 of group 0 to reach 2, and 9 waits for
  // free input before the door is pointed out.
  if (action == cut_free) {
    if (tp_index == 7 && flag(c, 0, 0) >= 2) tp_index = 8;
    // 8 -> 9 is the inscription's tap; 10 -> 11 the door's.
    if (tp_index == 9 && c.clickable_layer == 0) tp_index = 10;
  }
}

void obj_teaching1::hud_rules() {
  // Acts just when the HUD button is missing, so it does not build a second HUD, and it brings the
  // right one back when a stage is entered without it.
  if (engine().exists<obj_UI_inv>()) return;
  // Stages are compared by their order, so a new stage must be placed in the enum with this range
  // in mind.
  if (action >= inventory_lesson && action <= cut_free) {
    hud_create_bare();
  } else if (action == room_hints) {
    // The corridor stays bare of controls until the closet view taught moving.
    if (here() != "rm_ch1_4" || CTR().teaching3 >= 2) hud_create();
  }
}

void obj_teaching1::room_remarks() {
  ctr& c = CTR();
  for (const RoomRemark& r : kRoomRemarks)
    if (tp_index == r.tp_index && here() == r.room) {
      create_asker(r.remark);
      tp_index = r.tp_index + 1;
      break;
    }
  // Starts the movement lesson. Needing `tp_index3` to be 0 keeps a lesson that is under way from
  // starting over on a return to this room.
  if (here() == "rm_ch1_4" && c.clickable_layer == 0 && tp_index3 == 0) tp_index3 = 1;
}

void obj_teaching1::eye_lesson() {
  // `act2` is the request, set from elsewhere, and 16 means not yet given.
  if (act2 != 1 || tp_index2 != 16 || here() != "rm_ch1_6") return;
  ctr& c = CTR();
  tp_index2 = 17;
  create_asker(kRemarkEye);
  c.eye_activate = 1;
  // The eye control is created outside the view, and just when it does not exist yet.
  if (!engine().exists<obj_UI_eye>()) engine().instance_create(-1000, -1000, -1000, "obj_UI_eye");
  c.eye_open = 360;
}

// ---------------------------------------------------------------- lessons

void obj_teaching1::movement_lesson() {
  ctr& c = CTR();
  const double k = cf();
  // Steps 1 and 5 are timed waits, about 250 and 200 steps at frame factor 1. They share
  // `tp3_timer`, so each sets it back to 0 when done; otherwise the second wait would start partly
  // spent.
  switch (tp_index3) {
    case 1:
      tp3_timer += 0.1 * k;
      if (tp3_timer >= 25 - kEps) {
        tp3_timer = 0;
        tp_index3 = 2;
        c.teaching3 = 1;
      }
      break;
    case 3:
      if (tp3_counter[0] >= 2) tp_index3 = 4;
      break;
    case 5:
      tp3_timer += 0.1 * k;
      if (tp3_timer >= 20 - kEps) {
        tp3_timer = 0;
        tp_index3 = 6;
      }
      break;
    case 6: {
      Instance* h = engine().instance_find("obj_ui_hider");
      // Reads the button's press by name; the step ends as the press begins, and `teaching3` 3
      // marks the whole lesson done.
      if (h && num_field(*h, "press", 0) == 1) {
        tp_index3 = 7;
        c.teaching3 = 3;
      }
      break;
    }
    default: break;  // 2 and 4 are moved on by their arrows
  }
}

void obj_teaching1::crafting_lesson() {
  // 0 means not running, and each way of ending the lesson returns to it.
  if (tp_index4 == 0) return;
  ctr& c = CTR();
  // This condition ends the lesson without a remark.
  if (flag(c, 0, 15) == 1) {
    tp_index4 = 0;
    return;
  }
  if (window()) {
    // With the saw in input 0 the hints move on to the mop. The mop in input 1 or a stick in slot
    // 2 ends the lesson, and the return keeps the check below from making the remark twice.
    if (tp_index4 == 1 && c.cell_index[3][0] == kSaw) tp_index4 = 2;
    if (c.cell_index[3][1] == kMop || c.cell_index[3][2] == kStick) {
      tp_index4 = 0;
      create_asker(kRemarkCrafted);
      return;
    }
  }
  // With the saw or the mop gone the first craft can no longer be shown, and
  // the arrows must not stay dead: the lesson ends, praising a stick made.
  if (!carried(c, kSaw) || !carried(c, kMop)) {
    tp_index4 = 0;
    if (carried(c, kStick)) create_asker(kRemarkCrafted);
  }
}

// ---------------------------------------------------------------- draw

void obj_teaching1::draw() {
  for (const Sign& s : signs()) render(s);
}

std::vector<Sign> obj_teaching1::signs() const {
  std::vector<Sign> out;
  if (active != 1 || !CTR_or_null()) return out;
  const bool fade = fading();
  if (tp_index == 15 && action == room_hints && here() == "rm_ch1_15") {
    // Shown through the fade too: the player should read it on arrival.
    Sign cap = caption(word("tch_text", 15), Sign::fixed_box);
    cap.anchor = Sign::fixed_box;
    out.push_back(cap);
    // The caption may show during a fade, but the hand waits, since the button's place is settled
    // for the player after it.
    if (!fade)
      if (Instance* s = engine().instance_find("obj_ui_switcher")) out.push_back(pointer(s->x, s->y, pulse(0.8)));
  }
  if (fade) return out;
  signs_main_line(out);
  signs_movement(out);
  signs_crafting(out);
  return out;
}

void obj_teaching1::signs_main_line(std::vector<Sign>& out) const {
  const ctr& c = CTR();
  const ViewDef& v = engine().view();
  // Signs that point into the room are held back while the inventory window covers it.
  const bool window_open = engine().exists<obj_UI_inventory>();
  auto line = [&](int k) { out.push_back(caption(word("tch_text", k))); };

  switch (tp_index) {
    case 1:
    case 2:
      // `tp_index` is already 1 while the opening remark is up, so the stage is tested too;
      // without that the hand would show too early.
      if (action != look_at_hands) break;
      line(tp_index);
      if (tp_index == 1)
        out.push_back(pointer(kLeftHandX, kLeftHandY, pulse(1)));
      else
        out.push_back(pointer(kRightHandX, kRightHandY, pulse(1)));
      break;
    case 3:
      if (action != inventory_lesson) break;
      line(3);
      if (obj_UI_inv* b = engine().find<obj_UI_inv>()) out.push_back(pointer(b->x, b->y, pulse(1)));
      break;
    case 4:
      line(4);
      // The knife may lie in either half of the row. Slots 0 to 3 get the long arrow, slots 4 to 7
      // one half as long at half the distance.
      window_cells(0, kKnife, [&](obj_Cell& cell) {
        out.push_back(pointer(cell.x, cell.y, pulse(0.8)));
        // Down to the row of quick-cell links below the small items.
        if (cell.num < 4)
          out.push_back(arrow(cell.x, cell.y + 185, pulse(0.8), pulse(0.8), 0));
        else
          out.push_back(arrow(cell.x, cell.y + 92.5, pulse(0.8), pulse(0.4), 0));
      });
      break;
    case 5:
      line(5);
      out.push_back(pointer(kOutsideWindowX, kOutsideWindowY, pulse(1)));
      break;
    case 6:
      out.push_back(caption(word("tch_text", 6), Sign::bottom));
      engine().with<obj_UI_fastcell>([&](obj_UI_fastcell& q) {
        if (q.visible && quick_item(c, q.type) == kKnife) out.push_back(pointer(q.x, q.y, pulse(0.55)));
      });
      break;
    case 7: {
      if (window_open) break;
      const bool right_view = here() == "rm_ch1_3", left_view = here() == "rm_ch1_2";
      // The count of this condition picks the text: in rm_ch1_3 the first caption gives way to the
      // second once it reaches 1, while rm_ch1_2 shows the second from the start.
      const double bands = flag(c, 0, 0);
      if (right_view)
        out.push_back(caption(bands >= 1 ? word("tch_text2", 0) : word("tch_text", 7)));
      else if (left_view)
        out.push_back(caption(word("tch_text2", 0), Sign::top, 1, true));
      for (const char* band : {"obj_room1_render1_p1", "obj_room1_render1_p2"})
        for (Instance* b : engine().instances_of(band))
          if (b->alive() && num_field(*b, "checked", 0) < 2) out.push_back(pointer(b->x, b->y, pulse(1)));
      // With exactly one done, a hand at the left edge of the view leads on to the other side.
      if (right_view && bands == 1) out.push_back(pointer(v.x + 110, 490, pulse(1)));
      break;
    }
    case 8:
      if (window_open) break;
      // Away from the inscription's room the caption moves to the bottom, and the hand near the
      // top of the view shows the way back.
      if (here() == "rm_ch1_1") {
        line(8);
        out.push_back(pointer(kInscriptionX, kInscriptionY, pulse(1)));
      } else {
        out.push_back(caption(word("tch_text2", 1), Sign::bottom, 1, true));
        out.push_back(pointer(v.x + 700, 100, pulse(1)));
      }
      break;
    case 9: line(9); break;
    case 10:
      line(10);
      if (!window_open && here() == "rm_ch1_1") out.push_back(pointer(kDoorX, kDoorY, pulse(1)));
      break;
    default: break;
  }
}

void obj_teaching1::signs_movement(std::vector<Sign>& out) const {
  const double w = wave();
  auto text = [](int k) { return word("tch_text3", k); };
  auto on_arrows = [&](std::initializer_list<int> types, double scale) {
    // Points at each living arrow of the given types in the room, so a step can show several hands
    // or none.
    arrows_of(types, [&](Instance& a) { out.push_back(pointer(a.x, a.y, scale)); });
  };
  switch (tp_index3) {
    case 1:
      out.push_back(caption(text(1), Sign::top, 0.8));
      on_arrows({6, 8, 15, 18, 24}, 0.5 - 0.03 * w);
      break;
    case 2:
      out.push_back(caption(text(2), Sign::top, 0.65));
      on_arrows({6}, 0.7 - 0.04 * w);
      break;
    case 3:
      for (Instance* m : engine().instances_of("obj_item6"))
        if (m->alive()) out.push_back(pointer(m->x, m->y, 0.7 - 0.04 * w));
      for (Instance* cl : engine().instances_of("obj_room1_render2_p1")) {
        if (!cl->alive()) continue;
        // The hand follows the object's progress: below 2 it is beside it, at 2 or 3 it is 110 px
        // higher, and above 3 it is gone. A missing value counts as 0.
        const double checked = num_field(*cl, "checked", 0);
        if (checked < 2)
          out.push_back(pointer(cl->x - 50, cl->y, 0.7 - 0.04 * w));
        else if (checked <= 3)
          out.push_back(pointer(cl->x - 50, cl->y - 110, 0.7 - 0.04 * w));
      }
      break;
    case 4:
      out.push_back(caption(text(4), Sign::low, 0.8));
      on_arrows({7}, 0.7 - 0.04 * w);
      break;
    case 5: out.push_back(caption(text(5), Sign::top, 0.8)); break;
    case 6:
      out.push_back(caption(text(6), Sign::top, 0.8));
      // The hand waits for the button to be visible; the caption does not.
      if (Instance* h = engine().instance_find("obj_ui_hider"))
        if (h->visible) out.push_back(pointer(h->x, h->y, 0.9 - 0.04 * w));
      break;
    default: break;
  }
}

void obj_teaching1::signs_crafting(std::vector<Sign>& out) const {
  if (tp_index4 != 1 && tp_index4 != 2) return;
  const ctr& c = CTR();
  out.push_back(caption(word("tch_text4", tp_index4), Sign::top, 0.8));
  // Step 1 leads the saw from row 0 to input 0, step 2 the mop from row 2 to input 1. Row 3 holds
  // the inputs.
  const int row = tp_index4 == 1 ? 0 : 2;
  const int item = tp_index4 == 1 ? kSaw : kMop;
  const int input = tp_index4 == 1 ? 0 : 1;
  window_cells(row, item, [&](obj_Cell& cell) { out.push_back(pointer(cell.x, cell.y, pulse(0.8))); });
  // The arrow goes away once the input holds something, and there is none while the window is
  // closed. It sits 65 px up and left of the cell, turned by 45 degrees.
  if (c.cell_index[3][input] == 0)
    if (obj_Cell* target = window_cell(3, input))
      out.push_back(arrow(target->x - 65, target->y - 65, pulse(0.6), pulse(0.6), 45));
}

}  // namespace ond
