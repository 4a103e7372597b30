// The pictures of level 3's deep wing (planes 15 to 28): every background and
// state picture is built and fits its box, and each plane is shown in the
// states a player meets, as screenshots in a temporary folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/ctr.h"
#include "platform/draw.h"
#include "scenes/level3/travel_effect.h"
#include "tests/harness.h"

using ondtest::Boot;
using ondtest::Game;
namespace fs = std::filesystem;

namespace {

nlohmann::json layout() {
  std::ifstream f(fs::path(ONDREL_SOURCE_DIR) / "art/rooms/Room1_4/layout.json");
  return nlohmann::json::parse(f, nullptr, false);
}

struct Part {
  int plane, index;
  std::vector<const char*> pictures;  // every picture the part can show
  int min_frames;
};

const Part kParts[] = {
    {15, 0, {"spr_loc4_seyf_anim1"}, 6},
    {15, 1, {"spr_loc4_lockPickFromSeif"}, 1},
    {15, 2, {"spr_loc4_yaschik_lockFromSeif"}, 1},
    {17, 0, {"spr_loc4_zapiskaFar"}, 1},
    {17, 1, {"spr_loc4_plastinaFar"}, 1},
    {21, 0, {"spr_loc4_lestnica_bathroom2"}, 1},
    {21, 1, {"spr_loc4_BathroomCranOpen1", "spr_loc4_BathroomCranClosed1"}, 1},
    {23, 0, {"spr_loc4_truba_rakurs_2"}, 1},
    {23, 1, {"spr_loc4_lestnica_bathroom1"}, 1},
    {23, 2, {"spr_loc4_BathroomCranOpen2", "spr_loc4_BathroomCranClosed2"}, 1},
    {24, 0, {"spr_loc4_truba_rakurs_1"}, 1},
    {24, 1, {"spr_loc4_BathroomCran"}, 1},
};

TEST(Level3DeepPictures, EveryBackgroundAndStatePictureIsBuiltToItsBox) {
  Boot quiet;
  quiet.draw = false;
  Game g(quiet);
  for (int p = 15; p <= 28; ++p)
    ondtest::expect_full_screen_png("rooms/Room1_4/render" + std::to_string(p) + ".png",
                                    "plane " + std::to_string(p));
  const nlohmann::json lay = layout();
  ASSERT_TRUE(lay.is_object());
  std::ifstream tf(fs::path(ONDREL_SOURCE_DIR) / "data/sprites/level3b.json");
  const nlohmann::json table = nlohmann::json::parse(tf, nullptr, false);
  ASSERT_TRUE(table.is_object());
  size_t listed = 0;
  for (int p = 15; p <= 28; ++p) listed += lay[std::to_string(p)]["parts"].size();
  EXPECT_EQ(listed, std::size(kParts)) << "a part of layout.json has no row here";
  for (const Part& t : kParts) {
    nlohmann::json box;
    for (const auto& q : lay[std::to_string(t.plane)]["parts"])
      if (q["index"] == t.index) box = q["box"];
    const std::string where = std::to_string(t.plane) + "/" + std::to_string(t.index);
    ASSERT_TRUE(box.is_array()) << "no box for part " << where;
    for (const char* name : t.pictures) {
      SCOPED_TRACE(std::string(name) + " for part " + where);
      const int spr = ond::gfx::sprite_find(name);
      ASSERT_GE(spr, 0);
      const ond::gfx::SpriteInfo info = ond::gfx::sprite_info(spr);
      EXPECT_GE(info.frames, t.min_frames);
      // Cut to the box, its origin the box's centre, where the part stands.
      EXPECT_EQ(info.width, box[2].get<int>());
      EXPECT_EQ(info.height, box[3].get<int>());
      EXPECT_EQ(info.origin_x, box[2].get<int>() / 2);
      EXPECT_EQ(info.origin_y, box[3].get<int>() / 2);
      for (const auto& e : table["sprites"])
        if (e["name"] == name)
          for (const auto& file : e["frames"]) {
            const ondtest::PngSize png = ondtest::png_size(fs::path(ond::gfx::asset_dir()) / file.get<std::string>());
            EXPECT_TRUE(png.ok) << file << " is not built";
            EXPECT_EQ(png.w, info.width) << file;
            EXPECT_EQ(png.h, info.height) << file;
          }
    }
  }
}

struct Shot {
  const char* name;
  int plane;
  std::vector<std::pair<int, double>> flags;  // level-3 slots set before arrival
  int frames;
  bool arrows = false;
};

// Slots: 5 page and 6 plate taken, 10 drawer, 11 safe, 12 pipe fitted,
// 13 ladder standing, 15 water (2: the tap turned), 16 picklock taken.
const Shot kShots[] = {
    {"15-safe-shut", 15, {}, 3, true},
    {"15-safe-open", 15, {{11, 2}, {16, 1}, {10, 3}}, 3},
    {"15-safe-opening", 15, {{11, 1}}, 6},
    {"16", 16, {}, 3, true},
    {"17-table", 17, {}, 3, true},
    {"17-taken", 17, {{5, 1}, {6, 1}}, 3},
    {"18", 18, {}, 3, true},
    {"19", 19, {}, 3, true},
    {"20", 20, {}, 3, true},
    {"21-dry", 21, {}, 3, true},
    {"21-water", 21, {{13, 1}, {15, 2}}, 3},
    {"22", 22, {}, 3, true},
    {"23-broken", 23, {}, 3, true},
    {"23-mended", 23, {{12, 1}, {13, 1}, {15, 2}}, 3},
    {"24-socket", 24, {{13, 1}}, 3, true},
    {"24-turned", 24, {{13, 1}, {12, 1}, {15, 2}}, 3},
    {"25", 25, {}, 3, true},
    {"26", 26, {{27, 1}}, 3, true},
    {"27", 27, {}, 3, true},
    {"28", 28, {}, 3, true},
};

std::string bytes(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(Level3DeepPictures, EachPlaneShowsItsStatesOnScreen) {
  // A folder of its own: runs side by side never share one.
  const fs::path dir = ondtest::temp_dir("level3-deep-shots");
  std::printf("level-3 deep wing screenshots in %s\n", dir.string().c_str());
  Game g;  // drawn: the planes are looked at
  for (const Shot& s : kShots) {
    SCOPED_TRACE(s.name);
    ond::ctr& c = ond::CTR();
    std::fill(c.condition[4].begin(), c.condition[4].end(), 0.0);
    c.currentLevel = 3;
    c.Show_PP = 1;
    c.current_plane = s.plane;
    for (const auto& [slot, v] : s.flags) ond::l3_set(c, slot, v);
    g.e().room_goto("rm_ch1_location4");
    g.frames(s.frames);
    ASSERT_EQ(g.room(), "rm_ch1_location4");
    ASSERT_EQ(c.current_plane, s.plane);
    EXPECT_TRUE(g.screenshot((dir / (std::string(s.name) + ".png")).string()));
    if (s.arrows) {
      // Held, the HUD's hider brings the arrows up over the ways out.
      ond::Instance* hider = g.find("obj_ui_hider");
      ASSERT_NE(hider, nullptr);
      g.e().pointer_down(hider->x, hider->y);
      g.frames(40);
      EXPECT_TRUE(g.screenshot((dir / (std::string(s.name) + "-arrows.png")).string()));
      g.e().pointer_up(hider->x, hider->y);
      g.frames(1);
    }
  }
  // A changed flag changes what the plane shows.
  for (const auto& [a, b] : std::vector<std::pair<const char*, const char*>>{
           {"15-safe-shut", "15-safe-open"}, {"17-table", "17-taken"}, {"21-dry", "21-water"},
           {"23-broken", "23-mended"}, {"24-socket", "24-turned"}})
    EXPECT_NE(bytes(dir / (std::string(a) + ".png")), bytes(dir / (std::string(b) + ".png")))
        << a << " and " << b << " look the same";
}

}  // namespace
