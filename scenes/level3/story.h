#pragma once
// What stands on level 3's planes: tap spots that act, pictures that follow
// the flags, diary pages to pick up, hint markers.
#include <string>

#include "platform/engine.h"

namespace ond {

// Shown and live only while its plane is the shown one.
class plane_bound : public Instance {
 public:
  void create() override;
  bool on_shown_plane() const;
  int current_layer = -1;

 protected:
  plane_bound();
};

class obj_level_triggers : public plane_bound {
 public:
  obj_level_triggers();
  void begin_step() override;
  void step() override;
  void draw() override {}

  int trigger_index = 0;
  int active = 0;

 private:
  void act(int plane);
  void ahead(int plane);
  int age_ = 0;             // frames it was live
  int ahead_asked_ = -1000;  // when it last asked for a page's sheet
};

class obj_room_parts_render : public plane_bound {
 public:
  obj_room_parts_render();
  void create() override;
  void step() override;

  int part_index = 0;
  int drawme = 0;

 private:
  void choose(int plane);
  void animate_drawer();
  void animate_safe();
  void set_picture(const char* name);
};

class obj_note_item : public plane_bound {
 public:
  obj_note_item();
  void create() override;
  void step() override;
  void draw() override;

  int note_index = 0;
  int taked = 0;  // 0 lying, 1 being read, 2 closing
  double takingA = 0;
  double sc = 0.1;
  double scaleMin = 0.1;
  int age = 0;

 private:
  bool opened_this_frame_ = false;
  int sheet_asked_ = -1000;  // the age at which its sheet was last asked for ahead
};

class obj_eye_helper : public plane_bound {
 public:
  obj_eye_helper();
  void create() override;
  void step() override;

  int help_index = 0;
  int show_help = 0;
};

}  // namespace ond
