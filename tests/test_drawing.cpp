// The drawing layer's shortcuts: headless runs draw only the frames that are
// read, and every shortcut draws what the plain way drew.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <thread>

#include "core/ctr.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/fonts.h"
#include "platform/particles.h"
#include "platform/pixels.h"
#include "platform/texture_memory.h"
#include "scenes/back.h"
#include "scenes/level2/dead_timer.h"
#include "tests/harness.h"
#include "tests/look.h"
#include "ui/level_chooser.h"
#include "ui/main_menu.h"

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

// Counts its own draws, in the room and in the GUI pass.
class t_draw_counter : public Instance {
 public:
  t_draw_counter() { persistent = true; }
  int draws = 0, gui_draws = 0;
  void draw() override { ++draws; }
  void draw_gui() override { ++gui_draws; }
};
OND_OBJECT(t_draw_counter, "");

}  // namespace

TEST(HiddenDrawing, AFadeAtFullBlackDrawsNothingUnderIt) {
  // The frame a fade reaches black on is the last of its room: what it
  // shows is black whatever the room drew, so the room is not drawn.
  Game g;
  ondtest::rooms::go(g, "rm_ch1_5");
  auto* under = g.e().create<t_draw_counter>(0, 0, 0);
  auto* over = g.e().create<t_draw_counter>(0, 0, -20000);  // drawn after the fade
  room_travel(g.e().room_number("rm_ch1_4"));
  const std::string dir = ondtest::temp_dir("black");
  for (int f = 1; f <= 10; ++f) {
    const int before = under->draws, gui_before = under->gui_draws, over_before = over->gui_draws;
    g.frames(1);
    gfx::read_pixel(0, 0);  // the frame is drawn
    if (f < 10) {
      EXPECT_EQ(g.room(), "rm_ch1_5");
      EXPECT_EQ(under->draws, before + 1) << f;
      EXPECT_EQ(under->gui_draws, gui_before + 1) << f;
      continue;
    }
    // The frame that changed the room, still as drawn: black throughout.
    EXPECT_EQ(g.room(), "rm_ch1_4");
    EXPECT_EQ(under->draws, before) << "the room under the black is not drawn";
    EXPECT_EQ(under->gui_draws, gui_before) << "nor what its GUI drew";
    EXPECT_EQ(over->gui_draws, over_before + 1) << "what comes over the fade is drawn";
    ASSERT_TRUE(g.screenshot(dir + "/black.png"));
    pixels::Image img;
    ASSERT_TRUE(pixels::load(dir + "/black.png", img));
    int brightest = 0;
    for (size_t i = 0; i < img.rgba.size(); ++i)
      if (i % 4 != 3) brightest = std::max<int>(brightest, img.rgba[i]);
    EXPECT_EQ(brightest, 0);
  }
  fs::remove_all(dir);
}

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

// ---------------------------------------------------------------- shortcuts

namespace {

// A picture with colour ramps and either sharp detail (a checkerboard) or
// a smooth wave, alpha as given.
pixels::Image test_picture(int w, int h, uint8_t alpha, bool sharp = true) {
  pixels::Image img(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = img.at(x, y);
      p[0] = static_cast<uint8_t>(x * 255 / std::max(1, w - 1));
      p[1] = static_cast<uint8_t>(y * 255 / std::max(1, h - 1));
      p[2] = sharp ? static_cast<uint8_t>((x / 8 + y / 8) % 2 ? 200 : 60)
                   : static_cast<uint8_t>(128 + 100 * std::sin((x + y) * 2 * M_PI / 128));
      p[3] = alpha;
    }
  return img;
}

// Draws on a grey frame outside the engine's own frame and reads it back.
class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Boot b;
    b.load_rooms = false;
    game = std::make_unique<Game>(b);
    dir = ondtest::temp_dir("draw");
  }
  void TearDown() override {
    game.reset();
    fs::remove_all(dir);
  }
  // On grey, or as it is drawn (from the frame's clearing).
  pixels::Image frame(const std::function<void()>& draw, bool grey = true) {
    ViewDef v;
    gfx::begin_frame(v);
    if (grey) gfx::draw_rectangle_colour(0, 0, 1600, 900, gfx::rgb(90, 100, 110), 1, false);
    draw();
    gfx::end_frame();
    return shot();
  }
  // The frame as it stands.
  pixels::Image shot() {
    const std::string path = dir + "/f" + std::to_string(shots++) + ".png";
    pixels::Image img;
    EXPECT_TRUE(gfx::screenshot(path));
    EXPECT_TRUE(pixels::load(path, img));
    return img;
  }
  // Over a ground with detail, drawn by the game's own drawing or by SDL's,
  // into the frame or into a layer (>= 0) drawn over it.
  pixels::Image over_ground(int ground, int layer, bool own, const std::function<void()>& draw) {
    return frame([&] {
      if (layer >= 0) {
        gfx::surface_set_target(layer);
        gfx::draw_sprite(ground, 0, -300, -200);
      } else {
        gfx::draw_sprite(ground, 0, 0, 0);
      }
      gfx::set_own_drawing(own);
      draw();
      gfx::set_own_drawing(true);
      if (layer >= 0) {
        gfx::surface_reset_target();
        gfx::draw_surface(layer, 0, 0);
      }
    });
  }
  static int worst(const pixels::Image& a, const pixels::Image& b) {
    int out = 0;
    for (size_t i = 0; i < a.rgba.size() && i < b.rgba.size(); ++i)
      if (i % 4 != 3) out = std::max(out, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
    return a.w == b.w && a.h == b.h ? out : 256;
  }
  std::unique_ptr<Game> game;
  std::string dir;
  int shots = 0;
};

}  // namespace

TEST_F(DrawTest, OpaquePicturesCopiedDrawAsBlended) {
  // The same picture twice: once all opaque (copied), once with one corner
  // pixel a shade off opaque (blended), which the draws below keep off screen.
  pixels::Image img = test_picture(300, 200, 255);
  const int copied = pixels::to_sprite(img, 0, 0);
  img.at(0, 0)[3] = 254;
  const int blended = pixels::to_sprite(img, 0, 0);
  ASSERT_GE(copied, 0);
  ASSERT_GE(blended, 0);
  struct Case { const char* what; double x, y, scale; };
  for (Case c : {Case{"one to one", 100.5, 100, 1}, Case{"enlarged", 40, 30, 2.5},
                 Case{"shrunk", 700, 400, 0.6}, Case{"past the edge", 1500, 800, 1.7}}) {
    auto draw = [&](int spr) {
      return frame([&] {
        // The corner pixel stays under a cover drawn after.
        gfx::draw_sprite_ext(spr, 0, c.x, c.y, c.scale, c.scale, 0, gfx::c_white, 1);
        gfx::draw_rectangle_colour(c.x - 2, c.y - 2, c.x + 8 * c.scale, c.y + 8 * c.scale,
                                   gfx::c_black, 1, false);
      });
    };
    EXPECT_LE(worst(draw(copied), draw(blended)), 1) << c.what;
  }
}

TEST_F(DrawTest, FadedOpaquePicturesDrawAsBlended) {
  // As above: one picture copied through its copy without alpha, the other
  // (a corner pixel off opaque, kept under a cover) blended as it is.
  pixels::Image img = test_picture(400, 300, 255);
  const int opaque = pixels::to_sprite(img, 0, 0);
  img.at(0, 0)[3] = 254;
  const int plain = pixels::to_sprite(img, 0, 0);
  for (double alpha : {0.02, 0.3, 0.55, 0.97}) {
    auto draw = [&](int spr) {
      return frame([&] {
        for (int n = 0; n < 2; ++n)  // a second fade over the first
          gfx::draw_sprite_ext(spr, 0, 100.5 + 300 * n, 80 + 100 * n, 1, 1, 0, gfx::c_white, alpha);
        gfx::draw_rectangle_colour(98, 78, 108, 88, gfx::c_black, 1, false);
      });
    };
    EXPECT_LE(worst(draw(opaque), draw(plain)), 3) << alpha;
  }
}

TEST_F(DrawTest, OpaquePicturesFadedHereDrawAsTheirCopyWithoutAlpha) {
  // A large opaque picture faded one to one is blended into the frame here,
  // or by SDL from its copy without alpha: at a fade's steps, the halfway
  // one among them, between pixels and past each edge, one over another.
  const int spr = pixels::to_sprite(test_picture(1200, 700, 255), 0, 0);
  struct Draw { double x, y; int a; };
  const std::vector<std::vector<Draw>> cases = {
      {{0, 0, 1}, {200.6, 100.3, 64}, {400, 200.9, 128}},
      {{-300.5, -120.7, 127}, {700.2, 450.8, 129}},
      {{-0.6, 150, 200}, {1100, -500.5, 254}, {50, 60, 3}}};
  for (const auto& draws : cases) {
    auto draw = [&] {
      for (const Draw& d : draws) gfx::draw_sprite_ext(spr, 0, d.x, d.y, 1, 1, 0, gfx::c_white, d.a / 255.0);
    };
    const pixels::Image here = frame(draw);
    gfx::set_own_drawing(false);
    const pixels::Image copy = frame(draw);
    gfx::set_own_drawing(true);
    EXPECT_EQ(worst(here, copy), 0) << draws[0].a;
  }
  gfx::sprite_delete(spr);
}

TEST_F(DrawTest, TranslucentFillsOnTheFrameDrawAsSdlFills) {
  // The reference is filled in a surface, which SDL fills itself, and then
  // copied onto the frame.
  const int surf = gfx::surface_create(1600, 900);
  ASSERT_GE(surf, 0);
  const int ground = pixels::to_sprite(test_picture(1600, 900, 255), 0, 0);
  struct Case { const char* what; double x1, y1, x2, y2; uint32_t colour; double alpha; };
  for (Case c : {Case{"veil", 0, 0, 1600, 900, gfx::c_black, 0.55},
                 Case{"between pixels", 100.6, 50.3, 777.2, 612.9, 0xC08040, 0.3},
                 Case{"past the edges", -40.5, -10, 2500, 950.5, gfx::c_white, 0.9},
                 Case{"thinner than a pixel", 300.2, 100, 300.5, 700, gfx::c_red, 0.5},
                 Case{"off screen", 1700, 100, 1800, 200, gfx::c_red, 0.5}}) {
    auto fill = [&] {
      gfx::draw_sprite(ground, 0, 0, 0);
      gfx::draw_rectangle_colour(c.x1, c.y1, c.x2, c.y2, c.colour, c.alpha, false);
      gfx::draw_rectangle_colour(c.x1 + 30, c.y1 + 30, c.x2 - 30, c.y2 - 30, c.colour, c.alpha,
                                 false);
    };
    const pixels::Image here = frame(fill);
    const pixels::Image sdl = frame([&] {
      gfx::surface_set_target(surf);
      fill();
      gfx::surface_reset_target();
      gfx::draw_surface(surf, 0, 0);
    });
    EXPECT_LE(worst(here, sdl), 2) << c.what;
  }
  gfx::surface_free(surf);
}

TEST_F(DrawTest, LargeTranslucentFillsBlendedHereAreTheStripsBlend) {
  // Fills blended here in place, or by SDL through strips: side by side at
  // a fade's steps (the strips' own halfway blend among them), each edge
  // between pixels; then whole and past the edges, one over another.
  const int ground = pixels::to_sprite(test_picture(1600, 900, 255, false), 0, 0);
  struct Fill { double x1, y1, x2, y2; uint32_t colour; int a; };
  struct Case { const char* what; std::vector<Fill> fills; };
  std::vector<Case> cases;
  for (uint32_t colour : {gfx::c_black, 0xC08040u, gfx::c_white}) {
    Case c{"side by side", {}};
    const int steps[] = {1, 3, 64, 127, 128, 129, 200, 229, 254};
    for (int i = 0; i < 9; ++i)
      c.fills.push_back({i * 177.7 + 0.4, 20.3, i * 177.7 + 170.9, 880.6, colour, steps[i]});
    cases.push_back(c);
  }
  cases.push_back({"whole", {{0, 0, 1600, 900, gfx::c_black, 128}, {0, 0, 1600, 900, gfx::c_black, 229}}});
  cases.push_back({"past the edges", {{-40.5, -10, 2500, 950.5, 0xC08040u, 90},
                                      {-3, 400.5, 1603, 1200, gfx::c_white, 17}}});
  for (const Case& c : cases) {
    auto fill = [&] {
      gfx::draw_sprite(ground, 0, 0, 0);
      for (const Fill& f : c.fills)
        gfx::draw_rectangle_colour(f.x1, f.y1, f.x2, f.y2, f.colour, f.a / 255.0, false);
    };
    const pixels::Image here = frame(fill);
    gfx::set_own_drawing(false);
    const pixels::Image strips = frame(fill);
    gfx::set_own_drawing(true);
    EXPECT_EQ(worst(here, strips), 0) << c.what << " " << std::hex << c.fills[0].colour;
  }
  gfx::sprite_delete(ground);
}

TEST_F(DrawTest, PicturesTintedOnceDrawAsTintedEveryFrame) {
  const pixels::Image img = test_picture(400, 300, 255);
  const int plain = pixels::to_sprite(img, 0, 0);
  for (uint32_t tint : {0x333333u, 0xC08040u, 0x000000u}) {
    pixels::Image tinted = img;
    pixels::tint(tinted, tint);
    const int once = pixels::to_sprite(tinted, 0, 0);
    const pixels::Image every =
        frame([&] { gfx::draw_sprite_ext(plain, 0, 120, 80, 1, 1, 0, tint, 1); });
    const pixels::Image copied = frame([&] { gfx::draw_sprite(once, 0, 120, 80); });
    EXPECT_LE(worst(every, copied), 1) << std::hex << tint;
    gfx::sprite_delete(once);
  }
}

TEST_F(DrawTest, DrawsTooFaintToShowLeaveTheFrameAsItWas) {
  const int spr = pixels::to_sprite(test_picture(200, 200, 255), 0, 0);
  const pixels::Image plain = frame([] {});
  const pixels::Image faint = frame([&] {
    gfx::draw_sprite_ext(spr, 0, 100, 100, 2, 2, 30, gfx::c_white, 0.0015);
    gfx::draw_rectangle_colour(0, 0, 1600, 900, gfx::c_white, 0.001, false);
  });
  EXPECT_EQ(worst(plain, faint), 0);
}

TEST_F(DrawTest, ScaledCopiesPastTheEdgeDrawAsAWholeCopyWould) {
  // The reference is drawn where it fits whole, in a surface larger than the
  // screen; its middle is then copied onto the screen one to one.
  const int spr = pixels::to_sprite(test_picture(300, 200, 200, false), 0, 0);
  struct Case { const char* what; double x, y, scale; };
  for (Case c : {Case{"left and top", -130.25, -75.5, 1.5}, Case{"right and bottom", 1350, 700, 2.25},
                 Case{"everywhere", -900, -600, 7}}) {
    const pixels::Image direct = frame([&] {
      gfx::draw_sprite_ext(spr, 0, c.x, c.y, c.scale, c.scale, 0, gfx::c_white, 0.8);
    });
    const int big = gfx::surface_create(1600 * 3, 900 * 3);
    ASSERT_GE(big, 0);
    const pixels::Image whole = frame([&] {
      gfx::surface_set_target(big);
      gfx::draw_rectangle_colour(0, 0, 4800, 2700, gfx::rgb(90, 100, 110), 1, false);
      gfx::draw_sprite_ext(spr, 0, c.x + 1600, c.y + 900, c.scale, c.scale, 0, gfx::c_white, 0.8);
      gfx::surface_reset_target();
      gfx::draw_surface_part(big, 1600, 900, 1600, 900, 0, 0);
    });
    gfx::surface_free(big);
    // The cut falls on whole source pixels: the picture may sit a fraction
    // of a pixel off, a few levels on the steepest ramp.
    EXPECT_LE(worst(direct, whole), 12) << c.what;
  }
}

TEST_F(DrawTest, FaintWideEffectsDrawnSmallLookAsDrawnFull) {
  // Wide soft puffs of the steam room's haze, far fainter each than a level
  // of colour, over a picture with detail: the detail must stay sharp and
  // the haze the same, within the rounding of many faint draws.
  const int haze = gfx::sprite_find("spr_effect_haze");
  ASSERT_GE(haze, 0);
  const int ground = pixels::to_sprite(test_picture(1600, 900, 255), 0, 0);
  auto puffs = [&] {
    for (int i = 0; i < 60; ++i) {
      const double px = (i * 397) % 1700 - 50, py = (i * 211) % 1000 - 50;
      const uint32_t grey = gfx::rgb(110 + i % 80, 110 + i % 80, 110 + i % 80);
      gfx::draw_sprite_ext(haze, 0, px, py, 10, 10, 0, grey, 0.03 + 0.002 * (i % 10));
    }
  };
  const pixels::Image full = frame([&] {
    gfx::draw_sprite(ground, 0, 0, 0);
    puffs();
  });
  const pixels::Image small = frame([&] {
    gfx::draw_sprite(ground, 0, 0, 0);
    ASSERT_TRUE(gfx::lowres_begin(8));
    puffs();
    gfx::lowres_end();
  });
  const pixels::Image none = frame([&] { gfx::draw_sprite(ground, 0, 0, 0); });
  double sum = 0, haze_sum = 0;
  for (size_t i = 0; i < full.rgba.size(); ++i) {
    if (i % 4 == 3) continue;
    sum += std::abs(int(full.rgba[i]) - int(small.rgba[i]));
    haze_sum += std::abs(int(full.rgba[i]) - int(none.rgba[i]));
  }
  const double n = full.rgba.size() * 3.0 / 4;
  EXPECT_GT(haze_sum / n, 2) << "the puffs show at all";
  // Many faint blends each round down at full size; drawn small they round
  // once. What is left is a small part of the haze and never a visible step.
  EXPECT_LT(sum, 0.3 * haze_sum) << "mean difference " << sum / n << ", the haze " << haze_sum / n;
  EXPECT_LE(worst(full, small), 24);
}

TEST_F(DrawTest, TheSmallLayerBlendedHereIsWhatSdlBlends) {
  // The layer is scaled up and blended over the frame by the drawing layer
  // itself, only where its puffs reach: the same pixels as SDL's blend of
  // the whole scaled layer, over a ground with detail.
  const int haze = gfx::sprite_find("spr_effect_haze");
  ASSERT_GE(haze, 0);
  const int ground = pixels::to_sprite(test_picture(1600, 900, 255), 0, 0);
  struct Case { const char* what; int puffs; double x0, y0, spread, alpha; };
  for (Case c : {Case{"screen-wide and faint", 60, -50, -50, 1, 0.03},
                 Case{"a corner, strong", 5, 1350, 700, 0.15, 0.6},
                 Case{"none", 0, 0, 0, 1, 0}}) {
    auto scene = [&] {
      gfx::draw_sprite(ground, 0, 0, 0);
      ASSERT_TRUE(gfx::lowres_begin(8));
      for (int i = 0; i < c.puffs; ++i)
        gfx::draw_sprite_ext(haze, 0, c.x0 + (i * 397) % 1700 * c.spread,
                             c.y0 + (i * 211) % 1000 * c.spread, 10, 10, 0,
                             gfx::rgb(110 + i % 80, 120, 130 - i % 40), c.alpha + 0.002 * (i % 10));
      gfx::lowres_end();
    };
    frame(scene);  // the puffs' scaled copies made, for both alike
    const pixels::Image here = frame(scene);
    gfx::set_own_drawing(false);
    const pixels::Image sdl = frame(scene);
    gfx::set_own_drawing(true);
    EXPECT_EQ(worst(here, sdl), 0) << c.what;
  }
  gfx::sprite_delete(ground);
}

TEST_F(DrawTest, TheSmallLayerIsScaledUpAsSdlScalesAPicture) {
  // A picture drawn 4 times larger lands one to one in the layer 4 times
  // smaller, and must come back as SDL scales it when drawn directly.
  for (bool sharp : {false, true}) {
    const int spr = pixels::to_sprite(test_picture(400, 225, 255, sharp), 0, 0);
    auto draw = [&] { gfx::draw_sprite_ext(spr, 0, 0, 0, 4, 4, 0, gfx::c_white, 1); };
    gfx::set_own_drawing(false);
    const pixels::Image sdl = frame(draw);
    gfx::set_own_drawing(true);
    const pixels::Image layer = frame([&] {
      ASSERT_TRUE(gfx::lowres_begin(4));
      draw();
      gfx::lowres_end();
    });
    EXPECT_LE(worst(sdl, layer), 1) << (sharp ? "sharp" : "smooth");
    gfx::sprite_delete(spr);
  }
}

