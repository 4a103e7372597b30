/*
 * Drives a game made of rooms and objects, one fixed step at a time. Object kinds and room
 * creation code register themselves by name before an Engine exists, and room JSON becomes
 * RoomDefs that are turned into live instances when a room is entered. frame() then passes queued
 * results, pointer input and step events to those instances, draws them, and carries out a
 * requested room change or restart last. Handlers may create and destroy instances at any point,
 * so a destroyed one is first flagged, then moved to graveyard_, and freed at the start of a later
 * frame. Load or add the rooms and call start() before running frames.
 */
#include "platform/engine.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "platform/draw.h"
#include "platform/log.h"
#include "platform/particles.h"
#include "platform/physics.h"

namespace ond {

// ---------------------------------------------------------------- kinds

bool Kind::is(const Kind* other) const {
  // The walk starts at this kind itself, so a kind counts as its own descendant. It follows the
  // links set by Registry::resolve(); before that, parent is null and only the kind itself
  // matches. A null other gives false.
  for (const Kind* k = this; k; k = k->parent)
    if (k == other) return true;
  return false;
}

// A function-local static is built on first use, so OND_OBJECT registrations that run during
// static initialisation find it ready whatever order the source files are initialised in.
Registry& Registry::get() {
  static Registry r;
  return r;
}

// Kinds are held by unique_ptr, so the returned pointer stays valid as the vector grows. Adding a
// name twice keeps both kinds in kinds_, but lookups by name give the newer one. Clearing
// resolved_ makes the next resolve() link everything again.
const Kind* Registry::add(const std::string& name, const std::string& parent,
                          std::function<std::unique_ptr<Instance>()> make) {
  auto k = std::make_unique<Kind>();
  k->name = name;
  k->parent_name = parent;
  k->make = std::move(make);
  k->index = static_cast<int>(kinds_.size());
  Kind* raw = k.get();
  kinds_.push_back(std::move(k));
  by_name_[name] = raw;
  resolved_ = false;
  return raw;
}

// Linking waits until here because a child may be registered before its parent. A kind whose
// parent name is unknown is logged and left without a parent. The early return keeps this cheap
// for spawn(), which calls it for each new instance.
void Registry::resolve() {
  if (resolved_) return;
  for (auto& k : kinds_) {
    k->parent = nullptr;
    if (k->parent_name.empty()) continue;
    auto it = by_name_.find(k->parent_name);
    if (it == by_name_.end())
      log_error("object " + k->name + " names unknown parent " + k->parent_name);
    else
      k->parent = it->second;
  }
  resolved_ = true;
}

const Kind* Registry::find(const std::string& name) const {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------- rooms

namespace {
// Built on first use for the same reason as the registry: OND_ROOM_CREATION fills it during static
// initialisation.
std::map<std::string, RoomCreation>& room_creations() {
  static std::map<std::string, RoomCreation> m;
  return m;
}
Engine*& current_engine() {
  static Engine* e = nullptr;
  return e;
}
}  // namespace

void register_room_creation(const std::string& name, RoomCreation fn) {
  room_creations()[name] = std::move(fn);
}

// ---------------------------------------------------------------- instances

Instance::Instance() { alarm.fill(-1); }

const std::string& Instance::object_name() const {
  static const std::string none = "<none>";
  return kind ? kind->name : none;
}

bool Instance::is(const std::string& kind_name) const {
  const Kind* k = Registry::get().find(kind_name);
  return k && kind && kind->is(k);
}

void Instance::draw() { draw_self(); }

void Instance::draw_self() {
  if (sprite_index < 0) return;
  gfx::draw_sprite_ext(sprite_index, static_cast<int>(image_index), x, y, image_xscale,
                       image_yscale, image_angle, image_blend, image_alpha);
}

// The mask takes the place of the sprite when one is set. The sprite's right and bottom edges are
// inclusive pixels, hence the + 1. With bbox_left 0, bbox_right 31, origin_x 16, scale 2 and x
// 100, the box runs from 68 to 132. image_angle plays no part. Without a sprite the box is empty
// at (x, y), and point_inside() rejects every point.
Instance::Box Instance::bbox() const {
  int spr = mask_index >= 0 ? mask_index : sprite_index;
  if (spr < 0 || !gfx::sprite_exists(spr)) return {x, y, x, y};
  gfx::SpriteInfo info = gfx::sprite_info(spr);
  double l = (info.bbox_left - info.origin_x) * image_xscale;
  double r = (info.bbox_right + 1 - info.origin_x) * image_xscale;
  double t = (info.bbox_top - info.origin_y) * image_yscale;
  double b = (info.bbox_bottom + 1 - info.origin_y) * image_yscale;
  // A negative scale mirrors the sprite and reverses its edges; swapping them keeps left <= right
  // and top <= bottom, as point_inside() needs.
  if (l > r) std::swap(l, r);
  if (t > b) std::swap(t, b);
  return {x + l, y + t, x + r, y + b};
}

// Left and top edges are inside, right and bottom are not, so a point on the shared edge of two
// adjoining boxes belongs to one of them.
bool Instance::point_inside(double px, double py) const {
  Box b = bbox();
  return px >= b.left && px < b.right && py >= b.top && py < b.bottom;
}

void Instance::expose(const std::string& name, FieldRef ref) { fields_[name] = std::move(ref); }

// Built-in names are tried first, then those added by expose(). A value of the wrong JSON type
// makes get() throw; that is caught below, so bad room data costs a warning and a false result
// rather than stopping the game.
bool Instance::set_field(const std::string& name, const nlohmann::json& value) {
  static const std::map<std::string, std::function<void(Instance&, const nlohmann::json&)>>
      builtin = {
          {"x", [](Instance& i, const nlohmann::json& v) { i.x = v.get<double>(); }},
          {"y", [](Instance& i, const nlohmann::json& v) { i.y = v.get<double>(); }},
          {"depth", [](Instance& i, const nlohmann::json& v) { i.depth = v.get<int>(); }},
          {"visible", [](Instance& i, const nlohmann::json& v) { i.visible = v.get<bool>(); }},
          {"persistent",
           [](Instance& i, const nlohmann::json& v) { i.persistent = v.get<bool>(); }},
          {"sprite_index",
           [](Instance& i, const nlohmann::json& v) {
             // Room data may give a sprite by name or by its number.
             i.sprite_index = v.is_string() ? gfx::sprite_find(v.get<std::string>())
                                            : v.get<int>();
           }},
          {"mask_index",
           [](Instance& i, const nlohmann::json& v) {
             i.mask_index = v.is_string() ? gfx::sprite_find(v.get<std::string>())
                                          : v.get<int>();
           }},
          {"image_index",
           [](Instance& i, const nlohmann::json& v) { i.image_index = v.get<double>(); }},
          {"image_speed",
           [](Instance& i, const nlohmann::json& v) { i.image_speed = v.get<double>(); }},
          {"image_xscale",
           [](Instance& i, const nlohmann::json& v) { i.image_xscale = v.get<double>(); }},
          {"image_yscale",
           [](Instance& i, const nlohmann::json& v) { i.image_yscale = v.get<double>(); }},
          {"image_angle",
           [](Instance& i, const nlohmann::json& v) { i.image_angle = v.get<double>(); }},
          {"image_alpha",
           [](Instance& i, const nlohmann::json& v) { i.image_alpha = v.get<double>(); }},
      };
  try {
    auto b = builtin.find(name);
    if (b != builtin.end()) {
      b->second(*this, value);
      return true;
    }
    auto f = fields_.find(name);
    if (f == fields_.end()) {
      log_warn(object_name() + ": no field named " + name);
      return false;
    }
    f->second.set(value);
    return true;
  } catch (const std::exception& e) {
    log_warn(object_name() + "." + name + ": bad value " + value.dump() + " (" + e.what() + ")");
    return false;
  }
}

// Exposed fields are looked up first, then a smaller set of built-ins than set_field() accepts. An
// unknown name gives JSON null.
nlohmann::json Instance::get_field(const std::string& name) const {
  auto f = fields_.find(name);
  if (f != fields_.end()) return f->second.get();
  if (name == "x") return x;
  if (name == "y") return y;
  if (name == "depth") return depth;
  if (name == "visible") return visible;
  if (name == "image_index") return image_index;
  if (name == "image_alpha") return image_alpha;
  if (name == "sprite_index") return sprite_index;
  return nullptr;
}

// ---------------------------------------------------------------- engine

Engine::Engine() {
  Registry::get().resolve();
  current_engine() = this;
  // Lets code that reads pixels trigger a draw that frame() put off. Both hooks capture this, so
  // the destructor has to remove them.
  gfx::set_before_read([this] { draw_pending(); });
  // On the frame number it was drawn in.
  gfx::set_redraw([this] {
    --frame_count_;
    do_draw();
    ++frame_count_;
  });
}

// The drawing hooks go first because they point at this engine. Each cleanup() then runs while the
// other instances still exist, before the list is freed. The current-engine slot is cleared only
// if it still holds this engine, so one constructed later keeps its place.
Engine::~Engine() {
  gfx::set_before_read(nullptr);
  gfx::set_redraw(nullptr);
  for (auto& i : instances_) i->cleanup();
  instances_.clear();
  if (current_engine() == this) current_engine() = nullptr;
}

Engine& Engine::current() {
  if (!current_engine()) throw std::logic_error("no engine");
  return *current_engine();
}

Engine* Engine::current_or_null() { return current_engine(); }

// Missing keys fall back to defaults, and a view falls back in steps: its size to the room's, its
// port to its own size. A 2000 by 900 room whose view gives only w 800 gets an 800 by 900 view and
// an 800 by 900 port.
static RoomDef parse_room(const nlohmann::json& j) {
  RoomDef d;
  d.name = j.value("name", "");
  d.number = j.value("number", -1);
  d.width = j.value("width", 1600);
  d.height = j.value("height", 900);
  d.creation = j.value("creation", "");
  if (j.contains("layers"))
    for (const auto& l : j["layers"])
      d.layers.push_back({l.value("name", ""), l.value("depth", 0), l.value("visible", true)});
  if (j.contains("view")) {
    const auto& v = j["view"];
    d.view.x = v.value("x", 0.0);
    d.view.y = v.value("y", 0.0);
    d.view.w = v.value("w", static_cast<double>(d.width));
    d.view.h = v.value("h", static_cast<double>(d.height));
    d.view.port_w = v.value("port_w", d.view.w);
    d.view.port_h = v.value("port_h", d.view.h);
  } else {
    d.view.w = d.view.port_w = d.width;
    d.view.h = d.view.port_h = d.height;
  }
  if (j.contains("instances"))
    for (const auto& i : j["instances"]) {
      PlacedInstance p;
      p.object = i.value("object", "");
      p.x = i.value("x", 0.0);
      p.y = i.value("y", 0.0);
      p.layer = i.value("layer", "");
      p.xscale = i.value("xscale", 1.0);
      p.yscale = i.value("yscale", 1.0);
      p.angle = i.value("angle", 0.0);
      if (i.contains("fields")) p.fields = i["fields"];
      d.instances.push_back(std::move(p));
    }
  if (j.contains("extra")) d.extra = j["extra"];
  return d;
}

// False means the table or some file could not be parsed. A bad room file does not stop the
// loading, so the other rooms are still added. A room with no file of its own gets a warning and
// the RoomDef defaults, without changing the result.
bool Engine::load_room_table(const std::string& dir) {
  namespace fs = std::filesystem;
  std::ifstream order(fs::path(dir) / "order.json");
  if (!order) {
    log_error("room table missing: " + dir + "/order.json");
    return false;
  }
  // With exceptions turned off, a syntax error gives a discarded value to test for instead of a
  // throw.
  nlohmann::json table = nlohmann::json::parse(order, nullptr, false);
  if (table.is_discarded() || !table.contains("rooms")) {
    log_error("room table unreadable: " + dir + "/order.json");
    return false;
  }
  bool ok = true;
  for (const auto& entry : table["rooms"]) {
    std::string name = entry.value("name", "");
    int number = entry.value("number", -1);
    RoomDef def;
    std::ifstream f(fs::path(dir) / (name + ".json"));
    if (f) {
      nlohmann::json j = nlohmann::json::parse(f, nullptr, false);
      if (j.is_discarded()) {
        log_error("room file unreadable: " + name);
        ok = false;
      } else {
        def = parse_room(j);
      }
    } else {
      log_warn("room file missing, using an empty room: " + name);
    }
    // Extra placements may live beside the room in "<room>.<part>.json"
    // files, so the scenes and the puzzles of one room keep separate files.
    std::vector<fs::path> parts;
    for (const auto& ent : fs::directory_iterator(dir)) {
      std::string fn = ent.path().filename().string();
      // The 6 is the first dot plus ".json", so the length test demands a part name of at least
      // one character. For room "hall", "hall.a.json" has 11 characters, more than 4 + 6, and is
      // taken; "hall.json" has 9 and is not.
      if (fn.size() > name.size() + 6 && fn.rfind(name + ".", 0) == 0 &&
          fn.substr(fn.size() - 5) == ".json" && fn != name + ".json")
        parts.push_back(ent.path());
    }
    // Directory listings come in no fixed order. Sorting makes instances, and so their ids and
    // event order, come out the same on each run.
    std::sort(parts.begin(), parts.end());
    for (const fs::path& part : parts) {
      std::ifstream pf(part);
      nlohmann::json pj = nlohmann::json::parse(pf, nullptr, false);
      if (pj.is_discarded()) {
        log_error("room part unreadable: " + part.string());
        ok = false;
        continue;
      }
      RoomDef extra = parse_room(pj);
      // Only the placements of a part are used; its size, layers, view and other keys are ignored.
      for (auto& inst : extra.instances) def.instances.push_back(std::move(inst));
    }
    // The name and number in the table override whatever the room's own file says.
    def.name = name;
    def.number = number;
    add_room(std::move(def));
  }
  // Looked up after the loop because room_number() knows only rooms already added.
  if (table.contains("first")) first_room_ = room_number(table["first"].get<std::string>());
  return ok;
}

// A view size of zero or less becomes the room's size. Adding a name again replaces its number but
// keeps its first place in room_order_.
void Engine::add_room(RoomDef def) {
  if (def.view.w <= 0) def.view.w = def.width;
  if (def.view.h <= 0) def.view.h = def.height;
  if (!room_by_name_.count(def.name)) room_order_.push_back(def.name);
  room_by_name_[def.name] = def.number;
  rooms_[def.number] = std::move(def);
}

const RoomDef* Engine::room_def(int number) const {
  auto it = rooms_.find(number);
  return it == rooms_.end() ? nullptr : &it->second;
}

const RoomDef* Engine::room_def(const std::string& name) const {
  return room_def(room_number(name));
}

int Engine::room_number(const std::string& name) const {
  auto it = room_by_name_.find(name);
  return it == room_by_name_.end() ? -1 : it->second;
}

const std::string& Engine::room_name() const {
  static const std::string none;
  const RoomDef* d = room_def(room_);
  return d ? d->name : none;
}

int Engine::room_width() const {
  const RoomDef* d = room_def(room_);
  return d ? d->width : display_w_;
}

int Engine::room_height() const {
  const RoomDef* d = room_def(room_);
  return d ? d->height : display_h_;
}

// Only records the request; frame() makes the change after drawing, so the calling handler
// finishes in the old room. The last valid call in a frame wins. Asking again for the room already
// pending does not repeat the decoding ahead.
void Engine::room_goto(int number) {
  if (!room_exists(number)) {
    log_error("room_goto: no room " + std::to_string(number));
    return;
  }
  if (pending_room_ != number) room_ahead(number);  // a jump without a fade: what little time there is
  pending_room_ = number;
}

void Engine::room_goto(const std::string& name) {
  int n = room_number(name);
  if (n < 0) {
    log_error("room_goto: no room " + name);
    return;
  }
  room_goto(n);
}

// Ends every instance, persistent ones included, with cleanup() alone: neither destroy() nor
// room_end() runs. Setting room_ to -1 makes change_room_now() skip leaving the old room, whose
// instances are already gone. Ids and the frame count carry on from where they were.
void Engine::start(int first_room) {
  for (auto& i : instances_) i->cleanup();
  instances_.clear();
  particles::destroy_all();
  physics::world_destroy();
  graveyard_.clear();
  pending_room_ = -1;
  room_ = -1;
  first_room_ = first_room;
  change_room_now(first_room);
}

// Only sets a flag, because start() frees every instance, including the one whose handler may be
// calling this.
void Engine::game_restart() { restart_pending_ = true; }

void Engine::room_ahead(int number) {
  const RoomDef* def = room_def(number);
  if (!def || !gfx::decode_ahead_on()) return;
  gfx::decode_ahead(def->name);
  for (RoomAheadHook hook : room_ahead_hooks()) hook(*this, def->name);
}

std::vector<RoomAheadHook>& room_ahead_hooks() {
  static std::vector<RoomAheadHook> hooks;
  return hooks;
}

LayerDef* Engine::layer(const std::string& name) {
  for (auto& l : layers_)
    if (l.name == name) return &l;
  return nullptr;
}

// An unknown layer counts as visible, so instances made without a layer, whose name is "", are
// still drawn.
bool Engine::layer_visible(const std::string& name) const {
  for (const auto& l : layers_)
    if (l.name == name) return l.visible;
  return true;
}

void Engine::layer_set_visible(const std::string& name, bool v) {
  if (LayerDef* l = layer(name)) l->visible = v;
}

int Engine::layer_depth(const std::string& name) const {
  for (const auto& l : layers_)
    if (l.name == name) return l.depth;
  return 0;
}

// Fields are set before create(), so the handler can act on them. The default null is not an
// object and sets nothing; a bad field is logged and the rest are still applied.
void Engine::run_create(Instance* inst, const nlohmann::json& fields) {
  if (fields.is_object())
    for (auto it = fields.begin(); it != fields.end(); ++it) inst->set_field(it.key(), it.value());
  inst->created_ = true;
  inst->create();
}

// Makes the instance and adds it to the list without running create(), so callers can set more on
// it first. They must then call run_create(), and must expect null for an unknown kind.
Instance* Engine::spawn(const std::string& kind_name, double x, double y, int depth,
                        const std::string& layer_name) {
  Registry::get().resolve();
  const Kind* k = Registry::get().find(kind_name);
  if (!k) {
    log_error("instance_create: unknown object " + kind_name);
    return nullptr;
  }
  std::unique_ptr<Instance> inst = k->make();
  inst->kind = k;
  inst->id = next_id_++;
  inst->x = inst->xstart = inst->xprevious = x;
  inst->y = inst->ystart = inst->yprevious = y;
  inst->depth = depth;
  inst->layer = layer_name;
  Instance* raw = inst.get();
  // Growing the list may move its unique_ptrs but not the instances, so raw stays valid. It does
  // invalidate iterators, which is why event passes walk a snapshot.
  instances_.push_back(std::move(inst));
  return raw;
}

Instance* Engine::instance_create(double x, double y, int depth, const std::string& kind_name,
                                  const nlohmann::json& fields) {
  Instance* raw = spawn(kind_name, x, y, depth, "");
  if (raw) run_create(raw, fields);
  return raw;
}

Instance* Engine::instance_create_layer(double x, double y, const std::string& layer_name,
                                        const std::string& kind, const nlohmann::json& fields) {
  Instance* raw = spawn(kind, x, y, layer_depth(layer_name), layer_name);
  if (raw) run_create(raw, fields);
  return raw;
}

// The flag is set before any handler runs, so a destroy() that destroys its own instance again
// returns at once. cleanup() runs even when run_event is false. The object stays in instances_
// until remove_destroyed().
void Engine::instance_destroy(Instance* inst, bool run_event) {
  if (!inst || inst->destroyed_) return;
  inst->destroyed_ = true;
  if (run_event) inst->destroy();
  inst->cleanup();
}

std::vector<Instance*> Engine::instances_of(const Kind* k) const {
  std::vector<Instance*> out;
  for (const auto& i : instances_)
    if (!i->destroyed_ && (!k || i->kind->is(k))) out.push_back(i.get());
  return out;
}

std::vector<Instance*> Engine::instances_of(const std::string& kind) const {
  if (kind.empty()) return instances_of(static_cast<const Kind*>(nullptr));
  const Kind* k = Registry::get().find(kind);
  // An unknown kind must return here, since passing null on would mean all instances.
  if (!k) return {};
  return instances_of(k);
}

Instance* Engine::instance_find(const std::string& kind, int n) const {
  if (kind.empty()) return instance_find(static_cast<const Kind*>(nullptr), n);
  const Kind* k = Registry::get().find(kind);
  return k ? instance_find(k, n) : nullptr;
}

Instance* Engine::instance_find(const Kind* k, int n) const {
  // n counts down on matches alone, because && stops before n-- for the others. With n = 1 the
  // first match lowers it to 0 and the second is returned.
  if (n < 0) return nullptr;
  for (const auto& i : instances_)
    if (!i->destroyed_ && (!k || i->kind->is(k)) && n-- == 0) return i.get();
  return nullptr;
}

Instance* Engine::instance_by_id(int id) const {
  for (const auto& i : instances_)
    if (i->id == id && !i->destroyed_) return i.get();
  return nullptr;
}

int Engine::instance_number(const std::string& kind) const {
  return static_cast<int>(instances_of(kind).size());
}

// The snapshot holds plain pointers. Instances destroyed during the pass are skipped, and their
// memory remains because freeing waits for a later frame. Instances created during the pass are
// first visited by the next one.
template <class F>
void Engine::each(F&& fn) {
  // A snapshot by id keeps iteration safe while handlers create and destroy.
  std::vector<Instance*> snap;
  snap.reserve(instances_.size());
  for (auto& i : instances_)
    if (!i->destroyed_) snap.push_back(i.get());
  for (Instance* i : snap)
    if (!i->destroyed_) fn(*i);
}

void Engine::create_room_instances(const RoomDef& def) {
  for (const PlacedInstance& p : def.instances) {
    // spawn() returns null for an unknown kind, so this check is what lets raw be used below
    // without a test.
    if (!Registry::get().find(p.object)) {
      log_error("room " + def.name + " places unknown object " + p.object);
      continue;
    }
    Instance* raw = spawn(p.object, p.x, p.y, layer_depth(p.layer), p.layer);
    // Scale and angle are set between spawn() and run_create(), so create() already sees them.
    // Instances are created one by one in placement order: a create() handler finds those placed
    // before it, not those after.
    raw->image_xscale = p.xscale;
    raw->image_yscale = p.yscale;
    raw->image_angle = p.angle;
    run_create(raw, p.fields);
  }
}

// Leaves the old room, then builds the new one: instances first, then the room's creation code,
// then room_start() once everything exists. An unknown number is logged and changes nothing.
void Engine::change_room_now(int number) {
  const RoomDef* def = room_def(number);
  if (!def) {
    log_error("no room " + std::to_string(number));
    return;
  }
  if (room_ >= 0) {
    each([](Instance& i) { i.room_end(); });
    // After room_end() has run everywhere, non-persistent instances get cleanup() but not
    // destroy(). Persistent ones stay and receive room_start() in the new room.
    for (auto& i : instances_)
      if (!i->persistent && !i->destroyed_) {
        i->destroyed_ = true;
        i->cleanup();
      }
    remove_destroyed();
    // Each room has its own physics world.
    physics::world_destroy();
  }
  room_ = number;
  gfx::picture_scope(def->name);
  // Layers and view are copies, so changes made during a visit leave the RoomDef as it was and are
  // gone on the next entry.
  layers_ = def->layers;
  view_ = def->view;
  create_room_instances(*def);
  if (!def->creation.empty()) {
    auto it = room_creations().find(def->creation);
    if (it != room_creations().end())
      it->second(*this);
    else
      log_error("room " + def->name + " names unknown creation code " + def->creation);
  }
  each([](Instance& i) { i.room_start(); });
}

// The stable partition keeps survivors in creation order, which instance_find() counts by and
// which settles ties in depth sorting. Destroyed instances move to graveyard_ rather than being
// freed, because handlers may still hold pointers to them.
void Engine::remove_destroyed() {
  auto it = std::stable_partition(instances_.begin(), instances_.end(),
                                  [](const std::unique_ptr<Instance>& i) { return !i->destroyed_; });
  for (auto m = it; m != instances_.end(); ++m) graveyard_.push_back(std::move(*m));
  instances_.erase(it, instances_.end());
}

// Time comes from the frame count, not a clock: at 60 fps, frame 90 is 1500 ms however long the
// frames really took.
double Engine::current_time_ms() const { return frame_count_ * 1000.0 / fps_; }

void Engine::pointer_move(double gx, double gy) {
  pointer_.gui_x = gx;
  pointer_.gui_y = gy;
}

void Engine::pointer_down(double gx, double gy) {
  pointer_move(gx, gy);
  pending_press_ = true;
}

void Engine::pointer_up(double gx, double gy) {
  pointer_move(gx, gy);
  pending_release_ = true;
}

// Scales from the design screen to the part of the room shown. With view_.x 400, view_.w 800 and a
// display 1600 wide, gui_x 800 gives 400 + 800 * 800 / 1600 = 800. The max avoids dividing by
// zero.
double Engine::mouse_x() const {
  return view_.x + pointer_.gui_x * view_.w / std::max(1, display_w_);
}

double Engine::mouse_y() const {
  return view_.y + pointer_.gui_y * view_.h / std::max(1, display_h_);
}

void Engine::post_async_http(const nlohmann::json& map) { async_http_.push_back(map); }
void Engine::post_async_package(const nlohmann::json& map) { async_package_.push_back(map); }

// The source is polled first, so results it posts go out in this same call. Each queue is moved to
// a local before delivery; a handler that posts another result of the same type therefore adds to
// the next delivery, not to the vector being walked.
void Engine::deliver_async() {
  if (async_source_) async_source_(*this);
  auto http = std::move(async_http_);
  async_http_.clear();
  for (const auto& m : http) each([&](Instance& i) { i.async_http(m); });
  auto pkg = std::move(async_package_);
  async_package_.clear();
  for (const auto& m : pkg) each([&](Instance& i) { i.async_package(m); });
}

void Engine::frame() {
  // Instances removed during the previous frame are freed here, which kept pointers to them usable
  // until that frame ended.
  graveyard_.clear();
  deliver_async();
  // Frames drawn lazily (headless tests) gain nothing from decoding ahead.
  const bool ahead = drawing_enabled && draw_every_frame;
  if (ahead != gfx::decode_ahead_on()) gfx::set_decode_ahead(ahead);

  // A press and its release in the same frame still count as both.
  right_pressed_ = pending_right_press_;
  pending_right_press_ = false;
  pointer_.pressed = pending_press_;
  // When both arrive in one frame, the press goes first and pending_release_ stays set. This frame
  // has pressed and down true; the next has released true and down false. Each event thus gets a
  // frame of its own.
  pointer_.released = pending_release_ && !pending_press_;
  if (pending_press_) pointer_.down = true;
  pending_press_ = false;
  if (pointer_.released) {
    pointer_.down = false;
    pending_release_ = false;
  }

  each([](Instance& i) {
    i.xprevious = i.x;
    i.yprevious = i.y;
    i.begin_step();
  });

  each([](Instance& i) {
    // An alarm above zero counts down once a frame and fires on reaching 0: set to 2 in step(), it
    // fires two frames later. It is set to -1 before on_alarm(), so the handler can arm it again.
    // Arming a higher-numbered alarm there already counts it down in this frame. Zero or less is
    // idle.
    for (int n = 0; n < 12 && !i.destroyed_; ++n) {
      if (i.alarm[n] > 0) {
        if (--i.alarm[n] == 0) {
          i.alarm[n] = -1;
          i.on_alarm(n);
        }
      }
    }
  });

  // Pointer events: the topmost (lowest depth) instance first.
  {
    // The pointer's room position is worked out once, so a handler that moves the view does not
    // change the hit test for the instances after it.
    double mx = mouse_x(), my = mouse_y();
    std::vector<Instance*> snap;
    for (auto& i : instances_)
      if (!i->destroyed_) snap.push_back(i.get());
    std::stable_sort(snap.begin(), snap.end(),
                     [](Instance* a, Instance* b) { return a->depth < b->depth; });
    for (Instance* i : snap) {
      if (i->destroyed_) continue;
      // Without a sprite or mask an instance gets only the global events. An instance that is hit
      // does not block those below it; overlapping ones each get the event.
      bool inside = (i->sprite_index >= 0 || i->mask_index >= 0) && i->point_inside(mx, my);
      if (pointer_.pressed) {
        if (inside) i->mouse_pressed();
        if (!i->destroyed_) i->global_pressed();
      }
      if (i->destroyed_) continue;
      // Held events begin the frame after the press and are not sent on the release frame, where
      // down is already false.
      if (pointer_.down && !pointer_.pressed) {
        if (inside) i->mouse_held();
        if (!i->destroyed_) i->global_held();
      }
      if (i->destroyed_) continue;
      if (pointer_.released) {
        if (inside) i->mouse_released();
        if (!i->destroyed_) i->global_released();
      }
    }
  }

  each([](Instance& i) { i.step(); });
  if (physics::world_exists()) physics::world_step();
  each([](Instance& i) { i.end_step(); });
  particles::update_all();

  // Animation.
  each([](Instance& i) {
    if (i.sprite_index < 0 || !gfx::sprite_exists(i.sprite_index)) return;
    int frames = gfx::sprite_info(i.sprite_index).frames;
    if (frames <= 1 || i.image_speed == 0) return;
    // Subtracting the frame count rather than resetting to 0 keeps the fraction. With 4 frames and
    // speed 0.25, 3.75 becomes 4, wraps to 0 and calls animation_end(), once every 16 steps. A
    // negative speed wraps at the other end.
    i.image_index += i.image_speed;
    if (i.image_index >= frames) {
      i.image_index -= frames;
      i.animation_end();
    } else if (i.image_index < 0) {
      i.image_index += frames;
      i.animation_end();
    }
  });

  remove_destroyed();
  frame_pending_ = false;
  if (drawing_enabled) {
    // A room change ends what this frame shows, so that frame is drawn now.
    if (draw_every_frame || restart_pending_ || pending_room_ >= 0) {
      do_draw();
    } else {
      // The draw is put off until pixels are read. The pointer is saved now because its pressed
      // and released flags are cleared at the end of this frame.
      frame_pending_ = true;
      drawn_pointer_ = pointer_;
    }
  }
  ++frame_count_;

  // A restart wins over a room change asked for in the same frame, which is dropped. The flag is
  // cleared before start(), so a restart requested while the first room is being set up is kept
  // for the next frame.
  if (restart_pending_) {
    restart_pending_ = false;
    pending_room_ = -1;
    start(first_room_);
    if (on_restart) on_restart(*this);
  } else if (pending_room_ >= 0) {
    int target = pending_room_;
    // Cleared before the change, so that a room_goto() made by a handler in the new room is kept
    // and takes effect at the end of the next frame.
    pending_room_ = -1;
    change_room_now(target);
  }
  if (pointer_.released) pointer_.released = false;
  pointer_.pressed = false;
  if (on_frame_end) on_frame_end(*this);
}

void Engine::draw_pending() {
  if (!frame_pending_) return;
  // Cleared before drawing, so a pixel read during do_draw() that calls back in here returns at
  // once instead of drawing again.
  frame_pending_ = false;
  // Drawn as the frame's own draw pass would have seen the game: its frame
  // number and its pointer.
  PointerState now = pointer_;
  pointer_ = drawn_pointer_;
  --frame_count_;
  do_draw();
  ++frame_count_;
  pointer_ = now;
}

void Engine::do_draw() {
  if (!gfx::ready()) return;
  gfx::begin_frame(view_);
  std::vector<Instance*> snap;
  for (auto& i : instances_)
    if (!i->destroyed_ && i->visible && layer_visible(i->layer)) snap.push_back(i.get());
  // Higher depths are drawn first and so end up behind. Equal depths keep creation order, with the
  // newer instance on top.
  std::stable_sort(snap.begin(), snap.end(),
                   [](Instance* a, Instance* b) { return a->depth > b->depth; });
  // Automatic particle systems are drawn among the instances by depth.
  std::vector<int> systems = particles::automatic_draw_order();
  size_t next_sys = 0;
  // The cursor only moves forward, so each system is drawn once, which relies on the list running
  // from high depth to low. Given systems at 100, 0 and -50, an instance at depth 0 first draws
  // those at 100 and 0; the last waits for a lower instance or the end of the loop.
  auto draw_systems_above = [&](int depth) {
    while (next_sys < systems.size() && particles::system_get_depth(systems[next_sys]) >= depth)
      particles::system_draw(systems[next_sys++]);
  };
  // Under a GUI drawing that hides the whole display nothing shows: only
  // it and what comes after it are drawn.
  size_t cover = snap.size();
  // Searches from the front-most instance back, so the last one that hides the view is chosen.
  // With 5 instances and a cover at index 3, only 3 and 4 run draw_gui(), and no draw() runs at
  // all that frame.
  for (size_t k = snap.size(); k-- > 0;)
    if (!snap[k]->destroyed_ && snap[k]->hides_view()) {
      cover = k;
      break;
    }
  const bool hidden = cover < snap.size();
  if (!hidden) {
    for (Instance* i : snap) {
      draw_systems_above(i->depth);
      // Checked again here and in the GUI pass because a drawing handler may destroy an instance
      // later in the snapshot.
      if (!i->destroyed_) i->draw();
    }
    while (next_sys < systems.size()) particles::system_draw(systems[next_sys++]);
  }
  gfx::begin_gui();
  for (size_t k = hidden ? cover : 0; k < snap.size(); ++k)
    if (!snap[k]->destroyed_) snap[k]->draw_gui();
  if (on_gui_overlay) on_gui_overlay(*this);
  gfx::end_frame();
}

}  // namespace ond
