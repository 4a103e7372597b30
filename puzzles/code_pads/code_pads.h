#pragma once
// The number pads of levels 0 and 1: the door pad of rm_ch1_10 on the zoomed
// wall, the computer of rm_ch2_11 (pad a), the wall and cabinet pads of
// rm_ch2_12, rm_ch2_15 and rm_ch2_18 (pad b) and the elevator pad of rm_ch2_23
// that ends level 1. Each pad checks the typed text once it has the code's
// length; a wrong code clears it, and tries are unlimited.
#include <string>

#include "platform/engine.h"

namespace ond {

struct PadCodes {
  std::string door = "5926";
  std::string pad_a = "4162";
  std::string pad_b[3] = {"3057", "8431", "6740"};
  std::string elevator = "691";
  std::string level3 = "58316";  // the keypad behind the lever
};
// data/puzzles.json, read once; missing or broken entries keep the defaults.
const PadCodes& pad_codes();
PadCodes load_pad_codes(const std::string& path);

constexpr int kPadWrongMessage = 45;
constexpr int kPadRightMessage = 65;
constexpr int kElevatorMessage = 53;
constexpr int kPadANote = 56;
constexpr int kInertKey = 11;  // pad a: a key that types nothing
constexpr int kClearKey = 77;  // pad b in rm_ch2_18: empties the entry

// Where the door pad stands on the screen now: the room picture's zoom
// carries it (scale 1 unzoomed, 1.6 zoomed in).
struct PadPlace {
  double x, y, scale;
};

// ---------------------------------------------------------------- level 0

class obj_room1_renderZoom1 : public Instance {
 public:
  obj_room1_renderZoom1();
  void create() override;
  void draw() override {}
  void mouse_pressed() override;
  void mouse_released() override;
};

class obj_room1_renderDrawB4_1 : public Instance {
 public:
  obj_room1_renderDrawB4_1();
  void create() override;
  void step() override;
  void draw() override;

  // The pad's centre and size on screen this frame, or with the room's
  // picture at (bx, by) and scale bs.
  PadPlace place() const;
  PadPlace place_on(double bx, double by, double bs) const;
  // Has the pad drawn with the room's picture so made on other threads
  // (the next frame of the zoom).
  void prepare_on(double bx, double by, double bs) const;

  std::string input;
  int action = 0;  // 0 entry open, 1 wrong-code pause, 2 right code
  double timer = 0;
  int hidden = 0;  // 1 once the right code hid the display
  int sounded = 0;
};

class obj_room1_renderButton4 : public Instance {
 public:
  obj_room1_renderButton4();
  void create() override;
  void step() override;
  void draw() override;
  void mouse_released() override;

  int type = 0;
  double down = 0;  // frames left of the pressed look
};

// ---------------------------------------------------------------- level 1

class obj_room2_render2_co1 : public Instance {  // pad a
 public:
  obj_room2_render2_co1();
  void create() override;
  void step() override;
  void draw() override;

  std::string mypass;
  int canwrite = 1;
  // Where the clue note starts from the entry point; the room puts it in
  // the note window of its solved picture.
  double note_dx = 80, note_dy = -40;
};

class obj_room2_render3_co1 : public Instance {  // pad b
 public:
  obj_room2_render3_co1();
  void create() override;
  void step() override;
  void draw() override;

  // The flag that the room's variant sets.
  double& flag() const;

  std::string mypass;
  int canwrite = 1;
  int type = 0;  // 0 rm_ch2_12, 1 rm_ch2_15, 2 rm_ch2_18
};

class obj_room2_render3_co2 : public Instance {  // the elevator
 public:
  obj_room2_render3_co2();
  void create() override;
  void step() override;
  void draw() override;

  std::string mypass;
  int canwrite = 1;
  int send = 0;
};

// A key of a level-1 pad; the kinds differ only in their pad and look.
class pad_key : public Instance {
 public:
  pad_key();
  void create() override;
  void step() override;
  void draw() override;
  void mouse_pressed() override;

  int type = 0;
  double down = 0;

 protected:
  virtual bool accepts() const = 0;
  virtual void press() = 0;
  virtual const char* sprite_name() const = 0;
  virtual uint32_t label_colour() const = 0;
  // The mark's size on a key of height scale 1.
  virtual double label_scale() const { return 1; }
};

class obj_room2_render2_p1 : public pad_key {  // pad a
 protected:
  bool accepts() const override;
  void press() override;
  const char* sprite_name() const override { return "spr_pc_key"; }
  uint32_t label_colour() const override;
  double label_scale() const override { return 0.62; }
};

class obj_room2_render3_p1 : public pad_key {  // pad b
 protected:
  bool accepts() const override;
  void press() override;
  const char* sprite_name() const override { return "spr_wall_key"; }
  uint32_t label_colour() const override;
};

class obj_room2_render3_p2_2 : public pad_key {  // the elevator
 protected:
  bool accepts() const override;
  void press() override;
  const char* sprite_name() const override { return "spr_lift_key"; }
  uint32_t label_colour() const override;
};

// The end of level 1: unlocks level 2 and travels to its story page.
void level1_finish();

}  // namespace ond
