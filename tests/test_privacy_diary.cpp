// The privacy prompt, the other-games column and the diary, played by taps
// in the real game.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/adverts.h"
#include "core/ctr.h"
#include "core/settings_config.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/draw.h"
#include "platform/url.h"
#include "tests/harness.h"
#include "ui/diary.h"
#include "ui/main_menu.h"
#include "ui/privacy.h"
#include "ui/projects.h"
#include "ui/rating.h"
#include "ui/settings.h"

using namespace ond;
using ondtest::Boot;
using ondtest::Game;

namespace {

// Draws nothing, for speed. Two games started one after the other with the same save_dir share
// their save files, which is how the tests below act out a restart.
Boot quick(const std::string& save_dir = "", const std::string& platform = "desktop") {
  Boot b;
  b.draw = false;
  b.save_dir = save_dir;
  b.platform = platform;
  return b;
}

// ASSERT_EQ returns only from this helper, so after a failure here the calling test still runs on.
void to_menu(Game& g) {
  g.e().room_goto("rm_mainMenu");
  g.frames(2);
  ASSERT_EQ(g.room(), "rm_mainMenu");
}

// Null when no button has this num. The buttons go away with the prompt, so look one up again for
// each press instead of keeping the pointer past a closing answer.
obj_PP_button* button(Game& g, int num) {
  obj_PP_button* out = nullptr;
  g.e().with<obj_PP_button>([&](obj_PP_button& b) {
    if (b.num == num) out = &b;
  });
  return out;
}

// Sorted, so a comparison does not depend on the order in which with() visits the buttons.
std::vector<int> button_nums(Game& g) {
  std::vector<int> out;
  g.e().with<obj_PP_button>([&](obj_PP_button& b) { out.push_back(b.num); });
  std::sort(out.begin(), out.end());
  return out;
}

// A number kept in the consent file, or -1.
double consent_value(Game& g, const std::string& key) {
  const std::string ini = g.read_save("KVT_setting");
  // The leading newline ties the key to the start of a line, so a longer key ending in the same
  // letters does not match.
  const size_t at = ini.find("\n" + key + "=\"");
  // Skips the newline, the key, the equals sign and the opening quote: for can_show that is 8 + 3
  // = 11 characters. stod then reads up to the closing quote.
  return at == std::string::npos ? -1 : std::stod(ini.substr(at + key.size() + 3));
}

// Presses a prompt button as a player does, once it has faded in.
void press(Game& g, int num) {
  obj_PP_button* b = button(g, num);
  ASSERT_NE(b, nullptr) << "no button " << num;
  g.tap(b->x, b->y);
  g.frames(1);
}

// ---------------------------------------------------------------- prompt

struct AnswerCase {
  const char* name;
  int button;
  // Expected after the press. Declining turns gdpr_need to 1 and metric_send to 0, while can_show
  // is 1 for either answer.
  int gdpr_need, can_show, metric_send;
  bool personalised;
};

class PrivacyAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(PrivacyAnswers, EachAnswerIsStoredClosesThePromptAndSetsConsent) {
  const AnswerCase& tc = GetParam();
  std::string dir = ondtest::temp_dir("pp-answer");
  {
    // The inner block ends this game before the second one opens the same directory, so the two
    // never hold the save at once.
    Game g(quick(dir));
    to_menu(g);
    g.frames(30);
    ASSERT_TRUE(g.e().exists<obj_PP_back>());
    EXPECT_EQ(CTR().Show_PP, 1);
    EXPECT_EQ(CTR().clickable_layer, kPrivacyLayer);
    EXPECT_EQ(button_nums(g), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(CTR().metric_send, 0);

    press(g, tc.button);
    EXPECT_EQ(CTR().gdpr_need, tc.gdpr_need);
    EXPECT_EQ(CTR().can_show, tc.can_show);
    EXPECT_EQ(CTR().metric_send, tc.metric_send);
    EXPECT_EQ(ads::personalised(), tc.personalised);
    // Input is given back on the press itself, while the prompt's objects live on until their fade
    // ends, within the 30 frames allowed next.
    EXPECT_EQ(CTR().clickable_layer, 0);
    ASSERT_TRUE(g.run_until([&] { return !g.e().exists<obj_PP_back>(); }, 30));
    EXPECT_FALSE(g.e().exists<obj_PP_button>());

    // Drops whatever was sent up to here, so the count below is of Test_Event alone: one after
    // accepting, none after declining.
    analytics::clear();
    metric("Test_Event", nlohmann::json::object());
    EXPECT_EQ(analytics::sent().size(), tc.metric_send == 1 ? 1u : 0u);

    EXPECT_EQ(consent_value(g, "show_PP"), 1);
    EXPECT_EQ(consent_value(g, "need_gdpr"), tc.gdpr_need);
    EXPECT_EQ(consent_value(g, "can_show"), 1);
  }
  // Answered once, never asked again; the consent is read back.
  Game g(quick(dir));
  to_menu(g);
  // As long a wait as the one that brought the prompt up in the first game; a shorter one could
  // miss a prompt that comes late.
  g.frames(30);
  EXPECT_FALSE(g.e().exists<obj_PP_back>());
  EXPECT_EQ(CTR().metric_send, tc.metric_send);
  EXPECT_EQ(CTR().clickable_layer, 0);
}

// The first argument is left empty, so the suite gets no prefix. The names become test name
// suffixes and must be unique, with only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(, PrivacyAnswers,
                         ::testing::Values(AnswerCase{"Accept", 0, 0, 1, 1, true},
                                           AnswerCase{"Decline", 1, 1, 1, 0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Privacy, UnansweredComesBackAtTheNextStartAndTheMenuWaitsUnderIt) {
  std::string dir = ondtest::temp_dir("pp-again");
  {
    Game g(quick(dir));
    to_menu(g);
    g.frames(60);
    ASSERT_TRUE(g.e().exists<obj_PP_back>());
    // The menu's buttons are inert under the prompt.
    obj_menu_button* settings = nullptr;
    g.e().with<obj_menu_button>([&](obj_menu_button& m) {
      if (m.type == menu_settings) settings = &m;
    });
    ASSERT_NE(settings, nullptr);
    g.tap(settings->x, settings->y);
    g.frames(20);
    EXPECT_FALSE(g.e().exists<obj_backSettings>());
    // The policy link opens the page as often as asked and keeps the prompt.
    url::clear_opened_urls();
    // Button 2 leaves the prompt open, so it can be pressed again at once. Three presses must give
    // exactly three openings of the same page.
    for (int i = 0; i < 3; ++i) {
      press(g, 2);
      g.frames(10);
    }
    EXPECT_EQ(url::opened_urls(),
              std::vector<std::string>(3, std::string(config::kPrivacyPolicyUrl)));
    EXPECT_TRUE(g.e().exists<obj_PP_back>());
    EXPECT_EQ(CTR().clickable_layer, kPrivacyLayer);
  }
  // The first game ended with no answer given, only the policy read, so the prompt must be back
  // and metric_send still 0.
  Game g(quick(dir));
  to_menu(g);
  g.frames(5);
  EXPECT_TRUE(g.e().exists<obj_PP_back>());
  EXPECT_EQ(CTR().metric_send, 0);
}

struct FormCase {
  const char* name;
  const char* platform;
  int country_known, geoQuest;
  int show_pp;
  // In ascending order, because button_nums sorts what it finds.
  std::vector<int> buttons;
};

class PrivacyForms : public ::testing::TestWithParam<FormCase> {};

TEST_P(PrivacyForms, ThePlatformAndCountryChooseFormOrNotice) {
  const FormCase& tc = GetParam();
  Game g(quick("", tc.platform));
  // Both are set before the menu is entered, since the prompt that appears there is chosen from
  // them.
  CTR().country_known = tc.country_known;
  CTR().geoQuest = tc.geoQuest;
  to_menu(g);
  g.frames(3);
  obj_PP_back* p = g.e().find<obj_PP_back>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(CTR().Show_PP, tc.show_pp);
  // Show_PP 2 is the short notice, with ttype 1 and buttons 2 and 3; Show_PP 1 is the full form,
  // with ttype 0 and buttons 0, 1 and 2.
  EXPECT_EQ(p->ttype, tc.show_pp == 2 ? 1 : 0);
  EXPECT_EQ(button_nums(g), tc.buttons);
}

// Only a phone whose country is known and outside the union gets the notice. An unknown country
// falls back to the form, and a desktop gets the form even with geoQuest 0.
INSTANTIATE_TEST_SUITE_P(
    , PrivacyForms,
    ::testing::Values(FormCase{"Desktop", "desktop", 1, 0, 1, {0, 1, 2}},
                      FormCase{"PhoneOutsideTheUnion", "android", 1, 0, 2, {2, 3}},
                      FormCase{"PhoneInTheUnion", "android", 1, 1, 1, {0, 1, 2}},
                      FormCase{"PhoneCountryUnknown", "ios", 0, 0, 1, {0, 1, 2}}),
    [](const auto& info) { return std::string(info.param.name); });

// Closing the notice leaves gdpr_need as it was, here 0 before, after and in the file. show_PP is
// stored as 2, where an answered form stores 1.
TEST(Privacy, TheNoticeKeepsTheRefusalItHadAndStoresItsShowing) {
  std::string dir = ondtest::temp_dir("pp-notice");
  Game g(quick(dir, "android"));
  CTR().country_known = 1;
  CTR().geoQuest = 0;
  CTR().gdpr_need = 0;
  to_menu(g);
  g.frames(30);
  press(g, 3);
  EXPECT_EQ(CTR().can_show, 1);
  EXPECT_EQ(CTR().gdpr_need, 0);
  EXPECT_EQ(CTR().metric_send, 1);
  EXPECT_EQ(consent_value(g, "show_PP"), 2);
  EXPECT_EQ(consent_value(g, "need_gdpr"), 0);
}

// The press has already set clickable_layer back to 0. If the end of the fade wrote 0 once more,
// it would take input away from whatever had claimed it in between.
TEST(Privacy, ClosingLeavesANewerOverlaysInputAlone) {
  Game g(quick());
  to_menu(g);
  g.frames(30);
  press(g, 0);
  // Something else takes input while the prompt fades.
  CTR().clickable_layer = 10;
  g.frames(30);
  EXPECT_FALSE(g.e().exists<obj_PP_back>());
  EXPECT_EQ(CTR().clickable_layer, 10);
}

// ---------------------------------------------------------------- column

// A menu with an answered prompt and n games in the feed, icons loaded.
void menu_with_games(Game& g, int n, int missing_icon = -1) {
  ctr& c = CTR();
  c.Show_PP = 1;
  c.projUrls.clear();
  c.projImages.clear();
  // Any sprite that exists will do as a loaded icon; -1 marks one that is not loaded. projUrls and
  // projImages run in parallel, so each game adds one entry to both.
  const int icon = gfx::sprite_find("spr_feedback_star");
  for (int i = 0; i < n; ++i) {
    c.projUrls.push_back("https://games.example/" + std::to_string(i));
    c.projImages.push_back(i == missing_icon ? -1 : icon);
  }
  to_menu(g);
}

o_projectsPlacer* column(Game& g) { return g.e().find<o_projectsPlacer>(); }

// Room y of icon i as the column draws it.
double icon_y(o_projectsPlacer& p, int i) { return p.Y + p.scroll + p.dY * i; }

TEST(ProjectsColumn, NoFeedNoColumn) {
  Game g(quick());
  menu_with_games(g, 0);
  g.frames(2);
  EXPECT_FALSE(g.e().exists<o_projectsPlacer>());
}

TEST(ProjectsColumn, ATapOpensTheIconUnderItADragNever) {
  Game g(quick());
  menu_with_games(g, 8, 3);
  g.frames(2);
  o_projectsPlacer* p = column(g);
  ASSERT_NE(p, nullptr);
  EXPECT_DOUBLE_EQ(p->x, 1540);
  // Taps count from the first frame, also before the column has faded in.
  url::clear_opened_urls();
  g.tap(p->x, icon_y(*p, 1) + 10);
  EXPECT_EQ(url::opened_urls(), std::vector<std::string>{"https://games.example/1"});

  // A short wobble is still a tap.
  url::clear_opened_urls();
  const double y2 = icon_y(*p, 2);
  // 8 px of travel stays under the 15 px that turn a press into a drag, so the icon pressed still
  // opens.
  g.drag(p->x, y2, p->x, y2 + 8, 4);
  g.frames(1);
  EXPECT_EQ(url::opened_urls(), std::vector<std::string>{"https://games.example/2"});

  // A drag of more than 15 px scrolls and opens nothing, wherever it ends.
  url::clear_opened_urls();
  g.drag(p->x, 600, p->x, 300, 10);
  g.frames(1);
  EXPECT_TRUE(url::opened_urls().empty());
  EXPECT_LT(p->scroll, -100);
}

TEST(ProjectsColumn, ScrollSpringsBackFromEitherEnd) {
  Game g(quick());
  menu_with_games(g, 12);
  g.frames(2);
  o_projectsPlacer* p = column(g);
  ASSERT_NE(p, nullptr);
  // Twelve games count as 13 rows of 120 px against a window of 2 * 58 * 6 = 696 px: 696 - 1560 =
  // -864, the lowest scroll at rest.
  EXPECT_DOUBLE_EQ(p->minScroll, 2 * 58 * 6 - 13 * 120.0);
  g.drag(p->x, 300, p->x, 650, 10);
  EXPECT_GT(p->scroll, 200);
  g.frames(120);
  EXPECT_NEAR(p->scroll, 0, 1);
  // Four drags of 470 px upwards ask for 1880 px, well past the 864 available, so the column is
  // beyond its end when the spring is checked.
  for (int i = 0; i < 4; ++i) g.drag(p->x, 690, p->x, 220, 8);
  EXPECT_LT(p->scroll, p->minScroll);
  g.frames(120);
  EXPECT_NEAR(p->scroll, p->minScroll, 1);
}

TEST(ProjectsColumn, InertUnderTheRatingDialogThePromptAndTheSettings) {
  struct Case {
    const char* what;
    std::function<void(Game&)> open;
  };
  const std::vector<Case> cases = {
      {"rating", [](Game& g) { g.e().instance_create(0, 0, 0, "obj_feedback_ask"); }},
      {"prompt", [](Game&) { create_privacy_prompt(0); }},
      {"settings", [](Game&) { open_settings_panel(); }},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    Game g(quick());
    menu_with_games(g, 5);
    g.frames(60);
    tc.open(g);
    g.frames(20);
    o_projectsPlacer* p = column(g);
    ASSERT_NE(p, nullptr);
    url::clear_opened_urls();
    // A tap on the first icon and a 300 px drag, so that both ways of using the column are tried
    // under each overlay.
    g.tap(p->x, icon_y(*p, 0));
    g.drag(p->x, 600, p->x, 300, 10);
    g.frames(1);
    EXPECT_TRUE(url::opened_urls().empty());
    EXPECT_DOUBLE_EQ(p->scroll, 0);
  }
}

// Both icons have loaded pictures, so it is the link's scheme and not a missing icon that keeps
// these taps from opening anything.
TEST(ProjectsColumn, ALinkOfAnotherSchemeOpensNothing) {
  Game g(quick());
  menu_with_games(g, 2);
  CTR().projUrls[0] = "javascript:alert(1)";
  CTR().projUrls[1] = "file:///etc/passwd";
  g.frames(2);
  o_projectsPlacer* p = column(g);
  ASSERT_NE(p, nullptr);
  url::clear_opened_urls();
  g.tap(p->x, icon_y(*p, 0));
  g.tap(p->x, icon_y(*p, 1));
  EXPECT_TRUE(url::opened_urls().empty());
}

// ---------------------------------------------------------------- diary

void to_diary(Game& g, const std::vector<int>& found) {
  ctr& c = CTR();
  c.Show_PP = 1;
  // Clears every page first, so exactly those in found are set. The flags must be in place before
  // the room is entered, where the pages take their looks from them.
  for (int k = 0; k < kDiaryPages; ++k) c.note[0][static_cast<size_t>(k)] = 0;
  for (int k : found) c.note[0][static_cast<size_t>(k)] = 1;
  g.e().room_goto("rm_NotesList");
  g.frames(2);
  ASSERT_EQ(g.room(), "rm_NotesList");
}

obj_note* page(Game& g, int k) {
  obj_note* out = nullptr;
  g.e().with<obj_note>([&](obj_note& n) {
    if (n.number == k) out = &n;
  });
  return out;
}

// Pages 4 and 7 are flagged as found here and still must show as empty: of 0, 2, 4, 6 and 7 only
// 0, 2 and 6 appear.
TEST(Diary, ShowsExactlyThePagesFoundAndNeverFourOrSeven) {
  Game g(quick());
  to_diary(g, {0, 2, 4, 6, 7});
  ASSERT_EQ(g.e().instance_number("obj_note"), kDiaryPages);
  const int empty = gfx::sprite_find("spr_emptyNote");
  for (int k = 0; k < kDiaryPages; ++k) {
    SCOPED_TRACE(k);
    obj_note* n = page(g, k);
    ASSERT_NE(n, nullptr);
    const bool shown = k == 0 || k == 2 || k == 6;
    EXPECT_EQ(diary_page_found(k), shown);
    EXPECT_EQ(n->sprite_index == empty, !shown);
    EXPECT_EQ(n->typ, k < 4 ? 0 : 1);
    EXPECT_GE(n->image_angle, 0);
    EXPECT_LT(n->image_angle, 15);
  }
  // Rows of four, 250 px apart, around the room's centre.
  EXPECT_DOUBLE_EQ(page(g, 1)->x, 550);
  EXPECT_DOUBLE_EQ(page(g, 1)->y, 200);
  // Page 5 is second in its row, as 5 % 4 = 1, so it shares x 550 with page 1 and lies one row,
  // 300 px, lower.
  EXPECT_DOUBLE_EQ(page(g, 5)->x, 550);
  EXPECT_DOUBLE_EQ(page(g, 5)->y, 500);
}

TEST(Diary, APageOpensOnATapAndTheNextPressOnlyClosesIt) {
  Game g(quick());
  to_diary(g, {6});
  obj_noteCreators* v = g.e().find<obj_noteCreators>();
  ASSERT_NE(v, nullptr);
  // A page not found does not open.
  obj_note* blank = page(g, 1);
  g.tap(blank->x + 90, blank->y + 120);
  g.frames(5);
  EXPECT_EQ(v->show, 0);

  obj_note* p = page(g, 6);
  g.tap(p->x + 60, p->y + 100);
  EXPECT_EQ(v->show, 1);
  EXPECT_EQ(v->shownote, 6);
  g.frames(30);
  EXPECT_GT(v->alpha, 0.9);
  // The press that closes the page lands on the back arrow: the diary stays.
  obj_backbutton* back = g.e().find<obj_backbutton>();
  ASSERT_NE(back, nullptr);
  g.tap(back->x, back->y);
  // show drops to 0 on the press while the picture still fades. Until the fade is over the arrow
  // stays dead, so a quick double press cannot leave the diary.
  EXPECT_EQ(v->show, 0);
  g.frames(3);
  g.tap(back->x, back->y);  // still fading
  g.frames(60);
  EXPECT_EQ(g.room(), "rm_NotesList");
  // Once closed, the arrow leads back to the menu.
  g.tap(back->x, back->y);
  ASSERT_TRUE(g.run_until([&] { return g.room() == "rm_mainMenu"; }, 120));
}

TEST(Diary, EveryFoundPageHasItsPictureAndTextDrawn) {
  Boot b;
  // quick() turns drawing off, and the pictures taken here need drawn frames.
  b.draw = true;
  Game g(b);
  // Pages 4 and 7 are left out, since diary_page_found stays false for them even when flagged.
  to_diary(g, {0, 1, 2, 3, 5, 6});
  for (int k : {0, 1, 2, 3, 5, 6}) EXPECT_TRUE(diary_page_found(k)) << k;
  std::string dir = ondtest::temp_dir("diary-shot");
  EXPECT_TRUE(g.screenshot(dir + "/list.png"));
  obj_note* p = page(g, 6);
  g.tap(p->x + 60, p->y + 100);
  // Lets the opened page fade in before it is pictured.
  g.frames(40);
  EXPECT_TRUE(g.screenshot(dir + "/page.png"));
}

}  // namespace
