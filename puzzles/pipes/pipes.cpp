/*
 * Loads a board of pipe tiles from the puzzle table, lets taps turn them and leaves for the next
 * room once each tile stands as the answer says. The table is read once through pipe_board and
 * shared by all; the controller keeps just the current orientations and SOBRANO, the count of
 * tiles that match. create counts the matches afresh, turn adjusts the count, and step compares it
 * with the number of tiles after a short lead-in. A hint sweeps strips of a solved picture over
 * the board, and a separate button object leaves the room.
 */
#include "puzzles/pipes/pipes.h"

#include <cmath>
#include <fstream>

#include "core/ctr.h"
#include "core/press.h"
#include "core/travel.h"
#include "platform/app.h"
#include "platform/draw.h"
#include "platform/log.h"
#include "platform/system.h"

namespace ond {

OND_OBJECT(vodoprovod_controller, "");
OND_OBJECT(obj_vodoprovod_exit, "");

namespace {

constexpr int N = 1, E = 2, S = 4, W = 8;
constexpr double kCell = 128;      // the tile pictures' side
constexpr int kHelpW = 1792, kHelpH = 896;
constexpr int kTurnA = 56, kTurnB = 6;
constexpr int kExitRoom = 5;

// An orientation is an index into both lists, so they must keep the same length and order, and
// each next entry must be a clockwise quarter turn. For u the openings run N E, E S, S W, W N. A
// kind with a single entry has just orientation 0, so its tile matches the answer from the start
// and a tap leaves it as it is.
const std::vector<PipeKind>& kinds() {
  static const std::vector<PipeKind> k = {
      {"t", {0, 1}, {E | W, N | S}},
      {"k", {2}, {N | E | S | W}},
      {"u", {3, 4, 5, 6}, {N | E, E | S, S | W, W | N}},
      {"r1", {7}, {E | W}},
      {"r2", {8}, {N | S}},
      {"s", {9}, {E | W}},
      {"f", {10, 11, 12, 13}, {E | S | W, S | W | N, W | N | E, N | E | S}},
  };
  return k;
}

int orientations(const PipeTile& t) {
  const PipeKind* k = pipe_kind(t.kind);
  return k ? static_cast<int>(k->frames.size()) : 1;
}

double frame_scale() {
  const ctr* c = CTR_or_null();
  return c ? c->c : 1;
}

}  // namespace

const PipeKind* pipe_kind(const std::string& name) {
  for (const PipeKind& k : kinds())
    if (k.name == name) return &k;
  return nullptr;
}

// Adding n - 1 steps back by one without going negative: with four orientations an answer of 0
// becomes 3, and the next tap brings it to 0 again. A one_short outside the board changes nothing.
std::vector<int> PipeBoard::near_solved() const {
  std::vector<int> a = answer;
  if (one_short >= 0 && one_short < static_cast<int>(a.size())) {
    const int n = orientations(tiles[one_short]);
    a[one_short] = (a[one_short] + n - 1) % n;
  }
  return a;
}

// First checks each opening against its neighbour, then walks the openings from tile 0 to see that
// all tiles are reached. The first part alone would pass two separate closed loops. An empty board
// or a list of another length gives false.
bool PipeBoard::joined(const std::vector<int>& angles) const {
  if (angles.size() != tiles.size() || tiles.empty()) return false;
  auto at = [&](int col, int row) {
    for (size_t i = 0; i < tiles.size(); ++i)
      if (tiles[i].col == col && tiles[i].row == row) return static_cast<int>(i);
    return -1;
  };
  auto open = [&](int i) {
    const PipeKind* k = pipe_kind(tiles[i].kind);
    if (!k) return 0;
    const int o = angles[i];
    return o >= 0 && o < static_cast<int>(k->openings.size()) ? k->openings[o] : 0;
  };
  const int dx[4] = {0, 1, 0, -1}, dy[4] = {-1, 0, 1, 0};
  const int dir[4] = {N, E, S, W}, back[4] = {S, W, N, E};
  std::vector<int> seen(tiles.size(), 0), stack = {0};
  seen[0] = 1;
  for (size_t i = 0; i < tiles.size(); ++i)
    for (int d = 0; d < 4; ++d) {
      if (!(open(static_cast<int>(i)) & dir[d])) continue;
      const int j = at(tiles[i].col + dx[d], tiles[i].row + dy[d]);
      // An end piece may open to the outside: that is where the water runs.
      if (j < 0) {
        if (tiles[i].kind == "s") continue;
        return false;
      }
      if (!(open(j) & back[d])) return false;
    }
  // The walk needs no look at the neighbour's side of the joint, since the loop above has already
  // shown that each joint is open both ways.
  while (!stack.empty()) {
    const int i = stack.back();
    stack.pop_back();
    for (int d = 0; d < 4; ++d) {
      if (!(open(i) & dir[d])) continue;
      const int j = at(tiles[i].col + dx[d], tiles[i].row + dy[d]);
      if (j >= 0 && !seen[j]) {
        seen[j] = 1;
        stack.push_back(j);
      }
    }
  }
  for (int s : seen)
    if (!s) return false;
  return true;
}

PipeBoard load_pipe_board(const std::string& path) {
  std::ifstream f(path);
  // Parsing without exceptions turns broken text into a discarded value and a missing file gives
  // null; neither is an object, so both end in the fallback below.
  const nlohmann::json all = f ? nlohmann::json::parse(f, nullptr, false) : nlohmann::json();
  auto fallback = [&](const std::string& why) {
    // No board at all lets the player through rather than trapping them.
    log_error(path + ": " + why + "; the pipes board is left out");
    return PipeBoard{};
  };
  if (!all.is_object() || !all.contains("pipes") || !all["pipes"].is_object())
    return fallback("no pipes table");
  const nlohmann::json& j = all["pipes"];
  if (!j.contains("tiles") || !j["tiles"].is_array() || !j.contains("answer") ||
      !j["answer"].is_array() || j["tiles"].size() != j["answer"].size() || j["tiles"].empty())
    return fallback("tiles and answer do not match");
  PipeBoard b;
  for (size_t i = 0; i < j["tiles"].size(); ++i) {
    const nlohmann::json& t = j["tiles"][i];
    if (!t.is_array() || t.size() != 3 || !t[0].is_string() || !t[1].is_number_integer() ||
        !t[2].is_number_integer() || !pipe_kind(t[0].get<std::string>()))
      return fallback("tile " + std::to_string(i) + " is unreadable");
    PipeTile tile{t[0].get<std::string>(), t[1].get<int>(), t[2].get<int>()};
    if (tile.col < 0 || tile.col > 11 || tile.row < 0 || tile.row > 4)
      return fallback("tile " + std::to_string(i) + " lies off the board");
    const nlohmann::json& a = j["answer"][i];
    // The kind was checked first, so orientations gives its real count here. This bound is what
    // lets make_help_surface use the answer as an index without a check.
    if (!a.is_number_integer() || a.get<int>() < 0 || a.get<int>() >= orientations(tile))
      return fallback("the answer of tile " + std::to_string(i) + " is no orientation");
    b.tiles.push_back(tile);
    b.answer.push_back(a.get<int>());
  }
  // Without a whole number here the board keeps its default of 24. A given tile needs at least two
  // orientations, or near_solved would return the answer itself and the board would start solved.
  if (j.contains("one_short") && j["one_short"].is_number_integer()) {
    const int k = j["one_short"].get<int>();
    if (k < 0 || k >= static_cast<int>(b.tiles.size()) || orientations(b.tiles[k]) < 2)
      return fallback("the tile left one short cannot turn");
    b.one_short = k;
  }
  return b;
}

// The path is taken on the first call and the board is then kept for the whole run, so the data
// folder has to be set before that. The references handed out stay valid.
const PipeBoard& pipe_board() {
  static const PipeBoard b = [] {
    std::string dir = options().data_dir;
    if (dir.empty()) dir = default_data_dir();
    return load_pipe_board(dir + "/puzzles.json");
  }();
  return b;
}

// ---------------------------------------------------------------- board

vodoprovod_controller::vodoprovod_controller() {
  expose("ns", &ns);
  expose("angles", &angles);
  expose("r", &r);
  expose("rTrue", &rTrue);
  expose("SOBRANO", &SOBRANO);
  expose("help_center", &help_center);
  expose("help", &help);
  expose("activate_help", &activate_help);
  expose("timer", &timer);
  expose("done", &done);
}

void vodoprovod_controller::create() {
  sys::randomize();
  const PipeBoard& b = pipe_board();
  r = b.answer;
  rTrue = b.near_solved();
  ctr& c = CTR();
  if (c.condition[2][13] != 0) {
    angles = rTrue;
  } else {
    // The shuffle may put tiles right by chance, so the count below is taken from the real
    // orientations and does not start from an assumed 0.
    angles.assign(b.tiles.size(), 0);
    for (size_t i = 0; i < b.tiles.size(); ++i)
      angles[i] = sys::irandom(orientations(b.tiles[i]) - 1);
  }
  SOBRANO = 0;
  for (size_t i = 0; i < angles.size(); ++i) SOBRANO += angles[i] == r[i] ? 1 : 0;
  help_center = -800;
  help = 0;
  activate_help = 0;
  timer = 0;
  done = 0;
}

double vodoprovod_controller::tile_x(int i) const {
  return x + kCell * ns * pipe_board().tiles[i].col;
}

double vodoprovod_controller::tile_y(int i) const {
  return y + kCell * ns * pipe_board().tiles[i].row;
}

// Tiles are squares of 128 x 0.8 = 102.4 pixels, so a point must lie less than 51.2 from a centre
// both ways. A point exactly on a shared edge belongs to neither tile; turn ignores the -1.
int vodoprovod_controller::tile_at(double px, double py) const {
  const double half = kCell * ns / 2;
  for (int i = 0; i < static_cast<int>(angles.size()); ++i)
    if (std::fabs(px - tile_x(i)) < half && std::fabs(py - tile_y(i)) < half) return i;
  return -1;
}

bool vodoprovod_controller::input_free() {
  const ctr* c = CTR_or_null();
  return c && c->clickable_layer == 0 && c->mouseOnUI == 0 &&
         !engine().exists<obj_smoothTravel>();
}

void vodoprovod_controller::turn(int i) {
  if (i < 0 || i >= static_cast<int>(angles.size())) return;
  sfx_audio_play(sys::irandom(1) == 0 ? kTurnA : kTurnB, 1);
  const bool was = angles[i] == r[i];
  angles[i] = (angles[i] + 1) % orientations(pipe_board().tiles[i]);
  const bool now = angles[i] == r[i];
  // Adds the change alone: leaving the right orientation gives -1, reaching it +1, and a tile with
  // one orientation 0. Code that writes angles elsewhere must count again as create does.
  SOBRANO += (now ? 1 : 0) - (was ? 1 : 0);
}

void vodoprovod_controller::step() {
  Engine& e = engine();
  ctr& c = CTR();
  if (e.mouse_released() && input_free()) turn(tile_at(e.mouse_x(), e.mouse_y()));

  // Each start of hint mode gives a sweep of its own.
  if (c.open_eyes == 1 && activate_help == 0) {
    activate_help = 1;
    help = 900;
  }
  if (c.open_eyes != 1) activate_help = 0;
  // The band runs from -800 to past 2464 in steps of 8 and then jumps back, about 410 steps a
  // pass, so 900 steps give two passes and the start of a third. Leaving hint mode early does not
  // stop them; it just allows the next start.
  if (help > 0) {
    --help;
    if (help_center <= 1664 + 800)
      help_center += help_speed;
    else
      help_center = -800;
  }

  if (timer < 10) {
    timer = std::min(10.0, timer + 0.1 * frame_scale());
    // At a frame scale of 1 this takes 100 steps. Adding 0.1 that often ends slightly under 10,
    // and the tolerance spares the extra step.
    if (timer < 10 - 1e-6) return;
    timer = 10;
  }
  // The tap was handled at the top of the step, so the last turn ends the puzzle at once. An empty
  // board has 0 of 0 right and passes here too. done keeps the travel from being asked for again.
  if (done == 0 && SOBRANO >= static_cast<int>(angles.size())) {
    done = 1;
    c.condition[2][13] = 0;
    c.r3_2timer = 40;
    room_travel(room::kLevel2Film);
  }
}

// Draws the answer once into an off-screen picture so that the strips can be cut from it. The
// first tile's centre lies at (128, 128), which leaves room for its upper left half; draw takes
// kCell off again, and the strips land exactly on the tiles.
void vodoprovod_controller::make_help_surface() {
  help_surface_ = gfx::surface_create(kHelpW, kHelpH);
  if (help_surface_ < 0 || !gfx::surface_set_target(help_surface_)) return;
  gfx::surface_clear(help_surface_, gfx::c_black, 0);
  const int spr = gfx::sprite_find("vd_help");
  const PipeBoard& b = pipe_board();
  for (size_t i = 0; i < b.tiles.size(); ++i) {
    const PipeKind* k = pipe_kind(b.tiles[i].kind);
    if (spr < 0 || !k) continue;
    gfx::draw_sprite_ext(spr, k->frames[r[i]], kCell + kCell * ns * b.tiles[i].col,
                         kCell + kCell * ns * b.tiles[i].row, ns, ns, 0, gfx::c_white, 1);
  }
  gfx::surface_reset_target();
}

void vodoprovod_controller::draw() {
  const PipeBoard& b = pipe_board();
  const int spr = gfx::sprite_find("vd_tiles");
  for (size_t i = 0; i < b.tiles.size() && i < angles.size(); ++i) {
    const PipeKind* k = pipe_kind(b.tiles[i].kind);
    if (spr < 0 || !k) continue;
    const int o = angles[i] % static_cast<int>(k->frames.size());
    gfx::draw_sprite_ext(spr, k->frames[o], tile_x(i), tile_y(i), ns, ns, 0, gfx::c_white, 1);
  }
  if (options().debug) {
    gfx::set_font(5);
    gfx::set_colour(gfx::rgb(0, 255, 0));
    gfx::set_alpha(1);
    for (size_t i = 0; i < angles.size(); ++i)
      gfx::draw_text(tile_x(i) - 30, tile_y(i) - 20,
                     "a:" + std::to_string(angles[i]) + "\n true:" + (angles[i] == r[i] ? "1" : "0"));
    gfx::draw_text(200, 200, "SOBRANO:" + std::to_string(SOBRANO) + "/ 39");
    gfx::set_colour(gfx::c_white);
  }
  if (help <= 0) return;
  // Made at the first hint and again whenever the surface no longer exists.
  if (!gfx::surface_exists(help_surface_)) make_help_surface();
  // Strips of the solved board, brightest in the middle of the band.
  for (int i = 0; i <= 384; i += static_cast<int>(help_step)) {
    // At i = 0 this is 1.1, cut to 1; at i = 384 it is 0.1 + 32 / 800 = 0.14. A step of 16 in i
    // moves each side by 8, the width of a strip, so strips adjoin; another help_step would leave
    // gaps or overlaps.
    const double a = std::min(1.0, 0.1 + (help_w - 2.0 * i) / help_w);
    const double half = i / 2.0;
    for (double side : {half, -half}) {
      const double sx = help_center + side;
      if (sx < 0 || sx + 8 > kHelpW) continue;
      gfx::draw_surface_part(help_surface_, static_cast<int>(sx), 0, 8, kHelpH, x - kCell + sx,
                             y - kCell, a);
    }
  }
}

void vodoprovod_controller::cleanup() {
  if (help_surface_ >= 0) gfx::surface_free(help_surface_);
  help_surface_ = -1;
}

// ---------------------------------------------------------------- exit

obj_vodoprovod_exit::obj_vodoprovod_exit() {
  expose("press", &press);
  expose("scale", &scale);
}

void obj_vodoprovod_exit::create() {
  depth = -11000;
  press = 0;
  scale = 1;
  sprite_index = gfx::sprite_find("spr_cutter_exit");
}

void obj_vodoprovod_exit::step() {
  Engine& e = engine();
  const ctr& c = CTR();
  // The hit area uses the same place and scale as draw_gui, and both want layer 0, so the button
  // takes presses just while it is shown.
  if (press == 0 && e.mouse_pressed() && c.clickable_layer == 0 &&
      gui_hit_centred(sprite_index, 60, 60, image_xscale * scale))
    press = 1;
  // press runs 0, 1, 2 and back to 0: the button shrinks to 0.9, asks for the travel at the
  // smallest point, then grows back. At a frame scale of 1 each way takes five steps, and a new
  // press counts only at 0.
  if (press == 1) {
    scale -= 0.02 * c.c;
    if (scale <= 0.9 + 1e-9) {
      scale = 0.9;
      press = 2;
      room_travel(kExitRoom);
    }
  } else if (press == 2) {
    scale += 0.02 * c.c;
    if (scale >= 1 - 1e-9) {
      scale = 1;
      press = 0;
    }
  }
}

void obj_vodoprovod_exit::draw_gui() {
  if (CTR().clickable_layer != 0) return;
  draw_centred(sprite_index, 60, 60, image_xscale * scale, 1);
}

}  // namespace ond
