#pragma once
// Level 3 is one room of 28 planes, each a layer "Plane_NN"; one is shown at
// a time. Walk regions lead between them through a short fade to black.
#include <map>
#include <string>

#include "core/ctr.h"
#include "platform/engine.h"

namespace ond {

// Level-3 flag of group 4 (0 when out of range).
double l3(const ctr& c, int slot);
// The scene input test of level 3: also closed while a film is drawn.
bool l3_input(const Instance& self);
void l3_set(ctr& c, int slot, double value);

// A screen opened over a plane (the dial, the ring lock, the lock pick)
// names, under its kind, what its first frame draws; the spot that opens it
// asks for that to be decoded ahead while its plane shows, so it opens
// without decoding on the spot.
using ScreenAhead = void (*)();
std::map<std::string, ScreenAhead>& screens_ahead();
// Asked every ten frames at most (the picture budget may free what is not
// drawn, and a screen may make its text a line a call).
void screen_ahead(const std::string& kind);

// The background picture of the shown plane.
class obj_render : public Instance {
 public:
  obj_render();
  void end_step() override;
  void draw() override;
  void room_end() override;
  void cleanup() override;
  // Drops the picture; the shown plane's is loaded at the end of the frame.
  void render_update();

  int location_image = -1;
};

// A tap region of one plane leading to another, marked by a bobbing arrow.
class obj_walk_region : public Instance {
 public:
  obj_walk_region();
  void create() override;
  void step() override;
  void draw() override;

  // The gate test of a tap on a closed region; may change goto_layer.
  int throw_pass_condition();
  void change_current_layer();

  int goto_layer = 1;
  int current_layer = -1;
  int condition_passed = 0;
  double timer = 0;
  double alpha = 0;
};

// The fade between two planes; taps wait while one exists.
class obj_travel_effect : public Instance {
 public:
  obj_travel_effect();
  void create() override;
  void step() override;
  void draw() override;

  int goto_layer = 0;
  double alpha = 0;
  int death = 0;
};

}  // namespace ond
