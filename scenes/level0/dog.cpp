/*
 * Trades dog food for the pass card through one flag that moves from 0 to 1 to 2. The bowl takes
 * the food and sets 1, which makes the food picture visible and lets the card be picked up; taking
 * the card sets 2. The dog itself gives the same remark at every stage.
 */
#include "scenes/level0/dog.h"

#include "core/asker.h"
#include "core/ctr.h"
#include "core/travel.h"
#include "ui/items.h"

namespace ond {

OND_OBJECT(obj_room1_render5_p1, "");
OND_OBJECT(obj_room5_feedDog, "");
OND_OBJECT(obj_room1_render5_p2, "");
OND_OBJECT(obj_room1_render5_p4, "");

namespace {

constexpr int kDogFlag = 9;  // 0 hungry, 1 fed, 2 card taken
constexpr int kDogFood = 12;
constexpr int kPassCard = 13;
constexpr int kPassCardSprite = 67;
constexpr int kFeedSound = 42;
constexpr int kGuardedRemark = 8;
constexpr int kEmptyBowlRemark = 9;
constexpr int kDogRemark = 31;

}  // namespace

obj_room1_render5_p1::obj_room1_render5_p1() {
  picture = "spr_l0b_pass_card";
  hit_w = 150;
  hit_h = 80;
}

void obj_room1_render5_p1::create() {
  level0b_spot::create();
  depth = -1;
}

void obj_room1_render5_p1::begin_step() {
  // The card removes itself here rather than in mouse_pressed(), and waits until the scene takes
  // input again. This also clears it when the room is entered with the flag already at 2.
  if (level0b::flag(kDogFlag) == 2 && level0b::scene_input()) engine().instance_destroy(this);
}

void obj_room1_render5_p1::mouse_pressed() {
  if (!level0b::scene_input()) return;
  // At 2 neither branch below runs, so a press made before the object is gone gives no second
  // card.
  const double state = level0b::flag(kDogFlag);
  if (state == 0) {
    create_asker(kGuardedRemark);
  } else if (state == 1) {
    // Without a free cell the card stays where it lies.
    if (!item_row_has_room(inv_row_small)) return;
    level0b::set_flag(kDogFlag, 2);
    item_add(kPassCard, inv_row_small, kPassCardSprite, hipe_small);
  }
}

obj_room5_feedDog::obj_room5_feedDog() {
  hit_w = 200;
  hit_h = 80;
}

void obj_room5_feedDog::mouse_released() {
  // Feeding works from 0 alone. Without this test, more food could set the flag from 2 back to 1
  // and offer the card again.
  if (!level0b::scene_input() || level0b::flag(kDogFlag) != 0) return;
  if (item_used(kDogFood)) {
    level0b::set_flag(kDogFlag, 1);
    item_used_delete();
    sfx_audio_play(kFeedSound, 1);
  } else {
    create_asker(kEmptyBowlRemark);
  }
}

obj_room1_render5_p2::obj_room1_render5_p2() {
  picture = "spr_l0b_bowl_food";
  hit_w = hit_h = 0;
}

// Tests for more than 0, not for 1, so the food stays in the bowl after the card is taken.
void obj_room1_render5_p2::begin_step() { visible = level0b::flag(kDogFlag) > 0; }

obj_room1_render5_p4::obj_room1_render5_p4() {
  hit_w = 520;
  hit_h = 260;
}

void obj_room1_render5_p4::mouse_released() {
  if (level0b::scene_input()) create_asker(kDogRemark);
}

}  // namespace ond
