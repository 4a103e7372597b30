// What the game holds stays bounded: decoded sounds above their budget go
// when not playing and come back when played, a film's stills are not all
// asked for again when its room comes back, pictures that were not showing
// are freed when their room ends, and full-screen working pictures go once
// their room is left.
#include <SDL.h>
#include <SDL_image.h>
#include <malloc.h>
#include <unistd.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/draw.h"
#include "platform/pixels.h"
#include "platform/png_file.h"
#include "platform/preload.h"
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

TEST(SoundMemory, ADecodedSoundHoldsOnlyItsSamples) {
  Boot b;
  Game g(b);
  int snd = -1;
  for (const char* name : {"snd_menu_boom", "snd_lock_open"})
    if (int n = audio::sound_find(name); n >= 0 && !audio::sound_decoded(n)) {
      snd = n;
      break;
    }
  ASSERT_GE(snd, 0) << "every sound tried was decoded at start";
  auto in_use = [] {
    const struct mallinfo2 mi = mallinfo2();
    return mi.uordblks + mi.hblkhd;
  };
  auto settle = [&] {  // large blocks are given back on a thread of their own
    g.frames(2);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  };
  settle();
  const size_t before = in_use(), counted = audio::memory_bytes();
  audio::play(snd, 1, false);
  if (!audio::sound_decoded(snd)) GTEST_SKIP() << "no mixer here: sounds are never decoded";
  audio::stop(snd);
  settle();
  const size_t samples = audio::memory_bytes() - counted, grew = in_use() - before;
  EXPECT_GT(samples, 100000u);
  EXPECT_LE(grew, samples + samples / 4) << "a sound of " << samples << " bytes holds " << grew;
}

TEST(SoundFiles, ASoundThatIsThereButDoesNotLoadSaysWhyNotThatItIsMissing) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("ondrel_sounds_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "broken.wav") << "RIFF, but not a sound";
  nlohmann::json table = {{"sounds",
                           {{{"name", "snd_broken"}, {"file", "broken.wav"}, {"number", 1}},
                            {{"name", "snd_absent"}, {"file", "absent.wav"}, {"number", 2}}}}};
  std::ofstream(dir / "sounds.json") << table.dump();
  ASSERT_TRUE(audio::init(true));
  ASSERT_TRUE(audio::load_sound_table((dir / "sounds.json").string(), dir.string()));
  testing::internal::CaptureStderr();
  audio::play(1, 1, false);
  audio::play(2, 1, false);
  const std::string said = testing::internal::GetCapturedStderr();
  audio::shutdown();
  fs::remove_all(dir);
  if (said.empty()) GTEST_SKIP() << "no mixer here: sounds are never decoded";
  EXPECT_NE(said.find("sound not loaded: " + (dir / "broken.wav").string() + ": "), std::string::npos) << said;
  EXPECT_EQ(said.find("missing: " + (dir / "broken.wav").string()), std::string::npos) << said;
  EXPECT_NE(said.find("sound missing: " + (dir / "absent.wav").string()), std::string::npos) << said;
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
  struct Case {
    const char* file;
    int frames_after;  // drawn, then this many frames before it is deleted
    bool kept;
  };
  for (const Case& c : {Case{"rooms/Room1/render_0.png", 1, true},
                        Case{"rooms/Room1_2/render_0.png", 120, false}}) {
    SCOPED_TRACE(c.file);
    // Each in a game of its own, in a room holding little, once what is
    // decoded ahead at the start (the overlays every room may open) is in:
    // more would take the budget, which frees a picture not drawn lately
    // before its sprite goes.
    Boot b;
    b.draw_every_frame = true;
    b.start_room = "rm_GlavaChooser";
    Game g(b);
    g.frames(60);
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
    ASSERT_TRUE(gfx::sprite_ready(spr, 0)) << "the picture was not loaded, or freed before its sprite went";
    ASSERT_GT(before, none);
    gfx::sprite_delete(spr);
    EXPECT_EQ(gfx::picture_ready(c.file), c.kept);
    EXPECT_EQ(gfx::picture_memory() < before, !c.kept);
  }
}

