// The front end driven headless as a player would: the splash, the main menu,
// the level chooser with its description, the story page, the rating stop of
// level 0 and the end screen.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/settings_config.h"
#include "core/travel.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/draw.h"
#include "platform/fonts.h"
#include "platform/ini.h"
#include "platform/pixels.h"
#include "platform/texture_memory.h"
#include "platform/url.h"
#include "tests/harness.h"
#include "text/txt.h"
#include "ui/items.h"
#include "ui/level_chooser.h"
#include "ui/main_menu.h"
#include "ui/privacy.h"
#include "ui/splash.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

Boot quick(const std::string& platform = "desktop") {
  Boot b;
  b.draw = false;
  b.platform = platform;
  return b;
}

bool fading(Game& g) { return g.e().exists<obj_smoothTravel>(); }

// Goes to a room at once, without the privacy prompt of a first start.
void go(Game& g, const std::string& room) {
  CTR().Show_PP = 1;
  g.e().room_goto(room);
  g.frames(1);
  ASSERT_EQ(g.room(), room);
}

// From the splash to the menu, as a player waits for it.
void reach_menu(Game& g) {
  CTR().Show_PP = 1;
  ASSERT_TRUE(g.run_until([&] { return g.room() == "rm_mainMenu"; }, 400));
  g.settle();
}

obj_menu_button* menu_button(Game& g, int type) {
  obj_menu_button* found = nullptr;
  g.e().with<obj_menu_button>([&](obj_menu_button& b) {
    if (b.type == type) found = &b;
  });
  return found;
}

// Taps a menu button and lets its press animation act.
void press_menu(Game& g, int type) {
  obj_menu_button* b = menu_button(g, type);
  ASSERT_NE(b, nullptr) << "no menu button " << type;
  g.tap(b->x, b->y);
  g.frames(4);
}

obj_MapList* card(Game& g, int level) {
  obj_MapList* found = nullptr;
  g.e().with<obj_MapList>([&](obj_MapList& m) {
    if (m.type == level) found = &m;
  });
  return found;
}

void tap_card(Game& g, int level) {
  obj_MapList* m = card(g, level);
  ASSERT_NE(m, nullptr);
  g.tap(m->x, m->y);
}

obj_LevelDescription* description(Game& g) { return g.e().find<obj_LevelDescription>(); }

void press_play(Game& g) {
  obj_Chooser_Button* b = g.e().find<obj_Chooser_Button>();
  ASSERT_NE(b, nullptr) << "no Play button";
  g.tap(b->x, b->y);
  g.frames(4);
}

// The rating dialog of the information screen is played by its own tests;
// these start the screen's count by hand.
void without_rating(Game& g) {
  if (Instance* r = g.find("obj_feedback_ask")) g.e().instance_destroy(r);
  CTR().clickable_layer = 0;
}

void press_asker(Game& g, int type) {
  obj_Asker_Button* b = nullptr;
  g.e().with<obj_Asker_Button>([&](obj_Asker_Button& x) {
    if (x.type == type) b = &x;
  });
  ASSERT_NE(b, nullptr) << "no dialog button " << type;
  g.tap(b->px, b->py);
  g.frames(6);
}

// The events sent with that name, oldest first.
std::vector<nlohmann::json> events(const std::string& name) {
  std::vector<nlohmann::json> out;
  for (const auto& [ev, params] : analytics::sent())
    if (ev == name) out.push_back(params);
  return out;
}

std::string saved_room(Game& g) {
  ini::ini_open("savedata.ini");
  std::string r = ini::ini_read_string("section_room", "savedLevel", "(none)");
  ini::ini_close();
  return r;
}

// A directory the screenshots go to: ONDREL_SHOT_DIR, or a temporary one.
std::string shot_dir() {
  const char* env = std::getenv("ONDREL_SHOT_DIR");
  std::string d = env && *env ? env : ondtest::temp_dir("front-shots");
  std::filesystem::create_directories(d);
  return d;
}

