// The rating dialog played by taps: stars, Send, the close mark, in the main
// menu and on the information screen of level 0.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/settings_config.h"
#include "core/travel.h"
#include "platform/analytics.h"
#include "platform/draw.h"
#include "platform/fonts.h"
#include "platform/url.h"
#include "tests/harness.h"
#include "tests/look.h"
#include "text/txt.h"
#include "ui/level_chooser.h"
#include "ui/main_menu.h"
#include "ui/rating.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

// Boots without drawing, for tests that only read game state. Passing a directory lets a second
// Game start from the files the first one saved.
Boot quick(const std::string& save_dir = "") {
  Boot b;
  b.draw = false;
  b.save_dir = save_dir;
  return b;
}

// An obj_smoothTravel exists while a room change is under way, so the tests use its absence to
// show that a tap led nowhere.
bool fading(Game& g) { return g.e().exists<obj_smoothTravel>(); }

// ASSERT_EQ returns from this helper only, so after a failed room change the calling test still
// runs on.
void go(Game& g, const std::string& room) {
  CTR().Show_PP = 1;
  g.e().room_goto(room);
  g.frames(1);
  ASSERT_EQ(g.room(), room);
}

// The main menu with its rating dialog opened by the Feedback button.
obj_feedback_ask* open_from_menu(Game& g) {
  go(g, "rm_mainMenu");
  g.frames(60);
  CTR().metric_send = 1;
  obj_menu_button* b = nullptr;
  g.e().with<obj_menu_button>([&](obj_menu_button& m) {
    if (m.type == menu_feedback) b = &m;
  });
  // ADD_FAILURE is used because ASSERT macros need a function returning void. The null result
  // makes the caller's own ASSERT_NE stop the test.
  if (!b) {
    ADD_FAILURE() << "no Feedback button";
    return nullptr;
  }
  g.tap(b->x, b->y);
  g.frames(20);
  return g.e().find<obj_feedback_ask>();
}

// Finds a star by its zero-based number: 0 is the one reported as score "1", 4 the one reported as
// "5". Returns null when no such star exists, as after the dialog has closed.
obj_feedback_star* star(Game& g, int number) {
  obj_feedback_star* found = nullptr;
  g.e().with<obj_feedback_star>([&](obj_feedback_star& s) {
    if (s.number == number) found = &s;
  });
  return found;
}

void tap_star(Game& g, int number) {
  obj_feedback_star* s = star(g, number);
  ASSERT_NE(s, nullptr) << "no star " << number;
  g.tap(s->x, s->y);
}

// Taps Send and lets it grow back and act.
void tap_send(Game& g) {
  obj_feedback_send* b = g.e().find<obj_feedback_send>();
  ASSERT_NE(b, nullptr) << "no Send button";
  g.tap(b->x, b->y);
  // Send acts some frames after the tap, not on it. With stars 1 to 4 the dialog and this button
  // are expected to be gone by then, so b is not read again.
  g.frames(12);
}

void tap_close(Game& g) {
  obj_feedback_ask* d = g.e().find<obj_feedback_ask>();
  ASSERT_NE(d, nullptr);
  // The close mark is found by its offset from the dialog, not as an object. A dialog at (800,
  // 450) is tapped at (1050, 290). The screenshot test uses the same offset, so both must change
  // if the mark moves.
  g.tap(d->x + 250, d->y - 160);
  g.frames(1);
}

// Lists the reported scores in sending order. The analytics log keeps growing until cleared, so
// tests clear it after opening the dialog and before the taps they measure. An event without a
// Score shows as "?".
std::vector<std::string> scores() {
  std::vector<std::string> out;
  for (const auto& [name, params] : analytics::sent())
    if (name == "GameScore_Send") out.push_back(params.value("Score", "?"));
  return out;
}

// The search text stops before the closing quote, so rate 4 matches a stored "4" as well as
// "4.000000". It would match "40" too, which the ratings 0 to 4 cannot produce.
bool has_saved_rate(Game& g, int rate) {
  return g.read_save("savedata.ini").find("feedbackRate=\"" + std::to_string(rate)) !=
         std::string::npos;
}

