// Pictures decoded ahead on the worker: a fade finds the next room's picture
// ready, each file is decoded once, and a sprite's size is known without
// decoding it.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>
#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/ctr.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/fonts.h"
#include "platform/pixels.h"
#include "platform/preload.h"
#include "platform/texture_memory.h"
#include "scenes/back.h"
#include "scenes/films/films.h"
#include "scenes/level3/travel_effect.h"
#include "tests/harness.h"
#include "ui/level_chooser.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

std::atomic<int> g_decoded{0};

// A stand-in decoder: a 4x4 picture for any name but "missing".
gfx::Decoded fake_decode(const std::string& path) {
  ++g_decoded;
  gfx::Decoded d;
  if (path == "missing") return d;
  d.surf = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_ARGB8888);
  d.opaque = true;
  return d;
}

// A game drawing every frame, as a window does (so it decodes ahead), that
// has stood in the room for some frames.
std::unique_ptr<Game> drawn_every_frame_in(const std::string& room, int frames) {
  Boot b;
  b.draw_every_frame = true;
  auto g = std::make_unique<Game>(b);
  ondtest::rooms::go(*g, room);
  g->frames(frames);
  return g;
}

// Whether a file was asked of the worker (or is already uploaded), and the
// width of its picture when taken here: taking it waits for the worker, so
// a test does not hang on its speed.
bool asked_ahead(const std::string& file, int* width = nullptr) {
  if (gfx::picture_ready(file)) return true;
  gfx::Decoded d;
  if (!gfx::preload::take(gfx::asset_dir() + "/" + file, d)) return false;
  if (width && d.surf) *width = d.surf->w;
  if (width && d.tex) SDL_QueryTexture(d.tex, nullptr, nullptr, width, nullptr);
  gfx::release(d);
  return true;
}

// A frame on grey with what draw draws, as read from its screenshot.
pixels::Image grey_frame(Game& g, const std::string& name, const std::function<void()>& draw) {
  ViewDef v;
  gfx::begin_frame(v);
  gfx::draw_rectangle_colour(0, 0, 1600, 900, gfx::rgb(90, 100, 110), 1, false);
  draw();
  gfx::end_frame();
  const std::string path = g.save_dir() + "/" + name + ".png";
  pixels::Image img;
  EXPECT_TRUE(gfx::screenshot(path));
  EXPECT_TRUE(pixels::load(path, img));
  return img;
}

// The room's own pictures arrive first: decoded and not yet taken, they
// would hold the worker back while no frame runs to take them.
bool room_pictures_arrived(Game& g) {
  return ondtest::wait_done([&] {
    g.frames(1);
    return gfx::preload::idle();
  });
}

}  // namespace

TEST(DecodeWorker, EachFileIsDecodedOnceAndHandedOverOnce) {
  gfx::preload::stop();
  g_decoded = 0;
  gfx::preload::start(fake_decode);
  for (int i = 0; i < 3; ++i) {
    gfx::preload::request("a");
    gfx::preload::request("missing");
  }
  gfx::Decoded d;
  ASSERT_TRUE(gfx::preload::take("a", d));
  ASSERT_NE(d.surf, nullptr);
  EXPECT_EQ(d.surf->w, 4);
  SDL_FreeSurface(d.surf);
  EXPECT_FALSE(gfx::preload::take("a", d)) << "handed over twice";
  ASSERT_TRUE(gfx::preload::take("missing", d)) << "a file that fails is still answered";
  EXPECT_EQ(d.surf, nullptr);
  EXPECT_FALSE(gfx::preload::take("never asked for", d));
  EXPECT_EQ(g_decoded.load(), 2);

  gfx::preload::request("b");
  gfx::preload::forget("b");
  EXPECT_FALSE(gfx::preload::take("b", d)) << "a forgotten request is gone";
  gfx::preload::stop();
  EXPECT_EQ(gfx::preload::held_bytes(), 0u);
}

