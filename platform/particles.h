#pragma once
// Particle effects. A type says how a particle looks, moves and ages; an
// emitter sprays particles of a type over a region of its system; a system
// holds the living particles, steps them and draws them.
//
// Every handle is an int. A destroyed or unknown handle is ignored by every
// call (getters give 0 / false), so an owner may clean up twice safely.
// Angles are degrees, 0 = right, 90 = up, counter-clockwise on screen.
// Lengths are room pixels, times are frames (one update = one frame).
// All randomness comes from ond::sys, so a fixed seed replays a run.
#include <cstdint>
#include <vector>

namespace ond::particles {

// Built-in looks of a particle (drawn with primitives, 64 px across at size 1).
enum class Shape {
  pixel, disk, square, line, star, circle, ring, sphere, flare, spark, explosion, cloud,
  smoke, snow
};
// Emitter regions and how particles are spread over them.
enum class Shape2 { rectangle, ellipse, diamond, line };
enum class Distribution { linear, gaussian, invgaussian };

// ---------------------------------------------------------------- systems
// A new system updates and draws itself automatically (see update_all and
// draw_all) until told otherwise.
int system_create(int depth = 0);
void system_destroy(int sys);
bool system_exists(int sys);
void system_clear(int sys);  // removes all particles, keeps emitters
// Offsets where the whole system is drawn (particles keep their own coords).
void system_position(int sys, double x, double y);
void system_depth(int sys, int depth);
int system_get_depth(int sys);
void system_automatic_update(int sys, bool on);
void system_automatic_draw(int sys, bool on);
void system_update(int sys);  // one frame
// Draws the system's particles in room coordinates through ond::gfx.
void system_draw(int sys);
int particle_count(int sys);

// Steps every system with automatic update once; call once per frame.
void update_all();
// Systems with automatic draw, back to front (highest depth first), for a
// caller that interleaves them with instances.
std::vector<int> automatic_draw_order();
// Draws every automatic system in that order.
void draw_all();
// Frees every system, type and emitter (room change, restart).
void destroy_all();

// What a living particle looks like now (tests and debugging); x, y are in
// the system's own coordinates.
struct ParticleState {
  double x = 0, y = 0;
  double speed = 0, direction = 0;  // px per frame, degrees
  double angle = 0, size = 0;
  uint32_t colour = 0xFFFFFF;
  double alpha = 1;
  int age = 0, life = 0;
};
std::vector<ParticleState> particles_of(int sys);

// ---------------------------------------------------------------- types
// Defaults: pixel shape, size 1, white, opaque, life 100, still, no gravity.
int type_create();
void type_destroy(int t);  // particles already made finish their life
bool type_exists(int t);
void type_shape(int t, Shape s);
// Uses a sprite instead of the shape. animate: step through its frames
// (stretch: once over the particle's life, else one frame per step);
// random: start on a random frame.
void type_sprite(int t, int spr, bool animate, bool stretch, bool random);
void type_size(int t, double min, double max, double incr, double wiggle);
void type_scale(int t, double xscale, double yscale);
// relative: the angle follows the direction of motion.
void type_orientation(int t, double min, double max, double incr, double wiggle, bool relative);
// Colour over the particle's life (0xRRGGBB).
void type_colour1(int t, uint32_t c);
void type_colour2(int t, uint32_t c1, uint32_t c2);
void type_colour3(int t, uint32_t c1, uint32_t c2, uint32_t c3);
// A fixed colour per particle, picked at random between the two.
void type_colour_mix(int t, uint32_t c1, uint32_t c2);
void type_alpha1(int t, double a);
void type_alpha2(int t, double a1, double a2);
void type_alpha3(int t, double a1, double a2, double a3);
void type_blend(int t, bool additive);
void type_life(int t, int min, int max);  // frames
// Speed in px per frame; incr is added every frame, wiggle swings around it.
void type_speed(int t, double min, double max, double incr, double wiggle);
void type_direction(int t, double min, double max, double incr, double wiggle);
// Added to the velocity every frame (px per frame per frame).
void type_gravity(int t, double amount, double direction);
// Every living particle makes `number` particles of `child` each frame (on
// its death for type_death); number < 0 gives one with chance 1/|number|.
void type_step(int t, int number, int child);
void type_death(int t, int number, int child);

// ---------------------------------------------------------------- emitters
int emitter_create(int sys);
void emitter_destroy(int sys, int em);  // the particles it made live on
bool emitter_exists(int sys, int em);
void emitter_region(int sys, int em, double xmin, double xmax, double ymin, double ymax,
                    Shape2 shape, Distribution dist);
// Makes `number` particles at once (number < 0: one with chance 1/|number|).
void emitter_burst(int sys, int em, int type, int number);
// Makes `number` particles every update of the system (0 stops it).
void emitter_stream(int sys, int em, int type, int number);
// Makes particles at a point.
void particle_create(int sys, double x, double y, int type, int number);

}  // namespace ond::particles
