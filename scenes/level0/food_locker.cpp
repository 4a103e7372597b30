#include "scenes/level0/food_locker.h"

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "ui/items.h"

namespace ond {

OND_OBJECT(obj_room4_openBox, "");

namespace {

constexpr int kLockerFlag = 8;
constexpr int kScrewdriver = 11;
constexpr int kDogFood = 12;
constexpr int kDogFoodSprite = 65;
constexpr int kOpenSound = 22;
constexpr int kLockedRemark = 7;
const char* const kFilm = "obj_fullAnimation2";

}  // namespace

obj_room4_openBox::obj_room4_openBox() {
  hit_w = 560;
  hit_h = 710;
}

void obj_room4_openBox::start_opening() {
  Instance* film = engine().instance_find(kFilm);
  if (!film && Registry::get().find(kFilm))
    film = engine().instance_create(engine().room_width() / 2.0, engine().room_height() / 2.0, -1,
                                    kFilm);
  if (!film || !film->alive()) {
    // No film to play: the locker simply stands open.
    sfx_audio_play(kOpenSound, 1);
    level0b::set_flag(kLockerFlag, 1);
    game_ini_save();
    return;
  }
  const nlohmann::json a = film->get_field("action");
  // While the film runs a second tap with the tool does nothing.
  if (a.is_number() && a.get<double>() != 0) return;
  film->set_field("action", 1);
  sfx_audio_play(kOpenSound, 1);
}

void obj_room4_openBox::mouse_released() {
  if (!level0b::scene_input()) return;
  const double state = level0b::flag(kLockerFlag);
  if (state == 0) {
    if (item_used(kScrewdriver) || item_used(kKnifeItem))
      start_opening();
    else
      create_asker(kLockedRemark);
  } else if (state == 1) {
    // The food stays inside until there is a cell for it.
    if (!item_row_has_room(inv_row_small)) return;
    level0b::set_flag(kLockerFlag, 2);
    item_add(kDogFood, inv_row_small, kDogFoodSprite, hipe_small);
  }
}

}  // namespace ond
