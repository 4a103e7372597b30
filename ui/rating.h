#pragma once
// The rating dialog: five stars, Send and a close mark. Two or three stars are
// thanked, four or five open the store page; either is remembered so the end
// of level 0 stops asking.
#include <array>

#include "core/kept_panel.h"
#include "platform/engine.h"

namespace ond {

constexpr int kRatingStars = 5;
constexpr int kRatingLayer = 10;  // a dialog owns input

class obj_feedback_ask : public Instance {
 public:
  obj_feedback_ask();
  void create() override;
  void step() override;
  void draw() override;

  // Closes without a rating (the close mark).
  void close();
  // Acts on the chosen rating; called by Send once it has grown back.
  void send();

  void destroy() override { panel_.release(); }
  void cleanup() override { panel_.release(); }

  double alpha = 0;
  int rating = -1;  // -1 none, 0..4 for one to five stars
  std::array<int, kRatingStars> s{};  // ids of the stars
  int fs = -1;                        // id of the Send button
  // Draws the box and its texts from one kept picture (tests turn it off
  // to compare with them drawn directly).
  bool use_layer = true;

 private:
  int steps_ = 0;  // up to 2: its picture is made from its second frame
  void centre();
  void remove();
  void draw_box(double a) const;
  KeptPanel panel_;
};

class obj_feedback_star : public Instance {
 public:
  obj_feedback_star();
  void step() override;
  void draw() override;

  int number = 0;
  int father = -1;
};

class obj_feedback_send : public Instance {
 public:
  obj_feedback_send();
  void step() override;
  void draw() override;

  int father = -1;
  int press = 0;  // 0 idle, 1 shrinking, 2 growing back
  double scale = 1;
};

}  // namespace ond