TEST(DecodeAhead, AFadeMakesTheNextRoomsPictureReadyBeforeItOpens) {
  const auto game = drawn_every_frame_in("rm_ch1_4", 30);
  Game& g = *game;
  const std::string next = "rm_ch1_8";
  const std::string file = back_picture(next, CTR());
  ASSERT_FALSE(file.empty());
  ASSERT_FALSE(gfx::picture_ready(file)) << "the test needs a picture not loaded yet";
  room_travel(g.e().room_number(next));
  g.frames(1);
  ASSERT_NE(g.e().room_name(), next);
  // Asked of the worker (or already uploaded) at the fade's start.
  int width = 1600;
  EXPECT_TRUE(asked_ahead(file, &width)) << file << " was not decoded ahead during the fade";
  EXPECT_EQ(width, 1600);
}

TEST(DecodeAhead, RoomsDrawTheSameWithPicturesDecodedAhead) {
  // The lazy drawing test compares every-frame drawing (which decodes ahead)
  // with drawing on demand room by room; here a fade leads into the room.
  const std::string dir = ondtest::temp_dir("ahead");
  std::string shots[2];
  for (int ahead = 0; ahead < 2; ++ahead) {
    Boot b;
    b.draw_every_frame = ahead == 1;
    Game g(b);
    ondtest::rooms::go(g, "rm_ch1_4");
    g.frames(5);
    room_travel(g.e().room_number("rm_ch1_5"));
    g.frames(40);
    shots[ahead] = dir + (ahead ? "/ahead.png" : "/plain.png");
    ASSERT_TRUE(g.screenshot(shots[ahead]));
  }
  pixels::Image a, c;
  ASSERT_TRUE(pixels::load(shots[0], a) && pixels::load(shots[1], c));
  EXPECT_EQ(a.rgba, c.rgba);
}

TEST(PictureSizes, KnownFromTheFileWithoutDecodingIt) {
  Boot b;
  Game g(b);
  const size_t before = gfx::picture_memory();
  struct Case {
    const char* sprite;
    const char* file;  // its first frame
  };
  for (const Case& c : {Case{"spr_inventoryBack", "inventory/back.png"},
                        Case{"spr_UI_eyeLid", "hud/eye_lid_0.png"},
                        Case{"spr_AskerBox2", "dialog/asker_box2.png"}}) {
    const int spr = gfx::sprite_find(c.sprite);
    ASSERT_GE(spr, 0) << c.sprite;
    const gfx::SpriteInfo info = gfx::sprite_info(spr);
    SDL_Surface* surf = IMG_Load((gfx::asset_dir() + "/" + c.file).c_str());
    ASSERT_NE(surf, nullptr) << c.file;
    EXPECT_EQ(info.width, surf->w) << c.sprite;
    EXPECT_EQ(info.height, surf->h) << c.sprite;
    SDL_FreeSurface(surf);
  }
  EXPECT_EQ(gfx::picture_memory(), before) << "asking a size loaded a picture";
}

TEST(DecodeAhead, APlaneChangeInTheLastLevelDecodesThePlaneItLeadsTo) {
  const auto game = drawn_every_frame_in("rm_ch1_location4", 5);
  Game& g = *game;
  ASSERT_EQ(CTR().current_plane, 1);
  const std::string file = "rooms/Room1_4/render5.png";
  g.e().instance_create(0, 0, -100, "obj_travel_effect", {{"goto_layer", 5}});
  g.frames(1);
  ASSERT_EQ(CTR().current_plane, 1) << "the plane changed before the test looked";
  gfx::Decoded d;
  EXPECT_TRUE(gfx::picture_ready(file) || gfx::preload::take(gfx::asset_dir() + "/" + file, d));
  if (d.surf) SDL_FreeSurface(d.surf);
}

TEST(DecodeAhead, TheLockPicksInstructionIsWrittenWhileItsDoorShows) {
  const auto game = drawn_every_frame_in("rm_ch1_location4", 2);
  Game& g = *game;
  l3_set(CTR(), 16, 1);  // the pick at hand
  CTR().current_plane = 10;
  g.frames(300);  // a line every few frames
  const size_t lines = fonts::cache_stats().entries;
  ASSERT_NE(g.e().instance_create(800, 450, -100, "zamok_controller", {{"level", 3}, {"input_layer", 48}}),
            nullptr);
  g.frames(2);
  EXPECT_EQ(fonts::cache_stats().entries, lines) << "the lock's first frames wrote text";
}

