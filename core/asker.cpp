/*
 * Runs the modal dialogs: a box takes input for itself, fades in over a dark veil, and closes when
 * one of its buttons is pressed. create_asker_kind makes the box, which creates its buttons on its
 * first step. The buttons hold the box's id and copy its alpha and position at each step. Most
 * answers set the box's death, and its own step then fades it, returns input and destroys it; the
 * advert paths return input and remove it at once. The shared state is the controller's
 * clickable_layer, which is 10 while a dialog owns input, and the stack_order that tells which box
 * is on top.
 */
#include "core/asker.h"

#include <algorithm>

#include "core/adverts.h"
#include "core/ctr.h"
#include "core/press.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/system.h"
#include "text/txt.h"

namespace ond {

OND_OBJECT(obj_Asker, "");
OND_OBJECT(obj_Asker_Button, "");
OND_OBJECT(obj_Asker_Reward, "");

namespace {

// Only ever grows, so no two boxes share a stack_order and a later box has the greater one.
int g_stack_counter = 0;

// Buttons keep an id, not a pointer, so a box that is gone comes back as null and they can destroy
// themselves.
obj_Asker* box_of(int id) {
  Instance* i = engine().instance_by_id(id);
  return i && i->is<obj_Asker>() ? static_cast<obj_Asker*>(i) : nullptr;
}

// Gives input back when a box goes, but only while it still owns input and no
// newer box is open.
void give_back(obj_Asker& box, int value) {
  ctr& C = CTR();
  bool newer = false;
  engine().with<obj_Asker>([&](obj_Asker& o) {
    if (&o != &box && o.stack_order > box.stack_order) newer = true;
  });
  // A layer other than 10 means something else has set it since, so it stays. A box opened over
  // another saved 10, so closing it first leaves input with the dialog below.
  if (!newer && C.clickable_layer == 10) C.clickable_layer = value;
}

}  // namespace

void create_asker(int n) { create_asker_kind(ask_message, ask_text(n)); }

obj_Asker* create_asker_kind(int kind, const std::string& my_text, double downscale) {
  Instance* i = engine().instance_create(0, 0, -5000, "obj_Asker",
                                         {{"ask_type", kind}, {"myText", my_text},
                                          {"downscale", downscale}});
  return i ? static_cast<obj_Asker*>(i) : nullptr;
}

// ---------------------------------------------------------------- box

obj_Asker::obj_Asker() {
  depth = -5000;
  expose("ask_type", &ask_type);
  expose("myText", &myText);
  expose("downscale", &downscale);
  expose("save_layer", &save_layer);
  expose("alpha", &alpha);
  expose("death", &death);
  expose("create_button", &create_button);
  expose("myScale", &myScale);
  expose("txtScale", &txtScale);
}

void obj_Asker::create() {
  sfx_audio_play(32, 1);
  ctr& C = CTR();
  // Must be read before the next line overwrites it, or closing would hand back 10.
  save_layer = C.clickable_layer;
  C.clickable_layer = 10;
  stack_order = ++g_stack_counter;
}

// A box that is fading out still counts until it is destroyed, so the one beneath takes no presses
// before then.
bool obj_Asker::newest() const {
  bool newer = false;
  engine().with<obj_Asker>([&](obj_Asker& o) {
    if (&o != this && o.stack_order > stack_order) newer = true;
  });
  return !newer;
}

void obj_Asker::remove_now() { engine().instance_destroy(this); }

void obj_Asker::step() {
  Engine& e = engine();
  cx = e.display_width() / 2.0;
  // The empty-eye box sits 50 higher to make room for the reward button, which hangs 265 below its
  // centre.
  cy = e.display_height() / 2.0 - (ask_type == ask_eye_empty ? 50 : 0);
  if (create_button == 0) {
    create_button = 1;
    e.instance_create(cx, cy, -5010, "obj_Asker_Button",
                      {{"type", 0}, {"ask_type", ask_type}, {"father", id}});
    // These kinds ask a question and get a decline button as well; the others have accept alone.
    if (ask_type == 0 || ask_type == 2 || ask_type == 4 || ask_type == 6 || ask_type == 7)
      e.instance_create(cx, cy, -5010, "obj_Asker_Button",
                        {{"type", 1}, {"ask_type", ask_type}, {"father", id}});
    if (ask_type == ask_eye_empty)
      e.instance_create(cx, cy, -5010, "obj_Asker_Reward", {{"ask_type", ask_type}, {"father", id}});
  }
  // Fades count whole frames: ten in, ten out.
  if (death == 0) {
    // Counting in integers makes alpha land exactly on 0 and 1. A box closed at step 4 fades from
    // 0.4 in four steps rather than jumping to full first.
    if (fade_steps < 10) ++fade_steps;
    alpha = fade_steps / 10.0;
  } else {
    if (fade_steps > 0) --fade_steps;
    alpha = fade_steps / 10.0;
    if (fade_steps == 0) {
      int back = save_layer;
      // These two kinds ignore the saved layer. That holds for declining too, since both answers
      // end in this fade; declining the exit therefore also closes the settings panels.
      if (ask_type == ask_reset_progress) back = 1;
      if (ask_type == ask_exit_to_menu) {
        back = 0;
        for (Instance* panel : e.instances_of("obj_backSettings")) panel->set_field("death", 1);
      }
      give_back(*this, back);
      e.instance_destroy(this);
    }
  }
  if (ask_type == ask_message || ask_type == ask_notice || ask_type == ask_eye_empty) {
    if (downscale == 0) {
      txt* t = TXT_or_null();
      gfx::set_font(t ? t->mainFont : 5);
      // The width is measured before scaling. Long text enlarges the box to 1.3 and its letters
      // from 0.53 to 0.53 * 1.2 = 0.636; a caller that passes a downscale opts out of this.
      if (gfx::string_width(myText) >= 4500) {
        myScale = 1.3;
        txtScale = 1.2;
      }
    }
  }
}

obj_Asker::Words obj_Asker::words() const {
  txt* t = TXT_or_null();
  switch (ask_type) {
    case ask_reset_progress:
    case ask_exit_to_menu:
      return {t ? t->get("asker_word", 0) : "", cy - 140, -1, -1, 0.66, false};
    case ask_restart_level:
      return {t ? t->get("asker_word", 1) : "", cy - 140, 50, 909, 0.53};
    case ask_video_hint:
      return {myText, cy - 140, 50, 909, 0.53};
    case ask_video_picklock:
      return {ask_text(125), cy - 140, 50, 909, 0.53};
    default:
      if (downscale == 0) return {myText, cy - 50, 50, 909, 0.53 * txtScale};
      // A non-zero downscale multiplies 0.47, so 1 gives letters of 0.47, and the text wraps at
      // 1060 instead of 909.
      return {myText, cy - 50, 50, 1060, 0.47 * downscale};
  }
}

static int box_sprite(int ask_type) {
  const bool plain = ask_type == ask_message || ask_type == ask_notice || ask_type == ask_eye_empty;
  return gfx::sprite_find(plain ? "spr_AskerBox2" : "spr_AskerBox");
}

// Serves both ways of drawing: make_panel records it with a = 1, and draw_gui calls it with the
// current fade when the kept picture can't be used.
void obj_Asker::draw_box(double a) const {
  draw_centred(box_sprite(ask_type), cx, cy, myScale, a);
  txt* t = TXT_or_null();
  int font = t ? t->mainFont : 5;
  draw_preset(font, gfx::c_white, a, 1, 1);
  const Words w = words();
  if (w.wrapped)
    draw_text_ext_transformed_type(cx, w.y, w.text, w.sep, w.w, w.scale, w.scale, 0);
  else
    gfx::draw_text_ext_transformed(cx, w.y, w.text, w.sep, w.w, w.scale, w.scale, 0);
  draw_preset(font, gfx::c_white, 1, 0, 0);
}

// The box and its text kept as one picture, as large as the box and as
// tall as the text too. The text is a part of its own: a remark opened soon
// after another of the same size takes back that one's picture and makes
// again only the band its text covers.
bool obj_Asker::make_panel() {
  const int spr = box_sprite(ask_type);
  if (spr < 0) return false;
  const gfx::SpriteInfo in = gfx::sprite_info(spr);
  txt* t = TXT_or_null();
  const int font = t ? t->mainFont : 5;
  // Set before any measuring, because string_height below depends on the current font.
  gfx::set_font(font);
  const Words w = words();
  const size_t lines = w.wrapped ? wrap_type(w.text, w.w).size() : 1;
  const double line = (w.sep < 0 ? gfx::string_height("M") : w.sep) * w.scale;
  const double text_half = (lines + 2) * line / 2;
  constexpr int kMargin = 2;
  const double left = cx - in.width * myScale / 2 - kMargin;
  const double top = std::min(cy - in.height * myScale / 2, w.y - text_half) - kMargin;
  const double bottom = std::max(cy + in.height * myScale / 2, w.y + text_half) + kMargin;
  const int pw = static_cast<int>(std::ceil(in.width * myScale)) + 2 * kMargin + 1;
  const int ph = static_cast<int>(std::ceil(bottom - top)) + 1;
  // Names what the box's picture depends on; the text has its own key below. Anything new that
  // changes the drawing must join one of the two, or a stale picture could be reused. Alpha is
  // left out because it is applied when the picture is drawn.
  const std::string what = std::to_string(ask_type) + '|' + std::to_string(spr) + '|' +
                           std::to_string(myScale) + '|' + std::to_string(font) + '|' +
                           std::to_string(cx) + ',' + std::to_string(cy);
  // The band of the text: its lines stacked about w.y, the last one's
  // picture as tall as the font's, and two pixels more each way.
  const double reach = std::max(text_half, lines * line / 2 + gfx::string_height("M") * w.scale);
  // The band is clamped to the picture, from 0 to ph.
  const int tt = std::max(0, static_cast<int>(std::floor(w.y - reach - top)) - 2);
  const int tb = std::min(ph, static_cast<int>(std::ceil(w.y + reach - top)) + 2);
  const KeptPart text{w.text + '|' + std::to_string(w.scale) + '|' + std::to_string(w.sep) + '|' +
                          std::to_string(w.w) + '|' + (w.wrapped ? "w" : "l") + '|' +
                          std::to_string(w.y),
                      0, tt, pw, tb};
  return panel_.make(what, left, top, pw, ph, [&] { draw_box(1); }, {text});
}

void obj_Asker::draw_gui() {
  Engine& e = engine();
  const double w = e.display_width(), h = e.display_height();
  if (use_layer && make_panel()) {
    if (panel_.draw_veiled(0, 0, w, h, gfx::c_black, 0.9 * alpha, cx, cy, 1, alpha)) return;
  } else {
    // Drawn here only when there is no kept picture; otherwise the veil is left to draw_veiled.
    gfx::draw_rectangle_colour(0, 0, w, h, gfx::c_black, 0.9 * alpha, false);
  }
  draw_box(alpha);
}

// ---------------------------------------------------------------- buttons

obj_Asker_Button::obj_Asker_Button() {
  depth = -5010;
  expose("type", &type);
  expose("ask_type", &ask_type);
  expose("father", &father);
  expose("press", &press);
  expose("scale", &scale);
}

void obj_Asker_Button::step() {
  obj_Asker* box = box_of(father);
  if (!box) {
    engine().instance_destroy(this);
    return;
  }
  alpha = box->alpha;
  bool ok = ask_type == ask_message || ask_type == ask_notice || ask_type == ask_eye_empty;
  // A lone accept button sits centred and low, and moves down with an enlarged box: at myScale 1.3
  // it is 160 * 1.3 = 208 below the centre. Paired buttons stand 135 to either side.
  if (type == 0 && ok) {
    px = box->cx;
    py = box->cy + 160 * box->myScale;
  } else if (type == 0) {
    px = box->cx - 135;
    py = box->cy + 15 * box->myScale;
  } else {
    px = box->cx + 135;
    py = box->cy + 15 * box->myScale;
  }
  x = px;
  y = py;
  int spr = gfx::sprite_find(type == 1 ? "spr_AskerDecline" : "spr_AskerAccept");
  ctr& C = CTR();
  ctr* cptr = &C;
  double cf = cptr->c;
  // press runs 0 idle, 1 shrinking, 2 growing back. A press counts only on the newest box, while
  // it owns input and is not closing.
  if (press == 0) {
    if (engine().mouse_pressed() && gui_hit_centred(spr, px, py, 1) && C.clickable_layer == 10 &&
        box->newest() && box->death == 0)
      press = 1;
  } else if (press == 1) {
    scale -= 0.03 * cf;
    if (scale <= 0.9 + 1e-9) {
      // Set before act so that one press acts once. With c at 1 the scale goes 0.97, 0.94, 0.91,
      // 0.88, so the action comes on the fourth shrinking step.
      press = 2;
      act(*box);
    }
  } else {
    scale += 0.03 * cf;
    // The small tolerance keeps rounding error from costing an extra step.
    if (scale >= 1 - 1e-9) {
      scale = 1;
      press = 0;
    }
  }
}

void obj_Asker_Button::act(obj_Asker& box) {
  ctr& C = CTR();
  if (type == 1) {
    box.death = 1;
    return;
  }
  switch (ask_type) {
    case ask_reset_progress:
      restore_all_saves();
      engine().game_restart();
      break;
    case ask_message:
    case ask_notice:
    case ask_eye_empty:
      box.death = 1;
      break;
    case ask_exit_to_menu:
      // A finished level still waiting for its story page is cleared first,
      // so the save below is written and records the menu.
      if (C.globalRestore == 1) {
        restore_room_saves();
        C.globalRestore = 0;
      }
      // Saved while currentLevel and currentGlava still hold the level; savedLevel is read back
      // last so that it picks up what was just written.
      game_ini_save();
      box.death = 1;
      room_travel(room::kMainMenu);
      C.currentLevel = -1;
      C.currentGlava = -1;
      C.savedLevel = read_saved_level();
      break;
    case ask_restart_level:
      room_travel(room::kStoryPage);
      // Cleared before the save, so the stored run is the reset one.
      restore_room_saves();
      game_ini_save();
      break;
    case ask_video_hint:
    case ask_video_picklock:
      // Without a loaded video, only ask for one: the box stays.
      if (!ad_rewarded_loaded()) {
        ad_rewarded_show();
        break;
      }
      // The box goes without a fade, so its step never returns input; it is done here, with 0
      // rather than the saved layer. reward_type is set before the video is shown: 1 for the
      // valves hint, 2 for the picklock.
      give_back(box, 0);
      box.remove_now();
      C.reward_type = ask_type == ask_video_hint ? 1 : 2;
      ad_rewarded_show();
      break;
    default:
      box.death = 1;
  }
}

void obj_Asker_Button::draw_gui() {
  int spr = gfx::sprite_find(type == 1 ? "spr_AskerDecline" : "spr_AskerAccept");
  draw_centred(spr, px, py, scale, alpha);
}

// ---------------------------------------------------------------- reward

obj_Asker_Reward::obj_Asker_Reward() {
  depth = -5010;
  expose("father", &father);
  expose("press", &press);
  expose("scale", &scale);
}

// Unlike the other buttons, this one acts when it has grown back to full size, not at the bottom
// of the shrink. With c at 1 it shrinks to 0.91 and acts on the step that returns it to 1.
void obj_Asker_Reward::step() {
  obj_Asker* box = box_of(father);
  if (!box) {
    engine().instance_destroy(this);
    return;
  }
  alpha = box->alpha;
  px = box->cx;
  py = box->cy + 265;
  x = px;
  y = py;
  ctr& C = CTR();
  double cf = C.c;
  int spr = gfx::sprite_find("spr_AskerReward");
  if (press == 0) {
    if (engine().mouse_pressed() && gui_hit_centred(spr, px, py, 1) && C.clickable_layer == 10 &&
        box->newest() && box->death == 0)
      press = 1;
  } else if (press == 1) {
    if (scale > 0.93 + 1e-9)
      scale -= 0.03 * cf;
    else
      press = 2;
  } else {
    scale += 0.03 * cf;
    if (scale >= 1 - 1e-9) {
      // Reset before the early return below, so the button can be pressed again after merely
      // asking for a video.
      scale = 1;
      press = 0;
      bool desktop = !sys::is_mobile();
      if (!desktop && !ad_rewarded_loaded()) {
        ad_rewarded_show();  // only asks for a video; the box stays
        return;
      }
      C.reward_type = 0;
      if (desktop) {
        // The desktop needs no advert: the charge is full at once.
        C.eye_open = std::max(C.eye_open + 300, 360.0);
      } else {
        ad_rewarded_show();
      }
      give_back(*box, 0);
      // Removes every open dialog, not just this one. give_back does nothing if a newer box opened
      // during the button's animation, so the next line frees a layer still at 10.
      engine().with<obj_Asker>([](obj_Asker& a) { a.remove_now(); });
      C.clickable_layer = C.clickable_layer == 10 ? 0 : C.clickable_layer;
    }
  }
}

void obj_Asker_Reward::draw_gui() {
  int spr = gfx::sprite_find("spr_AskerReward");
  draw_centred(spr, px, py, scale, alpha);
  txt* t = TXT_or_null();
  draw_preset(t ? t->mainFont : 5, gfx::c_white, alpha, 0, 1);
  // The offset and letters follow the button's scale, so the label keeps its place on it during a
  // press.
  draw_text_ext_transformed_type(px - 100 * scale, py, t ? t->get("reward_text", 0) : "", 45, 621,
                                 0.53 * scale, 0.53 * scale, 0);
  draw_preset(t ? t->mainFont : 5, gfx::c_white, 1, 0, 0);
}

}  // namespace ond