// A screenshot read back, to tell drawn things from darkness.
class Shot {
 public:
  explicit Shot(const std::string& path) : s_(IMG_Load(path.c_str())) {
    if (s_) {
      SDL_Surface* c = SDL_ConvertSurfaceFormat(s_, SDL_PIXELFORMAT_RGBA32, 0);
      SDL_FreeSurface(s_);
      s_ = c;
    }
  }
  ~Shot() {
    if (s_) SDL_FreeSurface(s_);
  }
  bool ok() const { return s_ != nullptr; }
  // Pixels of the box brighter than `level` (0-255, mean of the channels),
  // sampled every other pixel.
  int lit(int x0, int y0, int x1, int y1, int level) const {
    if (!s_) return 0;
    int n = 0;
    for (int y = std::max(0, y0); y < std::min(s_->h, y1); y += 2)
      for (int x = std::max(0, x0); x < std::min(s_->w, x1); x += 2) {
        const Uint8* p = static_cast<const Uint8*>(s_->pixels) + y * s_->pitch + x * 4;
        if (p[0] + p[1] + p[2] > level * 3) ++n;
      }
    return n;
  }

 private:
  SDL_Surface* s_;
};

}  // namespace

// ---------------------------------------------------------------- splash

TEST(FrontEndSplash, LeavesByPlatformAndAdvert) {
  struct Case {
    const char* what;
    const char* platform;
    bool fill;
    int first_ad;
    double leave_timer;  // the splash's timer in the frame it starts the fade
    int shows;
  } cases[] = {
      {"desktop waits for nothing", "desktop", true, 1, 20, 0},
      {"phone, first start: leaves once loaded, no advert", "android", true, 1, 10, 0},
      {"phone, nothing loads: leaves after five seconds", "android", false, 1, 150.5, 0},
      {"phone, a level was started before: the advert shows", "android", true, 0, 10, 1},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    std::string dir = ondtest::temp_dir("splash");
    if (cs.first_ad == 0) std::ofstream(dir + "/settings_save.ini") << "[settings]\nfirstAd=\"0\"\n";
    ads::set_fill(cs.fill);
    Boot b = quick(cs.platform);
    b.save_dir = dir;
    {
      Game g(b);
      ASSERT_TRUE(g.run_until([&] { return fading(g); }, 400));
      auto* s = g.e().find<obj_companyname>();
      ASSERT_NE(s, nullptr);
      EXPECT_DOUBLE_EQ(s->timer, cs.leave_timer);
      EXPECT_EQ(ads::shows_count(), cs.shows);
      ctr& c = CTR();
      if (cs.first_ad == 1 && std::string(cs.platform) == "android") {
        EXPECT_EQ(c.alarm[2], -1) << "no advert pause before the first level";
        EXPECT_EQ(c.adReady, 1);
      }
      if (cs.shows == 1) EXPECT_EQ(c.alarm[2], static_cast<int>(c.adDelay * 60));
      g.settle();
      EXPECT_EQ(g.room(), "rm_mainMenu");
    }
    ads::set_fill(true);
    std::filesystem::remove_all(dir);
  }
}

TEST(FrontEndSplash, ThePrivacyPromptsLinesAreWrittenWhileTheSplashShows) {
  // The prompt's first frame over the menu then lays them into its picture
  // without writing them; a prompt not due has none written.
  for (const bool due : {true, false}) {
    SCOPED_TRACE(due ? "due" : "answered before");
    Boot b;
    b.draw_every_frame = true;  // the prompt makes its picture as it first draws
    Game g(b);
    const long start = fonts::cache_stats().written;
    ASSERT_TRUE(g.run_until([&] { return g.room() == "rm_logoShow"; }, 60));
    if (!due) CTR().Show_PP = 1;
    ASSERT_TRUE(g.run_until([&] { return g.room() == "rm_mainMenu"; }, 400));
    const long on_splash = fonts::cache_stats().written - start;
    if (!due) {
      EXPECT_LE(on_splash, 1) << "the maker's name alone";
      continue;
    }
    EXPECT_GE(on_splash, 6);
    // The frame it first shows in: its buttons' words at most are new, and
    // its picture is made over memory made while the frame before showed.
    long in_first = -1, made = 0;
    size_t blocks = 0;
    for (int n = 0; n < 120 && in_first < 0; ++n) {
      const long before = fonts::cache_stats().written, kept = gfx::kept_made();
      const size_t taken = gfx::texture_memory::blocks_taken();
      g.frames(1);
      const auto* p = g.e().find<obj_PP_back>();
      if (p && p->image_alpha * 255 >= 0.5) {
        in_first = fonts::cache_stats().written - before;
        blocks = gfx::texture_memory::blocks_taken() - taken;
        made = gfx::kept_made() - kept;
      }
    }
    ASSERT_GE(in_first, 0) << "the prompt never showed";
    EXPECT_LE(in_first, 3);
    // Unless the splash made the picture already.
    if (made > 0) EXPECT_GE(blocks, 1u) << "its picture's memory was made as it was drawn";
  }
}

