/*
 * Plays the story scenes of level 2 and handles the things the player taps there. Timed openings
 * and the interlude count a clock and travel at set marks, with action keeping each mark to one
 * firing. Hotspots pass a tap through accepts to act, which looks at the eye mode, the item in
 * hand and the flags. Those flags link the objects and the countdown object: burning and binding
 * the wound leads to the interlude, which in turn allows the lift door to be forced. Overlays and
 * markers only read this state.
 */
#include "scenes/level2/story.h"

#include <cmath>
#include <filesystem>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/log.h"
#include "scenes/back.h"
#include "scenes/effects/effects.h"
#include "ui/items.h"

namespace ond {

OND_OBJECT(obj_start_room3, "");
OND_OBJECT(obj_start_room3_2, "");
OND_OBJECT(obj_start_room3_3, "");
OND_OBJECT(obj_room3_INSTtrigger1, "");
OND_OBJECT(obj_room3_INSTtrigger2, "");
OND_OBJECT(obj_room3_INSTtrigger3, "");
OND_OBJECT(obj_room3_PRESStrigger1, "");
OND_OBJECT(obj_room3_PRESStrigger2, "");
OND_OBJECT(obj_room3_PRESStrigger3, "");
OND_OBJECT(obj_room3_PRESStrigger4, "");
OND_OBJECT(obj_room3_renderAnimation1, "");
OND_OBJECT(obj_room3_helpPoint, "");
OND_OBJECT(obj_room3_renderVisibleOnly1, "");
OND_OBJECT(obj_room3_renderVisibleOnly2, "");
OND_OBJECT(obj_room3_renderVisibleOnly3, "");

namespace level2 {

double flag(int i) { return condition_flag(2, i); }

void set_flag(int i, double v) { set_condition_flag(2, i, v); }

bool eye_on() {
  const ctr* c = CTR_or_null();
  return c && c->open_eyes == 1;
}

}  // namespace level2

using namespace level2;

namespace {

// Sounds.
constexpr int kOpeningSound = 13, kSecondOpeningSound = 30, kBurnSound = 71, kBindSound = 33,
              kShortCircuitSound = 62, kIgnitionSound = 26;
// The heated rebar's and the rebar's inventory pictures.
constexpr int kHeatedRebarSprite = 226, kRebarSprite = 299;
// Rooms.
constexpr int kBeyondDoor = 7, kPipesRoom = 1, kLockRoom = 11, kSecondOpeningRoom = 10;

// Timers count tenths per frame; a small margin keeps float steps on time.
bool reached(double timer, double mark) { return timer >= mark - 1e-6; }

double t_ms() { return engine().current_time_ms(); }

int layer_now() {
  const ctr* c = CTR_or_null();
  // With no controller the result is -1, which never equals the 0 that callers test for, so taps
  // are refused.
  return c ? c->clickable_layer : -1;
}

// Drops the quick cell's link and the selection, leaving the item where it is.
void release_hand() {
  ctr& c = CTR();
  const int q = c.choosed_follow_cell;
  // Only 0 to 3 index the quick cell arrays; a selection outside that range is simply cleared
  // below.
  if (q >= 0 && q < 4) {
    c.cell_follow_index[q] = -1;
    c.cell_follow_type[q] = -1;
  }
  c.choosed_follow_cell = -1;
}

}  // namespace

// ---------------------------------------------------------------- hotspots

bool level2_spot::accepts() const { return layer_now() == 0; }

// Subclasses change accepts to alter when a tap counts and act to alter what it does, so the check
// stays in one place.
void level2_spot::mouse_released() {
  if (accepts()) act();
}

// ---------------------------------------------------------------- openings

obj_start_room3::obj_start_room3() {
  expose("timer", &timer);
  expose("action", &action);
}

void obj_start_room3::create() {
  timer = 0;
  action = 0;
  sfx_audio_play(kOpeningSound, 0.3);
  CTR().eye_activate = 1;
}

void obj_start_room3::step() {
  ctr& c = CTR();
  // The clock holds while another layer owns input. With c.c at 1 the remark comes after 250
  // steps, and the travel 150 counted steps after that.
  if (c.clickable_layer == 0) timer += 0.1 * c.c;
  engine().with<obj_back>([](obj_back& b) { b.sp_y = 3 * std::sin(t_ms() / 300); });
  if (action == 0 && reached(timer, 25)) {
    action = 1;
    create_asker(101);
  }
  if (action == 1 && reached(timer, 40)) {
    action = 2;
    room_travel(kSecondOpeningRoom);
  }
}

obj_start_room3_2::obj_start_room3_2() {
  expose("timer", &timer);
  expose("action", &action);
}

void obj_start_room3_2::create() {
  timer = 0;
  action = 0;
  sfx_audio_play(kSecondOpeningSound, 1);
  const std::string file = "rooms/Room1_3/blur_render0_1.png";
  std::error_code ec;
  // The overload with an error code returns false on a failed lookup instead of throwing, so the
  // scene still runs, only without the picture.
  if (std::filesystem::exists(gfx::asset_dir() + "/" + file, ec))
    picture_ = gfx::sprite_add(file, 1, 800, 450);
  else
    log_once("blur_render0_1", "the throbbing view " + file + " is missing");
}

void obj_start_room3_2::step() {
  ctr& c = CTR();
  if (c.clickable_layer == 0) timer += 0.1 * c.c;
  if (action == 0 && reached(timer, 20)) {
    action = 1;
    create_asker(102);
  }
  if (action == 1 && reached(timer, 21)) {
    // Set before the travel is asked for, so a later step in this room cannot ask again.
    action = 2;
    room_travel(room::kLevel2First);
    set_flag(2, 1);
    // This flag turns on the heartbeat in the countdown object; the interlude clears it.
    set_flag(15, 1);
  }
}

void obj_start_room3_2::draw() {
  if (picture_ < 0) return;
  // Fades between 0 and 1, one full cycle in about 3.1 seconds.
  const double a = 0.5 + 0.5 * std::sin(t_ms() / 500);
  gfx::draw_sprite_ext(picture_, 0, engine().room_width() / 2.0, engine().room_height() / 2.0,
                       image_xscale, image_yscale, 0, gfx::c_white, a);
}

// The picture was loaded by this object, so it is freed as soon as the room ends.
void obj_start_room3_2::room_end() { cleanup(); }

void obj_start_room3_2::cleanup() {
  if (picture_ >= 0) gfx::sprite_delete(picture_);
  // Both room_end and cleanup may come here; -1 keeps the sprite from being deleted twice.
  picture_ = -1;
}

// ---------------------------------------------------------------- interlude

obj_start_room3_3::obj_start_room3_3() {
  expose("timer", &timer);
  expose("action", &action);
}

void obj_start_room3_3::step() {
  ctr& c = CTR();
  // Forced to 0 every step, so a layer left open elsewhere cannot block input, and the clock below
  // runs without a layer test.
  c.clickable_layer = 0;
  timer += 0.1 * c.c;
  if (action == 0 && reached(timer, 30)) {
    action = 1;
    set_flag(15, 0);
    room_travel(room::kLevel2First);
    // The countdown object answers this 1 with remark 104 back in the level's first room and
    // raises it to 2, the value the lift door waits for.
    set_flag(4, 1);
  }
}

void obj_start_room3_3::draw() {
  gfx::draw_rectangle_colour(0, 0, engine().room_width(), engine().room_height(), gfx::c_black,
                             1, false);
}

// ---------------------------------------------------------------- wound

void obj_room3_INSTtrigger2::act() {
  // Burning takes flag 2 from 2 to 3 and binding takes flag 3 from 0 to 1, in either order. When
  // both are done, the countdown object's step starts the interlude. A held item that does not fit
  // the present state gets no remark.
  if (eye_on()) {
    create_asker(115);
    return;
  }
  if (item_used(kHeatedRebar) && flag(2) == 2) {
    item_used_delete();
    // The hot rebar comes back as a plain one, which is needed later for the lift door.
    item_add_woeffect(kRebar, inv_row_small, kRebarSprite, hipe_small);
    set_flag(2, 3);
    sfx_audio_play(kBurnSound, 1);
    // The remark is for the first half of the treatment only. If the wound is already bound, the
    // interlude follows and no remark should cover it.
    if (flag(3) == 0) create_asker(131);
    game_ini_save();
  } else if (item_used(kBrokenWire) && flag(3) == 0) {
    item_used_delete();
    set_flag(3, 1);
    sfx_audio_play(kBindSound, 1);
    if (flag(2) < 3) create_asker(130);
    game_ini_save();
  } else if (!item_used(kHeatedRebar) && !item_used(kBrokenWire) && flag(4) == 0) {
    create_asker(108);
  }
}

// ---------------------------------------------------------------- live wire

void obj_room3_INSTtrigger1::mouse_released() {
  // The hint comes whatever is open; the dialog boxes stack safely.
  if (eye_on()) {
    create_asker(flag(4) == 0 ? 116 : 120);
    return;
  }
  // Outside the eye mode the usual layer test applies before act runs.
  level2_spot::mouse_released();
}

void obj_room3_INSTtrigger1::act() {
  if (item_used(kRebar)) {
    // The rebar can be heated only while flag 2 is 2, the same state in which the wound accepts
    // it. Otherwise the tap does nothing and the rebar stays in hand.
    if (flag(2) != 2) return;
    // Removed before the heated one is added, so its place is free for it.
    item_used_delete();
    item_add(kHeatedRebar, inv_row_small, kHeatedRebarSprite, hipe_small);
    sfx_audio_play(kShortCircuitSound, 1);
    engine().with<obj_electrofake_create2>([](obj_electrofake_create2& s) {
      s.timer = 35;
      // The effect may fail to be created, so its settings are applied only when there is one.
      if (auto* f = engine().create<obj_effect_2>(s.x, s.y, -50)) {
        f->blend = 0.85;
        f->bleed = 0.2;
      }
    });
  } else if (item_used(kSoakedTorch)) {
    item_used_delete();
    sfx_audio_play(kIgnitionSound, 1);
    // This flag opens the way to the pipes room in obj_room3_PRESStrigger2. Only the soaked torch
    // lights; the other torches get a remark and are kept.
    set_flag(10, 1);
    create_asker(111);
    game_ini_save();
  } else if (item_used(kDryTorch)) {
    create_asker(127);
  } else if (item_used(kRagTorch)) {
    create_asker(128);
  } else if (item_used(kLooseRagTorch)) {
    create_asker(134);
  } else {
    create_asker(106);
  }
}

// ---------------------------------------------------------------- lift door

bool obj_room3_INSTtrigger3::accepts() const {
  const ctr* c = CTR_or_null();
  // Stricter than the base test: a tap that lands on the interface must not also work the door
  // behind it.
  return c && c->clickable_layer == 0 && c->mouseOnUI == 0;
}

void obj_room3_INSTtrigger3::act() {
  const bool rebar = item_used(kRebar), knife = item_used(kKnifeItem);
  // Forcing needs flag 4 above 1, so the interlude and its remark must have passed, and flag 5
  // still 0. Before that, a rebar or knife in hand falls through to the ordinary remarks below.
  if ((rebar || knife) && flag(4) > 1 && flag(5) == 0) {
    if (rebar && flag(8) == 0) {
      engine().instance_create(x, y, 0, "obj_minigame_opendoor");
      // The rebar is only deselected and stays in the inventory, while the knife below is used up
      // for good.
      release_hand();
    } else if (knife) {
      item_used_delete();
      create_asker(129);
    }
    return;
  }
  if (flag(5) != 1) {
    if (eye_on())
      create_asker(flag(4) == 0 ? 118 : 119);
    else
      create_asker(107);
  }
  // Tested apart from the remark above, since flags 5 and 8 are separate.
  if (flag(8) == 1) room_travel(kBeyondDoor);
}

obj_room3_renderAnimation1::obj_room3_renderAnimation1() {
  expose("checked", &checked);
  expose("opened", &opened);
  expose("time_open", &time_open);
}

void obj_room3_renderAnimation1::create() {
  depth = -5;
  // Zero makes the first begin_step read the saved state.
  checked = 0;
  opened = 0;
  time_open = 0;
  sprite_index = gfx::sprite_find("spr_room3_lift_door");
  image_speed = 0;
  image_index = 0;
}

int obj_room3_renderAnimation1::last_frame() const {
  // Without a sprite the answer is 0, which keeps image_index valid.
  if (sprite_index < 0 || !gfx::sprite_exists(sprite_index)) return 0;
  return std::max(0, gfx::sprite_info(sprite_index).frames - 1);
}

// State 2 plays the opening and 3 is open. When the film ends, 3 is saved, then opened counts a
// short pause and travels on.
void obj_room3_renderAnimation1::begin_step() {
  depth = -5;
  const std::string room = engine().room_name();
  if (checked == 0) {
    checked = room_save_read(room, object_name(), 1);
    // A forced door on file stands open, even when the game closed while its
    // leaves were still moving.
    if (flag(5) == 1 && checked < 3) checked = 3;
  }
  const int last = last_frame();
  if (checked == 2) {
    // Half a frame a step with the factor at 1: a strip of 20 frames has last 19 and takes 38
    // steps. Overshoot is clamped below.
    image_index += 0.5 * CTR().c;
    if (image_index >= last) {
      image_index = last;
      checked = 3;
      room_save_write(room, object_name(), 3);
      // Set only when the film ends here. A door read as open from the file leaves opened at 0, so
      // entering the room does not send the player onward.
      opened = 1;
    }
  }
  if (opened == 1) {
    time_open += 0.1 * CTR().c;
    // At 0.1 a step this is 50 steps with the door open; opened then becomes 2 and the travel is
    // not repeated.
    if (reached(time_open, 5)) {
      opened = 2;
      room_travel(kBeyondDoor);
      CTR().clickable_layer = 0;
    }
  }
  if (checked >= 3) image_index = last;
}

void obj_room3_renderAnimation1::draw() {
  if (sprite_index < 0) return;
  gfx::draw_sprite_ext(sprite_index, static_cast<int>(image_index), x, y, 1, 1, 0, gfx::c_white,
                       1);
}

// ---------------------------------------------------------------- remarks

void obj_room3_PRESStrigger1::act() { create_asker(eye_on() ? 117 : 109); }

void obj_room3_PRESStrigger4::act() { create_asker(eye_on() ? 124 : 126); }

// In the eye mode a tap only gives the hint, even when the way is open. Otherwise the torch must
// have been lit first, which sets flag 10.
void obj_room3_PRESStrigger2::act() {
  if (eye_on())
    create_asker(121);
  else if (flag(10) == 0)
    create_asker(112);
  else
    room_travel(kPipesRoom);
}

// ---------------------------------------------------------------- sewer lock

obj_room3_PRESStrigger3::obj_room3_PRESStrigger3() { expose("help", &help); }

void obj_room3_PRESStrigger3::create() {
  level2_spot::create();
  help = 0;
}

void obj_room3_PRESStrigger3::want_offer() {
  // No offer is made without a free small cell or once flag 12 is set. Help can return from 2 to
  // 1, so a later tap may bring the offer again.
  if (flag(12) == 0 && item_row_has_room(inv_row_small)) help = 1;
}

void obj_room3_PRESStrigger3::act() {
  if (!eye_on()) {
    if (item_used(kPicklock)) {
      // The picklock is not removed here, so the player can come back and try again.
      room_travel(kLockRoom);
      return;
    }
    create_asker(113);
    want_offer();
  } else if (flag(12) == 0) {
    create_asker(123);
    want_offer();
  } else {
    create_asker(122);
  }
}

void obj_room3_PRESStrigger3::step() {
  // The offer waits until the remark opened by the same tap has closed and the layer is 0 again,
  // so the two do not overlap.
  if (help == 1 && layer_now() == 0) {
    help = 2;
    create_asker_kind(ask_video_picklock);
  }
}

// ---------------------------------------------------------------- marker

obj_room3_helpPoint::obj_room3_helpPoint() { expose("alpha", &alpha); }

void obj_room3_helpPoint::create() {
  depth = -10;
  alpha = 0;
  sprite_index = gfx::sprite_find("spr_room1_helpPoint");
}

void obj_room3_helpPoint::step() {
  const double k = CTR().c;
  // Eases toward 1 or 0 by a tenth of the gap when k is 1: 0, 0.1, 0.19. Leaving the eye mode
  // fades the marker out the same way.
  alpha += ((eye_on() ? 1.0 : 0.0) - alpha) * 0.1 * k;
  image_xscale = image_yscale = 0.6 + 0.03 * std::sin(t_ms() / 400);
}

void obj_room3_helpPoint::draw() {
  // The fade never quite reaches 0, so nearly invisible values are skipped.
  if (alpha <= 0.003 || sprite_index < 0) return;
  gfx::draw_sprite_ext(sprite_index, 0, x, y, image_xscale, image_yscale, 0, gfx::c_white, alpha);
}

// ---------------------------------------------------------------- overlays

void obj_room3_renderVisibleOnly1::create() {
  depth = -3;
  sprite_index = gfx::sprite_find("spr_room3_bound_wound");
  // Run once here so that a wound not yet bound does not show its binding before the first step.
  step();
}

void obj_room3_renderVisibleOnly1::step() { visible = flag(3) >= 1; }

void obj_room3_renderVisibleOnly2::create() {
  depth = -3;
  sprite_index = gfx::sprite_find("spr_room3_lock_closed");
  step();
}

// The opposite sense to the bound wound: this picture shows from the start and goes away once flag
// 11 leaves 0.
void obj_room3_renderVisibleOnly2::step() { visible = flag(11) == 0; }

// No flag is consulted here, unlike in the two overlays above.
void obj_room3_renderVisibleOnly3::create() {
  depth = -3;
  sprite_index = gfx::sprite_find("spr_room3_cable_ends");
}

}  // namespace ond
