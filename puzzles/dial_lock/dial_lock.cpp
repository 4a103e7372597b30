/*
 * Runs a safe dial that is dragged round with the pointer and must reach five numbers in turn,
 * each from a set neighbour. Creation loads the answer and claims the input layer; each step then
 * fades the view, watches for a press outside and passes drags on to turn, which moves the angle
 * and counts codePart up or back to zero. The fifth number sets the safe's flag, and the next step
 * sees that flag and starts fading the dial out. The wanted angle is stored, so it must be worked
 * out again when another number becomes the wanted one.
 */
#include "puzzles/dial_lock/dial_lock.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/app.h"
#include "platform/draw.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "scenes/level3/travel_effect.h"
#include "text/txt.h"

namespace ond {

OND_OBJECT(o_code, "");

namespace {
// Its face and bezel, decoded while the safe is in view.
void dial_ahead() {
  for (const char* name : {"spr_center", "spr_code"}) gfx::sprite_prepare(gfx::sprite_find(name));
}
// Runs during static initialisation: the assignment registers the function under the object's
// name, and the comma gives the constant its value.
const bool dial_ahead_known = (screens_ahead()["o_code"] = &dial_ahead, true);
}  // namespace

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kRest = 0.6;      // the knob's scale
constexpr double kZone = 60;       // degrees of feedback around the wanted number
constexpr double kCloseAt = 450;   // a press this far left or right closes
constexpr int kSndTick = 55, kSndFound = 67, kSndOpen = 2, kSndWrong = 58;
constexpr int kSafe = 11, kPlate = 8;
constexpr int kRustedKeyEntry = 6;
constexpr double kKeyX = 763, kKeyY = 547;

double wrap360(double a) { return std::fmod(std::fmod(a, 360) + 360, 360); }

// Angle from (cx, cy) to (px, py), counterclockwise from the right, the
// screen's y pointing down.
double direction(double cx, double cy, double px, double py) {
  return wrap360(std::atan2(-(py - cy), px - cx) * 180 / kPi);
}

// Degrees between two angles the short way round.
double around(double a, double b) {
  // The plain difference fails across zero: 350 and 10 are 340 apart by subtraction, and the
  // smaller of 340 and 20 is returned.
  const double d = std::fabs(wrap360(a) - wrap360(b));
  return std::min(d, 360 - d);
}

}  // namespace

DialAnswer load_dial_answer(const std::string& path) {
  DialAnswer a;
  std::ifstream f(path);
  // With exceptions off, a missing or malformed file gives a discarded value, which the next test
  // catches.
  const nlohmann::json all = nlohmann::json::parse(f, nullptr, false);
  if (all.is_discarded() || !all.is_object() || !all.contains("dial_lock")) {
    log_warn(path + " holds no dial_lock: the dial keeps its built-in numbers");
    return a;
  }
  const nlohmann::json& j = all["dial_lock"];
  // Filled apart from a, so a bad entry late in the list returns the built-in five, not a mixture.
  DialAnswer read;
  // The order matters: a const lookup needs its key to exist, and the sizes mean something only
  // for arrays.
  bool ok = j.is_object() && j.contains("numbers") && j.contains("sides") &&
            j["numbers"].is_array() && j["sides"].is_array() && j["numbers"].size() == 5 &&
            j["sides"].size() == 5;
  for (size_t i = 0; ok && i < 5; ++i) {
    const auto& n = j["numbers"][i];
    const auto& s = j["sides"][i];
    ok = n.is_number_integer() && s.is_number_integer() && n.get<int>() >= 1 &&
         n.get<int>() <= 39 && (s.get<int>() == 1 || s.get<int>() == -1);
    if (ok) {
      read.number[i] = n.get<int>();
      read.side[i] = s.get<int>();
    }
  }
  if (!ok) {
    log_warn(path + ": dial_lock is not five numbers 1-39 with sides +1/-1; built-in kept");
    return a;
  }
  return read;
}

const DialAnswer& dial_answer() {
  // Loaded on the first call and kept, so a later change to the file has no effect until the
  // program restarts.
  static const DialAnswer a = [] {
    std::string dir = options().data_dir;
    if (dir.empty()) dir = default_data_dir();
    return load_dial_answer(dir + "/puzzles.json");
  }();
  return a;
}

