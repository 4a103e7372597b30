#include "ui/privacy.h"

#include <algorithm>
#include <cmath>

#include "core/adverts.h"
#include "core/ctr.h"
#include "core/press.h"
#include "core/save.h"
#include "core/settings_config.h"
#include "platform/draw.h"
#include "platform/url.h"
#include "text/txt.h"

namespace ond {

OND_OBJECT(obj_PP_back, "");
OND_OBJECT(obj_PP_button, "");

namespace {

constexpr int kDepth = -10000;
constexpr double kTextWidth = 1000;  // the panel's lines wrap at
constexpr double kEps = 1e-9;

struct ButtonDef {
  const char* sprite;
  double dx, dy;
  double picture_alpha;
};
// By num: the two answers of the form, the link, the notice's Accept.
constexpr ButtonDef kButtons[4] = {
    {"spr_PP_accept", 310, 270, 1},
    {"spr_PP_decline", -310, 270, 0.1},
    {"spr_PP_text", 0, 140, 0},
    {"spr_PP_accept", 0, 270, 1},
};

double cf() {
  ctr* c = CTR_or_null();
  return c ? c->c : 1;
}

obj_PP_back* prompt_of(int id) {
  Instance* i = engine().instance_by_id(id);
  return i && i->alive() && i->is<obj_PP_back>() ? static_cast<obj_PP_back*>(i) : nullptr;
}

void store_answer(ctr& c) {
  write_consent(c);
  consent_changed();
}

// The text a prompt of kind ttype shows (0 the form, 1 the notice).
std::string prompt_text(int ttype) {
  txt* t = TXT_or_null();
  return !t ? std::string() : ttype == 0 ? t->gdr_text : t->get("pp_text", 0);
}

// The panel and its text at (x, y), faded a.
void draw_prompt_panel(int spr, double x, double y, int ttype, const std::string& text, double a) {
  if (spr >= 0) gfx::draw_sprite_ext(spr, 0, x, y, 1, 1, 0, gfx::c_white, a);
  if (text.empty()) return;
  draw_preset(main_font(), gfx::c_white, a, 1, 1);
  draw_text_ext_transformed_type(x, y - 100, text, ttype == 0 ? 45 : 55, kTextWidth, 1, 1, 0);
  draw_preset(main_font(), gfx::c_white, 1, 0, 0);
}

// Its picture, kept in p: the panel, and the band of its text as a part of
// its own, so the panel can be made in one frame and its text in the next.
bool make_prompt_panel(KeptPanel& p, int spr, double x, double y, int ttype, const std::string& text,
                       bool with_text = true) {
  if (spr < 0) return false;
  const gfx::SpriteInfo info = gfx::sprite_info(spr);
  const double left = x - info.origin_x, top = y - info.origin_y;
  gfx::set_font(main_font());
  const double sep = ttype == 0 ? 45 : 55;
  const double half = (wrap_type(text, kTextWidth).size() + 2) * sep / 2;
  const KeptPart band{with_text ? text : std::string(),
                      0,
                      std::clamp(static_cast<int>(std::floor(y - 100 - half - top)), 0, info.height),
                      info.width,
                      std::clamp(static_cast<int>(std::ceil(y - 100 + half - top)), 0, info.height)};
  return p.make(std::to_string(ttype), left, top, info.width, info.height,
                [&] { draw_prompt_panel(spr, x, y, ttype, with_text ? text : std::string(), 1); }, {band});
}

bool g_panel_ahead = true;

}  // namespace

// ---------------------------------------------------------------- prompt

obj_PP_back::obj_PP_back() {
  depth = kDepth;
  image_alpha = 0;
  expose("type", &type);
  expose("ttype", &ttype);
  expose("death", &death);
}

void obj_PP_back::create() {
  // Centred from the first frame, so its picture is made once, in place.
  const ViewDef& v = engine().view();
  x = v.x + v.w / 2;
  y = v.y + v.h / 2;
  depth = kDepth;
  image_alpha = 0;
  death = 0;
  sprite_index = gfx::sprite_find("spr_PP_back");
  image_speed = 0;
  CTR().clickable_layer = kPrivacyLayer;
  // Its picture is made in the first frame it shows: the memory that takes
  // is made on other threads meanwhile.
  if (sprite_index >= 0) {
    const gfx::SpriteInfo info = gfx::sprite_info(sprite_index);
    gfx::kept_memory_ahead(info.width, info.height);
  }
}

void obj_PP_back::step() {
  const ViewDef& v = engine().view();
  x = v.x + v.w / 2;
  y = v.y + v.h / 2;
  if (type == 0 || type == 1) {
    ttype = type;
    Engine& e = engine();
    auto make = [&](int num) {
      e.instance_create(x + kButtons[num].dx, y + kButtons[num].dy, depth - 10, "obj_PP_button",
                        {{"num", num}, {"father", id}});
    };
    if (type == 0) {
      make(0);
      make(1);
      make(2);
    } else {
      make(3);
      make(2);
    }
    type = 10;
  }
  double c = cf();
  if (death == 0) {
    image_alpha += (1 - image_alpha) * std::min(1.0, 0.1 * c);
  } else {
    image_alpha -= 0.1 * c;
    // Input goes back only if no newer overlay has taken it meanwhile.
    ctr& C = CTR();
    if (C.clickable_layer == kPrivacyLayer) C.clickable_layer = 0;
    if (image_alpha <= kEps) {
      image_alpha = 0;
      engine().instance_destroy(this);
    }
  }
}

void obj_PP_back::close() {
  if (death == 1) return;
  death = 1;
  ctr& C = CTR();
  if (C.clickable_layer == kPrivacyLayer) C.clickable_layer = 0;
}

void obj_PP_back::draw_panel(const std::string& text, double alpha) {
  draw_prompt_panel(sprite_index, x, y, ttype, text, alpha);
}

void obj_PP_back::draw() {
  // Not yet faded in at all: nothing shows, and its picture waits a frame.
  if (image_alpha * 255 < 0.5) return;
  const ViewDef& v = engine().view();
  const std::string text = prompt_text(ttype);
  // Faded as one picture: the panel and each of its lines faded on their
  // own would each need a copy in every new alpha of the fade.
  const double l = v.x, top = v.y, r = v.x + v.w, b = v.y + v.h, veil = 0.7 * image_alpha;
  const bool kept = make_prompt_panel(panel_, sprite_index, x, y, ttype, text);
  if (!kept) gfx::draw_rectangle_colour(l, top, r, b, gfx::c_black, veil, false);
  if (!(kept && panel_.draw_veiled(l, top, r, b, gfx::c_black, veil, x, y, 1, image_alpha)))
    draw_panel(text, image_alpha);
}

void obj_PP_back::cleanup() { panel_.release(); }

// ---------------------------------------------------------------- buttons

obj_PP_button::obj_PP_button() {
  image_speed = 0;
  expose("num", &num);
  expose("father", &father);
  expose("press", &press);
  expose("scale", &scale);
  expose("max_alpha", &max_alpha);
}

void obj_PP_button::step() {
  obj_PP_back* p = prompt_of(father);
  if (!p) {
    engine().instance_destroy(this);
    return;
  }
  num = std::clamp(num, 0, 3);
  const ButtonDef& def = kButtons[num];
  if (sprite_index < 0) sprite_index = gfx::sprite_find(def.sprite);
  max_alpha = def.picture_alpha;
  x = p->x + def.dx;
  y = p->y + def.dy;
  depth = p->depth - 10;
  image_alpha = p->image_alpha;
  image_xscale = image_yscale = scale;

  Engine& e = engine();
  if (e.mouse_pressed() && p->death == 0 && press == 0 &&
      point_inside(e.mouse_x(), e.mouse_y())) {
    press = 1;
    act(*p);
  }
  // It acted on the press; the shrink and growth only keep it from acting twice.
  PressAnim anim{press, scale, 0.02, 0.93};
  anim.update(cf());
  press = anim.press;
  scale = anim.scale;
}

void obj_PP_button::act(obj_PP_back& prompt) {
  ctr& c = CTR();
  switch (num) {
    case 0:
      c.gdpr_need = 0;
      c.can_show = 1;
      store_answer(c);
      prompt.close();
      break;
    case 1:
      c.gdpr_need = 1;
      c.can_show = 1;
      store_answer(c);
      prompt.close();
      break;
    case 2:
      url::open_url(config::kPrivacyPolicyUrl);
      break;
    default:
      c.can_show = 1;
      store_answer(c);
      prompt.close();
      break;
  }
}

void obj_PP_button::draw() {
  if (sprite_index >= 0 && max_alpha > 0)
    gfx::draw_sprite_ext(sprite_index, 0, x, y, scale, scale, 0, gfx::c_white,
                         image_alpha * max_alpha);
  int font = main_font();
  draw_preset(font, gfx::c_white, image_alpha, 1, 1);
  const std::string label = word("pp_button", num);
  if (num == 2) {
    gfx::draw_text_ext_transformed(x, y, label, -1, -1, scale, scale, 0);
    // The underline is as wide as the label at full size.
    const double half = gfx::string_width(label) / 2.0;
    for (int k = 20; k <= 23; ++k)
      gfx::draw_rectangle_colour(x - half, y + k, x + half, y + k + 1, gfx::c_white, image_alpha,
                                 false);
  } else {
    gfx::draw_text_ext_transformed(x, y, label, -1, -1, 0.66 * scale, 0.66 * scale, 0);
  }
  draw_preset(font, gfx::c_white, 1, 0, 0);
}

int write_privacy_lines_ahead(int most) {
  ctr* c = CTR_or_null();
  txt* t = TXT_or_null();
  const int due = c ? c->privacy_prompt_due() : -1;
  if (due < 0 || !t) return 0;
  gfx::set_font(main_font());
  return gfx::write_text_lines(wrap_type(prompt_text(due), kTextWidth), most);
}

bool make_privacy_panel_ahead(bool make, bool text) {
  ctr* c = CTR_or_null();
  const int due = c ? c->privacy_prompt_due() : -1;
  if (due < 0 || !g_panel_ahead) return true;
  const int spr = gfx::sprite_find("spr_PP_back");
  if (spr < 0) return true;
  if (!gfx::sprite_ready(spr)) {
    gfx::sprite_prepare(spr);
    return false;
  }
  if (!make) {
    // The memory its picture takes is made on other threads meanwhile.
    const gfx::SpriteInfo info = gfx::sprite_info(spr);
    gfx::kept_memory_ahead(info.width, info.height);
    return false;
  }
  // Where the prompt stands: the middle of the view, as the menu's.
  const ViewDef& v = engine().view();
  KeptPanel ahead;
  make_prompt_panel(ahead, spr, v.x + v.w / 2, v.y + v.h / 2, due, prompt_text(due), text);
  return true;  // released here, its picture is left to the prompt (or the next call)
}

void set_privacy_panel_ahead(bool on) { g_panel_ahead = on; }

void create_privacy_prompt(int type) {
  engine().instance_create(0, 0, kDepth, "obj_PP_back", {{"type", type}});
}

}  // namespace ond
