// Films, level intros, the skip button, scene animations and the film guard,
// driven headless through the real rooms: each plays for its frame count and
// then does what it is for; the guard is read back from the settings file.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <functional>
#include <string>

#include "core/ctr.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/ini.h"
#include "platform/pixels.h"
#include "platform/sound.h"
#include "scenes/back.h"
#include "scenes/films/films.h"
#include "tests/harness.h"
#include "tests/look.h"
#include "ui/level_chooser.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;
using ondtest::rooms::go;

namespace {

Boot quiet() {
  Boot b;
  b.draw = false;
  return b;
}

bool fading() { return engine().instance_exists("obj_smoothTravel"); }

video_obj* film_of(Game& g, Film f) {
  video_obj* found = nullptr;
  g.e().with<video_obj>([&](video_obj& v) {
    if (v.film == static_cast<int>(f)) found = &v;
  });
  return found;
}

// Frames until pred holds, counting the frame in which it first holds; -1 if
// it does not within max.
int frames_until(Game& g, const std::function<bool()>& pred, int max) {
  for (int n = 1; n <= max; ++n) {
    g.frames(1);
    if (pred()) return n;
  }
  return -1;
}

int saved_guard(Game& g) {
  ini::ini_open("settings_save.ini");
  int v = static_cast<int>(ini::ini_read_real("special", "r3_videoError", -1));
  ini::ini_close();
  return v;
}

// Enters level 3's room on a given plane with the two film flags.
void enter_level3(Game& g, int plane, int seen, int door) {
  ctr& c = CTR();
  c.condition[4][27] = seen;
  c.condition[4][28] = door;
  c.current_plane = plane;
  go(g, "rm_ch1_location4");
  c.current_plane = plane;
}

// The largest difference of a colour channel between the frame the game
// drew and the intro's stills drawn plainly, each in turn, between what
// `under` and `over` draw.
int intro_against_plain(Game& g, const obj_room1_0_0& intro, const std::string& dir,
                        const std::function<void()>& under, const std::function<void()>& over) {
  if (!g.screenshot(dir + "/intro.png")) return 256;
  gfx::begin_frame(g.e().view());
  under();
  for (size_t i = 0; i < intro.location_image.size(); ++i)
    if (i == 0 || intro.alpha[i] > 0)
      gfx::draw_sprite_ext(intro.location_image[i], 0, intro.x, intro.y, intro.scale[i],
                           intro.scale[i], 0, gfx::c_white, i == 0 ? 1 : intro.alpha[i]);
  over();
  gfx::end_frame();
  pixels::Image a, b;
  if (!gfx::screenshot(dir + "/plain.png") || !pixels::load(dir + "/intro.png", a) ||
      !pixels::load(dir + "/plain.png", b) || a.rgba.size() != b.rgba.size())
    return 256;
  int worst = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i)
    if (i % 4 != 3) worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
  return worst;
}

}  // namespace

// ---------------------------------------------------------------- films

