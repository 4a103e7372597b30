// The three films (level 2's flood, level 3's first sighting and its ending),
// the guard that marks the picture-heavy stretches in the settings file, and
// the fallback stills that a marked launch shows on level 3.
#include <algorithm>
#include <filesystem>
#include <string>

#include "core/ctr.h"
#include "core/save.h"
#include "core/travel.h"
#include "platform/draw.h"
#include "platform/system.h"
#include "scenes/films/films.h"
#include "ui/hud.h"

namespace ond {

OND_OBJECT(video_obj, "");
OND_OBJECT(obj_room_3load, "");
OND_OBJECT(obj_room_4load, "");
OND_OBJECT(o_psevdovideo, "");

namespace {

constexpr int kSndFlood = 68;
constexpr int kSndSighting = 63;
constexpr int kSndEnding = 54;
constexpr int kSndStep1 = 15, kSndStep2 = 52;
constexpr int kSewer = 17;       // rm_ch3_10, where the flood washes the player
constexpr int kFleeTo = 17;      // the plane the player runs to after the sighting
constexpr int kFilmDepth = -500;
constexpr double kUnit = 1.0 / 30.0;  // one film unit is half a second

double cond(const ctr& c, int g, int i) {
  if (g < 0 || g >= static_cast<int>(c.condition.size())) return 0;
  const auto& v = c.condition[g];
  return i >= 0 && i < static_cast<int>(v.size()) ? v[i] : 0;
}

void set_cond(ctr& c, int g, int i, double value) {
  if (g < 0 || g >= static_cast<int>(c.condition.size())) return;
  auto& v = c.condition[g];
  if (i >= 0 && i < static_cast<int>(v.size())) v[i] = value;
}

struct Entry {
  int picture;
  double units, from, to;
};

struct FilmDef {
  std::string folder;
  std::vector<std::string> files;
  std::vector<Entry> entries;
};

const FilmDef& def_of(Film f) {
  static const FilmDef level2{
      "Video_level3",
      {"f1", "f2", "f3", "f4", "f4"},
      {{0, 2, 1, 1}, {1, 2, 1, 1.1}, {2, 8, 1, 1.1}, {3, 8, 1, 1.1}, {4, 4, 1, 1.1}}};
  static const FilmDef plane26 = [] {
    FilmDef s{"Video_level4_1", {"f1", "f2", "f3", "f4", "f5", "f6"}, {}};
    for (int p : {0, 1, 0, 1, 0, 1, 0, 1, 2, 1}) s.entries.push_back({p, 1.45, 1, 1});
    s.entries.push_back({3, 5, 1, 1.3});
    s.entries.push_back({4, 4, 1.3, 1});
    s.entries.push_back({5, 2, 1, 1});
    s.entries.push_back({5, 2, 1, 1});
    return s;
  }();
  static const FilmDef plane27 = [] {
    FilmDef s{"Video_level4_2", {"f1", "f2", "f3", "f4", "f5", "f6", "f7", "f8", "f9", "f9"}, {}};
    const double units[] = {4, 2, 2, 2, 4, 4, 2, 6, 5, 5};
    const double from[] = {1, 1, 1, 1, 1, 1.2, 1, 1.4, 1, 1};
    const double to[] = {1.2, 1.2, 1.1, 1.1, 1.1, 1, 1, 1, 1, 1};
    for (int k = 0; k < 10; ++k) s.entries.push_back({k, units[k], from[k], to[k]});
    return s;
  }();
  switch (f) {
    case Film::plane26: return plane26;
    case Film::plane27: return plane27;
    default: return level2;
  }
}

void hud_hide() {
  engine().with<obj_UI_inv>([](obj_UI_inv& h) { h.Hide(); });
}

void hud_show() {
  engine().with<obj_UI_inv>([](obj_UI_inv& h) { h.Show(); });
}

bool closing_film_exists() {
  bool found = false;
  engine().with<video_obj>([&](video_obj& v) {
    found = found || v.film == static_cast<int>(Film::plane27);
  });
  return found;
}

void create_closing_film() {
  if (!closing_film_exists()) engine().create<video_obj>(0, 0, kFilmDepth);
}

}  // namespace

std::string film_picture(const std::string& folder, const std::string& name) {
  return "films/" + folder + "/" + name + ".png";
}

int film_picture_load(const std::string& path, bool soon) {
  std::error_code ec;
  const bool absolute = !path.empty() && path[0] == '/';
  const std::string full = absolute ? path : gfx::asset_dir() + "/" + path;
  if (path.empty() || !std::filesystem::exists(full, ec)) return -1;
  const int spr = gfx::sprite_add(path, 1, 800, 450);
  if (soon) gfx::sprite_prepare(spr);
  return spr;
}

bool last_door_film_ready(const ctr& c) { return cond(c, 4, 27) == 1; }

// ---------------------------------------------------------------- video_obj

video_obj::video_obj() {
  expose("film", &film);
  expose("img_index", &img_index);
  expose("img_time", &img_time);
  expose("img_scale", &img_scale);
  expose("img_alpha", &img_alpha);
  expose("drawing", &drawing);
  expose("create_video", &create_video);
  expose("delay", &delay);
  expose("ad", &ad);
}

void video_obj::create() {
  ctr& c = CTR();
  depth = kFilmDepth;
  Film f = Film::level2;
  if (engine().room_name() == "rm_ch1_location4")
    f = cond(c, 4, 27) == 0 ? Film::plane26 : Film::plane27;
  film = static_cast<int>(f);

  const FilmDef& s = def_of(f);
  for (const std::string& name : s.files) paths_.push_back(film_picture(s.folder, name));
  imOrig.assign(paths_.size(), -1);
  loaded_ = 0;
  // Level 2's film is its room; level 3's are asked for when their plane
  // is near and decoded ahead then, not held all through the level.
  if (f == Film::level2) load_pictures(true);
  for (const Entry& e : s.entries) {
    img.push_back(e.picture);
    img_timer.push_back(e.units);
    img_scale_start.push_back(e.from);
    img_scale_to.push_back(e.to);
  }
  img_scale = 1;

  settings_ini_save();
  if (f == Film::level2) {
    drawing = 1;
    sfx_audio_play(kSndFlood, 1);
  }
}

void video_obj::load_pictures(bool all) {
  while (loaded_ < paths_.size() && loaded_ < imOrig.size()) {
    // Level 3's first stills are decoded ahead, to be ready when their film
    // starts; the rest as the film nears them, so a film is never held whole.
    const bool first = film != static_cast<int>(Film::level2) &&
                       std::find(img.begin(), img.begin() + std::min<size_t>(img.size(), 2),
                                 static_cast<int>(loaded_)) != img.begin() + std::min<size_t>(img.size(), 2);
    imOrig[loaded_] = film_picture_load(paths_[loaded_], first);
    ++loaded_;
    if (!all) break;
  }
}

// While the film waits on its plane, its first stills are asked for every
// frame: the picture budget frees what is decoded but not drawn, and the
// film's first frame would decode it on the spot.
void video_obj::keep_start_ready() {
  for (size_t k = 0; k < 2 && k < img.size(); ++k) {
    const int p = img[k];
    if (p >= 0 && p < static_cast<int>(imOrig.size()) && imOrig[p] >= 0) gfx::sprite_prepare(imOrig[p]);
  }
}

bool video_obj::at_last_entry() const {
  return !img.empty() && img_index >= static_cast<int>(img.size()) - 1;
}

void video_obj::clock() {
  if (img_timer.empty()) return;
  if (img_index < 0 || img_index >= static_cast<int>(img_timer.size())) return;
  if (img_time < img_timer[img_index]) {
    img_time += kUnit;
    img_scale += (img_scale_to[img_index] - img_scale) * 0.01;
    const double veil = img_time >= img_timer[img_index] - 0.5 ? 1.0 : 0.0;
    img_alpha += (veil - img_alpha) * 0.1;
  } else {
    img_time = 0;
    if (!at_last_entry()) ++img_index;
    img_scale = img_scale_start[img_index];
  }
}

void video_obj::step() {
  ctr& c = CTR();
  switch (static_cast<Film>(film)) {
    case Film::plane26: step_plane26(c); break;
    case Film::plane27: step_plane27(c); break;
    default: step_level2(c); break;
  }
  // The stills shown now and next are decoded ahead of their turn.
  if (drawing == 1)
    for (int k = 0; k <= 2; ++k) {
      const int i = img_index + k;
      if (i < 0 || i >= static_cast<int>(img.size())) continue;
      const int p = img[i];
      if (p >= 0 && p < static_cast<int>(imOrig.size()) && imOrig[p] >= 0) gfx::sprite_prepare(imOrig[p]);
    }
}

void video_obj::step_level2(ctr&) {
  clock();
  if (at_last_entry() && ad == 0) {
    ad = 1;
    game_ini_save();
    room_travel(kSewer);
    clean_sprites();
  }
}

void video_obj::step_plane26(ctr& c) {
  // One picture a frame from the arrival on the plane, two seconds before
  // the film; the rest at once should it start sooner.
  if (c.current_plane == 26 || drawing == 1) load_pictures(drawing == 1);
  if (drawing == 1) clock();
  if (c.current_plane != 26 || cond(c, 4, 27) != 0) return;
  if (drawing == 0) keep_start_ready();
  if (delay == 120) {
    sfx_audio_play(kSndSighting, 1);
    drawing = 1;
    load_pictures(true);
    hud_hide();
    create_video = 1;
  }
  ++delay;
  if (create_video == 1 && img_index >= 13) {
    set_cond(c, 4, 27, 1);
    if (ad == 0) {
      ad = 1;
      engine().instance_create(0, 0, 0, "obj_travel_effect", {{"goto_layer", kFleeTo}});
      sfx_audio_play(sys::irandom(1) == 0 ? kSndStep1 : kSndStep2, 1);
    }
    drawing = 0;
    // The closing film waits for the last door from now on. Without the
    // loader that brings it, it is made here, so it is never missing.
    Instance* loader = engine().instance_find("obj_room_4load");
    if (loader)
      loader->alarm[0] = 3;
    else
      create_closing_film();
    game_ini_save();
    hud_show();
    clean_sprites();
    engine().instance_destroy(this);
  }
}

void video_obj::step_plane27(ctr& c) {
  // One picture a frame while the last door's plane is near (on it, or the
  // fade to it under way); the rest at once when the film starts.
  if (c.current_plane == 27 || cond(c, 4, 28) == 1 || drawing == 1) load_pictures(drawing == 1);
  if (drawing == 0 && (c.current_plane == 27 || cond(c, 4, 28) == 1)) keep_start_ready();
  if (drawing == 1) clock();
  if (c.current_plane != 27) return;
  if (cond(c, 4, 28) == 1) {
    hud_hide();
    drawing = 1;
    load_pictures(true);
    if (create_video == 0) {
      create_video = 1;
      sfx_audio_play(kSndEnding, 1);
    }
  }
  if (img_index >= 9) {
    if (ad == 0) {
      ad = 1;
      clean_sprites();
      game_ini_save();
      room_travel(room::kEndScreen);
    }
    drawing = 0;
  }
}

void video_obj::draw() {
  Engine& e = engine();
  if (drawing != 1) {
    // The film room shows black under the fade once its film is over.
    if (film == static_cast<int>(Film::level2) && ad == 1)
      gfx::draw_rectangle_colour(0, 0, e.room_width(), e.room_height(), gfx::c_black, 1, false);
    return;
  }
  const double cx = e.room_width() / 2.0, cy = e.room_height() / 2.0;
  if (img_index >= 0 && img_index < static_cast<int>(img.size())) {
    const int p = img[img_index];
    if (p >= 0 && p < static_cast<int>(imOrig.size()) && imOrig[p] >= 0 &&
        gfx::sprite_exists(imOrig[p]))
      gfx::draw_sprite_ext(imOrig[p], 0, cx, cy, img_scale, img_scale, 0, gfx::c_white, 1);
  }
  gfx::draw_rectangle_colour(0, 0, e.room_width(), e.room_height(), gfx::c_black, img_alpha, false);
}

void video_obj::clean_sprites() {
  drawing = 0;
  for (int spr : imOrig)
    if (spr >= 0 && gfx::sprite_exists(spr)) gfx::sprite_delete(spr);
  imOrig.clear();
  paths_.clear();
  loaded_ = 0;
}

void video_obj::room_end() { clean_sprites(); }
void video_obj::cleanup() { clean_sprites(); }

// ---------------------------------------------------------------- guard

void obj_room_3load::create() {
  ctr& c = CTR();
  if (c.r3_videoError == 0 || c.r3_videoError == 1) settings_ini_save();
  engine().room_goto("rm_ch3_0");
}

void obj_room_4load::create() {
  ctr& c = CTR();
  if (c.r3_videoError == 0 || c.r3_videoError == 1) {
    c.r3_videoError = 1;
    settings_ini_save();
  }
}

void obj_room_4load::on_alarm(int n) {
  if (n != 0) return;
  settings_ini_save();
  create_closing_film();
}

o_psevdovideo::o_psevdovideo() {
  expose("current_layer", &current_layer);
  expose("init", &init);
  expose("drawing", &drawing);
  expose("picture", &picture);
}

void o_psevdovideo::create() {
  if (CTR().r3_videoError != 2) {
    engine().instance_destroy(this);
    return;
  }
  // The plane is the number after the layer name's six-character prefix.
  current_layer = 0;
  if (layer.size() >= 8) {
    const std::string digits = layer.substr(6, 2);
    if (digits.find_first_not_of("0123456789") == std::string::npos) current_layer = std::stoi(digits);
  }
  if (picture.empty()) picture = "rooms/Room1_4/render" + std::to_string(current_layer) + ".png";
  image = film_picture_load(picture, false);
}

void o_psevdovideo::step() {
  if (init == 0 && CTR().current_plane == current_layer) {
    init = 1;
    alarm[0] = 120;
    gfx::sprite_prepare(image);
  }
}

void o_psevdovideo::on_alarm(int n) {
  if (n == 0) drawing = 1;
}

void o_psevdovideo::draw() {
  if (drawing != 1 || CTR().current_plane != current_layer) return;
  if (image >= 0 && gfx::sprite_exists(image))
    gfx::draw_sprite_ext(image, 0, x, y, 1, 1, 0, gfx::c_white, 1);
}

void o_psevdovideo::free_picture() {
  if (image >= 0 && gfx::sprite_exists(image)) gfx::sprite_delete(image);
  image = -1;
}

void o_psevdovideo::room_end() { free_picture(); }
void o_psevdovideo::cleanup() { free_picture(); }

}  // namespace ond