TEST(FrontEndSplash, ThePrivacyPromptsPictureIsMadeWhileTheSplashShows) {
  // Its first frame over the menu makes no picture: the splash made it, and
  // the prompt shows the very pixels it shows making it itself.
  std::vector<pixels::Image> shown[2];
  for (const bool ahead : {true, false}) {
    SCOPED_TRACE(ahead ? "made ahead" : "made by the prompt");
    set_privacy_panel_ahead(ahead);
    Boot b;
    b.draw_every_frame = true;
    Game g(b);
    ASSERT_TRUE(g.run_until([&] { return g.room() == "rm_logoShow"; }, 60));
    g.frames(2);
    // A splash shown at full speed outruns the decoding of the panel's picture.
    const int panel = gfx::sprite_find("spr_PP_back");
    EXPECT_TRUE(ondtest::wait_done([&] { return gfx::sprite_ready(panel); }));
    // Made in two frames of the splash, the panel's and its text's, no
    // frame making more than one.
    long splash_made = 0, most_in_a_frame = 0;
    for (int n = 0; n < 400 && g.room() != "rm_mainMenu"; ++n) {
      const long before = gfx::kept_made();
      g.frames(1);
      if (g.room() != "rm_logoShow") break;
      splash_made += gfx::kept_made() - before;
      most_in_a_frame = std::max(most_in_a_frame, gfx::kept_made() - before);
    }
    EXPECT_EQ(splash_made, ahead ? 2 : 0);
    EXPECT_LE(most_in_a_frame, 1);
    ASSERT_TRUE(g.run_until([&] { return g.room() == "rm_mainMenu"; }, 400));
    const long made = gfx::kept_made();
    ASSERT_TRUE(g.run_until([&] {
      const auto* p = g.e().find<obj_PP_back>();
      return p && p->image_alpha * 255 >= 0.5;
    }, 120));
    EXPECT_EQ(gfx::kept_made() - made, ahead ? 0 : 1);
    const std::string dir = ondtest::temp_dir("pp-ahead");
    for (int n = 0; n < 3; ++n) {
      pixels::Image img;
      ASSERT_TRUE(g.screenshot(dir + "/shot.png"));
      ASSERT_TRUE(pixels::load(dir + "/shot.png", img));
      shown[ahead].push_back(img);
      g.frames(n == 0 ? 4 : 20);  // fading in, then standing
    }
    std::filesystem::remove_all(dir);
  }
  set_privacy_panel_ahead(true);
  for (size_t n = 0; n < shown[0].size(); ++n) EXPECT_TRUE(shown[0][n].rgba == shown[1][n].rgba) << n;
}

// ---------------------------------------------------------------- menu

TEST(FrontEndMenu, ButtonsLeadWhereTheySay) {
  Game g(quick());
  reach_menu(g);
  ctr& c = CTR();
  url::clear_opened_urls();

  press_menu(g, menu_social);
  ASSERT_EQ(url::opened_urls().size(), 1u);
  EXPECT_EQ(url::opened_urls()[0], config::kSocialUrl);

  press_menu(g, menu_feedback);
  EXPECT_TRUE(g.e().instance_exists("obj_feedback_ask"));
  if (Instance* r = g.find("obj_feedback_ask")) g.tap(r->x + 250, r->y - 160);  // its close mark
  EXPECT_EQ(c.clickable_layer, 0);

  press_menu(g, menu_settings);
  EXPECT_EQ(c.clickable_layer, 1);
  EXPECT_TRUE(g.e().instance_exists("obj_backSettings"));
  // An open panel owns input: the menu behind it ignores presses.
  press_menu(g, menu_select_level);
  EXPECT_FALSE(fading(g));
  EXPECT_EQ(menu_button(g, menu_select_level)->press, 0);

  for (Instance* p : g.e().instances_of("obj_backSettings")) g.e().instance_destroy(p);
  c.clickable_layer = 0;
  press_menu(g, menu_diary);
  g.settle();
  EXPECT_EQ(g.room(), "rm_NotesList");

  go(g, "rm_mainMenu");
  g.frames(2);
  press_menu(g, menu_select_level);
  g.settle();
  EXPECT_EQ(g.room(), "rm_LevelChooser");
  EXPECT_EQ(c.currentGlava, 0);
}