TEST(DecodeAhead, TheDoorPickedOpenDecodesThePassageDuringItsFade) {
  const auto game = drawn_every_frame_in("rm_ch1_location4", 5);
  Game& g = *game;
  CTR().current_plane = 10;
  const std::string file = "rooms/Room1_4/render25.png";
  ASSERT_FALSE(gfx::picture_ready(file)) << "the test needs a picture not loaded yet";
  Instance* lock = g.e().instance_create(800, 450, -100, "zamok_controller",
                                         {{"level", 3}, {"input_layer", 48}});
  ASSERT_NE(lock, nullptr);
  lock->set_field("otmych_a", 0);
  lock->set_field("win", 1);
  ASSERT_TRUE(g.run_until([&] { return g.e().exists<obj_travel_effect>(); }, 10));
  ASSERT_EQ(CTR().current_plane, 10) << "the plane changed before the test looked";
  EXPECT_TRUE(asked_ahead(file)) << file << " was not decoded ahead during the fade";
}

TEST(DecodeAhead, AFadeIntoTheLastLevelDecodesThePlaneItOpensOn) {
  // The plane kept from the last visit, in the picture its flags choose.
  struct Case { int plane; double power; const char* file; };
  for (const Case& c : {Case{7, 0, "rooms/Room1_4/render7.png"},
                        Case{3, 1, "rooms/Room1_4/render3_2.png"}}) {
    const auto game = drawn_every_frame_in("rm_ch1_4", 5);
    Game& g = *game;
    CTR().current_plane = c.plane;
    l3_set(CTR(), 0, c.power);
    ASSERT_FALSE(gfx::picture_ready(c.file)) << "the test needs a picture not loaded yet";
    room_travel(g.e().room_number("rm_ch1_location4"));
    g.frames(1);
    ASSERT_NE(g.e().room_name(), "rm_ch1_location4");
    EXPECT_TRUE(asked_ahead(c.file)) << c.file << " was not decoded ahead during the fade";
  }
}

TEST(DecodeAhead, AScreenOpenedOnAPlaneIsDecodedWhileItsPlaneShows) {
  // The dial, the ring lock, the lock pick and the drawer's page: nothing
  // draws their pictures until a tap opens them, so only the spot that
  // opens them asks.
  struct Case {
    const char* what;
    int plane;
    int flag;  // a level-3 flag set first, or -1
    double value;
    std::vector<const char*> sprites;
  };
  const Case cases[] = {
      {"the safe's dial", 15, -1, 0, {"spr_center", "spr_code"}},
      {"the chest's rings", 28, -1, 0, {"spr_codeSqr", "spr_lock", "spr_stipe", "spr_hand"}},
      {"the door's lock, the pick at hand", 10, 16, 1,
       {"spr_lock_down", "spr_lock_up", "spr_lock_pin", "spr_lock_pick"}},
      {"the page in the drawer just unlocked", 14, 10, 1, {"spr_note3"}},
  };
  for (const Case& c : cases) {
    const auto game = drawn_every_frame_in("rm_ch1_location4", 2);
    Game& g = *game;
    std::vector<int> sprites;
    for (const char* n : c.sprites) {
      sprites.push_back(gfx::sprite_find(n));
      ASSERT_GE(sprites.back(), 0) << n;
      ASSERT_FALSE(gfx::sprite_ready(sprites.back())) << n << ": the test needs it not decoded yet";
    }
    if (c.flag >= 0) l3_set(CTR(), c.flag, c.value);
    CTR().current_plane = c.plane;
    auto all_ready = [&] {
      for (int spr : sprites)
        if (!gfx::sprite_ready(spr)) return false;
      return true;
    };
    EXPECT_TRUE(g.run_until(all_ready, 600)) << c.what;
  }
}