TEST_F(DrawTest, TheWoundsPulseDrawnSmallLooksAsDrawnFull) {
  // A red wash over the whole screen and a soft vignette, at a new strength
  // every frame: from the small layer they must look as drawn at full size
  // over a room with detail, out to the screen's edges, at the pulse's faint
  // and strong ends alike.
  const int ground = pixels::to_sprite(test_picture(1600, 900, 255, true), 0, 0);
  for (double pulse : {0.03, 0.5, 1.0}) {
    auto scene = [&](bool small) {
      return frame([&] {
        gfx::draw_sprite(ground, 0, 0, 0);
        draw_wound_pulse(pulse, 1600, 900, small);
      });
    };
    const pixels::Image full = scene(false), small = scene(true);
    double sum = 0;
    for (size_t i = 0; i < full.rgba.size(); ++i)
      if (i % 4 != 3) sum += std::abs(int(full.rgba[i]) - int(small.rgba[i]));
    EXPECT_LT(sum / (full.rgba.size() * 3.0 / 4), 1.5) << pulse;
    EXPECT_LE(worst(full, small), 6) << pulse;
  }
  gfx::sprite_delete(ground);
}

TEST_F(DrawTest, KeptLayersLookAsTheirDrawingDoneDirectly) {
  // The eye meter's ring: hundreds of small turned cells, each over the
  // last, at a point that falls between pixels.
  const int cell = gfx::sprite_find("spr_UI_eye_cell");
  ASSERT_GE(cell, 0);
  const double cx = 1490.3, cy = 430.7;
  auto ring = [&] {
    for (int i = 0; i < 300; ++i) {
      const double a = 90.0 - i;
      gfx::draw_sprite_ext(cell, i % 2, cx + 82 * std::cos(a * M_PI / 180), cy - 82 * std::sin(a * M_PI / 180),
                           1, 1, a - 90, gfx::c_white, 0.3 + 0.7 * (i % 3) / 2);
    }
  };
  const int layer = gfx::kept_create(200, 200);
  ASSERT_GE(layer, 0);
  const pixels::Image direct = frame(ring);
  bool kept = false, moved = true;
  const pixels::Image made = frame([&] {
    ASSERT_TRUE(gfx::kept_begin(layer, cx - 100, cy - 100));
    ring();
    gfx::kept_end();
    kept = gfx::draw_kept(layer, cx - 100, cy - 100);
  });
  const pixels::Image again = frame([&] {
    moved = gfx::draw_kept(layer, cx - 100.5, cy - 100);
    if (!moved) ring();
  });
  EXPECT_TRUE(kept);
  EXPECT_FALSE(moved) << "a layer made at another fraction of a pixel is not drawn";
  // Hundreds of blends, each rounded on its own either way.
  EXPECT_LE(worst(direct, made), 3);
  EXPECT_EQ(worst(direct, again), 0);
  gfx::kept_free(layer);
}

TEST_F(DrawTest, ALayerLaidFromItsCopiesShowsWhatTheRendererMakes) {
  // A layer whose drawing is all plain copies (a window's panel, cells and
  // titles) is laid from them here, its target neither cleared, drawn into
  // nor read back. It must show the very pixels the renderer's making
  // shows: translucent edges over its clear ground, faded and tinted
  // copies, a box made again, and a draw that is not a copy coming between,
  // when what was kept goes to the renderer first, in its order.
  const int back = gfx::sprite_find("spr_inventoryBack"), cell = gfx::sprite_find("spr_cell_small");
  const int eye = gfx::sprite_find("spr_UI_eye_cell");
  ASSERT_GE(back, 0);
  ASSERT_GE(cell, 0);
  ASSERT_GE(eye, 0);
  const double x = 180.4, y = 120.7;
  const int w = 1240, h = 664;
  auto panel = [&] { gfx::draw_sprite_ext(back, 0, x + 620, y + 332, 0.8, 0.8, 0, gfx::c_white, 1); };
  auto cells = [&](double a) {
    for (int i = 0; i < 6; ++i)
      gfx::draw_sprite_ext(cell, 0, x + 150.3 + 160 * i, y + 250.6, 0.8, 0.8, 0, gfx::c_white, a);
  };
  auto faint = [&] {
    for (int i = 0; i < 5; ++i)
      gfx::draw_sprite_ext(eye, i % 2, 380 + 90 * i, 600, 1, 1, 0, gfx::rgb(250, 200 - 30 * i, 90),
                           0.2 + 0.15 * i);
    gfx::set_font(0);
    gfx::draw_text_ext_transformed(x + 300, y + 90, "Inventory", -1, -1, 0.8, 0.8, 0);
  };
  auto fill = [&] {
    gfx::draw_rectangle_colour(x + 400, y + 200, x + 700, y + 300, gfx::rgb(200, 40, 30), 0.6, false);
  };
  // A picture SDL keeps in a target of its own (as its scaled copy of a
  // picture whose pixels it keeps to itself).
  const int surf = gfx::surface_create(120, 90);
  ASSERT_GE(surf, 0);
  ASSERT_TRUE(gfx::surface_set_target(surf));
  gfx::surface_clear(surf, gfx::c_black, 0);
  gfx::draw_rectangle_colour(10, 10, 100, 70, gfx::rgb(40, 200, 120), 0.7, false);
  gfx::draw_rectangle_colour(50, 30, 119, 89, gfx::rgb(240, 220, 60), 0.4, false);
  gfx::surface_reset_target();
  auto own_target = [&] { gfx::draw_surface_ext(surf, 700, 500, 1, 1, 0, gfx::c_white, 1); };
  struct Case {
    const char* what;
    std::function<void()> draw;
    bool laid;
    SDL_Rect part;  // made again there with cells() at another alpha, when w > 0
  };
  // Laid, it takes no room in the target layers are drawn in.
  {
    const int layer = gfx::kept_create(w, h);
    const size_t held = gfx::memory_use().surfaces;
    frame([&] {
      ASSERT_TRUE(gfx::kept_begin(layer, x, y));
      panel();
      cells(1);
      gfx::kept_end();
    });
    EXPECT_LT(gfx::memory_use().surfaces - held, 1024u);
    gfx::kept_free(layer);
  }
  // First the one sent to the renderer, while that target is still too
  // small for it: it grows in the middle of the making.
  const Case cases[] = {
      {"a fill between the pictures", [&] { panel(); fill(); cells(1); }, false, {0, 0, 0, 0}},
      {"a panel and its cells", [&] { panel(); cells(1); }, true, {0, 0, 0, 0}},
      {"faded and tinted pictures, a title", [&] { panel(); cells(0.5); faint(); }, true, {0, 0, 0, 0}},
      {"a picture of a target of its own", [&] { panel(); own_target(); cells(0.5); }, true, {0, 0, 0, 0}},
      {"a box made again", [&] { panel(); cells(1); }, true, {300, 150, 420, 260}},
  };
  for (const Case& c : cases) {
    pixels::Image shown[2];
    long laid[2] = {0, 0};
    for (int lay : {1, 0}) {
      gfx::set_lay_kept(lay == 1);
      const int layer = gfx::kept_create(w, h);
      ASSERT_GE(layer, 0) << c.what;
      const long before = gfx::kept_laid();
      shown[lay] = frame([&] {
        ASSERT_TRUE(gfx::kept_begin(layer, x, y)) << c.what;
        c.draw();
        gfx::kept_end();
        if (c.part.w > 0) {
          ASSERT_TRUE(gfx::kept_begin_part(layer, x, y, c.part.x, c.part.y, c.part.w, c.part.h)) << c.what;
          c.draw();
          cells(0.4);
          gfx::kept_end();
        }
        EXPECT_TRUE(gfx::draw_kept(layer, x, y)) << c.what;
      });
      laid[lay] = gfx::kept_laid() - before;
      // Laid, it takes no room in the target layers are drawn in.
      gfx::kept_free(layer);
    }
    gfx::set_lay_kept(true);
    EXPECT_EQ(laid[0], 0) << c.what;
    EXPECT_EQ(laid[1], c.laid ? (c.part.w > 0 ? 2 : 1) : 0) << c.what;
    EXPECT_EQ(worst(shown[0], shown[1]), 0) << c.what;
  }
  gfx::surface_free(surf);
}

TEST_F(DrawTest, ALayerMadeWhereOneWasFreedShowsOnlyItsOwnDrawing) {
  // A window opened again takes the textures its last opening left: what
  // that one held (an opaque panel) must not show through the new one.
  const double x = 700.4, y = 300.2;
  auto panel = [&] { gfx::draw_rectangle_colour(x, y, x + 299, y + 199, gfx::rgb(200, 40, 30), 1, false); };
  auto ring = [&] {
    for (int i = 0; i < 12; ++i) {
      const double cx = x + 150 + 80 * std::cos(i * 0.5), cy = y + 100 + 80 * std::sin(i * 0.5);
      gfx::draw_rectangle_colour(cx - 14, cy - 14, cx + 14, cy + 14, gfx::rgb(250, 230, 90), 0.2 + 0.06 * i,
                                 false);
    }
  };
  const int old_layer = gfx::kept_create(300, 200);
  ASSERT_GE(old_layer, 0);
  frame([&] {
    ASSERT_TRUE(gfx::kept_begin(old_layer, x, y));
    panel();
    gfx::kept_end();
    EXPECT_TRUE(gfx::draw_kept(old_layer, x, y));
  });
  gfx::kept_free(old_layer);
  // A remark's box, of another size, freed in between.
  gfx::kept_free(gfx::kept_create(120, 80));
  const int layer = gfx::kept_create(300, 200);
  ASSERT_GE(layer, 0);
  bool unmade = true;
  const pixels::Image before = frame([&] { unmade = !gfx::draw_kept(layer, x, y); });
  EXPECT_TRUE(unmade) << "a layer not made yet draws nothing";
  const pixels::Image direct = frame(ring);
  for (double a : {1.0, 0.5}) {
    const pixels::Image made = frame([&] {
      ASSERT_TRUE(gfx::kept_begin(layer, x, y));
      ring();
      gfx::kept_end();
      EXPECT_TRUE(gfx::draw_kept_ext(layer, x, y, 1, 1, a));
    });
    if (a == 1.0) EXPECT_LE(worst(direct, made), 3);
    // Faded, only the ring's own pixels change from the ground.
    const size_t at = (static_cast<size_t>(y) + 8) * 1600 * 4 + (static_cast<size_t>(x) + 8) * 4;
    for (int c = 0; c < 3; ++c) EXPECT_EQ(made.rgba[at + c], before.rgba[at + c]) << a;
  }
  gfx::kept_free(layer);
}

TEST_F(DrawTest, ALayerMadeOverMemoryMadeAheadTakesItAndLooksAsOneMadeWithout) {
  // The rating box's picture is larger than any layer before it: its
  // memory, and the grown target's, are made during the fade to it. (A
  // making laid here needs no target: the renderer draws these.)
  gfx::set_lay_kept(false);
  struct Case {
    const char* what;
    int w, h;
    size_t taken;  // blocks made ahead that SDL made textures over
  };
  const Case cases[] = {
      {"larger than the layers' target", 1599, 899, 2},
      {"the size of a spare", 1599, 899, 0},
      {"smaller than the target", 700, 400, 1},
  };
  for (const Case& c : cases) {
    const double x = 0.3, y = 0.6;
    auto drawing = [&] {
      for (int i = 0; i < 8; ++i)
        gfx::draw_rectangle_colour(x + 40 * i, y + 30 * i, x + c.w - 2 - 40 * i, y + c.h - 2 - 30 * i,
                                   gfx::rgb(30 * i, 250 - 20 * i, 90), 0.3 + 0.08 * i, false);
    };
    const pixels::Image direct = frame(drawing);
    const size_t taken = gfx::texture_memory::blocks_taken();
    gfx::kept_memory_ahead(c.w, c.h);
    const int layer = gfx::kept_create(c.w, c.h);
    ASSERT_GE(layer, 0) << c.what;
    bool kept = false;
    const pixels::Image made = frame([&] {
      ASSERT_TRUE(gfx::kept_begin(layer, x, y)) << c.what;
      drawing();
      gfx::kept_end();
      kept = gfx::draw_kept(layer, x, y);
    });
    EXPECT_EQ(gfx::texture_memory::blocks_taken() - taken, c.taken) << c.what;
    EXPECT_TRUE(kept) << c.what;
    EXPECT_LE(worst(direct, made), 3) << c.what;
    gfx::kept_free(layer);
  }
  gfx::set_lay_kept(true);
}

TEST_F(DrawTest, LayersDrawnInOneTargetShowOnlyTheirOwnDrawingCutAtTheirEdges) {
  // Every layer is drawn in the corner of one target as large as the
  // largest: a smaller one drawn after a larger must show neither what the
  // larger left there nor what its own drawing put past its edges.
  const size_t before = gfx::memory_use().surfaces;
  const int large = gfx::kept_create(500, 300), small = gfx::kept_create(200, 120);
  ASSERT_GE(large, 0);
  ASSERT_GE(small, 0);
  const double sx = 900.3, sy = 500.6;
  // Crosses the small layer's right and bottom edges.
  auto crossing = [&] { gfx::draw_rectangle_colour(950, 550, 1250, 700, gfx::rgb(250, 230, 90), 0.7, false); };
  const pixels::Image ground = frame([] {});
  const pixels::Image direct = frame(crossing);
  const pixels::Image kept = frame([&] {
    ASSERT_TRUE(gfx::kept_begin(large, 100, 100));
    gfx::draw_rectangle_colour(100, 100, 599, 399, gfx::rgb(200, 40, 30), 1, false);
    gfx::kept_end();
    ASSERT_TRUE(gfx::kept_begin(small, sx, sy));
    crossing();
    gfx::kept_end();
    EXPECT_TRUE(gfx::draw_kept(small, sx, sy));
  });
  int inside = 0, outside = 0;
  for (int y = 400; y < 800; ++y)
    for (int x = 800; x < 1400; ++x) {
      const bool in = x >= 900 && x < 1100 && y >= 500 && y < 620;
      const size_t at = (static_cast<size_t>(y) * 1600 + x) * 4;
      for (int c = 0; c < 3; ++c) {
        const int d = std::abs(int(kept.rgba[at + c]) - int((in ? direct : ground).rgba[at + c]));
        (in ? inside : outside) = std::max(in ? inside : outside, d);
      }
    }
  EXPECT_LE(inside, 3) << "the layer draws what was drawn in it";
  EXPECT_EQ(outside, 0) << "nothing shows past the layer's edges";
  // Each holds its picture; the target they share is the larger's size.
  EXPECT_EQ(gfx::memory_use().surfaces - before, (500u * 300 * 2 + 200u * 120) * 4);
  gfx::kept_free(small);
  gfx::kept_free(large);
}

TEST_F(DrawTest, LargePicturesScaledHereLookAsSdlScalesThem) {
  // The first frame scales the picture here; from the second on the same
  // draw comes from the copy SDL scaled and keeps.
  for (int kind = 0; kind < 3; ++kind) {
    const bool sharp = kind != 0;
    pixels::Image img = test_picture(780, 420, 220, sharp);
    // The third is clear but for an island, as a film's still of one door:
    // only around the island is scaled and blended.
    if (kind == 2)
      for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x)
          if (x < 300 || x > 420 || y < 150 || y > 260) img.at(x, y)[3] = 0;
    const int spr = pixels::to_sprite(img, 390, 210);
    struct Case { const char* what; double scale, alpha; };
    for (Case c : {Case{"shrunk", 0.8, 1}, Case{"shrunk and faded", 0.73, 0.45},
                   Case{"enlarged and faded", 1.6, 0.7}}) {
      auto draw = [&] {
        return frame([&] { gfx::draw_sprite_ext(spr, 0, 800.4, 450.6, c.scale, c.scale, 0, gfx::c_white, c.alpha); });
      };
      const pixels::Image here = draw();
      const pixels::Image sdl = draw();
      // The fade is blended by another of SDL's blitters, rounding its own way.
      EXPECT_LE(worst(here, sdl), 2) << c.what << (sharp ? ", sharp" : "") << (kind == 2 ? ", island" : "");
    }
    gfx::sprite_delete(spr);
  }
}

TEST_F(DrawTest, StillsOfOneDoorZoomingOutAreScaledHereAndNeverKept) {
  // A film's still of one door over its room as the room eases out of a
  // zoom: a new size in most frames, now and then the size of the frame
  // before (where a kept copy would be made and blended whole). Each frame
  // is scaled here where the door reaches, as SDL scales it.
  const int ground = pixels::to_sprite(test_picture(1600, 900, 255, false), 800, 450);
  pixels::Image img = test_picture(1600, 900, 255);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      uint8_t& a = img.at(x, y)[3];
      if (x < 250 || x > 630 || y < 170 || y > 770) a = 0;
      else if (x < 262 || y > 757) a = 120;
    }
  const int still = pixels::to_sprite(img, 800, 450);
  const size_t before = gfx::memory_use().transformed;
  const pixels::Image bare = frame([&] { gfx::draw_sprite(ground, 0, 800, 450); });
  // The last two are one size, 1601 by 901, a frame apart.
  for (double k : {1.3, 1.0212, 1.0043, 1.00093, 1.00074}) {
    auto draw = [&] {
      return frame([&] {
        gfx::draw_sprite(ground, 0, 800, 450);
        gfx::draw_sprite_ext(still, 0, 800, 450, k, k, 0, gfx::c_white, 1);
      });
    };
    const pixels::Image here = draw();
    const pixels::Image again = draw();
    gfx::set_own_drawing(false);
    const pixels::Image sdl = draw();
    gfx::set_own_drawing(true);
    EXPECT_GT(worst(here, bare), 20) << k << ": the door shows";
    EXPECT_LE(worst(here, sdl), 2) << k;
    EXPECT_EQ(worst(again, here), 0) << k << ": drawn again the same";
  }
  EXPECT_EQ(gfx::memory_use().transformed, before) << "a scaled copy of the still was kept";
  gfx::sprite_delete(still);
  gfx::sprite_delete(ground);
}

TEST_F(DrawTest, PicturesScaledAndFadedHereLookAsSdlScalesAndFadesThem) {
  // A card zooming in, half clear, a new size every frame: its scaled copy
  // is made here with its fade (and colour) in it, on another thread when
  // asked a frame ahead; SDL scales a twin into a copy and tints that.
  gfx::set_decode_ahead(true);  // as where every frame is drawn
  pixels::Image img = test_picture(400, 540, 255);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) img.at(x, y)[3] = static_cast<uint8_t>(150 + (x * 3 + y) % 106);
  const int spr = pixels::to_sprite(img, 200, 270), twin = pixels::to_sprite(img, 200, 270);
  struct Case { const char* what; double scale; uint32_t colour; double alpha; bool ahead; };
  const Case cases[] = {
      {"a locked card zooming in", 0.93, gfx::c_white, 0.6, false},
      {"the same, asked a frame ahead", 0.9137, gfx::c_white, 0.6, true},
      {"enlarged, not faded", 1.17, gfx::c_white, 1, true},
      {"in a colour, faint", 0.85, 0x80C0FF, 0.3, true},
  };
  for (const Case& c : cases) {
    auto draw = [&](int which) {
      return frame([&] { gfx::draw_sprite_ext(which, 0, 800.4, 450.6, c.scale, c.scale, 0, c.colour, c.alpha); });
    };
    const long ahead = gfx::scaled_ahead_used();
    if (c.ahead) {
      frame([&] { gfx::prepare_sprite_ext(spr, 0, 800.4, 450.6, c.scale, c.scale, 0, c.colour, c.alpha); });
      ASSERT_TRUE(ondtest::wait_done(gfx::made_ahead_done)) << c.what << ": never made";
    }
    const pixels::Image here = draw(spr);
    EXPECT_EQ(gfx::scaled_ahead_used() - ahead, c.ahead ? 1 : 0) << c.what;
    EXPECT_EQ(worst(here, draw(spr)), 0) << c.what << ": kept, drawn again the same";
    // Ahead or on the spot, the same pixels.
    const int fresh = pixels::to_sprite(img, 200, 270);
    EXPECT_EQ(worst(here, draw(fresh)), 0) << c.what;
    gfx::sprite_delete(fresh);
    gfx::set_own_drawing(false);
    const pixels::Image sdl = draw(twin);
    gfx::set_own_drawing(true);
    EXPECT_GT(worst(here, frame([] {})), 20) << c.what << ": it shows";
    // SDL's scaling rounds its own way, by a level or two.
    EXPECT_LE(worst(here, sdl), 2) << c.what;
  }
  // A zoom of a new size every frame keeps no copy of each.
  const size_t before = gfx::memory_use().transformed;
  for (int i = 0; i < 60; ++i) {
    ViewDef v;
    gfx::begin_frame(v);
    const double k = 1.1 - i * 0.005;
    gfx::draw_sprite_ext(spr, 0, 800, 450, k, k, 0, gfx::c_white, 0.6);
    gfx::prepare_sprite_ext(spr, 0, 800, 450, k - 0.005, k - 0.005, 0, gfx::c_white, 0.6);
    gfx::end_frame();
  }
  EXPECT_LT(gfx::memory_use().transformed, before + 4 * img.rgba.size()) << "a copy kept for every frame";
  gfx::sprite_delete(spr);
  gfx::sprite_delete(twin);
}

