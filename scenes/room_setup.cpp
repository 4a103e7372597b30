// Set-up code of the scene rooms, named by the room files' "creation".
#include "core/ctr.h"
#include "core/save.h"
#include "platform/engine.h"

namespace ond {

// The first room of level 1 brings the eye meter for the rest of the game.
OND_ROOM_CREATION(rm_ch2_1_setup) {
  if (ctr* c = CTR_or_null()) c->eye_activate = 1;
}

// The flooding sewer saves on every entry, so a drowning restarts close by.
OND_ROOM_CREATION(rm_ch3_10_setup) { game_ini_save(); }

}  // namespace ond
