#pragma once
// The rooms-and-objects runtime: instances with event handlers, a registry of
// object kinds, rooms in a fixed order and the per-frame event cycle.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ond {

class Instance;
class Engine;

// ---------------------------------------------------------------- kinds
struct Kind {
  std::string name;
  std::string parent_name;
  const Kind* parent = nullptr;
  std::function<std::unique_ptr<Instance>()> make;
  int index = 0;
  // True when this kind is `other` or descends from it.
  bool is(const Kind* other) const;
};

class Registry {
 public:
  static Registry& get();
  const Kind* add(const std::string& name, const std::string& parent,
                  std::function<std::unique_ptr<Instance>()> make);
  const Kind* find(const std::string& name) const;
  // Links parents by name; called once before the first room.
  void resolve();
  const std::vector<std::unique_ptr<Kind>>& kinds() const { return kinds_; }

 private:
  std::vector<std::unique_ptr<Kind>> kinds_;
  std::map<std::string, Kind*> by_name_;
  bool resolved_ = false;
};

template <class T>
struct KindOf {
  static const Kind*& slot() {
    static const Kind* k = nullptr;
    return k;
  }
};

// Registers class T as object kind `name` with parent kind `parent` ("" for
// none). Use at namespace scope in the object's .cpp file.
#define OND_OBJECT(T, parent)                                                  \
  static const ::ond::Kind* ond_kind_registration_##T = [] {                   \
    const ::ond::Kind* k = ::ond::Registry::get().add(                         \
        #T, parent, [] { return std::unique_ptr<::ond::Instance>(new T()); }); \
    ::ond::KindOf<T>::slot() = k;                                              \
    return k;                                                                  \
  }()

// ---------------------------------------------------------------- fields
// Named access to an instance's variables, for room data, dumps and tests.
struct FieldRef {
  std::function<nlohmann::json()> get;
  std::function<void(const nlohmann::json&)> set;
};

// ---------------------------------------------------------------- instances
class Instance {
 public:
  Instance();
  virtual ~Instance() = default;
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;

  // Engine fields.
  const Kind* kind = nullptr;
  int id = 0;
  double x = 0, y = 0, xstart = 0, ystart = 0, xprevious = 0, yprevious = 0;
  int depth = 0;
  bool visible = true;
  bool persistent = false;
  int sprite_index = -1;
  int mask_index = -1;  // -1: the sprite's own box
  double image_index = 0, image_speed = 1;
  double image_xscale = 1, image_yscale = 1, image_angle = 0, image_alpha = 1;
  uint32_t image_blend = 0xFFFFFF;
  std::array<int, 12> alarm;
  std::string layer;  // name of the room layer it stands on ("" = none)

  bool alive() const { return !destroyed_; }
  const std::string& object_name() const;
  bool is(const std::string& kind_name) const;
  template <class T>
  bool is() const { return kind && KindOf<T>::slot() && kind->is(KindOf<T>::slot()); }

  // Event handlers. Overrides call Base::handler() to run the parent's first.
  virtual void create() {}
  virtual void destroy() {}
  virtual void cleanup() {}
  virtual void room_start() {}
  virtual void room_end() {}
  virtual void begin_step() {}
  virtual void step() {}
  virtual void end_step() {}
  virtual void draw();  // default: draw the sprite
  virtual void draw_gui() {}
  // Whether what draw_gui draws this frame hides the whole display, so that
  // nothing drawn before it need be drawn (a fade at full black).
  virtual bool hides_view() const { return false; }
  virtual void animation_end() {}
  // Pointer events on this instance's box.
  virtual void mouse_pressed() {}
  virtual void mouse_released() {}
  virtual void mouse_held() {}
  // Pointer events anywhere.
  virtual void global_pressed() {}
  virtual void global_released() {}
  virtual void global_held() {}
  virtual void on_alarm(int n) {}
  virtual void user_event(int n) {}
  // Asynchronous results, delivered between frames. The map holds the keys
  // "id", "status", "http_status", "result", "url" for HTTP, and the package's
  // own keys ("type", "event", ...) for package events.
  virtual void async_http(const nlohmann::json& map) {}
  virtual void async_package(const nlohmann::json& map) {}

  // Bounding box in room coordinates (from the mask or sprite, scaled).
  struct Box { double left, top, right, bottom; };
  Box bbox() const;
  bool point_inside(double px, double py) const;
  void draw_self();