TEST(PictureMemory, APictureItsRoomLeftGoesOverTheBudgetAsOneMadeReadyAheadStays) {
  // Over the budget, a picture kept after its room ended goes as any
  // picture not drawn lately does, while one decoded ahead for a room about
  // to open stays through the fade.
  Boot b;
  b.draw_every_frame = true;
  b.start_room = "rm_GlavaChooser";
  Game g(b);
  g.frames(60);
  // What the room decodes ahead has all arrived, however loaded the machine:
  // none of it lands while the budget is measured.
  ASSERT_TRUE(ondtest::wait_done([&] {
    g.frames(1);
    return gfx::preload::idle();
  })) << "the room's pictures never arrived";
  std::vector<int> shown;  // drawn every frame: over the budget with the two below
  for (const char* f : {"rooms/Room2/render_0.png", "rooms/Room2/render_1.png", "rooms/Room2/render_2.png"})
    shown.push_back(gfx::sprite_add(f, 1, 0, 0));
  auto frame = [&](int also = -1) {
    gfx::begin_frame(g.e().view());
    for (int spr : shown) gfx::draw_sprite(spr, 0, 0, 0);
    if (also >= 0) gfx::draw_sprite(also, 0, 0, 0);
    gfx::end_frame();
  };
  const std::string ahead = "rooms/Room2/render_3.png", left = "rooms/Room1/render_0.png";
  gfx::decode_ahead_file(ahead);
  ASSERT_TRUE(ondtest::wait_done([&] {
    frame();
    return gfx::picture_ready(ahead);
  })) << "not decoded ahead";
  const int spr = gfx::sprite_add(left, 1, 0, 0);
  frame(spr);
  gfx::sprite_delete(spr);
  ASSERT_TRUE(gfx::picture_ready(left)) << "a picture showing as its room ended was not kept";
  const size_t with_both = gfx::picture_memory();
  ASSERT_GT(with_both, 24u << 20) << "the test needs the budget passed";
  for (int i = 0; i < 20; ++i) frame();
  EXPECT_FALSE(gfx::picture_ready(left)) << "the room's picture was kept over the budget";
  EXPECT_LE(gfx::picture_memory() + 1600 * 900 * 4, with_both);
  EXPECT_TRUE(gfx::picture_ready(ahead)) << "the picture made ready ahead went before its fade ended";
  for (int s : shown) gfx::sprite_delete(s);
}

TEST(PictureMemory, AnAnimationAtRestKeepsOnlyTheFramesItShows) {
  // Over the budget, the frames of a drawer opened once and drawn open go
  // while the drawer is still drawn, and come back as they were; a loop
  // keeps all of its frames.
  Boot b;
  b.load_rooms = false;
  Game g(b);
  const std::string dir = ondtest::temp_dir("frames");
  std::vector<int> shown;  // drawn every frame: over the budget with the animations
  for (const char* f : {"rooms/Room2/render_0.png", "rooms/Room2/render_1.png", "rooms/Room2/render_2.png",
                        "rooms/Room2/render_3.png"})
    shown.push_back(gfx::sprite_add(f, 1, 0, 0));
  const int closet = gfx::sprite_find("spr_room1_render2_p1"), seyf = gfx::sprite_find("spr_loc4_seyf_anim1");
  ASSERT_GE(closet, 0);
  ASSERT_GE(seyf, 0);
  auto frame = [&](int closet_at, int seyf_at, const std::string& shot = "") {
    ViewDef v;
    gfx::begin_frame(v);
    for (int spr : shown) gfx::draw_sprite(spr, 0, 0, 0);
    gfx::draw_sprite(closet, closet_at, 400, 400);
    gfx::draw_sprite(seyf, seyf_at, 1100, 400);
    gfx::end_frame();
    pixels::Image img;
    if (!shot.empty()) EXPECT_TRUE(gfx::screenshot(dir + "/" + shot) && pixels::load(dir + "/" + shot, img));
    return img;
  };
  const pixels::Image first = frame(3, 0, "first.png");
  for (int f = 4; f < 8; ++f) frame(f, 0);
  ASSERT_GT(gfx::picture_memory(), 24u << 20) << "the test needs the budget passed";
  for (int i = 0; i < 200; ++i) frame(7, i / 3);  // the closet stands open, the safe loops
  for (int f = 2; f < 7; ++f) EXPECT_FALSE(gfx::sprite_ready(closet, f)) << "frame " << f << " kept";
  EXPECT_TRUE(gfx::sprite_ready(closet, 7)) << "the frame shown went";
  for (int f = 0; f < 8; ++f) EXPECT_TRUE(gfx::sprite_ready(seyf, f)) << "the loop lost frame " << f;
  const pixels::Image again = frame(3, 0, "again.png");
  ASSERT_EQ(first.rgba.size(), again.rgba.size());
  EXPECT_TRUE(first.rgba == again.rgba) << "a frame loaded again draws otherwise";
  for (int s : shown) gfx::sprite_delete(s);
}