o_code::o_code() {
  depth = -100;
  expose("layCode", &layCode);
  expose("sup", &sup);
  expose("codePart", &codePart);
  expose("centerAngle", &centerAngle);
  expose("drawAngle", &drawAngle);
  expose("rotating", &rotating);
  expose("curNum", &curNum);
  expose("preNum", &preNum);
  expose("black_alpha", &black_alpha);
  expose("show_help", &show_help);
  expose("closing", &closing);
}

void o_code::create() {
  ctr& c = CTR();
  c.clickable_layer = kLockLayer;
  // Read once on opening; it decides whether the dial gives feedback for as long as it stays open.
  sup = l3(c, kPlate) != 0 ? 1 : 0;
  const DialAnswer& a = dial_answer();
  codeNum = a.number;
  side = a.side;
  for (size_t i = 0; i < 5; ++i) codeStr[i] = std::to_string(codeNum[i]) + (i < 4 ? " " : "");
  image_xscale = image_yscale = kRest;
  image_alpha = 1;
  sprite_index = gfx::sprite_find("spr_code");
  codePart = 0;
  scrSetZones();
}

void o_code::scrSetZones() {
  const int k = std::clamp(codePart, 0, 4);
  // Forty numbers share the circle, 9 degrees each: 12 stands at 108.
  targetAngle = codeNum[static_cast<size_t>(k)] * 9.0;
  bigZone = wrap360(targetAngle + kZone * side[static_cast<size_t>(k)]);
  smallZone = wrap360(targetAngle - kZone * side[static_cast<size_t>(k)]);
}

void o_code::fade(bool solved) {
  Engine& e = engine();
  image_alpha += (0 - image_alpha) / 5;
  // After a win the darkness holds while the button is down, so the dial and its input layer
  // outlast the winning drag. Otherwise a full fade from 1 takes about 34 steps.
  if (!solved || !e.mouse_down()) black_alpha = std::max(0.0, black_alpha - 0.03);
  if (black_alpha <= 0) {
    ctr& c = CTR();
    // Input is given back only if the dial still owns it; another box may have taken the layer
    // meanwhile.
    if (c.clickable_layer == kLockLayer) c.clickable_layer = 0;
    e.instance_destroy(this);
  }
}

void o_code::step() {
  ctr& c = CTR();
  Engine& e = engine();
  if (show_help == 0 && c.open_eyes == 1) {
    create_asker(168);
    show_help = 1;
  }
  const bool solved = l3(c, kSafe) >= 1;
  if (closing == 2 || solved) {
    fade(solved);
    // fade may have destroyed this instance, and nothing below may run for it then.
    if (!alive()) return;
  } else {
    black_alpha += (1 - black_alpha) / 5;
  }
  // A box shown over the dial (its hint) takes the presses first.
  if (c.clickable_layer != kLockLayer) return;
  const double px = e.mouse_x(), py = e.mouse_y();
  // Closing takes a press and a release, both far out, so a drag begun on the knob and let go
  // outside does not close the dial.
  if (e.mouse_pressed() && std::fabs(px - x) > kCloseAt && closing == 0) closing = 1;
  if (e.mouse_released() && std::fabs(px - x) > kCloseAt && closing != 0) closing = 2;
  if (e.mouse_pressed() && point_inside(px, py)) {
    rotating = 1;
    // The drag is measured from where the knob was grabbed, so the dial does not jump to the
    // pointer.
    mouseAngle = direction(x, y, px, py);
  }
  if (e.mouse_released()) rotating = 0;
  if (rotating == 1 && e.mouse_down() && codePart < 5 && !solved) turn(direction(x, y, px, py));
}