// The pixel at (x, y) of a screenshot, as RGB.
struct Pixel {
  int r = 0, g = 0, b = 0;
};
// Returns black if the picture cannot be loaded or converted, or if the point lies outside it.
// Black alone would pass a darkness check, so a test also needs checks for bright pixels, as the
// dialog screenshot test has.
Pixel pixel_at(const std::string& path, int x, int y) {
  Pixel out;
  SDL_Surface* raw = IMG_Load(path.c_str());
  if (!raw) return out;
  // RGBA32 fixes the byte order in memory as red, green, blue, alpha on every platform, so the
  // bytes can be read by index below.
  SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
  SDL_FreeSurface(raw);
  if (!s) return out;
  if (x >= 0 && y >= 0 && x < s->w && y < s->h) {
    // Rows are stepped by pitch, the row length in bytes, which may be more than width times 4
    // because of padding.
    const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
    out = {p[0], p[1], p[2]};
  }
  SDL_FreeSurface(s);
  return out;
}

}  // namespace

TEST(Rating, OpensFromTheMenuOwningInputWithFiveUnlitStars) {
  Game g(quick());
  obj_feedback_ask* d = open_from_menu(g);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(CTR().clickable_layer, kRatingLayer);
  EXPECT_EQ(g.e().count<obj_feedback_star>(), 5);
  EXPECT_EQ(g.e().count<obj_feedback_send>(), 1);
  EXPECT_NEAR(d->alpha, 1.0, 1e-9);
  // Image 1 is the unlit star and image 0 the lit one.
  for (int n = 0; n < 5; ++n) EXPECT_EQ(star(g, n)->image_index, 1) << "star " << n;
  // The menu behind it takes no presses now.
  obj_menu_button* select = nullptr;
  g.e().with<obj_menu_button>([&](obj_menu_button& m) {
    if (m.type == menu_select_level) select = &m;
  });
  ASSERT_NE(select, nullptr);
  g.tap(select->x, select->y);
  g.frames(10);
  EXPECT_FALSE(fading(g));
}

