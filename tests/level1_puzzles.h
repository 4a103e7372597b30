#pragma once
// Shared by the tests of level 1's puzzles: a boot without drawing, a jump
// into a room ready for taps, and the box test of the tap areas.
#include <cmath>
#include <string>

#include "core/ctr.h"
#include "platform/physics.h"
#include "puzzles/rope_magnet/rope_magnet.h"
#include "puzzles/sudoku/sudoku.h"
#include "tests/harness.h"

namespace ondtest::level1 {

inline Boot quick() {
  Boot b;
  b.draw = false;
  return b;
}

// Straight into a room, past its fade, with input at the scene.
inline void go(Game& g, const std::string& room) {
  ond::CTR().Show_PP = 3;
  rooms::go(g, room);
  g.settle();
  ond::CTR().clickable_layer = 0;
}

inline bool overlap(const ond::Instance::Box& a, const ond::Instance::Box& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// With the sudoku's close-up (or pop-up) open: taps each tested cell until it
// holds its digit, as a player who worked the sheet out would.
template <class Cell = ond::obj_room2_render3_p2>
void type_sudoku_answer(Game& g) {
  for (const auto& [k, digit] : ond::sudoku_sheet().answer) {
    Cell* cell = nullptr;
    g.e().with<Cell>([&](Cell& c) {
      if (c.type == k) cell = &c;
    });
    if (!cell) return;
    const int taps = (digit - ond::CTR().sudoku_num[k] + 7) % 7;
    for (int n = 0; n < taps; ++n) g.tap(cell->x, cell->y);
  }
  g.frames(2);
}

// Steers the rope game as a player does: holds on the side the magnet should
// go while it heads away from the key, lets go once it is on its way. True
// once the key is touched before any wall.
inline bool steer_rope_onto_key(Game& g, int max_frames = 3000) {
  namespace ph = ond::physics;
  int held = 0;  // -1 left, +1 right, 0 up
  auto up = [&] {
    if (held) g.e().pointer_up(held > 0 ? 1300 : 300, 450);
  };
  for (int f = 0; f < max_frames; ++f) {
    auto* k = g.e().find<ond::obj_ropemagnitgame_controller>();
    auto* m = g.e().find<ond::obj_magnit>();
    auto* key = g.e().find<ond::obj_key>();
    if (!k || !m || !key) {
      up();
      return false;
    }
    if (k->kach_force == 0) {
      up();
      g.frames(1);
      return k->get_key > 0;
    }
    const double ahead = m->x + ph::body_get_linear_velocity(m->body).x * 0.5 - key->x;
    const int want = ahead < -10 ? 1 : ahead > 10 ? -1 : 0;
    if (want != held) {
      up();
      if (held && want) g.frames(1);
      if (want) g.e().pointer_down(want > 0 ? 1300 : 300, 450);
      held = want;
    }
    g.frames(1);
  }
  up();
  return false;
}

}  // namespace ondtest::level1