TEST_F(DrawTest, AFlatPictureIsTheFramesOwnPixelsInWhite) {
  // An item's glow under a drag: its picture in one colour, made from the
  // frame's pixels (lent, or read back), shows what the file turned white
  // and drawn in that colour shows.
  const std::string file = "items/item_03.png";
  pixels::Image white;
  ASSERT_TRUE(pixels::load(std::string(ONDREL_ASSET_DIR) + "/" + file, white));
  for (size_t i = 0; i < white.rgba.size(); i += 4) white.rgba[i] = white.rgba[i + 1] = white.rgba[i + 2] = 255;
  const int by_hand = pixels::to_sprite(white, 60, 60);
  const int ground = pixels::to_sprite(test_picture(400, 300, 255, false), 0, 0);
  for (bool lent : {true, false}) {
    gfx::set_pixels_lent(lent);
    const int item = gfx::sprite_add(file, 1, 60, 60);
    ASSERT_GE(item, 0);
    for (double alpha : {1.0, 0.55}) {
      const pixels::Image flat = frame([&] {
        gfx::draw_sprite(ground, 0, 600, 300);
        gfx::draw_sprite_flat(item, 0, 800.5, 450.25, 0.8, 0.8, 0, 0xF2D14A, alpha);
      });
      const pixels::Image hand = frame([&] {
        gfx::draw_sprite(ground, 0, 600, 300);
        gfx::draw_sprite_ext(by_hand, 0, 800.5, 450.25, 0.8, 0.8, 0, 0xF2D14A, alpha);
      });
      EXPECT_GT(worst(flat, frame([&] { gfx::draw_sprite(ground, 0, 600, 300); })), 40) << "it shows";
      EXPECT_LE(worst(flat, hand), 2) << (lent ? "lent" : "read back") << " at alpha " << alpha;
    }
    gfx::sprite_delete(item);
  }
  gfx::set_pixels_lent(true);
  for (int spr : {by_hand, ground}) gfx::sprite_delete(spr);
}

TEST_F(DrawTest, APictureLayeredOverItselfInOneBlendLooksAsDrawnInTurn) {
  // A cell pulsing under a drag, a new scale every frame, its glow over it
  // and its mark when chosen; a drag's ghost over its glow: scaled here and
  // laid in one pass over the frame, they show what they show drawn by SDL
  // once for each in turn.
  pixels::Image img = test_picture(116, 116, 255);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x)
      img.at(x, y)[3] = static_cast<uint8_t>(std::abs(x - 58) + std::abs(y - 58) > 70 ? 0 : 255 - (x * 2 + y) % 200);
  const int spr = pixels::to_sprite(img, 58, 58);
  const int ground = pixels::to_sprite(test_picture(400, 300, 255, false), 0, 0);
  struct Case { const char* what; double scale; std::initializer_list<double> alphas; };
  const Case cases[] = {
      {"pulsing, its glow half on", 1.1763, {1, 0.5}},
      {"pulsing and chosen", 1.2231, {1, 0.93, 1}},
      {"faint, shrunk", 0.8437, {0.6, 0.05}},
      {"its glow too faint to show", 1.0502, {1, 0.001}},
  };
  for (const Case& c : cases) {
    auto draw = [&](bool layered) {
      return frame([&] {
        gfx::draw_sprite(ground, 0, 700, 350);
        if (layered) {
          gfx::draw_sprite_layered(spr, 0, 800.3, 450.6, c.scale, c.alphas);
          return;
        }
        for (double a : c.alphas) gfx::draw_sprite_ext(spr, 0, 800.3, 450.6, c.scale, c.scale, 0, gfx::c_white, a);
      });
    };
    const long read = gfx::frame_pixels_read();
    const pixels::Image one = draw(true);
    EXPECT_GT(gfx::frame_pixels_read(), read) << c.what << ": blended here";
    EXPECT_EQ(worst(draw(true), one), 0) << c.what << ": drawn again from its scaled copy, the same";
    const pixels::Image turn = draw(false);
    EXPECT_GT(worst(one, frame([&] { gfx::draw_sprite(ground, 0, 700, 350); })), 20) << c.what << ": it shows";
    // SDL rounds its scaling its own way, by a level or two, by three
    // where its blends stack.
    EXPECT_LE(worst(one, turn), 3) << c.what;
  }
  // A drag's ghost: eight copies in one colour around it, a fraction of a
  // pixel apart, and the item over them.
  for (double alpha : {1.0, 0.93}) {
    std::vector<gfx::SpriteLayer> ghost;
    for (int k = 0; k < 8; ++k)
      ghost.push_back({640.5 + 4 * std::cos(k * M_PI / 4), 380.25 + 4 * std::sin(k * M_PI / 4), 0xF2D14A, alpha, true});
    ghost.push_back({640.5, 380.25, gfx::c_white, alpha, false});
    auto draw = [&](bool layered) {
      return frame([&] {
        gfx::draw_sprite(ground, 0, 500, 250);
        if (layered) {
          gfx::draw_sprite_layers(spr, 0, 0.8, ghost);
          return;
        }
        for (const gfx::SpriteLayer& l : ghost) {
          if (l.flat) gfx::draw_sprite_flat(spr, 0, l.x, l.y, 0.8, 0.8, 0, l.colour, l.alpha);
          else gfx::draw_sprite_ext(spr, 0, l.x, l.y, 0.8, 0.8, 0, l.colour, l.alpha);
        }
      });
    };
    const long read = gfx::frame_pixels_read();
    const pixels::Image one = draw(true);
    EXPECT_GT(gfx::frame_pixels_read(), read) << "the ghost at " << alpha << ": blended here";
    EXPECT_GT(worst(one, frame([&] { gfx::draw_sprite(ground, 0, 500, 250); })), 20) << "it shows";
    EXPECT_LE(worst(one, draw(false)), 3) << "the ghost at " << alpha;
  }
  // A pulse goes through a few sizes again and again: their copies are
  // kept, no more than a few megabytes of them.
  const size_t before = gfx::memory_use().working;
  for (int i = 0; i < 240; ++i) {
    ViewDef v;
    gfx::begin_frame(v);
    const double k = 1.2 + 0.1 * std::sin(i / 18.0);
    gfx::draw_sprite_layered(spr, 0, 800, 450, k, {1, 0.5});
    gfx::end_frame();
  }
  EXPECT_LT(gfx::memory_use().working, before + (4u << 20)) << "a copy kept for every frame";
  gfx::sprite_delete(spr);
  gfx::sprite_delete(ground);
}

TEST_F(DrawTest, APointerPulsingAndMirroredLooksAsSdlDrawsIt) {
  // The tutorial's hand and arrows, a new size every frame, mirrored near
  // the view's edges: laid from copies kept by size, they show what SDL's
  // scaled (and, mirrored, turned) draw shows.
  pixels::Image img = test_picture(150, 170, 255);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x)
      img.at(x, y)[3] = static_cast<uint8_t>(x > 2 * y + 20 || x + y > 260 ? 0 : 255 - (x + 3 * y) % 180);
  const int spr = pixels::to_sprite(img, 30, 14);
  const int ground = pixels::to_sprite(test_picture(400, 300, 255, false), 0, 0);
  struct Case { const char* what; double xs, ys; };
  const Case cases[] = {
      {"grown", 1.0437, 1.0437},
      {"shrunk", 0.8293, 0.8293},
      {"mirrored left to right", -1.0445, 1.0445},
      {"mirrored upside down", 0.9713, -0.9713},
      {"mirrored both ways", -0.7611, -0.7611},
      {"an arrow squeezed", 0.7824, -0.3912},
  };
  for (const Case& c : cases) {
    auto draw = [&](bool pulsing) {
      return frame([&] {
        gfx::draw_sprite(ground, 0, 650, 300);
        if (pulsing) gfx::draw_sprite_pulsing(spr, 0, 800.4, 450.7, c.xs, c.ys);
        else gfx::draw_sprite_ext(spr, 0, 800.4, 450.7, c.xs, c.ys, 0, gfx::c_white, 1);
      });
    };
    const long read = gfx::frame_pixels_read();
    const pixels::Image one = draw(true);
    EXPECT_GT(gfx::frame_pixels_read(), read) << c.what << ": laid here";
    EXPECT_EQ(worst(draw(true), one), 0) << c.what << ": drawn again from its copy, the same";
    EXPECT_GT(worst(one, frame([&] { gfx::draw_sprite(ground, 0, 650, 300); })), 20) << c.what << ": it shows";
    EXPECT_LE(worst(one, draw(false)), 2) << c.what;
  }
  gfx::sprite_delete(spr);
  gfx::sprite_delete(ground);
}

TEST_F(DrawTest, StackedPicturesDrawAsDrawnInTurn) {
  // A crossfade of full-screen stills, made in one pass over the frame (or
  // ahead, on other threads), against each picture drawn in turn.
  const int ground = pixels::to_sprite(test_picture(1600, 900, 255, false), 800, 450);
  const int sharp = pixels::to_sprite(test_picture(1600, 900, 255, true), 800, 450);
  pixels::Image island = test_picture(800, 450, 220, true);
  for (int y = 0; y < island.h; ++y)
    for (int x = 0; x < island.w; ++x)
      if (x < 300 || x > 420 || y < 150 || y > 260) island.at(x, y)[3] = 0;
  const int door = pixels::to_sprite(island, 400, 225);
  // Twins of their own: one picture drawn twice the same way in a frame
  // would be kept as a copy.
  const int ground2 = pixels::to_sprite(test_picture(1600, 900, 255, false), 800, 450);
  const int sharp2 = pixels::to_sprite(test_picture(1600, 900, 255, true), 800, 450);
  struct Case {
    const char* what;
    std::vector<gfx::StackedSprite> stack;
  };
  const Case cases[] = {
      {"zoomed, one to one faded, a clear one over", {{ground, 800, 450, 1.021, 1}, {sharp, 800, 450, 1.0004, 0.4}, {door, 810.3, 440.6, 1.3, 0.45}}},
      {"one to one, faded by half, shrunk", {{ground, 800, 450, 1, 1}, {sharp, 800.5, 450.5, 1.05, 0.5}, {door, 700, 400, 0.8, 1}}},
      {"three zoomed alike", {{ground, 800, 450, 1.054, 1}, {sharp, 800, 450, 1.003, 0.27}, {ground2, 800, 450, 1.003, 0.27}, {sharp2, 800, 450, 1.003, 0.27}}},
      {"the first leaves the frame uncovered", {{ground, 800, 450, 0.9, 1}, {sharp, 800, 450, 1.01, 0.6}}},
      {"one faded within the frame", {{ground, 800, 450, 1.01, 1}, {door, 800, 450, 1.2, 0.8}}},
  };
  // Frames drawn the same way twice running would take kept copies.
  auto between = [&] { frame([] {}); };
  for (const Case& c : cases) {
    const pixels::Image in_turn = frame([&] {
      for (const gfx::StackedSprite& d : c.stack)
        gfx::draw_sprite_ext(d.spr, 0, d.x, d.y, d.scale, d.scale, 0, gfx::c_white, d.alpha);
    });
    between();
    const pixels::Image stacked = frame([&] { gfx::draw_sprites_stacked(c.stack); });
    between();
    EXPECT_EQ(worst(in_turn, stacked), 0) << c.what;
    gfx::set_decode_ahead(true);
    const long ahead = gfx::stacks_made_ahead();
    gfx::prepare_sprites_stacked(c.stack);
    const pixels::Image made_ahead = frame([&] { gfx::draw_sprites_stacked(c.stack); });
    gfx::set_decode_ahead(false);
    EXPECT_EQ(worst(in_turn, made_ahead), 0) << c.what << ", made ahead";
    // Made ahead without its last picture (a still whose fade began since).
    between();
    gfx::set_decode_ahead(true);
    gfx::prepare_sprites_stacked({c.stack.begin(), c.stack.end() - 1});
    const pixels::Image one_more = frame([&] { gfx::draw_sprites_stacked(c.stack); });
    gfx::set_decode_ahead(false);
    EXPECT_EQ(worst(in_turn, one_more), 0) << c.what << ", made ahead but for the last";
    const bool one_pass = c.stack[0].scale >= 1 && c.stack.back().alpha != 0.8;
    EXPECT_EQ(gfx::stacks_made_ahead() - ahead, one_pass ? 1 : 0) << c.what;
  }
  for (int spr : {ground, sharp, door, ground2, sharp2}) gfx::sprite_delete(spr);
}

TEST_F(DrawTest, PicturesTurnedOrScaledOnceDrawAsTurnedEveryFrame) {
  // The first frame draws directly; from the second on the same draw comes
  // from the turned or scaled copy kept for it.
  const int spr = pixels::to_sprite(test_picture(240, 160, 230), 60, 40);
  struct Case { const char* what; double x, y, xs, ys, angle; uint32_t colour; double alpha; };
  for (Case c : {Case{"scaled", 300.3, 200.6, 1.37, 0.8, 0, gfx::c_white, 1},
                 Case{"turned", 800, 450, 1, 1, 17.5, gfx::c_white, 1},
                 Case{"turned, scaled, mirrored, tinted", 500.5, 300.25, -0.7, 1.3, -101, 0xC08040, 0.6},
                 Case{"past the edge", 1570, -20, 2, 2, 33, gfx::c_white, 0.9}}) {
    auto draw = [&] {
      return frame([&] { gfx::draw_sprite_ext(spr, 0, c.x, c.y, c.xs, c.ys, c.angle, c.colour, c.alpha); });
    };
    const pixels::Image direct = draw();
    const pixels::Image made = draw();
    const pixels::Image kept = draw();
    EXPECT_EQ(worst(direct, made), 0) << c.what;
    EXPECT_EQ(worst(direct, kept), 0) << c.what;
  }
}

TEST_F(DrawTest, PiecesOfALayerScaledHereLookAsSdlScalesThem) {
  // A window's panel and cells drawn scaled into its kept picture: their
  // scaled copies made here, or by SDL (the same pictures loaded twice, so
  // neither finds the other's copies).
  auto made = [&](bool here) {
    const int big = pixels::to_sprite(test_picture(1200, 700, 230), 600, 350);
    const int small = pixels::to_sprite(test_picture(150, 150, 200), 75, 75);
    const int layer = gfx::kept_create(1000, 600);
    EXPECT_GE(layer, 0);
    gfx::set_own_drawing(here);
    const size_t before = gfx::memory_use().transformed;
    size_t kept = 0;
    const pixels::Image img = frame([&] {
      ASSERT_TRUE(gfx::kept_begin(layer, 300.5, 150.25));
      gfx::draw_sprite_ext(big, 0, 800, 450, 0.8, 0.8, 0, gfx::c_white, 1);
      gfx::draw_sprite_ext(small, 0, 500, 300, 1.12, 1.12, 0, gfx::c_white, 1);
      gfx::draw_sprite_ext(small, 0, 700, 300, 0.4, 0.4, 0, gfx::c_white, 1);
      gfx::draw_sprite_ext(small, 0, 900.5, 600.75, 0.64, 0.7, 0, gfx::c_white, 1);
      gfx::kept_end();
      kept = gfx::memory_use().transformed - before;
      EXPECT_TRUE(gfx::draw_kept(layer, 300.5, 150.25));
    });
    gfx::set_own_drawing(true);
    EXPECT_GE(kept, size_t(960 * 560 * 4)) << "the copies are kept for the next making";
    gfx::kept_free(layer);
    gfx::sprite_delete(big);
    gfx::sprite_delete(small);
    return img;
  };
  EXPECT_LE(worst(made(true), made(false)), 2);
}

TEST_F(DrawTest, PicturesTurningEveryFrameAreTurnedHereAsSdlTurnsThem) {
  // A valve wheel easing round: a new angle every frame, each turned here
  // at once and kept only while it is drawn again.
  pixels::Image img = test_picture(170, 170, 255);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x)
      if (std::hypot(x - 85, y - 85) > 80) img.at(x, y)[3] = 0;
      else if (std::hypot(x - 85, y - 85) > 70) img.at(x, y)[3] = 140;
  const int spr = pixels::to_sprite(img, 85, 85);
  const int twin = pixels::to_sprite(img, 85, 85);  // drawn SDL's way, kept apart
  for (double angle : {3.7, 41.2, 88.9, -17.0}) {
    auto draw = [&](int which) {
      return frame([&] {
        gfx::draw_sprite_ext(which, 0, 700.5, 400.25, 1, 1, angle, gfx::c_white, 0.9);
      });
    };
    const pixels::Image here = draw(spr);
    gfx::set_own_drawing(false);
    const pixels::Image sdl = draw(twin);
    gfx::set_own_drawing(true);
    double sum = 0;
    for (size_t i = 0; i < here.rgba.size(); ++i)
      if (i % 4 != 3) sum += std::abs(int(here.rgba[i]) - int(sdl.rgba[i]));
    // Sampled alike, each rounded its own way.
    EXPECT_LT(sum / (170 * 170 * 3), 0.1) << angle;
    EXPECT_LE(worst(here, sdl), 4) << angle;
  }
  const size_t before = gfx::memory_use().transformed;
  ViewDef v;
  for (int i = 0; i <= 30; ++i) {
    gfx::begin_frame(v);
    if (i < 30) gfx::draw_sprite_ext(spr, 0, 700, 400, 1, 1, 90 - 3 * i, gfx::c_white, 1);
    gfx::end_frame();
  }
  EXPECT_LE(gfx::memory_use().transformed, before + 4 * 240 * 240 * 4)
      << "the angles drawn once are not kept";
  gfx::sprite_delete(spr);
  gfx::sprite_delete(twin);
}

TEST_F(DrawTest, LargePicturesMostlyOpaqueDrawnInRunsAsBlendedWhole) {
  // A panel over the room: opaque but for clear and translucent patches,
  // its opaque runs copied, its clear ones left out; one translucent
  // nearly everywhere, drawn whole; and a film's still of one door, clear
  // but for the door and its soft edge.
  for (int every : {0, 97, -1}) {
    pixels::Image img = test_picture(1000, 600, 255);
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x) {
        uint8_t& a = img.at(x, y)[3];
        if (every < 0) a = x < 380 || x > 620 || y < 90 ? 0 : x < 400 || x > 600 ? 140 : 255;
        else if (x < 70 || (y > 300 && y < 340)) a = 0;
        else if ((x > 400 && x < 455) || y > 580 || (x % 211 == 5 && y % 173 == 7) ||
                 (every && (x + y) % every == 0))
          a = static_cast<uint8_t>(90 + (x * 7 + y) % 120);
      }
    const int spr = pixels::to_sprite(img, 500, 300);
    for (double x : {800.0, 530.0}) {
      auto draw = [&] { return frame([&] { gfx::draw_sprite(spr, 0, x, 450); }); };
      const pixels::Image first = draw();
      const pixels::Image again = draw();
      gfx::set_own_drawing(false);
      const pixels::Image whole = draw();
      gfx::set_own_drawing(true);
      EXPECT_EQ(worst(first, whole), 0) << every << " at " << x;
      EXPECT_EQ(worst(again, whole), 0) << every << " at " << x;
    }
    gfx::sprite_delete(spr);
  }
}

TEST(PictureBudget, PicturesOfRoomsLeftAreFreedAndComeBackTheSame) {
  const std::string dir = ondtest::temp_dir("budget");
  Boot b;
  b.draw_every_frame = true;
  Game g(b);
  ondtest::rooms::go(g, "rm_ch1_5");
  g.frames(5);
  ASSERT_TRUE(g.screenshot(dir + "/first.png"));
  size_t most = 0;
  for (const char* room : {"rm_ch1_0", "rm_ch1_1", "rm_ch1_4", "rm_ch1_6", "rm_ch1_8", "rm_ch1_10",
                           "rm_ch1_11", "rm_ch1_15", "rm_ch1_16", "rm_ch1_17", "rm_ch1_18",
                           "rm_ch1_19", "rm_ch2_0", "rm_ch2_1", "rm_ch2_5", "rm_ch2_10"}) {
    ondtest::rooms::go(g, room);
    g.frames(100);
    most = std::max(most, gfx::picture_memory());
  }
  EXPECT_LT(most, size_t(48) << 20) << "pictures of rooms left are kept";
  ondtest::rooms::go(g, "rm_ch1_5");
  g.frames(5);
  ASSERT_TRUE(g.screenshot(dir + "/again.png"));
  EXPECT_EQ(max_channel_difference(dir + "/first.png", dir + "/again.png"), 0);
  fs::remove_all(dir);
}

