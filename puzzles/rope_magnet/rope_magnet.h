#pragma once
// The rope-and-magnet game of level 1 (rm_ch2_puzzle1): a magnet on a rope of
// fifteen links slowly descends a shaft between metal walls, swinging by
// itself; the player nudges it left or right. The first contact decides: the
// key wins it, a wall starts the room again.
#include <array>
#include <string>

#include "platform/engine.h"

namespace ond {

constexpr int kRopeLinks = 15;
constexpr double kRopeLinkStep = 40;   // px between links
constexpr double kRopePixelsPerMetre = 3;
constexpr int kRopeKeyItem = 32;
constexpr int kRopeKeySprite = 95;
constexpr int kRopeWinMessage = 52;
constexpr int kDrainRoom = 69;

// Builds the rope, reads the contacts and decides the outcome once.
class obj_ropemagnitgame_controller : public Instance {
 public:
  obj_ropemagnitgame_controller();
  void create() override;
  void step() override;
  void end_step() override;
  void room_end() override;

  // The game's tuning, set anew at every entry.
  double spusk_speed = 3;      // descent, m/s
  double magnet_force = 70;    // the walls' pull, in hundredths
  double magnet_distance = 40; // reach of the pull, px between boxes
  double kach_force = 5;       // the magnet's own swing; 0 once it touched something
  double tap_force = 3;        // a tap's impulse; a hold pushes a fifth of it per frame
  int prisma = -1;             // the sliding joint that lowers the rope

  double timer = 0;
  int get_key = 0;   // 0 no key, 1 touched, 2 the message is shown
  int decided = 0;   // 1 once the outcome is fixed
  int left = 0;      // 1 once the way back to the drain is taken
  int f1 = -1, f2 = -1;  // the side buttons
};

// The rope's anchor at the top of the shaft.
class obj_uzelok : public Instance {
 public:
  obj_uzelok();
  void create() override;
  void end_step() override;
  void draw() override;
  std::array<int, kRopeLinks> rp{};  // link instance ids, top to bottom
  int mg = -1;                       // the magnet
  int pre_ins = -1;
  int body = -1;
  int ground = -1;
};

class obj_rope : public Instance {
 public:
  obj_rope();
  void end_step() override;
  void draw() override;
  int body = -1;
};

class obj_magnit : public Instance {
 public:
  obj_magnit();
  void create() override;
  void step() override;
  void end_step() override;
  void draw() override;
  void global_pressed() override;
  void global_released() override;
  // Splits an impulse (or force) across the magnet's four points.
  void push(double ix, bool impulse);
  int body = -1;
  int press = 0;        // 1: holding pushes
  int arm_timer = -1;   // frames until holding is armed, -1 idle
  int swing_timer = 0;  // frames until the next swing of its own
  int press_frames = -1;  // frames since the last press, for the tap
};

// A metal wall: a static box, the size of its placement.
class obj_block_stena : public Instance {
 public:
  obj_block_stena();
  void create() override;
  void draw() override;
  int body = -1;
};

class obj_key : public Instance {
 public:
  obj_key();
  void create() override;
  void draw() override;
  int body = -1;
};

// The two halves of the screen, shown as push buttons: num 0 right, 1 left.
class obj_button_puzzle1 : public Instance {
 public:
  obj_button_puzzle1();
  void step() override;
  void draw() override;
  int num = 0;
  double scale = 1;
};

class obj_ropemagnitgame_exit : public Instance {
 public:
  obj_ropemagnitgame_exit();
  void create() override;
  void step() override;
  void draw() override;
  int press = 0;
  double scale = 1;
};

// The drain room's picture, darkened, behind the shaft.
class obj_puzzle1_back : public Instance {
 public:
  obj_puzzle1_back();
  void step() override;
  void draw() override;
  void room_end() override;
  void cleanup() override;
  std::string location = "noone";
  int location_image = -1;
};

}  // namespace ond