  // Field access by name.
  void expose(const std::string& name, FieldRef ref);
  template <class T>
  void expose(const std::string& name, T* ptr) {
    expose(name, FieldRef{[ptr] { return nlohmann::json(*ptr); },
                          [ptr](const nlohmann::json& j) { *ptr = j.get<T>(); }});
  }
  const std::map<std::string, FieldRef>& fields() const { return fields_; }
  bool set_field(const std::string& name, const nlohmann::json& value);
  nlohmann::json get_field(const std::string& name) const;

 private:
  friend class Engine;
  bool destroyed_ = false;
  bool created_ = false;
  std::map<std::string, FieldRef> fields_;
};

// ---------------------------------------------------------------- rooms
struct LayerDef {
  std::string name;
  int depth = 0;
  bool visible = true;
};

struct ViewDef {
  bool enabled = true;
  double x = 0, y = 0, w = 1600, h = 900;  // the part of the room shown
  double port_w = 1600, port_h = 900;
};

struct PlacedInstance {
  std::string object;
  double x = 0, y = 0;
  std::string layer;
  nlohmann::json fields;  // set before the create event
  double xscale = 1, yscale = 1, angle = 0;
};

struct RoomDef {
  int number = -1;
  std::string name;
  int width = 1600, height = 900;
  std::vector<LayerDef> layers;
  ViewDef view;
  std::vector<PlacedInstance> instances;
  std::string creation;  // name of a registered creation function
  nlohmann::json extra;  // room-specific data for its creation code
};

using RoomCreation = std::function<void(Engine&)>;
// Registers C++ set-up code that runs after the room's instances are made.
void register_room_creation(const std::string& name, RoomCreation fn);
// Game code that knows more of what a room will show than the room's past
// visits (the picture its story flags choose) hears of each room ahead.
using RoomAheadHook = void (*)(Engine&, const std::string& room);
std::vector<RoomAheadHook>& room_ahead_hooks();

