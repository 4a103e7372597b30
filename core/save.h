#pragma once
// The save files: the run, the settings, the tutorial, the consent answers and
// the per-scene files, and the two resets.
#include <string>

namespace ond {

class ctr;

void game_ini_save();
void game_ini_load();

// Within its scope the game's run is saved once, at its end, however often
// game_ini_save() is asked: a step that changes several things leaves no
// save of it half made.
class SaveBatch {
 public:
  SaveBatch();
  ~SaveBatch();
  SaveBatch(const SaveBatch&) = delete;
  SaveBatch& operator=(const SaveBatch&) = delete;
};

void settings_ini_save();
void settings_ini_load();
void restore_room_saves();
void restore_all_saves();

// The same on a given controller; the forms above use the game's one (and do
// nothing but the tutorial's file when there is none).
void game_ini_save(ctr& c);
void game_ini_load(ctr& c);
void settings_ini_save(ctr& c);
void settings_ini_load(ctr& c);
void restore_room_saves(ctr& c);
void restore_all_saves(ctr& c);

// Start-up pieces.
std::string read_saved_level();   // "section_room"/"savedLevel", checked
int read_feedback_rate();         // "section1"/"feedbackRate"
void write_feedback_rate(int rate);  // that one key alone, at once
void migrate_old_save(ctr& c);
// "language"/"saved_lan" (-1 when missing) and "lan" (checked: 0-12, else 1).
int read_saved_language(int* lan);
void read_consent(ctr& c);         // KVT_setting into FirstOpen, Show_PP, gdpr_need, can_show
void write_consent(const ctr& c);  // the privacy prompt's answer
void write_geo_answered();         // KVT_setting "gotGeo" = 1

// Whether a room name is a play room that Continue may travel to.
bool is_play_room(const std::string& room);
// A save made in this room records "empty".
bool is_menu_room(const std::string& room);
// What a run save made in `room` records as "savedLevel".
std::string room_record(const std::string& room, int current_level);

// Per-scene state: "<room>.ini", section "current", key object + "_able".
int room_save_read(const std::string& room, const std::string& object, int def = 1);
void room_save_write(const std::string& room, const std::string& object, int value);
// Level 3's table-driven pick-ups: section = room name, key "item" k "placed".
int room_item_placed(const std::string& room, int k);
void room_item_taken(const std::string& room, int k);

}  // namespace ond
