/*
 * Turns items lying in rooms into inventory items and remembers that they are gone. Two kinds of
 * pick-up do this: item_entity and its children look up their object name in a table built into
 * the code, while obj_inventory_item looks up data_index in a table read from JSON. Both first ask
 * whether the row has room, add the item, change flags in ctr's condition arrays, record the take
 * for the room and then save the game. They differ in what starts a take: mouse events for
 * item_entity, input_approved polled in step for obj_inventory_item. The room's record is read
 * back later, so that a taken item destroys itself instead of appearing again.
 */
#include "ui/pickups.h"

#include <fstream>

#include <nlohmann/json.hpp>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/app.h"
#include "platform/draw.h"
#include "platform/ini.h"
#include "platform/log.h"
#include "ui/items.h"
#include "ui/teaching.h"

namespace ond {

OND_OBJECT(item_entity, "");
OND_OBJECT(obj_item1, "item_entity");
OND_OBJECT(obj_item2, "item_entity");
OND_OBJECT(obj_item3, "item_entity");
OND_OBJECT(obj_item4, "item_entity");
OND_OBJECT(obj_item5, "item_entity");
OND_OBJECT(obj_item6, "item_entity");
OND_OBJECT(obj_item9, "item_entity");
OND_OBJECT(obj_item10, "item_entity");
OND_OBJECT(obj_item11, "item_entity");
OND_OBJECT(obj_item14, "item_entity");
OND_OBJECT(obj_item15, "item_entity");
OND_OBJECT(obj_item16, "item_entity");
OND_OBJECT(obj_item17, "item_entity");
OND_OBJECT(obj_item18, "item_entity");
OND_OBJECT(obj_item24, "item_entity");
OND_OBJECT(obj_item25, "item_entity");
OND_OBJECT(obj_item26, "item_entity");
OND_OBJECT(obj_item27, "item_entity");
OND_OBJECT(obj_item28, "item_entity");
OND_OBJECT(obj_item30, "item_entity");
OND_OBJECT(obj_item37, "item_entity");
OND_OBJECT(obj_item38, "item_entity");
OND_OBJECT(obj_item39, "item_entity");
OND_OBJECT(obj_item40, "item_entity");
OND_OBJECT(obj_item41, "item_entity");
OND_OBJECT(obj_item42, "item_entity");
OND_OBJECT(obj_item43, "item_entity");
OND_OBJECT(obj_inventory_item, "");

namespace {

// The value a room save holds for an item_entity already taken; begin_step reads 1 when nothing
// was saved.
constexpr int kTaken = 2;
constexpr int kDebugFont = 5;  // fn_test
constexpr int kMopItem = 7;
constexpr int kSteamOffMessage = 35;
constexpr int kMopReachMessage = 46;
constexpr int kSteamHotMessage = 12;

// set overwrites condition[g][i] with v, whereas add raises it by 1. Three pick-ups share add(2,
// 14), so taking them all raises that flag by 3.
PickupEffect set(int g, int i, double v) { return {g, i, false, v}; }
PickupEffect add(int g, int i) { return {g, i, true, 1}; }

}  // namespace

// Built on the first call and never changed after, so the pointers from pickup_def stay valid and
// item_entity can keep one in def_. The item number need not match the object's name: obj_item6
// gives item 7 and obj_item30 gives item 35.
const std::vector<PickupDef>& pickup_defs() {
  static const std::vector<PickupDef> defs = {
      {"obj_item1", 1, 0, -1, false, {}},
      {"obj_item2", 2, 0, -1, false, {}},
      {"obj_item3", 3, 0, -1, false, {}},
      {"obj_item4", 4, 2, -1, false, {}},
      {"obj_item5", 5, 2, -1, false, {}},
      // The mop passes the picture of the unfinished one; the crafted mop
      // has its own.
      {"obj_item6", 7, 2, 52, true, {set(0, 1, 1)}, -1, -1, 1},
      {"obj_item9", 9, 0, 56, true, {set(0, 2, 1)}, 35},
      {"obj_item10", 10, 0, 59, true, {set(0, 3, 1)}},
      {"obj_item11", 11, 0, 63, true, {set(0, 4, 1)}},
      {"obj_item14", 14, 0, 70, true, {}},
      {"obj_item15", 15, 2, 72, true, {}},
      {"obj_item16", 16, 0, 73, true, {}, -1, -1, 2},
      {"obj_item17", 17, 0, 75, false, {}},
      {"obj_item18", 18, 0, 76, false, {}},
      {"obj_item24", 24, 0, 93, false, {add(1, 15)}},
      {"obj_item25", 25, 0, 86, false, {}},
      {"obj_item26", 26, 0, 84, true, {set(1, 18, 1)}},
      {"obj_item27", 27, 0, 90, true, {set(1, 17, 1)}},
      {"obj_item28", 28, 0, 91, false, {}},
      {"obj_item30", 35, 0, 97, false, {}},
      {"obj_item37", 37, 0, 131, false, {}},
      {"obj_item38", 38, 0, 299, true, {add(2, 0), set(2, 2, 2)}, -1, 103},
      {"obj_item39", 39, 0, 274, true, {}},
      {"obj_item40", 40, 0, 239, true, {set(2, 12, 1)}},
      {"obj_item41", 41, 0, 275, true, {add(2, 14)}},
      {"obj_item42", 42, 0, 251, true, {add(2, 14)}},
      {"obj_item43", 43, 0, 240, true, {add(2, 14)}},
  };
  return defs;
}

// Matches the object name exactly; null means the object gives no item, and callers must check for
// it.
const PickupDef* pickup_def(const std::string& object) {
  for (const PickupDef& d : pickup_defs())
    if (d.object == object) return &d;
  return nullptr;
}

// ---------------------------------------------------------------- item_entity

item_entity::item_entity() {
  expose("number", &number);
  expose("type", &type);
  expose("hipe", &hipe);
  expose("sprite", &sprite);
  expose("checked", &checked);
  expose("standart", &standart);
}

void item_entity::create() {
  number = 0;
  type = 0;
  hipe = 0;
  checked = 0;
  standart = 1;
  def_ = pickup_def(object_name());
  // With def_ left null the instance can still be drawn, but take and both mouse handlers refuse
  // it.
  if (!def_) {
    log_once("pickup_" + object_name(), object_name() + " gives no item");
    sprite = sprite_index;
    return;
  }
  number = def_->number;
  type = def_->row;
  // Row 2 goes with hipe 1 and row 0 with hipe 0; the level-3 loader keeps the same pairing.
  hipe = def_->row == 2 ? 1 : 0;
  // Placed without a picture of its own, it lies there as the item itself.
  if (sprite_index < 0) {
    // The item's own named picture is tried first, and the default for its number only when that
    // isn't found.
    const ItemInfo* info = item_info(number);
    sprite_index = info ? gfx::sprite_find(info->sprite_name) : -1;
    if (sprite_index < 0) sprite_index = item_default_sprite(number);
  }
  // This is the picture handed to the inventory, which may differ from the one lying in the room:
  // obj_item6 passes 52, while obj_item1 has -1 in the table and passes its own sprite_index.
  sprite = def_->sprite >= 0 ? def_->sprite : sprite_index;
}

// Zero in checked means the room save hasn't been read yet. Reading it gives 1 or kTaken, after
// which the file is left alone.
void item_entity::begin_step() {
  if (checked != 0) return;
  checked = room_save_read(engine().room_name(), save_key(), 1);
  if (checked == kTaken) engine().instance_destroy(this);
}

bool item_entity::tap_allowed() const {
  const ctr* c = CTR_or_null();
  return c && c->clickable_layer == 0 && c->mouseOnUI == 0 && visible && alive();
}

// Returns true only if the item went into the inventory. Both refusals come before anything else
// is touched, so a failed take leaves flags, saves and the instance as they were and can be tried
// again. The alive check stops a second take once the instance is destroyed.
bool item_entity::take() {
  if (!def_ || !alive() || !item_row_has_room(type)) return false;
  if (!item_add(number, type, sprite, hipe)) return false;
  create_item_effect(x, y, sprite);
  ctr& c = CTR();
  for (const PickupEffect& e : def_->effects) {
    double& flag = c.condition[e.group][e.index];
    flag = e.add ? flag + e.value : e.value;
  }
  if (def_->tutorial != 0) {
    // Tutorial progress counts only while an obj_teaching1 exists: 1 raises its counter, any other
    // non-zero value sets act2.
    if (obj_teaching1* t = engine().find<obj_teaching1>()) {
      if (def_->tutorial == 1) t->tp3_counter[0] += 1;
      else t->act2 = 1;
    }
  }
  if (def_->sound >= 0) sfx_audio_play(def_->sound, 1);
  room_save_write(engine().room_name(), save_key(), kTaken);
  // The flags above, and the tutorial's with them, go into the save at once.
  game_ini_save();
  if (def_->message >= 0) create_asker(def_->message);
  engine().instance_destroy(this);
  return true;
}

void item_entity::on_press() { take(); }

// The table's on_press picks which of the two mouse events may take the item, so one tap never
// tries both.
void item_entity::mouse_pressed() {
  if (def_ && def_->on_press && tap_allowed()) on_press();
}

void item_entity::mouse_released() {
  if (def_ && !def_->on_press && standart == 1 && tap_allowed()) take();
}

void item_entity::draw() {
  draw_self();
  if (options().debug) {
    gfx::set_font(kDebugFont);
    gfx::set_colour(gfx::c_white);
    gfx::set_alpha(0.5);
    gfx::set_halign(gfx::Align::Center);
    gfx::set_valign(gfx::VAlign::Middle);
    gfx::draw_text_ext_transformed(x, y - 80, object_name(), -1, -1, 0.4, 0.4, 0);
    // Alpha and alignment are put back because they are shared drawing state and would carry over
    // to whatever is drawn next.
    gfx::set_alpha(1);
    gfx::set_halign(gfx::Align::Left);
    gfx::set_valign(gfx::VAlign::Top);
  }
}

// ---------------------------------------------------------------- the saw

void obj_item16::create() {
  item_entity::create();
  // Must follow the base create, which sets standart to 1.
  standart = 0;
}

// The item can be taken when condition[0][11] is 1 or when item_used holds for the mop, each with
// its own message; otherwise only the refusal message shows. A full row ends it silently. The
// messages are created here because the table entry has none.
void obj_item16::on_press() {
  if (!item_row_has_room(type)) return;
  const ctr& c = CTR();
  if (c.condition[0][11] == 1) {
    if (take()) create_asker(kSteamOffMessage);
  } else if (item_used(kMopItem)) {
    if (take()) create_asker(kMopReachMessage);
  } else {
    create_asker(kSteamHotMessage);
  }
}

// ---------------------------------------------------------------- the paper

void obj_item37::mouse_released() {
  // Written on the release itself, ahead of the base handler, so it doesn't depend on whether the
  // take succeeds.
  ini::ini_open("settings_save.ini");
  ini::ini_write_real("special", "self_delete", 1);
  ini::ini_close();
  item_entity::mouse_released();
}

// ---------------------------------------------------------------- the picklock

void obj_item40::create() {
  item_entity::create();
  // The flag is read here at creation only. While hidden the item can't be taken either, as
  // tap_allowed asks for visible.
  visible = CTR().condition[2][10] == 1;
}

// ---------------------------------------------------------------- level 3

std::vector<Level3Pickup> load_level3_pickups(const std::string& path) {
  std::vector<Level3Pickup> out;
  std::ifstream f(path);
  // Exceptions are off for parsing, so malformed text gives a discarded value and a missing file a
  // null one; both fail the is_object test below.
  nlohmann::json j = f ? nlohmann::json::parse(f, nullptr, false) : nlohmann::json();
  if (!j.is_object() || !j.contains("entries") || !j["entries"].is_array()) {
    log_error("level-3 pick-up table " + path + " unusable; its items give nothing");
    return out;
  }
  // A sprite may be given as an index or as a name to look up; anything else counts as none.
  auto sprite_of = [](const nlohmann::json& v) {
    if (v.is_number_integer()) return v.get<int>();
    if (v.is_string()) return gfx::sprite_find(v.get<std::string>());
    return -1;
  };
  for (const auto& e : j["entries"]) {
    Level3Pickup p;
    if (e.is_object()) {
      p.number = e.value("number", 0);
      p.hipe = e.value("hipe", 0) == 1 ? 1 : 0;
      p.type = p.hipe * 2;
      p.item_sprite = e.contains("item_sprite") ? sprite_of(e["item_sprite"]) : -1;
      p.self_sprite = e.contains("self_sprite") ? sprite_of(e["self_sprite"]) : -1;
      p.condition_inf = e.value("condition_inf", -1);
    }
    if (!item_info(p.number) || p.condition_inf < 0 ||
        p.condition_inf >= ctr::kConditionSize[4]) {
      log_error("level-3 pick-up table " + path + ": entry " + std::to_string(out.size()) +
                " is broken and gives nothing");
      // A broken entry is blanked but still pushed, since data_index is a position in this table
      // and dropping one would shift all that follow.
      p = Level3Pickup{};
    } else if (p.self_sprite < 0) {
      p.self_sprite = item_default_sprite(p.number);
    }
    out.push_back(p);
  }
  return out;
}

// Loaded once, on first use; an unusable file leaves the table empty for the rest of the run.
const std::vector<Level3Pickup>& level3_pickups() {
  static const std::vector<Level3Pickup> table = [] {
    std::string dir = options().data_dir;
    if (dir.empty()) dir = default_data_dir();
    return load_level3_pickups(dir + "/pickups_level3.json");
  }();
  return table;
}

// Reads the plane from the seventh and eighth characters of the layer name: "abcdef03" gives 3.
// Shorter names or non-digits there give -1; later characters are ignored.
int plane_of_layer(const std::string& layer) {
  if (layer.size() < 8) return -1;
  const char a = layer[6], b = layer[7];
  if (a < '0' || a > '9' || b < '0' || b > '9') return -1;
  return (a - '0') * 10 + (b - '0');
}

obj_inventory_item::obj_inventory_item() {
  expose("data_index", &data_index);
  expose("conditionPart", &conditionPart);
  expose("saveConditionNum", &saveConditionNum);
  expose("saveConditionValue", &saveConditionValue);
  expose("moreThenN", &moreThenN);
  expose("current_layer", &current_layer);
  expose("picked", &picked);
}

const Level3Pickup* obj_inventory_item::entry() const {
  const auto& t = level3_pickups();
  if (data_index < 0 || data_index >= static_cast<int>(t.size()) || t[data_index].number == 0)
    return nullptr;
  return &t[data_index];
}

void obj_inventory_item::create() {
  // Stays hidden until step has found its plane and seen that the plane is the current one.
  visible = false;
  picked = 0;
  current_layer = -1;
  if (const Level3Pickup* p = entry()) sprite_index = p->self_sprite;
}

// Destroys the instance and returns false if it should no longer be here, so callers must stop at
// once. Without read_file it relies on placed as last read, or as cleared by a take of the same
// entry.
bool obj_inventory_item::presence_check(bool read_file) {
  if (read_file) placed = room_item_placed(engine().room_name(), data_index);
  int keep = placed == 1 ? 1 : 0;
  if (keep == 1 && saveConditionNum != -1) {
    const ctr& c = CTR();
    const bool valid = conditionPart >= 0 && conditionPart < 5 && saveConditionNum >= 0 &&
                       saveConditionNum < ctr::kConditionSize[conditionPart];
    if (!valid) {
      log_once("l3pick_rule_" + std::to_string(id), "level-3 pick-up with a rule on no flag");
    } else {
      const double v = c.condition[conditionPart][saveConditionNum], w = saveConditionValue;
      // The item goes when its flag breaks the rule: mode 0 needs at least w, mode 1 at most w,
      // mode 2 exactly w. With mode 0 and w = 2, a flag of 1 removes it and 2 keeps it.
      if ((moreThenN == 0 && v < w) || (moreThenN == 1 && v > w) || (moreThenN == 2 && v != w))
        keep = 0;
    }
  }
  if (keep == 0) engine().instance_destroy(this);
  return keep == 1;
}

void obj_inventory_item::step() {
  ++age;
  // The creator moves a new instance onto its layer right after making it,
  // so the plane is read one frame late.
  if (age == 1) {
    current_layer = plane_of_layer(layer);
    if (current_layer < 0)
      log_once("l3pick_layer_" + layer, "level-3 pick-up on layer '" + layer + "' has no plane");
    if (!presence_check(true)) return;
  }
  if (age < 1) return;
  const ctr& c = CTR();
  const bool on_plane = current_layer == c.current_plane;
  if (!on_plane) {
    visible = false;
    shown = 0;
    return;
  }
  visible = true;
  // The file is read again each time the plane comes into view; in between
  // a take here tells the others of the same entry directly.
  if (!presence_check(shown == 0)) return;
  shown = 1;

  const Level3Pickup* p = entry();
  if (!p || picked != 0 || !input_approved(*this) || !item_row_has_room(p->type)) return;
  if (!item_add(p->number, p->type, p->item_sprite, p->hipe)) return;
  create_item_effect(x, y, p->item_sprite >= 0 ? p->item_sprite : sprite_index);
  // The loader has already checked condition_inf against the size of group 4.
  CTR().condition[4][p->condition_inf] += 1;
  room_item_taken(engine().room_name(), data_index);
  game_ini_save();
  picked = 1;
  engine().with<obj_inventory_item>([&](obj_inventory_item& o) {
    // Instances of this entry on the current plane are destroyed by their next presence_check;
    // those elsewhere read the file when their plane returns.
    if (o.data_index == data_index) o.placed = 0;
  });
}

void obj_inventory_item::draw() {
  // A taken instance lives on until that next check, and picked keeps it from being drawn or taken
  // again meanwhile.
  if (picked == 0) draw_self();
}

}  // namespace ond
