// The room files: every one loads, names only objects that exist, keeps the
// room-file keys apart, gives the arrows of levels 0 to 2 the types that make
// the navigation graph, and leads only to rooms that exist. The scene rooms
// show their pictures, legibly (screenshots to look at).
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/ctr.h"
#include "platform/app.h"
#include "platform/draw.h"
#include "platform/engine.h"
#include "scenes/back.h"
#include "tests/harness.h"
#include "ui/hud.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace fs = std::filesystem;

namespace {

Boot quiet_boot() {
  Boot b;
  b.draw = false;
  return b;
}

std::vector<std::string> room_names() {
  std::ifstream f(fs::path(default_data_dir()) / "rooms" / "order.json");
  nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
  std::vector<std::string> out;
  if (j.is_discarded()) return out;
  for (const auto& r : j["rooms"]) out.push_back(r.value("name", ""));
  return out;
}

int arrow_type(const PlacedInstance& p) {
  if (p.fields.is_object() && p.fields.contains("type") && p.fields["type"].is_number())
    return p.fields["type"].get<int>();
  return 0;  // no set-up: the object's default
}

bool is_arrow(const std::string& object) {
  return object == "obj_goto" || object == "obj_goto2" || object == "obj_goto3";
}

// Where each arrow type leads (none: -1), by arrow object.
const std::map<std::string, std::map<int, std::vector<int>>>& targets() {
  static const std::map<std::string, std::map<int, std::vector<int>>> t = {
      {"obj_goto",
       {{0, {28}}, {1, {29}}, {2, {28}}, {3, {28}}, {4, {31}}, {5, {30}}, {6, {32}}, {7, {31}},
        {8, {33}}, {9, {48, 35}}, {10, {34}}, {11, {}}, {12, {35}}, {13, {36}}, {14, {40}},
        {15, {37}}, {16, {39}}, {17, {41}}, {18, {42}}, {19, {43}}, {20, {42}}, {21, {44}},
        {22, {45}}, {23, {46}}, {24, {28}}}},
      {"obj_goto2",
       {{0, {50}}, {1, {22}}, {2, {51}}, {3, {52}}, {4, {53}}, {5, {54}}, {6, {55}}, {7, {56}},
        {8, {57}}, {9, {58}}, {10, {59}}, {11, {60, 61}}, {12, {62}}, {13, {61}}, {14, {63, 68}},
        {15, {64}}, {16, {62}}, {17, {58}}, {18, {69}}, {19, {68}}, {20, {70}}, {21, {71}},
        {22, {70}}, {23, {61}}}},
      {"obj_goto3",
       {{-1, {}}, {0, {15}}, {1, {12}}, {2, {19}}, {3, {16}}, {4, {4}}, {5, {5}}, {6, {7}},
        {7, {14}}, {8, {19}}, {9, {12}}}},
  };
  return t;
}

// Objects that keep their state in the room's file under "<object>_able":
// the loose items of levels 0 to 2 and the scene objects with a saved state.
bool writes_room_key(const Kind* k) {
  for (const char* parent : {"item_entity", "level0a_state_object"})
    if (const Kind* p = Registry::get().find(parent); p && k->is(p)) return true;
  static const std::set<std::string> scene = {
      "obj_room1_render1_p1", "obj_room1_render1_p2", "obj_room1_render2_p1",
      "obj_room1_render2_p3", "obj_room1_render2_p4", "obj_room1_render4_p1"};
  return scene.count(k->name) > 0;
}

}  // namespace

TEST(RoomFiles, EveryFileAndPartLoads) {
  const fs::path dir = fs::path(default_data_dir()) / "rooms";
  const std::vector<std::string> names = room_names();
  ASSERT_GT(names.size(), 70u);
  std::set<std::string> known(names.begin(), names.end());
  for (const auto& ent : fs::directory_iterator(dir)) {
    const std::string fn = ent.path().filename().string();
    if (ent.path().extension() != ".json" || fn == "order.json") continue;
    SCOPED_TRACE(fn);
    std::ifstream f(ent.path());
    nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
    ASSERT_FALSE(j.is_discarded()) << "unreadable";
    EXPECT_TRUE(j.contains("instances") && j["instances"].is_array());
    // A part belongs to a room of the table.
    const std::string room = fn.substr(0, fn.find('.'));
    EXPECT_TRUE(known.count(room)) << "no room " << room;
  }
  for (const std::string& n : names) EXPECT_TRUE(fs::exists(dir / (n + ".json"))) << n;
}

