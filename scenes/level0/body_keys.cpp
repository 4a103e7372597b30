/*
 * Lets the player take a key from the body with the fishing rod. One flag links two objects: the
 * picture stays visible while it is 0, and the tap area sets it to 1 as it hands out the key.
 * Other taps end in a remark that depends on the item used.
 */
#include "scenes/level0/body_keys.h"

#include "core/asker.h"
#include "core/ctr.h"
#include "ui/items.h"

namespace ond {

OND_OBJECT(obj_room1_render4_p2, "");
OND_OBJECT(obj_room1_render4_p3, "");

namespace {

constexpr int kKeysFlag = 12;
constexpr int kFishingRod = 21;
constexpr int kMop = 7;
constexpr int kKeyItem = 22;
constexpr int kKeySprite = 69;
constexpr int kFishedRemark = 17;
constexpr int kMopRiskRemark = 59;
constexpr int kTooFarRemark = 37;

}  // namespace

obj_room1_render4_p2::obj_room1_render4_p2() {
  picture = "spr_l0b_body_keys";
  hit_w = hit_h = 0;
}

void obj_room1_render4_p2::begin_step() {
  depth = -2;
  visible = level0b::flag(kKeysFlag) == 0;
}

obj_room1_render4_p3::obj_room1_render4_p3() {
  hit_w = 110;
  hit_h = 130;
}

void obj_room1_render4_p3::mouse_released() {
  // Once the flag is set the spot goes silent, so a later tap cannot hand out a second key.
  if (!level0b::scene_input() || level0b::flag(kKeysFlag) != 0) return;
  if (item_used(kFishingRod)) {
    // With no free cell the key stays on the body for a later try.
    if (!item_row_has_room(inv_row_small)) return;
    level0b::set_flag(kKeysFlag, 1);
    item_add(kKeyItem, inv_row_small, kKeySprite, hipe_small);
    create_asker(kFishedRemark);
  } else if (item_used(kMop)) {
    create_asker(kMopRiskRemark);
  } else {
    create_asker(kTooFarRemark);
  }
}

}  // namespace ond
