/*
 * Shows the diary's slots and the reading view that opens over them. obj_noteCreators makes one
 * obj_note per slot and holds the open state; a pressed note sets show and shownote on it, and the
 * creator then fades that page in and, after a later press, out again. Whether a slot is found is
 * asked of ctr afresh in each step and draw, so no note stores it. Drawing and preparing a page's
 * writing go through one layout function, which keeps their positions the same.
 */
#include "ui/diary.h"

#include <algorithm>
#include <string>

#include "core/ctr.h"
#include "platform/draw.h"
#include "platform/system.h"
#include "text/txt.h"

namespace ond {

OND_OBJECT(obj_noteCreators, "");
OND_OBJECT(obj_note, "");

namespace {

constexpr int kViewDepth = -500;
constexpr double kPageW = 600, kPageH = 800;

// Pages count from 0 but their sprites from 1: page 7 is spr_note8. A negative result means there
// is no such picture.
int page_sprite(int k) { return gfx::sprite_find("spr_note" + std::to_string(k + 1)); }

obj_noteCreators* view() { return engine().find<obj_noteCreators>(); }

}  // namespace

namespace {

// The page's layout, once for drawing it and once for making it ahead: each
// text as (k, dx, dy) and the drawing as (-1, dx, dy).
template <typename Fn>
void lay_out_page(int page, Fn fn) {
  // The first argument is an index into note_text, not a page number: page 6 holds texts 0 and 1
  // with the drawing between them, page 2 holds text 3. For a page not listed fn is never called.
  switch (page) {
    case 6:
      fn(0, -275, -200);
      fn(-1, -75, 40);
      fn(1, -275, 180);
      break;
    case 5: fn(2, -275, -200); break;
    case 2: fn(3, -275, -200); break;
    case 3: fn(4, -275, -200); break;
    default: break;
  }
}

uint32_t ink() { return gfx::rgb(112, 80, 78); }

}  // namespace

void draw_page_writing(int page, double cx, double cy, double place, double size, double alpha,
                       double drawing_alpha) {
  const int font = main_font();
  lay_out_page(page, [&](int k, double dx, double dy) {
    if (k < 0) {
      const int drawing = gfx::sprite_find("spr_note_agidus_draw");
      if (drawing >= 0)
        gfx::draw_sprite_ext(drawing, 0, cx + dx * place, cy + dy * place, place, place, 0,
                             gfx::c_white, drawing_alpha);
      return;
    }
    draw_preset(font, ink(), alpha, 0, 0);
    draw_text_ext_transformed_type(cx + dx * place, cy + dy * place, word("note_text", k),
                                   45 * size, 1100, 0.4 * size, 0.4 * size, 0);
  });
  draw_preset(font, gfx::c_white, 1, 0, 0);
}

void prepare_page_writing(int page, double cx, double cy, double place, double size) {
  const int font = main_font();
  // What this call may still make. Each text takes off what it made, and once nothing is left the
  // later texts wait for another call. The drawing is not counted.
  int most = 1;
  lay_out_page(page, [&](int k, double dx, double dy) {
    if (k < 0) {
      const int drawing = gfx::sprite_find("spr_note_agidus_draw");
      if (drawing >= 0) gfx::sprite_prepare(drawing);
      return;
    }
    if (most <= 0) return;
    draw_preset(font, ink(), 1, 0, 0);
    most -= prepare_text_ext_transformed_type(cx + dx * place, cy + dy * place, word("note_text", k),
                                              45 * size, 1100, 0.4 * size, 0.4 * size, 0, most);
  });
  draw_preset(font, gfx::c_white, 1, 0, 0);
}

bool diary_page_found(int k) {
  // The order matters: the controller may be absent, and k must be in range before it indexes
  // note.
  ctr* c = CTR_or_null();
  if (!c || k < 0 || k >= kDiaryPages || c->note[0][static_cast<size_t>(k)] != 1) return false;
  return page_sprite(k) >= 0;
}

// ---------------------------------------------------------------- view

obj_noteCreators::obj_noteCreators() {
  depth = kViewDepth;
  expose("show", &show);
  expose("alpha", &alpha);
  expose("shownote", &shownote);
}

void obj_noteCreators::create() {
  depth = kViewDepth;
  // Slots 0 to 3 form the upper row, 4 to 7 the lower. The position given here does not last,
  // since each note places itself in its step.
  for (int k = 0; k < kDiaryPages; ++k)
    engine().instance_create(x, y, 0, "obj_note", {{"number", k}, {"typ", k < 4 ? 0 : 1}});
}

void obj_noteCreators::step() {
  const double target = show == 1 ? 1 : 0;
  // Covers a tenth of the remaining way: from 0 towards 1 it goes 0.1, 0.19, 0.271. The snap below
  // ends the approach, so that busy() turns false after closing.
  alpha += (target - alpha) / 10;
  if (std::abs(alpha - target) < 0.001) alpha = target;
  // A press closes the page only once alpha has reached 0.7, twelve steps after opening from 0; an
  // earlier one leaves it open.
  if (show == 1 && alpha >= 0.7 && engine().mouse_pressed()) show = 0;
}

void obj_noteCreators::draw() {
  Engine& e = engine();
  const ViewDef& v = e.view();
  const double cx = v.x + v.w / 2, cy = v.y + v.h / 2;
  if (alpha > 0.001) {
    gfx::draw_rectangle_colour(v.x, v.y, v.x + v.w, v.y + v.h, gfx::c_black, 0.8 * alpha, false);
    const int spr = page_sprite(shownote);
    if (spr >= 0)
      gfx::draw_sprite_ext(spr, 0, cx - gfx::sprite_width(spr) / 2.0,
                           cy - gfx::sprite_height(spr) / 2.0 + 100, 0.8, 0.8, 0, gfx::c_white,
                           alpha);
    draw_page_writing(shownote, cx, cy, 1, 1, alpha, alpha);
  }
  draw_preset(main_font(), gfx::c_white, 1, 1, 0);
  gfx::draw_text_ext_transformed(e.room_width() / 2.0, 30, word("menu_word", 6), -1, -1, 1, 1, 0);
  draw_preset(main_font(), gfx::c_white, 1, 0, 0);
}

// ---------------------------------------------------------------- pages

obj_note::obj_note() {
  image_speed = 0;
  expose("number", &number);
  expose("typ", &typ);
  expose("scale", &scale);
}

void obj_note::create() {
  // A number set from outside is brought into the range of slots. The tilt is drawn once, so a
  // sheet keeps its angle while the room is open.
  number = std::clamp(number, 0, kDiaryPages - 1);
  image_angle = sys::random(15);
}

void obj_note::step() {
  Engine& e = engine();
  const double xc = e.room_width() / 2.0, yc = e.room_height() / 2.0;
  if (typ == 0) {
    x = xc - 500 + 250 * number;
    y = yc - 250;
  } else {
    // The lower row counts its columns from slot 4: slot 5 is column 1, 250 left of the centre.
    x = xc - 500 + 250 * (number - 4);
    y = yc + 50;
  }
  const bool found = diary_page_found(number);
  sprite_index = found ? page_sprite(number) : gfx::sprite_find("spr_emptyNote");
  image_xscale = image_yscale = scale;
  obj_noteCreators* v = view();
  // show is already 0 while a page fades out, so another can be opened before the last has gone.
  if (found && v && v->show == 0 && e.mouse_pressed() &&
      point_inside(e.mouse_x(), e.mouse_y())) {
    v->show = 1;
    v->shownote = number;
  }
}

void obj_note::draw() {
  if (sprite_index >= 0)
    gfx::draw_sprite_ext(sprite_index, 0, x, y, scale, scale, image_angle, gfx::c_white, 1);
  if (!diary_page_found(number)) {
    draw_preset(main_font(), gfx::c_white, 1, 1, 1);
    gfx::draw_text_ext_transformed(x + 95, y + 115, "?", -1, -1, 1.5, 1.5, 0);
    draw_preset(main_font(), gfx::c_white, 1, 0, 0);
  }
}

}  // namespace ond
