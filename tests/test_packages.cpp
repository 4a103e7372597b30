// Advert, analytics, push and share packages: the events the game waits for,
// the advert load/show cycle, the house advert's close button and the
// one-line analytics log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/packages.h"

namespace {

using nlohmann::json;
namespace ads = ond::ads;
namespace packages = ond::packages;

// Each call runs one poll, and polls are the clock here: load delays and the house advert's wait
// count down by them, so an extra call in a test shifts its timing.
std::vector<json> poll_events() {
  std::vector<json> got;
  packages::poll([&](const json& ev) { got.push_back(ev); });
  return got;
}

// An event with no "event" key gives an empty string, so it still takes its place in the list and
// fails the comparison.
std::vector<std::string> names(const std::vector<json>& events) {
  std::vector<std::string> out;
  for (const auto& ev : events) out.push_back(ev.value("event", std::string()));
  return out;
}

// The packages are shared by the whole process, so each test begins from a fresh headless start,
// and TearDown leaves them initialised headless for whatever runs next.
class Packages : public ::testing::Test {
 protected:
  void SetUp() override {
    ond::log_set_quiet(true);
    start(true);
  }
  void TearDown() override {
    packages::shutdown();
    packages::init(true);
    ond::log_set_quiet(false);
  }
  // Shutting down first lets a test call this again midway, in either mode. The show count is then
  // expected to be 0 again, which the loops over units rely on.
  static void start(bool headless) {
    packages::shutdown();
    packages::init(headless);
  }
};

// One advert unit seen through the game's calls.
struct UnitCalls {
  const char* label;
  void (*load)();
  bool (*ready)();
  bool (*show)();
  const char* loaded_event;
  const char* failed_event;
  const char* closed_event;
};

// The order matters: WithoutFillNothingEverLoads picks the rewarded unit as kUnits[1].
const UnitCalls kUnits[] = {
    {"interstitial", ads::interstitial_load, ads::interstitial_ready, ads::interstitial_show,
     "onInterstitialLoaded", "onInterstitialLoadFailed", "onInterstitialClosed"},
    {"rewarded", ads::rewarded_load, ads::rewarded_ready, ads::rewarded_show,
     "onRewardedVideoLoaded", "onRewardedVideoLoadFailed", "onRewardedVideoClosed"},
};

// Polls until the unit is ready; returns the number of polls (-1: never).
int polls_until_ready(const UnitCalls& u, int limit, std::vector<json>* seen = nullptr) {
  // Readiness is looked at only after a poll, so the lowest answer is 1, even for a unit that was
  // ready before the call. On -1 all the polls up to the limit have been spent.
  for (int n = 1; n <= limit; ++n) {
    auto evs = poll_events();
    // Events of the poll that made the unit ready are kept too, so the loaded event is among them.
    if (seen) seen->insert(seen->end(), evs.begin(), evs.end());
    if (u.ready()) return n;
  }
  return -1;
}

TEST_F(Packages, InitAnswersOnceANextPollAndKeepsTheConsentFlag) {
  ads::init(true);
  EXPECT_TRUE(ads::personalised());
  ads::init(false);  // a second init only updates the flag
  EXPECT_FALSE(ads::personalised());
  ads::set_personalised(true);
  EXPECT_TRUE(ads::personalised());

  // Both calls to init came before this poll, yet only one "initialize" may arrive, and none on
  // the poll after.
  auto evs = poll_events();
  ASSERT_EQ(evs.size(), 1u);
  EXPECT_EQ(evs[0]["type"], "ads");
  EXPECT_EQ(evs[0]["event"], "initialize");
  EXPECT_TRUE(poll_events().empty());
}

TEST_F(Packages, LoadIsReadyAfterItsDelayAndASecondLoadDoesNotRestartIt) {
  struct Case {
    bool headless;
    int frames;
  };
  // Headless a load takes one poll, in window mode 30.
  for (const Case c : {Case{true, 1}, Case{false, 30}}) {
    for (const UnitCalls& u : kUnits) {
      SCOPED_TRACE(std::string(u.label) + (c.headless ? " headless" : " window"));
      start(c.headless);
      u.load();
      EXPECT_FALSE(u.ready());
      std::vector<json> seen;
      if (c.frames > 1) {
        // This poll's events are thrown away: a loaded event arriving this early would be missing
        // from seen and fail the check on names below.
        poll_events();
        u.load();  // asked again while loading
      }
      int polls = polls_until_ready(u, 100, &seen);
      // Adds the poll made by hand above. The helper should return 29, giving 30; had the second
      // load restarted the delay, it would return 30 and the sum would be 31.
      if (c.frames > 1) ++polls;
      EXPECT_EQ(polls, c.frames);
      EXPECT_EQ(names(seen), std::vector<std::string>{u.loaded_event});
    }
  }
}

TEST_F(Packages, ShowUsesTheLoadedAdvertUp) {
  for (const UnitCalls& u : kUnits) {
    SCOPED_TRACE(u.label);
    start(true);
    // A refused show must not count either, as the next line checks.
    EXPECT_FALSE(u.show()) << "nothing loaded yet";
    EXPECT_EQ(ads::shows_count(), 0);

    u.load();
    ASSERT_EQ(polls_until_ready(u, 5), 1);
    EXPECT_TRUE(u.show());
    EXPECT_FALSE(u.ready());
    EXPECT_FALSE(u.show()) << "the same advert shown twice";
    EXPECT_EQ(ads::shows_count(), 1);

    // Once shown, the unit can be loaded again, and the new load takes its own poll to become
    // ready.
    u.load();
    EXPECT_EQ(polls_until_ready(u, 5), 1);
    EXPECT_TRUE(u.show());
    EXPECT_EQ(ads::shows_count(), 2);
  }
}

TEST_F(Packages, HeadlessShowCompletesOnTheNextPoll) {
  ads::rewarded_load();
  ads::interstitial_load();
  // One poll is enough for both units, as each headless load takes a single one.
  poll_events();

  ASSERT_TRUE(ads::rewarded_show());
  // Headless, a show puts no advert on screen, so there is nothing to close: the completed and
  // closed events simply come with the next poll, the reward first.
  EXPECT_FALSE(ads::showing());
  EXPECT_EQ(names(poll_events()),
            (std::vector<std::string>{"onRewardedVideoCompleted", "onRewardedVideoClosed"}));

  // An interstitial grants nothing.
  ASSERT_TRUE(ads::interstitial_show());
  EXPECT_EQ(names(poll_events()), std::vector<std::string>{"onInterstitialClosed"});
}

TEST_F(Packages, WithoutFillNothingEverLoads) {
  ads::set_fill(false);
  for (const UnitCalls& u : kUnits) {
    SCOPED_TRACE(u.label);
    u.load();
    std::vector<json> seen;
    // All 100 polls run out, and the failure may be reported only once in that time: a load that
    // failed is not tried again by itself.
    EXPECT_EQ(polls_until_ready(u, 100, &seen), -1);
    EXPECT_EQ(names(seen), std::vector<std::string>{u.failed_event});
    EXPECT_FALSE(u.show());
  }
  // Nothing restarts the packages between the units, so this covers the refused shows of both.
  EXPECT_EQ(ads::shows_count(), 0);

  // A failed load may be retried once adverts are there again.
  ads::set_fill(true);
  ads::rewarded_load();
  EXPECT_EQ(polls_until_ready(kUnits[1], 5), 1);
}

TEST_F(Packages, HouseAdvertClosesOnlyByItsButtonAfterTheWait) {
  start(false);
  ads::rewarded_load();
  ads::interstitial_load();
  // Both loads were asked for before the first poll, so they run side by side and one delay serves
  // for both.
  for (int i = 0; i < ads::load_frames(); ++i) poll_events();
  ASSERT_TRUE(ads::rewarded_ready());
  ASSERT_TRUE(ads::interstitial_ready());
  EXPECT_FALSE(ads::handle_pointer(800, 450, true)) << "no advert: input goes to the game";

  ASSERT_TRUE(ads::rewarded_show());
  EXPECT_TRUE(ads::showing());
  // The refused show must not use up the interstitial, which stays ready behind the rewarded
  // advert.
  EXPECT_FALSE(ads::interstitial_show()) << "one advert at a time";
  EXPECT_TRUE(ads::interstitial_ready());

  // The close X sits in the top right corner of the 1600x900 GUI.
  const double close_x = 1600 - 75, close_y = 75;
  // The result tells whether the advert took the input, not whether it closed: while it shows, a
  // press too early or off the button is kept from the game as well.
  EXPECT_TRUE(ads::handle_pointer(close_x, close_y, true));
  EXPECT_TRUE(ads::showing()) << "closed before the wait was over";

  std::vector<json> during;
  // The wait is counted in polls. Its end only makes the button work; the advert neither closes
  // nor pays out by itself.
  for (int i = 0; i < ads::kHouseAdFrames; ++i) {
    auto evs = poll_events();
    during.insert(during.end(), evs.begin(), evs.end());
  }
  EXPECT_TRUE(during.empty()) << "no reward before the advert is closed";
  EXPECT_TRUE(ads::showing()) << "the advert waits for the player";

  EXPECT_TRUE(ads::handle_pointer(800, 450, true));
  EXPECT_TRUE(ads::handle_pointer(close_x, close_y, false)) << "a move is not a press";
  EXPECT_TRUE(ads::showing());

  EXPECT_TRUE(ads::handle_pointer(close_x, close_y, true));
  EXPECT_FALSE(ads::showing());
  // Closing by the button posts the events, and the next poll delivers them, the reward before the
  // close.
  EXPECT_EQ(names(poll_events()),
            (std::vector<std::string>{"onRewardedVideoCompleted", "onRewardedVideoClosed"}));
}

// The panel hides the game and the X is drawn where the press is taken.
TEST_F(Packages, HouseAdvertCoversTheScreenWithItsCloseButtonTopRight) {
  // Drawing may already be set up by an earlier test in this process, so it is started only when
  // it is not ready.
  ASSERT_TRUE(ond::gfx::ready() || ond::gfx::init(true, 1600, 900, "ads test"));
  start(false);
  ads::interstitial_load();
  for (int i = 0; i < ads::load_frames(); ++i) poll_events();
  ASSERT_TRUE(ads::interstitial_show());
  // The wait has to be over before the frame is drawn, as the button must take the press at the
  // end.
  for (int i = 0; i < ads::kHouseAdFrames; ++i) poll_events();

  const int w = ond::gfx::design_width(), h = ond::gfx::design_height();
  ond::gfx::begin_frame(ond::ViewDef{});
  ond::gfx::begin_gui();
  ond::gfx::draw_rectangle_colour(0, 0, w, h, ond::gfx::c_white, 1, false);  // the game
  // A colour set beforehand shows whether the overlay puts back the drawing state it changes.
  ond::gfx::set_colour(ond::gfx::c_red);
  ads::draw_overlay();
  EXPECT_EQ(ond::gfx::get_colour(), ond::gfx::c_red) << "drawing state left changed";
  ond::gfx::end_frame();

  // The white underneath has a low byte of 0xFF. A black panel at half strength would leave about
  // 0x80 and fail, so the cover has to be nearly solid to get below 0x40.
  for (auto [x, y] : {std::pair{5, 5}, {w - 5, h - 5}, {5, h - 5}, {w / 2, 200}})
    EXPECT_LT(ond::gfx::read_pixel(x, y) & 0xFF, 0x40) << "game shows through at " << x << "," << y;
  // With a width of 1600 this is (1525, 75). The same point is read for the X and then pressed,
  // which ties the drawing to the place that takes the press.
  const double cx = w - 75, cy = 75;
  EXPECT_EQ(ond::gfx::read_pixel(int(cx), int(cy)), ond::gfx::c_white) << "no X drawn there";
  EXPECT_TRUE(ads::handle_pointer(cx, cy, true));
  EXPECT_FALSE(ads::showing());
}

TEST_F(Packages, ResetDropsPendingAdvertEvents) {
  ads::init(false);
  ads::rewarded_load();
  // Delivers "initialize" and the loaded event, so that what is pending at the reset comes from
  // the show and the permission request alone.
  poll_events();
  ads::rewarded_show();
  ond::share::request_permission();
  ads::reset();
  // The reset clears only what belongs to adverts: the share event, waiting in the same poll,
  // still arrives.
  EXPECT_EQ(names(poll_events()), std::vector<std::string>{"permission"});
  EXPECT_FALSE(ads::rewarded_ready());
  EXPECT_EQ(ads::shows_count(), 0);
}

TEST_F(Packages, PollDeliversInOrderAndLaterPostsWaitForTheNextPoll) {
  ads::init(false);
  ond::share::request_permission();

  std::vector<std::string> first;
  // The callback itself asks for more events. Were they delivered within the same poll, first
  // would hold a second "permission".
  packages::poll([&](const json& ev) {
    first.push_back(ev["event"]);
    if (ev["event"] == "initialize") {
      // What the game does on "initialize".
      ads::interstitial_create("unit-i");
      ads::rewarded_create("unit-r");
      ads::banner_create("");
      ads::interstitial_load();
      ads::rewarded_load();
      ond::share::request_permission();
    }
  });
  EXPECT_EQ(first, (std::vector<std::string>{"initialize", "permission"}));
  EXPECT_EQ(ads::interstitial_unit(), "unit-i");
  EXPECT_EQ(ads::rewarded_unit(), "unit-r");
  EXPECT_TRUE(ads::banner_created());

  // The permission was requested last but comes first: it was already posted during the poll
  // before, while the loads only finish in this one.
  EXPECT_EQ(names(poll_events()),
            (std::vector<std::string>{"permission", "onInterstitialLoaded", "onRewardedVideoLoaded"}));
}

TEST_F(Packages, ShareIsNotAvailableAndPushOnlyRemembersInit) {
  EXPECT_FALSE(ond::share::can_share_picture());
  EXPECT_FALSE(ond::share::share_picture("share_image.jpg", "Share on:", "text"));
  ond::share::request_permission();
  auto evs = poll_events();
  ASSERT_EQ(evs.size(), 1u);
  // The whole object is compared, so an added key or another value for granted fails.
  EXPECT_EQ(evs[0], (json{{"type", "share"}, {"event", "permission"}, {"granted", 0}}));

  EXPECT_FALSE(ond::push::initialised());
  ond::push::init();
  EXPECT_TRUE(ond::push::initialised());
}

// ---------------------------------------------------------------- analytics

TEST(AnalyticsLine, OneLinePerEvent) {
  struct Case {
    const char* what;
    std::string event;
    json params;
    std::string line;
  };
  // Control characters and line separators are replaced one for one by a space, not merged: CR LF
  // gives two spaces, while U+2028, three bytes long, gives one. With no parameters the line ends
  // at the bracket, with no space after it.
  const Case cases[] = {
      {"empty map", "GameScore_Send", json::object(), "[GameScore_Send]"},
      {"no map at all", "GameScore_Send", json(), "[GameScore_Send]"},
      {"one key", "GameScore_Send", {{"Score", "0"}}, "[GameScore_Send] Score:0"},
      {"several keys, map order", "Puzzle_Enter",
       {{"Name", "Puzzle_Valves"}, {"Chapter", "0"}, {"Level", "-1"}},
       "[Puzzle_Enter] Chapter:0 Level:-1 Name:Puzzle_Valves"},
      {"newline in a value", "Help_Request", {{"Type", "Eye\nActivated"}, {"Count", "0"}},
       "[Help_Request] Count:0 Type:Eye Activated"},
      {"CR LF, tab and DEL", "E", {{"K", "a\r\nb\tc\x7f"}}, "[E] K:a  b c "},
      {"unicode line separator and C1 control", "E", {{"K", "a\u2028b\u0085c"}}, "[E] K:a b c"},
      {"other UTF-8 untouched", "E", {{"K", "Уровень→2"}}, "[E] K:Уровень→2"},
      {"numbers written as numbers", "E", {{"Count", 2}}, "[E] Count:2"},
      {"newline in the name and a key", "Bad\nName", {{"K\n", "v"}}, "[Bad Name] K :v"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Keys come out in alphabetical order because a json object keeps them sorted, whatever order
    // they were written in.
    EXPECT_EQ(ond::analytics::format_line(c.event, c.params), c.line);
  }
}

class AnalyticsLog : public ::testing::Test {
 protected:
  void SetUp() override {
    ond::log_set_quiet(true);
    // The process id and test name keep runs side by side from writing to the same log.
    dir_ = std::filesystem::temp_directory_path() /
           ("ondrel-analytics-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    ond::files::set_save_dir(dir_.string());
    // The list of sent events lives as long as the process, so events of earlier tests would upset
    // the counts.
    ond::analytics::clear();
  }
  void TearDown() override {
    ond::analytics::clear();
    ond::files::set_save_dir("");
    std::filesystem::remove_all(dir_);
    ond::log_set_quiet(false);
  }
  // A log that does not exist gives no lines. A line break left inside a value would show up as an
  // extra line and fail the comparison.
  std::vector<std::string> log_lines() const {
    std::ifstream in(dir_ / "analytics.log");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  std::filesystem::path dir_;
};

TEST_F(AnalyticsLog, AppendsOneLinePerEventAndRecordsIt) {
  {
    // The inner block closes the file, so this line is on disk before the first send. Finding it
    // still there proves that the log is appended to.
    std::ofstream old(dir_ / "analytics.log");
    old << "[Level_Start] Chapter:0 Level:0\n";
  }
  const json start = {{"Chapter", "0"}, {"Level", "1"}};
  const json help = {{"Type", "Eye_Activated\nsecond line"}, {"Count", "0"}};
  ond::analytics::send("Level_Start", start);
  ond::analytics::send("Help_Request", help);
  ond::analytics::send("GameScore_Send", json::object());

  EXPECT_EQ(log_lines(), (std::vector<std::string>{
                             "[Level_Start] Chapter:0 Level:0",
                             "[Level_Start] Chapter:0 Level:1",
                             "[Help_Request] Count:0 Type:Eye_Activated second line",
                             "[GameScore_Send]",
                         }));
  const auto& sent = ond::analytics::sent();
  // Three, not four: the line already in the log is not taken in as an event.
  ASSERT_EQ(sent.size(), 3u);
  EXPECT_EQ(sent[0].first, "Level_Start");
  EXPECT_EQ(sent[0].second, start);
  // The record keeps the value with its line break; only the line written to the log has it
  // replaced.
  EXPECT_EQ(sent[1].second, help);
  EXPECT_EQ(sent[2].first, "GameScore_Send");
}

TEST_F(AnalyticsLog, AnUnwritableLogStillRecordsTheEvent) {
  // A directory where the log file should be: the open fails.
  std::filesystem::create_directories(dir_ / "analytics.log");
  ond::analytics::send("Level_Start", {{"Chapter", "0"}, {"Level", "0"}});
  // Stops the test if nothing was recorded, since the next line reads the first entry.
  ASSERT_EQ(ond::analytics::sent().size(), 1u);
  EXPECT_EQ(ond::analytics::sent()[0].first, "Level_Start");
}

}  // namespace
