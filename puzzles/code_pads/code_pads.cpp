#include "puzzles/code_pads/code_pads.h"

#include <cmath>
#include <fstream>

#include <nlohmann/json.hpp>

#include "core/adverts.h"
#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/app.h"
#include "platform/draw.h"
#include "platform/log.h"
#include "puzzles/code_pads/segments.h"
#include "scenes/back.h"
#include "text/txt.h"
#include "ui/items.h"

namespace ond {

OND_OBJECT(obj_room1_renderZoom1, "");
OND_OBJECT(obj_room1_renderDrawB4_1, "");
OND_OBJECT(obj_room1_renderButton4, "");
OND_OBJECT(obj_room2_render2_co1, "");
OND_OBJECT(obj_room2_render3_co1, "");
OND_OBJECT(obj_room2_render3_co2, "");
OND_OBJECT(obj_room2_render2_p1, "");
OND_OBJECT(obj_room2_render3_p1, "");
OND_OBJECT(obj_room2_render3_p2_2, "");

namespace {

// The door pad's art is drawn for the zoomed view; unzoomed it shows at
// 1 / 1.6 of that.
constexpr double kArtZoom = 1.6;
constexpr double kKeyDownFrames = 8;
constexpr int kKeyDepth = -20;
constexpr int kLabelFont = 3;

// Room numbers the pads lead to.
constexpr int kRoomAfterPadB0 = 61;
constexpr int kRoomAfterPadB1 = 68;

double frame_scale() {
  ctr* c = CTR_or_null();
  return c ? c->c : 1;
}

obj_back* back() { return engine().find<obj_back>(); }

// The digit a key types ("" for keys that type none).
std::string digit_of(int type) { return type >= 0 && type <= 9 ? std::to_string(type) : ""; }

// Every copy of the item in the small row goes.
void remove_clue(int id) {
  ctr& c = CTR();
  for (int slot = 0; slot < 8; ++slot)
    if (c.cell_index[0][slot] == id) item_delete(slot, 0);
}

// Door pad: each key's place on the pad, in art units from its centre.
void door_key_slot(int type, double& ax, double& ay) {
  int col = 1, row = 3;  // 0 sits alone under the 8
  if (type >= 1 && type <= 9) {
    col = (type - 1) % 3;
    row = (type - 1) / 3;
  }
  ax = -110 + 110.0 * col;
  ay = -80 + 105.0 * row;
}

// The monitor of rm_ch2_11 from the entry point of its password field, and
// the entry's phosphor colour: the field is dark glass, so the digits glow.
constexpr double kScreenDx = 100, kScreenDy = 30;
const uint32_t kPhosphor = gfx::rgb(170, 255, 185);
constexpr double kPhosphorAlpha = 0.85;
// Pad b on the doors: the display glass's centre from the entry point.
constexpr double kWallDisplayDx = 104;

constexpr double kDoorDisplayRight = 140, kDoorDisplayY = -205, kDoorDigitScale = 1.3;

// The keys carry the same marks as the keys painted in the room pictures
// under them: the digit, "C" for the clearing key, "DEL" for the dead one.
void draw_key_label(int type, double x, double y, double scale, uint32_t colour, double alpha) {
  std::string mark;
  double k = scale;
  if (type >= 0 && type <= 9) {
    mark = std::to_string(type);
  } else if (type == kClearKey) {
    mark = "C";
  } else if (type == kInertKey) {
    mark = "DEL";
    k = scale * 0.6;
  } else {
    return;
  }
  draw_preset(kLabelFont, colour, alpha, 1, 1);
  gfx::draw_text_ext_transformed(x, y, mark, -1, -1, k, k, 0);
  gfx::set_alpha(1);
}

// The black strip at the top of the view for the cabinet and elevator pads.
void draw_top_entry(const std::string& text) {
  const ViewDef& v = engine().view();
  const double cx = v.x + v.w / 2, cy = v.y + 60;
  const double w = 20 + 0.8 * seg::text_width(text, 1);
  gfx::draw_rectangle_colour(cx - w / 2, cy - 25, cx + w / 2, cy + 25, gfx::c_black, 1, false);
  seg::draw(cx, cy, text, 0.8, seg::Align::Center, gfx::c_white, 1);
}

void draw_art(const char* name, int frame, double x, double y, double scale = 1) {
  const int spr = gfx::sprite_find(name);
  if (spr >= 0) gfx::draw_sprite_ext(spr, frame, x, y, scale, scale, 0, gfx::c_white, 1);
}

std::string read_code(const nlohmann::json& j, const char* key, const std::string& def) {
  if (!j.contains(key) || !j[key].is_string()) return def;
  const std::string s = j[key].get<std::string>();
  for (char ch : s)
    if (ch < '0' || ch > '9') return def;
  return s.empty() ? def : s;
}

}  // namespace

PadCodes load_pad_codes(const std::string& path) {
  PadCodes codes;
  std::ifstream f(path);
  if (!f) {
    log_warn("cannot open " + path + ": the pads keep their built-in codes");
    return codes;
  }
  const nlohmann::json all = nlohmann::json::parse(f, nullptr, false);
  if (all.is_discarded() || !all.is_object() || !all.contains("code_pads") ||
      !all["code_pads"].is_object()) {
    log_warn(path + " holds no code_pads table: the pads keep their built-in codes");
    return codes;
  }
  const nlohmann::json& j = all["code_pads"];
  codes.door = read_code(j, "door", codes.door);
  codes.pad_a = read_code(j, "pad_a", codes.pad_a);
  codes.elevator = read_code(j, "elevator", codes.elevator);
  codes.level3 = read_code(j, "level3", codes.level3);
  if (j.contains("pad_b") && j["pad_b"].is_array())
    for (size_t k = 0; k < 3 && k < j["pad_b"].size(); ++k) {
      const nlohmann::json one = {{"c", j["pad_b"][k]}};
      codes.pad_b[k] = read_code(one, "c", codes.pad_b[k]);
    }
  return codes;
}

const PadCodes& pad_codes() {
  static const PadCodes codes = [] {
    std::string dir = options().data_dir;
    if (dir.empty()) dir = default_data_dir();
    return load_pad_codes(dir + "/puzzles.json");
  }();
  return codes;
}

// ---------------------------------------------------------------- door pad

obj_room1_renderZoom1::obj_room1_renderZoom1() {}

void obj_room1_renderZoom1::create() {
  // The wall pad's own outline, as it shows unzoomed.
  mask_index = gfx::sprite_find("spr_door_pad");
  image_xscale = image_yscale = 1 / kArtZoom;
}

// The zoom's first frame is made while the pointer is down, so the tap
// that starts it shows it at once.
void obj_room1_renderZoom1::mouse_pressed() {
  const obj_back* b = back();
  if (!b || b->zoomIn != 0 || CTR().condition[0][5] != 0) return;
  b->prepare_zoom_in();
  double bx, by, bs;
  b->zoom_in_place(bx, by, bs);
  if (const auto* pad = engine().find<obj_room1_renderDrawB4_1>()) pad->prepare_on(bx, by, bs);
}

void obj_room1_renderZoom1::mouse_released() {
  obj_back* b = back();
  if (!b || b->zoomIn != 0 || CTR().condition[0][5] != 0) return;
  b->zoomIn = 1;
  b->zoom_xtrav = 0;
  b->zoom_ytrav = -200;
}

obj_room1_renderDrawB4_1::obj_room1_renderDrawB4_1() {
  expose("input", &input);
  expose("action", &action);
  expose("timer", &timer);
  expose("hidden", &hidden);
}

void obj_room1_renderDrawB4_1::create() {
  depth = 800;  // on the wall, under the scene's own objects
  input.clear();
  action = 0;
  timer = 0;
}

PadPlace obj_room1_renderDrawB4_1::place() const {
  const obj_back* b = back();
  if (!b) return {x, y, 1};
  return place_on(b->x, b->y, b->scale);
}

PadPlace obj_room1_renderDrawB4_1::place_on(double bx, double by, double bs) const {
  const Engine& e = engine();
  return {bx + (x - e.room_width() / 2.0) * bs, by + (y - e.room_height() / 2.0) * bs, bs};
}

void obj_room1_renderDrawB4_1::prepare_on(double bx, double by, double bs) const {
  const PadPlace p = place_on(bx, by, bs);
  const double k = p.scale / kArtZoom;
  const int spr = gfx::sprite_find("spr_door_pad");
  if (spr >= 0) gfx::prepare_sprite_ext(spr, 0, p.x, p.y, k, k, 0, gfx::c_white, 1);
}

void obj_room1_renderDrawB4_1::step() {
  ctr& c = CTR();
  const std::string& code = pad_codes().door;
  if (input.size() >= code.size()) {
    if (input == code && action == 0) {
      action = 2;
      sfx_audio_play(5, 0.3);
    } else if (action == 0) {
      action = 1;
      sfx_audio_play(29, 1);
    }
  }
  if (action == 1) {
    timer += 0.2 * frame_scale();
    if (timer >= 10 - 1e-9) {
      timer = 0;
      input.clear();
      action = 0;
    }
  } else if (action == 2) {
    if (obj_back* b = back()) b->zoomIn = 0;
    hidden = 1;
    const auto anims = engine().instances_of("obj_fullAnimation1");
    for (Instance* a : anims) a->set_field("action", 1);
    // Without the door's film the door simply stands open.
    if (anims.empty()) c.condition[0][5] = 1;
    timer += 0.2 * frame_scale();
    if (timer >= 10 - 1e-9) {
      timer = 0;
      input.clear();
      action = 0;
    }
  }
}

void obj_room1_renderDrawB4_1::draw() {
  const PadPlace p = place();
  const double k = p.scale / kArtZoom;
  draw_art("spr_door_pad", 0, p.x, p.y, k);
  // Through the zoom, the next frame's pad is scaled while this one shows.
  if (const obj_back* b = back()) {
    double bx, by, bs;
    b->next_place(bx, by, bs);
    if (bs != b->scale) prepare_on(bx, by, bs);
  }
  if (hidden == 1) return;
  const double dx = p.x + kDoorDisplayRight * k, dy = p.y + kDoorDisplayY * k;
  seg::draw(dx, dy, "8888", kDoorDigitScale * k, seg::Align::Right, gfx::c_black, 0.06);
  // The digits blink through the wrong-code pause.
  if (static_cast<long>(std::lround(timer)) % 2 == 0)
    seg::draw(dx, dy, input, kDoorDigitScale * k, seg::Align::Right, gfx::c_black, 0.8);
}

obj_room1_renderButton4::obj_room1_renderButton4() {
  expose("type", &type);
  expose("down", &down);
}

void obj_room1_renderButton4::create() {
  depth = 790;
  sprite_index = gfx::sprite_find("spr_pad_key");
  image_speed = 0;
  step();
}

void obj_room1_renderButton4::step() {
  // The key rides on the pad as the picture zooms.
  const auto* pad = engine().find<obj_room1_renderDrawB4_1>();
  if (pad) {
    const PadPlace p = pad->place();
    const double k = p.scale / kArtZoom;
    double ax, ay;
    door_key_slot(type, ax, ay);
    x = p.x + ax * k;
    y = p.y + ay * k;
    image_xscale = image_yscale = k;
  }
  if (down > 0) down -= frame_scale();
}

void obj_room1_renderButton4::mouse_released() {
  const obj_back* b = back();
  auto* pad = engine().find<obj_room1_renderDrawB4_1>();
  if (!b || !pad || b->zoomIn != 1 || !(b->zoom_y < -195) || CTR().clickable_layer != 0 ||
      pad->action != 0)
    return;
  pad->input += digit_of(type);
  sfx_audio_play(12, 1);
  down = kKeyDownFrames;
}

void obj_room1_renderButton4::draw() {
  if (sprite_index < 0) return;
  const int frame = down > 0 ? 1 : 0;
  gfx::draw_sprite_ext(sprite_index, frame, x, y, image_xscale, image_yscale, 0, gfx::c_white, 1);
  draw_key_label(type, x, y + (frame ? 3 : 0) * image_yscale, image_xscale * 1.1,
                 gfx::rgb(236, 226, 200), 0.9);
}

// ---------------------------------------------------------------- level 1

void level1_finish() {
  ctr& c = CTR();
  if (c.globalRestore != 0) return;
  c.globalRestore = 1;
  c.currentGlava = 0;
  c.currentLevel = 2;
  c.openLevel[0][2] = 1;
  settings_ini_save();
  room_travel(room::kStoryPage);
  game_ini_save();  // only the tutorial's file now
}

// Pad a: the computer of rm_ch2_11. Its screen holds the typed digits, and
// the clue once it opens.
obj_room2_render2_co1::obj_room2_render2_co1() {
  expose("mypass", &mypass);
  expose("canwrite", &canwrite);
  expose("note_dx", &note_dx);
  expose("note_dy", &note_dy);
}

void obj_room2_render2_co1::create() {
  depth = -10;
  mypass.clear();
  canwrite = 1;
}

void obj_room2_render2_co1::step() {
  depth = -10;
  ctr& c = CTR();
  const std::string& code = pad_codes().pad_a;
  if (mypass.size() < code.size()) return;
  canwrite = 0;
  if (mypass == code) {
    if (c.condition[1][1] == 0) {
      create_asker(kPadRightMessage);
      c.condition[1][1] = 1;
      if (obj_back* b = back()) b->reload();
      remove_clue(25);
      game_ini_save();  // a solved pad must survive closing the game
    }
  } else {
    create_asker(kPadWrongMessage);
    mypass.clear();
    canwrite = 1;
    sfx_audio_play(60, 1);
  }
}

void obj_room2_render2_co1::draw() {
  const bool solved = CTR().condition[1][1] != 0;
  draw_art("spr_pc_monitor", solved ? 1 : 0, x + kScreenDx, y + kScreenDy);
  if (!solved) {
    seg::draw(x, y, mypass, 0.7, seg::Align::Left, kPhosphor, kPhosphorAlpha, 1);
    // A block cursor waits after the digits while the field takes them.
    if (canwrite == 1 && (engine().frame_count() / 30) % 2 == 0) {
      const double cx = x + seg::text_width(mypass, 0.7) + 4;
      gfx::draw_rectangle_colour(cx, y - 17, cx + 18, y + 19, kPhosphor, 0.6, false);
    }
    return;
  }
  // The note opens on the light window of the solved screen.
  draw_preset(TXT().mainFont, gfx::c_black, 0.5, 0, 0);
  draw_text_ext_transformed_type(x + note_dx, y + note_dy, ask_text(kPadANote), 38, 1060, 0.47,
                                 0.47, 1);
  gfx::set_alpha(1);
}

// Pad b: one controller kind for three rooms.
obj_room2_render3_co1::obj_room2_render3_co1() {
  expose("mypass", &mypass);
  expose("canwrite", &canwrite);
  expose("type", &type);
}

void obj_room2_render3_co1::create() {
  mypass.clear();
  canwrite = 1;
  const std::string& room = engine().room_name();
  type = room == "rm_ch2_15" ? 1 : room == "rm_ch2_18" ? 2 : 0;
  if (type == 2) depth = -1;
}

double& obj_room2_render3_co1::flag() const {
  ctr& c = CTR();
  return c.condition[1][type == 1 ? 5 : type == 2 ? 6 : 2];
}

void obj_room2_render3_co1::step() {
  ctr& c = CTR();
  if (type == 2) depth = -1;
  const std::string& code = pad_codes().pad_b[type];
  if (mypass.size() >= code.size()) {
    canwrite = 0;
    if (mypass == code) {
      if (flag() == 0) {
        create_asker(kPadRightMessage);
        flag() = 1;
        if (type == 1) c.condition[1][13] = 1;
        if (type == 2) {
          for (int slot = 0; slot < 8; ++slot)
            if (c.cell_index[0][slot] == 24 || c.cell_index[0][slot] == 34) item_delete(slot, 0);
        } else {
          remove_clue(36);
        }
        game_ini_save();  // a solved pad must survive closing the game
      }
    } else {
      create_asker(kPadWrongMessage);
      mypass.clear();
      canwrite = 1;
      sfx_audio_play(type == 2 ? 74 : 29, 1);
    }
  }
  if (c.clickable_layer == 0) {
    if (type == 0 && c.condition[1][2] == 1) room_travel(kRoomAfterPadB0);
    if (type == 1 && c.condition[1][5] == 1) room_travel(kRoomAfterPadB1);
  }
}

void obj_room2_render3_co1::draw() {
  if (type == 2) {
    // The cabinet's own little display only shows its lamp; the digits
    // show at the top of the view.
    draw_art("spr_wall_pad", flag() == 0 ? 1 : 2, x, y);
    draw_top_entry(mypass);
    return;
  }
  // The display window's left end is the entry point.
  draw_art("spr_wall_pad", 0, x + kWallDisplayDx, y);
  seg::draw(x, y, "8888", 1.3, seg::Align::Left, gfx::c_black, 0.07);
  seg::draw(x, y, mypass, 1.3, seg::Align::Left, gfx::c_black, 0.9);
}

// The elevator.
obj_room2_render3_co2::obj_room2_render3_co2() {
  expose("mypass", &mypass);
  expose("canwrite", &canwrite);
  expose("send", &send);
}

void obj_room2_render3_co2::create() {
  depth = -1;
  mypass.clear();
  canwrite = 1;
  send = 0;
}

void obj_room2_render3_co2::step() {
  depth = -1;
  ctr& c = CTR();
  const std::string& code = pad_codes().elevator;
  if (mypass.size() >= code.size()) {
    canwrite = 0;
    if (c.condition[1][9] == 1) {
      if (mypass == code) {
        create_asker(kElevatorMessage);
        c.condition[1][9] = 2;
      } else {
        create_asker(kPadWrongMessage);
        mypass.clear();
        canwrite = 1;
        sfx_audio_play(29, 1);
      }
    }
  }
  if (c.condition[1][9] == 2 && c.clickable_layer == 0) {
    if (send == 0) {
      send = 1;
      metric_level_passed();
    }
    level1_finish();
  }
}

void obj_room2_render3_co2::draw() {
  draw_art("spr_lift_panel", CTR().condition[1][9] >= 1 ? 1 : 0, x, y);
  draw_top_entry(mypass);
}

// ---------------------------------------------------------------- keys

pad_key::pad_key() {
  expose("type", &type);
  expose("down", &down);
}

void pad_key::create() {
  depth = kKeyDepth;
  sprite_index = gfx::sprite_find(sprite_name());
  image_speed = 0;
}

void pad_key::step() {
  if (down > 0) down -= frame_scale();
}

void pad_key::mouse_pressed() {
  if (CTR().clickable_layer != 0 || !accepts()) return;
  press();
  down = kKeyDownFrames;
}

void pad_key::draw() {
  if (sprite_index < 0) return;
  const int frame = down > 0 ? 1 : 0;
  gfx::draw_sprite_ext(sprite_index, frame, x, y, image_xscale, image_yscale, 0, gfx::c_white, 1);
  draw_key_label(type, x, y + (frame ? 3 : 0) * image_yscale, image_yscale * label_scale(),
                 label_colour(), 0.92);
}

bool obj_room2_render2_p1::accepts() const {
  const auto* pad = engine().find<obj_room2_render2_co1>();
  return pad && pad->canwrite == 1 && CTR().condition[1][1] == 0;
}

void obj_room2_render2_p1::press() {
  if (type == kInertKey) return;
  engine().find<obj_room2_render2_co1>()->mypass += digit_of(type);
  sfx_audio_play(1, 1);
}

uint32_t obj_room2_render2_p1::label_colour() const { return gfx::rgb(30, 26, 20); }

bool obj_room2_render3_p1::accepts() const {
  const auto* pad = engine().find<obj_room2_render3_co1>();
  return pad && pad->canwrite == 1 && pad->flag() == 0;
}

void obj_room2_render3_p1::press() {
  auto* pad = engine().find<obj_room2_render3_co1>();
  sfx_audio_play(pad->type == 2 ? 51 : 12, 1);
  if (type == kClearKey)
    pad->mypass.clear();
  else
    pad->mypass += digit_of(type);
}

uint32_t obj_room2_render3_p1::label_colour() const { return gfx::rgb(30, 22, 12); }

bool obj_room2_render3_p2_2::accepts() const {
  const auto* pad = engine().find<obj_room2_render3_co2>();
  return pad && pad->canwrite == 1 && CTR().condition[1][9] == 1;
}

void obj_room2_render3_p2_2::press() {
  engine().find<obj_room2_render3_co2>()->mypass += digit_of(type);
  sfx_audio_play(1, 1);
}

uint32_t obj_room2_render3_p2_2::label_colour() const { return gfx::rgb(40, 26, 8); }

}  // namespace ond
