// The drawing layer's shortcuts: headless runs draw only the frames that are
// read, and every shortcut draws what the plain way drew.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "core/ctr.h"
#include "platform/draw.h"
#include "platform/pixels.h"
#include "tests/harness.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace fs = std::filesystem;

namespace {

// The largest difference of one colour channel between two pictures, or
// 256 when their sizes differ or one is missing.
int max_channel_difference(const std::string& a, const std::string& b) {
  pixels::Image ia, ib;
  if (!pixels::load(a, ia) || !pixels::load(b, ib) || ia.w != ib.w || ia.h != ib.h) return 256;
  int worst = 0;
  for (size_t i = 0; i < ia.rgba.size(); ++i)
    if (i % 4 != 3) worst = std::max(worst, std::abs(int(ia.rgba[i]) - int(ib.rgba[i])));
  return worst;
}

struct Shot {
  const char* name;
  const char* room;
  int frames;
  // Run after the frames, before the picture is taken (may run frames too).
  std::function<void(Game&)> then;
};

std::string shoot(const Shot& s, bool every_frame, const std::string& dir) {
  Boot b;
  b.draw_every_frame = every_frame;
  Game g(b);
  ondtest::rooms::go(g, s.room);
  g.frames(s.frames);
  if (s.then) s.then(g);
  std::string path = dir + "/" + s.name + (every_frame ? "_every.png" : "_read.png");
  EXPECT_TRUE(g.screenshot(path)) << path;
  return path;
}

}  // namespace

TEST(LazyDrawing, TheFrameReadIsTheFrameEveryFrameDrawingShows) {
  const std::string dir = ondtest::temp_dir("lazy");
  const Shot shots[] = {
      // Haze, steam and wheels that move every frame.
      {"valves", "rm_ch1_16", 45, nullptr},
      // The page turns and types on, on the game clock.
      {"story", "rm_StoryPage", 70, nullptr},
      {"menu", "rm_mainMenu", 50, nullptr},
      // The frame in which a room change is asked still shows the old room.
      {"leaving", "rm_ch1_0", 20,
       [](Game& g) {
         g.e().room_goto("rm_ch1_5");
         g.frames(1);
       }},
  };
  for (const Shot& s : shots) {
    const std::string every = shoot(s, true, dir);
    const std::string read = shoot(s, false, dir);
    EXPECT_EQ(max_channel_difference(every, read), 0) << s.name;
  }
  fs::remove_all(dir);
}

TEST(LazyDrawing, FramesNobodyReadsAreNotDrawn) {
  for (bool every_frame : {false, true}) {
    Boot b;
    b.draw_every_frame = every_frame;
    Game g(b);
    ondtest::rooms::go(g, "rm_ch1_5");
    g.frames(3);
    EXPECT_EQ(g.e().frame_pending(), !every_frame) << "the last frame waits for a reader";
    gfx::read_pixel(0, 0);
    EXPECT_FALSE(g.e().frame_pending()) << "reading drew it";
  }
}

TEST(LazyDrawing, TheSavingNoticeFadesWithoutDrawing) {
  Boot b;
  b.draw = false;
  Game g(b);
  ondtest::rooms::go(g, "rm_ch1_5");
  ctr* c = g.e().find<ctr>();
  ASSERT_TRUE(c);
  c->show_saving = 1;
  g.frames(60);
  EXPECT_LE(c->show_saving, 0) << "the notice stays up in a run that draws nothing";
}
