#pragma once
// The settings panel with its rows and the brightness slider, and the back
// button of the menu screens.
#include "core/press.h"
#include "platform/engine.h"

namespace ond {

// The settings panel; `death` 1 makes it close.
class obj_backSettings : public Instance {
 public:
  obj_backSettings();
  void create() override;
  void step() override;
  void draw() override {}
  void draw_gui() override;

  double alpha = 0;
  int death = 0;
};

// Opens the settings panel at the room's centre and gives it input; an
// already open panel is returned as it is.
obj_backSettings* open_settings_panel();

// One row of the panel. Kinds: 0 music, 1 sound, 3 language, 4 reset progress
// (main menu) or back to the menu (inside a level), 5 close.
class obj_menu_settingsButton : public Instance {
 public:
  obj_menu_settingsButton();
  void step() override;
  void draw() override {}
  void draw_gui() override;

  int type = 0;
  int father = -1;  // id of the panel
  double alpha = 0;
  int press = 0;
  double scale = 1;

 private:
  void act();
  int sprite() const;
  PressAnim anim_;
};

// The brightness slider: the knob runs 580 px along the bar.
class obj_menu_settingsPolzun : public Instance {
 public:
  obj_menu_settingsPolzun();
  void create() override;
  void step() override;
  void draw() override {}
  void draw_gui() override;

  int father = -1;
  double alpha = 0;
  int press = 0;
  double xx = 290;
  double scale = 1;
  double bar_left = 0;  // where the bar starts, on the design screen
};

// The arrow back to the main menu on the level chooser and the diary list.
class obj_backbutton : public Instance {
 public:
  obj_backbutton();
  void step() override;
  void draw() override {}
  void draw_gui() override;

  double alpha = 0;
  int press = 0;
  double scale = 1;
};

// The brightness as the knob shows it: two decimals, whole numbers bare.
std::string brightness_label(double b);

}  // namespace ond