TEST(RoomFiles, ObjectsExistAndRoomKeysStayApart) {
  Game g(quiet_boot());
  for (const std::string& name : room_names()) {
    SCOPED_TRACE(name);
    const RoomDef* def = g.e().room_def(name);
    ASSERT_NE(def, nullptr);
    std::map<std::string, int> count;
    std::map<int, int> level3_entries;
    for (const PlacedInstance& p : def->instances) {
      const Kind* k = Registry::get().find(p.object);
      EXPECT_NE(k, nullptr) << "unknown object " << p.object;
      if (!k) continue;
      if (writes_room_key(k)) ++count[p.object];
      if (p.object == "obj_inventory_item" && p.fields.is_object() && p.fields.contains("data_index"))
        ++level3_entries[p.fields["data_index"].get<int>()];
    }
    for (const auto& [object, n] : count) EXPECT_EQ(n, 1) << object << " twice";
    // Level 3's two picklocks share entry 5 by design.
    for (const auto& [entry, n] : level3_entries)
      if (entry != 5) EXPECT_EQ(n, 1) << "level-3 entry " << entry << " twice";
  }
}

TEST(RoomFiles, ArrowsMakeTheNavigationGraph) {
  Game g(quiet_boot());
  // The arrow types of each scene room (sorted), levels 0 to 2.
  const std::map<std::string, std::vector<int>> graph = {
      {"rm_ch1_1", {1, 4, 5}}, {"rm_ch1_2", {2, 5}}, {"rm_ch1_3", {1, 3}},
      {"rm_ch1_4", {6, 8, 15, 18, 24}}, {"rm_ch1_5", {7, 18}}, {"rm_ch1_6", {7, 9, 10}},
      {"rm_ch1_7", {8, 11}}, {"rm_ch1_8", {8, 13, 14, 16, 17}}, {"rm_ch1_9", {12, 17, 17}},
      {"rm_ch1_10", {7}}, {"rm_ch1_11", {12}}, {"rm_ch1_12", {12}}, {"rm_ch1_13", {12}},
      {"rm_ch1_14", {7, 19}}, {"rm_ch1_15", {20, 20, 21}}, {"rm_ch1_16", {19}},
      {"rm_ch1_17", {6, 23}}, {"rm_ch1_18", {22}},
      {"rm_ch2_1", {2, 3, 4, 20}}, {"rm_ch2_2", {1, 11, 14, 22}}, {"rm_ch2_3", {0, 1}},
      {"rm_ch2_4", {1}}, {"rm_ch2_5", {1, 5, 6, 7}}, {"rm_ch2_6", {4, 8, 9}},
      {"rm_ch2_7", {4}}, {"rm_ch2_8", {4, 10}}, {"rm_ch2_9", {5}}, {"rm_ch2_10", {5}},
      {"rm_ch2_11", {7}}, {"rm_ch2_12", {0}}, {"rm_ch2_13", {0, 12}},
      {"rm_ch2_14", {0, 13, 15}}, {"rm_ch2_15", {0}}, {"rm_ch2_16", {16}},
      {"rm_ch2_17", {16}}, {"rm_ch2_18", {17}}, {"rm_ch2_19", {23}}, {"rm_ch2_20", {0, 18}},
      {"rm_ch2_21", {19}}, {"rm_ch2_22", {1, 21}}, {"rm_ch2_23", {20}},
      {"rm_ch3_1", {1}}, {"rm_ch3_2_2", {-1, 0, 7}}, {"rm_ch3_2", {1, 7}}, {"rm_ch3_5", {2}},
      {"rm_ch3_7", {8, 9}}, {"rm_ch3_3", {3, 4, 5, 6, 9}}, {"rm_ch3_4", {0}}, {"rm_ch3_6", {0}},
  };
  for (const std::string& name : room_names()) {
    SCOPED_TRACE(name);
    const RoomDef* def = g.e().room_def(name);
    ASSERT_NE(def, nullptr);
    std::vector<int> types;
    for (const PlacedInstance& p : def->instances) {
      if (!is_arrow(p.object)) continue;
      const int t = arrow_type(p);
      types.push_back(t);
      // The arrow object matches the level of its room.
      const std::string want = name.rfind("rm_ch1_", 0) == 0   ? "obj_goto"
                               : name.rfind("rm_ch2_", 0) == 0 ? "obj_goto2"
                                                               : "obj_goto3";
      EXPECT_EQ(p.object, want);
      auto kind = targets().find(p.object);
      ASSERT_NE(kind, targets().end());
      auto to = kind->second.find(t);
      ASSERT_NE(to, kind->second.end()) << p.object << " has no type " << t;
      for (int n : to->second) EXPECT_NE(g.e().room_def(n), nullptr) << "type " << t << " leads to no room " << n;
    }
    std::sort(types.begin(), types.end());
    auto want = graph.find(name);
    if (want == graph.end()) {
      EXPECT_TRUE(types.empty()) << "an arrow in a room without a way out by arrow";
    } else {
      EXPECT_EQ(types, want->second);
    }
  }
}