TEST(PictureMemory, WorkingPicturesGoOnceNotDrawn) {
  // Each is held while its room draws it, and given back a few seconds
  // after: the low-resolution layer, the band of the frame's rows read back
  // under a veiled panel, the buffers and copies of a large picture turned
  // here.
  struct Case {
    const char* what;
    std::function<void(int layer, int picture)> draw;
    size_t gfx::MemoryUse::*kind;
  };
  const Case cases[] = {
      {"low-resolution layer",
       [](int, int) {
         ASSERT_TRUE(gfx::lowres_begin(8));
         gfx::draw_rectangle_colour(0, 0, 400, 400, gfx::c_white, 0.02, false);
         gfx::lowres_end();
       },
       &gfx::MemoryUse::working},
      {"frame under a veiled panel",
       [](int layer, int) {
         gfx::begin_gui();
         ASSERT_TRUE(gfx::draw_kept_veiled(layer, 300, 200, 1, 0, 0, 1600, 900, gfx::c_black, 0.5));
       },
       &gfx::MemoryUse::working},
      {"large picture turned",
       [](int, int picture) {
         for (double angle : {3.0, 4.0, 5.0})
           gfx::draw_sprite_ext(picture, 0, 800, 450, 1, 1, angle, gfx::c_white, 1);
       },
       &gfx::MemoryUse::transformed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Boot b;
    b.draw_every_frame = true;
    Game g(b);
    const int layer = gfx::kept_create(300, 200);
    ASSERT_GE(layer, 0);
    ASSERT_TRUE(gfx::kept_begin(layer, 0, 0));
    gfx::draw_rectangle_colour(0, 0, 300, 200, gfx::rgb(200, 40, 40), 1, false);
    gfx::kept_end();
    const int picture = gfx::sprite_add("rooms/Room1/render_0.png", 1, 800, 450);
    auto frame = [&](bool draw) {
      gfx::begin_frame(g.e().view());
      if (draw) c.draw(layer, picture);
      gfx::end_frame();
    };
    frame(false);
    const size_t none = gfx::memory_use().*c.kind;
    frame(true);
    EXPECT_GT(gfx::memory_use().*c.kind, none);
    for (int i = 0; i < 400; ++i) frame(false);
    EXPECT_EQ(gfx::memory_use().*c.kind, none);
    gfx::sprite_delete(picture);
    gfx::kept_free(layer);
  }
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

TEST(PictureMemory, PicturesReadStraightIntoTheDrawingFormatAreThePicturesDecodedAndConverted) {
  // The game's own kinds of file are read into a picture of the drawing
  // format at once, with no second one converted from the file's layout;
  // every other kind is left to the general decoder.
  Boot b;
  b.load_rooms = false;
  Game g(b);
  const std::string dir = ondtest::temp_dir("png");
  // A palette picture (written by SDL as such) and a file that is no PNG.
  SDL_Surface* pal = SDL_CreateRGBSurfaceWithFormat(0, 40, 30, 8, SDL_PIXELFORMAT_INDEX8);
  ASSERT_TRUE(pal);
  SDL_Color colours[2] = {{10, 200, 30, 255}, {250, 40, 90, 255}};
  SDL_SetPaletteColors(pal->format->palette, colours, 0, 2);
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) static_cast<Uint8*>(pal->pixels)[y * pal->pitch + x] = (x + y) % 2;
  ASSERT_EQ(IMG_SavePNG(pal, (dir + "/palette.png").c_str()), 0);
  SDL_FreeSurface(pal);
  std::ofstream(dir + "/broken.png") << "\x89PNG\r\n\x1a\n not a picture";
  const std::string assets = gfx::asset_dir();
  struct Case {
    std::string file;
    bool taken;   // read straight in
    bool alpha;   // the file has an alpha channel
    bool opaque;  // alpha 255 everywhere
    bool readable = true;
  };
  for (const Case& c : {Case{assets + "/rooms/Room1/render_0.png", true, false, true},
                        Case{assets + "/films/Room2/anim_4.png", true, true, false},  // mostly clear
                        Case{assets + "/hud/settings.png", true, true, false},
                        Case{dir + "/palette.png", false, false, true},
                        Case{dir + "/broken.png", false, false, false, false}}) {
    SCOPED_TRACE(c.file);
    bool alpha = !c.alpha;
    SDL_Surface* straight = png::read_argb(c.file, alpha);
    const gfx::Decoded general = gfx::decode_picture(IMG_Load(c.file.c_str()));
    EXPECT_EQ(straight != nullptr, c.taken);
    EXPECT_EQ(general.surf != nullptr, c.readable);
    if (!c.taken || !straight || !general.surf) {
      if (general.surf) SDL_FreeSurface(general.surf);
      if (straight) SDL_FreeSurface(straight);
      continue;
    }
    EXPECT_EQ(alpha, c.alpha);
    EXPECT_EQ(general.opaque, c.opaque);
    EXPECT_EQ(straight->format->format, static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888));
    ASSERT_EQ(straight->w, general.surf->w);
    ASSERT_EQ(straight->h, general.surf->h);
    size_t differ = 0;
    for (int y = 0; y < straight->h; ++y)
      differ += std::memcmp(static_cast<const Uint8*>(straight->pixels) + y * straight->pitch,
                            static_cast<const Uint8*>(general.surf->pixels) + y * general.surf->pitch,
                            static_cast<size_t>(straight->w) * 4) != 0;
    EXPECT_EQ(differ, 0u) << "rows that differ";
    SDL_FreeSurface(straight);
    SDL_FreeSurface(general.surf);
  }
  std::filesystem::remove_all(dir);
}
