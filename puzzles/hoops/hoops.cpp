/*
 * Plays a stacking puzzle on a small grid of hoop sizes and pays out its reward in another room.
 * Pegs pass their taps to the tower, which treats them in pairs: the first selects a peg's top
 * hoop, the second tries to move it. When the third peg holds the full stack, the tower sets a
 * condition to 2, saves and travels; the reward object shows itself at 2 and moves the condition
 * to 3 once taken. The counter just mirrors the height of the third peg.
 */
#include "puzzles/hoops/hoops.h"

#include <cmath>

#include "core/adverts.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "ui/items.h"

namespace ond {

OND_OBJECT(obj_room2_render8_p1, "");
OND_OBJECT(obj_room2_render8_p2, "");
OND_OBJECT(obj_room2_render8_p3, "");
OND_OBJECT(obj_room2_render8_p4, "");

namespace {

constexpr int kPegSound = 74;
constexpr int kSolvedSound = 72;
constexpr double kPegStep = 200, kLevelStep = 40;
constexpr double kHitSide = 100;  // spr_l0b_hit is 100 x 100, centred
constexpr double kPegHitW = 180, kPegHitH = 360;

// Null when the room has no tower, so callers test the result.
obj_room2_render8_p1* tower() { return engine().find<obj_room2_render8_p1>(); }

int hoop_sprite() { return gfx::sprite_find("spr_room2_render8_p1"); }

}  // namespace

// ---------------------------------------------------------------- tower

obj_room2_render8_p1::obj_room2_render8_p1() {
  expose("chunk", &chunk);
  expose("buffer_type", &buffer_type);
  expose("buffer_id", &buffer_id);
  expose("sound", &sound);
}

void obj_room2_render8_p1::create() {
  depth = -10;
  chunk = {};
  chunk[0] = {4, 3, 2, 1};
  buffer_type = buffer_id = -1;
  sound = 0;
  metric_puzzle_enter(puzzle_hoops_tower);
}

// Stops at the first empty level, which is right because stacks have no gaps: hoops leave from the
// top and land on the lowest free level.
int obj_room2_render8_p1::height(int p) const {
  int n = 0;
  while (n < 4 && chunk[p][n] != 0) ++n;
  return n;
}

void obj_room2_render8_p1::release_on(int p) {
  if (p < 0 || p > 2) return;
  sfx_audio_play(kPegSound, 1);
  // First tap. An empty peg can be selected too: buffer_type is then set while buffer_id stays -1.
  if (buffer_type < 0) {
    buffer_type = p;
    buffer_id = -1;
    for (int j = 3; j >= 0; --j)
      if (chunk[p][j] != 0) {
        buffer_id = j;
        break;
      }
    return;
  }
  // The selected peg was empty, so this tap only drops the selection; it does not select peg p.
  if (buffer_id < 0) {
    buffer_type = -1;
    return;
  }
  const int i = height(p);
  // There are four hoops in all, so a full peg is the very one the selected hoop stands on.
  if (i >= 4) return;  // a full peg takes nothing; the selection stays
  const int size = chunk[buffer_type][buffer_id];
  // From the start, taps on 0 and 1 move size 1 across. Taps on 0 and 1 again offer size 2, but 1
  // > 2 fails and the hoop stays. Tapping the same peg twice compares a hoop with itself, so it
  // just deselects.
  if (i == 0 || chunk[p][i - 1] > size) {
    chunk[p][i] = size;
    chunk[buffer_type][buffer_id] = 0;
  }
  buffer_type = buffer_id = -1;
}

void obj_room2_render8_p1::step() {
  // sound doubles as the latch: the stack stays complete, so without it each later step would save
  // and travel again.
  if (sound != 0 || chunk[2] != std::array<int, 4>{4, 3, 2, 1}) return;
  // Solved: everything happens once, the travel too.
  sound = 1;
  sfx_audio_play(kSolvedSound, 1);
  metric_puzzle_pass(puzzle_hoops_tower);
  CTR().condition[1][3] = 2;
  game_ini_save();
  room_travel(kBatteryBoxRoom);
}

void obj_room2_render8_p1::draw() {
  const int spr = hoop_sprite();
  const double t = engine().current_time_ms();
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) {
      const bool picked = i == buffer_type && j == buffer_id;
      const double a = picked ? 0.5 + 0.3 * std::sin(t / 200) : 1;
      // The hoop size is also the frame number, with 0 for an empty level. The selected hoop
      // pulses between 0.2 and 0.8 opacity.
      gfx::draw_sprite_ext(spr, chunk[i][j], x + kPegStep * i, y - kLevelStep * j, 1, 1, 0,
                           gfx::c_white, a);
    }
  // The hint lays a faint finished stack over the third peg: 4 - j gives sizes 4, 3, 2, 1 from the
  // bottom, the same order step tests for.
  if (CTR().open_eyes == 1) {
    const double a = 0.4 + 0.15 * std::sin(t / 400);
    for (int j = 0; j < 4; ++j)
      gfx::draw_sprite_ext(spr, 4 - j, x + 2 * kPegStep, y - kLevelStep * j, 1, 1, 0, gfx::c_white, a);
  }
}

// ---------------------------------------------------------------- pegs

obj_room2_render8_p2::obj_room2_render8_p2() { expose("type", &type); }

void obj_room2_render8_p2::create() {
  mask_index = gfx::sprite_find("spr_l0b_hit");
  // Stretches the square mask by 1.8 and 3.6 to 180 x 360, narrower than the 200 between pegs as
  // the tower draws them.
  image_xscale = kPegHitW / kHitSide;
  image_yscale = kPegHitH / kHitSide;
}

void obj_room2_render8_p2::mouse_released() {
  if (CTR().clickable_layer != 0) return;
  if (obj_room2_render8_p1* t = tower()) t->release_on(type);
}

// ---------------------------------------------------------------- reward

obj_room2_render8_p3::obj_room2_render8_p3() {}

void obj_room2_render8_p3::create() {
  depth = -5;
  sprite_index = gfx::sprite_find("spr_item_34");
  image_speed = 0;
  visible = CTR().condition[1][3] == 2;
}

// Checked every step, so the part appears or vanishes whenever the condition changes, not just on
// entering the room.
void obj_room2_render8_p3::step() { visible = CTR().condition[1][3] == 2; }

void obj_room2_render8_p3::mouse_released() {
  ctr& c = CTR();
  if (!visible || c.clickable_layer != 0) return;
  // A full row keeps the part in the box for later.
  if (!item_row_has_room(inv_row_small)) return;
  // Leaving 2 makes the part a one-time reward, since visibility depends on that exact value.
  c.condition[1][3] = 3;
  c.condition[1][15] += 1;
  item_add(kHoopsRewardItem, inv_row_small, kHoopsRewardSprite, hipe_small);
  visible = false;
}

// ---------------------------------------------------------------- counter

obj_room2_render8_p4::obj_room2_render8_p4() {}

void obj_room2_render8_p4::create() {
  depth = -5;
  sprite_index = gfx::sprite_find("spr_room2_render8_p4");
  image_speed = 0;
  image_index = 0;
}

void obj_room2_render8_p4::step() {
  // The height, 0 to 4, is used directly as the frame number.
  if (obj_room2_render8_p1* t = tower()) image_index = t->height(2);
}

}  // namespace ond