TEST(RoomFiles, SceneRoomsHoldTheirPictureAndSetUp) {
  Game g(quiet_boot());
  for (const std::string& name : room_names()) {
    const bool scene = name.rfind("rm_ch1_", 0) == 0 || name.rfind("rm_ch2_", 0) == 0 ||
                       name.rfind("rm_ch3_", 0) == 0;
    if (!scene || name == "rm_ch1_location4") continue;
    SCOPED_TRACE(name);
    const RoomDef* def = g.e().room_def(name);
    ASSERT_NE(def, nullptr);
    std::map<std::string, int> n;
    for (const PlacedInstance& p : def->instances) ++n[p.object];
    const std::string file = back_picture(name, CTR());
    // The rope game draws its picture itself, darkened.
    EXPECT_EQ(n["obj_back"] + n["obj_puzzle1_back"], file.empty() ? 0 : 1);
    if (name == "rm_ch2_puzzle1") EXPECT_EQ(n["obj_back"], 0);
    EXPECT_EQ(n["camera"], 1);
    EXPECT_EQ(n["obj_shaderStart"], 1);
    EXPECT_EQ(n["obj_shaderEnd"], 1);
    EXPECT_LE(n["obj_UI_inv"], 1);
    // Level 0's HUD comes from the tutorial, so its rooms place none.
    if (name.rfind("rm_ch1_", 0) == 0) {
      EXPECT_EQ(n["obj_UI_inv"], 0);
      EXPECT_TRUE(fs::exists(fs::path(gfx::asset_dir()) / file)) << file;
    }
  }
  EXPECT_EQ(g.e().room_def("rm_ch2_1")->creation, "rm_ch2_1_setup");
  EXPECT_EQ(g.e().room_def("rm_ch3_10")->creation, "rm_ch3_10_setup");
}

// The level-0 loose items stand where the layout puts them, and nowhere else.
TEST(RoomFiles, Level0ItemsLieInTheirRooms) {
  Game g(quiet_boot());
  const std::map<std::string, std::string> where = {
      {"obj_item6", "rm_ch1_5"},   {"obj_item9", "rm_ch1_7"},   {"obj_item10", "rm_ch1_11"},
      {"obj_item11", "rm_ch1_12"}, {"obj_item15", "rm_ch1_12"}, {"obj_item14", "rm_ch1_14"},
      {"obj_item17", "rm_ch1_14"}, {"obj_item18", "rm_ch1_14"}, {"obj_item16", "rm_ch1_15"},
  };
  std::map<std::string, std::string> found;
  for (const std::string& name : room_names()) {
    const RoomDef* def = g.e().room_def(name);
    for (const PlacedInstance& p : def->instances) {
      for (const char* never : {"obj_item1", "obj_item2", "obj_item3", "obj_item4", "obj_item5"})
        EXPECT_NE(p.object, never) << "a loose " << never << " in " << name;
      if (where.count(p.object)) found[p.object] = name;
    }
  }
  EXPECT_EQ(found, where);
}

// Level-0 rooms as the player sees them, with their arrows shown.
TEST(RoomFiles, Level0RoomsScreenshots) {
  Boot b;
  Game g(b);
  CTR().Show_PP = 3;
  const fs::path out = fs::path(ondtest::temp_dir("rooms-shots"));
  for (const char* room : {"rm_ch1_2", "rm_ch1_3", "rm_ch1_4", "rm_ch1_5", "rm_ch1_8", "rm_ch1_14"}) {
    g.e().room_goto(room);
    g.frames(3);
    ASSERT_EQ(g.room(), room);
    EXPECT_GE(g.field("obj_back", "location_image").get<int>(), 0) << "no picture in " << room;
    for (Instance* a : g.e().instances_of("goto_arrow")) a->set_field("alpha", 1.0);
    g.frames(1);
    EXPECT_TRUE(g.screenshot((out / (std::string(room) + ".png")).string()));
  }
  std::printf("level-0 screenshots in %s\n", out.string().c_str());
}

namespace {

struct Rect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  double area() const { return std::max(0.0, x1 - x0) * std::max(0.0, y1 - y0); }
};

Rect meet(const Rect& a, const Rect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

Rect box_of(const Instance& i) {
  const Instance::Box b = i.bbox();
  return {b.left, b.top, b.right, b.bottom};
}

// The tap boxes of one layout.md: picture (without ".png") to thing to box.
using Layout = std::map<std::string, std::map<std::string, Rect>>;

Layout read_layout(const std::string& folder) {
  Layout out;
  std::ifstream f(fs::path(ONDREL_SOURCE_DIR) / "art" / "rooms" / folder / "layout.md");
  std::string line, picture;
  while (std::getline(f, line)) {
    if (line.rfind("## ", 0) == 0) {
      picture = line.substr(3, line.rfind('.') - 3);
      continue;
    }
    if (picture.empty() || line.rfind("| ", 0) != 0) continue;
    std::vector<std::string> cells;
    std::stringstream row(line.substr(1));
    for (std::string c; std::getline(row, c, '|');) {
      c.erase(0, c.find_first_not_of(' '));
      c.erase(c.find_last_not_of(' ') + 1);
      cells.push_back(c);
    }
    if (cells.size() < 5 || cells[1].empty() || !std::isdigit(static_cast<unsigned char>(cells[1][0])))
      continue;  // the header and its rule
    const double x = std::stod(cells[1]), y = std::stod(cells[2]);
    out[picture][cells[0]] = {x, y, x + std::stod(cells[3]), y + std::stod(cells[4])};
  }
  return out;
}

// Every picture a room shows, over the states of the flags that choose them.
std::set<std::string> pictures_of(const std::string& room) {
  ctr c;
  c.condition = {std::vector<double>(16), std::vector<double>(20), std::vector<double>(16),
                 std::vector<double>(1), std::vector<double>(29)};
  std::set<std::string> out;
  for (double v : {0.0, 1.0, 2.0, 3.0}) {
    c.condition[1][0] = c.condition[1][1] = c.condition[1][3] = c.condition[2][10] = v;
    const std::string file = back_picture(room, c);
    if (!file.empty()) out.insert(file);
  }
  return out;
}

}  // namespace