TEST_F(DrawTest, LargePicturesTurnedHereLookAsSdlTurnsThem) {
  // SDL's own turning is reached through a surface, which is never kept;
  // both turn around their top left corner. The picture has a clear border,
  // which is left out of what is turned here.
  pixels::Image img = test_picture(800, 560, 255, false);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x)
      if (x < 90 || y < 40 || x >= 700 || y >= 530) img.at(x, y)[3] = 0;
  const int spr = pixels::to_sprite(img, 0, 0);
  const int surf = gfx::surface_create(800, 560);
  ASSERT_GE(surf, 0);
  struct Case { const char* what; double xs, ys, angle; };
  for (Case c : {Case{"turned", 1, 1, 9.7}, Case{"turned and shrunk", 0.87, 0.8, -4.2},
                 Case{"turned and mirrored", -1.1, 1, 30}}) {
    const double x = 700, y = 150;
    const pixels::Image here =
        frame([&] { gfx::draw_sprite_ext(spr, 0, x, y, c.xs, c.ys, c.angle, gfx::c_white, 1); });
    const pixels::Image sdl = frame([&] {
      gfx::surface_set_target(surf);
      gfx::draw_sprite(spr, 0, 0, 0);
      gfx::surface_reset_target();
      gfx::draw_surface_ext(surf, x, y, c.xs, c.ys, c.angle, gfx::c_white, 1);
    });
    double sum = 0;
    for (size_t i = 0; i < here.rgba.size(); ++i) sum += std::abs(int(here.rgba[i]) - int(sdl.rgba[i]));
    // One resampling instead of two: the edges differ by a fraction of a pixel.
    EXPECT_LT(sum / here.rgba.size(), 1.0) << c.what;
  }
  gfx::surface_free(surf);
}

TEST(RoomGrounds, PicturesBehindEveryRoomAreCopied) {
  // A room's ground with one see-through pixel is blended, several times
  // the cost of a copy, in every frame of the room; over the black frame
  // solid ground looks the same.
  std::set<std::string> files;
  for (int v = 0; v <= 3; ++v) {
    ctr c;
    for (int g : {0, 1, 2}) c.condition[g].assign(c.condition[g].size(), v);
    for (int n = 0; n <= 23; ++n)
      for (const char* level : {"rm_ch1_", "rm_ch2_", "rm_ch3_"}) files.insert(back_picture(level + std::to_string(n), c));
    for (const char* room : {"rm_ch2_puzzle1", "rm_ch3_0_1", "rm_ch3_1_1", "rm_ch3_2_2"})
      files.insert(back_picture(room, c));
  }
  files.erase("");
  EXPECT_GT(files.size(), 40u + 15u);
  // Level 2's second opening fades a view of its own over the room's; level
  // 3 shows one picture a plane.
  files.insert("rooms/Room1_3/blur_render0_1.png");
  for (const auto& f : fs::directory_iterator(fs::path(ONDREL_ASSET_DIR) / "rooms/Room1_4"))
    if (f.path().extension() == ".png") files.insert("rooms/Room1_4/" + f.path().filename().string());
  EXPECT_GT(files.size(), 40u + 16u + 29u);
  for (const std::string& rel : files) {
    pixels::Image img;
    ASSERT_TRUE(pixels::load(std::string(ONDREL_ASSET_DIR) + "/" + rel, img)) << rel;
    int see_through = 0;
    for (size_t i = 3; i < img.rgba.size(); i += 4) see_through += img.rgba[i] != 255;
    EXPECT_EQ(see_through, 0) << rel;
  }
}

TEST_F(DrawTest, PicturesTurnedAheadDrawAsTurnedAtOnce) {
  // The next step of a slowly turning page is made on another thread while
  // the frames before it are drawn; it must be the picture made at once
  // (from a second picture with the same pixels, which has no copy yet).
  const pixels::Image img = test_picture(900, 700, 255, false);
  const int spr = pixels::to_sprite(img, 450, 350), twin = pixels::to_sprite(img, 450, 350);
  const pixels::Image empty = frame([] {});
  struct Case { const char* what; double x, y, xs, ys, angle; };
  for (Case c : {Case{"turned", 800.5, 450, 1, 1, 7.31},
                 Case{"turned and shrunk", 700.25, 420, 0.8506, 0.8506, 9.97},
                 Case{"mirrored", 820, 400.75, -0.9, 1, 3.5}}) {
    auto draw = [&](int sprite) {
      return frame([&] {
        gfx::draw_sprite_ext(sprite, 0, c.x, c.y, c.xs, c.ys, c.angle, gfx::c_white, 1);
      });
    };
    const pixels::Image asked = frame([&] {
      for (int n = 0; n < 2; ++n)  // asked again while it is made: made once
        gfx::prepare_sprite_ext(spr, 0, c.x, c.y, c.xs, c.ys, c.angle);
    });
    EXPECT_EQ(worst(asked, empty), 0) << c.what << ": asking ahead draws nothing";
    EXPECT_EQ(worst(draw(spr), draw(twin)), 0) << c.what;
  }
}

TEST_F(DrawTest, ASmallTurningNotMadeYetIsTurnedOnTheSpot) {
  // A wheel's next turning whose thread is held up is not waited for: the
  // draw turns it itself, as a twin never asked ahead, and the turning
  // let go of holds nothing up once done.
  const pixels::Image img = test_picture(240, 240, 230);
  const int spr = pixels::to_sprite(img, 120, 120), twin = pixels::to_sprite(img, 120, 120);
  auto draw = [&](int sprite, double angle) {
    return frame([&] { gfx::draw_sprite_ext(sprite, 0, 800.5, 450.25, 1, 1, angle, gfx::c_white, 1); });
  };
  for (double angle : {31.7, 63.2}) {
    gfx::hold_turnings_ahead(true);
    frame([&] { gfx::prepare_sprite_ext(spr, 0, 800.5, 450.25, 1, 1, angle); });
    const long used = gfx::turned_ahead_used(), late = gfx::turned_ahead_late();
    const pixels::Image held = draw(spr, angle);
    gfx::hold_turnings_ahead(false);
    EXPECT_EQ(gfx::turned_ahead_late(), late + 1) << angle;
    EXPECT_EQ(gfx::turned_ahead_used(), used) << angle << ": not waited for";
    EXPECT_EQ(worst(held, draw(twin, angle)), 0) << angle;
    EXPECT_GT(worst(held, frame([] {})), 40) << angle << ": the wheel shows";
  }
  // Asked ahead and not held, it is taken as before.
  frame([&] { gfx::prepare_sprite_ext(spr, 0, 800.5, 450.25, 1, 1, 12.5); });
  const long used = gfx::turned_ahead_used(), late = gfx::turned_ahead_late();
  const pixels::Image ahead = draw(spr, 12.5);
  EXPECT_EQ(gfx::turned_ahead_used() + gfx::turned_ahead_late(), used + late + 1);
  EXPECT_EQ(worst(ahead, draw(twin, 12.5)), 0);
}

TEST_F(DrawTest, ClearBordersLeftOutOfATurningChangeNothing) {
  // A border of alpha 0 is not turned at all; one of alpha 1, which no eye
  // tells from it, is turned with the rest.
  pixels::Image clear = test_picture(1000, 700, 255, false), faint = clear;
  for (int y = 0; y < clear.h; ++y)
    for (int x = 0; x < clear.w; ++x)
      if (x < 300 || y < 100 || x >= 850 || y >= 640) clear.at(x, y)[3] = 0, faint.at(x, y)[3] = 1;
  const int a = pixels::to_sprite(clear, 500, 350), b = pixels::to_sprite(faint, 500, 350);
  for (double angle : {8.2, -31.0, 90.0}) {
    auto draw = [&](int spr) {
      return frame([&] { gfx::draw_sprite_ext(spr, 0, 800, 450, 0.9, 0.9, angle, gfx::c_white, 1); });
    };
    EXPECT_LE(worst(draw(a), draw(b)), 4) << angle;
  }
}

// ---------------------------------------------------------------- into the window

namespace {

// What the window shows now, read whole.
pixels::Image window_pixels() {
  SDL_Renderer* ren = gfx::window_renderer();
  SDL_SetRenderTarget(ren, nullptr);
  SDL_RenderSetScale(ren, 1, 1);
  SDL_RenderSetViewport(ren, nullptr);
  int w = 0, h = 0;
  SDL_GetRendererOutputSize(ren, &w, &h);
  pixels::Image img(w, h);
  EXPECT_EQ(SDL_RenderReadPixels(ren, nullptr, SDL_PIXELFORMAT_RGBA32, img.rgba.data(), w * 4), 0);
  return img;
}

void resize_window(int w, int h) {
  SDL_SetWindowSize(gfx::window(), w, h);
  SDL_PumpEvents();
}

// A frame of what a room draws: an opaque ground, a haze at 1/8 size, a
// picture scaled, turned and faded, one drawn plainly, a layer faded, a
// veil.
struct WindowScene {
  int ground = pixels::to_sprite(test_picture(1600, 900, 255, false), 0, 0);
  int thing = pixels::to_sprite(test_picture(240, 160, 200), 60, 40);
  int haze = gfx::sprite_find("spr_effect_haze");
  int surf = gfx::surface_create(300, 200);
  ~WindowScene() { gfx::surface_free(surf); }
  void draw() const {
    ASSERT_GE(surf, 0);
    ASSERT_GE(haze, 0);
    ViewDef v;
    gfx::begin_frame(v);
    gfx::draw_sprite(ground, 0, 0, 0);
    ASSERT_TRUE(gfx::lowres_begin(8));
    for (int i = 0; i < 12; ++i)
      gfx::draw_sprite_ext(haze, 0, (i * 397) % 1700 - 50, (i * 211) % 1000 - 50, 10, 10, 0,
                           gfx::rgb(250, 240, 230), 0.3);
    gfx::lowres_end();
    gfx::draw_sprite_ext(thing, 0, 500, 300, 1.5, 1.5, 20, gfx::c_white, 0.8);
    gfx::draw_sprite(thing, 0, 1500, 850);
    gfx::surface_set_target(surf);
    gfx::draw_rectangle_colour(0, 0, 300, 200, gfx::rgb(200, 40, 40), 1, false);
    gfx::surface_reset_target();
    gfx::draw_surface_ext(surf, 1000, 100, 1, 1, 0, gfx::c_white, 0.5);
    gfx::begin_gui();
    gfx::draw_rectangle_colour(100, 700, 700, 800, gfx::c_black, 0.6, false);
    gfx::end_frame();
  }
};


// A window boot whose frames are laid on the CPU and shown as one picture,
// in the window renderer's byte order or in OpenGL's.
std::unique_ptr<Game> window_game(Boot b, bool rgba) {
  setenv("ONDREL_WINDOW_FRAME", rgba ? "cpu-rgba" : "cpu", 1);
  b.window = true;
  auto g = std::make_unique<Game>(b);
  unsetenv("ONDREL_WINDOW_FRAME");
  unsetenv("SDL_VIDEODRIVER");
  unsetenv("SDL_AUDIODRIVER");
  return g;
}

// The frame scaled smoothly by SDL's software renderer to `at` (the whole
// when null) of a black w x h picture, as a window it draws is shown the
// frame.
pixels::Image scaled_by_sdl(const pixels::Image& frame, int w, int h, const SDL_Rect* at = nullptr) {
  pixels::Image out(w, h);
  SDL_Surface* to = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_Renderer* r = SDL_CreateSoftwareRenderer(to);
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, frame.w, frame.h);
  SDL_UpdateTexture(t, nullptr, frame.rgba.data(), frame.w * 4);
  SDL_SetTextureBlendMode(t, SDL_BLENDMODE_NONE);
  SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
  SDL_RenderCopy(r, t, nullptr, at);
  SDL_RenderReadPixels(r, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(), w * 4);
  SDL_DestroyTexture(t);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(to);
  return out;
}

}  // namespace

TEST_F(DrawTest, FramesDrawnIntoTheWindowShowWhatTheScaledFrameShows) {
  // The frame drawn at design size and scaled into the window once, against
  // every draw scaled into the window as it is made: the same picture but
  // for how edges between pixels are rounded. The second size leaves
  // borders, which stay black.
  const WindowScene room;
  auto scene = [&] { room.draw(); };
  struct Case { int w, h; };
  for (Case c : {Case{1280, 720}, Case{1000, 800}}) {
    resize_window(c.w, c.h);
    gfx::set_draws_into_window(false);
    scene();
    gfx::present();
    const pixels::Image once = window_pixels();
    gfx::set_draws_into_window(true);
    // From the second frame on, pictures come scaled to the window once.
    scene();
    scene();
    const pixels::Image each = window_pixels();
    gfx::set_draws_into_window(false);
    ASSERT_EQ(once.w, c.w);
    ASSERT_EQ(each.w, c.w);
    ASSERT_EQ(each.h, c.h);
    double sum = 0;
    size_t off = 0;  // pixels a channel of which is far off
    for (size_t i = 0; i < once.rgba.size(); i += 4) {
      int d = 0;
      for (int k = 0; k < 3; ++k) {
        sum += std::abs(int(once.rgba[i + k]) - int(each.rgba[i + k]));
        d = std::max(d, std::abs(int(once.rgba[i + k]) - int(each.rgba[i + k])));
      }
      off += d > 40;
    }
    const double mean = sum / (once.rgba.size() * 3.0 / 4);
    EXPECT_LT(mean, 1.5) << c.w << "x" << c.h;
    // Edges a fraction of a pixel apart differ much on a few pixels; a
    // picture out of place by one pixel or more, on many.
    EXPECT_LT(off, static_cast<size_t>(c.w) * c.h / 500) << c.w << "x" << c.h;
    // The ground's corners and middle, inside the borders.
    const int top = (c.h - c.w * 9 / 16) / 2, bottom = c.h - top;
    for (auto [x, y] : {std::pair{3, top + 3}, {c.w - 4, top + 3}, {3, bottom - 4}, {c.w / 2, c.h / 2}})
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(once.at(x, y)[k], each.at(x, y)[k], 12) << c.w << "x" << c.h << " at " << x << "," << y;
    if (c.h > c.w * 9 / 16 + 4) {
      for (int k = 0; k < 3; ++k) EXPECT_EQ(each.at(c.w / 2, 1)[k], 0) << "the border is black";
    }
  }
  resize_window(gfx::design_width(), gfx::design_height());
}

TEST_F(DrawTest, TheSmallLayerScaledUpByTheWindowLooksAsTheScaledFrame) {
  // Into a window the renderer scales the small layer up as it blends it:
  // the same haze as the design-size frame scaled into the window, to its
  // edges (the layer's last row reaches past the frame's).
  const int haze = gfx::sprite_find("spr_effect_haze");
  ASSERT_GE(haze, 0);
  struct Case { const char* what; int puffs; double x0, y0, spread, alpha; };
  resize_window(1280, 720);
  for (Case c : {Case{"screen-wide and faint", 60, -50, -50, 1, 0.03},
                 Case{"the lower right corner, strong", 5, 1450, 780, 0.15, 0.6},
                 Case{"none", 0, 0, 0, 1, 0}}) {
    auto scene = [&](bool puffs) {
      ViewDef v;
      gfx::begin_frame(v);
      gfx::draw_rectangle_colour(0, 0, 1600, 900, gfx::rgb(60, 70, 80), 1, false);
      ASSERT_TRUE(gfx::lowres_begin(8));
      for (int i = 0; puffs && i < c.puffs; ++i)
        gfx::draw_sprite_ext(haze, 0, c.x0 + (i * 397) % 1700 * c.spread,
                             c.y0 + (i * 211) % 1000 * c.spread, 10, 10, 0,
                             gfx::rgb(110 + i % 80, 120, 130 - i % 40), c.alpha + 0.002 * (i % 10));
      gfx::lowres_end();
      gfx::end_frame();
      gfx::present();
    };
    gfx::set_draws_into_window(false);
    scene(false);
    const pixels::Image bare = window_pixels();
    scene(true);
    const pixels::Image once = window_pixels();
    gfx::set_draws_into_window(true);
    scene(true);
    scene(true);
    const pixels::Image each = window_pixels();
    gfx::set_draws_into_window(false);
    if (c.puffs > 0) EXPECT_GT(worst(once, bare), 6) << c.what << ": the haze shows";
    EXPECT_LE(worst(once, each), 3) << c.what;
  }
  resize_window(gfx::design_width(), gfx::design_height());
}

TEST_F(DrawTest, TheFrameLaidForASlowWindowIsTheHeadlessFrameShownAsSdlScalesIt) {
  // Where the window's renderer is slow, frames are laid by SDL's software
  // renderer and shown as one picture: the frame is the headless one, and
  // the window shows it as SDL's smooth scaling does, whichever byte order
  // the picture is uploaded in; a window of another shape shows it centred
  // between black borders.
  pixels::Image headless;
  {
    const WindowScene room;
    room.draw();
    room.draw();  // the second frame copies what the first scaled and turned
    headless = shot();
  }
  for (bool rgba : {false, true}) {
    SCOPED_TRACE(rgba ? "laid out RGBA" : "in the renderer's order");
    game.reset();
    Boot b;
    b.load_rooms = false;
    game = window_game(b, rgba);
    ASSERT_TRUE(gfx::frames_shown_as_one_picture());
    EXPECT_FALSE(gfx::draws_into_window());
    const WindowScene room;
    struct Size { int w, h; SDL_Rect at; };
    for (Size c : {Size{1280, 720, {0, 0, 1280, 720}}, Size{1000, 800, {0, 119, 1000, 563}},
                   Size{1280, 720, {0, 0, 1280, 720}}}) {
      SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
      resize_window(c.w, c.h);
      for (int i = 0; i < 3; ++i) {
        room.draw();
        gfx::present();
      }
      const pixels::Image frame = shot();
      EXPECT_EQ(worst(frame, headless), 0) << "the frame is laid as headless runs lay it";
      const pixels::Image shown = window_pixels();
      ASSERT_EQ(shown.w, c.w);
      ASSERT_EQ(shown.h, c.h);
      EXPECT_LE(worst(shown, scaled_by_sdl(frame, c.w, c.h, &c.at)), 1) << "the window shows the frame";
    }
  }
}

TEST_F(DrawTest, APointOfTheWindowLandsWhereTheShownFrameShowsIt) {
  // Taps map through the frame's place in the window, whichever way the
  // frame got there: SDL's software renderer, between frames, reports its
  // target's size, not the window's, which once put taps off by the border.
  struct Mode { const char* what; bool cpu, into_window; };
  for (Mode m : {Mode{"scaled into the window at present", false, false},
                 Mode{"drawn straight into the window", false, true},
                 Mode{"laid on the CPU and shown as one picture", true, false}}) {
    SCOPED_TRACE(m.what);
    if (m.cpu) {
      game.reset();
      Boot b;
      b.load_rooms = false;
      game = window_game(b, false);
    }
    gfx::set_draws_into_window(m.into_window);
    struct Size { int w, h; double top, left; };
    for (Size c : {Size{1000, 800, 118.75, 0}, Size{1600, 600, 0, 266.6667}, Size{1600, 900, 0, 0}}) {
      SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
      resize_window(c.w, c.h);
      ViewDef v;
      gfx::begin_frame(v);
      gfx::end_frame();
      gfx::present();
      const double k = std::min(c.w / 1600.0, c.h / 900.0);
      struct Pt { double wx, wy, gx, gy; };
      for (Pt p : {Pt{c.w / 2.0, c.h / 2.0, 800, 450}, Pt{c.left, c.top, 0, 0},
                   Pt{c.left + 400 * k, c.top + 300 * k, 400, 300}}) {
        double gx = -1, gy = -1;
        gfx::window_to_design(static_cast<int>(std::lround(p.wx)), static_cast<int>(std::lround(p.wy)), gx, gy);
        EXPECT_NEAR(gx, p.gx, 1.5 / k) << "at " << p.wx << "," << p.wy;
        EXPECT_NEAR(gy, p.gy, 1.5 / k) << "at " << p.wx << "," << p.wy;
      }
    }
    gfx::set_draws_into_window(false);
  }
  resize_window(gfx::design_width(), gfx::design_height());
}