TEST(Films, EachFilmPlaysItsFrameCountThenDoesItsEnd) {
  struct Case {
    const char* what;
    Film film;
    int frames;               // from the first frame the film runs
    const char* ends_in;      // room it travels to, "" for none
  } cases[] = {
      {"level-2 flood", Film::level2, 606, "rm_ch3_10"},
      {"level-3 sighting", Film::plane26, 785, ""},
      {"level-3 ending", Film::plane27, 944, "rm_roomInformation2"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Game g(quiet());
    ctr& c = CTR();
    video_obj* v = nullptr;
    if (k.film == Film::level2) {
      go(g, "rm_ch3_9");
      v = film_of(g, k.film);
      ASSERT_NE(v, nullptr);
      EXPECT_EQ(v->drawing, 1) << "drawn from the first frame";
      int n = frames_until(g, [&] { return v->ad == 1; }, 700);
      EXPECT_EQ(n, k.frames);
      EXPECT_EQ(v->drawing, 0);
      EXPECT_TRUE(v->imOrig.empty()) << "pictures freed at the end";
      EXPECT_EQ(v->img[v->img_index - 1], 3) << "the fourth still was the last one shown";
    } else if (k.film == Film::plane26) {
      enter_level3(g, 26, 0, 0);
      v = film_of(g, k.film);
      ASSERT_NE(v, nullptr);
      int wait = frames_until(g, [&] { return v->drawing == 1; }, 200);
      EXPECT_EQ(wait, 121) << "starts 120 frames after arrival";
      int n = frames_until(g, [&] { return c.condition[4][27] == 1; }, 900);
      EXPECT_EQ(n, k.frames);
      EXPECT_EQ(film_of(g, Film::plane26), nullptr) << "the sighting removes itself";
      EXPECT_TRUE(g.e().instance_exists("obj_travel_effect")) << "the player runs to another plane";
      g.frames(3);
      EXPECT_NE(film_of(g, Film::plane27), nullptr) << "the ending now waits for the last door";
    } else {
      enter_level3(g, 27, 1, 1);
      v = film_of(g, k.film);
      ASSERT_NE(v, nullptr) << "the placed film is the ending once the sighting was seen";
      ASSERT_EQ(film_of(g, Film::plane26), nullptr);
      g.frames(1);
      EXPECT_EQ(v->drawing, 1) << "starts as soon as the plane shows";
      int n = frames_until(g, [&] { return v->ad == 1; }, 1000);
      EXPECT_EQ(n, k.frames);
      EXPECT_EQ(v->drawing, 0);
    }
    if (*k.ends_in) {
      EXPECT_TRUE(fading());
      ASSERT_TRUE(g.run_until([&] { return g.room() == k.ends_in; }, 40));
    }
  }
}

TEST(Films, TheSightingWaitCountsOnlyOnItsPlaneAndNeverReplays) {
  Game g(quiet());
  ctr& c = CTR();
  enter_level3(g, 26, 0, 0);
  video_obj* v = film_of(g, Film::plane26);
  ASSERT_NE(v, nullptr);
  g.frames(60);
  c.current_plane = 9;
  g.frames(200);
  EXPECT_EQ(v->drawing, 0) << "away from plane 26 the wait pauses";
  EXPECT_EQ(v->delay, 60);
  c.current_plane = 26;
  int rest = frames_until(g, [&] { return v->drawing == 1; }, 100);
  EXPECT_EQ(rest, 61) << "the count goes on where it stopped";

  ASSERT_GT(frames_until(g, [&] { return c.condition[4][27] == 1; }, 900), 0);
  g.frames(5);
  // Coming back: the room's film is the ending now, and nothing plays on 26.
  go(g, "rm_ch1_0");
  enter_level3(g, 26, 1, 0);
  EXPECT_EQ(film_of(g, Film::plane26), nullptr);
  EXPECT_NE(film_of(g, Film::plane27), nullptr);
}

TEST(Films, LevelThreeFilmsLoadTheirPicturesOnlyNearTheirPlane) {
  // Entering the level loads none; on the film's plane (or the fade to the
  // last door) one a frame, all of them before the film shows one.
  Game g(quiet());
  ctr& c = CTR();
  auto loaded = [](const video_obj* v) {
    return static_cast<int>(std::count_if(v->imOrig.begin(), v->imOrig.end(),
                                          [](int spr) { return gfx::sprite_exists(spr); }));
  };
  enter_level3(g, 1, 0, 0);
  video_obj* v = film_of(g, Film::plane26);
  ASSERT_NE(v, nullptr);
  g.frames(30);
  EXPECT_EQ(loaded(v), 0) << "far from plane 26";
  c.current_plane = 26;
  g.frames(3);
  EXPECT_EQ(loaded(v), 3) << "one a frame";
  ASSERT_GT(frames_until(g, [&] { return v->drawing == 1; }, 200), 0);
  EXPECT_EQ(loaded(v), static_cast<int>(v->imOrig.size()));

  go(g, "rm_ch1_0");
  enter_level3(g, 20, 1, 0);
  video_obj* end = film_of(g, Film::plane27);
  ASSERT_NE(end, nullptr);
  g.frames(10);
  EXPECT_EQ(loaded(end), 0) << "the last door is far";
  c.condition[4][28] = 1;  // its door opened: the fade to plane 27 runs
  g.frames(4);
  EXPECT_EQ(loaded(end), 4);
  c.current_plane = 27;
  g.frames(1);
  ASSERT_EQ(end->drawing, 1);
  EXPECT_EQ(loaded(end), static_cast<int>(end->imOrig.size())) << "all there when it starts";
}

TEST(Films, TheEndingWaitsForTheLastDoorAndCannotBeSkipped) {
  Game g(quiet());
  ctr& c = CTR();
  enter_level3(g, 27, 1, 0);
  video_obj* v = film_of(g, Film::plane27);
  ASSERT_NE(v, nullptr);
  g.frames(300);
  EXPECT_EQ(v->drawing, 0) << "the door is still shut";
  EXPECT_EQ(v->img_index, 0);
  EXPECT_FALSE(g.e().instance_exists("obj_skip_cutscene_button"));
  c.condition[4][28] = 1;
  g.frames(1);
  EXPECT_EQ(v->drawing, 1);
  g.frames(396);
  // Taps anywhere, the skip corner too, do not cut it short.
  g.tap(1450, 800);
  g.tap(800, 450);
  int n = frames_until(g, [&] { return v->ad == 1; }, 1000);
  EXPECT_EQ(396 + 4 + n, 944);
}

TEST(Films, TheEndingIsReadyEvenWithoutItsLoader) {
  // The last door may only pass once the sighting is over, and from then on
  // the ending must stand waiting on plane 27, whoever brings it.
  for (bool loader : {true, false}) {
    SCOPED_TRACE(loader ? "with the loader" : "without the loader");
    Game g(quiet());
    ctr& c = CTR();
    enter_level3(g, 26, 0, 0);
    EXPECT_FALSE(last_door_film_ready(c));
    if (!loader) g.e().instance_destroy(g.find("obj_room_4load"));
    ASSERT_GT(frames_until(g, [&] { return c.condition[4][27] == 1; }, 1000), 0);
    EXPECT_TRUE(last_door_film_ready(c));
    g.frames(4);
    ASSERT_NE(film_of(g, Film::plane27), nullptr);
    int count = 0;
    g.e().with<video_obj>([&](video_obj&) { ++count; });
    EXPECT_EQ(count, 1) << "one ending, not two";
    c.current_plane = 27;
    c.condition[4][28] = 1;
    g.frames(2);
    EXPECT_EQ(film_of(g, Film::plane27)->drawing, 1);
  }
}

// ---------------------------------------------------------------- intros and skip

TEST(FilmIntros, EachIntroLeavesOnItsOwnOrAtOnceWhenSkipped) {
  struct Case {
    const char* room;
    const char* intro;
    int frames;  // without input
    const char* next;
  } cases[] = {
      {"rm_ch1_0", "obj_room1_0_0", 1100, "rm_ch1_19"},
      {"rm_ch2_0", "obj_room2_0_0", 700, "rm_ch2_1"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.room);
    {
      Game g(quiet());
      go(g, k.room);
      int n = frames_until(g, [&] { return fading(); }, 1300);
      EXPECT_NEAR(n, k.frames, 1);
      ASSERT_TRUE(g.run_until([&] { return g.room() == k.next; }, 40));
    }
    {
      Game g(quiet());
      go(g, k.room);
      auto* skip = static_cast<obj_skip_cutscene_button*>(g.find("obj_skip_cutscene_button"));
      ASSERT_NE(skip, nullptr);
      g.frames(20);
      g.tap(1450, 800);
      EXPECT_FALSE(fading()) << "not before the button has faded in";
      EXPECT_EQ(skip->skips, 0);
      ASSERT_TRUE(g.run_until([&] { return skip->alpha >= 0.5; }, 60));
      g.frames(1);
      g.tap(1450, 800);
      EXPECT_EQ(skip->skips, 1);
      EXPECT_TRUE(fading()) << "leaves at once";
      EXPECT_FALSE(audio::is_playing(4)) << "every sound stops";
      g.tap(1450, 800);
      EXPECT_EQ(skip->skips, 2);
      EXPECT_EQ(g.e().instance_number("obj_smoothTravel"), 1) << "a second press changes nothing";
      EXPECT_EQ(g.field(k.intro, "f").get<int>(), 1);
      ASSERT_TRUE(g.run_until([&] { return g.room() == k.next; }, 40));
    }
  }
}

TEST(FilmIntros, TheLevelZeroIntroStartsWithItsSoundAndFadesItsStillsIn) {
  Game g(quiet());
  go(g, "rm_ch1_0");
  EXPECT_TRUE(audio::is_playing(4));
  auto* intro = static_cast<obj_room1_0_0*>(g.find("obj_room1_0_0"));
  ASSERT_NE(intro, nullptr);
  for (int spr : intro->location_image) EXPECT_GE(spr, 0) << "every still is shipped";
  g.frames(355);
  EXPECT_EQ(intro->alpha[1], 0) << "still 2 waits for its time";
  g.frames(40);
  EXPECT_GT(intro->alpha[1], 0.9);
  EXPECT_EQ(intro->alpha[2], 0);
}

TEST(FilmIntros, StillsAndBackgroundUnderAStillFullyInAreLeftOutUnseen) {
  const std::string dir = ondtest::temp_dir("intro_cover");
  Boot b;
  b.draw_every_frame = true;  // the plain frame below draws on what the frames before kept
  Game g(b);
  go(g, "rm_ch1_0");
  g.e().instance_destroy(g.find("obj_skip_cutscene_button"));
  auto* intro = static_cast<obj_room1_0_0*>(g.find("obj_room1_0_0"));
  auto* back = g.e().find<obj_back>();
  ASSERT_NE(intro, nullptr);
  ASSERT_NE(back, nullptr);
  // Still 1 alone, still 2 fading in over it, still 2 fully in.
  for (int frames : {100, 280, 90}) {
    g.frames(frames);
    // The plain way: the room's background, then every still over it.
    EXPECT_EQ(intro_against_plain(g, *intro, dir, [&] { back->draw(); }, [] {}), 0)
        << "after " << frames << " more frames";
  }
  EXPECT_TRUE(intro->covers(1)) << "the later still is fully in";
  EXPECT_FALSE(back->visible);
  std::filesystem::remove_all(dir);
}

TEST(FilmIntros, StillsCrossfadingAtOnceDrawAsEachDrawnInTurn) {
  // Skipped, the three later stills fade in together over the first: made
  // in one pass, each frame's made ahead during the frame before.
  const std::string dir = ondtest::temp_dir("intro_skip");
  Boot b;
  b.draw_every_frame = true;
  Game g(b);
  go(g, "rm_ch1_0");
  g.e().instance_destroy(g.find("obj_skip_cutscene_button"));
  auto* intro = static_cast<obj_room1_0_0*>(g.find("obj_room1_0_0"));
  ASSERT_NE(intro, nullptr);
  g.frames(150);
  skip_cutscenes();
  const long ahead = gfx::stacks_made_ahead();
  size_t layers = 0;
  for (int f = 1; f <= 9; ++f) {
    g.frames(1);
    ASSERT_EQ(g.room(), "rm_ch1_0");
    // Under the room's fade, as its own GUI draw puts it. Drawn one to
    // one, three stills faded in turn fill the kept copies' budget: the
    // third is blended by another of SDL's blitters, a level apart.
    EXPECT_LE(intro_against_plain(g, *intro, dir, [] {},
                                  [&] {
                                    gfx::begin_gui();
                                    g.find("obj_smoothTravel")->draw_gui();
                                  }),
              1)
        << "frame " << f;
    layers = std::max<size_t>(layers, std::count_if(intro->alpha.begin(), intro->alpha.end(),
                                                    [](double a) { return a > 0; }) + 1);
  }
  EXPECT_EQ(layers, 4) << "all four stills crossfading";
  EXPECT_GE(gfx::stacks_made_ahead() - ahead, 6) << "frames made ahead";
  std::filesystem::remove_all(dir);
}

TEST(FilmIntros, TheSkipButtonCutsTheStoryPageShort) {
  Game g(quiet());
  ctr& c = CTR();
  c.currentGlava = 0;
  c.currentLevel = 1;
  go(g, "rm_StoryPage");
  auto* page = g.e().find<obj_storypage>();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(g.run_until([&] { return g.field("obj_skip_cutscene_button", "alpha").get<double>() >= 0.5; }, 60));
  g.frames(1);
  g.tap(1450, 800);
  EXPECT_DOUBLE_EQ(page->t_count, story_text_length(1)) << "the whole text at once";
  ASSERT_TRUE(g.run_until([&] { return fading(); }, 3));
  ASSERT_TRUE(g.run_until([&] { return g.room() == "rm_ch2_0"; }, 40));
}

// ---------------------------------------------------------------- animations

TEST(FilmAnimations, EachPlaysItsFramesSetsItsFlagAndKeepsItsLastPicture) {
  struct Case {
    const char* room;
    const char* object;
    int group, flag;
    double before, after;
    int last_frame;      // frames to reach the last played picture
    int last_picture;
    double later;        // a later state of the flag
    int later_picture;
  } cases[] = {
      {"rm_ch1_10", "obj_fullAnimation1", 0, 5, 0, 1, 27, 4, 1, 4},
      {"rm_ch1_13", "obj_fullAnimation2", 0, 8, 0, 1, 27, 4, 2, 5},
      {"rm_ch2_10", "obj_fullAnimation3", 1, 6, 1, 2, 21, 3, 3, 4},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.object);
    Game g(quiet());
    ctr& c = CTR();
    c.condition[k.group][k.flag] = k.before;
    go(g, k.room);
    Instance* a = g.find(k.object);
    ASSERT_NE(a, nullptr);
    auto* anim = static_cast<FullAnimation*>(a);
    for (int spr : anim->animation_index) EXPECT_GE(spr, 0) << "every picture is shipped";
    EXPECT_FALSE(a->visible) << "idle until started";
    g.frames(30);
    EXPECT_EQ(c.condition[k.group][k.flag], k.before);

    anim->action = 1;
    int n = frames_until(g, [&] { return anim->picture == k.last_picture; }, 60);
    EXPECT_EQ(n, k.last_frame);
    EXPECT_TRUE(a->visible);
    ASSERT_TRUE(g.run_until([&] { return c.condition[k.group][k.flag] == k.after; }, 2));
    g.frames(30);
    EXPECT_EQ(anim->picture, k.last_picture) << "the last picture stays";

    // A later visit shows the final state at once, and the later state.
    go(g, "rm_ch1_0");
    go(g, k.room);
    anim = static_cast<FullAnimation*>(g.find(k.object));
    EXPECT_EQ(anim->action, 1);
    EXPECT_TRUE(anim->visible);
    EXPECT_EQ(anim->picture, k.last_picture);
    c.condition[k.group][k.flag] = k.later;
    g.frames(1);
    EXPECT_EQ(anim->picture, k.later_picture);

    // One animation per room, even if a scene makes another one.
    g.e().instance_create(0, 0, 0, k.object);
    g.frames(1);
    EXPECT_EQ(g.e().instance_number(k.object), 1);
  }
}