TEST(FrontEndMenu, ButtonsFadeInAfterTheDelayAndContinueIsDimmedWithoutARun) {
  Game g(quick());
  go(g, "rm_mainMenu");
  auto* drawer = g.e().find<obj_menuDrawer>();
  ASSERT_NE(drawer, nullptr);
  g.frames(38);
  EXPECT_EQ(menu_button(g, menu_continue)->cancreate, 0);
  g.frames(2);
  EXPECT_EQ(drawer->candraw, 1);
  EXPECT_EQ(menu_button(g, menu_continue)->cancreate, 1);
  EXPECT_FALSE(has_saved_run());

  // Pressed, it plays its animation and goes nowhere.
  press_menu(g, menu_continue);
  g.frames(10);
  EXPECT_FALSE(fading(g));
  EXPECT_EQ(g.room(), "rm_mainMenu");
  EXPECT_EQ(menu_button(g, menu_continue)->scale, 1);
}

TEST(FrontEndMenu, ContinueGoesOnlyToACheckedRoom) {
  struct Case {
    const char* what;
    std::string stored;  // "" = a run saved in rm_ch1_3 by the game itself
    std::string room;    // where Continue leads ("" = nowhere)
    int level;
  } cases[] = {
      {"a run saved in a play room is loaded", "", "rm_ch1_3", 0},
      {"a menu room is no run", "startroom", "", -1},
      {"an unknown room is an old save: its level starts again", "rm_old_basement", "rm_ch1_0", 0},
  };
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    std::string dir = ondtest::temp_dir("continue");
    Boot b = quick();
    b.save_dir = dir;
    if (cs.stored.empty()) {
      Game first(b);
      go(first, "rm_ch1_3");
      ctr& c = CTR();
      c.currentGlava = 0;
      c.currentLevel = 0;
      c.condition[0][0] = 2;
      c.cell_index[0][1] = 9;
      game_ini_save();
    } else {
      std::ofstream(dir + "/savedata.ini")
          << "[section_room]\nsavedLevel=\"" << cs.stored << "\"\n[section3]\ncondition[0,0]=\"2\"\n";
    }
    Game g(b);
    reach_menu(g);
    ctr& c = CTR();
    EXPECT_EQ(has_saved_run(), !cs.room.empty());
    press_menu(g, menu_continue);
    g.settle();
    if (cs.room.empty()) {
      EXPECT_EQ(g.room(), "rm_mainMenu");
    } else {
      EXPECT_EQ(g.room(), cs.room);
      EXPECT_EQ(c.currentLevel, cs.level);
      EXPECT_EQ(c.r3_checkvideo, 1);
      const bool loaded = cs.stored.empty();
      EXPECT_EQ(c.condition[0][0], loaded ? 2 : 0) << "loaded, or reset for a migrated save";
      EXPECT_EQ(c.cell_index[0][1], loaded ? 9 : 0);
    }
    std::filesystem::remove_all(dir);
  }
}

TEST(FrontEndMenu, LogoGlitchSoundsComeEvery135To145Frames) {
  Game g(quick());
  go(g, "rm_mainMenu");
  auto* drawer = g.e().find<obj_menuDrawer>();
  // 40 frames of delay, then about 67 of fade-in.
  ASSERT_TRUE(g.run_until([&] { return drawer->alpha >= 1; }, 200));
  int glitches = 0;
  double last = drawer->timer;
  for (int i = 0; i < 600; ++i) {
    g.frames(1);
    if (drawer->timer < last) ++glitches;
    last = drawer->timer;
  }
  EXPECT_GE(glitches, 4);
  EXPECT_LE(glitches, 5);
}

// ---------------------------------------------------------------- chooser

TEST(FrontEndChooser, OnlyOpenCardsOpenADescription) {
  Game g(quick());
  go(g, "rm_LevelChooser");
  g.frames(60);  // all four cards have appeared
  ctr& c = CTR();
  ASSERT_EQ(c.openLevel[0][1], 0);
  EXPECT_DOUBLE_EQ(card(g, 1)->lockAlpha, 0.6);
  EXPECT_DOUBLE_EQ(card(g, 0)->lockAlpha, 1);

  tap_card(g, 1);
  g.frames(2);
  EXPECT_EQ(description(g), nullptr) << "a locked level";
  EXPECT_EQ(c.currentLevel, -1);

  tap_card(g, 0);
  g.frames(1);
  ASSERT_NE(description(g), nullptr);
  EXPECT_EQ(description(g)->level, 0);
  EXPECT_EQ(c.currentLevel, 0);
  EXPECT_EQ(c.clickable_layer, 1);
  g.frames(20);
  EXPECT_NEAR(card(g, 0)->scale, 1, 0.01) << "the chosen card grows";
  EXPECT_NEAR(card(g, 2)->scale, 0.8, 0.01);
}

