// Every picture that level 2 loads by path must be among the built assets, as
// a full-screen PNG: a missing one would leave its room without a background.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/ctr.h"
#include "scenes/back.h"
#include "tests/harness.h"

using ondtest::expect_full_screen_png;

namespace {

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
    expect_full_screen_png(std::string("rooms/") + t.file + ".png", why);
  }
}

TEST(Level2Pictures, SecondOpeningOverlayIsBuilt) {
  // The second opening throbs its own blurred view over the room picture.
  expect_full_screen_png("rooms/Room1_3/blur_render0_1.png", "the second opening's overlay");
}

}  // namespace