#define OND_ROOM_CREATION(fname)                                              \
  static void fname(::ond::Engine&);                                          \
  static const bool ond_room_creation_##fname =                               \
      (::ond::register_room_creation(#fname, fname), true);                   \
  static void fname(::ond::Engine& engine)

// ---------------------------------------------------------------- input
struct PointerState {
  double gui_x = 0, gui_y = 0;  // design-screen coordinates
  bool down = false, pressed = false, released = false;
};

// ---------------------------------------------------------------- engine
class Engine {
 public:
  Engine();
  ~Engine();

  static Engine& current();
  static Engine* current_or_null();

  // Rooms
  bool load_room_table(const std::string& dir);  // order.json + one file each
  void add_room(RoomDef def);                      // tests build rooms in code
  const RoomDef* room_def(int number) const;
  const RoomDef* room_def(const std::string& name) const;
  int room_number(const std::string& name) const;  // -1 if unknown
  int room() const { return room_; }
  const std::string& room_name() const;
  // Every room, in the order the table lists them.
  const std::vector<std::string>& room_names() const { return room_order_; }
  const RoomDef* current_room() const { return room_def(room_); }
  int room_width() const;
  int room_height() const;
  bool room_exists(int number) const { return room_def(number) != nullptr; }
  // Takes effect at the end of this frame.
  void room_goto(int number);
  void room_goto(const std::string& name);
  // Starts the game in its first room (or `number`). Destroys everything.
  void start(int first_room);
  // Restarts the game: every instance ends, the first room starts anew.
  void game_restart();
  int first_room() const { return first_room_; }
  bool restart_pending() const { return restart_pending_; }

  // Layers of the current room.
  LayerDef* layer(const std::string& name);
  bool layer_visible(const std::string& name) const;
  void layer_set_visible(const std::string& name, bool v);
  int layer_depth(const std::string& name) const;
  ViewDef& view() { return view_; }

  // Instances
  Instance* instance_create(double x, double y, int depth, const std::string& kind,
                            const nlohmann::json& fields = nullptr);
  Instance* instance_create_layer(double x, double y, const std::string& layer,
                                  const std::string& kind,
                                  const nlohmann::json& fields = nullptr);
  template <class T>
  T* create(double x, double y, int depth, const nlohmann::json& fields = nullptr) {
    return static_cast<T*>(instance_create(x, y, depth, KindOf<T>::slot()->name, fields));
  }
  void instance_destroy(Instance* inst, bool run_event = true);
  // Live instances of a kind (children included); "" = all.
  std::vector<Instance*> instances_of(const std::string& kind) const;
  std::vector<Instance*> instances_of(const Kind* kind) const;
  Instance* instance_find(const std::string& kind, int n = 0) const;
  // The n-th live instance of a kind, found without listing them all (asked
  // for many times a frame, as for the controller).
  Instance* instance_find(const Kind* kind, int n = 0) const;
  Instance* instance_by_id(int id) const;
  int instance_number(const std::string& kind) const;
  bool instance_exists(const std::string& kind) const { return instance_find(kind) != nullptr; }
  template <class T>
  T* find(int n = 0) const {
    return static_cast<T*>(instance_find(KindOf<T>::slot(), n));
  }
  template <class T>
  bool exists() const { return find<T>() != nullptr; }
  template <class T>
  int count() const { return static_cast<int>(instances_of(KindOf<T>::slot()).size()); }
  template <class T, class F>
  void with(F&& fn) const {
    for (Instance* i : instances_of(KindOf<T>::slot()))
      if (i->alive()) fn(*static_cast<T*>(i));
  }
  const std::vector<std::unique_ptr<Instance>>& all() const { return instances_; }

  // Frame
  void frame();  // one fixed step: events, draw, room change
  long frame_count() const { return frame_count_; }
  double current_time_ms() const;  // advances by the fixed step
  double delta_ms() const { return 1000.0 / fps_; }
  int fps() const { return fps_; }
  void set_fps(int f) { fps_ = f > 0 ? f : 60; }

  // Input, fed by the platform loop or by scripts/tests.
  void pointer_move(double gui_x, double gui_y);
  void pointer_down(double gui_x, double gui_y);
  void pointer_up(double gui_x, double gui_y);
  const PointerState& pointer() const { return pointer_; }
  double mouse_x() const;  // room coordinates through the view
  double mouse_y() const;
  double gui_mouse_x() const { return pointer_.gui_x; }
  double gui_mouse_y() const { return pointer_.gui_y; }
  bool mouse_pressed() const { return pointer_.pressed; }
  bool mouse_released() const { return pointer_.released; }
  bool mouse_down() const { return pointer_.down; }
  // The right button: only its press, held for the one frame it comes in.
  void pointer_right_down() { pending_right_press_ = true; }
  bool mouse_right_pressed() const { return right_pressed_; }
  // Design screen (render target) size.
  int display_width() const { return display_w_; }
  int display_height() const { return display_h_; }
  void set_display_size(int w, int h) { display_w_ = w; display_h_ = h; }

  // Asynchronous events, queued by services and delivered between frames.
  void post_async_http(const nlohmann::json& map);
  void post_async_package(const nlohmann::json& map);
  void deliver_async();
  void set_async_source(std::function<void(Engine&)> poll) { async_source_ = std::move(poll); }

  // A fade has begun that leads to this room: its pictures are decoded ahead.
  void room_ahead(int number);

  // Called after every frame (the headless script runner hooks here).
  std::function<void(Engine&)> on_frame_end;
  // Called after a restart's first room is set up (the game rebuilds state).
  std::function<void(Engine&)> on_restart;
  // Drawn over everything after the GUI pass (the house advert).
  std::function<void(Engine&)> on_gui_overlay;
  bool drawing_enabled = true;
  // False: a frame is drawn only when its pixels are read (draw_pending), or
  // when a room change follows it. The picture is the same either way.
  bool draw_every_frame = true;
  // Draws the last frame if it was left undrawn; the pixel readers call it.
  void draw_pending();
  bool frame_pending() const { return frame_pending_; }

 private:
  Instance* spawn(const std::string& kind, double x, double y, int depth,
                  const std::string& layer);
  void change_room_now(int number);
  void create_room_instances(const RoomDef& def);
  void run_create(Instance* inst, const nlohmann::json& fields);
  void remove_destroyed();
  void do_draw();
  template <class F>
  void each(F&& fn);  // over a snapshot, skipping those destroyed meanwhile

  std::vector<std::unique_ptr<Instance>> instances_;
  std::vector<std::unique_ptr<Instance>> graveyard_;
  std::map<int, RoomDef> rooms_;
  std::vector<std::string> room_order_;
  std::map<std::string, int> room_by_name_;
  std::vector<LayerDef> layers_;
  ViewDef view_;
  int room_ = -1;
  int pending_room_ = -1;
  int first_room_ = 0;
  bool restart_pending_ = false;
  int next_id_ = 100000;
  long frame_count_ = 0;
  int fps_ = 60;
  int display_w_ = 1600, display_h_ = 900;
  PointerState pointer_;
  bool pending_press_ = false, pending_release_ = false;
  bool pending_right_press_ = false, right_pressed_ = false;
  std::vector<nlohmann::json> async_http_, async_package_;
  std::function<void(Engine&)> async_source_;
  bool frame_pending_ = false;
  PointerState drawn_pointer_;  // the pointer as the skipped draw saw it
};

// Shorthands for game code.
inline Engine& engine() { return Engine::current(); }

}  // namespace ond
