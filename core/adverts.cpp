/*
 * Turns consent into ad and analytics settings, spaces out interstitials, pays for finished videos
 * and sends the game's analytics events. The shared state is in ctr: consent sets metric_send,
 * which both personalises adverts and lets metric() send; adReady and alarm[2] hold interstitials
 * back; reward_type picks what a video pays. Ad units are created and first loaded when the
 * "initialize" event arrives, and a reward is paid on the completion event, not when the video is
 * shown. The metric_ functions gather their values from ctr and hand them to metric(), which turns
 * them into text and orders them.
 */
#include "core/adverts.h"

#include <algorithm>
#include <cmath>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/settings_config.h"
#include "platform/ads.h"
#include "platform/analytics.h"
#include "platform/log.h"
#include "platform/system.h"

namespace ond {

// ---------------------------------------------------------------- consent

void consent_apply(ctr& c) {
  // Both conditions must hold: can_show 1 with gdpr_need 1 still gives 0.
  c.metric_send = c.can_show == 1 && c.gdpr_need == 0 ? 1 : 0;
  ads::set_personalised(c.metric_send == 1);
}

void consent_changed() {
  if (ctr* c = CTR_or_null()) consent_apply(*c);
}

// ---------------------------------------------------------------- adverts

void adverts_init(ctr& c) { ads::init(c.metric_send == 1); }

// Events come in as loose JSON, so the kind of each field is checked before it is read; anything
// malformed or not of type "ads" is dropped without effect.
void adverts_on_event(ctr& c, const nlohmann::json& map) {
  if (!map.is_object()) return;
  auto type = map.find("type");
  auto event = map.find("event");
  if (type == map.end() || !type->is_string() || *type != "ads") return;
  if (event == map.end() || !event->is_string()) return;
  const std::string ev = event->get<std::string>();
  if (ev == "initialize") {
    if (sys::platform() == sys::Platform::iOS) {
      // iOS takes its units from the package's own set-up; the banner is
      // created because the package expects one, and never shown.
      ads::banner_create("");
      ads::interstitial_create("");
      ads::rewarded_create("");
    } else {
      const config::AdSettings ids = config::ad_settings();
      ads::interstitial_create(ids.interstitial_unit);
      ads::rewarded_create(ids.rewarded_unit);
    }
    ads::interstitial_load();
    ads::rewarded_load();
  } else if (ev == "onRewardedVideoCompleted") {
    grant_reward(c);
  }
}

void ad_interstitial_show() {
  ctr* c = CTR_or_null();
  if (!c || c->adEnable != 1 || c->adReady != 1) return;
  // With nothing loaded, adReady stays 1, so a later call can show the advert once the load is
  // done.
  if (!ads::interstitial_ready()) {
    ads::interstitial_load();
    return;
  }
  if (ads::interstitial_show()) {
    // The pause starts only if the advert was really shown. It is counted in frames, 60 to the
    // second: an adDelay of 90 gives 5400.
    c->adReady = 0;
    c->alarm[2] = static_cast<int>(std::lround(c->adDelay * 60));
    ads::interstitial_load();  // the next one is ready when the pause ends
  }
}

bool ad_rewarded_loaded() { return ads::rewarded_ready(); }

void ad_rewarded_show() {
  ctr* c = CTR_or_null();
  if (!ads::rewarded_ready()) {
    ads::rewarded_load();
    return;
  }
  // The video is shown even without a ctr; only the pause below needs one.
  if (!ads::rewarded_show() || !c) return;
  // No interstitial straight after a video: at least 59 frames, or one more
  // second on a pause already running.
  c->adReady = 0;
  // With 100 frames left the pause becomes 160; with none running it becomes 59.
  c->alarm[2] = c->alarm[2] > 0 ? c->alarm[2] + 60 : 59;
}

namespace {
constexpr int kPicklockItem = 40;
constexpr int kPicklockSprite = 239;
// Null until set_item_giver() is called; the picklock reward checks it before handing over the
// item.
ItemGiver g_give_item = nullptr;
}  // namespace

void set_item_giver(ItemGiver give) { g_give_item = give; }

// The one-off rewards set reward_type back to reward_eye when paid, so a further completed video
// pays the eye reward unless another is chosen first.
void grant_reward(ctr& c) {
  switch (c.reward_type) {
    case reward_eye:
      // Added to what is left, not put in its place: 100 becomes 460.
      c.eye_open += 360;
      create_asker(97);
      break;
    case reward_valves_hint:
      for (Instance* v : engine().instances_of("obj_room1_render7Checker")) {
        v->set_field("ready", 1);
        v->set_field("hint_given", 1);
      }
      c.reward_type = reward_eye;
      break;
    case reward_picklock:
      c.r3_2timer = 40;
      if (g_give_item) g_give_item(kPicklockItem, 0, kPicklockSprite, 0);
      c.reward_type = reward_eye;
      break;
    default:
      break;
  }
}

// ---------------------------------------------------------------- analytics

const std::vector<MetricEvent>& metric_catalogue() {
  // Built once and kept, so find_event() can return pointers into it. The order of the names in
  // each entry is the order metric() sends them in.
  static const std::vector<MetricEvent> events = {
      {"Level_Start", {"Chapter", "Level"}},
      {"Level_Started_Again", {"Chapter", "Level"}},
      {"Level_Passed", {"Chapter", "Level"}},
      {"Level_Passed_Again", {"Chapter", "Level", "Count"}},
      {"Puzzle_Enter", {"Name", "Chapter", "Level"}},
      {"Puzzle_Pass", {"Name", "Chapter", "Level"}},
      {"Help_Request", {"Type", "Count", "Chapter", "Level"}},
      {"GameScore_Send", {"Score"}},
  };
  return events;
}

const char* puzzle_metric_name(int puzzle) {
  static const char* const names[] = {
      "Puzzle_Valves", "Puzzle_Last_Door", "Puzzle_Electrical_Panel", "Puzzle_Sudoku",
      "Puzzle_Obtych", "Puzzle_Magnet",    "Note1_Agidius",
  };
  return puzzle >= 0 && puzzle < 7 ? names[puzzle] : "";
}

namespace {

const MetricEvent* find_event(const std::string& name) {
  for (const MetricEvent& e : metric_catalogue())
    if (name == e.name) return &e;
  return nullptr;
}

// Every value goes out as text; numbers as whole decimal numbers.
std::string metric_text(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
  if (v.is_number_integer()) return std::to_string(v.get<long long>());
  if (v.is_number_unsigned()) return std::to_string(v.get<unsigned long long>());
  if (v.is_number_float()) {
    const double d = v.get<double>();
    // 9e18 lies just under the long long limit, beyond which llround has no defined result. 2.5
    // goes out as "3", and NaN or infinity as "0".
    return std::isfinite(d) && std::fabs(d) < 9e18 ? std::to_string(std::llround(d)) : "0";
  }
  if (v.is_null()) return "";
  // Arrays and objects go out as compact JSON; invalid UTF-8 is replaced, since dump() would
  // otherwise throw.
  return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

nlohmann::json place(const ctr& c) {
  return {{"Chapter", std::to_string(c.currentGlava)}, {"Level", std::to_string(c.currentLevel)}};
}

}  // namespace

void metric(const std::string& event, const nlohmann::json& params) {
  ctr* c = CTR_or_null();
  if (!c || c->metric_send != 1) return;
  const MetricEvent* known = find_event(event);
  // An unknown event is logged but still sent, with its parameters in the order params holds them.
  if (!known) log_once("metric." + event, "analytics: " + event + " is not a catalogue event");
  // Plain json sorts its keys, so Puzzle_Enter arrives as Chapter, Level, Name; the ordered object
  // lets it leave as Name, Chapter, Level.
  nlohmann::ordered_json ordered = nlohmann::ordered_json::object();
  if (params.is_object()) {
    if (known)
      for (const char* key : known->params) {
        auto it = params.find(key);
        if (it != params.end()) ordered[key] = metric_text(*it);
      }
    // Parameters the catalogue doesn't list follow the listed ones.
    for (auto it = params.begin(); it != params.end(); ++it)
      if (!ordered.contains(it.key())) ordered[it.key()] = metric_text(it.value());
  }
  analytics::send_ordered(event, ordered);
}

void metric_level_start() {
  if (ctr* c = CTR_or_null()) metric("Level_Start", place(*c));
}

void metric_level_started_again() {
  if (ctr* c = CTR_or_null()) metric("Level_Started_Again", place(*c));
}

int metric_level_passed() {
  ctr* c = CTR_or_null();
  if (!c) return 0;
  const nlohmann::json where = place(*c);
  const bool counted = c->currentGlava >= 0 && c->currentGlava < static_cast<int>(c->passLevel.size()) &&
                       c->currentLevel >= 0 && c->currentLevel < 4;
  // A place outside the passLevel table is still reported, but has no count to keep.
  if (!counted) {
    metric("Level_Passed", where);
    return 0;
  }
  // A reference into ctr, so the count grows even when metric() sends nothing. The first pass
  // stores 1 and sends Level_Passed; the second sends Level_Passed_Again with Count "2".
  int& passes = c->passLevel[c->currentGlava][c->currentLevel];
  if (passes <= 0) {
    passes = 1;
    metric("Level_Passed", where);
  } else {
    ++passes;
    nlohmann::json again = where;
    again["Count"] = std::to_string(passes);
    metric("Level_Passed_Again", again);
  }
  return passes;
}

void metric_puzzle_enter(int puzzle) {
  ctr* c = CTR_or_null();
  if (!c || puzzle < 0 || puzzle >= static_cast<int>(c->puzzle_state.size())) return;
  // puzzle_state goes from 0 to 1 on entering and to 2 on passing, so each is reported once until
  // the state is reset.
  if (c->puzzle_state[puzzle] != 0) return;
  c->puzzle_state[puzzle] = 1;
  nlohmann::json p = place(*c);
  p["Name"] = puzzle_metric_name(puzzle);
  metric("Puzzle_Enter", p);
}

void metric_puzzle_pass(int puzzle) {
  ctr* c = CTR_or_null();
  if (!c || puzzle < 0 || puzzle >= static_cast<int>(c->puzzle_state.size())) return;
  // A pass counts only after an enter: in state 0 or 2 nothing is sent.
  if (c->puzzle_state[puzzle] != 1) return;
  c->puzzle_state[puzzle] = 2;
  nlohmann::json p = place(*c);
  p["Name"] = puzzle_metric_name(puzzle);
  metric("Puzzle_Pass", p);
}

void metric_help_request(const std::string& type) {
  ctr* c = CTR_or_null();
  if (!c) return;
  nlohmann::json p = place(*c);
  p["Type"] = type;
  p["Count"] = type == kHelpValvesPassage ? std::string("1") : std::to_string(c->eye_activate_count);
  metric("Help_Request", p);
}

void metric_game_score(int stars) {
  metric("GameScore_Send", {{"Score", std::to_string(std::clamp(stars, 0, 5))}});
}

}  // namespace ond