TEST(Rating, SendActsByTheStarsChosen) {
  // The score is the star number plus one, so no choice (-1) reports "0". Scores 0 and 1 leave the
  // dialog open, 2 and 3 bring the thank-you box, 4 and 5 open the store page.
  struct Case {
    int star;  // -1: none chosen
    const char* score;
    bool stays_open;
    bool thanks;
    bool store;
  } cases[] = {
      {-1, "0", true, false, false}, {0, "1", true, false, false}, {1, "2", false, true, false},
      {2, "3", false, true, false},  {3, "4", false, false, true}, {4, "5", false, false, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE("star " + std::to_string(k.star));
    // Each case gets its own save directory, so a rating stored by one case cannot reach the next.
    // Both games of a case share it, and the inner scopes end the first before the second starts.
    std::string dir = ondtest::temp_dir("rating");
    {
      Game g(quick(dir));
      ASSERT_NE(open_from_menu(g), nullptr);
      analytics::clear();
      url::clear_opened_urls();
      if (k.star >= 0) tap_star(g, k.star);
      // Choosing a star lights it and those numbered below it: star 2 lights 0, 1 and 2, while -1
      // lights none.
      for (int n = 0; n < 5; ++n)
        EXPECT_EQ(star(g, n)->image_index, n <= k.star ? 0 : 1) << "star " << n;
      tap_send(g);

      EXPECT_EQ(scores(), std::vector<std::string>{k.score});
      ctr& c = CTR();
      EXPECT_EQ(g.e().exists<obj_feedback_ask>(), k.stays_open);
      EXPECT_EQ(g.e().count<obj_feedback_star>(), k.stays_open ? 5 : 0);
      EXPECT_EQ(g.e().exists<obj_feedback_send>(), k.stays_open);
      // While the dialog stays open the stored rating remains 0, even though a score has been
      // reported.
      int stored = k.stays_open ? 0 : k.star;
      EXPECT_EQ(c.feedbackRate, stored);
      // Kept in the run file at once, not at the next save.
      if (stored > 0) EXPECT_TRUE(has_saved_rate(g, stored));

      obj_Asker* box = g.e().find<obj_Asker>();
      EXPECT_EQ(box != nullptr, k.thanks);
      if (box) EXPECT_EQ(box->myText, ask_text(100));
      EXPECT_EQ(url::opened_urls(), k.store ? std::vector<std::string>{config::kStoreUrl}
                                            : std::vector<std::string>{});
      EXPECT_EQ(c.clickable_layer, k.stays_open || k.thanks ? 10 : 0);
      EXPECT_FALSE(fading(g)) << "in the menu nothing else follows";
      if (k.stays_open) {
        // It stays until closed, and can still be rated.
        tap_star(g, 4);
        tap_send(g);
        // The log was not cleared after the first Send, so both reports must be there in order.
        EXPECT_EQ(scores(), (std::vector<std::string>{k.score, "5"}));
        EXPECT_EQ(c.feedbackRate, 4);
      }
    }
    // A good rating is back at the next start.
    {
      Game g(quick(dir));
      // Cases that stayed open were rated again with star 4, so that is what the second start must
      // load. The others load their first choice.
      EXPECT_EQ(CTR().feedbackRate, k.stays_open ? 4 : k.star);
    }
    std::filesystem::remove_all(dir);
  }
}

TEST(Rating, SlidingAlongTheRowLeavesTheLastStarUnderThePointer) {
  Game g(quick());
  obj_feedback_ask* d = open_from_menu(g);
  ASSERT_NE(d, nullptr);
  obj_feedback_star* third = star(g, 2);
  obj_feedback_star* first = star(g, 0);
  // The drag runs from star 2 back to star 0, so the rating must go down as well as up, and the
  // stars passed on the way must go dark again.
  g.drag(third->x, third->y, first->x, first->y, 10);
  EXPECT_EQ(d->rating, 0);
  EXPECT_EQ(star(g, 0)->image_index, 0);
  for (int n = 1; n < 5; ++n) EXPECT_EQ(star(g, n)->image_index, 1) << "star " << n;
  // Letting go off the row keeps the rating.
  g.drag(first->x, first->y, first->x, first->y + 200, 5);
  EXPECT_EQ(d->rating, 0);
}

TEST(Rating, HeldSendStaysSmallAndReportsOnceAfterTheRelease) {
  Game g(quick());
  ASSERT_NE(open_from_menu(g), nullptr);
  // Star 0 keeps the dialog open after Send, so b still exists when its scale and press are read
  // after the release.
  tap_star(g, 0);
  analytics::clear();
  obj_feedback_send* b = g.e().find<obj_feedback_send>();
  ASSERT_NE(b, nullptr);
  g.e().pointer_down(b->x, b->y);
  // The hold is far longer than the 30 frames allowed after the release, so a button acting on a
  // timer instead of the release would already have reported.
  g.frames(200);
  EXPECT_TRUE(scores().empty()) << "nothing while held";
  EXPECT_NEAR(b->scale, 0.9, 1e-6);
  g.e().pointer_up(b->x, b->y);
  g.frames(30);
  EXPECT_EQ(scores(), std::vector<std::string>{"1"});
  EXPECT_DOUBLE_EQ(b->scale, 1.0);
  EXPECT_EQ(b->press, 0);
}

TEST(Rating, TheCloseMarkNeverChangesTheStoredRating) {
  for (int before : {0, 2}) {
    SCOPED_TRACE("stored " + std::to_string(before));
    Game g(quick());
    CTR().feedbackRate = before;
    ASSERT_NE(open_from_menu(g), nullptr);
    analytics::clear();
    // Star 4 differs from both starting values, so a choice leaking into the stored rating would
    // show in the variable or the save file.
    tap_star(g, 4);
    tap_close(g);
    ctr& c = CTR();
    EXPECT_FALSE(g.e().exists<obj_feedback_ask>());
    EXPECT_EQ(g.e().count<obj_feedback_star>(), 0);
    EXPECT_FALSE(g.e().exists<obj_feedback_send>());
    EXPECT_EQ(c.feedbackRate, before);
    EXPECT_FALSE(has_saved_rate(g, 4));
    EXPECT_TRUE(scores().empty());
    EXPECT_EQ(c.clickable_layer, 0);
    EXPECT_FALSE(fading(g));
  }
}

TEST(Rating, AnotherOverlayOwningInputBlocksTheDialog) {
  Game g(quick());
  obj_feedback_ask* d = open_from_menu(g);
  ASSERT_NE(d, nullptr);
  CTR().clickable_layer = 103;  // e.g. the privacy prompt came over it
  analytics::clear();
  tap_star(g, 3);
  tap_send(g);
  tap_close(g);
  EXPECT_TRUE(g.e().exists<obj_feedback_ask>());
  EXPECT_EQ(d->rating, -1);
  EXPECT_TRUE(scores().empty());
  // A close that went through would set the layer to 0. Keeping 103 shows that the dialog does not
  // release input owned by another overlay.
  EXPECT_EQ(CTR().clickable_layer, 103);
}

TEST(Rating, OnTheInformationScreenClosingOrSendingLetsTheKeyDoorOpen) {
  enum How { close_mark, five_stars, two_stars };
  for (How how : {close_mark, five_stars, two_stars}) {
    SCOPED_TRACE("way " + std::to_string(how));
    Game g(quick());
    ctr& c = CTR();
    c.currentGlava = 0;
    c.currentLevel = 0;
    c.condition[0][10] = 0;
    go(g, "rm_roomInformation");
    ASSERT_TRUE(g.run_until([&] { return !fading(g); }, 60));
    auto* info = g.e().find<obj_information>();
    ASSERT_NE(info, nullptr);
    ASSERT_TRUE(g.e().exists<obj_feedback_ask>());
    // This wait is more than twice the 40 to 55 frames the count takes, so a count running behind
    // the dialog would have started the fade by now.
    g.frames(120);
    EXPECT_EQ(info->timer_start, 0) << "the count waits for the rating";
    EXPECT_FALSE(fading(g));

    if (how == close_mark) {
      tap_close(g);
    } else {
      // Star 4 is a score that opens the store and brings no box. Star 1 brings the thank-you box,
      // which has to be closed before the room can change.
      tap_star(g, how == five_stars ? 4 : 1);
      tap_send(g);
    }
    EXPECT_FALSE(g.e().exists<obj_feedback_ask>());
    // The count is marked as started even when the thank-you box is up; the box only holds it
    // back.
    EXPECT_EQ(info->timer_start, 1);
    if (how == two_stars) {
      // The thank-you box holds the count until it is closed.
      obj_Asker_Button* ok = g.e().find<obj_Asker_Button>();
      ASSERT_NE(ok, nullptr);
      g.frames(100);
      EXPECT_FALSE(fading(g));
      g.tap(ok->x, ok->y);
      ASSERT_TRUE(g.run_until([&] { return !g.e().exists<obj_Asker>(); }, 60));
    }
    int counted = 0;
    // The limit of 120 ends the loop if the door never opens, and the upper bound below then
    // fails.
    while (!fading(g) && counted < 120) {
      g.frames(1);
      ++counted;
    }
    EXPECT_GE(counted, 40);
    EXPECT_LE(counted, 55);
    g.settle();
    EXPECT_EQ(g.room(), "rm_ch1_8");
    EXPECT_EQ(c.condition[0][10], 1);
    EXPECT_EQ(c.feedbackRate, how == five_stars ? 4 : how == two_stars ? 1 : 0);
  }
}

TEST(Rating, TheInformationScreenOpensBeforeTheRatingBoxMakesItsPicture) {
  // The frame the room opens has its picture to show; the box, faint in
  // it, makes its kept picture in the next. None of those frames writes
  // text: the fade to the screen wrote the box's and its button's.
  Boot b;
  b.draw_every_frame = true;
  Game g(b);
  CTR().currentGlava = 0;
  CTR().currentLevel = 0;
  ondtest::rooms::go(g, "rm_ch1_10");
  g.frames(5);
  room_travel(room::kInformation);
  ASSERT_TRUE(g.run_until([&] { return g.room() == "rm_roomInformation"; }, 30));
  // Both counters are read after the fade has done its text writing, so later differences belong
  // to the new room's frames.
  const long made = gfx::kept_made(), written = fonts::cache_stats().written;
  // The room's first frame: the box's first step, and the first draw.
  ASSERT_TRUE(g.run_until([&] {
    auto* box = g.e().find<obj_feedback_ask>();
    return box && box->alpha > 0;
  }, 5));
  EXPECT_EQ(gfx::kept_made(), made) << "a picture kept in the frame the room opens";
  g.frames(1);
  EXPECT_EQ(gfx::kept_made(), made + 1) << "the rating box's picture";
  g.frames(3);
  EXPECT_EQ(fonts::cache_stats().written, written);
}

TEST(Rating, LooksLikeARatingDialog) {
  Boot b;  // drawn
  Game g(b);
  obj_feedback_ask* d = open_from_menu(g);
  ASSERT_NE(d, nullptr);
  tap_star(g, 2);
  g.frames(2);
  std::string shot = ondtest::temp_dir("rating-shot") + "/rating.png";
  ASSERT_TRUE(g.screenshot(shot));
  // A lit star has strong red and green with little blue. The limits are loose so that shading at
  // the star's middle does not matter.
  auto gold = [](Pixel p) { return p.r > 180 && p.g > 120 && p.b < 140; };
  for (int n = 0; n < 5; ++n) {
    obj_feedback_star* st = star(g, n);
    Pixel p = pixel_at(shot, static_cast<int>(st->x), static_cast<int>(st->y));
    EXPECT_EQ(gold(p), n <= 2) << "star " << n << " rgb " << p.r << "," << p.g << "," << p.b;
  }
  // The veil darkens the menu around the box; the close mark stands out.
  Pixel corner = pixel_at(shot, 1500, 100);
  EXPECT_LT(corner.r + corner.g + corner.b, 3 * 40);
  // The sample lies 22 pixels right of the tap point, at the same height. The check below needs an
  // average above 120 per channel, against under 40 for the veil.
  Pixel mark = pixel_at(shot, static_cast<int>(d->x + 250 + 44 * 0.5), static_cast<int>(d->y - 160));
  EXPECT_GT(mark.r + mark.g + mark.b, 3 * 120);
  std::filesystem::remove_all(std::filesystem::path(shot).parent_path());
}

// The level description (its photo fading in after three seconds, then
// kept with it) and the rating box, drawn from their kept pictures and
// piece by piece. Fading, each fades as one picture.
TEST(RatingLook, TheDescriptionAndTheRatingBoxFromKeptPicturesDrawWhatTheirPiecesDraw) {
  using ondtest::Shot;
  struct Case {
    const char* room;
    const char* object;
    std::vector<Shot> shots;
  };
  const std::vector<Case> cases = {
      {"rm_LevelChooser", "obj_LevelDescription",
       {{3, "fading in", 3, 16, 0.04}, {20, "shown", 0.25, 4, 0.0003},
        {36, "its photo fading in", 0.25, 4, 0.0003}, {60, "with its photo", 0.25, 4, 0.0003}}},
      {"rm_mainMenu", "obj_feedback_ask", {{3, "fading in", 3, 16, 0.04}, {20, "shown", 0.25, 4, 0.0003}}},
  };
  for (const Case& c : cases) {
    // Boots a new game for each way of drawing, so both runs start from the same state and take
    // their photos at the same moments.
    auto shots = [&](bool layered) {
      Game g;
      go(g, c.room);
      g.frames(30);
      CTR().currentLevel = 0;
      CTR().clickable_layer = 1;
      Instance* i = g.e().instance_create(800, 450, 0, c.object);
      // Only the cast matching the created object gives a pointer, so one lambda serves both
      // cases. The switch is set before any further frame runs, so no shot mixes the two ways.
      if (auto* d = dynamic_cast<obj_LevelDescription*>(i)) d->use_layer = layered;
      if (auto* r = dynamic_cast<obj_feedback_ask*>(i)) r->use_layer = layered;
      return ondtest::photos(g, c.shots, [](int) {});
    };
    SCOPED_TRACE(c.object);
    ondtest::expect_alike(c.shots, shots(true), shots(false));
  }
}

TEST(RatingLook, TheDescriptionsPhotoLaidIntoItsPictureShowsWhatThePictureMadeWholeShows) {
  // Once shown, the photo is laid into the description's picture alone:
  // every frame shows exactly what the picture made again whole shows, and
  // far fewer pixels are made.
  const std::vector<ondtest::Shot> shots = {
      {20, "without its photo", 0, 0, 0}, {41, "its photo just laid in", 0, 0, 0}, {60, "with its photo", 0, 0, 0}};
  auto shots_of = [&](bool by_parts, long& area) {
    Game g;
    go(g, "rm_LevelChooser");
    g.frames(30);
    CTR().currentLevel = 0;
    CTR().clickable_layer = 1;
    // The area is counted from here, which leaves out pictures made while the room was opening.
    const long made = gfx::kept_made_area();
    auto* d = static_cast<obj_LevelDescription*>(
        g.e().instance_create(800, 450, 0, "obj_LevelDescription"));
    d->by_parts = by_parts;
    std::vector<pixels::Image> out = ondtest::photos(g, shots, [](int) {});
    // Without this check the comparison could pass with no photo in either run.
    EXPECT_GE(d->alpha2, 1) << "the photo shown";
    area = gfx::kept_made_area() - made;
    return out;
  };
  long parts = 0, whole = 0;
  std::vector<pixels::Image> by_parts = shots_of(true, parts);
  ondtest::expect_alike(shots, by_parts, shots_of(false, whole));
  // Cross-multiplied to stay in whole numbers: the area made by parts must be under two thirds of
  // the other, for example below 600 when the whole way makes 900.
  EXPECT_LT(parts * 3, whole * 2) << "the photo's box made again, not the whole picture";
}