// Each arrow of levels 1 and 2 stands over the door, opening or spot of its
// picture that it leads through (the tap boxes the picture scripts write),
// in every state of the picture; it stays clear of the HUD and of the other
// arrows, and every picture the room names is built.
TEST(RoomFiles, Level1And2ArrowsStandOnTheirDoors) {
  struct Place {
    const char* room;
    int type;            // 0 also for an arrow without set-up
    const char* thing;   // the start of the layout's name for it
  };
  const Place places[] = {
      {"rm_ch2_1", 2, "tunnel on, far end"},       {"rm_ch2_1", 3, "switch-room door"},
      {"rm_ch2_1", 4, "door, right"},              {"rm_ch2_1", 20, "side tunnel, left far"},
      {"rm_ch2_2", 1, "side passage, right far"},  {"rm_ch2_2", 11, "door with keypad, left"},
      {"rm_ch2_2", 14, "door with keypad, right"}, {"rm_ch2_2", 22, "corridor ahead"},
      {"rm_ch2_3", 1, "way back"},                 {"rm_ch2_3", 0, "door at the far end"},
      {"rm_ch2_4", 1, "way back"},                 {"rm_ch2_5", 1, "way back"},
      {"rm_ch2_5", 5, "door, left"},               {"rm_ch2_5", 6, "door, back wall"},
      {"rm_ch2_5", 7, "door, right"},              {"rm_ch2_6", 4, "way back"},
      {"rm_ch2_6", 8, "door, left"},               {"rm_ch2_6", 9, "door, right"},
      {"rm_ch2_7", 4, "way back"},                 {"rm_ch2_8", 4, "way back"},
      {"rm_ch2_8", 10, "terminal on the desk"},    {"rm_ch2_9", 5, "way back"},
      {"rm_ch2_10", 5, "way back"},                {"rm_ch2_11", 7, "way back"},
      {"rm_ch2_12", 0, "way back"},                {"rm_ch2_13", 0, "way back"},
      {"rm_ch2_13", 12, "opening, right far"},     {"rm_ch2_14", 0, "way back"},
      {"rm_ch2_14", 13, "door at the far end"},    {"rm_ch2_14", 15, "niche, right"},
      {"rm_ch2_15", 0, "way back"},                {"rm_ch2_16", 16, "way back"},
      {"rm_ch2_17", 16, "way back"},               {"rm_ch2_18", 17, "way back"},
      {"rm_ch2_19", 23, "way back"},               {"rm_ch2_20", 0, "way back"},
      {"rm_ch2_20", 18, "door, left"},             {"rm_ch2_21", 19, "way back"},
      {"rm_ch2_22", 1, "way back"},                {"rm_ch2_22", 21, "lift pad"},
      {"rm_ch2_23", 20, "way back"},
      {"rm_ch3_1", 1, "arrow type 1"},             {"rm_ch3_2_2", 7, "arrow type 7"},
      {"rm_ch3_2_2", 0, "arrow type 0"},           {"rm_ch3_2_2", -1, "second arrow"},
      {"rm_ch3_2", 1, "arrow type 1"},             {"rm_ch3_2", 7, "arrow type 7"},
      {"rm_ch3_5", 2, "bottom centre"},            {"rm_ch3_7", 8, "far doorway"},
      {"rm_ch3_7", 9, "the prised lift door"},     {"rm_ch3_3", 9, "prised landing door"},
      {"rm_ch3_3", 3, "steel door ajar"},          {"rm_ch3_3", 4, "doorway left"},
      {"rm_ch3_3", 5, "steps down"},               {"rm_ch3_3", 6, "bottom centre"},
      {"rm_ch3_4", 0, "bottom centre"},            {"rm_ch3_6", 0, "bottom centre"},
  };
  const Layout level1 = read_layout("Room1_2"), level2 = read_layout("Room1_3");
  ASSERT_FALSE(level1.empty());
  ASSERT_FALSE(level2.empty());

  Game g(quiet_boot());
  CTR().eye_activate = 1;  // the eye stands in the HUD from level 1 on
  std::map<std::string, int> placed;
  for (const Place& p : places) ++placed[p.room];
  for (const auto& [room, count] : placed) {
    SCOPED_TRACE(room);
    g.e().room_goto(room);
    g.frames(3);
    ASSERT_EQ(g.room(), room);
    std::vector<Instance*> arrows = g.e().instances_of("goto_arrow");
    EXPECT_EQ(static_cast<int>(arrows.size()), count) << "an arrow the table does not place";
    const Layout& lay = room.rfind("rm_ch2_", 0) == 0 ? level1 : level2;
    const std::set<std::string> pictures = pictures_of(room);
    ASSERT_FALSE(pictures.empty());
    for (const std::string& file : pictures)
      EXPECT_TRUE(fs::exists(fs::path(gfx::asset_dir()) / file)) << file << " is not built";

    for (const Place& p : places) {
      if (room != p.room) continue;
      SCOPED_TRACE(std::string("type ") + std::to_string(p.type) + " on " + p.thing);
      std::vector<Instance*> mine;
      for (Instance* a : arrows) {
        const nlohmann::json t = a->get_field("type");
        if (t.is_number() && t.get<int>() == p.type) mine.push_back(a);
      }
      ASSERT_EQ(mine.size(), 1u);
      const Rect arrow = box_of(*mine[0]);
      EXPECT_GE(arrow.x0, 0);
      EXPECT_GE(arrow.y0, 0);
      EXPECT_LE(arrow.x1, 1600);
      EXPECT_LE(arrow.y1, 900);
      for (const std::string& file : pictures) {
        const std::string pic = file.substr(file.find('/', 6) + 1, file.rfind('.') - file.find('/', 6) - 1);
        auto sec = lay.find(pic);
        ASSERT_NE(sec, lay.end()) << pic << " has no tap boxes";
        std::vector<Rect> hits;
        for (const auto& [name, r] : sec->second)
          if (name.rfind(p.thing, 0) == 0) hits.push_back(r);
        ASSERT_EQ(hits.size(), 1u) << pic;
        // Most of the arrow's box lies on its door, and it is no sliver.
        EXPECT_GE(meet(arrow, hits[0]).area(), 0.1 * arrow.area()) << pic;
        EXPECT_GE(arrow.x1 - arrow.x0, 48) << pic;
        EXPECT_GE(arrow.y1 - arrow.y0, 48) << pic;
      }
    }
    // A tap under a HUD control never reaches an arrow, and two arrows
    // under one tap would both act.
    for (size_t i = 0; i < arrows.size(); ++i) {
      const Rect a = box_of(*arrows[i]);
      g.e().with<unit_UI>([&](unit_UI& u) {
        EXPECT_LT(meet(a, box_of(u)).area(), 1.0) << "an arrow under " << u.object_name();
      });
      for (size_t j = i + 1; j < arrows.size(); ++j)
        EXPECT_LT(meet(a, box_of(*arrows[j])).area(), 1.0) << "two arrows overlap";
    }
  }
}