TEST(FrontEndChooser, TheDescriptionOfACardShownAWhileOpensWithItsLinesWritten) {
  // Written ahead a line a frame once its card shows; tapped at once, the
  // description writes them as it opens.
  struct Case { int frames; bool written; } cases[] = {{12, false}, {40, true}};
  for (const Case& cs : cases) {
    Boot b;
    b.draw_every_frame = true;  // the description draws, and writes, as it opens
    Game g(b);
    go(g, "rm_LevelChooser");
    g.frames(cs.frames);
    const long before = fonts::cache_stats().written;
    tap_card(g, 0);
    // Its panel decoded ahead (however long a loaded machine takes), it fades in.
    ASSERT_TRUE(ondtest::wait_done([] { return gfx::sprite_ready(gfx::sprite_find("spr_LevelDescPanel")); }))
        << cs.frames << ": the panel never decoded";
    g.frames(20);
    ASSERT_NE(description(g), nullptr) << cs.frames;
    EXPECT_GT(description(g)->alpha, 0.5) << cs.frames;
    // The Play button's word is new either way.
    const long added = fonts::cache_stats().written - before;
    if (cs.written)
      EXPECT_LE(added, 1) << cs.frames;
    else
      EXPECT_GE(added, 3) << cs.frames;
  }
}

TEST(FrontEndChooser, TheDescriptionsPictureIsMadeOverMemoryMadeWhileItsPanelDecodes) {
  // Opened, it takes the memory made for its picture beyond what it takes
  // drawn piece by piece; laid here from its copies, it needs no room in
  // the layers' target.
  size_t taken[2] = {0, 0};
  long laid = 0;
  for (const bool layered : {false, true}) {
    Boot b;
    b.draw_every_frame = true;
    Game g(b);
    go(g, "rm_LevelChooser");
    g.frames(40);
    const size_t before = gfx::texture_memory::blocks_taken();
    const long laid_before = gfx::kept_laid();
    tap_card(g, 0);
    ASSERT_NE(description(g), nullptr);
    description(g)->use_layer = layered;
    ASSERT_TRUE(ondtest::wait_done([] { return gfx::sprite_ready(gfx::sprite_find("spr_LevelDescPanel")); }));
    g.frames(20);
    taken[layered] = gfx::texture_memory::blocks_taken() - before;
    if (layered) laid = gfx::kept_laid() - laid_before;
  }
  EXPECT_GE(taken[1], taken[0] + 1);
  EXPECT_GE(laid, 1);
}

TEST(FrontEndChooser, ADragMovesTheStripAndOpensNoCard) {
  Game g(quick());
  go(g, "rm_LevelChooser");
  g.frames(60);
  auto* strip = g.e().find<obj_LevelChooseMain>();
  ASSERT_NE(strip, nullptr);
  obj_MapList* first = card(g, 0);
  double y = first->y;

  // Leftwards over the first card, released on it at once.
  g.drag(first->x + 200, y, first->x, y, 10);
  EXPECT_LT(strip->xx, -50);
  EXPECT_GT(strip->holdtime, 0);
  EXPECT_EQ(description(g), nullptr) << "a release that ends a drag is no tap";
  g.frames(2);
  EXPECT_GT(strip->holdtime, 0);
  g.frames(1);
  EXPECT_EQ(strip->holdtime, 0) << "four frames after the drag, its release included";

  // Beyond the left end of the strip it resists, then springs back.
  strip->xx = 0;
  strip->x_release = 0;
  g.drag(300, y, 700, y, 20);
  double moved = strip->xx;
  EXPECT_GT(moved, 400 * 0.25);
  EXPECT_LT(moved, 400 * 0.5) << "resisted beyond the start";
  g.frames(120);
  EXPECT_NEAR(strip->xx, 0, 1);
}

TEST(FrontEndChooser, AnOutsidePressClosesTheDescriptionAndLoadsNothing) {
  Game g(quick());
  go(g, "rm_LevelChooser");
  g.frames(30);
  ctr& c = CTR();
  tap_card(g, 0);
  obj_LevelDescription* d = description(g);
  ASSERT_NE(d, nullptr);
  g.frames(10);  // within its 30 frames of wait
  g.tap(40, 880);
  EXPECT_EQ(d->death, 1);
  EXPECT_EQ(c.currentLevel, -1);
  EXPECT_EQ(d->level, 0) << "it keeps its own level";
  g.frames(40);
  EXPECT_EQ(description(g), nullptr);
  EXPECT_EQ(c.clickable_layer, 0);
  EXPECT_NEAR(card(g, 0)->scale, 0.8, 0.01);
}

