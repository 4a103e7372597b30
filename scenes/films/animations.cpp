// Flip-book animations inside scenes: the door behind the level-0 code pad,
// the level-0 food locker and the level-1 cabinet. A story flag records the
// end, so a later visit shows the final picture at once.
#include <cmath>

#include "core/ctr.h"
#include "platform/draw.h"
#include "scenes/back.h"
#include "scenes/films/films.h"

namespace ond {

OND_OBJECT(obj_fullAnimation1, "");
OND_OBJECT(obj_fullAnimation2, "");
OND_OBJECT(obj_fullAnimation3, "");

namespace {


std::vector<std::string> frames(const std::string& folder, const std::string& stem, int first,
                                int last) {
  std::vector<std::string> v;
  for (int k = first; k <= last; ++k) v.push_back(film_picture(folder, stem + std::to_string(k)));
  return v;
}

AnimationDef door_def() {
  AnimationDef s;
  s.pictures = frames("Room2", "anim_", 0, 4);
  s.limit = 4;
  s.group = 0;
  s.flag = 5;
  s.end_value = 1;
  s.state_picture = {4};
  s.follows_back = true;
  return s;
}

AnimationDef locker_def() {
  AnimationDef s;
  s.pictures = frames("Room4", "foodLocker_", 0, 5);
  s.limit = 4;
  s.group = 0;
  s.flag = 8;
  s.from = 0;
  s.end_value = 1;
  s.state_picture = {4, 5};
  return s;
}

AnimationDef cabinet_def() {
  AnimationDef s;
  // The cabinet's frames are drawn with its room, so they match its picture.
  for (int k = 1; k <= 5; ++k) s.pictures.push_back("rooms/Room1_2/room_8_3_" + std::to_string(k) + ".png");
  s.limit = 3;
  s.group = 1;
  s.flag = 6;
  s.from = 1;
  s.end_value = 2;
  s.state_picture = {3, 4};
  return s;
}

// The story flag a film drives; 0 without a controller.
double flag_of(const AnimationDef& d) {
  ctr* c = CTR_or_null();
  if (!c || d.group < 0 || d.group >= static_cast<int>(c->condition.size())) return 0;
  const auto& g = c->condition[d.group];
  return d.flag >= 0 && d.flag < static_cast<int>(g.size()) ? g[d.flag] : 0;
}

// The picture a film played to its end shows for flag value v.
int end_picture(const AnimationDef& d, double v) {
  // The flag's state decides the picture; the last one serves higher values.
  size_t k = static_cast<size_t>(std::max(0.0, std::floor(v - d.end_value)));
  if (k >= d.state_picture.size()) k = d.state_picture.size() - 1;
  return d.state_picture[k];
}

// A film already played shows its end as its room opens: that picture is
// decoded while the fade to the room runs, not on the room's first frame.
void film_end_ahead(Engine& e, const std::string& room) {
  const RoomDef* def = e.room_def(room);
  if (!def) return;
  for (const PlacedInstance& p : def->instances) {
    AnimationDef d;
    if (p.object == "obj_fullAnimation1") d = door_def();
    else if (p.object == "obj_fullAnimation2") d = locker_def();
    else if (p.object == "obj_fullAnimation3") d = cabinet_def();
    else continue;
    const double v = flag_of(d);
    if (v < d.end_value || d.state_picture.empty()) continue;
    const int k = end_picture(d, v);
    if (k >= 0 && k < static_cast<int>(d.pictures.size())) gfx::decode_ahead_file(d.pictures[k]);
  }
}
const bool film_end_ahead_known = (room_ahead_hooks().push_back(&film_end_ahead), true);

}  // namespace

FullAnimation::FullAnimation(AnimationDef def) : def_(std::move(def)) {
  expose("action", &action);
  expose("index", &index);
  expose("picture", &picture);
}

void FullAnimation::create() {
  depth = -1;
  // One animation of a kind per room: a second one (placed and also made by
  // a scene) would play the same pictures twice.
  for (Instance* other : engine().instances_of(kind))
    if (other != this && other->alive()) {
      engine().instance_destroy(this, false);
      return;
    }
  x = engine().room_width() / 2.0;
  y = engine().room_height() / 2.0;
  for (const std::string& p : def_.pictures) animation_index.push_back(film_picture_load(p, false));
  visible = false;
  choose_picture();
}

double FullAnimation::flag_value() const { return flag_of(def_); }

void FullAnimation::set_flag(double v) {
  ctr* c = CTR_or_null();
  if (!c || def_.group < 0 || def_.group >= static_cast<int>(c->condition.size())) return;
  auto& g = c->condition[def_.group];
  if (def_.flag >= 0 && def_.flag < static_cast<int>(g.size())) g[def_.flag] = v;
}

void FullAnimation::choose_picture() {
  const double v = flag_value();
  if (v < def_.end_value) {
    picture = static_cast<int>(std::floor(index));
    return;
  }
  picture = end_picture(def_, v);
  visible = true;
  action = 1;
}

void FullAnimation::step() {
  Instance::step();
  ctr* c = CTR_or_null();
  const double k = c ? c->c : 1;

  if (def_.follows_back) {
    if (obj_back* b = engine().find<obj_back>()) {
      x = engine().room_width() / 2.0 + b->zoom_x;
      y = engine().room_height() / 2.0 + b->zoom_y;
      scale = b->scale;
    }
  }

  if (action == 1) {
    visible = true;
    // Playing, the film waits a frame or two for a still decoded ahead
    // rather than decode it on the frame it first shows.
    const int at = static_cast<int>(std::floor(index));
    if (waits_for(at)) {
      gfx::sprite_prepare(animation_index[at]);
      ++waited_;
      return;
    }
    if (index < def_.limit) {
      index += 0.15 * k;
    } else if (def_.from < 0 || flag_value() == def_.from) {
      set_flag(def_.end_value);
    }
  } else {
    visible = false;
  }
  choose_picture();
  // The next stills are decoded while this one shows.
  if (action == 1)
    for (int k = 1; k <= 2; ++k)
      if (picture + k < static_cast<int>(animation_index.size()))
        gfx::sprite_prepare(animation_index[picture + k]);
}

// Only while the film plays, and only for a still decoded ahead: a picture
// of its end state, or one without decoding ahead, is drawn at once.
bool FullAnimation::waits_for(int k) const {
  if (!gfx::decode_ahead_on() || k < 0 || k >= static_cast<int>(animation_index.size()) ||
      animation_index[k] < 0)
    return false;
  return flag_value() < def_.end_value && waited_ < gfx::kReadyWaitFrames && !gfx::sprite_ready(animation_index[k]);
}

void FullAnimation::draw() {
  if (picture < 0 || picture >= static_cast<int>(animation_index.size())) return;
  // The room under it shows the moment before the film, while it waits.
  if (waits_for(picture)) return;
  const int spr = animation_index[picture];
  if (spr >= 0 && gfx::sprite_exists(spr))
    gfx::draw_sprite_ext(spr, 0, x, y, scale, scale, 0, gfx::c_white, 1);
}

void FullAnimation::free_pictures() {
  for (int& spr : animation_index) {
    if (spr >= 0 && gfx::sprite_exists(spr)) gfx::sprite_delete(spr);
    spr = -1;
  }
}

void FullAnimation::room_end() { free_pictures(); }
void FullAnimation::cleanup() { free_pictures(); }

obj_fullAnimation1::obj_fullAnimation1() : FullAnimation(door_def()) {}
obj_fullAnimation2::obj_fullAnimation2() : FullAnimation(locker_def()) {}
obj_fullAnimation3::obj_fullAnimation3() : FullAnimation(cabinet_def()) {}

}  // namespace ond