// The level-0 arrows, with the full HUD the tutorial gives once the hands
// are free: no two tap boxes overlap (one tap would walk twice), no two
// drawn arrows touch (they would read as one arrow over one door), and none
// lies under the HUD but the way to the valves, which the HUD is slid away for.
TEST(RoomFiles, Level0ArrowsStandApart) {
  Game g(quiet_boot());
  ctr& c = CTR();
  c.Show_PP = 1;
  c.currentGlava = 0;
  c.currentLevel = 0;
  c.condition[0][0] = 2;
  c.teaching3 = 3;
  c.eye_activate = 1;
  Instance* tutorial = g.e().instance_find("obj_teaching1");
  ASSERT_NE(tutorial, nullptr);
  tutorial->set_field("action", 8);
  tutorial->set_field("tp_index", 16);
  tutorial->set_field("tp_index3", 7);
  // The arrow's picture is 88 x 96 px pointing up, drawn at its own size
  // and bobbing 8 px along its way.
  auto drawn = [](const Instance& a) {
    const bool sideways = std::fmod(std::fabs(a.image_angle), 180.0) < 1;
    const double w = sideways ? 96 + 16 : 88, h = sideways ? 88 : 96 + 16;
    return Rect{a.x - w / 2, a.y - h / 2, a.x + w / 2, a.y + h / 2};
  };
  for (int k = 1; k <= 18; ++k) {
    const std::string room = "rm_ch1_" + std::to_string(k);
    SCOPED_TRACE(room);
    g.e().room_goto(room);
    g.frames(3);
    ASSERT_EQ(g.room(), room);
    ASSERT_TRUE(g.e().exists<obj_inGameSettings>()) << "the full HUD";
    std::vector<Instance*> arrows = g.e().instances_of("goto_arrow");
    for (size_t i = 0; i < arrows.size(); ++i) {
      const Rect a = box_of(*arrows[i]);
      const int type = arrows[i]->get_field("type").get<int>();
      EXPECT_GE(a.x0, 0);
      EXPECT_GE(a.y0, 0);
      EXPECT_LE(a.x1, 1600);
      EXPECT_LE(a.y1, 900);
      if (!(room == "rm_ch1_15" && type == 21))
        g.e().with<unit_UI>([&](unit_UI& u) {
          EXPECT_LT(meet(a, box_of(u)).area(), 1.0) << "arrow " << type << " under " << u.object_name();
        });
      for (size_t j = i + 1; j < arrows.size(); ++j) {
        const int other = arrows[j]->get_field("type").get<int>();
        EXPECT_LT(meet(a, box_of(*arrows[j])).area(), 1.0)
            << "the boxes of arrows " << type << " and " << other << " overlap";
        EXPECT_LT(meet(drawn(*arrows[i]), drawn(*arrows[j])).area(), 1.0)
            << "arrows " << type << " and " << other << " are drawn over each other";
      }
    }
  }
}

