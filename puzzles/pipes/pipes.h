#pragma once
// The pipes board of the pipes room: 39 tiles turned a quarter at a tap
// until one run of pipe joins both ends; a hint band that sweeps the solved
// board over the tiles; the button that leaves for the sewage entrance.
#include <array>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace ond {

// A tile kind: the frames of the tile sprite, one per orientation, and the
// openings (N E S W as bits 1 2 4 8) of each orientation.
struct PipeKind {
  std::string name;
  std::vector<int> frames;
  std::vector<int> openings;
};
// t, k, u, r1, r2, s, f; null for an unknown name.
const PipeKind* pipe_kind(const std::string& name);

struct PipeTile {
  std::string kind;
  int col = 0, row = 0;
};

struct PipeBoard {
  std::vector<PipeTile> tiles;
  std::vector<int> answer;  // orientation that counts as right, per tile
  int one_short = 24;       // the tile left one tap short after a drowning
  // The start after a drowning: the answer with that tile one tap back.
  std::vector<int> near_solved() const;
  // Whether every pipe end of the board in these orientations meets another,
  // apart from the outer ends of the two end pieces, and all tiles form one
  // run.
  bool joined(const std::vector<int>& angles) const;
};

// Reads the board from the puzzle table; anything unusable logs why and gives
// an empty board, which counts as solved.
PipeBoard load_pipe_board(const std::string& path);
const PipeBoard& pipe_board();

class vodoprovod_controller : public Instance {
 public:
  vodoprovod_controller();
  void create() override;
  void step() override;
  void draw() override;
  void cleanup() override;

  // A tap on tile i: the next orientation, the count kept, a turning sound.
  void turn(int i);
  // Which tile lies under a room point; -1 for none.
  int tile_at(double px, double py) const;
  // Centre of tile i in the room.
  double tile_x(int i) const;
  double tile_y(int i) const;
  // A tap may turn a tile: the scene owns input, the pointer is off the HUD
  // and no room fade runs.
  static bool input_free();

  double ns = 0.8;
  std::vector<int> angles;
  std::vector<int> r, rTrue;
  int SOBRANO = 0;
  double help_w = 800, help_step = 16, help_speed = 8, help_center = -800;
  int help = 0;
  int activate_help = 0;
  double timer = 0;
  int done = 0;  // 1 once solved

 private:
  void make_help_surface();
  int help_surface_ = -1;
};

class obj_vodoprovod_exit : public Instance {
 public:
  obj_vodoprovod_exit();
  void create() override;
  void step() override;
  void draw_gui() override;

  int press = 0;
  double scale = 1;
};

}  // namespace ond
