#pragma once
// The modal message dialog and its buttons. Boxes stack: only the newest one
// takes presses, and a box that closes under a newer one leaves input alone.
#include <string>

#include "core/kept_panel.h"
#include "platform/engine.h"

namespace ond {

enum AskType {
  ask_reset_progress = 0,
  ask_message = 1,
  ask_exit_to_menu = 2,
  ask_notice = 3,
  ask_restart_level = 4,
  ask_eye_empty = 5,
  ask_video_hint = 6,
  ask_video_picklock = 7,
};

class obj_Asker;

// Shows ask_text[0][n] with an OK button.
void create_asker(int n);
// Shows a dialog of any kind; my_text is used by the kinds that show one.
obj_Asker* create_asker_kind(int ask_type, const std::string& my_text = "", double downscale = 0);

class obj_Asker : public Instance {
 public:
  obj_Asker();
  void create() override;
  void step() override;
  void draw_gui() override;
  void destroy() override { panel_.release(); }
  void cleanup() override { panel_.release(); }
  // The newest open box: the only one whose buttons take presses.
  bool newest() const;
  // Removes the box at once, without fading.
  void remove_now();

  int ask_type = 0;
  std::string myText;
  double downscale = 0;
  int save_layer = 0;
  double alpha = 0;
  int death = 0;
  int create_button = 0;
  double myScale = 1;
  double txtScale = 1;
  int fade_steps = 0;
  int stack_order = 0;  // creation order among open boxes
  double cx = 0, cy = 0;  // centre on the design screen
  // Draws the box and its text from one kept picture (tests turn it off to
  // compare with them drawn directly).
  bool use_layer = true;

 private:
  // The text the box shows and how: wrapped at w, lines sep apart.
  struct Words {
    std::string text;
    double y = 0, sep = -1, w = -1, scale = 1;
    bool wrapped = true;
  };
  Words words() const;
  void draw_box(double a) const;
  bool make_panel();
  KeptPanel panel_;
};

class obj_Asker_Button : public Instance {
 public:
  obj_Asker_Button();
  void step() override;
  void draw_gui() override;
  int type = 0;  // 0 accept, 1 decline
  int ask_type = 0;
  int father = -1;  // id of the box
  int press = 0;
  double scale = 1;
  double alpha = 0;
  double px = 0, py = 0;

 private:
  void act(obj_Asker& box);
};

class obj_Asker_Reward : public Instance {
 public:
  obj_Asker_Reward();
  void step() override;
  void draw_gui() override;
  int ask_type = 5;
  int father = -1;
  int press = 0;
  double scale = 1;
  double alpha = 0;
  double px = 0, py = 0;
};

}  // namespace ond
