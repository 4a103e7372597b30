/*
 * Runs the five linked levers that open the last door and finishes the level behind it. Pulling a
 * lever flips it and the levers linked to it, and each flip corrects the checker's count of levers
 * still up. At zero the checker moves the door flag from 0 to 1, waits, shows a message with flag
 * 2 and ends the level once that message is gone.
 */
#include "puzzles/last_door/last_door.h"

#include <string>

#include "core/adverts.h"
#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/draw.h"

namespace ond {

OND_OBJECT(obj_room1_render8Checker, "");
OND_OBJECT(obj_room1_render8p1, "");

namespace {

constexpr int kLeverSound = 38;

double frame_scale() {
  ctr* c = CTR_or_null();
  return c ? c->c : 1;
}

double& door_flag(ctr& c) { return c.condition[0][14]; }

// A type outside the table gets the first lever's sprite.
const char* lever_sprite(int type) {
  static const char* names[kLeverCount] = {"spr_room1_render_15p1", "spr_room1_render_15p2",
                                           "spr_room1_render_15p3", "spr_room1_render_15p4",
                                           "spr_room1_render_15p5"};
  return type >= 0 && type < kLeverCount ? names[type] : names[0];
}

}  // namespace

// With one lever of each type, all starting up, pulling 0, 1, 2 and 3 once each in any order
// brings all five down: lever 2 flips three times, lever 4 once through lever 2.
const std::array<std::vector<int>, kLeverCount>& lever_links() {
  static const std::array<std::vector<int>, kLeverCount> links = {{
      {2}, {0, 2}, {4, 1}, {0, 1}, {3, 2},
  }};
  return links;
}

void level0_finish() {
  ctr& c = CTR();
  metric_level_passed();  // with level 0's place, before it changes
  metric_puzzle_pass(puzzle_last_door);
  c.currentGlava = 0;
  c.currentLevel = 1;
  // When globalRestore is already set, the level numbers above still change, but nothing is
  // unlocked, saved or travelled to.
  if (c.globalRestore == 0) {
    c.globalRestore = 1;
    c.openLevel[0][1] = 1;
    room_travel(c.feedbackRate == 0 ? room::kInformation : room::kStoryPage);
    settings_ini_save();
  }
}

// ---------------------------------------------------------------- checker

obj_room1_render8Checker::obj_room1_render8Checker() {
  depth = 100;
  expose("switches", &switches);
  expose("time", &time);
  expose("ended", &ended);
}

void obj_room1_render8Checker::create() {
  depth = 100;
  switches = kLeverCount;
  time = 0;
  metric_puzzle_enter(puzzle_last_door);
}

void obj_room1_render8Checker::step() {
  ctr& c = CTR();
  if (switches <= 0 && door_flag(c) == 0) door_flag(c) = 1;
  if (door_flag(c) == 1) {
    time += 0.1 * frame_scale();
    // About 50 steps at a factor of 1; the small tolerance absorbs rounding in the repeated sums.
    if (time >= 5 - 1e-9) {
      door_flag(c) = 2;
      create_asker(kLastDoorMessage);
    }
  }
  // Relies on create_asker having made obj_Asker by now, or the level would end in the same step.
  // ended keeps later steps from finishing it twice.
  if (door_flag(c) == 2 && ended == 0 && !engine().instance_exists("obj_Asker")) end_level();
}

void obj_room1_render8Checker::end_level() {
  ended = 1;
  level0_finish();
}

void obj_room1_render8Checker::draw() {
  const int door = gfx::sprite_find("spr_last_door");
  if (door >= 0) gfx::draw_sprite_ext(door, 0, 800, 440, 1, 1, 0, gfx::c_white, 1);
  // A lamp over each lever: green once it is down.
  const int lamp = gfx::sprite_find("spr_valve_lamp");
  if (lamp < 0) return;
  engine().with<obj_room1_render8p1>([&](obj_room1_render8p1& l) {
    const double lx = l.x, ly = l.y - 150;
    gfx::draw_sprite_ext(lamp, l.flip == 1 ? 2 : 1, lx, ly, 0.9, 0.9, 0, gfx::c_white, 1);
  });
  if (CTR().condition[0][14] >= 1) {
    // The bolts give: every lamp lights up together.
    engine().with<obj_room1_render8p1>([&](obj_room1_render8p1& l) {
      gfx::draw_sprite_ext(lamp, 2, l.x, l.y - 150, 1.05, 1.05, 0, gfx::c_white, 1);
    });
  }
}

// ---------------------------------------------------------------- lever

obj_room1_render8p1::obj_room1_render8p1() {
  expose("type", &type);
  expose("flip", &flip);
}

void obj_room1_render8p1::create() {
  sprite_index = gfx::sprite_find(lever_sprite(type));
  image_speed = 0;  // the lever moves only when pulled
  image_index = 0;
}

// The picture follows flip by half a frame per step and stops at either end, so a lever flipped
// back midway simply reverses.
void obj_room1_render8p1::step() {
  sprite_index = gfx::sprite_find(lever_sprite(type));
  const int last = sprite_index >= 0 ? gfx::sprite_info(sprite_index).frames - 1 : 0;
  if (flip == 1) {
    image_index += 0.5;
    if (image_index > last) image_index = last;
  } else {
    image_index -= 0.5;
    if (image_index < 0) image_index = 0;
  }
}

void obj_room1_render8p1::move() {
  flip = flip == 1 ? 0 : 1;
  if (auto* checker = engine().find<obj_room1_render8Checker>())
    checker->switches += flip == 1 ? -1 : 1;
}

void obj_room1_render8p1::mouse_released() {
  ctr& c = CTR();
  // Once the door flag leaves 0 the levers are locked, so the count cannot rise again.
  if (door_flag(c) != 0 || c.clickable_layer != 0) return;
  move();
  sfx_audio_play(kLeverSound, 1);
  if (type < 0 || type >= kLeverCount) return;
  // Linked levers get move, not a pull of their own, so links do not chain: pulling 0 moves 2 but
  // leaves 4 and 1 alone.
  for (int linked : lever_links()[type])
    engine().with<obj_room1_render8p1>([&](obj_room1_render8p1& l) {
      if (l.type == linked) l.move();
    });
}

}  // namespace ond