TEST_F(DrawTest, RoomsShownAsOnePictureShowTheirFrameAtRestAndMidChange) {
  // The valves room lays its ground and wheels with the haze in one pass,
  // a wheel turning among them; the information screen fades in over its
  // room. Each frame shown is the frame the game drew.
  struct Case {
    const char* room;
    int first;  // frames before the first look
    std::function<void(Game&)> change;
  };
  const Case cases[] = {
      {"rm_ch1_16", 20, [](Game& g) { g.tap("obj_room1_render7p1", 4); }},
      {"rm_roomInformation", 2, [](Game& g) { g.frames(30); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    game.reset();
    Boot b;
    b.start_room = c.room;
    game = window_game(b, false);
    ASSERT_EQ(game->room(), c.room);
    game->frames(c.first);
    for (int k = 0; k < 2; ++k) {
      if (k) {
        c.change(*game);
        game->frames(4);
      }
      const pixels::Image frame = shot();
      const pixels::Image shown = window_pixels();
      EXPECT_LE(worst(shown, scaled_by_sdl(frame, shown.w, shown.h)), 1) << (k ? "after the change" : "first");
    }
  }
}

TEST_F(DrawTest, TheGroundLeavesOutNoMoreThanThePanelOverItFills) {
  // A panel opaque within a ring of see-through pixels, over an opaque
  // ground, drawn into the window: the ground leaves out what the panel
  // fills and the window shows what it shows with the ground whole, at
  // whole and at fractional places; one moving is not waited for, to be
  // drawn again in every frame.
  pixels::Image img = test_picture(700, 500, 255);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const int edge = std::min({x, y, img.w - 1 - x, img.h - 1 - y});
      if (edge < 6) img.at(x, y)[3] = edge < 2 ? 0 : 150;
    }
  const int panel = pixels::to_sprite(img, 0, 0);
  const int ground = pixels::to_sprite(test_picture(1600, 900, 255, false), 0, 0);
  resize_window(1280, 720);
  gfx::set_draws_into_window(true);
  struct Case { double x, y, step; };
  for (Case c : {Case{450, 200, 0}, Case{451.3, 207.7, 0}, Case{900.6, 399.1, 0},
                 Case{300, 200, 40}}) {
    const long again = gfx::frames_drawn_again();
    pixels::Image shot[2];
    for (int on = 0; on < 2; ++on) {
      gfx::set_leave_out_hidden(on == 1);
      for (int n = 0; n < 5; ++n) {
        ViewDef v;
        gfx::begin_frame(v);
        gfx::draw_sprite(ground, 0, 0, 0);
        gfx::draw_sprite(panel, 0, c.x + c.step * n, c.y);
        gfx::end_frame();
      }
      EXPECT_EQ(gfx::ground_left_out() > 0, on == 1 && c.step == 0) << c.x << "," << c.y;
      shot[on] = window_pixels();
    }
    EXPECT_EQ(worst(shot[0], shot[1]), 0) << c.x << "," << c.y;
    EXPECT_EQ(gfx::frames_drawn_again(), again) << c.x << "," << c.y;
  }
  gfx::set_leave_out_hidden(true);
  gfx::set_draws_into_window(false);
  resize_window(gfx::design_width(), gfx::design_height());
  gfx::sprite_delete(panel);
  gfx::sprite_delete(ground);
}

TEST(WindowDrawing, TheGroundLeavesOutOnlyWhatThePictureOverItHides) {
  // The valves' manifold hides most of the room's ground: drawn into the
  // window, the ground leaves that box out, and the frame is what it was
  // with the ground whole, also in the frame the manifold no longer comes.
  struct Case { const char* what; bool gone; };
  for (Case c : {Case{"the manifold over the ground", false}, Case{"the manifold gone", true}}) {
    pixels::Image shot[2];
    long left_out[2] = {0, 0};
    for (int on = 0; on < 2; ++on) {
      Boot b;
      b.draw_every_frame = true;
      Game g(b);
      resize_window(1280, 720);
      gfx::set_draws_into_window(true);
      gfx::set_leave_out_hidden(on == 1);
      ondtest::rooms::go(g, "rm_ch1_16");
      g.frames(6);
      if (c.gone) g.find("obj_room1_render7Checker")->visible = false;
      const long again = gfx::frames_drawn_again();
      g.frames(1);
      left_out[on] = gfx::ground_left_out();
      EXPECT_EQ(gfx::frames_drawn_again() - again, on == 1 && c.gone ? 1 : 0) << c.what;
      shot[on] = window_pixels();
      gfx::set_leave_out_hidden(true);
      gfx::set_draws_into_window(false);
    }
    resize_window(gfx::design_width(), gfx::design_height());
    ASSERT_EQ(shot[0].rgba.size(), shot[1].rgba.size());
    int worst = 0;
    for (size_t i = 0; i < shot[0].rgba.size(); ++i)
      if (i % 4 != 3) worst = std::max(worst, std::abs(int(shot[0].rgba[i]) - int(shot[1].rgba[i])));
    EXPECT_EQ(worst, 0) << c.what;
    EXPECT_EQ(left_out[0], 0) << c.what;
    if (!c.gone) EXPECT_GT(left_out[1], 1280L * 720 / 3) << c.what << ": most of the ground is left out";
  }
}

TEST(WindowDrawing, AFrameDrawnIntoTheWindowIsReadAsDrawnAtDesignSize) {
  // Pixels are read from the design-size frame, so a frame that went into
  // the window is drawn again there, as it was.
  const std::string dir = ondtest::temp_dir("window");
  for (const char* room : {"rm_ch1_16", "rm_StoryPage", "rm_mainMenu"}) {
    std::string shots[2];
    for (int direct = 0; direct < 2; ++direct) {
      Boot b;
      b.draw_every_frame = true;
      Game g(b);
      resize_window(gfx::design_width(), gfx::design_height());  // made small when headless
      gfx::set_draws_into_window(direct == 1);
      ondtest::rooms::go(g, room);
      g.frames(40);
      shots[direct] = dir + "/" + room + std::to_string(direct) + ".png";
      EXPECT_TRUE(g.screenshot(shots[direct]));
    }
    EXPECT_EQ(max_channel_difference(shots[0], shots[1]), 0) << room;
  }
  fs::remove_all(dir);
}

TEST_F(DrawTest, SoftRoundParticlesFromPicturesLookAsTheirTriangles) {
  // A type of one fixed size is drawn from blob pictures; one whose size may
  // vary (here by a hair) from triangles, as it always was.
  namespace pt = particles;
  const int ground = pixels::to_sprite(test_picture(1600, 900, 255, false), 0, 0);
  struct Case { const char* what; pt::Shape shape; double size; uint32_t colour; double alpha; };
  for (Case c : {Case{"cloud", pt::Shape::cloud, 1, 0xE0E0E0, 0.3},
                 Case{"large tinted cloud", pt::Shape::cloud, 2.7, 0xC08040, 0.58},
                 Case{"smoke", pt::Shape::smoke, 2, 0x8090A0, 0.45}}) {
    auto draw = [&](double size_max) {
      pt::destroy_all();
      const int sys = pt::system_create();
      pt::system_automatic_draw(sys, false);
      const int t = pt::type_create();
      pt::type_shape(t, c.shape);
      pt::type_size(t, c.size, size_max, 0, 0);
      pt::type_colour1(t, c.colour);
      pt::type_alpha1(t, c.alpha);
      pt::type_life(t, 100, 100);
      for (int i = 0; i < 14; ++i) pt::particle_create(sys, 150.3 + i * 97.6, 300.7 + (i % 3) * 41.2, t, 1);
      return frame([&] {
        gfx::draw_sprite(ground, 0, 0, 0);
        pt::system_draw(sys);
      });
    };
    const pixels::Image pictures = draw(c.size), triangles = draw(c.size + 1e-9);
    const pixels::Image none = frame([&] { gfx::draw_sprite(ground, 0, 0, 0); });
    double sum = 0;
    size_t shown = 0;
    for (size_t i = 0; i < pictures.rgba.size(); ++i)
      if (i % 4 != 3 && triangles.rgba[i] != none.rgba[i]) {
        sum += std::abs(int(pictures.rgba[i]) - int(triangles.rgba[i]));
        ++shown;
      }
    ASSERT_GT(shown, 10000u) << c.what;
    // Put on whole pixels: a few levels where they slope, never a visible
    // step, and under a level on the whole.
    EXPECT_LE(worst(pictures, triangles), 16) << c.what;
    EXPECT_LT(sum / shown, 1.0) << c.what;
  }
  pt::destroy_all();
}

TEST_F(DrawTest, TintedDrawsBlendTheirColourAndAlpha) {
  // Text in its colour and half-faded cards are blended from copies with
  // the colour and alpha made in: the result is the blend itself, worked
  // out here, and the same in the first frame as in every later one.
  pixels::Image img = test_picture(200, 120, 255);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) img.at(x, y)[3] = static_cast<uint8_t>(40 + (x + y) % 216);
  const int spr = pixels::to_sprite(img, 0, 0);
  const uint8_t ground[3] = {90, 100, 110};
  struct Case { const char* what; uint32_t colour; double alpha; };
  for (Case c : {Case{"dark text", gfx::rgb(22, 18, 16), 1}, Case{"faded", gfx::c_white, 0.6},
                 Case{"both", 0xC08040, 0.8}}) {
    const pixels::Image f =
        frame([&] { gfx::draw_sprite_ext(spr, 0, 300, 200, 1, 1, 0, c.colour, c.alpha); });
    int off = 0;
    for (int y = 0; y < img.h; ++y)
      for (int x = 0; x < img.w; ++x)
        for (int ch = 0; ch < 3; ++ch) {
          const double tint = ((c.colour >> (16 - 8 * ch)) & 255) / 255.0;
          const double a = img.at(x, y)[3] / 255.0 * c.alpha;
          const double want = img.at(x, y)[ch] * tint * a + ground[ch] * (1 - a);
          off = std::max(off, static_cast<int>(std::lround(std::fabs(f.at(300 + x, 200 + y)[ch] - want))));
        }
    EXPECT_LE(off, 3) << c.what;
  }
  // Turned and scaled, tinted: the first frame already draws the kept copy.
  auto turned = [&] {
    return frame([&] { gfx::draw_sprite_ext(spr, 0, 700.5, 400, 1.3, 0.9, 21, 0x80C0FF, 0.7); });
  };
  const pixels::Image first = turned(), second = turned(), third = turned();
  EXPECT_EQ(worst(first, second), 0);
  EXPECT_EQ(worst(first, third), 0);
}

TEST_F(DrawTest, APictureFadingKeepsOnlyItsLatestTintedCopies) {
  // A fade takes a new tint every frame: the copies of frames gone are
  // not kept, and one made again draws what the first one drew.
  pixels::Image img = test_picture(200, 120, 255);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) img.at(x, y)[3] = static_cast<uint8_t>(40 + (x + y) % 216);
  const int spr = pixels::to_sprite(img, 0, 0);
  auto draw = [&](double alpha) { gfx::draw_sprite_ext(spr, 0, 300, 200, 1, 1, 0, 0xC08040, alpha); };
  const size_t before = gfx::memory_use().transformed;
  for (int i = 0; i < 60; ++i) {
    ViewDef v;
    gfx::begin_frame(v);
    draw(0.6 + i * 0.006);
    gfx::end_frame();
  }
  const size_t copy = static_cast<size_t>(img.w) * img.h * 4;
  EXPECT_LE(gfx::memory_use().transformed, before + 3 * copy) << "a copy kept for every frame of the fade";
  // A pulse through three tints: the first is made again on its return.
  const pixels::Image first = frame([&] { draw(0.7); });
  frame([&] { draw(0.8); });
  frame([&] { draw(0.9); });
  EXPECT_EQ(worst(first, frame([&] { draw(0.7); })), 0);
  gfx::sprite_delete(spr);
}

TEST_F(DrawTest, TextLinesNotDrawnForHalfAMinuteGoAndComeBackTheSame) {
  // A hint shown once goes in time; a line drawn every frame stays; the
  // hint made again draws as it first did.
  gfx::set_font(0);
  const std::string hint = "Keep your eyes open: a hint shown once", label = "A label drawn every frame";
  const pixels::Image first = frame([&] { gfx::draw_text(200, 300, hint); });
  const size_t with_hint = fonts::cache_bytes();
  for (int i = 0; i < 1900; ++i) {
    ViewDef v;
    gfx::begin_frame(v);
    gfx::draw_text(200, 600, label);
    gfx::end_frame();
  }
  const size_t after = fonts::cache_bytes();
  EXPECT_LT(after, with_hint) << "the hint's line was kept";
  const fonts::LineTexture kept = fonts::line_texture(gfx::renderer(), 0, label);
  EXPECT_EQ(fonts::cache_bytes(), after) << "the line drawn every frame went";
  EXPECT_NE(kept.tex, nullptr);
  EXPECT_EQ(worst(first, frame([&] { gfx::draw_text(200, 300, hint); })), 0);
}

TEST_F(DrawTest, TextLinesOfAGameStartedAfterALongOneStillGo) {
  // The drawing layer counts its frames from each start; lines made early
  // in a new start are not taken for lines drawn in the old one's future.
  gfx::set_font(0);
  for (int i = 0; i < 2500; ++i) {
    ViewDef v;
    gfx::begin_frame(v);
    gfx::draw_text(200, 600, "A line of the game before");
    gfx::end_frame();
  }
  game.reset();
  Boot b;
  b.load_rooms = false;
  game = std::make_unique<Game>(b);
  gfx::set_font(0);
  frame([&] { gfx::draw_text(200, 300, "A hint of the game after"); });
  const size_t with_hint = fonts::cache_bytes();
  ASSERT_GT(with_hint, 0u);
  for (int i = 0; i < 1900; ++i) {
    ViewDef v;
    gfx::begin_frame(v);
    gfx::end_frame();
  }
  EXPECT_EQ(fonts::cache_bytes(), 0u) << "a line of the new start was kept past its time";
}

TEST_F(DrawTest, TintedCopiesMadeHereAreSdlsTintedCopies) {
  // A picture whose pixels lie in reach is tinted here, one whose pixels
  // SDL keeps by SDL: the same copy, to the level.
  pixels::Image img = test_picture(230, 140, 255);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) img.at(x, y)[3] = static_cast<uint8_t>((x * 7 + y * 3) % 256);
  const int spr = pixels::to_sprite(img, 0, 0), twin = pixels::to_sprite(img, 0, 0);
  struct Case { uint32_t colour; double alpha; };
  for (Case c : {Case{gfx::rgb(22, 18, 16), 1}, Case{gfx::c_white, 0.6}, Case{0xC08041, 0.81},
                 Case{0x01FE7F, 0.503}}) {
    auto draw = [&](int which) {
      return frame([&] { gfx::draw_sprite_ext(which, 0, 300, 200, 1, 1, 0, c.colour, c.alpha); });
    };
    const pixels::Image here = draw(spr);
    gfx::set_own_drawing(false);
    const pixels::Image sdl = draw(twin);
    gfx::set_own_drawing(true);
    EXPECT_GT(worst(here, frame([] {})), 20) << std::hex << c.colour << ": the picture shows";
    EXPECT_EQ(worst(here, sdl), 0) << std::hex << c.colour << " at " << c.alpha;
  }
}

TEST_F(DrawTest, DrawsUnderAColourOrAlphaBlendedInPlaceLookAsBefore) {
  // Over the frame such a draw is blended into the frame's pixels in place:
  // the pixels its tinted copy gave, or SDL's own blend for a faint one.
  pixels::Image img = test_picture(260, 150, 255);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) img.at(x, y)[3] = static_cast<uint8_t>((x * 5 + y * 3) % 256);
  const int spr = pixels::to_sprite(img, 0, 0), twin = pixels::to_sprite(img, 0, 0);
  struct Case { const char* what; bool text; double x, y, scale; uint32_t colour; double alpha; };
  const Case cases[] = {
      {"fading, half way", false, 300, 200, 1, gfx::c_white, 0.55},
      {"faint", false, 300.7, 200.2, 1, gfx::c_white, 0.3},
      {"in a colour", false, 120, 80, 1, 0xC08041, 1},
      {"in a colour, faint", false, 301, 199, 1, 0x80FF40, 0.2},
      {"past the left and top", false, -90.5, -40, 1, gfx::c_white, 0.7},
      {"past the right and bottom", false, 1500, 820.6, 1, 0x40C0FF, 0.8},
      {"scaled", false, 500.3, 300, 1.25, gfx::c_white, 0.66},
      {"scaled, faint", false, 500, 300, 0.8, 0xFFE0C0, 0.2},
      {"a line of text", true, 200, 400, 1, gfx::c_white, 0.61},
      {"a line of text, faint, in a colour", true, 200.4, 400, 1, 0x8090FF, 0.4},
      {"a line of text enlarged", true, 800, 450, 1.2, gfx::c_white, 0.74},
  };
  for (const Case& c : cases) {
    auto draw = [&](int which) {
      auto one = [&] {
        if (c.text) {
          gfx::set_font(0);
          gfx::set_colour(c.colour);
          gfx::set_alpha(c.alpha);
          gfx::set_halign(gfx::Align::Center);
          gfx::set_valign(gfx::VAlign::Middle);
          gfx::draw_text_ext_transformed(c.x, c.y, "Tarnwell keeps the door shut", -1, -1, c.scale, c.scale, 0);
          gfx::set_alpha(1);
        } else {
          gfx::draw_sprite_ext(which, 0, c.x, c.y, c.scale, c.scale, 0, c.colour, c.alpha);
        }
      };
      ViewDef v;  // a scaled copy is kept from the second frame
      gfx::begin_frame(v);
      one();
      gfx::end_frame();
      return frame(one);
    };
    const pixels::Image here = draw(spr);
    gfx::set_own_drawing(false);
    const pixels::Image sdl = draw(twin);
    gfx::set_own_drawing(true);
    EXPECT_GT(worst(here, frame([] {})), 20) << c.what << ": it shows";
    EXPECT_EQ(worst(here, sdl), 0) << c.what;
  }
  // A fade makes no copy of its own for each frame.
  const size_t before = gfx::memory_use().transformed;
  for (int i = 0; i < 30; ++i) {
    ViewDef v;
    gfx::begin_frame(v);
    gfx::draw_sprite_ext(spr, 0, 300, 200, 1, 1, 0, gfx::c_white, 0.2 + i * 0.025);
    gfx::end_frame();
  }
  EXPECT_EQ(gfx::memory_use().transformed, before);
  gfx::sprite_delete(spr);
  gfx::sprite_delete(twin);
}

TEST_F(DrawTest, TurnedLinesOfTextLookAsSdlTurnsThem) {
  // The story page's lines, tinted, scaled and turned here: SDL's own
  // scaling, then a turning that rounds its own way.
  const std::vector<std::string> lines = {"At dusk the light plays tricks on drivers. Shapes melt",
                                          "into the roadside, distances lie."};
  for (double angle : {9.81, 3.27, -0.42}) {
    auto text = [&] {
      return frame([&] {
        gfx::set_font(5);
        gfx::set_colour(gfx::rgb(22, 18, 16));
        gfx::set_alpha(1);
        gfx::set_halign(gfx::Align::Left);
        gfx::set_valign(gfx::VAlign::Top);
        gfx::draw_text_lines(420.3, 300.6, lines, 83, 0.43, 0.43, angle);
      });
    };
    const pixels::Image here = text();
    gfx::set_own_drawing(false);
    const pixels::Image sdl = text();
    gfx::set_own_drawing(true);
    double sum = 0;
    long lit = 0;
    for (size_t i = 0; i < here.rgba.size(); ++i)
      if (i % 4 != 3) {
        sum += std::abs(int(here.rgba[i]) - int(sdl.rgba[i]));
        lit += here.rgba[i] < 60;
      }
    EXPECT_GT(lit, 3000) << angle << ": the text shows";
    // A level here and there at the glyphs' edges: scaling and turning in
    // one sampling would draw them crisper, some twenty times as far off.
    EXPECT_LT(sum / lit, 1.5) << angle;
  }
}

