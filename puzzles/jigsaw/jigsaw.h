#pragma once
// The torn-note jigsaw of level 0: the note in the scene, the controller that
// cuts the note's picture into tabbed pieces one per frame, the pieces that
// are dragged, snap together and push each other apart, and the exit button.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/pixels.h"

namespace ond {

constexpr int kJigsawLayer = 112;
constexpr int kJigsawMessage = 90;
constexpr const char* kJigsawPicture = "puzzles/note.png";

// Values shared by the controller and its pieces, set when a controller is
// made.
struct JigsawShared {
  int size = 200;              // edge of a cell
  int Magnite_distance = 150;  // snap distance between offsets from home
  int pipka_size = 15;         // depth of a tab or notch
  int w = 1, h = 1;            // cells across and down
  int onclick_top = -1;        // id of the piece on top under the last press
};
JigsawShared& jigsaw_shared();

class cusocheck;

// The piece with the smallest depth under (x, y) by its pixels; among equal
// depths the one drawn last. Null when there is none.
cusocheck* get_top_instance(double x, double y);

class obj_Note1 : public Instance {
 public:
  obj_Note1();
  void create() override;
  void begin_step() override;
  void mouse_pressed() override;
  void draw() override;

 private:
  bool scene_picture_ = false;  // the scene draws the note itself
};

class cutter : public Instance {
 public:
  cutter();
  void create() override;
  void step() override;
  void end_step() override;  // the pieces' collision pass
  void draw() override;
  void global_pressed() override;
  void cleanup() override;

  // Frees the work pictures (once the cut is over, or on leaving).
  void free_work();

  std::string picture = kJigsawPicture;
  int fN = 0, i = 0, j = 0, N = 0;
  double timer = 0;
  int exit_puzzle = 0;
  // Vertical inner edges [column][row] and horizontal ones [row][column]:
  // side 0 or 1 and the apex's shift from the middle of the edge.
  std::vector<std::vector<int>> pipki_lp, sdvig_lp, pipki_ud, sdvig_ud;

 private:
  void cut_one();
  void solved();
  pixels::Image note_;
  bool work_freed_ = false;
};

class cusocheck : public Instance {
 public:
  cusocheck();
  void create() override;
  void step() override;
  void draw() override;
  void draw_gui() override;
  void mouse_pressed() override;
  void mouse_released() override;
  void global_held() override;
  void global_released() override;
  void cleanup() override;

  // Takes the picture (origin top left) and builds the pixel mask.
  void set_picture(pixels::Image img);
  const pixels::Image& picture() const { return pic_; }
  // Whether the piece has a solid pixel (opacity above 200) at room (px, py).
  bool solid_at(double px, double py) const;
  bool overlaps(const cusocheck& other) const;
  // Whether any solid pixel lies within r of (cx, cy).
  bool touches_circle(double cx, double cy, double r) const;
  int width() const { return pic_.w; }
  int height() const { return pic_.h; }
  void update_measures();  // pos_x, pos_y, sq, cenx, ceny
  // Joins the partner into this piece (this one was dropped on it).
  void merge_with(cusocheck& b);
  // 5 px straight away from (fx, fy).
  void push_from(double fx, double fy);

  int iam_big = 0;
  int changed = 0;
  double target_x = 0, target_y = 0;
  int ot = -1;  // id of the partner piece; itself when none
  double pos_x = 0, pos_y = 0, sq = 0, cenx = 0, ceny = 0;
  double prex = 0, prey = 0, premx = 0, premy = 0;

 private:
  void free_sprite();
  pixels::Image pic_;
  std::vector<uint8_t> solid_;
};

class obj_cutter_exit : public Instance {
 public:
  obj_cutter_exit();
  void create() override;
  void step() override;
  void draw() override;

  int press = 0;
  double scale = 1;
};

}  // namespace ond
