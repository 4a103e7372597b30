#pragma once
// The language panel: thirteen buttons, each naming its language in that
// language's own script. Picking one reloads every text at once.
#include "core/press.h"
#include "platform/engine.h"

namespace ond {

class obj_backSettings_language : public Instance {
 public:
  obj_backSettings_language();
  void create() override;
  void step() override;
  void draw() override {}
  void draw_gui() override;

  double alpha = 0;
  int death = 0;
  int saved_layer = 0;  // the input layer found at creation
};

class obj_menu_settingsButton_language : public Instance {
 public:
  obj_menu_settingsButton_language();
  void step() override;
  void draw() override {}
  void draw_gui() override;

  int type = 0;  // the language number
  int father = -1;
  double alpha = 0;
  int press = 0;
  double scale = 1;

 private:
  PressAnim anim_;
};

// The font a language's name is drawn in on its button.
int language_name_font(int lan);

}  // namespace ond