namespace {

// The pixels of a written screenshot, 0xRRGGBB by row.
std::vector<uint32_t> pixels_of(const std::string& png) {
  std::vector<uint32_t> out;
  SDL_Surface* raw = IMG_Load(png.c_str());
  if (!raw) return out;
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return out;
  for (int y = 0; y < s->h; ++y)
    for (int x = 0; x < s->w; ++x) {
      const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
      out.push_back(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
    }
  SDL_FreeSurface(s);
  return out;
}

}  // namespace

// A flag that changes a thing of level 0 changes its picture: the front view
// shows the wrists free once both bands are cut, the keyed door loses its
// padlock once the keys have opened it. Only the changed part of the room
// changes (screenshots to look at, with the pointer of the right-hand view
// and the corridor's arrows held up).
TEST(RoomFiles, Level0PicturesFollowTheStory) {
  struct Case {
    const char* room;
    const char* object;
    int flag;
    double on;
    Rect part;  // where the picture changes
  } cases[] = {
      {"rm_ch1_1", "obj_room1_hands_free", 0, 2, {320, 600, 1280, 830}},
      {"rm_ch1_6", "obj_room2_door_unlocked", 10, 1, {850, 420, 980, 570}},
  };
  Game g;
  ctr& c = CTR();
  c.Show_PP = 1;
  const fs::path out = fs::path(ondtest::temp_dir("story-shots"));
  for (const Case& k : cases) {
    SCOPED_TRACE(k.room);
    std::vector<uint32_t> shot[2];
    for (int on = 0; on < 2; ++on) {
      c.condition[0][k.flag] = on ? k.on : 0;
      g.e().room_goto(k.room);
      g.frames(3);
      ASSERT_EQ(g.room(), k.room);
      Instance* pic = g.find(k.object);
      ASSERT_NE(pic, nullptr) << "the room places no " << k.object;
      EXPECT_EQ(pic->visible, on == 1);
      const std::string png = (out / (std::string(k.room) + (on ? "_after.png" : "_before.png"))).string();
      ASSERT_TRUE(g.screenshot(png));
      shot[on] = pixels_of(png);
      ASSERT_EQ(shot[on].size(), 1600u * 900u);
    }
    int inside = 0, changed = 0, outside_changed = 0;
    for (int y = 0; y < 900; y += 2)
      for (int x = 0; x < 1600; x += 2) {
        const bool differs = shot[0][y * 1600 + x] != shot[1][y * 1600 + x];
        const bool in = x >= k.part.x0 && x < k.part.x1 && y >= k.part.y0 && y < k.part.y1;
        inside += in;
        changed += in && differs;
        outside_changed += !in && differs;
      }
    EXPECT_GT(changed, inside / 50) << "the picture hardly changes";
    EXPECT_EQ(outside_changed, 0) << "the picture changes outside the changed part";
    c.condition[0][k.flag] = 0;
  }

  // The right-hand view with one band cut: the hand points at the way to the
  // left hand. The corridor with the hider held: every arrow on its door.
  Instance* t = g.e().instance_find("obj_teaching1");
  ASSERT_NE(t, nullptr);
  c.currentGlava = 0;
  c.currentLevel = 0;
  c.condition[0][0] = 1;
  t->set_field("action", 7);
  t->set_field("tp_index", 7);
  g.e().room_goto("rm_ch1_3");
  g.frames(3);
  EXPECT_TRUE(g.screenshot((out / "rm_ch1_3_pointer.png").string()));
  c.condition[0][0] = 2;
  c.teaching3 = 3;
  t->set_field("action", 8);
  t->set_field("tp_index", 16);
  t->set_field("tp_index3", 7);
  g.e().room_goto("rm_ch1_4");
  g.frames(3);
  Instance* hider = g.find("obj_ui_hider");
  ASSERT_NE(hider, nullptr);
  g.e().pointer_down(hider->x, hider->y);
  g.frames(40);
  EXPECT_TRUE(g.screenshot((out / "rm_ch1_4_hider.png").string()));
  g.e().pointer_up(hider->x, hider->y);
  std::printf("level-0 story screenshots in %s\n", out.string().c_str());
}

// Level-1 and level-2 rooms with their arrows shown over the doors, the eye
// in the HUD (screenshots to look at).
TEST(RoomFiles, Level1And2RoomsScreenshots) {
  Boot b;
  Game g(b);
  CTR().eye_activate = 1;
  const fs::path out = fs::path(ondtest::temp_dir("arrow-shots"));
  for (const char* room : {"rm_ch2_2", "rm_ch2_14", "rm_ch3_2_2", "rm_ch3_3"}) {
    g.e().room_goto(room);
    g.frames(3);
    ASSERT_EQ(g.room(), room);
    EXPECT_GE(g.field("obj_back", "location_image").get<int>(), 0) << "no picture in " << room;
    for (Instance* a : g.e().instances_of("goto_arrow")) a->set_field("alpha", 1.0);
    g.frames(1);
    EXPECT_TRUE(g.screenshot((out / (std::string(room) + ".png")).string()));
  }
  std::printf("level-1 and level-2 screenshots in %s\n", out.string().c_str());
}

// Every level-1 thing to tap, pick up or see stands on what it is in its
// picture (the tap boxes the picture scripts write), in every state of the
// room, apart from the arrows, the HUD and the other things of its room.
// Each thing on its place in every picture of its room, clear of the arrows
// and the HUD, and no two things that take taps under one another.
struct PlaceCheck {
  Instance* inst;
  std::string thing;  // the start of its name in the layout notes
  bool taps;          // takes taps (a picture that only shows may lie on one)
  std::string label;
};

void expect_on_places_apart(Game& g, const Layout& lay, const std::string& room,
                            const std::vector<PlaceCheck>& list) {
  std::vector<Rect> taps;
  for (const PlaceCheck& p : list) {
    SCOPED_TRACE(p.label + " on " + p.thing);
    ASSERT_NE(p.inst, nullptr);
    const Rect r = box_of(*p.inst);
    EXPECT_GE(r.x1 - r.x0, 40);
    EXPECT_GE(r.y1 - r.y0, 40);
    for (const std::string& file : pictures_of(room)) {
      const std::string pic = file.substr(file.find('/', 6) + 1, file.rfind('.') - file.find('/', 6) - 1);
      auto sec = lay.find(pic);
      ASSERT_NE(sec, lay.end()) << pic;
      int found = 0;
      for (const auto& [name, t] : sec->second) {
        if (name.rfind(p.thing, 0) != 0) continue;
        ++found;
        const double cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
        EXPECT_TRUE(cx >= t.x0 && cx <= t.x1 && cy >= t.y0 && cy <= t.y1) << pic << ": off its place";
      }
      EXPECT_EQ(found, 1) << pic;
    }
    for (Instance* a : g.e().instances_of("goto_arrow"))
      EXPECT_LT(meet(r, box_of(*a)).area(), 1.0) << "under arrow type " << a->get_field("type");
    g.e().with<unit_UI>([&](unit_UI& u) {
      EXPECT_LT(meet(r, box_of(u)).area(), 1.0) << "under " << u.object_name();
    });
    if (!p.taps) continue;
    for (const Rect& o : taps) EXPECT_LT(meet(r, o).area(), 1.0) << "two things under one tap";
    taps.push_back(r);
  }
}

TEST(RoomFiles, Level1ThingsStandOnTheirPlacesApartFromEachOther) {
  struct Place {
    const char* room;
    const char* object;
    int k;
    const char* thing;
    bool taps;  // takes taps (a picture that only shows may lie on one)
  };
  std::vector<Place> places = {
      {"rm_ch2_5", "obj_item26", 0, "workbench top", true},
      {"rm_ch2_7", "obj_room2_dialog1", 0, "the dead dog", true},
      {"rm_ch2_7", "obj_item25", 0, "floor by the dog", true},
      {"rm_ch2_8", "obj_item27", 0, "floor in front of the desk", true},
      {"rm_ch2_8", "obj_item37", 0, "desk top, right of the terminal", true},
      {"rm_ch2_8", "obj_room2_dialog12", 0, "desk lamp", true},
      {"rm_ch2_9", "obj_room2_dialog8", 0, "the table with straps", true},
      {"rm_ch2_9", "obj_item28", 0, "corner by the tray", true},
      {"rm_ch2_2", "obj_room2_dialog6", 0, "3084 painted", true},
      {"rm_ch2_3", "obj_room2_dialog10", 0, "circle painted", true},
      {"rm_ch2_12", "obj_room2_dialog9", 0, "3084 painted on the wall", true},
      {"rm_ch2_13", "obj_room2_dialog2", 0, "the locked box", true},
      {"rm_ch2_13", "obj_item24", 0, "lower shelf", true},
      {"rm_ch2_14", "obj_room2_dialog11", 0, "symbols scratched", true},
      {"rm_ch2_15", "obj_room2_dialog7", 0, "four symbols", true},
      {"rm_ch2_16", "obj_room2_render5_p1", 0, "the battery box", true},
      {"rm_ch2_10", "obj_room2_render6_p1", 0, "the cabinet", true},
      {"rm_ch2_10", "obj_room2_render9_p1", 0, "code pad on the cabinet", false},
      {"rm_ch2_21", "obj_room2_dialog3", 0, "the drain grate", true},
      {"rm_ch2_21", "obj_item30", 0, "floor by the sink", true},
      {"rm_ch2_22", "obj_room2_dialog4", 0, "key lock", true},
      {"rm_ch2_22", "obj_room2_render10_p1", 0, "key lock", false},
  };
  static const std::vector<std::string> sockets = [] {
    std::vector<std::string> v;
    for (int n = 0; n < 16; ++n) v.push_back("switch socket " + std::to_string(n) + " (");
    return v;
  }();
  for (int n = 0; n < 16; ++n)
    places.push_back({"rm_ch2_4", "obj_room2_render1_p1", n, sockets[n].c_str(), true});

  const Layout lay = read_layout("Room1_2");
  Game g(quiet_boot());
  CTR().eye_activate = 1;
  CTR().condition[1][12] = 1;
  std::set<std::string> rooms;
  for (const Place& p : places) rooms.insert(p.room);
  for (const std::string& room : rooms) {
    SCOPED_TRACE(room);
    g.e().room_goto(room);
    g.frames(2);
    ASSERT_EQ(g.room(), room);
    std::vector<PlaceCheck> list;
    for (const Place& p : places) {
      if (room != p.room) continue;
      Instance* i = nullptr;
      if (std::string(p.object) == "obj_room2_render1_p1") {
        for (Instance* s : g.e().instances_of(p.object))
          if (s->get_field("type") == p.k) i = s;
      } else {
        EXPECT_EQ(g.e().instance_number(p.object), 1) << p.object << " placed once";
        i = g.find(p.object);
      }
      list.push_back({i, p.thing, p.taps, p.object});
    }
    expect_on_places_apart(g, lay, room, list);
  }
}

TEST(RoomFiles, Level2ThingsStandOnTheirPlacesApartFromEachOther) {
  struct Place {
    const char* room;
    const char* object;
    const char* thing;
    bool taps;
  };
  const std::vector<Place> places = {
      {"rm_ch3_1", "obj_room3_INSTtrigger2", "wound on the left thigh", true},
      {"rm_ch3_1", "obj_item38", "rebar through the thigh", true},
      {"rm_ch3_1", "obj_room3_renderVisibleOnly1", "wound on the left thigh", false},
      {"rm_ch3_2_2", "obj_room3_INSTtrigger3", "lift door leaves", true},
      {"rm_ch3_2_2", "obj_room3_renderAnimation1", "lift door leaves", false},
      {"rm_ch3_2_2", "obj_room3_PRESStrigger1", "control panel, buttons", true},
      {"rm_ch3_2", "obj_room3_INSTtrigger1", "live wire", true},
      {"rm_ch3_2", "obj_room3_helpPoint", "live wire", false},
      {"rm_ch3_2", "obj_room3_renderVisibleOnly3", "live wire", false},
      {"rm_ch3_2", "obj_item39", "broken wire lying on the floor", true},
      {"rm_ch3_7", "obj_item41", "trolley by the left wall", true},
      {"rm_ch3_4", "obj_item42", "shelf board 2", true},
      {"rm_ch3_4", "obj_item43", "workbench top", true},
      {"rm_ch3_6", "obj_item40", "floor drain grate", true},
      {"rm_ch3_5", "obj_room3_PRESStrigger2", "tunnel mouth", true},
      {"rm_ch3_5", "obj_room3_PRESStrigger4", "drain high up", true},
      {"rm_ch3_10", "obj_room3_PRESStrigger3", "padlock on the chain", true},
      {"rm_ch3_10", "obj_room3_renderVisibleOnly2", "padlock on the chain", false},
  };
  const Layout lay = read_layout("Room1_3");
  Game g(quiet_boot());
  ctr& c = CTR();
  c.eye_activate = 1;
  c.currentGlava = 0;
  c.currentLevel = 2;
  std::set<std::string> rooms;
  for (const Place& p : places) rooms.insert(p.room);
  for (int lit = 0; lit <= 1; ++lit) {
    // Both pictures of a dark room hold the same places; the picklock shows
    // only in the torchlight.
    c.condition[2][10] = lit;
    for (const std::string& room : rooms) {
      SCOPED_TRACE(room + (lit ? " lit" : " dark"));
      g.e().room_goto(room);
      g.frames(2);
      ASSERT_EQ(g.room(), room);
      std::vector<PlaceCheck> list;
      for (const Place& p : places) {
        if (room != p.room) continue;
        EXPECT_EQ(g.e().instance_number(p.object), 1) << p.object << " placed once";
        list.push_back({g.find(p.object), p.thing, p.taps, p.object});
      }
      expect_on_places_apart(g, lay, room, list);
    }
  }
  // The sudoku room is left once for good: nothing there may be needed later.
  g.e().room_goto("rm_ch2_19");
  g.frames(2);
  ASSERT_EQ(g.room(), "rm_ch2_19");
  EXPECT_EQ(g.e().instance_number("item_entity"), 0) << "an item the player could never come back for";
}
