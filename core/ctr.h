#pragma once
// The game-lifetime controller: every piece of run state, read and written by
// the rest of the game by name.
#include <array>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace ond {

// The inventory's start: the empty-cell picture, and the knife in cell [0][0].
constexpr int kEmptyCellSprite = 46;
constexpr int kKnifeItem = 8;
constexpr int kKnifeSprite = 55;

class ctr : public Instance {
 public:
  ctr();
  void create() override;
  void step() override;
  void draw_gui() override;
  void on_alarm(int n) override;
  void async_http(const nlohmann::json& map) override;
  void async_package(const nlohmann::json& map) override;
  void cleanup() override;  // frees the feed's icon pictures

  // Gives every run field its start value (start-up step 6).
  void reset_fields();
  // The privacy prompt the main menu opens at this start: 0 the form, 1 the
  // notice, -1 none (already shown).
  int privacy_prompt_due() const;

  // ---- run position
  int currentGlava = -1;
  int currentLevel = -1;
  std::string savedLevel = "empty";
  int current_plane = 1;
  int globalRestore = 0;
  int old_save_detect = 0;

  // ---- unlocks and results
  std::array<int, 5> openChapter{};
  std::array<std::array<int, 5>, 4> openLevel{};
  std::array<std::array<int, 4>, 1> passLevel{};
  int feedbackRate = 0;
  std::array<std::array<int, 8>, 1> note{};

  // ---- inventory
  std::array<std::array<int, 8>, 4> cell_index{};
  std::array<std::array<int, 8>, 4> cell_sprite{};
  std::array<std::array<int, 8>, 4> cell_hipe{};
  std::array<int, 8> cell_follow_index{};
  std::array<int, 8> cell_follow_type{};
  int choosed_follow_cell = -1;
  int cant_craft = 0;

  // ---- level and puzzle state; group 3 is empty
  static constexpr std::array<int, 5> kConditionSize = {16, 20, 16, 0, 29};
  std::array<std::vector<double>, 5> condition;
  std::array<int, 7> puzzle_state{};
  std::array<std::array<int, 2>, 1> ad_condition{};
  int teaching3 = 0;
  std::array<int, 5> r2_keypart{};
  int r2_changestep = 0;
  std::array<int, 23> sudoku_num{};
  double r3_timer = 60;
  int r3_timer2 = 0;
  double r3_2timer = 60;
  int r3_checkvideo = 0;
  int r3_vieoload = 0;
  int r3_videoError = 0;

  // ---- eye
  int eye_activate = 0;
  double eye_open = 360;
  int open_eyes = 0;
  double eye_look = 360;
  double eye_collector = 0;
  int eye_activate_count = 0;

  // ---- settings
  int music_play = 1;
  double music_volume = 1;
  int sfx_play = 1;
  double sfx_volume = 1;
  double brightness = 1;
  int adEnable = 1;
  int firstAd = 1;
  int adCloseShowed = 0;

  // ---- adverts, consent, web requests
  int adReady = 1;
  double adDelay = 300;
  int reward_type = 0;
  int FirstOpen = 1;
  int Show_PP = 0;
  int geoQuest = 0;
  int country_known = 0;  // a valid geolocation answer arrived this start
  int gdpr_need = 0;
  int can_show = 0;
  int pojsJson = -1;
  int geoRequest = -1;
  std::vector<std::string> projNames, projDescs, projUrls, projImUrls;
  std::vector<double> projPriors;
  std::vector<int> projImages;  // sprite numbers, -1 while not loaded
  std::vector<int> projIconReq;  // icon request in flight per game, 0 none

  // ---- frame, input, analytics
  double c = 1;
  int clickable_layer = 0;
  int mouseOnUI = 0;
  int metric_send = 1;
  std::string platform = "pc";
  double show_saving = 0;

  // ---- frame-loop bookkeeping
  int playing_music = -1;  // sound number of the track now playing
  int death_pending = 0;   // 1 bleeding, 2 drowning: waits for its message to close
  int story_saved = 0;     // 1: the story page has just cleared the run; save it next frame
};

// Every cell empty, no quick-cell links or selection, the knife in [0][0].
void inventory_reset(ctr& c);

// The picture an item shows when a save names none that is known: the
// empty-cell picture for 0, the knife's for 8, else "spr_item_<id>".
int item_default_sprite(int id);

// The one controller of the running game.
ctr& CTR();
ctr* CTR_or_null();

// Story flag condition[g][i] of the running game; 0 without a controller or
// for a slot the run does not have (setting one then does nothing).
double condition_flag(int g, int i);
void set_condition_flag(int g, int i, double v);

}  // namespace ond