TEST(FrontDrawing, TheDarkenedDoorDrawnOnceIsTheDoorDarkened) {
  // The diary and the level chooser copy the door, darkened once into a
  // picture of its own; where nothing lies over it, it is the door and the
  // veil drawn every frame.
  const std::string dir = ondtest::temp_dir("door");
  Game g;
  ondtest::rooms::go(g, "rm_NotesList");
  g.frames(3);
  ASSERT_TRUE(g.screenshot(dir + "/room.png"));
  const auto* back = g.e().find<obj_menuBack>();
  ASSERT_NE(back, nullptr);
  ASSERT_GE(back->dark_image, 0) << "the darkened door was not kept";
  EXPECT_TRUE(gfx::sprite_opaque(back->dark_image)) << "the darkened door is blended every frame";
  const int door = gfx::sprite_add("menu/menu_back.png", 1, 800, 450);
  gfx::begin_frame(ViewDef{});
  gfx::draw_sprite(door, 0, 800, 450);
  gfx::draw_rectangle_colour(0, 0, 1600, 900, gfx::c_black, 0.55, false);
  gfx::end_frame();
  ASSERT_TRUE(gfx::screenshot(dir + "/plain.png"));
  gfx::sprite_delete(door);
  pixels::Image room, plain;
  ASSERT_TRUE(pixels::load(dir + "/room.png", room));
  ASSERT_TRUE(pixels::load(dir + "/plain.png", plain));
  int off = 0, lit = 0;
  for (int y = 120; y < 900; ++y)
    for (int x = 0; x < 1600; ++x) {
      if (y < 840 && x < 1450) continue;  // the pages and the title
      for (int ch = 0; ch < 3; ++ch) {
        off = std::max(off, std::abs(int(room.at(x, y)[ch]) - int(plain.at(x, y)[ch])));
        lit = std::max<int>(lit, plain.at(x, y)[ch]);
      }
    }
  EXPECT_GT(lit, 10) << "the door shows there at all";
  EXPECT_LE(off, 2);
  fs::remove_all(dir);
}

TEST(FrontDrawing, TheDarkenedDoorIsMadeOnAnotherThreadAsTheRoomOpens) {
  // The frames the level chooser opens with draw the door and its veil
  // directly while the picture of them is made on another thread; it is
  // kept within a few frames, and shows the very pixels the two drew.
  const std::string dir = ondtest::temp_dir("dark_door");
  Boot b;
  b.draw_every_frame = true;
  Game g(b);
  g.e().room_goto("rm_LevelChooser");
  obj_menuBack* back = nullptr;
  ASSERT_TRUE(g.run_until([&] {
    back = g.e().find<obj_menuBack>();
    return back && back->location_image >= 0;
  }, 5));
  EXPECT_LT(back->dark_image, 0) << "made in the frame the room opens";
  auto shot = [&](const std::string& name) {
    pixels::Image img;
    EXPECT_TRUE(g.screenshot(dir + "/" + name));
    EXPECT_TRUE(pixels::load(dir + "/" + name, img));
    return img;
  };
  const pixels::Image direct = shot("direct.png");
  // Before the first card comes in. A loaded machine gives the thread that
  // darkens it less time between frames: each frame waits a little for it.
  EXPECT_TRUE(g.run_until(
      [&] {
        if (back->dark_image >= 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return false;
      },
      8))
      << "the darkened door was not kept";
  const pixels::Image kept = shot("kept.png");
  ASSERT_EQ(direct.w, kept.w);
  ASSERT_EQ(direct.h, kept.h);
  int off = 0;
  for (int y = 0; y < kept.h; ++y)
    for (int x = y < 140 ? 140 : 0; x < kept.w; ++x)  // the back button fades in
      for (int ch = 0; ch < 3; ++ch) off = std::max(off, std::abs(int(direct.at(x, y)[ch]) - int(kept.at(x, y)[ch])));
  EXPECT_EQ(off, 0);
  fs::remove_all(dir);
}

TEST_F(DrawTest, TextLinesMadeAheadDrawAsLinesMadeAtOnce) {
  // The story page's lines of its next step are turned a few a frame
  // before it shows; drawn then, they are the lines a fresh game turns.
  const std::vector<std::string> lines = {"At dusk the light plays tricks", "on drivers, and the",
                                          "distances lie."};
  auto text = [&](bool ahead) {
    gfx::set_font(5);
    gfx::set_colour(gfx::rgb(22, 18, 16));
    gfx::set_alpha(1);
    gfx::set_halign(gfx::Align::Left);
    gfx::set_valign(gfx::VAlign::Top);
    if (ahead)
      gfx::prepare_text_lines(500.3, 300.6, lines, 83, 0.47, 0.47, 8.27, 2);
    else
      gfx::draw_text_lines(500.3, 300.6, lines, 83, 0.47, 0.47, 8.27);
  };
  const pixels::Image empty = frame([] {});
  const long started = gfx::lines_turned_ahead();
  EXPECT_EQ(worst(frame([&] { text(true); }), empty), 0) << "asking ahead draws nothing";
  frame([&] { text(true); });  // the last line
  EXPECT_EQ(gfx::lines_turned_ahead() - started, 3) << "turned on other threads";
  const pixels::Image made_ahead = frame([&] { text(false); });
  game.reset();
  Boot b;
  b.load_rooms = false;
  game = std::make_unique<Game>(b);
  const pixels::Image at_once = frame([&] { text(false); });
  EXPECT_GT(worst(made_ahead, empty), 50) << "the text shows";
  EXPECT_EQ(worst(made_ahead, at_once), 0);
}

TEST_F(DrawTest, PicturesTurnedAheadForTheWindowDrawAsTurnedThereAtOnce) {
  // Made ahead for window pixels, from the size of the last frame drawn
  // into the window; the same as a twin without a copy made at once.
  const pixels::Image img = test_picture(900, 700, 255, false);
  const int spr = pixels::to_sprite(img, 450, 350), twin = pixels::to_sprite(img, 450, 350);
  resize_window(1280, 720);
  gfx::set_draws_into_window(true);
  auto shot = [&](const std::function<void()>& draw) {
    ViewDef v;
    gfx::begin_frame(v);
    gfx::draw_rectangle_colour(0, 0, 1600, 900, gfx::rgb(90, 100, 110), 1, false);
    draw();
    gfx::end_frame();
    return window_pixels();
  };
  const pixels::Image empty = shot([] {});
  for (double angle : {7.31, -3.5}) {
    const double x = 800.5, y = 450.25, k = 0.8506;
    const pixels::Image asked = shot([&] { gfx::prepare_sprite_ext(spr, 0, x, y, k, k, angle); });
    EXPECT_EQ(worst(asked, empty), 0) << angle << ": asking ahead draws nothing";
    auto draw = [&](int sprite) {
      return shot([&] { gfx::draw_sprite_ext(sprite, 0, x, y, k, k, angle, gfx::c_white, 1); });
    };
    const long used = gfx::turned_ahead_used();
    const pixels::Image ahead = draw(spr);
    EXPECT_EQ(gfx::turned_ahead_used(), used + 1) << angle << ": the picture made ahead is taken";
    const pixels::Image at_once = draw(twin);
    EXPECT_EQ(worst(ahead, at_once), 0) << angle;
    EXPECT_GT(worst(ahead, empty), 40) << angle << ": the picture shows";
  }
  gfx::set_draws_into_window(false);
  resize_window(gfx::design_width(), gfx::design_height());
}

TEST_F(DrawTest, OpaquePicturesScaledHereLookAsSdlScalesThem) {
  // The menu's door zooming in: an opaque picture larger than the screen,
  // scaled here and copied. SDL's own scaling is what it keeps for a twin
  // with one pixel (under a cover) a shade off opaque, from its second draw.
  pixels::Image img = test_picture(1600, 900, 255, false);
  const int opaque = pixels::to_sprite(img, 800, 450);
  img.at(0, 0)[3] = 254;
  const int twin = pixels::to_sprite(img, 800, 450);
  for (double scale : {1.5, 1.2371, 1.0004}) {
    auto draw = [&](int spr) {
      return frame([&] {
        gfx::draw_sprite_ext(spr, 0, 800, 450, scale, scale, 0, gfx::c_white, 1);
        gfx::draw_rectangle_colour(0, 0, 6, 6, gfx::c_black, 1, false);
      });
    };
    const pixels::Image here = draw(opaque);
    draw(twin);
    const pixels::Image sdl = draw(twin);
    double sum = 0;
    for (size_t i = 0; i < here.rgba.size(); ++i) sum += std::abs(int(here.rgba[i]) - int(sdl.rgba[i]));
    // Cut at whole source pixels where it leaves the screen, as SDL's own
    // clipping does: a fraction of a pixel off at most.
    EXPECT_LE(worst(here, sdl), 12) << scale;
    EXPECT_LT(sum / here.rgba.size(), 1.0) << scale;
  }
}

TEST_F(DrawTest, APageTurnedStepByStepIsTheTurningOfEachStep) {
  // A page settling slowly, turned ahead step after step: turnings dropped
  // leave their textures and buffers to later ones, and each is copied
  // where it is opaque. Each step drawn is the picture a twin without any
  // of them turns at once and blends whole.
  const pixels::Image img = test_picture(1000, 800, 255, false);
  const int spr = pixels::to_sprite(img, 500, 400), twin = pixels::to_sprite(img, 500, 400);
  auto pose = [](int n, double& k, double& angle) {
    k = 0.85 + 0.0006 * n;
    angle = 9.99 - 0.03 * (n / 3);
  };
  auto page = [&](int sprite, int n, bool ahead) {
    double k, angle;
    pose(n, k, angle);
    gfx::draw_sprite_ext(sprite, 0, 800, 450, k, k, angle, gfx::c_white, 1);
    pose(n + 1, k, angle);
    if (ahead) gfx::prepare_sprite_ext(sprite, 0, 800, 450, k, k, angle);
  };
  // Steps of three frames each, longer than turnings are kept unused.
  for (int n = 0; n < 70; ++n)
    for (int f = 0; f < 3; ++f) {
      ViewDef v;
      gfx::begin_frame(v);
      page(spr, n, true);
      gfx::end_frame();
    }
  const long ahead = gfx::turned_ahead_used();
  const pixels::Image stepped = frame([&] { page(spr, 70, true); });
  EXPECT_EQ(gfx::turned_ahead_used(), ahead + 1) << "the step was turned ahead";
  const pixels::Image at_once = frame([&] { page(twin, 70, false); });
  EXPECT_EQ(worst(stepped, at_once), 0);
}

TEST_F(DrawTest, APictureTurnedOverItsGroundAndMadeAsOneIsTheTwoDrawnInTurn) {
  // The story page on its desk: made on other threads, turned a step ahead
  // or from its first draw on, and copied; a twin pair drawn in turn.
  gfx::set_decode_ahead(true);  // as where every frame is drawn
  const pixels::Image ground = test_picture(1600, 900, 255, false);
  pixels::Image page = test_picture(1000, 800, 255);
  // Soft edges and a see-through corner, as a torn page's.
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 1000; ++x) {
      const int edge = std::min({x, y, 999 - x, 799 - y});
      if (edge < 12) page.at(x, y)[3] = static_cast<uint8_t>(edge * 20);
      if (x > 850 && y < 120) page.at(x, y)[3] = 90;
    }
  const int desk = pixels::to_sprite(ground, 0, 0), desk_twin = pixels::to_sprite(ground, 0, 0);
  const int spr = pixels::to_sprite(page, 500, 400), twin = pixels::to_sprite(page, 500, 400);
  struct Pose { double x, y, scale, angle; };
  // Wholly in the frame, and reaching past its bottom and left edges.
  for (const Pose& at : {Pose{800.4, 450.7, 0.8506, 9.99}, Pose{420.2, 700.5, 1.0, -3.27}}) {
    const long made = gfx::overs_made_ahead();
    frame([&] { gfx::prepare_sprite_over(desk, 0, 0, spr, at.x, at.y, at.scale, at.angle); });
    const pixels::Image ahead = frame([&] { gfx::draw_sprite_over(desk, 0, 0, spr, at.x, at.y, at.scale, at.angle); });
    EXPECT_EQ(gfx::overs_made_ahead(), made + 1) << at.angle << ": made ahead";
    const pixels::Image in_turn = frame([&] {
      gfx::draw_sprite(desk_twin, 0, 0, 0);
      gfx::draw_sprite_ext(twin, 0, at.x, at.y, at.scale, at.scale, at.angle, gfx::c_white, 1);
    });
    EXPECT_EQ(worst(ahead, in_turn), 0) << at.angle;
    EXPECT_GT(worst(ahead, frame([] {})), 40) << at.angle << ": it shows";
  }
  // Its threads held up (a busy machine): the frame makes what they have
  // not, and shows the same.
  {
    const Pose at{810.3, 440.6, 0.912, 7.41};
    const long here = gfx::overs_finished_here();
    gfx::hold_turnings_ahead(true);
    frame([&] { gfx::prepare_sprite_over(desk, 0, 0, spr, at.x, at.y, at.scale, at.angle); });
    const pixels::Image held = frame([&] { gfx::draw_sprite_over(desk, 0, 0, spr, at.x, at.y, at.scale, at.angle); });
    gfx::hold_turnings_ahead(false);
    EXPECT_EQ(gfx::overs_finished_here(), here + 1) << "made by the frame";
    const pixels::Image in_turn = frame([&] {
      gfx::draw_sprite(desk_twin, 0, 0, 0);
      gfx::draw_sprite_ext(twin, 0, at.x, at.y, at.scale, at.scale, at.angle, gfx::c_white, 1);
    });
    EXPECT_EQ(worst(held, in_turn), 0);
  }
  // Not asked ahead: drawn in turn, and made for the next frame.
  const long made = gfx::overs_made_ahead();
  const pixels::Image first = frame([&] { gfx::draw_sprite_over(desk, 0, 0, spr, 700, 400, 0.9, 4.5); });
  const pixels::Image second = frame([&] { gfx::draw_sprite_over(desk, 0, 0, spr, 700, 400, 0.9, 4.5); });
  EXPECT_EQ(gfx::overs_made_ahead(), made + 1);
  EXPECT_EQ(worst(first, second), 0);
  gfx::set_decode_ahead(false);
}

namespace {

// The first frames of a room reached by the fade from another, as drawn;
// `ahead` is the picture the fade decodes for it.
std::vector<pixels::Image> first_frames(bool every_frame, const char* from, const char* to,
                                        const std::string& ahead, int level,
                                        const std::string& dir, long& turned_ahead,
                                        long* on_desk_ahead = nullptr) {
  Boot b;
  b.draw_every_frame = every_frame;  // and so decoding ahead
  Game g(b);
  ondtest::rooms::go(g, from);
  g.frames(3);
  CTR().currentLevel = level;
  room_travel(g.e().room_number(to));
  // The fade takes as long as in play, so decoding ahead has its time; a
  // loaded machine may need longer, and the fade waits for the picture.
  if (every_frame)
    EXPECT_TRUE(ondtest::wait_done([&] { return gfx::picture_ready(ahead); })) << ahead << " never decoded";
  EXPECT_TRUE(g.run_until([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(every_frame ? 16 : 0));
    return g.room() == to;
  }, 40));
  std::vector<pixels::Image> shots;
  const long before = gfx::turned_ahead_used(), overs = gfx::overs_made_ahead();
  for (int n = 0; n < 3; ++n) {
    g.frames(1);
    if (n == 0) turned_ahead = gfx::turned_ahead_used() - before;
    if (n == 0 && on_desk_ahead) *on_desk_ahead = gfx::overs_made_ahead() - overs;
    const std::string path = dir + "/page" + std::to_string(every_frame) + std::to_string(n) + ".png";
    pixels::Image img;
    EXPECT_TRUE(g.screenshot(path));
    EXPECT_TRUE(pixels::load(path, img));
    shots.push_back(img);
  }
  return shots;
}

}  // namespace

TEST(FrontDrawing, TheStoryPageTurnedDuringTheFadeIsThePageTurnedOnTheSpot) {
  // Where every frame is drawn, the page is added and turned while the fade
  // to it runs, and laid on its desk once both have arrived; a run drawing
  // only what it reads turns it in its first frame.
  const std::string dir = ondtest::temp_dir("story");
  for (int level : {0}) {
    long used = 0, unused = 0, on_desk = 0;
    const std::vector<pixels::Image> ahead = first_frames(true, "rm_LevelChooser", "rm_StoryPage",
                                                          story_page_file(level), level, dir, used, &on_desk);
    const std::vector<pixels::Image> on_the_spot =
        first_frames(false, "rm_LevelChooser", "rm_StoryPage", story_page_file(level), level, dir, unused);
    EXPECT_EQ(on_desk, 1) << level << ": the first frame's page was laid on its desk ahead";
    EXPECT_EQ(used, 0) << level << ": so the page turned ahead was not blended over the desk";
    for (size_t n = 0; n < ahead.size(); ++n) {
      int off = 0, lit = 0;
      for (size_t i = 0; i < ahead[n].rgba.size(); ++i)
        if (i % 4 != 3) {
          off = std::max(off, std::abs(int(ahead[n].rgba[i]) - int(on_the_spot[n].rgba[i])));
          lit = std::max<int>(lit, ahead[n].rgba[i]);
        }
      EXPECT_GT(lit, 20) << level << ", frame " << n << ": the page shows through the fade";
      EXPECT_EQ(off, 0) << level << ", frame " << n;
    }
  }
  fs::remove_all(dir);
}

TEST(FrontDrawing, TheStoryPageMadeAheadIsThePageDrawnOnTheSpot) {
  // Where every frame is drawn, the page on its desk is made as one picture
  // and the lines turned on other threads, a step and a letter ahead; a run
  // drawing only what it reads draws them in turn, on the spot.
  const std::string dir = ondtest::temp_dir("story_ahead");
  auto shot = [&](bool every) {
    Boot b;
    b.draw_every_frame = every;
    Game g(b);
    CTR().currentLevel = 0;
    ondtest::rooms::go(g, "rm_StoryPage");
    const long overs = gfx::overs_made_ahead(), lines = gfx::lines_turned_ahead();
    g.frames(130);  // steps of the page and a line and a half typed
    const std::string path = dir + (every ? "/every.png" : "/read.png");
    EXPECT_TRUE(g.screenshot(path));
    if (every) {
      EXPECT_GT(gfx::overs_made_ahead() - overs, 100) << "the page on its desk copied";
      EXPECT_GT(gfx::lines_turned_ahead() - lines, 20) << "lines turned ahead";
    }
    return path;
  };
  EXPECT_EQ(max_channel_difference(shot(true), shot(false)), 0);
  fs::remove_all(dir);
}

TEST(FrontDrawing, TheMenuDoorArrivesAndIsCopiedFromThen) {
  // The zoom from half again its size ends once its edges are within a
  // quarter of a pixel of their place, not some hundred frames later.
  Game g;
  ondtest::rooms::go(g, "rm_mainMenu");
  auto* back = g.e().find<obj_menuBack>();
  ASSERT_NE(back, nullptr);
  EXPECT_GT(back->scale, 1.4);
  g.frames(60);
  EXPECT_GT((back->scale - 1) * 800, 0.25) << "still zooming in";
  EXPECT_TRUE(g.run_until([&] { return back->scale == 1; }, 20));
}

TEST(FrontDrawing, TheMenuDoorZoomedAheadIsTheDoorZoomedOnTheSpot) {
  // Zooming in, the door is scaled a frame ahead on other threads: each
  // frame is what scaling it on the spot gives.
  const std::string dir = ondtest::temp_dir("menu_zoom");
  Boot b;
  b.draw_every_frame = true;
  Game g(b);
  ondtest::rooms::go(g, "rm_mainMenu");
  auto* back = g.e().find<obj_menuBack>();
  ASSERT_NE(back, nullptr);
  // The door alone, so the frame can be drawn again plainly.
  for (const auto& up : g.e().all())
    if (up.get() != back) g.e().instance_destroy(up.get());
  const long ahead = gfx::stacks_made_ahead();
  int compared = 0;
  for (int f = 1; f <= 40 && back->scale != 1; ++f) {
    g.frames(1);
    if (f != 2 && f != 15 && f != 30) continue;  // a few: each is a PNG written
    ondtest::expect_zoom_drawn_plainly(g, *back, dir, f);
    if (HasFatalFailure()) return;
    ++compared;
  }
  EXPECT_EQ(compared, 3);
  EXPECT_GE(gfx::stacks_made_ahead() - ahead, 30) << "frames made ahead";
  fs::remove_all(dir);
}

TEST(FrontDrawing, ThePrivacyPromptsPictureIsMadeOnce) {
  // Made where it stands, from its first frame that shows.
  Boot b;
  b.draw_every_frame = true;
  Game g(b);
  ondtest::rooms::go(g, "rm_logoShow");
  const long made = gfx::kept_made();
  ASSERT_TRUE(g.run_until([&] { return g.room() == "rm_mainMenu"; }, 600));
  g.frames(60);
  EXPECT_NE(g.find("obj_PP_back"), nullptr);
  EXPECT_EQ(gfx::kept_made() - made, 1) << "the prompt's picture";
}

