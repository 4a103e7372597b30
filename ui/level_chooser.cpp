#include "ui/level_chooser.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/adverts.h"
#include "core/asker.h"
#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/system.h"
#include "platform/textwrap.h"
#include "text/txt.h"
#include "ui/items.h"
#include "ui/main_menu.h"

namespace ond {

OND_OBJECT(obj_LevelChooseMain, "");
OND_OBJECT(obj_MapList, "");
OND_OBJECT(obj_LevelDescription, "");
OND_OBJECT(obj_Chooser_Button, "");
OND_OBJECT(obj_storypage, "");
OND_OBJECT(obj_information, "");
OND_OBJECT(obj_information2, "");

namespace {

constexpr double kEps = 1e-9;
constexpr int kPressSound = 37;
constexpr int kCardSound = 46;
constexpr int kPaperSound = 48;
constexpr int kUnlockSound = 23;

// The level description's text: its line spacing, wrapping width and scale.
constexpr double kDescLineSep = 45, kDescWidth = 1364, kDescScale = 0.66;

double cf() {
  ctr* c = CTR_or_null();
  return c ? c->c : 1;
}

bool valid_level(int level) { return level >= 0 && level < kLevelCount; }

int open_state(const ctr& c, int level) {
  return level >= 0 && level <= 4 ? c.openLevel[0][level] : 2;
}

void draw_sprite_named(const char* name, double x, double y, double s, double angle, double a) {
  int spr = gfx::sprite_find(name);
  if (spr >= 0) gfx::draw_sprite_ext(spr, 0, x, y, s, s, angle, gfx::c_white, a);
}

void veil(double a) {
  Engine& e = engine();
  gfx::draw_rectangle_colour(0, 0, e.room_width(), e.room_height(), gfx::c_black, a, false);
}

// Story texts split into what the typing counts: grapheme clusters, so a
// letter and its marks appear together.
struct StoryCache {
  int lan = -2, level = -2;
  std::string text;
  std::vector<std::string> clusters;
};

StoryCache& story_cache(int level) {
  static StoryCache cache;
  txt* t = TXT_or_null();
  int lan = t ? t->loaded_lan : -1;
  std::string now = t && valid_level(level) ? t->get("story1", level) : std::string();
  if (cache.lan != lan || cache.level != level || cache.text != now) {
    cache.lan = lan;
    cache.level = level;
    cache.text = std::move(now);
    cache.clusters = textwrap::grapheme_clusters(cache.text);
  }
  return cache;
}

}  // namespace

// ---------------------------------------------------------------- helpers

int level_first_room(int level) {
  switch (level) {
    case 0: return room::kLevel0Opening;
    case 1: return room::kLevel1Opening;
    case 2: return room::kLevel2Load;
    case 3: return room::kLevel3;
    default: return -1;
  }
}

const std::string& story_text(int level) { return story_cache(level).text; }

int story_text_length(int level) {
  return static_cast<int>(story_cache(level).clusters.size());
}

std::vector<std::string> typed_lines(const std::string& text, const std::vector<std::string>& lines,
                                     size_t count) {
  std::vector<std::string> shown;
  size_t left = count, pos = 0;
  for (const std::string& line : lines) {
    // What stands in the text before this line and no line shows: an
    // explicit break, or blanks that word wrapping left out. Each was typed
    // as a character. A break put in between two characters stands for none.
    while (left > 0 && pos < text.size() && text.compare(pos, line.size(), line) != 0 &&
           (text[pos] == '\n' || text[pos] == ' ')) {
      ++pos;
      --left;
    }
    if (left == 0) break;
    std::vector<std::string> cl = textwrap::grapheme_clusters(line);
    size_t n = std::min(left, cl.size());
    std::string part;
    for (size_t i = 0; i < n; ++i) part += cl[i];
    shown.push_back(part);
    left -= n;
    pos += line.size();
  }
  return shown;
}

std::string level_preview_file(int level) {
  return "menu/preview_" + std::to_string(std::clamp(level, 0, kLevelCount - 1)) + ".png";
}

std::string story_page_file(int level) {
  // Level 3 reuses the page of level 2.
  int page = std::clamp(level, 0, 2) + 1;
  return "menu/storypage" + std::to_string(page) + ".png";
}

int item_remove_everywhere(int item_id) {
  ctr* c = CTR_or_null();
  if (!c || item_id == 0) return 0;
  int removed = 0;
  for (int row : {static_cast<int>(inv_row_small), static_cast<int>(inv_row_big),
                  static_cast<int>(inv_row_craft)}) {
    for (int slot = 0; slot < 8; ++slot) {
      if (c->cell_index[row][slot] != item_id) continue;
      for (int q = 0; q < 8; ++q) {
        if (c->cell_follow_index[q] != slot || c->cell_follow_type[q] != row) continue;
        c->cell_follow_index[q] = -1;
        c->cell_follow_type[q] = -1;
        if (c->choosed_follow_cell == q) c->choosed_follow_cell = -1;
      }
      item_delete(slot, row);
      ++removed;
    }
  }
  return removed;
}

// ---------------------------------------------------------------- strip

obj_LevelChooseMain::obj_LevelChooseMain() {
  visible = false;
  expose("xx", &xx);
  expose("x_point", &x_point);
  expose("x_release", &x_release);
  expose("holdtime", &holdtime);
  expose("max_xx", &max_xx);
  expose("cc", &cc);
}

void obj_LevelChooseMain::create() {
  Engine& e = engine();
  for (int k = 0; k < kLevelCount; ++k) {
    Instance* card = e.instance_create(400 + 450 * k, e.room_height() / 2.0, -10, "obj_MapList",
                                       {{"type", k}, {"father", id}});
    cc[k] = card ? card->id : -1;
  }
}

void obj_LevelChooseMain::step() {
  Engine& e = engine();
  ctr& c = CTR();
  if (c.clickable_layer != 0) {
    holdtime = 0;
    return;
  }
  double mx = e.mouse_x();
  if (e.mouse_pressed()) x_point = mx;
  if (e.mouse_down()) {
    if (std::fabs(x_release) >= 1) holdtime = 1;
    x_release = x_point - mx;
    x_point += (mx - x_point) / 2;
    double d = x_point - mx;
    // Beyond the ends the strip resists.
    xx -= (xx > max_xx && xx < 0) ? d : 0.4 * d;
  } else {
    if (holdtime > 0) holdtime -= 0.3;
    if (x_release != 0) {
      x_release -= x_release / 10;
      xx -= x_release;
      if (std::fabs(x_release) < 1e-3) x_release = 0;
    }
    if (xx > 0) xx -= xx / 5;
    if (xx < max_xx) xx += (max_xx - xx) / 5;
  }
  if (holdtime < kEps) holdtime = 0;
}

// ---------------------------------------------------------------- cards

obj_MapList::obj_MapList() {
  depth = -10;
  image_alpha = 0;
  expose("type", &type);
  expose("num", &num);
  expose("father", &father);
  expose("scale", &scale);
  expose("scale_time", &scale_time);
  expose("image_alpha", &image_alpha);
  expose("alpha_time", &alpha_time);
  expose("lockAlpha", &lockAlpha);
  expose("audio", &audio);
}

bool obj_MapList::hit(double px, double py) const {
  int spr = gfx::sprite_find("spr_glava1");
  double w = spr >= 0 ? gfx::sprite_width(spr) : 400;
  double h = spr >= 0 ? gfx::sprite_height(spr) : 540;
  double s = scale + scale_time;
  return std::fabs(px - x) <= w * s / 2 && std::fabs(py - y) <= h * s / 2;
}

void obj_MapList::animate(const ctr& c, double k, double& alpha_time, double& image_alpha,
                          double& scale_time, double& scale) const {
  // Each card comes in after the one before it: it fades in as it zooms.
  if (alpha_time < type + 1 - kEps) {
    alpha_time += 0.1 * k;
  } else {
    image_alpha = std::min(1.0, image_alpha + 0.1 * k);
    scale_time -= scale_time / 10 * k;
  }
  const double target = c.currentLevel == type ? 1 : 0.8;
  scale += (target - scale) / 5 * k;
}

void obj_MapList::step() {
  Engine& e = engine();
  ctr& c = CTR();
  const double k = cf();
  auto* strip = static_cast<obj_LevelChooseMain*>(e.instance_by_id(father));
  double xx = strip ? strip->xx : 0;
  x = 400 + 450 * type + xx;
  y = e.room_height() / 2.0;
  depth = -10;

  if (alpha_time >= type + 1 - kEps && audio == 0) {
    audio = 1;
    sfx_audio_play(kCardSound, 1);
  }
  animate(c, k, alpha_time, image_alpha, scale_time, scale);
  lockAlpha = open_state(c, type) == 0 ? 0.6 : 1;

  if (e.mouse_released() && c.clickable_layer == 0 && strip && strip->holdtime == 0 &&
      open_state(c, type) == 1 && hit(e.mouse_x(), e.mouse_y())) {
    c.currentLevel = type;
    c.clickable_layer = 1;
    sfx_audio_play(kPressSound, 1);
    e.instance_create(e.room_width() / 2.0, e.room_height() / 2.0 + 100, -50,
                      "obj_LevelDescription");
  }


  // Once the card shows, the lines of its level's description are written
  // ahead, one a frame, so the description opens without writing them.
  if (desc_line_ >= 0 && image_alpha >= 1 && open_state(c, type) == 1 && valid_level(type)) {
    // In its font, white: a line's picture is made as the description draws it.
    const int font = gfx::get_font();
    const uint32_t colour = gfx::get_colour();
    const double alpha = gfx::get_alpha();
    gfx::set_font(main_font());
    gfx::set_colour(gfx::c_white);
    gfx::set_alpha(1);
    const std::vector<std::string> lines = wrap_type(word("txtLevelDesc", type), kDescWidth);
    if (desc_line_ < static_cast<int>(lines.size()))
      gfx::prepare_text_lines(0, 0, {lines[desc_line_++]}, kDescLineSep, kDescScale, kDescScale, 0, 1);
    else
      desc_line_ = -1;
    gfx::set_font(font);
    gfx::set_colour(colour);
    gfx::set_alpha(alpha);
  }
}

void obj_MapList::draw() {
  ctr* c = CTR_or_null();
  if (!c) return;
  const double s = scale + scale_time;
  const double a = image_alpha * lockAlpha;
  const bool open = open_state(*c, type) == 1;
  static const char* kCards[kLevelCount] = {"spr_glava1", "spr_glava2", "spr_glava3",
                                            "spr_glava4"};
  const char* card = (type == 0 || open) ? kCards[std::clamp(type, 0, kLevelCount - 1)]
                                         : "spr_glavaLocked";
  draw_sprite_named(card, x, y, s, 0, a);
  // A card zooming in half faded (a locked one) is scaled for the next
  // frame ahead, on another thread.
  double at = alpha_time, ia = image_alpha, st = scale_time, sc = scale;
  animate(*c, cf(), at, ia, st, sc);
  if (const int spr = gfx::sprite_find(card); spr >= 0 && (sc + st != s || ia != image_alpha))
    gfx::prepare_sprite_ext(spr, 0, x, y, sc + st, sc + st, 0, gfx::c_white, ia * lockAlpha);

  int next = open_state(*c, type + 1);
  if (next != 2) {
    draw_sprite_named("spr_glavaDivider", x + 250 * scale, y + 60, 0.5, 0, image_alpha);
    if (next == 0) draw_sprite_named("spr_glavaLockedDivider", x + 250 * scale, y + 20, 0.5, 0,
                                     image_alpha);
  }

  const std::string num = " 0" + std::to_string(type + 1);
  draw_preset(main_font(), gfx::c_black, a, 1, 1);
  gfx::draw_text_ext_transformed(x, y + 120 * s, word("glavaLevel", 1) + num, -1, -1, 0.66 * s,
                                 0.66 * s, 0);
  gfx::set_alpha(1);
}

// ---------------------------------------------------------------- description

obj_LevelDescription::obj_LevelDescription() {
  depth = -50;
  expose("level", &level);
  expose("alpha", &alpha);
  expose("alpha2", &alpha2);
  expose("timer_load", &timer_load);
  expose("LoadImage", &LoadImage);
  expose("death", &death);
  expose("ff", &ff);
}

void obj_LevelDescription::create() {
  Engine& e = engine();
  ctr& c = CTR();
  level = c.currentLevel;
  // Decoded while the panel opens, so showing it waits for nothing.
  if (valid_level(level)) gfx::decode_ahead_file(level_preview_file(level));
  const int panel = gfx::sprite_find("spr_LevelDescPanel");
  gfx::sprite_prepare(panel);
  // And the memory of its kept picture is made on other threads meanwhile.
  if (panel >= 0) {
    const gfx::SpriteInfo in = gfx::sprite_info(panel);
    gfx::kept_memory_ahead(in.width + 4, in.height + 4);
  }
  x = e.room_width() / 2.0;
  y = e.room_height() / 2.0 + 100;
  Instance* b = e.instance_create(x, y + 130, -60, "obj_Chooser_Button", {{"father", id}});
  ff = b ? b->id : -1;
}

bool obj_LevelDescription::on_panel(double px, double py) const {
  int spr = gfx::sprite_find("spr_LevelDescPanel");
  if (spr < 0) return std::fabs(px - x) <= 550 && py >= y - 450 && py <= y + 230;
  gfx::SpriteInfo info = gfx::sprite_info(spr);
  return px >= x - info.origin_x && px < x - info.origin_x + info.width &&
         py >= y - info.origin_y && py < y - info.origin_y + info.height;
}

void obj_LevelDescription::step() {
  Engine& e = engine();
  ctr& c = CTR();
  x = e.room_width() / 2.0;
  y = e.room_height() / 2.0 + 100;
  if (death == 0) {
    // Its fade begins once the panel's picture is there, not decoded on
    // the frame the card is tapped.
    if (waits())
      ++waited_;
    else
      alpha = std::min(1.0, alpha + 0.1);
    if (timer_load < 3 - kEps) {
      timer_load += 0.1;
    } else {
      alpha2 = std::min(1.0, alpha2 + 0.1);
      if (LoadImage < 0 && valid_level(level))
        LoadImage = gfx::sprite_add(level_preview_file(level), 1, 800, 450);
    }
    // Only the description's own layer may close it from outside.
    if (c.clickable_layer == 1 && e.mouse_pressed() && !on_panel(e.mouse_x(), e.mouse_y())) {
      death = 1;
      c.currentLevel = -1;
    }
    return;
  }
  alpha -= 0.1;
  if (alpha <= kEps) {
    alpha = 0;
    free_preview();
    e.instance_destroy(this);
    if (c.clickable_layer == 1) c.clickable_layer = 0;
  }
}

bool obj_LevelDescription::waits() const {
  return alpha == 0 && death == 0 && gfx::decode_ahead_on() && waited_ < gfx::kReadyWaitFrames &&
         !gfx::sprite_ready(gfx::sprite_find("spr_LevelDescPanel"));
}

void obj_LevelDescription::photo_box(double& l, double& t, double& r, double& b) const {
  // A thin dark mount keeps the photo's edge readable on the panel.
  const double w = 1600 * 0.32, h = 900 * 0.32, cx = x, cy = y - 265;
  l = cx - w / 2 - 6;
  t = cy - h / 2 - 6;
  r = cx + w / 2 + 6;
  b = cy + h / 2 + 6;
}

void obj_LevelDescription::draw_photo(double a) const {
  if (LoadImage < 0) return;
  double l, t, r, b;
  photo_box(l, t, r, b);
  gfx::draw_rectangle_colour(l, t, r, b, gfx::rgb(12, 10, 9), a * alpha2 * 0.9, false);
  gfx::draw_sprite_ext(LoadImage, 0, x, y - 265, 0.32, 0.32, 0, gfx::c_white, a * alpha2);
}

void obj_LevelDescription::draw_panel(double a, bool photo) const {
  draw_sprite_named("spr_LevelDescPanel", x, y, 1, 0, a);
  if (photo) draw_photo(a);
  if (valid_level(level)) {
    draw_preset(main_font(), gfx::c_white, a, 1, 0);
    draw_text_ext_transformed_type(x, y - 90, word("txtLevelDesc", level), kDescLineSep, kDescWidth,
                                   kDescScale, kDescScale, 0);
    gfx::set_alpha(1);
  }
}

void obj_LevelDescription::draw() {
  if (waits()) return;
  // The photo fading in is drawn over the kept panel (the text lies below
  // it), and kept with it once shown.
  const bool photo = LoadImage >= 0 && alpha2 >= 1;
  const int spr = gfx::sprite_find("spr_LevelDescPanel");
  bool kept = false;
  if (use_layer && spr >= 0) {
    const gfx::SpriteInfo in = gfx::sprite_info(spr);
    const std::string what = std::to_string(level) + '|' + std::to_string(main_font()) + '|' +
                             (valid_level(level) ? word("txtLevelDesc", level) : std::string());
    const std::string shown = std::to_string(photo ? LoadImage : -1);
    const double left = x - in.origin_x - 2, top = y - in.origin_y - 2;
    const int w = in.width + 4, h = in.height + 4;
    auto draw = [&] { draw_panel(1, photo); };
    if (by_parts) {
      // The photo's box, two pixels more each way, in the picture's pixels.
      double l, t, r, b;
      photo_box(l, t, r, b);
      const KeptPart box{shown, std::max(0, static_cast<int>(std::floor(l - left)) - 2),
                         std::max(0, static_cast<int>(std::floor(t - top)) - 2),
                         std::min(w, static_cast<int>(std::ceil(r - left)) + 2),
                         std::min(h, static_cast<int>(std::ceil(b - top)) + 2)};
      kept = panel_.make(what, left, top, w, h, draw, {box});
    } else {
      kept = panel_.make(what + '|' + shown, left, top, w, h, draw);
    }
  }
  Engine& e = engine();
  if (kept && panel_.draw_veiled(0, 0, e.room_width(), e.room_height(), gfx::c_black, 0.9 * alpha,
                                 x, y, 1, alpha)) {
    if (!photo) draw_photo(alpha);
    return;
  }
  if (!kept) veil(0.9 * alpha);
  draw_panel(alpha, true);
}

void obj_LevelDescription::free_preview() {
  if (LoadImage >= 0) gfx::sprite_delete(LoadImage);
  LoadImage = -1;
  panel_.release();
}

void obj_LevelDescription::room_end() { free_preview(); }
void obj_LevelDescription::cleanup() { free_preview(); }

// ---------------------------------------------------------------- Play

obj_Chooser_Button::obj_Chooser_Button() {
  depth = -60;
  expose("father", &father);
  expose("press", &press);
  expose("alpha", &alpha);
  expose("scale", &scale);
}

void obj_Chooser_Button::step() {
  Engine& e = engine();
  ctr& c = CTR();
  auto* d = static_cast<obj_LevelDescription*>(e.instance_by_id(father));
  if (!d || !d->alive()) {
    e.instance_destroy(this);
    return;
  }
  x = d->x;
  y = d->y + 130;
  alpha = d->alpha;
  sprite_index = gfx::sprite_find("spr_playButton");
  image_xscale = image_yscale = scale;
  // A closing panel or a running fade starts nothing.
  if (e.mouse_pressed() && press == 0 && c.clickable_layer == 1 && d->death == 0 &&
      !e.exists<obj_smoothTravel>() && point_inside(e.mouse_x(), e.mouse_y())) {
    press = 1;
    sfx_audio_play(kPressSound, 1);
  }
  if (press == 1) {
    scale -= 0.03 * c.c;
    if (scale <= 0.9 + kEps) {
      scale = 0.9;
      press = 2;
      act(*d);
    }
  } else if (press == 2) {
    scale += 0.03 * c.c;
    if (scale >= 1 - kEps) {
      scale = 1;
      press = 0;
    }
  }
  image_xscale = image_yscale = scale;
}

void obj_Chooser_Button::act(obj_LevelDescription& d) {
  ctr& c = CTR();
  c.currentLevel = d.level;
  if (!has_saved_run()) {
    if (c.firstAd == 1) {
      c.adReady = 1;
      c.alarm[2] = -1;
      ad_interstitial_show();
      c.firstAd = 0;
      settings_ini_save();
    }
    room_travel(room::kStoryPage);
    restore_room_saves();
    metric_level_start();
    return;
  }
  create_asker_kind(ask_restart_level);
  metric_level_started_again();
}

void obj_Chooser_Button::draw() {
  if (sprite_index >= 0)
    gfx::draw_sprite_ext(sprite_index, 0, x, y, scale, scale, 0, gfx::c_white, alpha);
  draw_preset(main_font(), gfx::c_white, alpha, 1, 1);
  gfx::draw_text_ext_transformed(x, y, word("glavaLevel", 2), -1, -1, 0.66 * scale, 0.66 * scale,
                                 0);
  gfx::set_alpha(1);
}

// ---------------------------------------------------------------- story page

namespace {

// The page slowly grows to full size and straightens.
void settle_page(double& scale, double& angle, double k) {
  scale = std::min(1.0, scale + 0.0002 * k);
  angle = std::max(0.0, angle - 0.003 * k);
}

// Steps the page is drawn in: about half a pixel at its corners.
constexpr double kPageScaleStep = 0.0006;
constexpr double kPageAngleStep = 0.03;
double stepped(double v, double step) { return std::round(v / step) * step; }

// The first frame's step of the page: settled once, in its steps.
void first_step(const ctr& c, double& scale, double& angle) {
  scale = obj_storypage::kStartScale;
  angle = obj_storypage::kStartAngle;
  settle_page(scale, angle, c.c);
  scale = stepped(scale, kPageScaleStep);
  angle = stepped(angle, kPageAngleStep);
}

// The page's picture is added and its first step turned while the fade to
// the page runs, so its first frame has nothing to make.
void story_page_ahead(Engine& e, const std::string& room) {
  ctr* c = CTR_or_null();
  const RoomDef* def = e.room_def(room);
  if (room != "rm_StoryPage" || !c || !def) return;
  const int spr = gfx::sprite_add_ahead(story_page_file(c->currentLevel), 800, 450);
  double scale, angle;
  first_step(*c, scale, angle);
  gfx::prepare_sprite_ext(spr, 0, def->width / 2.0, def->height / 2.0, scale, scale, angle);
}
const bool story_page_ahead_known = (room_ahead_hooks().push_back(&story_page_ahead), true);

// And once it and the desk have arrived, in a frame of the fade, that step
// is made on its desk, as the frames after it show the page, so the first
// frame copies it instead of blending the turned page over the desk.
void story_page_on_desk_ahead(Engine& e, const std::string& room, int step) {
  ctr* c = CTR_or_null();
  const RoomDef* def = e.room_def(room);
  if (room != "rm_StoryPage" || !c || !def || step < 3 || step > 9 || !gfx::decode_ahead_on()) return;
  const int desk = gfx::sprite_find("spr_storyDesk");
  const int spr = gfx::sprite_add_ahead(story_page_file(c->currentLevel), 800, 450);
  if (desk < 0 || spr < 0 || !gfx::sprite_ready(desk) || !gfx::sprite_ready(spr)) return;
  double scale, angle;
  first_step(*c, scale, angle);
  const double x = def->width / 2.0, y = def->height / 2.0;
  gfx::prepare_sprite_over(desk, x, y, spr, x, y, scale, angle);
}
const bool story_page_on_desk_known = (fade_hooks().push_back(&story_page_on_desk_ahead), true);

}  // namespace

obj_storypage::obj_storypage() {
  expose("image_page", &image_page);
  expose("t_count", &t_count);
  expose("time_next", &time_next);
  expose("timer", &timer);
  expose("scale", &scale);
  expose("txt_scale", &txt_scale);
  expose("angle", &angle);
}

void obj_storypage::create() { sfx_audio_play(kPaperSound, 1); }

void obj_storypage::step() {
  Engine& e = engine();
  ctr& c = CTR();
  x = e.room_width() / 2.0;
  y = e.room_height() / 2.0;
  if (image_page < 0) {
    const std::string file = story_page_file(c.currentLevel);
    image_page = gfx::sprite_take_ahead(file);
    if (image_page < 0) image_page = gfx::sprite_add(file, 1, 800, 450);
  }

  if (t_count < story_text_length(c.currentLevel)) {
    t_count += 0.4 * c.c;
  } else {
    time_next += 0.1;
    if (time_next >= 15 - kEps) {
      int first = level_first_room(c.currentLevel);
      room_travel(first >= 0 ? first : room::kMainMenu);
      game_ini_save();
      c.clickable_layer = 0;
      int paper = audio::sound_find("sfx_Write_paper");
      if (paper >= 0) audio::stop(paper);
    }
  }

  settle_page(scale, angle, c.c);
  timer += 1.5 * c.c;
  if (timer >= 450) timer = sys::random(80);
}

void obj_storypage::draw() {
  Engine& e = engine();
  ctr* c = CTR_or_null();
  const double k = c ? c->c : 1;
  const int desk = gfx::sprite_find("spr_storyDesk");
  if (image_page < 0) draw_sprite_named("spr_storyDesk", x, y, 1, 0, 1);
  // The page settles far slower than a pixel a frame; drawn in steps a
  // fraction of a pixel apart, each step's turned page and lines are made
  // once and kept for the frames that show it.
  const double scale = stepped(this->scale, kPageScaleStep);
  const double angle = stepped(this->angle, kPageAngleStep);
  // The next step is made ahead, away from the frames, so the page never
  // stops to turn.
  double next_scale = scale, next_angle = angle;
  double s = this->scale, a = this->angle;
  int frames_to_next = 0;
  for (int n = 0; n < 60 && next_scale == scale && next_angle == angle; ++n) {
    settle_page(s, a, k);
    ++frames_to_next;
    next_scale = stepped(s, kPageScaleStep);
    next_angle = stepped(a, kPageAngleStep);
  }
  const bool moves = next_scale != scale || next_angle != angle;
  if (image_page >= 0) {
    // On its desk, made as one picture on other threads.
    gfx::draw_sprite_over(desk, x, y, image_page, x, y, scale, angle);
    // And the step after it, so a busy machine has the time of two steps.
    double later_scale = next_scale, later_angle = next_angle;
    for (int n = 0; n < 60 && moves && later_scale == next_scale && later_angle == next_angle; ++n) {
      settle_page(s, a, k);
      later_scale = stepped(s, kPageScaleStep);
      later_angle = stepped(a, kPageAngleStep);
    }
    if (moves) gfx::prepare_sprite_over(desk, x, y, image_page, x, y, next_scale, next_angle);
    if (later_scale != next_scale || later_angle != next_angle)
      gfx::prepare_sprite_over(desk, x, y, image_page, x, y, later_scale, later_angle);
  }
  if (c) {
    const StoryCache& sc = story_cache(c->currentLevel);
    draw_preset(main_font(), gfx::rgb(22, 18, 16), 1, 0, 0);
    // The whole text is broken into lines once, so a word never jumps to the
    // next line while it is being typed.
    std::vector<std::string> lines = wrap_type(sc.text, 1242);
    // What is typed `frames` frames from now, as step() types it.
    auto typed_in = [&](int frames) {
      double typed = t_count;
      for (int n = 0; n < frames && typed < static_cast<double>(sc.clusters.size()); ++n)
        typed += 0.4 * k;
      return typed_lines(sc.text, lines, static_cast<size_t>(std::max(0.0, std::floor(typed))));
    };
    // The text's corner on the page, and its size, go with the page.
    auto text_at = [&](const std::vector<std::string>& shown, double sc_, double an, bool draw) {
      if (shown.empty()) return;
      const double ts = sc_ * 0.66 * txt_scale;
      const double dir = (an - 160) * M_PI / 180;
      const double tx = x + 340 * sc_ * std::cos(dir), ty = y - 340 * sc_ * std::sin(dir);
      if (draw)
        gfx::draw_text_lines(tx, ty, shown, 83, ts, ts, an - 0.5);
      else
        gfx::prepare_text_lines(tx, ty, shown, 83, ts, ts, an - 0.5, static_cast<int>(shown.size()));
    };
    text_at(typed_in(0), scale, angle, true);
    // Made ahead on other threads: the line being typed with the letters
    // of the next two frames, and every line as the next step shows it.
    double s1 = this->scale, a1 = this->angle;
    for (int n = 1; n <= 2; ++n) {
      settle_page(s1, a1, k);
      text_at(typed_in(n), stepped(s1, kPageScaleStep), stepped(a1, kPageAngleStep), false);
    }
    if (moves) text_at(typed_in(frames_to_next), next_scale, next_angle, false);
  }
  if (timer > 438 && std::lround(timer) % 2 == 1)
    gfx::draw_rectangle_colour(0, 0, e.room_width(), e.room_height(), gfx::rgb(241, 255, 255),
                               0.2, false);
  gfx::set_alpha(1);
}

void obj_storypage::free_page() {
  if (image_page >= 0) gfx::sprite_delete(image_page);
  image_page = -1;
}

void obj_storypage::room_end() { free_page(); }
void obj_storypage::cleanup() { free_page(); }

// ---------------------------------------------------------------- room 48

obj_information::obj_information() {
  image_alpha = 0;
  expose("image_alpha", &image_alpha);
  expose("timer", &timer);
  expose("timer_start", &timer_start);
}

void obj_information::step() {
  Engine& e = engine();
  ctr& c = CTR();
  x = e.room_width() / 2.0;
  y = e.room_height() / 2.0;
  image_alpha += (1 - image_alpha) * 0.04;
  if (timer_start != 1 || c.clickable_layer != 0) return;
  timer += 0.1 * c.c;
  if (timer < 5 - kEps) return;
  timer_start = 2;
  if (c.condition[0][10] != 0) {
    // The end of level 0: level 1 opens and its story follows.
    c.currentGlava = 0;
    c.currentLevel = 1;
    c.openLevel[0][1] = 1;
    settings_ini_save();
    room_travel(room::kStoryPage);
    game_ini_save();
    return;
  }
  // The key door: the keys stay in the lock.
  c.condition[0][10] = 1;
  room_travel(35);
  sfx_audio_play(kUnlockSound, 1);
  item_remove_everywhere(kKeysItem);
  game_ini_save();
}

void obj_information::draw() {
  draw_sprite_named("spr_information", x, y, 1, 0, image_alpha);
}

// ---------------------------------------------------------------- end screen

obj_information2::obj_information2() {
  image_alpha = 0;
  expose("image_alpha", &image_alpha);
  expose("timer", &timer);
}

void obj_information2::step() {
  Engine& e = engine();
  ctr& c = CTR();
  x = e.room_width() / 2.0;
  y = e.room_height() / 2.0;
  image_alpha += (1 - image_alpha) * 0.04;
  timer += 0.1 * c.c;
  c.clickable_layer = 0;
  if (timer >= 30 - kEps) {
    c.currentGlava = -1;
    c.currentLevel = -1;
    room_travel(room::kMainMenu);
    game_ini_save();
  }
}

void obj_information2::draw() {
  draw_sprite_named("spr_endScreen", x, y, 1, 0, image_alpha);
  draw_preset(main_font(), gfx::c_white, image_alpha, 1, 1);
  draw_text_ext_transformed_type(x, y, word("thanks_text", 0), -1, 1200, 1, 1, 0);
  gfx::set_alpha(1);
}

}  // namespace ond
