// Every picture that level 2 loads by path must be among the built assets, as
// a full-screen PNG: a missing one would leave its room without a background.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ctr.h"
#include "scenes/back.h"

namespace fs = std::filesystem;

namespace {

const fs::path kAssets = ONDREL_ASSET_DIR;

struct PngSize {
  bool ok = false;
  std::uint32_t w = 0, h = 0;
};

// Width and height from the IHDR chunk, which follows the signature.
PngSize png_size(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::vector<unsigned char> b(24);
  if (!in.read(reinterpret_cast<char*>(b.data()), 24)) return {};
  const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  for (int i = 0; i < 8; ++i)
    if (b[i] != sig[i]) return {};
  if (std::string(b.begin() + 12, b.begin() + 16) != "IHDR") return {};
  auto be = [&](int at) {
    return (std::uint32_t(b[at]) << 24) | (std::uint32_t(b[at + 1]) << 16) | (std::uint32_t(b[at + 2]) << 8) | b[at + 3];
  };
  return {true, be(16), be(20)};
}

void expect_picture(const std::string& rel, const std::string& why) {
  const fs::path p = kAssets / rel;
  ASSERT_TRUE(fs::exists(p)) << why << ": " << p << " was not built";
  const PngSize s = png_size(p);
  ASSERT_TRUE(s.ok) << why << ": " << p << " is not a PNG";
  EXPECT_EQ(s.w, 1600u) << why << ": " << p;
  EXPECT_EQ(s.h, 900u) << why << ": " << p;
}

struct RoomPicture {
  const char* room;
  double torch;  // condition[2][10]
  const char* file;
};

// Room, torch flag, the picture the room must show.
const RoomPicture kLevel2[] = {
    {"rm_ch3_0", 0, "Room1_3/blur_render0_0"}, {"rm_ch3_0_1", 0, "Room1_3/blur_render0_0"},
    {"rm_ch3_1", 0, "Room1_3/render_0"},       {"rm_ch3_1_1", 0, "Room1_3/render_0"},
    {"rm_ch3_2", 0, "Room1_3/render_6"},       {"rm_ch3_2_2", 0, "Room1_3/render_5"},
    {"rm_ch3_3", 0, "Room1_3/render_9"},       {"rm_ch3_3", 1, "Room1_3/render_11"},
    {"rm_ch3_4", 0, "Room1_3/render_12"},      {"rm_ch3_4", 1, "Room1_3/render_13"},
    {"rm_ch3_5", 0, "Room1_3/render_8"},       {"rm_ch3_5", 1, "Room1_3/render_8"},
    {"rm_ch3_6", 0, "Room1_3/render_16"},      {"rm_ch3_6", 1, "Room1_3/render_10"},
    {"rm_ch3_7", 0, "Room1_3/render_14"},      {"rm_ch3_7", 1, "Room1_3/render_15"},
    {"rm_ch3_8", 0, "Room1_3/render_16"},      {"rm_ch3_10", 0, "Room1_3/render_7"},
    {"rm_ch3_11", 0, "Room1_3/render_7_2"},
};

TEST(Level2Pictures, EveryRoomAndTorchStateHasItsBuiltPicture) {
  for (const RoomPicture& t : kLevel2) {
    ond::ctr c;
    c.condition[2][10] = t.torch;
    const std::string why = std::string(t.room) + " with the torch flag " + std::to_string(int(t.torch));
    EXPECT_EQ(ond::back_picture(t.room, c), std::string("rooms/") + t.file + ".png") << why;
    expect_picture(std::string("rooms/") + t.file + ".png", why);
  }
}

TEST(Level2Pictures, SecondOpeningOverlayIsBuilt) {
  // The second opening throbs its own blurred view over the room picture.
  expect_picture("rooms/Room1_3/blur_render0_1.png", "the second opening's overlay");
}

}  // namespace
