// What the game holds stays bounded: decoded sounds above their budget go
// when not playing and come back when played, a film's stills are not all
// asked for again when its room comes back, pictures that were not showing
// are freed when their room ends, and full-screen working pictures go once
// their room is left.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/draw.h"
#include "platform/sound.h"
#include "tests/harness.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

TEST(SoundMemory, IdleSoundsAboveTheBudgetGoAndPlayAgain) {
  Boot b;
  Game g(b);
  const int shot = audio::sound_find("snd_lock_open");  // about a second
  const int loop = audio::sound_find("snd_pad_key");
  ASSERT_GE(shot, 0);
  ASSERT_GE(loop, 0);
  audio::play(shot, 1, false);
  if (!audio::sound_decoded(shot)) GTEST_SKIP() << "no mixer here: sounds are never decoded";
  audio::set_memory_budget(0);  // anything not playing goes
  audio::play(loop, 1, true);
  g.frames(2);
  EXPECT_TRUE(audio::sound_decoded(shot)) << "a sound still playing was freed";
  EXPECT_TRUE(audio::sound_decoded(loop));

  g.frames(static_cast<int>(audio::sound_length_ms(shot) / 16) + 10);
  EXPECT_FALSE(audio::is_playing(shot));
  EXPECT_FALSE(audio::sound_decoded(shot)) << "a sound that ended was kept over the budget";
  EXPECT_TRUE(audio::sound_decoded(loop)) << "the looped sound still plays";

  audio::play(shot, 1, false);
  EXPECT_TRUE(audio::is_playing(shot));
  EXPECT_TRUE(audio::sound_decoded(shot)) << "a freed sound did not come back";
  EXPECT_GT(audio::sound_length_ms(shot), 500);

  audio::stop(loop);
  g.frames(2);
  EXPECT_FALSE(audio::sound_decoded(loop));
  audio::set_memory_budget(4u << 20);
}

TEST(PictureMemory, OnlyTheFramesDrawnAreRecordedForTheirRoom) {
  Boot b;
  b.draw_every_frame = true;
  Game g(b);
  // A sprite of several frames, of which only one is drawn.
  const int spr = gfx::sprite_find("spr_UI_eyeLid");
  ASSERT_GE(spr, 0);
  const std::string scope = "test_scope";
  gfx::picture_scope(scope);
  gfx::begin_frame(g.e().view());
  gfx::draw_sprite(spr, 0, 100, 100);
  gfx::end_frame();
  const std::string file = ondtest::temp_dir("scopes") + "/scopes.json";
  ASSERT_TRUE(gfx::save_picture_scopes(file));
  std::ifstream f(file);
  const nlohmann::json j = nlohmann::json::parse(f);
  ASSERT_TRUE(j["scopes"].contains(scope));
  EXPECT_EQ(j["scopes"][scope].size(), 1u) << j["scopes"][scope].dump();
}

TEST(PictureMemory, APictureNotShowingIsFreedWhenItsSpriteGoes) {
  Boot b;
  b.draw_every_frame = true;
  Game g(b);
  g.frames(1);  // decoding ahead starts with the first frame drawn
  struct Case {
    const char* file;
    int frames_after;  // drawn, then this many frames before it is deleted
    bool kept;
  };
  for (const Case& c : {Case{"rooms/Room1/render_0.png", 1, true},
                        Case{"rooms/Room1_2/render_0.png", 120, false}}) {
    SCOPED_TRACE(c.file);
    const size_t none = gfx::picture_memory();
    const int spr = gfx::sprite_add(c.file, 1, 0, 0);
    ASSERT_GE(spr, 0);
    gfx::begin_frame(g.e().view());
    gfx::draw_sprite(spr, 0, 0, 0);
    gfx::end_frame();
    for (int i = 0; i < c.frames_after; ++i) {
      gfx::begin_frame(g.e().view());
      gfx::end_frame();
    }
    const size_t before = gfx::picture_memory();
    ASSERT_GT(before, none) << "the picture was not loaded";
    gfx::sprite_delete(spr);
    EXPECT_EQ(gfx::picture_ready(c.file), c.kept);
    EXPECT_EQ(gfx::picture_memory() < before, !c.kept);
  }
}

TEST(PictureMemory, TheLowResolutionLayerGoesOnceNotDrawn) {
  Boot b;
  b.draw_every_frame = true;
  Game g(b);
  const size_t frame_only = gfx::memory_use().working;
  gfx::begin_frame(g.e().view());
  ASSERT_TRUE(gfx::lowres_begin(8));
  gfx::draw_rectangle_colour(0, 0, 400, 400, gfx::c_white, 0.02, false);
  gfx::lowres_end();
  gfx::end_frame();
  EXPECT_GT(gfx::memory_use().working, frame_only);
  for (int i = 0; i < 200; ++i) {
    gfx::begin_frame(g.e().view());
    gfx::end_frame();
  }
  EXPECT_EQ(gfx::memory_use().working, frame_only);
}

TEST(PictureMemory, TwoPicturesZoomingTogetherKeepTheirPixelsReadBack) {
  // Read back (a renderer holding its pictures out of reach) or lent by the
  // pictures themselves, which then cost no copy.
  for (bool lent : {false, true}) {
    SCOPED_TRACE(lent ? "lent" : "read back");
    Boot b;
    b.draw_every_frame = true;
    Game g(b);
    gfx::set_pixels_lent(lent);
    const int a = gfx::sprite_add("rooms/Room1/render_0.png", 1, 800, 450);
    const int c = gfx::sprite_add("rooms/Room1_2/render_0.png", 1, 800, 450);
    // Each zoom step scales from the pixels read back; over the budget
    // together, they would be read back in turn every frame.
    for (int i = 0; i < 4; ++i) {
      gfx::begin_frame(g.e().view());
      gfx::draw_sprite_ext(a, 0, 800, 450, 1.1 + i * 0.01, 1.1 + i * 0.01, 0, gfx::c_white, 1);
      gfx::draw_sprite_ext(c, 0, 800, 450, 1.2 + i * 0.01, 1.2 + i * 0.01, 0, gfx::c_white, 0.5);
      gfx::end_frame();
    }
    EXPECT_TRUE(gfx::pixels_ready(a, 0));
    EXPECT_TRUE(gfx::pixels_ready(c, 0));
    if (lent)
      EXPECT_EQ(gfx::memory_use().sources, 0u);
    else
      EXPECT_GE(gfx::memory_use().sources, 2u * 1600 * 900 * 4);
    gfx::sprite_delete(a);
    gfx::sprite_delete(c);
  }
}