TEST(FrontEndChooser, TheDescriptionLeavesTheLayerToNewerOverlays) {
  Game g(quick());
  go(g, "rm_LevelChooser");
  g.frames(30);
  ctr& c = CTR();
  tap_card(g, 0);
  ASSERT_NE(description(g), nullptr);
  g.frames(40);
  EXPECT_GE(description(g)->LoadImage, 0) << "the preview arrives after 30 frames";

  // Under another overlay an outside press is not the description's.
  c.clickable_layer = 10;
  g.tap(40, 880);
  EXPECT_EQ(description(g)->death, 0);

  // Closing while a newer overlay took input leaves the layer alone.
  c.clickable_layer = 1;
  g.tap(40, 880);
  ASSERT_EQ(description(g)->death, 1);
  c.clickable_layer = 10;
  g.frames(20);
  EXPECT_EQ(description(g), nullptr);
  EXPECT_EQ(c.clickable_layer, 10);
}

TEST(FrontEndChooser, PlayStartsAFreshRunOrAsksFirst) {
  Game g(quick());
  analytics::clear();
  go(g, "rm_LevelChooser");
  ctr& c = CTR();
  c.metric_send = 1;  // the player agreed to data sharing
  c.currentGlava = 0;
  c.condition[0][3] = 1;  // left over from an earlier run
  g.frames(30);
  tap_card(g, 0);
  g.frames(5);
  press_play(g);
  EXPECT_TRUE(fading(g));
  EXPECT_EQ(c.condition[0][3], 0) << "a fresh run";
  EXPECT_EQ(c.firstAd, 0);
  EXPECT_NE(g.read_save("settings_save.ini").find("firstAd=\"0"), std::string::npos);
  auto started = events("Level_Start");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], (nlohmann::json{{"Chapter", "0"}, {"Level", "0"}}));
  g.settle();
  EXPECT_EQ(g.room(), "rm_StoryPage");

  // With a run in progress Play asks first, and the report goes at once.
  go(g, "rm_LevelChooser");
  c.clickable_layer = 0;  // the story page would have handed input back
  c.savedLevel = "rm_ch1_4";
  g.frames(30);
  tap_card(g, 0);
  g.frames(5);
  press_play(g);
  EXPECT_FALSE(fading(g));
  auto* box = g.e().find<obj_Asker>();
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->ask_type, ask_restart_level);
  EXPECT_EQ(events("Level_Started_Again").size(), 1u);
  press_asker(g, 1);  // no
  g.frames(12);
  EXPECT_EQ(c.clickable_layer, 1) << "back to the description";
  ASSERT_NE(description(g), nullptr);
  EXPECT_EQ(description(g)->death, 0);

  press_play(g);
  press_asker(g, 0);  // yes
  g.settle();
  EXPECT_EQ(g.room(), "rm_StoryPage");
  EXPECT_EQ(c.currentLevel, 0);
  EXPECT_EQ(events("Level_Started_Again").size(), 2u);
  EXPECT_EQ(events("Level_Start").size(), 1u);
}

// ---------------------------------------------------------------- story page

TEST(FrontEndStory, TypesTheTextThenOpensTheLevel) {
  Game g(quick());
  ctr& c = CTR();
  c.currentGlava = 0;
  c.currentLevel = 0;
  c.clickable_layer = 10;  // the restart question handed input on
  go(g, "rm_StoryPage");
  auto* page = g.e().find<obj_storypage>();
  ASSERT_NE(page, nullptr);
  int len = story_text_length(0);
  ASSERT_GT(len, 100);
  g.frames(100);
  EXPECT_NEAR(page->t_count, 40, 0.5);
  int typing = static_cast<int>(std::ceil(len / 0.4));
  g.frames(typing - 100 + 148);
  EXPECT_FALSE(fading(g));
  ASSERT_TRUE(g.run_until([&] { return fading(g); }, 5));
  EXPECT_EQ(c.clickable_layer, 0);
  EXPECT_EQ(saved_room(g), "empty");
  g.settle();
  EXPECT_EQ(g.room(), "rm_ch1_0");
}

