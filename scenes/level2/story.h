#pragma once
// Level 2's story objects: the two openings after the fall, the wound, the
// live wire, the lift door with its opening, the black interlude, the sewage
// entrance, the sewer lock, the remarks, the hint marker and the overlays
// that the story flags show.
#include <string>

#include "scenes/level0/spot_b.h"

namespace ond {

namespace level2 {

// Level 2's flag i (0 for a slot the run does not have).
double flag(int i);
void set_flag(int i, double v);
// Hint mode is on.
bool eye_on();

constexpr int kRebar = 38, kBrokenWire = 39, kPicklock = 40, kHeatedRebar = 44;
constexpr int kDryTorch = 45, kRagTorch = 46, kSoakedTorch = 47, kLooseRagTorch = 49;

}  // namespace level2

// A level-2 hotspot: a tap area of its own (hit_w x hit_h round x, y).
class level2_spot : public level0b_spot {
 public:
  void mouse_released() override;

 protected:
  // The release on it, once the layer test has passed.
  virtual void act() {}
  // Whether a release counts: the scene owns input (and, when asked, the
  // pointer is off the HUD).
  virtual bool accepts() const;
};

// First opening: coming to in the fallen lift.
class obj_start_room3 : public Instance {
 public:
  obj_start_room3();
  void create() override;
  void step() override;

  double timer = 0;
  int action = 0;
};

// Second opening: the pierced leg, a blurred view throbbing over the room.
class obj_start_room3_2 : public Instance {
 public:
  obj_start_room3_2();
  void create() override;
  void step() override;
  void draw() override;
  void room_end() override;
  void cleanup() override;

  double timer = 0;
  int action = 0;

 private:
  int picture_ = -1;
};

// The black interlude after the wound is treated.
class obj_start_room3_3 : public Instance {
 public:
  obj_start_room3_3();
  void step() override;
  void draw() override;

  double timer = 0;
  int action = 0;
};

// The live wires of the torn lift cable.
class obj_room3_INSTtrigger1 : public level2_spot {
 public:
  void mouse_released() override;

 protected:
  void act() override;
};

// The wound in the thigh.
class obj_room3_INSTtrigger2 : public level2_spot {
 protected:
  void act() override;
};

// The jammed lift door.
class obj_room3_INSTtrigger3 : public level2_spot {
 protected:
  void act() override;
  bool accepts() const override;
};

// The lift buttons: better to go on foot.
class obj_room3_PRESStrigger1 : public level2_spot {
 protected:
  void act() override;
};

// The mouth of the old sewage system: the pipes, once there is light.
class obj_room3_PRESStrigger2 : public level2_spot {
 protected:
  void act() override;
};

// The padlock on the sewer chain.
class obj_room3_PRESStrigger3 : public level2_spot {
 public:
  obj_room3_PRESStrigger3();
  void create() override;
  void step() override;

  int help = 0;  // 1 offer pending, 2 offered

 protected:
  void act() override;

 private:
  // The picklock offer is made only while the picklock would find room.
  void want_offer();
};

// The drain up in the ceiling: too high.
class obj_room3_PRESStrigger4 : public level2_spot {
 protected:
  void act() override;
};

// The lift door's leaves opening once it is forced; the room file keeps
// where they stand (1 shut, 2 opening, 3 open).
class obj_room3_renderAnimation1 : public Instance {
 public:
  obj_room3_renderAnimation1();
  void create() override;
  void begin_step() override;
  void draw() override;

  int checked = 0;
  int opened = 0;
  double time_open = 0;

 private:
  int last_frame() const;
};

// The hint marker, shown in hint mode.
class obj_room3_helpPoint : public Instance {
 public:
  obj_room3_helpPoint();
  void create() override;
  void step() override;
  void draw() override;

  double alpha = 0;
};

// Pictures the story flags show: the bound wound, the closed lock, and one
// always there.
class obj_room3_renderVisibleOnly1 : public Instance {
 public:
  void create() override;
  void step() override;
};
class obj_room3_renderVisibleOnly2 : public Instance {
 public:
  void create() override;
  void step() override;
};
class obj_room3_renderVisibleOnly3 : public Instance {
 public:
  void create() override;
};

}  // namespace ond
