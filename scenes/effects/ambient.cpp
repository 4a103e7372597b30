#include <algorithm>

#include "core/ctr.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/particles.h"
#include "platform/sound.h"
#include "scenes/effects/effects.h"

namespace ond {

OND_OBJECT(obj_fumex_smoke_ch1_16, "");
OND_OBJECT(obj_sound_smoke, "");
OND_OBJECT(obj_fumex_abs_smoke, "");

namespace pt = particles;

namespace {

constexpr int kHazeDivisor = 8;

bool fading() { return engine().exists<obj_smoothTravel>(); }

bool sounds_on() {
  ctr* c = CTR_or_null();
  return c && c->sfx_play == 1;
}

// The hiss loops until its owner stops it. Sound off silences it from the
// outside, so each owner starts it again once sounds are back on.
void keep_hiss(double gain) {
  if (!sounds_on() || audio::is_playing(kSndSteam)) return;
  sfx_audio_playLoop(kSndSteam, gain);
}

void stop_hiss() { audio::stop(kSndSteam); }

}  // namespace

bool level0_steam_off() {
  ctr* c = CTR_or_null();
  if (!c) return false;
  // Only the run's flag: a replayed level has its steam back, whatever an
  // earlier run solved.
  const auto& g = c->condition[0];
  return g.size() > 11 && g[11] != 0;
}

// ---------------------------------------------------------------- owner

AmbientEmitter::AmbientEmitter() {
  expose("system", &system);
  expose("ptype", &ptype);
  expose("emitter", &emitter);
  expose("emitters_made", &emitters_made);
}

void AmbientEmitter::ensure_system() {
  if (!pt::system_exists(system)) {
    system = pt::system_create(-1);
    // Stepped and drawn here, in the owner's own events.
    pt::system_automatic_update(system, false);
    pt::system_automatic_draw(system, false);
  }
  if (!pt::type_exists(ptype)) ptype = pt::type_create();
}

void AmbientEmitter::remove_emitter() {
  if (emitter >= 0) pt::emitter_destroy(system, emitter);
  emitter = -1;
}

void AmbientEmitter::start_emitter(bool first) {
  ensure_system();
  remove_emitter();
  emitter = pt::emitter_create(system);
  make(first);
  ++emitters_made;
}

void AmbientEmitter::step() {
  // No emitter while a room fade runs; living particles finish their life.
  if (fading() || !wanted()) {
    remove_emitter();
  } else if (!pt::emitter_exists(system, emitter)) {
    start_emitter(false);
  }
  pt::system_update(system);
}

void AmbientEmitter::draw() { pt::system_draw(system); }

void AmbientEmitter::room_end() { pt::system_clear(system); }

void AmbientEmitter::cleanup() {
  pt::system_destroy(system);
  pt::type_destroy(ptype);
  system = ptype = emitter = -1;
}

// ---------------------------------------------------------------- steam jet

bool obj_fumex_smoke_ch1_16::wanted() const { return !level0_steam_off(); }

void obj_fumex_smoke_ch1_16::create() {
  depth = -1;
  if (wanted()) start_emitter(true);
  if (wanted()) keep_hiss(0.5);
}

void obj_fumex_smoke_ch1_16::make(bool first) {
  int t = ptype;
  int spr = gfx::sprite_find("spr_effect_steam");
  if (spr >= 0)
    pt::type_sprite(t, spr, false, false, false);
  else
    pt::type_shape(t, pt::Shape::smoke);
  pt::type_size(t, 0.5, 1, 0, 0);
  pt::type_scale(t, 1, 1);
  pt::type_orientation(t, 0, 0, 0, 0, false);
  pt::type_colour3(t, gfx::rgb(187, 200, 185), gfx::rgb(99, 122, 117), gfx::rgb(0, 0, 0));
  pt::type_alpha3(t, 0.38, 0.2, 0.1);
  pt::type_blend(t, false);
  pt::type_life(t, 50, 80);
  pt::type_speed(t, 4, 5, 0, 0);
  // Slightly down to the right; the jet made later points a little higher.
  if (first)
    pt::type_direction(t, 320, 350, 0, 0);
  else
    pt::type_direction(t, 330, 360, 0, 0);
  pt::type_gravity(t, 0, 0);
  pt::emitter_region(system, emitter, x - 8, x + 8, y - 8, y + 8, pt::Shape2::rectangle,
                     pt::Distribution::linear);
  pt::emitter_stream(system, emitter, t, 1);
}

void obj_fumex_smoke_ch1_16::step() {
  AmbientEmitter::step();
  if (wanted())
    keep_hiss(0.5);
  else if (audio::is_playing(kSndSteam))
    stop_hiss();
}

void obj_fumex_smoke_ch1_16::room_end() {
  AmbientEmitter::room_end();
  stop_hiss();
}

void obj_fumex_smoke_ch1_16::cleanup() {
  AmbientEmitter::cleanup();
  stop_hiss();
}

// ---------------------------------------------------------------- distant hiss

obj_sound_smoke::obj_sound_smoke() = default;

void obj_sound_smoke::create() {
  if (!level0_steam_off()) keep_hiss(0.08);
}

void obj_sound_smoke::step() {
  if (!level0_steam_off())
    keep_hiss(0.08);
  else if (audio::is_playing(kSndSteam))
    stop_hiss();
}

void obj_sound_smoke::room_end() { stop_hiss(); }

void obj_sound_smoke::cleanup() { stop_hiss(); }

// ---------------------------------------------------------------- haze

void obj_fumex_abs_smoke::create() {
  depth = -5;
  start_emitter(true);
}

void obj_fumex_abs_smoke::draw() {
  // Wide, faint and soft: drawn small and scaled up once it looks the same,
  // at a fraction of the cost.
  const bool small = gfx::lowres_begin(kHazeDivisor);
  AmbientEmitter::draw();
  if (small) gfx::lowres_end();
}

void obj_fumex_abs_smoke::make(bool) {
  int t = ptype;
  int spr = gfx::sprite_find("spr_effect_haze");
  if (spr >= 0)
    pt::type_sprite(t, spr, false, false, false);
  else
    pt::type_shape(t, pt::Shape::explosion);
  pt::type_size(t, 1, 1, 0, 0);
  pt::type_scale(t, 10, 10);
  pt::type_orientation(t, 0, 0, 0, 0, false);
  pt::type_colour3(t, gfx::rgb(192, 192, 192), gfx::rgb(128, 128, 128), gfx::rgb(106, 106, 106));
  pt::type_alpha3(t, 0, 0.03, 0);
  pt::type_blend(t, false);
  pt::type_life(t, 70, 80);
  pt::type_speed(t, 1, 1, 0, 0);
  pt::type_direction(t, 52, 132, 0, 0);
  pt::type_gravity(t, 0, 0);
  pt::emitter_region(system, emitter, x - 1599, x + 1601, y - 800, y + 800,
                     pt::Shape2::rectangle, pt::Distribution::linear);
  pt::emitter_stream(system, emitter, t, 1);
}

}  // namespace ond
