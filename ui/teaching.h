#pragma once
// The level-0 tutorial: one instance for the whole game, like the controller.
// It guides the first rooms of level 0 (the hands, the inventory, the quick
// cells, cutting free, the door), then the movement lesson in the corridor,
// the eye and the first craft, speaks once in four rooms and makes the HUD of
// every level-0 room. Outside level 0 it stays inert but keeps its fields,
// which the HUD, the arrows and the save scripts read.
#include <array>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace ond {

class obj_teaching1 : public Instance {
 public:
  obj_teaching1();
  void create() override;
  void step() override;
  void end_step() override;
  void draw() override;
  // Back to the start of the tutorial (the run reset). `active` is left alone.
  void reset();

  // What the tutorial shows this frame, in drawing order: captions, pointing
  // hands and arrows, in room coordinates.
  struct Sign {
    enum Kind { caption, pointer, arrow } kind = caption;
    // Captions: 60 px under the view's top, 60 or 260 px above its bottom,
    // or the fixed box of the hide-panels lesson.
    enum Anchor { top, bottom, low, fixed_box } anchor = top;
    std::string text;
    double x = 0, y = 0;
    double xscale = 1, yscale = 1, angle = 0;  // captions: xscale is the caption scale
    bool wide = false;  // the box reaches half the unscaled text width out
  };
  std::vector<Sign> signs() const;

  // Stages of the main line (`action`).
  enum Stage {
    intro_wait = 0,
    intro_remark = 1,
    look_at_hands = 2,
    knife_remark = 3,
    hud_appear = 4,
    inventory_lesson = 5,
    quick_cell_lesson = 6,
    cut_free = 7,
    room_hints = 8,
  };

  int active = 0;        // 1 while the tutorial runs; never saved
  double timer = 0;      // the tutorial clock, +0.1 a frame at input layer 0
  int action = 0;        // stage of the main line
  double timer2 = 0;     // wait of the knife remark
  int tp_index = 0;      // hint step of the main line, 0..16
  int tp_index2 = 16;    // eye lesson: 16 waiting, 17 done
  int act2 = 0;          // 1 once the saw is taken
  int tp_index3 = 0;     // movement lesson, 0..7
  int tp_index4 = 0;     // crafting lesson: 0 off, 1 saw, 2 mop
  double tp3_timer = 0;  // caption time of movement steps 1 and 5
  std::array<int, 4> tp3_counter{};  // [0]: items taken in the closet view

 private:
  // The steps whose change is a lesson moving on, saved as soon as they change.
  struct Marks {
    int action, tp_index, tp_index2, tp_index3, tp_index4, counter, teaching3;
    bool operator==(const Marks&) const = default;
  };
  Marks marks() const;
  Marks saved_{};

  void activity_rule();
  void main_line();
  void hud_rules();
  void room_remarks();
  void eye_lesson();
  void movement_lesson();
  void crafting_lesson();

  void signs_main_line(std::vector<Sign>& out) const;
  void signs_movement(std::vector<Sign>& out) const;
  void signs_crafting(std::vector<Sign>& out) const;
};

// The rooms in which the tutorial never runs (menus and the story page).
bool tutorial_off_room(const std::string& room);

}  // namespace ond