void o_code::turn(double pointer_angle) {
  // Only the change of direction is added; wrapping keeps the sum in 0 to 360 when the pointer
  // crosses the right-hand axis.
  centerAngle = wrap360(centerAngle + (pointer_angle - mouseAngle));
  const size_t k = static_cast<size_t>(std::clamp(codePart, 0, 4));
  if (sup == 1) {
    const double d = around(centerAngle, targetAngle);
    // The knob grows on the proper side and shrinks on the other, more strongly when closer: 10
    // degrees away gives 0.615 or 0.585, and within 1 degree it stops at 0.75 or 0.45.
    double s = kRest;
    if (d <= kZone) {
      // Which side of the wanted number the dial stands on.
      const double towards = wrap360(centerAngle - targetAngle);
      // With side +1 the dial must stand above the target: wanting 108, an angle of 117 gives
      // towards = 9, the proper side.
      const bool right_side = (side[k] > 0) == (towards > 0 && towards < 180);
      s = right_side ? kRest + 0.15 / std::max(d, 1.0) : kRest - 0.15 / std::max(d, 1.0);
    }
    image_xscale = image_yscale = s;
  }
  // From 355.5 degrees up this gives 40, not 0. That lets 39 be reached from above, since 40 is
  // then its neighbour; neither 0 nor 40 can be a wanted number loaded from the file.
  const int number = static_cast<int>(std::lround(centerAngle / 9));
  if (number != curNum) {
    // The pitch follows the scale: 0.6 gives 1 and 0.75 gives 4, while 0.45 would give -2 and is
    // held at 0.25.
    sfx_audio_play(kSndTick, 1);
    // Below a quarter the mixer would stretch the tick out of all measure.
    audio::set_pitch(kSndTick, std::max(0.25, image_xscale * 20 - 11));
    preNum = curNum;
    curNum = number;
    if (curNum == codeNum[k]) {
      // The number before must be the direct neighbour on the set side: for 12 with side +1, 13
      // then 12 counts, while 11 then 12 starts the code over.
      if (preNum == curNum + side[k]) {
        ++codePart;
        if (codePart < 5) {
          if (sup == 1) sfx_audio_play(kSndFound, 1);
          scrSetZones();
        } else {
          finish();
        }
      } else {
        // With feedback a wrong approach is heard, and the dial springs back to zero and must be
        // grabbed again. Without it the count drops silently and the dial stays where it is.
        if (sup == 1) {
          sfx_audio_play(kSndWrong, 1);
          centerAngle = 0;
          drawAngle = 0;
          rotating = 0;
          preNum = curNum = 0;
        }
        codePart = 0;
        image_xscale = image_yscale = kRest;
        scrSetZones();
      }
    }
    drawAngle = curNum * 9.0;
  }
  // Renewed after each turn so that the next step adds just the movement since this one.
  mouseAngle = direction(x, y, engine().mouse_x(), engine().mouse_y());
}

void o_code::finish() {
  ctr& c = CTR();
  sfx_audio_play(kSndFound, 1);
  sfx_audio_play(kSndOpen, 1);
  // This flag ends the puzzle: the next step reads it, refuses further turning and begins the
  // fade. It has to be set before the save below.
  l3_set(c, kSafe, 1);
  Instance* key = engine().instance_create(kKeyX, kKeyY, depth, "obj_inventory_item",
                                           {{"data_index", kRustedKeyEntry}});
  if (key) key->layer = layCode;
  // Kept at once: the open safe and its key must survive a restart.
  game_ini_save();
}

void o_code::draw() {
  Engine& e = engine();
  gfx::draw_rectangle_colour(0, 0, e.room_width(), e.room_height(), gfx::c_black,
                             black_alpha * 0.7, false);
  // The face turns by drawAngle, which moves in whole numbers of 9 degrees, while centerAngle
  // follows the hand smoothly; the other sprite does not turn.
  const int face = gfx::sprite_find("spr_center");
  if (face >= 0)
    gfx::draw_sprite_ext(face, 0, x, y, image_xscale, image_yscale, drawAngle, gfx::c_white,
                         image_alpha);
  if (sprite_index >= 0)
    gfx::draw_sprite_ext(sprite_index, 0, x, y, image_xscale, image_yscale, 0, gfx::c_white,
                         image_alpha);
  if (sup == 1) {
    draw_preset(main_font(), gfx::c_white, image_alpha, 0, 0);
    for (int i = 0; i < codePart && i < 5; ++i)
      gfx::draw_text_ext_transformed(x - 400, y - 200 + 100 * i,
                                     codeStr[static_cast<size_t>(i)], -1, -1, 0.66, 0.66, 0);
    draw_preset(main_font(), gfx::c_white, 1, 0, 0);
  }
}

}  // namespace ond
