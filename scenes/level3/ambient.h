#pragma once
// Level 3's ambient life: the reaction bubbling in the bath and the
// cockroaches wandering over walls and floors.
#include <array>

#include "scenes/level3/story.h"

namespace ond {

// The reaction in the bath: a dark flash when it starts, then steam, bubbles
// and a hiss whenever its plane is shown.
class o_chemicsAnim : public plane_bound {
 public:
  o_chemicsAnim();
  void create() override;
  void step() override;
  void on_alarm(int n) override;
  void user_event(int n) override;
  void draw() override;
  void room_end() override;
  void cleanup() override;

  int active = 0;  // 0 idle, 1..120 the flash, 121 done
  double blackAlpha = 0;
  int parts = 0;   // 1 while the emitters stream
  int ps = -1;
  // Stream counts of the six emitters, as last set (0 stopped).
  std::array<int, 6> rates{};

 private:
  void start_streams();
  void stop_streams();
  void hiss();
  bool started() const;
  std::array<int, 8> types_{};
  std::array<int, 6> emitters_{};
};

// A cockroach wandering at random over one flat area of its plane, seen in
// perspective, drawn as one textured triangle turned where it walks.
class o_tarakan : public plane_bound {
 public:
  o_tarakan();
  void create() override;
  void step() override;
  void on_alarm(int n) override;
  void draw() override;

  int wall = 0;
  double proAng = 0;
  double tarakanDrawScaleMin = 0.5, tarakanDrawScaleMax = 1;
  double W = 64, H = 64, WTrue = 64, HTrue = 64, WTrue2 = 32, HTrue2 = 32, H2 = 64, W2 = 64;
  int side = 1;
  double tarakanX = 0, tarakanY = 0;
  double preX = 0, preY = 0, nextX = 0, nextY = 0;
  int waiting = 0, timer = 0;
  double dir = 0, targDir = 0, scale = 1;
  std::array<double, 6> texCoords{};
  int ready = 0;

 private:
  void random_point(double& px, double& py) const;
  void project();
};

constexpr int kSprCockroach = 295;
constexpr int kSndBubblesHiss = 40;

}  // namespace ond