TEST(DecodeAhead, AFilmStartedWaitsForItsStillInsteadOfDecodingIt) {
  const auto game = drawn_every_frame_in("rm_ch1_13", 5);
  Game& g = *game;
  // The room places its film; one made here stands in where it does not.
  if (!g.e().instance_find("obj_fullAnimation2")) g.e().instance_create(800, 450, -1, "obj_fullAnimation2");
  g.frames(1);
  auto* film = dynamic_cast<FullAnimation*>(g.e().instance_find("obj_fullAnimation2"));
  ASSERT_NE(film, nullptr);
  ASSERT_FALSE(film->animation_index.empty());
  const int first = film->animation_index[0];
  ASSERT_FALSE(gfx::sprite_ready(first)) << "the test needs a still not decoded yet";
  const size_t before = gfx::picture_memory();
  film->action = 1;
  g.frames(1);
  EXPECT_FALSE(gfx::sprite_ready(first) && gfx::picture_memory() > before)
      << "the still was decoded on the frame the film started";
  EXPECT_EQ(film->index, 0) << "the film ran on without its still";
  // It plays on once its still is there, and leaves its flag at the end.
  ASSERT_TRUE(g.run_until([&] { return film->index > 0; }, 30));
  EXPECT_TRUE(g.run_until([&] { return CTR().condition[0][8] == 1; }, 200));
}

TEST(DecodeAhead, ASkippedIntroWaitsForItsStillsInsteadOfDecodingThem) {
  const auto game = drawn_every_frame_in("rm_ch1_0", 30);
  Game& g = *game;
  auto* intro = dynamic_cast<IntroBase*>(g.e().instance_find("obj_room1_0_0"));
  ASSERT_NE(intro, nullptr);
  ASSERT_GE(intro->location_image.size(), 3u);
  std::vector<size_t> waiting;
  for (size_t i = 1; i < intro->location_image.size(); ++i)
    if (!gfx::sprite_ready(intro->location_image[i])) waiting.push_back(i);
  ASSERT_FALSE(waiting.empty()) << "the test needs stills not decoded yet";
  // Skipped, every still left begins at once; the intro is kept from
  // leaving, so the stills have all the frames they may wait.
  intro->f = 1;
  skip_cutscenes();
  g.frames(1);
  for (size_t i : waiting)
    EXPECT_EQ(intro->alpha[i], 0) << "still " << i << " began before its picture was decoded";
  // Each fades in once its picture is there.
  EXPECT_TRUE(g.run_until(
      [&] {
        for (size_t i : waiting)
          if (intro->alpha[i] == 0) return false;
        return true;
      },
      gfx::kReadyWaitFrames + 5));
}

TEST(TextureMemory, APictureTakesTheMemoryMadeForItAndNothingElseDoes) {
  // The block made on the worker must fit what SDL asks for a surface of
  // that size, or every upload touches fresh pages again.
  gfx::texture_memory::install();
  struct Case {
    const char* what;
    int w, h;          // the surface SDL makes
    int made_w, made_h;  // the picture the block was made for
    bool other_thread;   // offered on another thread than the one allocating
    bool taken;
  };
  for (const Case& c : {Case{"full screen", 1600, 900, 1600, 900, false, true},
                        Case{"an odd size", 333, 517, 333, 517, false, true},
                        Case{"smaller than made for", 800, 450, 1600, 900, false, false},
                        Case{"larger than made for", 1600, 901, 1600, 900, false, false},
                        Case{"offered elsewhere", 1600, 900, 1600, 900, true, false}}) {
    const size_t bytes = static_cast<size_t>(c.made_w) * 4 * c.made_h;
    void* block = gfx::texture_memory::make(bytes);
    ASSERT_NE(block, nullptr) << c.what;
    bool taken_elsewhere = true;
    std::thread offerer;
    if (c.other_thread) {
      offerer = std::thread([&] {
        gfx::texture_memory::offer(block, bytes);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        taken_elsewhere = gfx::texture_memory::withdraw();
      });
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } else {
      gfx::texture_memory::offer(block, bytes);
    }
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, c.w, c.h, 32, SDL_PIXELFORMAT_ARGB8888);
    ASSERT_NE(s, nullptr) << c.what;
    const auto* px = static_cast<const unsigned char*>(s->pixels);
    const auto* b = static_cast<const unsigned char*>(block);
    const bool in_block = px >= b && px < b + 4096;
    if (c.other_thread) {
      offerer.join();
      EXPECT_FALSE(taken_elsewhere) << c.what;
    } else {
      EXPECT_EQ(gfx::texture_memory::withdraw(), c.taken) << c.what;
    }
    EXPECT_EQ(in_block, c.taken) << c.what;
    // The surface is usable and cleared, wherever its pixels came from.
    EXPECT_EQ(px[0] | px[static_cast<size_t>(s->pitch) * c.h - 1], 0) << c.what;
    std::memset(s->pixels, 7, static_cast<size_t>(s->pitch) * c.h);
    SDL_FreeSurface(s);
  }
}