TEST(FrontDrawing, TheMenuDoorReadDuringTheFadeIsTheDoorReadOnTheSpot) {
  // The door's pixels, for its zoom, are read while the fade to the menu
  // runs where every frame is drawn; the zoom looks as when read at once.
  const std::string dir = ondtest::temp_dir("door");
  long unused = 0;
  const std::vector<pixels::Image> ahead = first_frames(true, "rm_logoShow", "rm_mainMenu", "menu/menu_back.png", -1, dir, unused);
  const std::vector<pixels::Image> at_once = first_frames(false, "rm_logoShow", "rm_mainMenu", "menu/menu_back.png", -1, dir, unused);
  for (size_t n = 0; n < ahead.size(); ++n) {
    int off = 0;
    for (size_t i = 0; i < ahead[n].rgba.size(); ++i)
      if (i % 4 != 3) off = std::max(off, std::abs(int(ahead[n].rgba[i]) - int(at_once[n].rgba[i])));
    EXPECT_EQ(off, 0) << "frame " << n;
  }
  fs::remove_all(dir);
}

TEST_F(DrawTest, ThePrivacyPanelFadedAsOnePictureLooksAsItsPartsFaded) {
  // The prompt's panel and its lines are kept in one picture and faded as
  // one: settled it is the panel and lines drawn over it. While fading, the
  // ground no longer shows through the lines where they cover the panel:
  // their edges stand out as when settled, some levels from the panel and
  // lines faded one by one, in a second's fade.
  const int panel = gfx::sprite_find("spr_PP_back");
  ASSERT_GE(panel, 0);
  const gfx::SpriteInfo info = gfx::sprite_info(panel);
  const int ground = pixels::to_sprite(test_picture(1600, 900, 255, false), 0, 0);
  const double x = 800, y = 450;
  auto parts = [&](double a) {
    gfx::draw_sprite_ext(panel, 0, x, y, 1, 1, 0, gfx::c_white, a);
    gfx::set_font(5);
    gfx::set_colour(gfx::c_white);
    gfx::set_alpha(a);
    gfx::set_halign(gfx::Align::Center);
    gfx::set_valign(gfx::VAlign::Middle);
    gfx::draw_text_ext_transformed(x, y - 100, "We ask before we share anything you do here with anyone.", 45,
                                   1000, 1, 1, 0);
    gfx::set_alpha(1);
  };
  const int layer = gfx::kept_create(info.width, info.height);
  ASSERT_GE(layer, 0);
  const double left = x - info.origin_x, top = y - info.origin_y;
  for (double a : {1.0, 0.62, 0.2}) {
    const pixels::Image one_by_one = frame([&] {
      gfx::draw_sprite(ground, 0, 0, 0);
      parts(a);
    });
    const pixels::Image as_one = frame([&] {
      gfx::draw_sprite(ground, 0, 0, 0);
      ASSERT_TRUE(gfx::kept_begin(layer, left, top));
      parts(1);
      gfx::kept_end();
      EXPECT_TRUE(gfx::draw_kept_ext(layer, left, top, 1, 1, a));
    });
    EXPECT_LE(worst(one_by_one, as_one), a == 1.0 ? 3 : 48) << a;
    double sum = 0;
    for (size_t i = 0; i < as_one.rgba.size(); ++i)
      sum += std::abs(int(as_one.rgba[i]) - int(one_by_one.rgba[i]));
    EXPECT_LT(sum / as_one.rgba.size(), 1.0) << a;
  }
  gfx::kept_free(layer);
}

TEST_F(DrawTest, AVeilAndAPanelDrawnInOnePassLookAsDrawnInTurn) {
  // A panel with clear corners and a half-seen rim round an opaque middle,
  // alone or under words on a clear ground (most of it clear, as the rating
  // box's question), over a veil, in one pass or as a fill and then the panel.
  pixels::Image img = test_picture(500, 300, 255);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const int edge = std::min({x, y, img.w - 1 - x, img.h - 1 - y});
      const bool corner = std::hypot(std::max(0, 20 - x) + std::max(0, x - (img.w - 21)),
                                     std::max(0, 20 - y) + std::max(0, y - (img.h - 21))) > 20;
      img.at(x, y)[3] = corner ? 0 : edge < 6 ? 120 : 255;
    }
  pixels::Image words = test_picture(img.w, img.h + 120, 0);
  for (int y = 0; y < words.h; ++y)
    for (int x = 0; x < words.w; ++x) {
      if (y >= 120) std::memcpy(words.at(x, y), img.at(x, y - 120), 4);
      else if ((y % 40) >= 11 && (y % 40) < 23 && (x % 37) >= 5 && (x % 37) < 14)
        words.at(x, y)[3] = static_cast<uint8_t>(40 + (x * 7 + y * 3) % 216);
    }
  const int ground = pixels::to_sprite(test_picture(1600, 900, 255, false), 0, 0);
  for (const pixels::Image* pic : {&img, &words}) {
    SCOPED_TRACE(pic == &img ? "panel" : "words over a panel");
    const int panel = pixels::to_sprite(*pic, 0, 0);
    const int layer = gfx::kept_create(pic->w, pic->h);
    ASSERT_GE(layer, 0);
    struct Case { const char* what; double x, y, alpha, l, t, r, b, veil; uint32_t colour; };
    for (Case c : {Case{"settled", 550, 300, 1, 0, 0, 1600, 900, 0.7, gfx::c_black},
                   Case{"fading", 550, 300, 0.62, 0, 0, 1600, 900, 0.43, gfx::c_black},
                   Case{"faint", 550.5, 300.25, 0.03, 0, 0, 1600, 900, 0.02, gfx::c_black},
                   Case{"veil over a part", 200, 100, 1, 300.4, 150.6, 1200, 700, 0.9, 0xC08040},
                   Case{"past the edges", 1300, -120, 0.8, -50, -50, 1700, 950, 0.5, gfx::c_white},
                   Case{"no veil", 550, 300, 0.5, 0, 0, 1600, 900, 0, gfx::c_black}}) {
      bool one_pass = false;
      long read = 0;
      const pixels::Image here = frame([&] {
        gfx::draw_sprite(ground, 0, 0, 0);
        ASSERT_TRUE(gfx::kept_begin(layer, c.x, c.y));
        gfx::draw_sprite(panel, 0, c.x, c.y);
        gfx::kept_end();
        read = gfx::frame_pixels_read();
        one_pass = gfx::draw_kept_veiled(layer, c.x, c.y, c.alpha, c.l, c.t, c.r, c.b, c.colour, c.veil);
        read = gfx::frame_pixels_read() - read;
      });
      // Shown whole, its opaque middle is written from its own pixels, not
      // read back from under it.
      if (c.alpha == 1 && pic == &img && c.x == 550)
        EXPECT_LT(read, 1600 * 900 - (pic->w - 40) * (pic->h - 40)) << c.what;
      const pixels::Image in_turn = frame([&] {
        gfx::draw_sprite(ground, 0, 0, 0);
        gfx::draw_rectangle_colour(c.l, c.t, c.r, c.b, c.colour, c.veil, false);
        EXPECT_TRUE(gfx::draw_kept_ext(layer, c.x, c.y, 1, 1, c.alpha));
      });
      EXPECT_TRUE(one_pass) << c.what;
      EXPECT_LE(worst(here, in_turn), 1) << c.what;
    }
    if (pic == &img) {
      gfx::set_own_drawing(false);
      bool refused = false;
      frame([&] { refused = !gfx::draw_kept_veiled(layer, 550, 300, 1, 0, 0, 1600, 900, gfx::c_black, 0.7); });
      gfx::set_own_drawing(true);
      EXPECT_TRUE(refused) << "left to SDL, the two are drawn in turn";
    }
    gfx::kept_free(layer);
    gfx::sprite_delete(panel);
  }
}

TEST_F(DrawTest, APanelMadeAgainInPartsOverAVeilLooksAsDrawnInTurn) {
  // Words on a clear ground, then boxes of it made again: a word where the
  // ground was clear, a box cleared, two boxes made before the next draw,
  // one reaching past the edge. Each drawn in one pass over a veil, whose
  // spans of what is not clear are found again only in those boxes, looks
  // as the veil and then the picture drawn in turn.
  pixels::Image words = test_picture(400, 240, 0);
  for (int y = 0; y < words.h; ++y)
    for (int x = 0; x < words.w; ++x)
      if ((y % 40) >= 11 && (y % 40) < 23 && (x % 37) >= 5 && (x % 37) < 14 && x < 200)
        words.at(x, y)[3] = static_cast<uint8_t>(40 + (x * 7 + y * 3) % 216);
  const int ground = pixels::to_sprite(test_picture(1600, 900, 255, false), 0, 0);
  const int text = pixels::to_sprite(words, 0, 0);
  const int word = pixels::to_sprite(test_picture(30, 20, 230), 0, 0);
  const int layer = gfx::kept_create(words.w, words.h);
  ASSERT_GE(layer, 0);
  const double x = 600, y = 300;
  struct Box { int l, t, w, h; double wx, wy; };  // made again, a word drawn at (wx, wy) or none
  struct Case { const char* what; std::vector<Box> boxes; };
  const Case cases[] = {
      {"a word on clear ground", {{250, 40, 60, 50, 262, 55}}},
      {"words cleared", {{0, 0, 120, 90, -1, -1}}},
      {"two boxes before a draw", {{300, 150, 40, 40, 305, 160}, {8, 100, 50, 30, 10, 105}}},
      {"past the edge", {{380, 200, 40, 60, 385, 215}}},
  };
  ASSERT_TRUE(gfx::kept_begin(layer, x, y));
  gfx::draw_sprite(text, 0, x, y);
  gfx::kept_end();
  frame([&] { gfx::draw_kept_veiled(layer, x, y, 1, 0, 0, 1600, 900, gfx::c_black, 0.7); });
  for (const Case& c : cases) {
    for (const Box& b : c.boxes) {
      if (!gfx::kept_begin_part(layer, x, y, b.l, b.t, b.w, b.h)) continue;
      if (b.wx >= 0) gfx::draw_sprite(word, 0, x + b.wx, y + b.wy);
      gfx::kept_end();
    }
    for (double alpha : {1.0, 0.6}) {
      bool one_pass = false;
      const pixels::Image here = frame([&] {
        gfx::draw_sprite(ground, 0, 0, 0);
        one_pass = gfx::draw_kept_veiled(layer, x, y, alpha, 0, 0, 1600, 900, gfx::c_black, 0.7);
      });
      const pixels::Image in_turn = frame([&] {
        gfx::draw_sprite(ground, 0, 0, 0);
        gfx::draw_rectangle_colour(0, 0, 1600, 900, gfx::c_black, 0.7, false);
        EXPECT_TRUE(gfx::draw_kept_ext(layer, x, y, 1, 1, alpha));
      });
      EXPECT_TRUE(one_pass) << c.what;
      EXPECT_LE(worst(here, in_turn), 1) << c.what << " at alpha " << alpha;
    }
  }
  gfx::kept_free(layer);
  for (int spr : {ground, text, word}) gfx::sprite_delete(spr);
}

TEST_F(DrawTest, BoxesPutBackFromTheirKeptLooksShowWhatTheLayerMadeWholeShows) {
  // A window whose boxes go back and forth between looks: two large ones
  // whose kept looks pass the budget, so the oldest give their buffers up
  // to the next, and a cell over a hole in the panel whose look is once
  // translucent, so the layer's opaque middle no longer holds. Each box
  // made again only where it changed, a look shown before put back, the
  // layer over a veil shows what one made whole shows.
  const int W = 1200, H = 700;
  auto look = [](int w, int h, int seed, uint8_t alpha) {
    pixels::Image img = test_picture(w, h, alpha, seed % 2 == 0);
    for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i] = static_cast<uint8_t>(img.rgba[i] + 70 * seed);
    return pixels::to_sprite(img, 0, 0);
  };
  struct Box { int l, t, w, h, inset; std::vector<int> looks; };
  std::vector<Box> boxes = {{20, 20, 560, 380, 10, {}}, {600, 20, 560, 380, 10, {}},
                            {100, 450, 120, 100, 10, {}}, {520, 450, 120, 100, 0, {}}};
  pixels::Image back = test_picture(W, H, 255);
  const Box& hole = boxes[3];
  for (int yy = hole.t; yy < hole.t + hole.h; ++yy)
    for (int xx = hole.l; xx < hole.l + hole.w; ++xx) back.at(xx, yy)[3] = 0;
  const int ground = pixels::to_sprite(test_picture(1600, 900, 255, false), 0, 0);
  const int panel = pixels::to_sprite(back, 0, 0);
  for (Box& b : boxes)
    for (int k = 0; k < 3; ++k)
      b.looks.push_back(look(b.w - 2 * b.inset, b.h - 2 * b.inset, k + 1, b.inset == 0 && k == 2 ? 120 : 255));
  std::vector<int> shows(boxes.size(), 0);
  auto draw_look = [&](size_t i, double x, double y) {
    const Box& b = boxes[i];
    gfx::draw_sprite(b.looks[shows[i]], 0, x + b.l + b.inset, y + b.t + b.inset);
  };
  auto key = [&](size_t i, int k) { return std::to_string(i) + ":" + std::to_string(k); };
  const int parts = gfx::kept_create(W, H), whole = gfx::kept_create(W, H);
  ASSERT_GE(parts, 0);
  ASSERT_GE(whole, 0);
  const double x = 200, y = 100;
  auto make_whole = [&](int layer) {
    ASSERT_TRUE(gfx::kept_begin(layer, x, y));
    gfx::draw_sprite(panel, 0, x, y);
    for (size_t i = 0; i < boxes.size(); ++i) draw_look(i, x, y);
    gfx::kept_end();
  };
  make_whole(parts);
  struct Step { size_t box; int look; };
  const Step steps[] = {{0, 1}, {1, 1}, {0, 2}, {1, 2}, {2, 1}, {0, 0}, {1, 0}, {3, 2}, {2, 2},
                        {3, 0}, {0, 1}, {2, 0}, {1, 1}, {3, 2}, {0, 2}, {2, 2}, {1, 2}, {0, 0},
                        {2, 1}, {3, 0}, {2, 0}, {3, 1}, {2, 2}, {3, 2}};
  int n = 0;
  for (const Step& st : steps) {
    const Box& b = boxes[st.box];
    gfx::kept_keep_part(parts, key(st.box, shows[st.box]), b.l, b.t, b.w, b.h);
    shows[st.box] = st.look;
    if (!gfx::kept_put_part(parts, x, y, key(st.box, st.look))) {
      ASSERT_TRUE(gfx::kept_begin_part(parts, x, y, b.l, b.t, b.w, b.h));
      gfx::draw_sprite(panel, 0, x, y);
      draw_look(st.box, x, y);
      gfx::kept_end();
    }
    make_whole(whole);
    auto veiled = [&](int layer) {
      return frame([&] {
        gfx::draw_sprite(ground, 0, 0, 0);
        EXPECT_TRUE(gfx::draw_kept_veiled(layer, x, y, 1, 0, 0, 1600, 900, gfx::c_black, 0.7));
      });
    };
    EXPECT_LE(worst(veiled(parts), veiled(whole)), 1) << "step " << n << ": box " << st.box << " look " << st.look;
    ++n;
  }
  gfx::kept_free(parts);
  gfx::kept_free(whole);
  for (const Box& b : boxes)
    for (int s : b.looks) gfx::sprite_delete(s);
  for (int s : {ground, panel}) gfx::sprite_delete(s);
}

TEST_F(DrawTest, AVeilAndAPanelScaledInOnePassLookAsDrawnInTurn) {
  // A window growing into its size and fading: its kept picture scaled and
  // faded over a veil in one pass (scaled there, or on another thread the
  // frame before), or as a fill and then the picture scaled.
  pixels::Image img = test_picture(900, 500, 255);
  for (int y = 0; y < img.h; ++y)
    for (int x = 0; x < img.w; ++x) {
      const int edge = std::min({x, y, img.w - 1 - x, img.h - 1 - y});
      img.at(x, y)[3] = edge < 3 ? 0 : edge < 12 ? 90 + 10 * edge : 255;
    }
  const int panel = pixels::to_sprite(img, 0, 0);
  const int ground = pixels::to_sprite(test_picture(1600, 900, 255, false), 0, 0);
  const int layer = gfx::kept_create(img.w, img.h);
  ASSERT_GE(layer, 0);
  gfx::set_decode_ahead(true);
  struct Case { const char* what; double f, alpha, veil; };
  for (Case c : {Case{"growing", 0.9613, 1, 0.8}, Case{"fading in", 0.8875, 0.3, 0.24},
                 Case{"nearly settled", 0.9994, 1, 0.8}, Case{"closing", 0.9821, 0.55, 0.44}}) {
    const double cx = 800, cy = 450, x = 350.5, y = 200.25;
    const double sx = cx + (x - cx) * c.f, sy = cy + (y - cy) * c.f;
    for (bool ahead : {false, true}) {
      bool one_pass = false;
      long taken = gfx::kept_scaled_ahead();
      auto veiled = [&] {
        one_pass =
            gfx::draw_kept_veiled_ext(layer, sx, sy, c.f, c.alpha, 0, 0, 1600, 900, gfx::c_black, c.veil);
      };
      pixels::Image here = frame([&] {
        gfx::draw_sprite(ground, 0, 0, 0);
        ASSERT_TRUE(gfx::kept_begin(layer, x, y));
        gfx::draw_sprite(panel, 0, x, y);
        gfx::kept_end();
        if (ahead) gfx::prepare_kept_scaled(layer, c.f, c.alpha);
        else veiled();
      });
      if (ahead) {
        here = frame([&] {
          gfx::draw_sprite(ground, 0, 0, 0);
          veiled();
        });
        EXPECT_EQ(gfx::kept_scaled_ahead(), taken + 1) << c.what << ": scaled ahead";
      }
      const pixels::Image in_turn = frame([&] {
        gfx::draw_sprite(ground, 0, 0, 0);
        gfx::draw_rectangle_colour(0, 0, 1600, 900, gfx::c_black, c.veil, false);
        EXPECT_TRUE(gfx::draw_kept_ext(layer, sx, sy, c.f, c.f, c.alpha));
      });
      EXPECT_TRUE(one_pass) << c.what;
      EXPECT_LE(worst(here, in_turn), 1) << c.what << (ahead ? ", scaled ahead" : "");
    }
  }
  gfx::set_decode_ahead(false);
  gfx::kept_free(layer);
}

TEST_F(DrawTest, PicturesReadWhereTheyLieDrawAsPicturesReadBack) {
  // Each picture twice: one lending its own pixels to the drawing layer,
  // one uploaded to keep them to itself, whose pixels are read back into a
  // copy when a draw scales or turns it here. Every draw below reads them.
  pixels::Image island = test_picture(1600, 900, 230, false);
  for (int y = 0; y < island.h; ++y)
    for (int x = 0; x < island.w; ++x)
      if (x < 610 || x > 905 || y < 280 || y > 520) island.at(x, y)[3] = 0;
  pixels::Image panel = test_picture(1000, 600, 255);
  for (int y = 0; y < panel.h; ++y)
    for (int x = 0; x < panel.w; ++x)
      if (x < 70 || (y > 300 && y < 340)) panel.at(x, y)[3] = 0;
      else if (x > 400 && x < 455) panel.at(x, y)[3] = static_cast<uint8_t>(90 + (x * 7 + y) % 120);
  struct Case {
    const char* what;
    pixels::Image img;
    double x, y, scale, angle, alpha;
    bool ahead;  // turned on another thread before it is drawn
  };
  const Case cases[] = {
      {"turned here", test_picture(900, 700, 210), 800.5, 450.25, 0.8506, 7.31, 1, false},
      {"turned ahead", test_picture(900, 700, 255), 700, 400, 1.02, -3.5, 1, true},
      {"scaled and faded", test_picture(780, 420, 220), 800.4, 450.6, 1.37, 0, 0.7, false},
      {"opaque zoomed", test_picture(1600, 900, 255, false), 800, 450, 1.2371, 0, 1, false},
      {"clear but for an island, zoomed", island, 800, 450, 1.05, 0, 1, false},
      {"mostly opaque, in runs", panel, 530, 450, 1, 0, 1, false},
  };
  for (const Case& c : cases) {
    auto shot = [&](bool lend) {
      gfx::set_pixels_lent(lend);
      const int spr = pixels::to_sprite(c.img, c.img.w / 2, c.img.h / 2);
      gfx::set_pixels_lent(true);
      const size_t held = gfx::memory_use().sources;
      const pixels::Image img = frame([&] {
        if (c.ahead) gfx::prepare_sprite_ext(spr, 0, c.x, c.y, c.scale, c.scale, c.angle);
        gfx::draw_sprite_ext(spr, 0, c.x, c.y, c.scale, c.scale, c.angle, gfx::c_white, c.alpha);
      });
      if (lend) EXPECT_EQ(gfx::memory_use().sources, held) << c.what << ": no copy of the pixels is held";
      gfx::sprite_delete(spr);
      return img;
    };
    const pixels::Image lent = shot(true), read = shot(false);
    EXPECT_EQ(worst(lent, read), 0) << c.what;
    EXPECT_GT(worst(lent, frame([] {})), 40) << c.what << ": the picture shows";
  }
}