TEST(FilmAnimations, TheEndOnlyMovesTheFlagOnFromItsOwnValue) {
  Game g(quiet());
  ctr& c = CTR();
  c.condition[1][6] = 0;  // the cabinet's pad not solved
  go(g, "rm_ch2_10");
  g.find("obj_fullAnimation3")->set_field("action", 1);
  g.frames(40);
  EXPECT_EQ(c.condition[1][6], 0);
}

TEST(FilmAnimations, TheDoorFollowsTheRoomPictureZoom) {
  Game g(quiet());
  go(g, "rm_ch1_10");
  Instance* back = g.find("obj_back");
  if (!back) back = g.e().instance_create(0, 0, 900, "obj_back");
  back->set_field("zoomIn", 1);
  g.frames(40);
  Instance* door = g.find("obj_fullAnimation1");
  ASSERT_NE(door, nullptr);
  EXPECT_NEAR(door->x, 800 + back->get_field("zoom_x").get<double>(), 0.1);
  EXPECT_NEAR(door->y, 450 + back->get_field("zoom_y").get<double>(), 0.1);
  EXPECT_NEAR(static_cast<FullAnimation*>(door)->scale, back->get_field("scale").get<double>(), 0.01);
  EXPECT_LT(back->get_field("zoom_y").get<double>(), -150);
}