TEST(TextureMemory, APictureDecodedAheadIsDecodedIntoItsTextureHoldingOnePicture) {
  // Decoded straight into the texture made for it, a picture waiting for
  // its upload holds one picture's memory, not a decoded copy beside its
  // texture's; it draws as one loaded on the spot (the test below).
  auto g = drawn_every_frame_in("rm_ch1_1", 2);
  const std::string file = "rooms/Room2/render_3.png";
  int w = 0, h = 0;
  {
    SDL_Surface* probe = IMG_Load((gfx::asset_dir() + "/" + file).c_str());
    ASSERT_NE(probe, nullptr);
    w = probe->w;
    h = probe->h;
    SDL_FreeSurface(probe);
  }
  ASSERT_FALSE(gfx::picture_ready(file)) << "the test needs a picture not loaded yet";
  // Once what the start asked ahead is decoded and uploaded.
  for (int quiet = 0, i = 0; quiet < 20 && i < 600; ++i) {
    g->frames(1);
    quiet = gfx::preload::idle() ? quiet + 1 : 0;
  }
  ASSERT_TRUE(gfx::preload::idle());
  const size_t picture = static_cast<size_t>(w) * h * 4;
  const size_t mapped = mallinfo2().hblkhd;
  gfx::decode_ahead_file(file);
  ASSERT_TRUE(ondtest::wait_done([&] { return gfx::picture_ready(file); })) << "never decoded";
  const size_t grown = mallinfo2().hblkhd - mapped;
  EXPECT_GE(grown, picture);
  EXPECT_LT(grown, picture * 3 / 2) << "a decoded copy waits beside the texture";
}

