#pragma once
// The safe's dial: forty numbers, five to be dialled in turn, each reached
// from its own side. With the plate on the painting the dial answers: the
// knob swells near the wanted number, the tick changes pitch, the numbers
// found are listed.
#include <array>
#include <string>

#include "platform/engine.h"

namespace ond {

constexpr int kLockLayer = 5;  // a lock owns input while open

struct DialAnswer {
  std::array<int, 5> number{12, 31, 5, 26, 17};
  std::array<int, 5> side{1, -1, 1, -1, 1};  // +1: reached turning right, the number falling
};
// data/puzzles.json "dial_lock", read once; broken entries keep the defaults.
const DialAnswer& dial_answer();
DialAnswer load_dial_answer(const std::string& path);

class o_code : public Instance {
 public:
  o_code();
  void create() override;
  void step() override;
  void draw() override;
  void scrSetZones();

  std::string layCode;
  int sup = 0;
  std::array<int, 5> codeNum{};
  std::array<int, 5> side{};
  std::array<std::string, 5> codeStr;
  int codePart = 0;
  double centerAngle = 0, drawAngle = 0, mouseAngle = 0;
  int rotating = 0;
  int curNum = 0, preNum = 0;
  double targetAngle = 0, bigZone = 0, smallZone = 0;
  double black_alpha = 0;
  int show_help = 0;
  int closing = 0;

 private:
  void turn(double pointer_angle);
  void fade(bool solved);
  void finish();
};

}  // namespace ond