TEST_F(DrawTest, AWheelAtRestLooksAsItsEaseGoingOn) {
  // A valve's wheel stops easing once what is left would move its rim by
  // under a quarter of a pixel: drawn at its place or that hair short of
  // it, it looks the same.
  const int wheel = gfx::sprite_find("spr_valve_wheel");
  ASSERT_GE(wheel, 0);
  const double rim = gfx::sprite_info(wheel).width / 2.0;
  const double short_by = 0.25 / rim * 180 / M_PI * 0.99;
  for (double place : {0.0, 90.0}) {
    auto at = [&](double angle) {
      return frame([&] { gfx::draw_sprite_ext(wheel, 0, 800, 450, 1, 1, angle, gfx::c_white, 1); });
    };
    const pixels::Image rest = at(place), easing = at(place - short_by);
    double sum = 0;
    for (size_t i = 0; i < rest.rgba.size(); ++i) sum += std::abs(int(rest.rgba[i]) - int(easing.rgba[i]));
    EXPECT_LE(worst(rest, easing), 80) << place << ": no edge moves by a quarter of a pixel";
    EXPECT_LT(sum / (rim * rim * 16), 1.0) << place;
  }
}

TEST_F(DrawTest, LayersReadIntoTheirShownPictureDrawAsLayersWithACopy) {
  // A kept layer read back straight into its shown picture's own pixels,
  // against one holding a copy beside it: drawn plainly, grown and faded
  // as a whole, and over a veil, each the same, made twice over.
  const int ground = pixels::to_sprite(test_picture(1600, 900, 255, false), 0, 0);
  const int piece = pixels::to_sprite(test_picture(300, 200, 180), 0, 0);
  struct Case { const char* what; std::function<void(int)> draw; };
  const Case cases[] = {
      {"plain", [](int l) { EXPECT_TRUE(gfx::draw_kept(l, 420, 230)); }},
      {"grown and faded", [](int l) { EXPECT_TRUE(gfx::draw_kept_ext(l, 410, 220, 1.13, 1.13, 0.6)); }},
      {"over a veil",
       [](int l) { EXPECT_TRUE(gfx::draw_kept_veiled(l, 420, 230, 1, 0, 0, 1600, 900, gfx::c_black, 0.5)); }},
  };
  // Layers are drawn in one target, as large as the largest: made here by a
  // larger one, so what each layer holds is its own.
  const int larger = gfx::kept_create(400, 300);
  frame([&] {
    ASSERT_TRUE(gfx::kept_begin(larger, 0, 0));
    gfx::draw_rectangle_colour(0, 0, 399, 299, gfx::rgb(200, 180, 20), 0.7, false);
    gfx::kept_end();
  });
  for (const Case& c : cases) {
    auto shot = [&](bool lend, int shade) {
      const size_t before = gfx::memory_use().surfaces;
      gfx::set_pixels_lent(lend);
      const int layer = gfx::kept_create(360, 260);
      gfx::set_pixels_lent(true);
      const size_t held = gfx::memory_use().surfaces - before;
      pixels::Image img;
      for (int make = 0; make < 2; ++make)  // made again over what it showed
        img = frame([&] {
          gfx::draw_sprite(ground, 0, 0, 0);
          ASSERT_TRUE(gfx::kept_begin(layer, 420, 230));
          // In the frame's coordinates, as drawn there directly.
          gfx::draw_rectangle_colour(420, 230, 780, 490, gfx::rgb(40 + shade * make, 60, 90), 0.8, false);
          gfx::draw_sprite(piece, 0, 450 + 20 * make, 250);
          gfx::kept_end();
          c.draw(layer);
        });
      EXPECT_EQ(gfx::memory_use().surfaces - before, held);
      gfx::kept_free(layer);
      return std::make_pair(img, held);
    };
    const auto [lent, lent_held] = shot(true, 90);
    const auto [copied, copied_held] = shot(false, 90);
    EXPECT_EQ(worst(lent, copied), 0) << c.what;
    EXPECT_GT(worst(lent, frame([&] { gfx::draw_sprite(ground, 0, 0, 0); })), 40) << c.what << ": the layer shows";
    EXPECT_EQ(lent_held + 360u * 260 * 4, copied_held) << c.what << ": the lent layer holds no copy";
  }
  gfx::kept_free(larger);
}

TEST_F(DrawTest, TheFrameLaidWithItsHazeInOnePassIsTheFrameDrawnInTurn) {
  // A frame that opens with its ground and a kept layer over it holds them
  // back and lays them with the haze blended over, in one pass; anything
  // else that comes first sends them on, in order. Each way the frame is
  // the one drawn draw by draw and read back under the haze.
  const int haze = gfx::sprite_find("spr_effect_haze");
  ASSERT_GE(haze, 0);
  const int ground = pixels::to_sprite(test_picture(1600, 900, 255), 0, 0);
  // Clear at its rim and part see-through, as the manifold is.
  pixels::Image plate = test_picture(500, 300, 255, false);
  for (int y = 0; y < plate.h; ++y)
    for (int x = 0; x < plate.w; ++x) {
      const int rim = std::min({x, y, plate.w - 1 - x, plate.h - 1 - y});
      plate.at(x, y)[3] = rim < 12 ? static_cast<uint8_t>(rim * 21) : (x / 50 + y / 50) % 5 ? 255 : 140;
    }
  const int piece = pixels::to_sprite(plate, 0, 0);
  const int layer = gfx::kept_create(500, 300);
  ASSERT_GE(layer, 0);
  auto puffs = [&] {
    ASSERT_TRUE(gfx::lowres_begin(8));
    for (int i = 0; i < 40; ++i)
      gfx::draw_sprite_ext(haze, 0, (i * 397) % 1700 - 50, (i * 211) % 1000 - 50, 10, 10, 0,
                           gfx::rgb(110 + i % 80, 120, 130 - i % 40), 0.03 + 0.01 * (i % 5));
    gfx::lowres_end();
  };
  struct Case {
    const char* what;
    bool laid;  // in one pass with the haze
    std::function<void()> draw;
  };
  const Case cases[] = {
      {"ground and haze", true, [&] { gfx::draw_sprite(ground, 0, 0, 0); puffs(); }},
      {"a kept layer half off the frame over the ground", true,
       [&] { gfx::draw_sprite(ground, 0, 0, 0); gfx::draw_kept(layer, 1300, -120); puffs(); }},
      {"the ground moved, black where it leaves", true,
       [&] { gfx::draw_sprite(ground, 0, 130, -70); gfx::draw_kept(layer, 200, 500); puffs(); }},
      {"a translucent fill between the ground and the layer", false,
       [&] {
         gfx::draw_sprite(ground, 0, 0, 0);
         gfx::draw_rectangle_colour(300, 200, 900, 700, gfx::rgb(200, 40, 40), 0.5, false);
         gfx::draw_kept(layer, 250, 150);
         puffs();
       }},
      {"a piece tinted and faded over the layer", true,
       [&] {
         gfx::draw_sprite(ground, 0, 0, 0);
         gfx::draw_kept(layer, 600, 300);
         gfx::draw_sprite_ext(piece, 0, 700, 200, 1, 1, 0, gfx::rgb(200, 150, 90), 0.45);
         gfx::draw_sprite_ext(piece, 0, 300, 420, 1, 1, 0, gfx::c_white, 0.02);
         puffs();
       }},
      {"the ground drawn again turned", true,
       [&] {
         gfx::draw_sprite(ground, 0, 0, 0);
         gfx::draw_kept(layer, 600, 300);
         gfx::draw_sprite_ext(ground, 0, 800, 450, 0.3, 0.3, 30, gfx::c_white, 1);
         puffs();
       }},
      {"no haze", false, [&] { gfx::draw_sprite(ground, 0, 0, 0); gfx::draw_kept(layer, 600, 300); }},
  };
  auto shot = [&](const Case& c) { return frame(c.draw, false); };
  frame([&] {
    ASSERT_TRUE(gfx::kept_begin(layer, 0, 0));
    gfx::draw_sprite(piece, 0, 0, 0);
    gfx::kept_end();
  });
  for (const Case& c : cases) {
    shot(c);  // the puffs' scaled copies made, for both alike
    const long before = gfx::frames_laid_with_haze();
    const pixels::Image laid = shot(c);
    EXPECT_EQ(gfx::frames_laid_with_haze() - before, c.laid ? 1 : 0) << c.what;
    gfx::set_hold_back(false);
    const pixels::Image drawn = shot(c);
    gfx::set_hold_back(true);
    EXPECT_EQ(gfx::frames_laid_with_haze() - before, c.laid ? 1 : 0) << c.what;
    EXPECT_EQ(worst(laid, drawn), 0) << c.what;
  }
  EXPECT_GT(worst(shot(cases[1]), shot(cases[0])), 40) << "the layer shows";
  gfx::kept_free(layer);
  gfx::sprite_delete(piece);
  gfx::sprite_delete(ground);
}

TEST_F(DrawTest, AVeilOverTheHeldFrameIsLaidWithItAsDrawnInTurn) {
  // A screen opened over the room dims it with a large veil: while the
  // frame holds back its ground and kept layers, the veil is laid with
  // them in one pass; after anything else, or too small, it is blended in
  // place. Each way the frame is the one drawn draw by draw.
  const int ground = pixels::to_sprite(test_picture(1600, 900, 255), 0, 0);
  pixels::Image plate = test_picture(500, 300, 255, false);
  for (int y = 0; y < plate.h; ++y)
    for (int x = 0; x < plate.w; ++x)
      plate.at(x, y)[3] = (x / 40 + y / 40) % 3 ? 255 : static_cast<uint8_t>(x % 200);
  const int piece = pixels::to_sprite(plate, 0, 0);
  const int layer = gfx::kept_create(500, 300);
  ASSERT_GE(layer, 0);
  frame([&] {
    ASSERT_TRUE(gfx::kept_begin(layer, 0, 0));
    gfx::draw_sprite(piece, 0, 0, 0);
    gfx::kept_end();
  });
  auto veil = [](double a, uint32_t c = gfx::c_black) { gfx::draw_rectangle_colour(0, 0, 1600, 900, c, a, false); };
  struct Case {
    const char* what;
    bool laid;  // the veil in one pass with the held draws
    std::function<void()> draw;
  };
  const Case cases[] = {
      {"the room dimmed", true, [&] { gfx::draw_sprite(ground, 0, 0, 0); veil(0.7); }},
      {"a kept layer half off the frame, a faint veil", true,
       [&] { gfx::draw_sprite(ground, 0, 0, 0); gfx::draw_kept(layer, 1300, -120); veil(0.05); }},
      {"the ground moved, a coloured veil over part", true,
       [&] {
         gfx::draw_sprite(ground, 0, 130, -70);
         gfx::draw_kept(layer, 200, 500);
         gfx::draw_rectangle_colour(100.5, 50, 1400, 820.5, gfx::rgb(30, 60, 200), 0.4, false);
       }},
      {"a piece over the veil", true,
       [&] { gfx::draw_sprite(ground, 0, 0, 0); veil(0.6); gfx::draw_sprite_ext(piece, 0, 500, 300, 1, 1, 0, gfx::c_white, 0.8); }},
      {"a turned picture before the veil", true,
       [&] { gfx::draw_sprite(ground, 0, 0, 0); gfx::draw_sprite_ext(piece, 0, 600, 300, 1.5, 1.5, 20, gfx::c_white, 1); veil(0.7); }},
      {"triangles before the veil", false,
       [&] {
         gfx::draw_sprite(ground, 0, 0, 0);
         gfx::draw_triangles(-1, 0, {{100, 100, 0, 0, 0xFF8000, 0.6}, {900, 150, 0, 0, 0xFF8000, 0.2}, {400, 700, 0, 0, 0x0080FF, 0.9}});
         veil(0.7);
       }},
      {"a veil too small", false,
       [&] { gfx::draw_sprite(ground, 0, 0, 0); gfx::draw_rectangle_colour(10, 10, 100, 100, gfx::c_black, 0.5, false); }},
  };
  for (const Case& c : cases) {
    const long before = gfx::frames_laid_with_veil();
    const pixels::Image laid = frame(c.draw, false);
    EXPECT_EQ(gfx::frames_laid_with_veil() - before, c.laid ? 1 : 0) << c.what;
    gfx::set_hold_back(false);
    const pixels::Image drawn = frame(c.draw, false);
    gfx::set_hold_back(true);
    EXPECT_EQ(gfx::frames_laid_with_veil() - before, c.laid ? 1 : 0) << c.what;
    EXPECT_EQ(worst(laid, drawn), 0) << c.what;
  }
  EXPECT_GT(worst(frame(cases[0].draw, false), frame([&] { gfx::draw_sprite(ground, 0, 0, 0); }, false)), 40)
      << "the veil shows";
  gfx::kept_free(layer);
  gfx::sprite_delete(piece);
  gfx::sprite_delete(ground);
}

namespace {

using V = gfx::Vertex;

// A soft puff: a fan of sixteen sides fading to nothing at the rim.
std::vector<V> puff(double cx, double cy, double rx, double ry, double turn, uint32_t c, double a) {
  std::vector<V> v;
  for (int i = 0; i < 16; ++i) {
    const double a0 = turn + i * M_PI / 8, a1 = turn + (i + 1) * M_PI / 8;
    v.push_back({cx, cy, 0, 0, c, a});
    v.push_back({cx + rx * std::cos(a0), cy + ry * std::sin(a0), 0, 0, c, 0});
    v.push_back({cx + rx * std::cos(a1), cy + ry * std::sin(a1), 0, 0, c, 0});
  }
  return v;
}

std::vector<V> join(std::vector<std::vector<V>> parts) {
  std::vector<V> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

}  // namespace

TEST_F(DrawTest, TrianglesFilledHereDrawAsSdlFillsThem) {
  // Each batch drawn twice, filled here and by SDL, over a ground with
  // detail, into the frame and into a layer.
  const int ground = pixels::to_sprite(test_picture(1600, 900, 255), 0, 0);
  const int layer = gfx::surface_create(640, 360);
  ASSERT_GE(layer, 0);
  std::vector<V> many;
  for (int i = 0; i < 40; ++i)
    for (const V& x : puff(200 + i * 31.7, 300 + (i % 7) * 23.3, 14 + i % 9, 21 - i % 5, i * 0.37,
                           i % 2 ? 0x000080 : 0xF0F0F0, 0.2 + 0.015 * i))
      many.push_back(x);
  struct Case { const char* what; std::vector<V> v; };
  const Case cases[] = {
      {"puffs overlapping", many},
      {"corners of three colours, both windings",
       {{100.2, 100.9, 0, 0, 0xFF0000, 0.9}, {700.7, 180.1, 0, 0, 0x00FF00, 0.4},
        {300.5, 640.5, 0, 0, 0x0000FF, 0.7}, {900, 100, 0, 0, 0xFFFF00, 0.8},
        {1200.9, 700.3, 0, 0, 0x00FFFF, 0.3}, {1500.4, 120.6, 0, 0, 0xFF00FF, 0.6}}},
      {"past the edges", join({puff(-5.5, 450, 120, 60, 0.1, 0xC08040, 0.8),
                               puff(1590.5, 890.5, 90, 140, 0.3, 0x4080C0, 0.6),
                               puff(800, -30.2, 200, 80, 0, 0xFFFFFF, 0.5)})},
      {"slivers and a flat one",
       {{400, 200, 0, 0, 0xFFFFFF, 1}, {401, 600, 0, 0, 0xFFFFFF, 0.2}, {400.5, 600, 0, 0, 0x808080, 0.6},
        {100, 800, 0, 0, 0xFF8000, 0.9}, {1500, 801, 0, 0, 0x0080FF, 0.9}, {900, 800.7, 0, 0, 0xFF8000, 0.1},
        {10, 10, 0, 0, 0xFFFFFF, 1}, {20, 20, 0, 0, 0xFFFFFF, 1}, {30, 30, 0, 0, 0, 1}}},
  };
  for (const Case& c : cases)
    for (bool into_layer : {false, true}) {
      auto draw = [&](bool own) {
        return over_ground(ground, into_layer ? layer : -1, own, [&] { gfx::draw_triangles(-1, 0, c.v); });
      };
      const pixels::Image here = draw(true), sdl = draw(false);
      EXPECT_EQ(worst(here, sdl), 0) << c.what << (into_layer ? ", into a layer" : "");
    }
  gfx::surface_free(layer);
}


TEST_F(DrawTest, TrianglesAndPicturesInOneBatchDrawAsDrawnInTurn) {
  // Soft pictures stamped between runs of triangles (particles of both
  // kinds), laid here in one pass, against SDL drawing each in turn; over a
  // ground with detail, into the frame and into a layer.
  const int ground = pixels::to_sprite(test_picture(1600, 900, 255), 0, 0);
  const int layer = gfx::surface_create(640, 360);
  ASSERT_GE(layer, 0);
  // A soft round picture in a clear border, and a sharp translucent one.
  pixels::Image soft(48, 40);
  for (int y = 0; y < soft.h; ++y)
    for (int x = 0; x < soft.w; ++x) {
      uint8_t* p = soft.at(x, y);
      const double d = std::hypot(x - 20.5, y - 17.5) / 14;
      p[0] = 240, p[1] = 230, p[2] = static_cast<uint8_t>(100 + x * 3);
      p[3] = static_cast<uint8_t>(std::clamp(1 - d, 0.0, 1.0) * 200);
    }
  const int blob = pixels::to_sprite(soft, 20, 17);
  const int card = pixels::to_sprite(test_picture(30, 22, 150), 15, 11);
  std::vector<V> puffs;
  std::vector<gfx::Stamp> among;
  for (int i = 0; i < 30; ++i) {
    for (const V& x : puff(300 + i * 23.7, 300 + (i % 5) * 17.3, 12 + i % 7, 18 - i % 4, i * 0.41,
                           i % 3 ? 0xF0F0F0 : 0x000080, 0.1 + 0.02 * i))
      puffs.push_back(x);
    // Over the puff just laid, and under the next.
    among.push_back({puffs.size(), i % 4 ? blob : card, 305.0 + i * 23, 296.0 + (i % 5) * 17});
  }
  struct Case { const char* what; std::vector<V> v; std::vector<gfx::Stamp> stamps; };
  const Case cases[] = {
      {"puffs and pictures taking turns", puffs, among},
      {"pictures first, last and together",
       puff(700, 500, 60, 40, 0.2, 0xC08040, 0.7),
       {{0, blob, 690, 495}, {0, card, 700, 505}, {48, blob, 720, 490}, {48, blob, 721, 491}}},
      {"past the edges",
       join({puff(-5.5, 450, 120, 60, 0.1, 0xC08040, 0.8), puff(1590.5, 890.5, 90, 140, 0.3, 0x4080C0, 0.6)}),
       {{0, blob, 3, 440}, {48, blob, -10, -8}, {96, card, 1595, 895}, {96, blob, 1700, 300}}},
      {"pictures alone", {}, {{0, blob, 400, 400}, {0, card, 410, 402}, {0, blob, 405.0, 420}}},
  };
  for (const Case& c : cases)
    for (bool into_layer : {false, true}) {
      auto draw = [&](bool own) {
        return over_ground(ground, into_layer ? layer : -1, own, [&] { gfx::draw_triangles_stamped(c.v, c.stamps); });
      };
      const pixels::Image here = draw(true), sdl = draw(false);
      EXPECT_EQ(worst(here, sdl), 0) << c.what << (into_layer ? ", into a layer" : "");
    }
  // The pictures show: the batch without them differs.
  const pixels::Image with = frame([&] { gfx::draw_triangles_stamped(puffs, among); });
  const pixels::Image without = frame([&] { gfx::draw_triangles_stamped(puffs, {}); });
  EXPECT_GT(worst(with, without), 40);
  gfx::surface_free(layer);
  for (int spr : {ground, blob, card}) gfx::sprite_delete(spr);
}