// Typed to its last character, the page shows every line whole, whether
// the lines were broken at blanks, between characters or by the text.
TEST(FrontEndStory, TheLastCharactersShowOnceTheTextIsTyped) {
  Game g(quick());
  for (int lan : {1, 0, 8, 9, 10, 11, 12}) {
    TXT().lan = lan;
    TXT().user_event(0);
    gfx::set_font(TXT().mainFont);
    for (int level = 0; level < kLevelCount; ++level) {
      SCOPED_TRACE(testing::Message() << "lan " << lan << " level " << level);
      const std::string& text = story_text(level);
      const std::vector<std::string> lines = wrap_type(text, 1242);
      ASSERT_GT(lines.size(), 2u);
      const size_t len = story_text_length(level);
      EXPECT_EQ(typed_lines(text, lines, len), lines);
      std::vector<std::string> short_by_one = typed_lines(text, lines, len - 1);
      ASSERT_EQ(short_by_one.size(), lines.size());
      EXPECT_LT(short_by_one.back().size(), lines.back().size());
      EXPECT_TRUE(typed_lines(text, lines, 0).empty());
    }
  }
}

TEST(FrontEndStory, EachLevelHasItsOpeningRoomAndASkipLeavesAtOnce) {
  struct Case {
    int level;
    const char* room;
  // Level 2's loader room passes on to the level's opening at once.
  } cases[] = {{0, "rm_ch1_0"}, {1, "rm_ch2_0"}, {2, "rm_ch3_0"}, {3, "rm_ch1_location4"}};
  Game g(quick());
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.room);
    CTR().currentLevel = cs.level;
    go(g, "rm_StoryPage");
    EXPECT_EQ(story_page_file(cs.level), "menu/storypage" + std::to_string(std::min(cs.level, 2) + 1) + ".png");
    auto* page = g.e().find<obj_storypage>();
    page->t_count = story_text_length(cs.level);
    page->time_next = 15;
    g.frames(1);
    EXPECT_TRUE(fading(g));
    g.settle();
    EXPECT_EQ(g.room(), cs.room);
  }
}

// ---------------------------------------------------------------- room 48

TEST(FrontEndInformation, KeyDoorTakesTheKeysWhateverIsInHand) {
  struct Case {
    const char* what;
    int in_hand;  // item in the selected quick cell
  } cases[] = {{"the keys in hand", 9}, {"the duct tape in hand", 2}, {"nothing selected", 0}};
  for (const Case& cs : cases) {
    SCOPED_TRACE(cs.what);
    Game g(quick());
    ctr& c = CTR();
    c.currentGlava = 0;
    c.currentLevel = 0;
    // Keys in a small cell and in a craft input; duct tape beside them.
    c.cell_index[0][2] = 2;
    c.cell_index[0][3] = 9;
    c.cell_index[3][0] = 9;
    c.cell_follow_index[0] = 2;  // quick cell 0 -> duct tape
    c.cell_follow_type[0] = 0;
    c.cell_follow_index[1] = 3;  // quick cell 1 -> keys
    c.cell_follow_type[1] = 0;
    c.choosed_follow_cell = cs.in_hand == 9 ? 1 : cs.in_hand == 2 ? 0 : -1;
    go(g, "rm_roomInformation");
    without_rating(g);
    auto* info = g.e().find<obj_information>();
    ASSERT_NE(info, nullptr);
    g.frames(30);
    EXPECT_FALSE(fading(g)) << "the count waits for the rating";

    info->timer_start = 1;
    g.frames(20);
    c.clickable_layer = 10;  // a dialog pauses the count
    g.frames(60);
    EXPECT_FALSE(fading(g));
    c.clickable_layer = 0;
    g.frames(29);
    EXPECT_FALSE(fading(g));
    g.frames(1);
    EXPECT_TRUE(fading(g)) << "50 counted frames";

    EXPECT_EQ(c.cell_index[0][3], 0);
    EXPECT_EQ(c.cell_index[3][0], 0);
    EXPECT_EQ(c.cell_index[0][2], 2) << "the duct tape stays";
    EXPECT_EQ(c.cell_index[0][0], kKnifeItem);
    EXPECT_EQ(c.cell_follow_index[1], -1);
    EXPECT_EQ(c.cell_follow_type[1], -1);
    EXPECT_EQ(c.cell_follow_index[0], 2);
    EXPECT_EQ(c.choosed_follow_cell, cs.in_hand == 2 ? 0 : -1);
    EXPECT_EQ(c.condition[0][10], 1);
    EXPECT_EQ(saved_room(g), "rm_ch1_8") << "the run stays in level 0";
    g.settle();
    EXPECT_EQ(g.room(), "rm_ch1_8");
    EXPECT_EQ(c.currentLevel, 0);
  }
}

