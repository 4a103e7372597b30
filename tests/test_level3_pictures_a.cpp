// Level 3, planes 1 to 14: every background and state picture is built, each
// state picture is cut to its part's box, and screenshots of the planes in a
// few states go to ONDREL_SHOT_DIR (or a temporary folder) to be looked at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/ctr.h"
#include "platform/draw.h"
#include "scenes/level3/story.h"
#include "scenes/level3/travel_effect.h"
#include "tests/harness.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;
namespace fs = std::filesystem;

namespace {

constexpr const char* kRoom = "rm_ch1_location4";

nlohmann::json layout() {
  std::ifstream f(fs::path(ONDREL_SOURCE_DIR) / "art/rooms/Room1_4/layout.json");
  return nlohmann::json::parse(f, nullptr, false);
}

// Plane, part, every picture that part can show.
struct PartPictures {
  int plane, part;
  std::vector<const char*> names;
};
const PartPictures kParts[] = {
    {1, 0, {"spr_loc4_zerkalo_mainview"}},
    {1, 1, {"spr_loc4_zerkalo_done"}},
    {1, 2, {"spr_loc4_mw_lever_up", "spr_loc4_mw_lever_down"}},
    {1, 3, {"spr_loc4_mw_codepass"}},
    {2, 0, {"spr_loc4_second_codepass"}},
    {4, 0, {"spr_loc4_zerkalo_in"}},
    {4, 1, {"spr_loc4_lever_up", "spr_loc4_lever_down"}},
    {6, 0, {"spr_loc4_kusok_kartiny"}},
    {6, 1, {"spr_loc4_plastina_small"}},
    {7, 0, {"spr_loc4_kusok_kartiny_big"}},
    {7, 1, {"spr_loc4_plastina_big"}},
    {8, 0, {"spr_loc4_lestnica_truba"}},
    {11, 0, {"spr_loc4_truba_osnovnoy"}},
    {11, 1, {"spr_loc4_yaschik_otkrytFar"}},
    {11, 2, {"spr_loc4_seyf_openedFar"}},
    {11, 3, {"spr_loc4_yaschik_lockFar"}},
    {11, 4, {"spr_loc4_lockPickFar"}},
    {11, 5, {"spr_loc4_keyInSeifFar"}},
    {11, 6, {"spr_loc4_note4_farAway"}},
    {12, 0, {"spr_loc4_chemKeyRust"}},
    {12, 1, {"spr_loc4_note4"}},
    {13, 0, {"spr_loc4_yaschik_zakryt"}},
    {13, 1, {"spr_loc4_yaschik_otkryt"}},
    {13, 2, {"spr_loc4_seyf_closed"}},
    {13, 3, {"spr_loc4_seyf_opened"}},
    {13, 4, {"spr_loc4_yaschik_lockSoFar"}},
    {14, 0, {"spr_loc4_yaschik_closed_anim1"}},
    {14, 1, {"spr_loc4_yaschik_lockNear"}},
};

TEST(Level3PicturesA, EveryBackgroundIsBuiltFullScreen) {
  const nlohmann::json lay = layout();
  ASSERT_TRUE(lay.is_object());
  for (int n = 1; n <= 14; ++n)
    for (const auto& pic : lay[std::to_string(n)]["pictures"])
      ondtest::expect_full_screen_png("rooms/Room1_4/" + pic.get<std::string>() + ".png",
                                      "plane " + std::to_string(n));
}

TEST(Level3PicturesA, EveryStatePictureIsCutToItsPartsBox) {
  Boot b;
  b.draw = false;
  Game g(b);
  const nlohmann::json lay = layout();
  ASSERT_TRUE(lay.is_object());
  std::ifstream tf(fs::path(ONDREL_SOURCE_DIR) / "data/sprites/level3a.json");
  const nlohmann::json table = nlohmann::json::parse(tf, nullptr, false);
  ASSERT_TRUE(table.is_object());
  std::map<std::string, nlohmann::json> frames;
  for (const auto& e : table["sprites"]) frames[e["name"].get<std::string>()] = e["frames"];
  std::map<std::pair<int, int>, bool> listed;
  for (const PartPictures& p : kParts) {
    listed[{p.plane, p.part}] = true;
    nlohmann::json box;
    for (const auto& e : lay[std::to_string(p.plane)]["parts"])
      if (e["index"] == p.part) box = e["box"];
    ASSERT_TRUE(box.is_array()) << "no box for " << p.plane << "/" << p.part;
    const unsigned w = box[2].get<unsigned>(), h = box[3].get<unsigned>();
    for (const char* name : p.names) {
      SCOPED_TRACE(name);
      const int spr = gfx::sprite_find(name);
      ASSERT_GE(spr, 0);
      const gfx::SpriteInfo i = gfx::sprite_info(spr);
      // The part stands at its box's centre: a picture of another size or
      // origin would sit off the background's drawing.
      EXPECT_EQ(i.origin_x, int(w / 2));
      EXPECT_EQ(i.origin_y, int(h / 2));
      ASSERT_TRUE(frames.count(name));
      for (const auto& file : frames[name]) {
        const fs::path png = fs::path(ONDREL_ASSET_DIR) / file.get<std::string>();
        const ondtest::PngSize ps = ondtest::png_size(png);
        ASSERT_TRUE(ps.ok) << png << " was not built";
        EXPECT_EQ(ps.w, w) << png;
        EXPECT_EQ(ps.h, h) << png;
      }
    }
  }
  // The drawer slides open over several frames.
  EXPECT_GE(gfx::sprite_info(gfx::sprite_find("spr_loc4_yaschik_closed_anim1")).frames, 6);
  // Every part of these planes but the drawer's page (a diary picture) is listed.
  for (int n = 1; n <= 14; ++n)
    for (const auto& e : lay[std::to_string(n)]["parts"]) {
      const int k = e["index"];
      if (n == 14 && k == 3) continue;
      EXPECT_TRUE(listed.count({n, k})) << "part " << n << "/" << k << " has no picture listed";
    }
}

TEST(Level3PicturesA, TapBoxesKeepClearOfTheHintEye) {
  // The eye stands lower than the rest of the top right corner: a way out
  // drawn under it could not be tapped there.
  Boot b;
  b.draw = false;
  Game g(b);
  ctr& c = CTR();
  c.currentLevel = 3;
  c.current_plane = 1;
  g.e().room_goto(kRoom);
  g.frames(3);
  Instance* eye = g.find("obj_UI_eye");
  ASSERT_NE(eye, nullptr);
  const Instance::Box e = eye->bbox();
  ASSERT_GT(e.bottom, e.top);
  const nlohmann::json lay = layout();
  for (int n = 1; n <= 14; ++n) {
    const nlohmann::json& p = lay[std::to_string(n)];
    std::vector<nlohmann::json> boxes;
    for (const auto& r : p["regions"]) boxes.push_back(r["box"]);
    for (const auto& t : p["triggers"]) boxes.push_back(t["box"]);
    if (p.contains("keypad"))
      for (const auto& k : p["keypad"]["keys"]) boxes.push_back(k["box"]);
    for (const auto& bx : boxes) {
      const double x0 = bx[0], y0 = bx[1], x1 = x0 + bx[2].get<double>(), y1 = y0 + bx[3].get<double>();
      EXPECT_TRUE(x1 <= e.left || x0 >= e.right || y1 <= e.top || y0 >= e.bottom)
          << "plane " << n << ": box " << bx << " under the eye";
    }
  }
}

// A plane shown with some story slots set, screenshot to look at.
struct Shot {
  const char* file;
  int plane;
  std::vector<std::pair<int, double>> slots;
};

TEST(Level3PicturesA, PlanesAreShownInTheirStates) {
  const char* env = std::getenv("ONDREL_SHOT_DIR");
  const std::string dir = env && *env ? std::string(env) : ondtest::temp_dir("l3shots_a");
  fs::create_directories(dir);
  const Shot shots[] = {
      {"l3_p01_start.png", 1, {}},
      {"l3_p01_power_mirror.png", 1, {{0, 1}, {2, 1}, {3, 1}}},
      {"l3_p02_dark.png", 2, {}},
      {"l3_p02_lit.png", 2, {{0, 1}}},
      {"l3_p03_dark.png", 3, {}},
      {"l3_p03_lit.png", 3, {{0, 1}}},
      {"l3_p04_lever_up.png", 4, {}},
      {"l3_p04_lever_down_mirror.png", 4, {{0, 1}, {2, 1}}},
      {"l3_p05.png", 5, {}},
      {"l3_p06_whole.png", 6, {}},
      {"l3_p06_fallen_plate.png", 6, {{7, 1}, {8, 1}}},
      {"l3_p07_whole.png", 7, {}},
      {"l3_p07_fallen_plate.png", 7, {{7, 1}, {8, 1}}},
      {"l3_p08.png", 8, {}},
      {"l3_p09.png", 9, {}},
      {"l3_p10.png", 10, {}},
      // The drawer stays on its last frame once open: shown closed first.
      {"l3_p14_drawer_closed.png", 14, {{10, 1}}},
      {"l3_p11_start.png", 11, {}},
      {"l3_p11_opened.png", 11, {{9, 1}, {10, 3}, {11, 2}, {16, 1}}},
      {"l3_p12.png", 12, {}},
      {"l3_p12_key.png", 12, {{20, 1}}},
      {"l3_p13_closed.png", 13, {}},
      {"l3_p13_opened.png", 13, {{10, 3}, {11, 2}}},
      {"l3_p14_drawer_open.png", 14, {{10, 3}}},
  };
  Game g;
  ctr& c = CTR();
  c.currentLevel = 3;
  c.current_plane = 1;
  c.Show_PP = 1;
  g.e().room_goto(kRoom);
  g.frames(3);
  ASSERT_EQ(g.room(), kRoom);
  for (const Shot& s : shots) {
    SCOPED_TRACE(s.file);
    for (int slot : {0, 2, 3, 7, 8, 9, 10, 11, 16, 20}) l3_set(c, slot, 0);
    for (const auto& [slot, v] : s.slots) l3_set(c, slot, v);
    c.current_plane = s.plane;
    if (auto* r = g.e().find<obj_render>()) r->render_update();
    g.frames(3);
    // Every part on the plane whose flag holds is on screen.
    g.e().with<obj_room_parts_render>([&](obj_room_parts_render& p) {
      if (p.current_layer == s.plane && p.drawme == 1) {
        EXPECT_TRUE(p.visible) << "part " << p.part_index;
        EXPECT_GE(p.sprite_index, 0) << "part " << p.part_index;
      }
    });
    EXPECT_TRUE(g.screenshot((fs::path(dir) / s.file).string()));
  }
}

}  // namespace
