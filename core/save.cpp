/*
 * Keeps the game's state in ini files: the run, the settings with the unlocks, the tutorial, the
 * consent flags, and a small file per scene. Saving copies controller fields out under fixed
 * section and key names. Loading mostly leaves a field as it was when its key is missing or
 * unusable, so the controller has to hold sensible values before a load. Each file is closed
 * before the next is opened. The overloads without a controller argument look up the running one,
 * and open SaveBatch scopes gather the run saves asked through them into one.
 */
#include "core/save.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <set>

#include "core/ctr.h"
#include "platform/draw.h"
#include "platform/engine.h"
#include "platform/files.h"
#include "platform/notice.h"
#include "platform/ini.h"
#include "platform/log.h"
#include "platform/system.h"

namespace ond {
namespace {

const char* const kRunFile = "savedata.ini";
const char* const kSettingsFile = "settings_save.ini";
const char* const kTeachFile = "Teaching.ini";
const char* const kConsentFile = "KVT_setting";

// Highest item id accepted from a save; a cell holding a higher one is emptied on load.
constexpr int kLastItem = 57;
// A stored plane outside 1 to 28 is ignored and the current one stays.
constexpr int kMaxPlane = 28;

std::string S(int i) { return std::to_string(i); }

// NaN when the key is missing or holds no finite number.
double raw(const std::string& sec, const std::string& key) {
  // NaN is the default because every ordinary number could be a stored value; callers tell
  // "missing" apart with isfinite.
  return ini::ini_read_real(sec, key, std::nan(""));
}

// With bounds that fit an int, a true result also means the value can be cast to int without loss.
bool whole_in(double v, double lo, double hi) {
  return std::isfinite(v) && v == std::floor(v) && v >= lo && v <= hi;
}

// An integer field keeps its value when the key is missing, damaged or out of
// range; fractions round to the nearest whole number.
void get(const std::string& sec, const std::string& key, int& field, int lo = -1000000000,
         int hi = 1000000000) {
  double v = raw(sec, key);
  if (!std::isfinite(v)) return;
  // Rounding comes before the range test: for a range of 0 to 4, 4.4 is kept as 4, while 4.6
  // becomes 5 and is dropped. The test also keeps the cast within int.
  v = std::round(v);
  if (v < lo || v > hi) return;
  field = static_cast<int>(v);
}

void get(const std::string& sec, const std::string& key, double& field) {
  double v = raw(sec, key);
  if (std::isfinite(v)) field = v;
}

void get_clamped(const std::string& sec, const std::string& key, double& field, double lo,
                 double hi) {
  // Unlike the integer get, a value out of range is pulled to the nearest bound instead of
  // dropped: a volume of 1.7 loads as 1.
  double v = raw(sec, key);
  if (std::isfinite(v)) field = std::clamp(v, lo, hi);
}

void put(const std::string& sec, const std::string& key, double v) {
  ini::ini_write_real(sec, key, v);
}

Engine* eng() { return Engine::current_or_null(); }

// The tutorial object, reached by its kind name: the core knows only the
// fields it saves.
Instance* tutorial() {
  Engine* e = eng();
  return e ? e->instance_find("obj_teaching1") : nullptr;
}

// The tutorial's saved fields: each key of Teaching.ini names the field it
// holds ("tp3_counter[0]": the counter's first slot), with the value the run
// reset gives it and whether it is a whole number.
struct TeachField {
  // Serves both as the ini key and as the path to the object's field, so renaming the field means
  // changing the key in existing files.
  const char* key;
  double start;
  bool whole;
};
constexpr TeachField kTeachFields[] = {
    {"timer", 0, false},     {"action", 0, true},    {"timer2", 0, false},
    {"tp_index", 0, true},   {"tp_index2", 16, true}, {"act2", 0, true},
    {"tp_index3", 0, true},  {"tp_index4", 0, true}, {"tp3_timer", 0, false},
    {"tp3_counter[0]", 0, true}};

// "name[k]" is slot k of the array field "name"; anything else a plain field.
double teach_value(const Instance& t, const std::string& key) {
  const size_t br = key.find('[');
  nlohmann::json v = br == std::string::npos ? t.get_field(key) : t.get_field(key.substr(0, br));
  if (br != std::string::npos) {
    const size_t k = std::stoul(key.substr(br + 1));
    // A slot past the end, or a field that is no array, becomes a null value and so reads as 0.
    v = v.is_array() && k < v.size() ? v[k] : nlohmann::json();
  }
  return v.is_number() ? v.get<double>() : 0;
}

void set_teach_value(Instance& t, const TeachField& f, double v) {
  const std::string key = f.key;
  // Whole fields go in as json integers, not as 3.0. The cast needs a value within int range,
  // which read_teaching checks beforehand.
  const nlohmann::json value = f.whole ? nlohmann::json(static_cast<int>(v)) : nlohmann::json(v);
  const size_t br = key.find('[');
  if (br == std::string::npos) {
    t.set_field(key, value);
    return;
  }
  const std::string name = key.substr(0, br);
  // The slot is changed in a local copy, so the whole array has to be handed back with set_field.
  nlohmann::json arr = t.get_field(name);
  const size_t k = std::stoul(key.substr(br + 1));
  // An array too short for the slot is left alone, not grown.
  if (!arr.is_array() || k >= arr.size()) return;
  arr[k] = value;
  t.set_field(name, arr);
}

// Sprite numbers are stored by name so a rebuilt sprite table keeps saves
// valid; a sprite the table cannot name is written as "spr_<number>".
std::string sprite_name(int spr) {
  // A negative number skips the table and is written as "spr_-1"; sprite_from_name does not take
  // "-1" for a number, so the load falls back to the item's own picture.
  std::string n = spr >= 0 ? gfx::sprite_info(spr).name : std::string();
  return n.empty() ? "spr_" + S(spr) : n;
}

int sprite_from_name(const std::string& name) {
  // The table goes first: a sprite really named "spr_12" is found by name before the fallback
  // could read it as number 12.
  int spr = gfx::sprite_find(name);
  if (spr >= 0) return spr;
  // At most seven digits are accepted, so stoi cannot overflow.
  if (name.size() > 4 && name.size() <= 4 + 7 && name.compare(0, 4, "spr_") == 0 &&
      std::all_of(name.begin() + 4, name.end(), [](unsigned char ch) { return std::isdigit(ch); }))
    return std::stoi(name.substr(4));
  return -1;
}

void empty_cell(ctr& c, int k, int i) {
  c.cell_index[k][i] = 0;
  c.cell_sprite[k][i] = kEmptyCellSprite;
  c.cell_hipe[k][i] = 0;
}

// Whether an item of this size class may lie in this row.
bool size_fits_row(int hipe, int row) {
  switch (row) {
    case 0: return hipe == 0;
    case 2: return hipe == 1;
    case 3: return hipe == 0 || hipe == 1;
    default: return false;
  }
}

// ---- savedata.ini pieces

const char* const kRunSections[] = {"plane",    "section1", "section_room", "section_lev",
                                    "section_puzzle", "section2", "section_teach", "section3",
                                    "section_su", "section4", "section5"};

// Every key written here has its counterpart in read_run or read_inventory with the same spelling;
// change both together.
void write_run(ctr& c) {
  ini::ini_open(kRunFile);
  // Rewritten whole: what an older version left in these sections goes.
  for (const char* sec : kRunSections) ini::ini_section_delete(sec);
  put("plane", "currenPlane", c.current_plane);
  put("section1", "currentGlava", c.currentGlava);
  put("section1", "currentLevel", c.currentLevel);
  put("section1", "feedbackRate", c.feedbackRate);
  Engine* e = eng();
  // A save made in a menu, or without an engine, records "empty" rather than a room name.
  ini::ini_write_string("section_room", "savedLevel",
                        room_record(e ? e->room_name() : std::string(), c.currentLevel));
  put("section_lev", "point[0, 0]", c.passLevel[0][0]);
  for (int i = 0; i < 7; ++i) put("section_puzzle", "state[" + S(i) + "]", c.puzzle_state[i]);
  for (int i = 0; i < 8; ++i) {
    for (int k = 0; k < 4; ++k) {
      // Row first, then column, with no closing bracket in the finished key: row 2, column 5 gives
      // "cell_index[2,5". read_inventory builds the same text.
      const std::string at = S(k) + "," + S(i);
      put("section2", "cell_index[" + at, c.cell_index[k][i]);
      ini::ini_write_string("section2", "cell_sprite[" + at, sprite_name(c.cell_sprite[k][i]));
      put("section2", "cell_hipe[" + at, c.cell_hipe[k][i]);
    }
    put("section2", "cell_follow_index[" + S(i) + "]", c.cell_follow_index[i]);
    put("section2", "cell_follow_type[" + S(i) + "]", c.cell_follow_type[i]);
  }
  put("section2", "choosed_follow_cell", c.choosed_follow_cell);
  put("section_teach", "teaching3", c.teaching3);
  for (int i = 0; i < ctr::kConditionSize[0]; ++i)
    put("section3", "condition[0," + S(i) + "]", c.condition[0][i]);
  // Stored a second time; read_run reads the copy in section_teach last, so that one wins when the
  // two differ.
  put("section3", "teaching3", c.teaching3);
  for (int i = 0; i < 5; ++i) put("section3", "r2_keypart[" + S(i) + "]", c.r2_keypart[i]);
  put("section3", "r2_changestep", c.r2_changestep);
  for (int i = 0; i < 23; ++i) put("section_su", "sudoku_num[" + S(i) + "]", c.sudoku_num[i]);
  // Group 0 has its own section above, and group 3 has no slots.
  for (int g : {1, 2, 4})
    for (int i = 0; i < ctr::kConditionSize[g]; ++i)
      put("section4", "condition[" + S(g) + "," + S(i) + "]", c.condition[g][i]);
  put("section5", "eye_activate", c.eye_activate);
  put("section5", "eye_open", c.eye_open);
  put("section5", "open_eyes", c.open_eyes);
  put("section5", "eye_look", c.eye_look);
  put("section5", "eye_ac_count", c.eye_activate_count);
  ini::ini_close();
}

// Reads each cell's three values, then checks them together, and only afterwards the quick cells
// and the selection, which depend on earlier results.
void read_inventory(ctr& c) {
  for (int i = 0; i < 8; ++i) {
    for (int k = 0; k < 4; ++k) {
      const std::string at = S(k) + "," + S(i);
      double id = raw("section2", "cell_index[" + at);
      double hipe = raw("section2", "cell_hipe[" + at);
      // A missing id keeps the cell's current item, but a number that is no valid id, such as 58
      // or 2.5, becomes -1 so that the cell is emptied below.
      if (std::isfinite(id)) c.cell_index[k][i] = whole_in(id, 0, kLastItem) ? int(id) : -1;
      // A size class other than 0 or 1 becomes -1, which fits no row, so an item carrying it is
      // removed too.
      if (std::isfinite(hipe)) c.cell_hipe[k][i] = whole_in(hipe, 0, 1) ? int(hipe) : -1;
      const std::string name = ini::ini_read_string("section2", "cell_sprite[" + at, "");
      if (!name.empty()) {
        int spr = sprite_from_name(name);
        // The id may be -1 at this point; max turns it into 0, which stands for the empty-cell
        // picture.
        c.cell_sprite[k][i] = spr >= 0 ? spr : item_default_sprite(std::max(c.cell_index[k][i], 0));
      }
      int item = c.cell_index[k][i];
      // Cells with id 0 are cleared as well, so a stray picture or size class from the file does
      // not stay on an empty cell.
      if (item == 0 || item < 0 || (item > 0 && !size_fits_row(c.cell_hipe[k][i], k)))
        empty_cell(c, k, i);
    }
    get("section2", "cell_follow_index[" + S(i) + "]", c.cell_follow_index[i]);
    get("section2", "cell_follow_type[" + S(i) + "]", c.cell_follow_type[i]);
  }
  get("section2", "choosed_follow_cell", c.choosed_follow_cell);
  // Quick cells point at a real cell or nowhere; the selection needs one.
  for (int i = 0; i < 8; ++i) {
    int slot = c.cell_follow_index[i], row = c.cell_follow_type[i];
    // Links are accepted to rows 0 and 2 only: slot 3 in row 1 turns into -1, -1.
    bool ok = slot >= 0 && slot < 8 && (row == 0 || row == 2);
    if (!ok) {
      c.cell_follow_index[i] = -1;
      c.cell_follow_type[i] = -1;
    }
  }
  int sel = c.choosed_follow_cell;
  // Has to follow the loop above, which marks bad links with -1. Of the eight quick cells only 0
  // to 3 can be selected.
  if (sel < 0 || sel > 3 || c.cell_follow_index[sel] < 0) c.choosed_follow_cell = -1;
}

// Expects the run file to be open already, and the condition groups to have their full sizes, as
// their slots are passed by index.
void read_run(ctr& c) {
  get("plane", "currenPlane", c.current_plane, 1, kMaxPlane);
  get("section1", "currentGlava", c.currentGlava, -1, 0);
  get("section1", "currentLevel", c.currentLevel, -1, 3);
  // Cleared first, so a file without the key gives 0 instead of the rate held before the load.
  c.feedbackRate = 0;
  get("section1", "feedbackRate", c.feedbackRate, 0, 4);
  get("section_lev", "point[0, 0]", c.passLevel[0][0], 0);
  for (int i = 0; i < 7; ++i) get("section_puzzle", "state[" + S(i) + "]", c.puzzle_state[i], 0, 2);
  read_inventory(c);
  for (int i = 0; i < ctr::kConditionSize[0]; ++i)
    get("section3", "condition[0," + S(i) + "]", c.condition[0][i]);
  get("section3", "teaching3", c.teaching3);
  get("section_teach", "teaching3", c.teaching3);
  {
    std::array<double, 5> key{};
    // Counts the usable parts: whole numbers from 0 to 15, duplicates falling together. Only five
    // different ones give size 5; 3, 7, 7, 1, 0 gives 4 and is refused.
    std::set<double> seen;
    for (int i = 0; i < 5; ++i) {
      key[i] = raw("section3", "r2_keypart[" + S(i) + "]");
      // A missing part borrows the current one, so a partly filled file can still yield a full
      // set.
      if (!std::isfinite(key[i])) key[i] = c.r2_keypart[i];
      if (whole_in(key[i], 0, 15)) seen.insert(key[i]);
    }
    get("section3", "r2_changestep", c.r2_changestep, 0, 5);
    if (seen.size() == 5) {
      for (int i = 0; i < 5; ++i) c.r2_keypart[i] = static_cast<int>(key[i]);
    } else {
      // Not a usable panel solution: the frame loop draws a new one.
      c.r2_keypart.fill(-1);
      // The step read above belongs to the refused parts and goes with them.
      c.r2_changestep = 0;
    }
  }
  for (int i = 0; i < 23; ++i) get("section_su", "sudoku_num[" + S(i) + "]", c.sudoku_num[i], 0, 6);
  for (int g : {1, 2, 4})
    for (int i = 0; i < ctr::kConditionSize[g]; ++i)
      get("section4", "condition[" + S(g) + "," + S(i) + "]", c.condition[g][i]);
  get("section5", "eye_activate", c.eye_activate, 0, 1);
  get("section5", "eye_open", c.eye_open);
  get("section5", "open_eyes", c.open_eyes, 0, 1);
  get("section5", "eye_look", c.eye_look);
  get("section5", "eye_ac_count", c.eye_activate_count);
}

// Only overwrites its own keys; other contents of the file stay, unlike in write_run, which clears
// its sections first.
void write_teaching(const Instance& t) {
  ini::ini_open(kTeachFile);
  for (const TeachField& f : kTeachFields) put("level1", f.key, teach_value(t, f.key));
  ini::ini_close();
}

// Missing or damaged keys keep the current values; whole fields round.
void read_teaching(Instance& t) {
  ini::ini_open(kTeachFile);
  for (const TeachField& f : kTeachFields) {
    double v = raw("level1", f.key);
    if (!std::isfinite(v)) continue;
    if (f.whole) {
      v = std::round(v);
      // Keeps the int cast in set_teach_value within range; a larger number is skipped and the
      // field keeps its value.
      if (std::fabs(v) > 1000000000) continue;
    }
    set_teach_value(t, f, v);
  }
  ini::ini_close();
}

// "<prefix><n>" with n a decimal from 0 to max, no leading zeros.
bool numbered(const std::string& room, const std::string& prefix, int max) {
  // compare stops at the end of a shorter name, so a room shorter than the prefix simply does not
  // match.
  if (room.compare(0, prefix.size(), prefix) != 0) return false;
  const std::string n = room.substr(prefix.size());
  // "rm_ch1_7" passes and "rm_ch1_07" does not. The limit of three digits also keeps stoi from
  // overflowing.
  if (n.empty() || n.size() > 3 || (n.size() > 1 && n[0] == '0')) return false;
  if (!std::all_of(n.begin(), n.end(), [](unsigned char ch) { return std::isdigit(ch); }))
    return false;
  return std::stoi(n) <= max;
}

}  // namespace

// ---------------------------------------------------------------- rooms

bool is_menu_room(const std::string& room) {
  static const std::set<std::string> menus = {
      "rm_logoShow",        "rm_mainMenu",         "rm_NotesList",    "rm_GlavaChooser",
      "rm_StoryPage",       "rm_roomInformation",  "rm_roomInformation2", "rm_LevelChooser",
      "startroom"};
  return menus.count(room) > 0;
}

bool is_play_room(const std::string& room) {
  Engine* e = eng();
  // The room must exist in the running game, so without an engine no room counts as playable and
  // read_saved_level answers "empty".
  if (!e || e->room_number(room) < 0) return false;
  if (room == "rm_ch1_location4" || room == "rm_ch2_puzzle1") return true;
  if (numbered(room, "rm_ch1_", 19) || numbered(room, "rm_ch2_", 23)) return true;
  // Chapter 3 rooms are not matched by number: whatever follows the prefix will do, as the room is
  // already known to exist.
  return room.size() > 7 && room.compare(0, 7, "rm_ch3_") == 0 && room != "rm_ch3_load";
}

// The level 0 case must stay ahead of the menu test: rm_roomInformation is itself in the menu list
// and would otherwise be recorded as "empty".
std::string room_record(const std::string& room, int current_level) {
  // The rating interlude inside level 0 returns to the scene it came from.
  if (room == "rm_roomInformation" && current_level == 0) return "rm_ch1_8";
  if (room.empty() || is_menu_room(room)) return "empty";
  return room;
}

// ---------------------------------------------------------------- the run

namespace {
int g_batches = 0;          // SaveBatch scopes open
bool g_batched_save = false;  // a save asked within them
}  // namespace

// Scopes may nest; the counter tracks the depth.
SaveBatch::SaveBatch() { ++g_batches; }

SaveBatch::~SaveBatch() {
  // Only the outermost scope saves, and only if asked. Three requests inside two nested scopes
  // make one write. The counter is 0 by then, so the call below is not deferred again.
  if (--g_batches > 0 || !g_batched_save) return;
  g_batched_save = false;
  game_ini_save();
}

// Writes at once, even inside a SaveBatch; only the overload without arguments waits. A nonzero
// globalRestore holds back the run, while the tutorial is still written.
void game_ini_save(ctr& c) {
  if (c.globalRestore == 0) {
    c.show_saving = 1;
    write_run(c);
  }
  if (Instance* t = tutorial()) write_teaching(*t);
}

void game_ini_save() {
  if (g_batches > 0) {
    g_batched_save = true;
    return;
  }
  // The tutorial can be saved without a controller; the run cannot.
  if (ctr* c = CTR_or_null()) {
    game_ini_save(*c);
  } else if (Instance* t = tutorial()) {
    write_teaching(*t);
  }
}

// Fields without a usable key mostly keep what they hold, so loading over a run in progress can
// mix the two unless the fields are reset first.
void game_ini_load(ctr& c) {
  ini::ini_open(kRunFile);
  read_run(c);
  ini::ini_close();
  if (Instance* t = tutorial()) read_teaching(*t);
}

void game_ini_load() {
  if (ctr* c = CTR_or_null()) game_ini_load(*c);
}

std::string read_saved_level() {
  ini::ini_open(kRunFile);
  std::string room = ini::ini_read_string("section_room", "savedLevel", "empty");
  ini::ini_close();
  // A stored name that is no playable room here is reported as "empty", so the caller is not sent
  // to a room that does not exist.
  return is_play_room(room) ? room : "empty";
}

int read_feedback_rate() {
  int rate = 0;
  ini::ini_open(kRunFile);
  get("section1", "feedbackRate", rate, 0, 4);
  ini::ini_close();
  return rate;
}

// Changes one key and leaves the rest of the run. The next full save writes c.feedbackRate over
// it, so a running controller needs the same value.
void write_feedback_rate(int rate) {
  ini::ini_open(kRunFile);
  put("section1", "feedbackRate", rate);
  ini::ini_close();
}

// Recognises an old save by a stored room the engine has no number for, discards that run, and
// picks a new starting room from the unlocks.
void migrate_old_save(ctr& c) {
  ini::ini_open(kRunFile);
  // Read directly, since read_saved_level would turn the unknown name into "empty" and hide the
  // very thing looked for.
  const std::string stored = ini::ini_read_string("section_room", "savedLevel", "empty");
  ini::ini_close();
  Engine* e = eng();
  if (stored != "empty" && e && e->room_number(stored) < 0) {
    auto p = sys::platform();
    if (p == sys::Platform::Windows || p == sys::Platform::Desktop)
      notice::show("Old savedata detected!");
    // Clears the scenes and the run but not the settings file, so the unlocks read below are still
    // there.
    restore_room_saves(c);
    c.old_save_detect = 1;
    game_ini_save(c);
  }
  // Also passes when the flag was already 1 on entry, even if the stored room is known.
  if (c.old_save_detect != 1) return;
  // The settings are not loaded yet: the unlocks decide where Continue goes.
  ini::ini_open(kSettingsFile);
  double open1 = ini::ini_read_real("levels", "openLevel[0, 1]", 0);
  // The second unlock counts only after the first: both at 1 lead to rm_ch3_0, the first alone to
  // rm_ch2_0, anything else to rm_ch1_0.
  double open2 = open1 == 1 ? ini::ini_read_real("levels", "openLevel[0, 2]", 0) : 0;
  ini::ini_close();
  if (open1 == 1)
    c.savedLevel = open2 == 1 ? "rm_ch3_0" : "rm_ch2_0";
  else
    c.savedLevel = "rm_ch1_0";
  ini::ini_open(kRunFile);
  // Must come after the save above, which records the room the game is in now and would replace
  // this choice.
  ini::ini_write_string("section_room", "savedLevel", c.savedLevel);
  ini::ini_close();
}

// ---------------------------------------------------------------- settings

void settings_ini_save(ctr& c) {
  ini::ini_open(kSettingsFile);
  if (Engine* e = eng()) {
    // The language lives in the "txt" object. Without that object or a numeric field the key is
    // not written, and the file keeps the language it had.
    if (Instance* t = e->instance_find("txt")) {
      nlohmann::json lan = t->get_field("lan");
      if (lan.is_number()) put("language", "lan", lan.get<double>());
    }
  }
  put("settings", "music_play", c.music_play);
  put("settings", "music_volume", c.music_volume);
  put("settings", "sfx_play", c.sfx_play);
  put("settings", "sfx_volume", c.sfx_volume);
  put("settings", "adEnable", c.adEnable);
  put("settings", "adCloseShowed", c.adCloseShowed);
  put("settings", "brightness", c.brightness);
  put("settings", "firstAd", c.firstAd);
  for (int i = 0; i < 8; ++i) put("settings", "note[0][" + S(i) + "]", c.note[0][i]);
  put("special", "r3_videoError", c.r3_videoError);
  for (int i = 0; i < 5; ++i) put("levels", "openChapter[" + S(i) + "]", c.openChapter[i]);
  // These keys have a space after the comma, as in "openLevel[0, 1]"; migrate_old_save reads them
  // in that spelling too.
  for (int ch = 0; ch < 4; ++ch)
    for (int j = 0; j < 5; ++j)
      put("levels", "openLevel[" + S(ch) + ", " + S(j) + "]", c.openLevel[ch][j]);
  ini::ini_close();
}

void settings_ini_save() {
  if (ctr* c = CTR_or_null()) settings_ini_save(*c);
}

// Leaves the language alone; read_saved_language fetches it from the same file.
void settings_ini_load(ctr& c) {
  ini::ini_open(kSettingsFile);
  get("settings", "music_play", c.music_play, 0, 1);
  get_clamped("settings", "music_volume", c.music_volume, 0, 1);
  get("settings", "sfx_play", c.sfx_play, 0, 1);
  get_clamped("settings", "sfx_volume", c.sfx_volume, 0, 1);
  get("settings", "adEnable", c.adEnable, 0, 1);
  get("settings", "adCloseShowed", c.adCloseShowed, 0, 1);
  get_clamped("settings", "brightness", c.brightness, 0, 2);
  // Set before reading, so a file without the key gives 1 whatever the controller held.
  c.firstAd = 1;
  get("settings", "firstAd", c.firstAd, 0, 1);
  for (int i = 0; i < 8; ++i) get("settings", "note[0][" + S(i) + "]", c.note[0][i], 0, 1);
  get("special", "r3_videoError", c.r3_videoError, 0, 2);
  // A guard marked in an earlier start means its films failed: use stills.
  if (c.r3_videoError == 1) c.r3_videoError = 2;
  for (int i = 0; i < 5; ++i) get("levels", "openChapter[" + S(i) + "]", c.openChapter[i], 0, 1);
  for (int ch = 0; ch < 4; ++ch)
    for (int j = 0; j < 5; ++j)
      get("levels", "openLevel[" + S(ch) + ", " + S(j) + "]", c.openLevel[ch][j], 0, 2);
  ini::ini_close();
}

void settings_ini_load() {
  if (ctr* c = CTR_or_null()) settings_ini_load(*c);
}

// Returns saved_lan, or -1 when there is none, and hands the language in use back through lan,
// which may be null.
int read_saved_language(int* lan) {
  ini::ini_open(kSettingsFile);
  int saved = -1;
  get("language", "saved_lan", saved);
  // The caller's value is only a fallback, and 1 replaces it when outside 0 to 12.
  int chosen = (lan && *lan >= 0 && *lan <= 12) ? *lan : 1;
  double v = raw("language", "lan");
  // A stored number beats the caller's value even when invalid: 13 or 2.5 gives 1, not the
  // fallback.
  if (std::isfinite(v)) chosen = whole_in(v, 0, 12) ? static_cast<int>(v) : 1;
  ini::ini_close();
  if (lan) *lan = chosen;
  return saved;
}

// ---------------------------------------------------------------- consent

void read_consent(ctr& c) {
  ini::ini_open(kConsentFile);
  // All four get their defaults first, so a missing file or key cannot leave flags from before the
  // read.
  c.FirstOpen = 1;
  c.Show_PP = 0;
  c.gdpr_need = 0;
  c.can_show = 0;
  get("game", "gotGeo", c.FirstOpen, 0, 1);
  get("game", "show_PP", c.Show_PP, 0, 2);
  get("game", "need_gdpr", c.gdpr_need, 0, 1);
  get("game", "can_show", c.can_show, 0, 1);
  ini::ini_close();
}

void write_consent(const ctr& c) {
  ini::ini_open(kConsentFile);
  put("game", "show_PP", c.Show_PP);
  put("game", "need_gdpr", c.gdpr_need);
  put("game", "first_open", c.FirstOpen);
  put("game", "can_show", c.can_show);
  ini::ini_close();
}

void write_geo_answered() {
  ini::ini_open(kConsentFile);
  put("game", "gotGeo", 1);
  ini::ini_close();
}

// ---------------------------------------------------------------- resets

void restore_room_saves(ctr& c) {
  std::vector<std::string> rooms;
  // Four names for each of 50 numbers, plus the one below, make 201 files. The numbers reach past
  // those is_play_room accepts, 19 and 23; keep the range at least as wide.
  for (int n = 0; n <= 49; ++n)
    for (const std::string& name : {"rm_ch1_" + S(n), "rm_ch2_" + S(n), "rm_ch3_" + S(n), "rm_ch3_" + S(n) + "_2"})
      rooms.push_back(name + ".ini");
  rooms.push_back("rm_ch1_location4.ini");
  files::files_delete(rooms);

  c.current_plane = 1;
  c.savedLevel = "empty";
  c.teaching3 = 0;
  c.eye_activate = 0;
  // assign also sets the length of each group, which write_run and read_run rely on when they
  // index the slots.
  for (int g = 0; g < 5; ++g) c.condition[g].assign(ctr::kConditionSize[g], 0.0);
  c.ad_condition[0][1] = 0;
  c.r3_timer = 60;
  c.r3_timer2 = 0;
  c.r3_2timer = 40;
  c.passLevel[0][0] = 0;
  c.puzzle_state.fill(0);
  inventory_reset(c);
  // -1 lies outside the 0 to 15 that read_run accepts, so a run saved in this state loads again as
  // having no solution.
  c.r2_keypart.fill(-1);
  c.r2_changestep = 0;
  c.sudoku_num.fill(0);

  // Resets the live object only; Teaching.ini changes at the next save.
  if (Instance* t = tutorial())
    for (const TeachField& f : kTeachFields) set_teach_value(*t, f, f.start);
}

void restore_room_saves() {
  if (ctr* c = CTR_or_null()) restore_room_saves(*c);
}

// The settings in memory survive, so a later settings_ini_save writes them back to a new file. The
// consent file is kept.
void restore_all_saves(ctr& c) {
  restore_room_saves(c);
  files::file_delete(kRunFile);
  files::file_delete(kSettingsFile);
  files::file_delete(kTeachFile);
}

void restore_all_saves() {
  if (ctr* c = CTR_or_null()) {
    restore_all_saves(*c);
  } else {
    // Without a controller only these three files go; the scene files remain.
    files::file_delete(kRunFile);
    files::file_delete(kSettingsFile);
    files::file_delete(kTeachFile);
  }
}

// ---------------------------------------------------------------- per-scene files

int room_save_read(const std::string& room, const std::string& object, int def) {
  int v = def;
  ini::ini_open(room + ".ini");
  get("current", object + "_able", v);
  ini::ini_close();
  return v;
}

void room_save_write(const std::string& room, const std::string& object, int value) {
  ini::ini_open(room + ".ini");
  put("current", object + "_able", value);
  ini::ini_close();
}

int room_item_placed(const std::string& room, int k) {
  // Starts at 1, so an item counts as lying in its place until room_item_taken records otherwise.
  int v = 1;
  ini::ini_open(room + ".ini");
  get(room, "item" + S(k) + "placed", v);
  ini::ini_close();
  return v;
}

void room_item_taken(const std::string& room, int k) {
  ini::ini_open(room + ".ini");
  // Items are kept under a section named after the room, not under "current". restore_room_saves
  // puts them back by deleting the file, which works only for room names on its list.
  put(room, "item" + S(k) + "placed", 0);
  ini::ini_close();
}

}  // namespace ond