TEST(TextureMemory, PicturesDecodedAheadDrawAsPicturesLoadedOnTheSpot) {
  // Made ahead with memory for their textures, uploaded, drawn and freed by
  // the budget over and over: the same pixels as a picture loaded when drawn.
  // The valves' manifold, clear around its pipes, is drawn in the runs of it
  // found where it was decoded.
  auto g = drawn_every_frame_in("rm_ch1_1", 2);
  for (const std::string file : {"rooms/Room1/render_0.png", "puzzles/valves_pipes.png"}) {
    SCOPED_TRACE(file);
    const int lazy = gfx::sprite_add(file, 1, 0, 0);
    ASSERT_GE(lazy, 0);
    auto shot = [&](int spr) {
      ViewDef v;
      gfx::begin_frame(v);
      gfx::draw_sprite(spr, 0, 0, 0);
      gfx::end_frame();
      const std::string path = g->save_dir() + "/tm.png";  // its own, as suites run side by side
      pixels::Image img;
      EXPECT_TRUE(gfx::screenshot(path));
      EXPECT_TRUE(pixels::load(path, img));
      return img;
    };
    const pixels::Image want = shot(lazy);
    gfx::sprite_delete(lazy);
    for (int round = 0; round < 3; ++round) {
      gfx::decode_ahead_file(file);
      // A loaded machine may take long to decode; a picture not ready yet would
      // be skipped for a frame, which is not what this compares.
      for (int i = 0; i < 5000 && !gfx::picture_ready(file); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
      ASSERT_TRUE(gfx::picture_ready(file)) << "round " << round;
      const int ahead = gfx::sprite_add(file, 1, 0, 0);
      const pixels::Image got = shot(ahead);
      ASSERT_EQ(got.rgba.size(), want.rgba.size());
      EXPECT_TRUE(got.rgba == want.rgba) << "round " << round;
      gfx::sprite_delete(ahead);
      g->frames(30);
    }
  }
}

TEST(TextureMemory, ALargePictureDecodedAheadDrawsInRunsFoundWhereItWasDecoded) {
  // The valves' manifold, clear around its pipes, is copied where it is
  // opaque and left out where it is clear by runs found on the worker: the
  // pixels SDL's blend of the whole gives.
  auto g = drawn_every_frame_in("rm_ch1_1", 2);
  ASSERT_TRUE(room_pictures_arrived(*g)) << "the room's pictures never arrived";
  const int spr = gfx::sprite_find("spr_valves_pipes");
  ASSERT_GE(spr, 0);
  ASSERT_FALSE(gfx::sprite_ready(spr)) << "the test needs a picture not loaded yet";
  gfx::sprite_prepare(spr);
  ASSERT_TRUE(ondtest::wait_done([&] { return gfx::sprite_ready(spr); })) << "never decoded";
  auto shot = [&](const char* name) {
    return grey_frame(*g, name, [&] {
      // Not laid with the frame's first copies, which go whole.
      gfx::draw_rectangle_colour(10, 10, 40, 40, gfx::rgb(200, 30, 30), 0.5, false);
      gfx::draw_sprite(spr, 0, 800, 470);
    });
  };
  const pixels::Image runs = shot("runs");
  gfx::set_own_drawing(false);
  const pixels::Image plain = shot("plain");
  gfx::set_own_drawing(true);
  ASSERT_EQ(runs.rgba.size(), plain.rgba.size());
  EXPECT_TRUE(runs.rgba == plain.rgba);
}

TEST(TextureMemory, AStillDecodedAheadIsScaledWhereItsDoorIsFoundOnTheWorker) {
  // A film's still of one door, clear around it, first drawn scaled (its
  // room easing out of a zoom): the box its door lies in was found where it
  // was decoded, and only there is it scaled, as SDL scales the whole.
  auto g = drawn_every_frame_in("rm_ch1_1", 2);
  ASSERT_TRUE(room_pictures_arrived(*g)) << "the room's pictures never arrived";
  const std::string file = "films/Room2/anim_2.png";
  ASSERT_FALSE(gfx::picture_ready(file)) << "the test needs a picture not loaded yet";
  gfx::decode_ahead_file(file);
  ASSERT_TRUE(ondtest::wait_done([&] { return gfx::picture_ready(file); })) << "never decoded";
  g->frames(2);  // uploaded
  const int spr = gfx::sprite_add(file, 1, 800, 450);
  ASSERT_GE(spr, 0);
  auto shot = [&](const char* name, double k) {
    return grey_frame(*g, name, [&] { gfx::draw_sprite_ext(spr, 0, 800, 450, k, k, 0, gfx::c_white, 1); });
  };
  for (double k : {1.0443, 1.12}) {
    const pixels::Image here = shot("here", k);
    gfx::set_own_drawing(false);
    const pixels::Image sdl = shot("sdl", k);
    gfx::set_own_drawing(true);
    ASSERT_EQ(here.rgba.size(), sdl.rgba.size());
    int worst = 0;
    for (size_t i = 0; i < here.rgba.size(); ++i)
      if (i % 4 != 3) worst = std::max(worst, std::abs(int(here.rgba[i]) - int(sdl.rgba[i])));
    EXPECT_LE(worst, 2) << k;
  }
  gfx::sprite_delete(spr);
}

TEST(DecodeAhead, TheLevelDescriptionWaitsForItsPanelInsteadOfDecodingIt) {
  const auto game = drawn_every_frame_in("rm_LevelChooser", 5);
  Game& g = *game;
  const int panel = gfx::sprite_find("spr_LevelDescPanel");
  ASSERT_GE(panel, 0);
  ASSERT_FALSE(gfx::sprite_ready(panel)) << "the test needs the panel not decoded yet";
  CTR().currentLevel = 0;
  auto* d = dynamic_cast<obj_LevelDescription*>(g.e().instance_create(800, 550, -50, "obj_LevelDescription"));
  ASSERT_NE(d, nullptr);
  g.frames(1);
  EXPECT_EQ(d->alpha, 0) << "the description faded in before its panel was decoded";
  // It fades in once the panel is there.
  EXPECT_TRUE(g.run_until([&] { return d->alpha > 0; }, gfx::kReadyWaitFrames + 5));
  EXPECT_TRUE(gfx::sprite_ready(panel));
}

TEST(DecodeAhead, AFadeToARoomDecodesTheEndOfAFilmPlayedThere) {
  // The door's film in the code pad's room: played, the room opens on its
  // last still; not played, that still is not asked for.
  const std::string room = "rm_ch1_10", last = "films/Room2/anim_4.png";
  for (double played : {1.0, 0.0}) {
    SCOPED_TRACE(played);
    const auto game = drawn_every_frame_in("rm_ch1_4", 5);
    Game& g = *game;
    CTR().condition[0][5] = played;
    ASSERT_FALSE(gfx::picture_ready(last)) << "the test needs the still not loaded yet";
    room_travel(g.e().room_number(room));
    g.frames(1);
    ASSERT_NE(g.e().room_name(), room);
    EXPECT_EQ(asked_ahead(last), played == 1.0) << last;
  }
}

TEST(DecodeAhead, AFadeToARoomDecodesThePictureItsStoryFlagNowShows) {
  // The wrists free of their bands were never drawn on the front view's
  // last visit: the fade to it asks for them once the bands are cut.
  struct Case {
    double bands_cut;
    bool asked;
  };
  for (const Case c : {Case{0, false}, Case{1, false}, Case{2, true}}) {
    const auto game = drawn_every_frame_in("rm_ch1_3", 5);
    Game& g = *game;
    CTR().condition[0][0] = c.bands_cut;
    room_travel(g.e().room_number("rm_ch1_1"));
    g.frames(1);
    ASSERT_NE(g.e().room_name(), "rm_ch1_1");
    EXPECT_EQ(asked_ahead("level0_a/hands_free.png"), c.asked) << c.bands_cut;
  }
}

TEST(DecodeAhead, TheSplashAsksForTheMenusPicturesBeforeItsFirstFrame) {
  // The game's start goes to the splash before any frame: the menu it leads
  // to is decoded from then on, so neither its opening nor the prompt over
  // it decodes anything.
  Boot b;
  b.draw_every_frame = true;
  Game g(b);
  ASSERT_EQ(g.e().room_name(), "startroom");
  for (const char* file : {"menu/logo.png", "menu/button.png", "privacy/box.png"})
    EXPECT_TRUE(asked_ahead(file)) << file << " was not asked for at the start";
}

TEST(DecodeAhead, TheMenusPicturesDecodedDuringTheSplashStayUntilTheMenuShows) {
  // Decoded while the splash shows and not drawn yet, they are kept over
  // the picture budget as long as pictures made ready for a fade are.
  Boot b;
  b.draw_every_frame = true;
  Game g(b);
  const int logo = gfx::sprite_find("spr_logoGame"), panel = gfx::sprite_find("spr_PP_back");
  // The door too: with it they pass the budget.
  auto all_in = [&] {
    return gfx::sprite_ready(logo) && gfx::sprite_ready(panel) && gfx::picture_ready("menu/menu_back.png");
  };
  for (int n = 0; n < 1000 && !all_in(); ++n) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(all_in()) << "not decoded in time";
  g.frames(10);  // uploaded
  // Longer than a picture not drawn lately is kept, with other pictures
  // drawn meanwhile passing the budget.
  std::vector<int> others;
  for (const char* f : {"rooms/Room1/render_0.png", "rooms/Room1_2/render_0.png", "rooms/Room2/render_0.png",
                        "rooms/Room3/render_0.png", "rooms/Room4/render_0.png"})
    others.push_back(gfx::sprite_add(f, 1, 0, 0));
  for (int f = 0; f < 15; ++f) {
    g.frames(1);
    gfx::begin_frame(g.e().view());
    for (int spr : others) gfx::draw_sprite(spr, 0, 0, 0);
    gfx::end_frame();
  }
  ASSERT_GT(gfx::picture_memory(), 24u << 20) << "the budget was not passed";
  ASSERT_EQ(g.room(), "rm_logoShow");
  EXPECT_TRUE(gfx::sprite_ready(logo));
  EXPECT_TRUE(gfx::sprite_ready(panel));
}