TEST(FrontEndInformation, AtTheEndOfLevelZeroOpensLevelOne) {
  Game g(quick());
  ctr& c = CTR();
  c.currentGlava = 0;
  c.currentLevel = 0;
  c.condition[0][10] = 1;
  go(g, "rm_roomInformation");
  without_rating(g);
  g.e().find<obj_information>()->timer_start = 1;
  g.frames(50);
  EXPECT_TRUE(fading(g));
  EXPECT_EQ(c.currentLevel, 1);
  EXPECT_EQ(c.openLevel[0][1], 1);
  EXPECT_NE(g.read_save("settings_save.ini").find("openLevel[0, 1]=\"1"), std::string::npos);
  g.settle();
  EXPECT_EQ(g.room(), "rm_StoryPage");
}

TEST(FrontEndInformation, TheEndScreenReturnsToTheMenuAfterFiveSeconds) {
  Game g(quick());
  ctr& c = CTR();
  c.currentGlava = 0;
  c.currentLevel = 3;
  c.clickable_layer = 10;
  go(g, "rm_roomInformation2");
  g.frames(299);
  EXPECT_FALSE(fading(g));
  EXPECT_EQ(c.clickable_layer, 0);
  g.frames(1);
  EXPECT_TRUE(fading(g));
  EXPECT_EQ(c.currentLevel, -1);
  EXPECT_EQ(c.currentGlava, -1);
  EXPECT_EQ(saved_room(g), "empty");
  g.settle();
  EXPECT_EQ(g.room(), "rm_mainMenu");
}

// ---------------------------------------------------------------- the whole way in

TEST(FrontEndPlaythrough, FromAFreshStartIntoLevelZeroWithScreenshots) {
  Game g;  // drawn, for the screenshots
  analytics::clear();
  const std::string shots = shot_dir();
  ctr& c = CTR();
  c.Show_PP = 1;
  c.metric_send = 1;
  auto shoot = [&](const std::string& name) {
    std::string path = shots + "/" + name + ".png";
    EXPECT_TRUE(g.screenshot(path));
    return path;
  };

  g.frames(30);
  ASSERT_EQ(g.room(), "rm_logoShow");
  {
    Shot s(shoot("splash"));
    ASSERT_TRUE(s.ok());
    EXPECT_GT(s.lit(700, 420, 900, 480, 120), 40) << "the maker's name";
    EXPECT_EQ(s.lit(0, 0, 600, 300, 40), 0) << "on black";
  }

  reach_menu(g);
  g.frames(160);
  {
    Shot s(shoot("main_menu"));
    EXPECT_GT(s.lit(400, 160, 1200, 340, 150), 2000) << "the logo";
    EXPECT_GT(s.lit(690, 560, 910, 600, 200), 50) << "the Select level label";
    EXPECT_GT(s.lit(690, 450, 910, 490, 90), 10) << "Continue, dimmed";
    EXPECT_LT(s.lit(690, 450, 910, 490, 200), s.lit(690, 560, 910, 600, 200));
  }

  press_menu(g, menu_select_level);
  g.settle();
  ASSERT_EQ(g.room(), "rm_LevelChooser");
  g.frames(60);
  tap_card(g, 0);
  g.frames(50);
  {
    Shot s(shoot("level_chooser"));
    EXPECT_GT(s.lit(560, 200, 1040, 400, 50), 1000) << "the preview";
    EXPECT_GT(s.lit(380, 450, 1220, 560, 180), 100) << "the blurb";
    EXPECT_GT(s.lit(640, 660, 960, 700, 180), 20) << "the Play label";
  }

  press_play(g);
  g.settle();
  ASSERT_EQ(g.room(), "rm_StoryPage");
  EXPECT_EQ(events("Level_Start").size(), 1u);
  g.frames(500);
  {
    Shot s(shoot("story_page"));
    EXPECT_GT(s.lit(500, 150, 1100, 800, 120), 40000) << "the page";
  }

  ASSERT_TRUE(g.run_until([&] { return g.room() == "rm_ch1_0"; }, 1200));
  EXPECT_EQ(g.e().room(), room::kLevel0Opening);
  EXPECT_EQ(c.currentLevel, 0);
  EXPECT_EQ(c.currentGlava, 0);

  go(g, "rm_roomInformation");
  g.frames(60);
  shoot("information");
  go(g, "rm_roomInformation2");
  g.frames(120);
  {
    Shot s(shoot("end_screen"));
    EXPECT_GT(s.lit(300, 380, 1300, 520, 180), 200) << "the thank-you text";
  }
}
