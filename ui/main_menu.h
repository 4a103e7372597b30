#pragma once
// The main menu: background, logo with its glitch, and the menu buttons.
#include "platform/engine.h"

namespace ond {

// What a menu button does, by its `type`.
enum MenuButtonType {
  menu_select_level = 0,
  menu_settings = 1,
  menu_feedback = 3,
  menu_social = 4,
  menu_diary = 5,
  menu_continue = 7,
};

// The version shown in the corner of the menu.
inline constexpr const char* kGameVersion = "v1.1.11";

// Logo, version text and the timing that lets the buttons fade in.
class obj_menuDrawer : public Instance {
 public:
  obj_menuDrawer();
  void create() override;
  void step() override;
  void draw() override;

  double alpha = 0;   // logo opacity
  double timer2 = 0;  // start delay, 4 after 40 frames
  int candraw = 0;
  double timer = 0;   // glitch counter
};

class obj_menu_button : public Instance {
 public:
  obj_menu_button();
  void step() override;
  void draw() override;

  int type = menu_select_level;
  double alpha = 0;
  int cancreate = 0;
  int press = 0;  // 0 idle, 1 shrinking, 2 growing back
  double scale = 1;

 private:
  void place();
  void act();
};

// The menu's background picture, loaded from its file when the menu opens.
class obj_menuBack : public Instance {
 public:
  obj_menuBack();
  void create() override;
  void step() override;
  void draw() override;
  void room_end() override;
  void cleanup() override;

  std::string location = "noone";
  int location_image = -1;
  int dark_image = -1;  // the door darkened, made once
  double scale = 1;

 private:
  int steps_ = 0;  // up to 2: the darkened door is made from its second frame
  void free_picture();
  // The zoom's next step from `from`.
  double next_scale(double from) const;
};

// Whether a run is saved that Continue may go to (and Play would restart).
bool has_saved_run();

// Continue: loads the saved run and goes to its room, or starts again the
// level an old save was migrated to. Does nothing without a saved room.
void continue_saved_run();

}  // namespace ond
