/*
 * Holds small objects that differ only in the numbers and pictures set in their constructors. The
 * far pictures share a begin_step() that removes them by flag, and the talking spots share a
 * mouse_released() that shows their remark. A new one needs just a constructor and its
 * registration.
 */
#include "scenes/level0/pictures_b.h"

#include "core/asker.h"
#include "core/ctr.h"

namespace ond {

OND_OBJECT(obj_room1_render3_p1, "");
OND_OBJECT(obj_room1_render3_p2, "");
OND_OBJECT(obj_room1_render3_p3, "");
OND_OBJECT(obj_room1_dialog1, "");
OND_OBJECT(obj_room1_dialog2, "");

namespace {

constexpr int kGreaseTaken = 3;
constexpr int kScrewdriverTaken = 4;
constexpr int kJigsawSolved = 7;
constexpr int kPasswordClue = 60;
constexpr int kTauntRemark = 61;

}  // namespace

void level0b_far_picture::begin_step() {
  // Compares with exactly 1, so a flag that could go on to 2 would not remove the picture on a
  // later visit.
  if (level0b::flag(gone_flag_) == 1) engine().instance_destroy(this);
}

obj_room1_render3_p1::obj_room1_render3_p1() {
  picture = "spr_l0b_far_grease";
  gone_flag_ = kGreaseTaken;
  hit_w = hit_h = 0;
}

obj_room1_render3_p2::obj_room1_render3_p2() {
  picture = "spr_l0b_far_screwdriver";
  gone_flag_ = kScrewdriverTaken;
  hit_w = hit_h = 0;
}

obj_room1_render3_p3::obj_room1_render3_p3() {
  picture = "spr_l0b_far_note";
  gone_flag_ = kJigsawSolved;
  hit_w = hit_h = 0;
}

void level0b_remark_spot::mouse_released() {
  // The default of -1 keeps a spot silent until its constructor sets a remark; 0 counts as a valid
  // one.
  if (remark_ >= 0 && level0b::scene_input()) create_asker(remark_);
}

obj_room1_dialog1::obj_room1_dialog1() {
  remark_ = kPasswordClue;
  hit_w = 160;
  hit_h = 110;
}

obj_room1_dialog2::obj_room1_dialog2() {
  remark_ = kTauntRemark;
  hit_w = 160;
  hit_h = 160;
}

}  // namespace ond
