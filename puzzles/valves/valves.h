#pragma once
// The valves of rm_ch1_16: nine linked valves on the steam manifold, the
// checker that counts the open ones and offers the paid hint, and the hint's
// numbered markers.
#include <array>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace ond {

constexpr int kValveCount = 9;
constexpr int kValvesStartOpen = 6;
constexpr int kValvesSolvedMessage = 13;
constexpr int kValvesHintQuestion = 99;
constexpr int kValvesBackRoom = 43;

// Valve `type` and the valves it turns along with itself (one way only).
const std::array<std::vector<int>, kValveCount>& valve_links();
// Whether valve `type` starts open.
bool valve_starts_open(int type);

class obj_room1_render7p1;

class obj_room1_render7Checker : public Instance {
 public:
  obj_room1_render7Checker();
  void create() override;
  void step() override;
  void draw() override;
  void draw_gui() override;
  void cleanup() override;

  // Whether the manifold's kept picture drew valve v in this frame.
  bool holds(const obj_room1_render7p1& v) const;

  // A fully watched rewarded video grants the hint through this.
  void give_hint();

  // Help strip and button, in room coordinates (view based).
  double help_x() const;
  double help_y() const;

  int switches = kValvesStartOpen;  // valves now open
  int ready = 0;       // 1: the hint may be used (earned with a video)
  int show_help = 0;   // 1: the markers are shown
  int hint_given = 0;  // 1 once give_hint() ran on this instance
  // False: the manifold and the wheels are drawn one by one (tests).
  bool keep = true;

 private:
  void press_help();
  // The manifold and the wheels at rest, drawn once into a kept picture and
  // that copied. held says per valve how the picture shows it ('-' not at
  // all); one that has turned since has the manifold under it laid over
  // the picture again and draws itself.
  bool draw_kept_manifold(int pipes);
  // Per valve, 'o' or 'c' at rest open or closed, '-' on its way; and the
  // frame that changed last.
  std::string resting() const;
  int layer_ = -1;
  std::string held_, now_, rest_;
  long rest_since_ = 0;
  bool drawn_kept_ = false;
};

class obj_room1_render7p1 : public Instance {
 public:
  obj_room1_render7p1();
  void create() override;
  void step() override;
  void draw() override;
  void mouse_released() override;

  // Turns this valve alone and keeps the checker's count.
  void turn();
  // The drawn turn a frame after `from`, easing toward open or closed.
  double eased(double from) const;
  bool at_rest() const { return rotation == (flip == 1 ? 90 : 0); }
  // Its shadow, wheel and lamp, and the box they cover (room pixels).
  void draw_parts();
  void parts_box(int& left, int& top, int& right, int& bottom) const;

  int type = 0;
  int flip = 0;         // 1 open, 0 closed
  int start_flip = -1;  // flip on the first frame
  double rotation = 0;  // drawn turn, eases to 90 open / 0 closed
};

class obj_room1_helpPoint : public Instance {
 public:
  obj_room1_helpPoint();
  void create() override;
  void step() override;
  void draw() override;

  int num = 0;
  double tt = 0;
  double alpha = 0;
};

}  // namespace ond
