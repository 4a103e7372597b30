#pragma once
// The picture behind a scene room of levels 0 to 2: chosen by room and story
// flags, loaded from its file when the room starts, freed when it ends; it can
// zoom in (the level-0 door pad) and bob (the wake-up scenes).
#include <string>

#include "platform/engine.h"

namespace ond {

class ctr;

// The picture file of a scene room for the flags now (a path under the
// asset directory), or "" for a room without one.
std::string back_picture(const std::string& room, const ctr& c);

class obj_back : public Instance {
 public:
  obj_back();
  void create() override;
  void step() override;
  void draw() override;
  void room_end() override;
  void cleanup() override;

  // Frees the picture and marks it unloaded: the next step loads the one
  // that the flags now choose.
  void reload();
  // Where the next frame's draw places the picture (its centre and
  // scale), as the zoom eases on.
  void next_place(double& nx, double& ny, double& ns) const;
  // Where the first frame of a zoom in places it, were the zoom to start
  // at the next frame (the pointer is down on what starts it).
  void zoom_in_place(double& nx, double& ny, double& ns) const;
  // Has that frame made ahead, on other threads.
  void prepare_zoom_in() const;

  std::string location = "noone";
  int location_image = -1;
  double sp_x = 0, sp_y = 0;
  int zoomIn = 0;
  double zoom_x = 0, zoom_y = 0;
  double zoom_xtrav = 0, zoom_ytrav = -200;
  double scale = 1;

 private:
  // The scale after one more step of the zoom's ease.
  double next_scale(double k) const;
  void free_picture();
};

}  // namespace ond
