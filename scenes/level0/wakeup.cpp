/*
 * Runs a short timed scene: step advances a clock, sways the background, opens a remark at 25 and
 * travels on at 35.
 */
#include "scenes/level0/wakeup.h"

#include <cmath>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/travel.h"
#include "scenes/back.h"

namespace ond {

OND_OBJECT(obj_start_room1, "");

namespace {
constexpr int kWakeSound = 13;
constexpr int kGaspSound = 17;
constexpr int kMonologue = 26;
constexpr int kChairRoom = 28;
constexpr double kRemarkAt = 25, kTravelAt = 35;
}  // namespace

obj_start_room1::obj_start_room1() {
  expose("timer", &timer);
  expose("action", &action);
}

void obj_start_room1::create() {
  timer = 0;
  action = 0;
  sfx_audio_play(kWakeSound, 0.3);
}

void obj_start_room1::step() {
  ctr* c = CTR_or_null();
  // The clock stands still while the remark is open.
  if (c && c->clickable_layer == 0) timer += 0.1 * c->c;
  // The room swims, remark or not.
  const double t = engine().current_time_ms();
  engine().with<obj_back>([&](obj_back& b) { b.sp_y = 4 * std::sin(t / 300); });

  // With c->c at 1 the clock gains 0.1 a step, so this takes 250 steps; the margin absorbs
  // rounding in the repeated sums. Moving action on first keeps the remark to one opening.
  if (timer >= kRemarkAt - 1e-9 && action == 0) {
    action = 1;
    create_asker(kMonologue);
  }
  if (timer >= kTravelAt - 1e-9 && action == 1) {
    action = 2;
    sfx_audio_play(kGaspSound, 0.3);
    room_travel(kChairRoom);
  }
}

}  // namespace ond
