#pragma once
// Level 3 played by taps: its planes, walked through their regions, and the
// tap spots on them.
#include <functional>
#include <initializer_list>

#include "tests/play.h"

namespace ond {
class o_code;
class o_lock;
}  // namespace ond

namespace ondplay {

// Straight into level 3 on a plane (no fade), input on the scene.
void enter_level3(Game& g, int plane = 1);
// The plane shown now.
int shown_plane();
// Taps the region of the shown plane that leads to `to` and waits for the
// walk to end; throws Stuck when it does not arrive.
void walk_plane(Game& g, int to);
// Taps the region to `to` and expects to arrive on `lands`.
void walk_plane_to(Game& g, int to, int lands);
// Walks the planes in turn.
void walk_planes(Game& g, std::initializer_list<int> route);
// Taps the tap spot `k` of the shown plane.
void tap_trigger(Game& g, int k);

// Holds the dial at the knob's rim and turns it, 3 degrees a frame (under
// one mark), `right` clockwise, until `until` holds or a full turn is done.
struct DialTurner {
  Game& g;
  ond::o_code& d;
  double angle = 90;  // the pointer's direction from the centre
  bool held = false;
  void hold();
  double at_x() const;
  double at_y() const;
  bool turn(bool right, const std::function<bool()>& until, double step = 3);
  void release();
};

// Drags ring r of the ring lock sideways by dx pointer pixels in small
// steps and lets it settle.
void drag_ring(Game& g, ond::o_lock& l, int r, double dx);

// Level 3 from its story page: steps `from` to 14 of the walkthrough; the
// last step ends on the main menu after the end screen. Returns the last
// step done.
int play_level3(Game& g, int from = 1, const std::function<bool(int)>& after_step = {});

}  // namespace ondplay
