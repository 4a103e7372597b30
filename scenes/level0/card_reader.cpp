/*
 * Answers taps on the reader from one flag. At 0 there is only a remark, whatever item is used;
 * otherwise the pass card moves the flag to 2 and is used up. The flag also picks the remark for
 * taps without the card.
 */
#include "scenes/level0/card_reader.h"

#include "core/asker.h"
#include "core/ctr.h"
#include "core/travel.h"
#include "ui/items.h"

namespace ond {

OND_OBJECT(obj_room6_cardInsetr, "");

namespace {

constexpr int kPowerFlag = 6;  // 0 none, 1 wires taped, 2 card in the reader
constexpr int kPassCard = 13;
constexpr int kReaderSound = 23;
constexpr int kDoorOpenedRemark = 33;
constexpr int kLookForDoorRemark = 151;
constexpr int kNeedCardRemark = 10;
constexpr int kNoPowerRemark = 11;

}  // namespace

obj_room6_cardInsetr::obj_room6_cardInsetr() {
  hit_w = 130;
  hit_h = 190;
}

void obj_room6_cardInsetr::mouse_released() {
  if (!level0b::scene_input()) return;
  const double power = level0b::flag(kPowerFlag);
  if (power == 0) {
    create_asker(kNoPowerRemark);
  } else if (item_used(kPassCard)) {
    level0b::set_flag(kPowerFlag, 2);
    item_used_delete();
    sfx_audio_play(kReaderSound, 1);
    create_asker(kDoorOpenedRemark);
  } else {
    // The card branch was not taken, so a 2 here was set by an earlier tap; at 1 the card is still
    // needed.
    create_asker(power == 2 ? kLookForDoorRemark : kNeedCardRemark);
  }
}

}  // namespace ond
