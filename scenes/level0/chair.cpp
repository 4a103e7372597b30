/*
 * Handles presses and taps in the chair room, where the tutorial step decides much of what
 * happens. The two bands count wrong presses at step 7 and end up cut, by the knife or by enough
 * tries; each saves its own state but both add to flag 0. The word and the door bring up remarks,
 * and the word also moves the tutorial on.
 */
#include "scenes/level0/chair.h"

#include "core/asker.h"
#include "core/ctr.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "ui/items.h"
#include "ui/teaching.h"

namespace ond {

OND_OBJECT(obj_room1_render1_p1, "");
OND_OBJECT(obj_room1_render1_p2, "");
OND_OBJECT(obj_room1_render1_p3, "");
OND_OBJECT(obj_room1_render1_p4, "");

using namespace level0a;

namespace {
constexpr int kCutStep = 7;          // the tutorial step that asks to cut the bands
constexpr int kInscriptionStep = 8;  // ... and the one that points at the word
constexpr int kBandSound = 19;
constexpr int kDialogSound = 32;
constexpr int kTriesToTear = 4;
constexpr int kInscriptionRemark = 21;
constexpr int kBloodyDoorRemark = 24;
constexpr int kBloodyDoorStage = 2;  // ctr.teaching3

obj_teaching1* teaching() { return engine().find<obj_teaching1>(); }

void use_sprite(Instance& i, const char* name) {
  i.sprite_index = gfx::sprite_find(name);
  i.image_speed = 0;
}
}  // namespace

// ---------------------------------------------------------------- bands

room1_band::room1_band() { expose("tries", &tries); }

void room1_band::create() {
  checked = 0;
  tries = 0;
  // Drops the leading "obj_", so obj_room1_render1_p1 gets spr_room1_render1_p1 and both bands can
  // share this code.
  anim_sprite_ = gfx::sprite_find("spr_" + object_name().substr(4));
  sprite_index = anim_sprite_;
}

void room1_band::begin_step() {
  // Unlike the base begin_step(), this does not call animate(), which would carry the state on
  // from 2 to 3. For a band 2 is the final, cut state, and the tests for it here and in
  // mouse_pressed() would then fail.
  read_state();
  // The uncut band is part of the room's picture.
  visible = checked == st_running;
}

void room1_band::mouse_pressed() {
  ctr* c = CTR_or_null();
  obj_teaching1* t = teaching();
  if (!c) return;
  const bool cut_already = checked == st_running;
  if (t && t->tp_index == kCutStep && c->clickable_layer == 0 && !cut_already) {
    if (item_used(kKnifeItem)) {
      cut();
    } else {
      tries += 1;
      if (camera* cam = engine().find<camera>()) cam->shaking = 2;
    }
  }
  // Checked after the count above, so the fourth wrong press, which takes tries from 3 to 4, cuts
  // the band at once.
  if (tries >= kTriesToTear && checked != st_running) cut();
}

void room1_band::cut() {
  set_state(st_running);
  visible = true;
  // Both bands raise the same counter, 0 to 1 to 2, so cut() must run once per band; the state
  // tests in mouse_pressed() see to that.
  level0a::set_flag(0, level0a::flag(0) + 1);
  sfx_audio_play(kBandSound, 1);
}

// ---------------------------------------------------------------- the word

void obj_room1_render1_p3::create() { use_sprite(*this, "spr_room1_render1_p3"); }

void obj_room1_render1_p3::mouse_released() {
  if (!tap_allowed(false)) return;
  create_asker(kInscriptionRemark);
  sfx_audio_play(kDialogSound, 1);
  // Moves the tutorial from 8 to 9 only. A repeated tap shows the remark again but leaves the step
  // alone.
  if (obj_teaching1* t = teaching())
    if (t->tp_index == kInscriptionStep) t->tp_index = kInscriptionStep + 1;
}

// ---------------------------------------------------------------- the door

void obj_room1_render1_p4::create() { use_sprite(*this, "spr_room1_render1_p4"); }

void obj_room1_render1_p4::mouse_released() {
  ctr* c = CTR_or_null();
  if (!c || c->teaching3 != kBloodyDoorStage || !tap_allowed(false)) return;
  create_asker(kBloodyDoorRemark);
}

}  // namespace ond