TEST(FilmAnimations, TheRoomZoomedAheadIsTheRoomZoomedOnTheSpot) {
  // Zooming in and standing there, the room's picture is scaled a frame
  // ahead on other threads: each frame is what scaling it on the spot gives.
  const std::string dir = ondtest::temp_dir("zoom_ahead");
  Boot b;
  b.draw_every_frame = true;
  Game g(b);
  go(g, "rm_ch1_10");
  auto* back = g.e().find<obj_back>();
  ASSERT_NE(back, nullptr);
  // The room's picture alone, so the frame can be drawn again plainly.
  for (const auto& up : g.e().all())
    if (up.get() != back) g.e().instance_destroy(up.get());
  back->set_field("zoomIn", 1);
  back->set_field("zoom_ytrav", -200);
  const long ahead = gfx::stacks_made_ahead();
  for (int f = 1; f <= 40; ++f) {
    g.frames(1);
    if (f % 4 != 0) continue;
    ondtest::expect_zoom_drawn_plainly(g, *back, dir, f);
    if (HasFatalFailure()) return;
  }
  EXPECT_GE(gfx::stacks_made_ahead() - ahead, 35) << "frames made ahead";
  std::filesystem::remove_all(dir);
}

// ---------------------------------------------------------------- guard

TEST(FilmGuard, EnteringLevelThreeMarksTheSettingsAndTheNextLaunchShowsTheFallback) {
  const std::string dir = ondtest::temp_dir("films-guard");
  {
    Boot b = quiet();
    b.save_dir = dir;
    Game g(b);
    EXPECT_EQ(CTR().r3_videoError, 0);
    enter_level3(g, 26, 0, 0);
    EXPECT_EQ(CTR().r3_videoError, 1);
    EXPECT_EQ(saved_guard(g), 1);
    EXPECT_EQ(g.find("o_psevdovideo"), nullptr) << "no fallback in the launch that marked it";
  }
  {
    Boot b = quiet();
    b.save_dir = dir;
    Game g(b);
    ASSERT_EQ(CTR().r3_videoError, 2) << "a stored mark loads as 2";
    enter_level3(g, 9, 1, 0);
    auto* p = static_cast<o_psevdovideo*>(g.find("o_psevdovideo"));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->current_layer, 26) << "its plane comes from its layer's name";
    g.frames(200);
    EXPECT_EQ(p->init, 0) << "waits for its plane";
    CTR().current_plane = 26;
    int n = frames_until(g, [&] { return p->drawing == 1; }, 200);
    EXPECT_EQ(n, 121);
    CTR().current_plane = 9;
    g.frames(5);
    EXPECT_EQ(p->drawing, 1) << "and stays";
  }
  std::filesystem::remove_all(dir);
}

