/*
 * Changes rooms behind a black fade, sets the view at the end of each frame, runs the brightness
 * pass, and lets sounds and taps through only when the controller's switches allow it. A fade is
 * one persistent object, so it lives through the room change it makes at full black and then
 * clears. The controller is looked up at each use and may be absent: the camera and the brightness
 * then take neutral values, while new sounds and taps are refused.
 */
#include "core/travel.h"

#include <algorithm>
#include <cmath>

#include "core/ctr.h"
#include "platform/draw.h"
#include "platform/sound.h"
#include "platform/system.h"

namespace ond {

OND_OBJECT(obj_smoothTravel, "");
OND_OBJECT(camera, "");
OND_OBJECT(obj_shaderStart, "");
OND_OBJECT(obj_shaderEnd, "");

// ---------------------------------------------------------------- fade

void room_travel(int n) {
  Engine& e = engine();
  if (e.exists<obj_smoothTravel>()) return;
  // Asked for before the fade begins, so the ten darkening frames are there for it to use.
  e.room_ahead(n);
  e.instance_create(0, 0, -10000, "obj_smoothTravel", {{"travel_room", n}});
}

// The list is built on the first call, so a hook can be added even while other static objects are
// still being set up.
std::vector<FadeHook>& fade_hooks() {
  static std::vector<FadeHook> hooks;
  return hooks;
}

obj_smoothTravel::obj_smoothTravel() {
  persistent = true;
  depth = -10000;
  expose("alpha", &alpha);
  expose("type", &type);
  expose("travel_room", &travel_room);
}

void obj_smoothTravel::step() {
  // Counted in whole frames: ten to black, the change, ten back.
  if (type == 0) {
    ++steps;
    alpha = std::min(1.0, steps / 10.0);
    Engine& e = engine();
    if (const RoomDef* def = e.room_def(travel_room))
      for (FadeHook hook : fade_hooks()) hook(e, def->name, steps);
    // The hooks have had frame 10 before the room changes. The count restarts, so the way back
    // gives 0.9 after its first frame and 0 after its tenth, when the object destroys itself.
    if (steps >= 10) {
      type = 1;
      steps = 0;
      engine().room_goto(travel_room);
    }
    return;
  }
  ++steps;
  alpha = std::max(0.0, 1.0 - steps / 10.0);
  if (steps >= 10) engine().instance_destroy(this);
}

void obj_smoothTravel::draw_gui() {
  gfx::draw_rectangle_colour(0, 0, engine().display_width(), engine().display_height(),
                             gfx::c_black, alpha, false);
}

// At full black (its alpha rounds to opaque) the room under it is not seen.
bool obj_smoothTravel::hides_view() const { return alpha >= 254.5 / 255; }

// ---------------------------------------------------------------- camera

camera::camera() {
  expose("zoom", &zoom);
  expose("zoom2", &zoom2);
  expose("shaking", &shaking);
  expose("shake_x", &shake_x);
  expose("shake_y", &shake_y);
}

void camera::end_step() {
  Engine& e = engine();
  ctr* c = CTR_or_null();
  double cf = c ? c->c : 1;
  // The margin absorbs rounding: 1 less ten steps of 0.1 leaves a tiny remainder above 0, which
  // would otherwise shake for one frame more.
  if (shaking > 1e-9) {
    shaking -= 0.1 * cf;
    shake_x = sys::random_range(-4, 4);
    shake_y = sys::random_range(-4, 4);
  } else {
    shaking = 0;
    shake_x = shake_y = 0;
  }
  ViewDef& v = e.view();
  const RoomDef* rd = e.current_room();
  double port_h = rd ? rd->view.port_h : e.room_height();
  double port_w = rd ? rd->view.port_w : e.room_width();
  if (c && c->platform == "mobile") {
    double aspect = double(sys::display_width()) / sys::display_height();
    port_w = 768 * aspect;
    port_h = 768;
    double z = aspect < 2.1 - 1e-9 ? zoom : zoom2;
    v.w = std::floor(port_w / z);
    v.h = std::floor(port_h / z);
    // The view keeps the room's scale on the design screen: the shown part
    // of the room is what a phone of that shape would show.
    double k = e.room_height() / port_h;
    // With aspect 2 and zoom 1 the view is 1536 by 768; a room 1536 high gives k = 2, so 3072 by
    // 1536 is shown.
    v.w *= k;
    v.h *= k;
  } else {
    v.w = std::floor(port_w / zoom);
    v.h = std::floor(port_h / zoom);
  }
  v.x = e.room_width() / 2.0 - v.w / 2 + shake_x;
  v.y = e.room_height() / 2.0 - v.h / 2 + shake_y;
}

// ---------------------------------------------------------------- brightness

obj_shaderStart::obj_shaderStart() {
  depth = 1000;
  expose("pos", &pos);
}

void obj_shaderStart::step() {
  depth = 1000;
  ctr* c = CTR_or_null();
  double b = c ? c->brightness : 1;
  // Brightness 1 is neutral and gives 0; 1.5 gives 0.15.
  pos = std::clamp((b - 1) * 0.3, -1.0, 1.0);
}

void obj_shaderStart::draw() {
  bool dragging = false;
  // A dragged item is drawn over everything, so the brightness pass waits.
  for (Instance* ghost : engine().instances_of("obj_preMouseDraw"))
    dragging = dragging || ghost->get_field("click") != 0;
  if (dragging) {
    gfx::brightness_end();
    return;
  }
  gfx::brightness_begin(pos);
}

obj_shaderEnd::obj_shaderEnd() { depth = -10000; }

void obj_shaderEnd::draw() { gfx::brightness_end(); }

// ---------------------------------------------------------------- sound

void sfx_audio_play(int snd, double v) {
  ctr* c = CTR_or_null();
  if (!c || c->sfx_play != 1) return;
  audio::play(snd, 0, false, c->sfx_volume * v);
}

void sfx_audio_playLoop(int snd, double v) {
  ctr* c = CTR_or_null();
  if (!c || c->sfx_play != 1) return;
  audio::play(snd, 0, true, c->sfx_volume * v);
}

void sfx_audio_setVolume(int snd, double v) {
  ctr* c = CTR_or_null();
  if (!c || c->sfx_play != 1) return;
  audio::set_gain(snd, c->sfx_volume * v);
}

// Music voices are passed over and play on.
void sfx_silence_all() {
  for (const audio::VoiceInfo& v : audio::playing())
    if (!audio::is_music(v.sound)) audio::stop_voice(v.voice);
}

// ---------------------------------------------------------------- input

bool input_approved(const Instance& self) {
  // A tap counts in the frame the mouse is released over the visible object, while both controller
  // marks are 0 and no obj_travel_effect exists.
  Engine& e = engine();
  ctr* c = CTR_or_null();
  if (!c || c->clickable_layer != 0 || c->mouseOnUI != 0) return false;
  if (!self.visible || !e.mouse_released()) return false;
  if (!self.point_inside(e.mouse_x(), e.mouse_y())) return false;
  return !e.instance_exists("obj_travel_effect");
}

}  // namespace ond
