#pragma once
// Items lying loose in the scenes, taken with a tap. In levels 0 to 2 each is
// an object of its own (a child of item_entity) that remembers in the room's
// file, under "<object>_able", that it was taken; level 3's are instances of
// one table-driven object, obj_inventory_item, standing on the planes.
#include <string>
#include <vector>

#include "platform/engine.h"

namespace ond {

// What each level 0-2 pick-up object gives and does.
struct PickupEffect {
  int group = 0, index = 0;
  bool add = false;  // add value to the flag instead of setting it
  double value = 0;
};

struct PickupDef {
  std::string object;
  int number = 0;    // item id
  int row = 0;       // 0 small, 2 big
  int sprite = -1;   // given to the inventory; -1: the pick-up's own picture
  bool on_press = false;
  std::vector<PickupEffect> effects;
  int sound = -1;    // played when taken
  int message = -1;  // remark shown when taken
  int tutorial = 0;  // 1: the mop counter of the movement lesson, 2: the saw's act2
};

// The definition of a pick-up object; null for an unknown name.
const PickupDef* pickup_def(const std::string& object);
const std::vector<PickupDef>& pickup_defs();

class item_entity : public Instance {
 public:
  item_entity();
  void create() override;
  void begin_step() override;
  void mouse_pressed() override;
  void mouse_released() override;
  void draw() override;

  // A tap may take it: input on the scene, the pointer off the HUD, shown.
  bool tap_allowed() const;
  // Takes the item when its row has room: the flying picture, the item, the
  // story effects, the room-file key and a save; then it is gone. Without
  // room nothing changes and false is returned.
  bool take();
  // The room-file key's object part (the object's own name).
  std::string save_key() const { return object_name(); }

  int number = 0;
  int type = 0;
  int hipe = 0;
  int sprite = -1;
  int checked = 0;
  int standart = 1;

 protected:
  const PickupDef* def_ = nullptr;
  virtual void on_press();
};

class obj_item1 : public item_entity {};
class obj_item2 : public item_entity {};
class obj_item3 : public item_entity {};
class obj_item4 : public item_entity {};
class obj_item5 : public item_entity {};
class obj_item6 : public item_entity {};
class obj_item9 : public item_entity {};
class obj_item10 : public item_entity {};
class obj_item11 : public item_entity {};
class obj_item14 : public item_entity {};
class obj_item15 : public item_entity {};
class obj_item17 : public item_entity {};
class obj_item18 : public item_entity {};
class obj_item24 : public item_entity {};
class obj_item25 : public item_entity {};
class obj_item26 : public item_entity {};
class obj_item27 : public item_entity {};
class obj_item28 : public item_entity {};
class obj_item30 : public item_entity {};
class obj_item38 : public item_entity {};
class obj_item39 : public item_entity {};
class obj_item41 : public item_entity {};
class obj_item42 : public item_entity {};
class obj_item43 : public item_entity {};

// The saw lies in the steam: it can be taken once the steam is off, or
// reached with the mop in hand.
class obj_item16 : public item_entity {
 public:
  void create() override;

 protected:
  void on_press() override;
};

// The paper leaves a mark in the settings file whenever it is released on.
class obj_item37 : public item_entity {
 public:
  void mouse_released() override;
};

// The picklock is seen only in the torchlight: lit when the room was entered.
class obj_item40 : public item_entity {
 public:
  void create() override;
};

// ---------------------------------------------------------------- level 3

struct Level3Pickup {
  int number = 0;
  int hipe = 0;
  int type = 0;
  int item_sprite = -1;
  int self_sprite = -1;
  int condition_inf = 0;
};

// data/pickups_level3.json, read once; entries that fail to read are logged
// and left empty (id 0), so an instance of one shows and gives nothing.
const std::vector<Level3Pickup>& level3_pickups();
std::vector<Level3Pickup> load_level3_pickups(const std::string& path);

// The plane written in characters 7 and 8 of a layer name; -1 when there is
// none.
int plane_of_layer(const std::string& layer);

class obj_inventory_item : public Instance {
 public:
  obj_inventory_item();
  void create() override;
  void step() override;
  void draw() override;

  // Reads the room file (when asked) and the rule; false when the item is
  // not to be here, and then it is gone.
  bool presence_check(bool read_file);
  const Level3Pickup* entry() const;

  int data_index = 0;
  int conditionPart = 0;
  int saveConditionNum = 0;
  int saveConditionValue = 0;
  int moreThenN = 0;
  int current_layer = -1;
  int picked = 0;
  int placed = 1;  // the room file's entry as last read
  int age = 0;     // frames since creation
  int shown = 0;   // its plane was shown last frame
};

}  // namespace ond