TEST(FilmGuard, TheLevelTwoLoaderSavesAndMovesOnAtOnce) {
  for (int guard : {0, 1, 2}) {
    SCOPED_TRACE(guard);
    Game g(quiet());
    ctr& c = CTR();
    c.r3_videoError = guard;
    std::filesystem::remove(std::filesystem::path(g.save_dir()) / "settings_save.ini");
    go(g, "rm_ch3_load");
    g.frames(1);
    EXPECT_EQ(g.room(), "rm_ch3_0") << "no fade";
    EXPECT_EQ(std::filesystem::exists(std::filesystem::path(g.save_dir()) / "settings_save.ini"), guard != 2);
  }
}

TEST(FilmLook, AFrameOfTheEndingFilm) {
  Game g;
  enter_level3(g, 27, 1, 1);
  g.frames(150);  // the second still: the door cracks open
  const std::string shot = ondtest::temp_dir("films-shot") + ".png";
  ASSERT_TRUE(g.screenshot(shot));
  // The picture is there: the lit crack of the door in the middle, dark edges.
  const uint32_t mid = gfx::read_pixel(800, 450);
  const uint32_t edge = gfx::read_pixel(20, 450);
  auto lum = [](uint32_t c) { return ((c >> 16) & 255) + ((c >> 8) & 255) + (c & 255); };
  EXPECT_GT(lum(mid), lum(edge) + 150);
  if (const char* keep = std::getenv("FILMS_SHOT")) std::filesystem::copy_file(shot, keep, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::remove(shot);
}
