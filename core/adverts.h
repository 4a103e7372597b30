#pragma once
// The game's side of adverts and analytics.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ond {

class ctr;

void adverts_init(ctr& c);
void adverts_on_event(ctr& c, const nlohmann::json& map);
// Shows an interstitial if one is ready and the pause since the last is over.
void ad_interstitial_show();
// Shows a loaded rewarded video, or only asks for one.
void ad_rewarded_show();
bool ad_rewarded_loaded();
// Sends an analytics event while ctr.metric_send is 1.
void metric(const std::string& event, const nlohmann::json& params);

void player_death();

// ---- consent
// metric_send is 1 exactly while the player has answered the privacy prompt
// and agreed to data sharing; adverts are personalised only then.
void consent_apply(ctr& c);
// For the privacy prompt, once it has stored the answer.
void consent_changed();

// ---- rewards of a fully watched video, by ctr.reward_type
enum RewardType { reward_eye = 0, reward_valves_hint = 1, reward_picklock = 2 };
void grant_reward(ctr& c);

// How the inventory gives an item (id, row, sprite, size; false when nothing
// was stored). The inventory's own layer sets it, so the core names none of
// its code; without it the picklock reward gives nothing.
using ItemGiver = bool (*)(int, int, int, int);
void set_item_giver(ItemGiver give);

// ---- the analytics catalogue
struct MetricEvent {
  const char* name;
  std::vector<const char*> params;  // in the order the log line writes them
};
const std::vector<MetricEvent>& metric_catalogue();

// Puzzle names by the index of ctr.puzzle_state.
enum PuzzleIndex {
  puzzle_valves = 0,
  puzzle_last_door = 1,
  puzzle_electrical_panel = 2,
  puzzle_sudoku = 3,
  puzzle_hoops_tower = 4,
  puzzle_magnet = 5,
  puzzle_jigsaw = 6,
};
const char* puzzle_metric_name(int puzzle);  // "" for an unknown index

// Hint kinds of "Help_Request".
inline constexpr const char* kHelpValvesPassage = "Valves_Passage";
inline constexpr const char* kHelpTeachingEye = "Teaching_Eye_Activated";
inline constexpr const char* kHelpEye = "Eye_Activated";

// Senders shared by several screens. Chapter and Level are the controller's
// currentGlava and currentLevel at the call.
void metric_level_start();          // "Level_Start"
void metric_level_started_again();  // "Level_Started_Again"
// Counts the pass in ctr.passLevel, then reports "Level_Passed" (first pass)
// or "Level_Passed_Again" with the new count. Returns the new count.
int metric_level_passed();
// puzzle_state 0 -> 1 with "Puzzle_Enter"; other states change nothing.
void metric_puzzle_enter(int puzzle);
// puzzle_state 1 -> 2 with "Puzzle_Pass"; other states change nothing.
void metric_puzzle_pass(int puzzle);
// "Help_Request"; Count is "1" for the valves passage, else eye_activate_count.
void metric_help_request(const std::string& type);
// "GameScore_Send" with the stars chosen, 0 when none.
void metric_game_score(int stars);

}  // namespace ond
