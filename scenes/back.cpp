#include "scenes/back.h"

#include <cmath>
#include <filesystem>
#include <map>
#include <vector>

#include "core/ctr.h"
#include "platform/app.h"
#include "platform/draw.h"

namespace ond {

OND_OBJECT(obj_back, "");

namespace {

// Rooms whose picture never changes.
const std::map<std::string, std::string>& fixed_pictures() {
  static const std::map<std::string, std::string> m = {
      {"rm_ch1_0", "Room1/render_0"},     {"rm_ch1_1", "Room1/render_0"},
      {"rm_ch1_2", "Room1/render_1"},     {"rm_ch1_3", "Room1/render_2"},
      {"rm_ch1_4", "Room2/render_0"},     {"rm_ch1_5", "Room2/render_1"},
      {"rm_ch1_6", "Room2/render_2"},     {"rm_ch1_7", "Room2/render_3"},
      {"rm_ch1_8", "Room3/render_1"},     {"rm_ch1_9", "Room3/render_2"},
      {"rm_ch1_10", "Room2/render_4"},    {"rm_ch1_11", "Room3/render_3"},
      {"rm_ch1_12", "Room3/render_4"},    {"rm_ch1_13", "Room4/foodLocker_0"},
      {"rm_ch1_14", "Room5/render_0"},    {"rm_ch1_15", "Room5/render_1"},
      {"rm_ch1_16", "Room5/render_2"},    {"rm_ch1_17", "Room6/render_0"},
      {"rm_ch1_18", "Room6/render_1"},    {"rm_ch1_19", "Room1/pre_render_0"},
      {"rm_ch2_0", "Room1_2/room_0_0"},   {"rm_ch2_2", "Room1_2/room_1"},
      {"rm_ch2_3", "Room1_2/room_4"},     {"rm_ch2_4", "Room1_2/room_0_1"},
      {"rm_ch2_6", "Room1_2/room_8"},     {"rm_ch2_7", "Room1_2/room_5_1"},
      {"rm_ch2_8", "Room1_2/room_5_3"},   {"rm_ch2_9", "Room1_2/room_8_1"},
      {"rm_ch2_10", "Room1_2/room_8_3"},  {"rm_ch2_12", "Room1_2/room_2"},
      {"rm_ch2_13", "Room1_2/render_2_v2"}, {"rm_ch2_14", "Room1_2/render_1_v2"},
      {"rm_ch2_15", "Room1_2/room_3"},    {"rm_ch2_17", "Room1_2/obr_render_0"},
      {"rm_ch2_18", "Room1_2/room_8_3_button"}, {"rm_ch2_19", "Room1_2/render_4"},
      {"rm_ch2_20", "Room1_2/room_6"},    {"rm_ch2_21", "Room1_2/render_5"},
      {"rm_ch2_22", "Room1_2/render_8"},  {"rm_ch2_23", "Room1_2/render_8_1"},
      {"rm_ch2_puzzle1", "Room1_2/render_5"},
      {"rm_ch3_0", "Room1_3/blur_render0_0"}, {"rm_ch3_0_1", "Room1_3/blur_render0_0"},
      {"rm_ch3_1", "Room1_3/render_0"},   {"rm_ch3_1_1", "Room1_3/render_0"},
      {"rm_ch3_2", "Room1_3/render_6"},   {"rm_ch3_2_2", "Room1_3/render_5"},
      {"rm_ch3_5", "Room1_3/render_8"},   {"rm_ch3_8", "Room1_3/render_16"},
      {"rm_ch3_10", "Room1_3/render_7"},  {"rm_ch3_11", "Room1_3/render_7_2"},
  };
  return m;
}

struct FlagPicture {
  int group, flag;
  std::vector<std::string> files;  // by flag value; the last serves every higher value
};

// Rooms whose picture follows a story flag.
const std::map<std::string, FlagPicture>& flag_pictures() {
  static const std::map<std::string, FlagPicture> m = {
      {"rm_ch2_1", {1, 0, {"Room1_2/room_0_2", "Room1_2/room_0"}}},
      {"rm_ch2_5", {1, 0, {"Room1_2/room_5_0", "Room1_2/room_5"}}},
      {"rm_ch2_11", {1, 1, {"Room1_2/room_5_5", "Room1_2/render_7"}}},
      {"rm_ch2_16", {1, 3, {"Room1_2/render_0", "Room1_2/render_1", "Room1_2/render_3"}}},
      {"rm_ch3_3", {2, 10, {"Room1_3/render_9", "Room1_3/render_11"}}},
      {"rm_ch3_4", {2, 10, {"Room1_3/render_12", "Room1_3/render_13"}}},
      {"rm_ch3_6", {2, 10, {"Room1_3/render_16", "Room1_3/render_10"}}},
      {"rm_ch3_7", {2, 10, {"Room1_3/render_14", "Room1_3/render_15"}}},
  };
  return m;
}

double flag_value(const ctr& c, int group, int flag) {
  if (group < 0 || group >= static_cast<int>(c.condition.size())) return 0;
  const auto& g = c.condition[group];
  return flag >= 0 && flag < static_cast<int>(g.size()) ? g[flag] : 0;
}

}  // namespace

namespace {

// The flags are read through `c`; without a controller every flag counts 0.
std::string picture_for(const std::string& room, const ctr* c) {
  // The pictures are shipped as PNG rendered from our own vector art.
  auto fixed = fixed_pictures().find(room);
  if (fixed != fixed_pictures().end()) return "rooms/" + fixed->second + ".png";
  auto flagged = flag_pictures().find(room);
  if (flagged == flag_pictures().end()) return "";
  const FlagPicture& fp = flagged->second;
  double v = c ? flag_value(*c, fp.group, fp.flag) : 0;
  size_t k = v <= 0 ? 0 : static_cast<size_t>(v);
  if (k >= fp.files.size()) k = fp.files.size() - 1;
  return "rooms/" + fp.files[k] + ".png";
}

}  // namespace

std::string back_picture(const std::string& room, const ctr& c) { return picture_for(room, &c); }

namespace {
// The picture the flags choose is decoded while the fade to its room runs.
void back_ahead(Engine&, const std::string& room) {
  if (const ctr* c = CTR_or_null()) {
    const std::string file = picture_for(room, c);
    if (!file.empty()) gfx::decode_ahead_file(file);
  }
}
const bool back_ahead_known = (room_ahead_hooks().push_back(&back_ahead), true);
}  // namespace

namespace {

// A zoom ends once the picture lies within a quarter of a pixel of its
// place, as a valve's wheel ends its turn: on whole pixels again, it and
// what follows it are copied as they are, not blended or scaled for steps
// nobody could see, over thousands of frames of an ease that never quite
// arrives.
constexpr double kSettledPx = 0.25;
double settled(double v, double to, double within) { return std::fabs(v - to) < within ? to : v; }

}  // namespace

obj_back::obj_back() {
  expose("location", &location);
  expose("location_image", &location_image);
  expose("sp_x", &sp_x);
  expose("sp_y", &sp_y);
  expose("zoomIn", &zoomIn);
  expose("zoom_x", &zoom_x);
  expose("zoom_y", &zoom_y);
  expose("zoom_xtrav", &zoom_xtrav);
  expose("zoom_ytrav", &zoom_ytrav);
  expose("scale", &scale);
}

void obj_back::create() {
  // Behind every scene object, but inside the brightness pass.
  depth = 900;
  image_xscale = image_yscale = scale;
}

void obj_back::step() {
  Engine& e = engine();
  ctr* c = CTR_or_null();
  const double k = c ? c->c : 1;

  x = e.room_width() / 2.0 + zoom_x + sp_x;
  y = e.room_height() / 2.0 + zoom_y + sp_y;

  const double to_x = zoomIn == 1 ? zoom_xtrav : 0.0;
  const double to_y = zoomIn == 1 ? zoom_ytrav : 0.0;
  scale = next_scale(k);
  zoom_x = settled(zoom_x + (to_x - zoom_x) * 0.2 * k, to_x, kSettledPx);
  zoom_y = settled(zoom_y + (to_y - zoom_y) * 0.2 * k, to_y, kSettledPx);
  image_xscale = image_yscale = scale;

  // A zoom anywhere would move the picture under hotspots that stay put:
  // kept only as a debugging aid.
  if (options().debug && e.mouse_right_pressed()) zoomIn = zoomIn == 1 ? 0 : 1;

  if (location == "noone") {
    free_picture();
    const std::string file = picture_for(e.room_name(), c);
    // A missing file leaves the room without a background, quietly.
    std::error_code ec;
    if (!file.empty() && std::filesystem::exists(gfx::asset_dir() + "/" + file, ec))
      location_image = gfx::sprite_add(file, 1, 800, 450);
    location = file.empty() ? std::string("none") : file;
  }
}

double obj_back::next_scale(double k) const {
  const double to_scale = zoomIn == 1 ? 1.6 : 1.0;
  // Its edges lie within 1600 px of where the zoom is held still.
  return settled(scale + (to_scale - scale) * 0.2 * k, to_scale, kSettledPx / 1600);
}

void obj_back::draw() {
  if (location_image < 0 || !gfx::sprite_exists(location_image)) return;
  const int w = gfx::sprite_info(location_image).width;
  if (static_cast<int>(w * scale) == w) {
    gfx::draw_sprite_ext(location_image, 0, x, y, scale, scale, 0, gfx::c_white, 1);
    return;
  }
  // Zoomed, the room is scaled on other threads a frame ahead, as the ease
  // of its next step is known, and kept while it stands still.
  gfx::draw_sprites_stacked({{location_image, x, y, scale, 1}});
  double nx, ny, ns;
  next_place(nx, ny, ns);
  gfx::prepare_sprites_stacked({{location_image, nx, ny, ns, 1}});
}

void obj_back::next_place(double& nx, double& ny, double& ns) const {
  const ctr* c = CTR_or_null();
  nx = engine().room_width() / 2.0 + zoom_x + sp_x;
  ny = engine().room_height() / 2.0 + zoom_y + sp_y;
  ns = next_scale(c ? c->c : 1);
}

void obj_back::zoom_in_place(double& nx, double& ny, double& ns) const {
  // This frame's step eases toward rest; the next one, zoomed, toward 1.6.
  const ctr* c = CTR_or_null();
  const double k = c ? c->c : 1;
  const double rest = next_scale(k);
  nx = engine().room_width() / 2.0 + zoom_x * (1 - 0.2 * k) + sp_x;
  ny = engine().room_height() / 2.0 + zoom_y * (1 - 0.2 * k) + sp_y;
  ns = rest + (1.6 - rest) * 0.2 * k;
}

void obj_back::prepare_zoom_in() const {
  if (zoomIn != 0 || location_image < 0 || !gfx::sprite_exists(location_image)) return;
  double nx, ny, ns;
  zoom_in_place(nx, ny, ns);
  gfx::prepare_sprites_stacked({{location_image, nx, ny, ns, 1}});
}

void obj_back::reload() {
  free_picture();
  location = "noone";
}

void obj_back::free_picture() {
  if (location_image >= 0 && gfx::sprite_exists(location_image)) gfx::sprite_delete(location_image);
  location_image = -1;
}

void obj_back::room_end() { free_picture(); }

void obj_back::cleanup() { free_picture(); }

}  // namespace ond
