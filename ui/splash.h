#pragma once
// The splash: the maker's name while the first interstitial loads, then the
// main menu.
#include "platform/engine.h"

namespace ond {

// The font the maker's name is written in.
constexpr int kSplashFont = 5;

class obj_companyname : public Instance {
 public:
  obj_companyname();
  void step() override;
  void draw() override;

  double timer = 0;          // +0.5 a frame
  int loading_complete = 0;  // 0 waiting, 1 may leave, 2 left
  double circle_round = 0;   // the loading circle's turn, degrees

 private:
  bool prompt_written_ = false;  // the privacy prompt's lines written ahead
  bool prompt_panel_ = false;    // its panel's picture made ahead
  bool prompt_made_ = false;     // and its text laid in
};

}  // namespace ond
