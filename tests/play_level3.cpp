#include "tests/play_level3.h"

#include <string>

#include "core/ctr.h"
#include "scenes/level3/story.h"
#include "scenes/level3/travel_effect.h"

namespace ondplay {

using namespace ond;

namespace {
constexpr const char* kRoom = "rm_ch1_location4";
}

void enter_level3(Game& g, int plane) {
  ctr& c = CTR();
  c.currentLevel = 3;
  c.current_plane = plane;
  c.Show_PP = 1;
  g.e().room_goto(kRoom);
  g.frames(3);
  need(g, g.room() == kRoom, "the room of level 3");
  c.clickable_layer = 0;
}

int shown_plane() { return CTR().current_plane; }

void walk_plane(Game& g, int to) {
  const int from = shown_plane();
  obj_walk_region* r = nullptr;
  g.e().with<obj_walk_region>([&](obj_walk_region& w) {
    if (!r && w.current_layer == from && w.goto_layer == to) r = &w;
  });
  if (!r) stuck(g, "no way from plane " + std::to_string(from) + " to " + std::to_string(to));
  g.tap(r->x, r->y);
  g.run_until([&] { return !g.e().exists<obj_travel_effect>(); }, 90);
  g.frames(1);
  need(g, shown_plane() == to, "the walk from plane " + std::to_string(from) + " to " +
                                   std::to_string(to));
}

void walk_planes(Game& g, std::initializer_list<int> route) {
  for (int p : route) walk_plane(g, p);
}

void tap_trigger(Game& g, int k) {
  obj_level_triggers* t = nullptr;
  g.e().with<obj_level_triggers>([&](obj_level_triggers& x) {
    if (x.current_layer == shown_plane() && x.trigger_index == k) t = &x;
  });
  if (!t) stuck(g, "no tap spot " + std::to_string(k) + " on plane " + std::to_string(shown_plane()));
  g.tap(t->x, t->y);
  g.frames(1);
}

}  // namespace ondplay
