// Every picture that level 1 loads by path must be among the built assets, as
// a full-screen PNG: a missing one would leave its room without a background,
// and a wrong state picture would put the hotspots over the wrong things.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/ctr.h"
#include "scenes/back.h"
#include "tests/harness.h"
using ond::back_picture;
using ond::ctr;

using ondtest::expect_full_screen_png;

namespace {

struct RoomPicture {
  const char* room;
  int flag;      // index into condition[1], -1 for a room whose picture never changes
  double value;  // that flag's value
  const char* file;
};

// Room, the level-1 flag its picture follows and its value, the picture.
const RoomPicture kLevel1[] = {
    {"rm_ch2_0", -1, 0, "Room1_2/room_0_0"},
    {"rm_ch2_1", 0, 0, "Room1_2/room_0_2"},        {"rm_ch2_1", 0, 1, "Room1_2/room_0"},
    {"rm_ch2_2", -1, 0, "Room1_2/room_1"},         {"rm_ch2_3", -1, 0, "Room1_2/room_4"},
    {"rm_ch2_4", -1, 0, "Room1_2/room_0_1"},
    {"rm_ch2_5", 0, 0, "Room1_2/room_5_0"},        {"rm_ch2_5", 0, 1, "Room1_2/room_5"},
    {"rm_ch2_6", -1, 0, "Room1_2/room_8"},         {"rm_ch2_7", -1, 0, "Room1_2/room_5_1"},
    {"rm_ch2_8", -1, 0, "Room1_2/room_5_3"},       {"rm_ch2_9", -1, 0, "Room1_2/room_8_1"},
    {"rm_ch2_10", -1, 0, "Room1_2/room_8_3"},
    {"rm_ch2_11", 1, 0, "Room1_2/room_5_5"},       {"rm_ch2_11", 1, 1, "Room1_2/render_7"},
    {"rm_ch2_12", -1, 0, "Room1_2/room_2"},        {"rm_ch2_13", -1, 0, "Room1_2/render_2_v2"},
    {"rm_ch2_14", -1, 0, "Room1_2/render_1_v2"},   {"rm_ch2_15", -1, 0, "Room1_2/room_3"},
    {"rm_ch2_16", 3, 0, "Room1_2/render_0"},       {"rm_ch2_16", 3, 1, "Room1_2/render_1"},
    {"rm_ch2_16", 3, 2, "Room1_2/render_3"},       {"rm_ch2_16", 3, 3, "Room1_2/render_3"},
    {"rm_ch2_17", -1, 0, "Room1_2/obr_render_0"},  {"rm_ch2_18", -1, 0, "Room1_2/room_8_3_button"},
    {"rm_ch2_19", -1, 0, "Room1_2/render_4"},      {"rm_ch2_20", -1, 0, "Room1_2/room_6"},
    {"rm_ch2_21", -1, 0, "Room1_2/render_5"},      {"rm_ch2_22", -1, 0, "Room1_2/render_8"},
    {"rm_ch2_23", -1, 0, "Room1_2/render_8_1"},    {"rm_ch2_puzzle1", -1, 0, "Room1_2/render_5"},
};

TEST(Level1Pictures, EveryRoomAndStateHasItsBuiltPicture) {
  for (const RoomPicture& t : kLevel1) {
    ctr c;
    if (t.flag >= 0) c.condition[1][t.flag] = t.value;
    std::string why = t.room;
    if (t.flag >= 0) why += " with condition[1][" + std::to_string(t.flag) + "] = " + std::to_string(int(t.value));
    const std::string rel = std::string("rooms/") + t.file + ".png";
    EXPECT_EQ(back_picture(t.room, c), rel) << why;
    expect_full_screen_png(rel, why);
  }
}

TEST(Level1Pictures, CabinetAnimationFramesAreBuilt) {
  // The cabinet's flip-book is drawn over its room: same size, same view.
  for (int k = 1; k <= 5; ++k)
    expect_full_screen_png("rooms/Room1_2/room_8_3_" + std::to_string(k) + ".png", "cabinet frame " + std::to_string(k));
}

// The cabinet's code is read off the two pieces of the sheet: the inscribed
// sheet gives its first two digits, the torn part the last two.
TEST(Level1Pictures, TheTwoPiecesOfTheSheetSpellTheCabinetCode) {
  auto text_of = [](const std::string& item) {
    std::ifstream f(std::string(ONDREL_SOURCE_DIR) + "/art/items/" + item + ".svg");
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string svg = ss.str();
    std::string out;
    for (size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
      const size_t open = svg.find('>', at), close = svg.find("</text>", at);
      if (open != std::string::npos && close != std::string::npos) out += svg.substr(open + 1, close - open - 1);
    }
    return out;
  };
  std::ifstream pf(std::string(ONDREL_SOURCE_DIR) + "/data/puzzles.json");
  const nlohmann::json codes = nlohmann::json::parse(pf, nullptr, false);
  ASSERT_TRUE(codes.is_object());
  const std::string cabinet = codes["code_pads"]["pad_b"][2].get<std::string>();
  EXPECT_EQ(text_of("item_24"), cabinet.substr(0, 2) + "**");
  EXPECT_EQ(text_of("item_34"), cabinet.substr(2, 2));
}

}  // namespace
