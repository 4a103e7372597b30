#pragma once
// The in-game HUD: the inventory button with its four quick cells, the eye
// meter, the settings cog, the switcher that slides the controls away and the
// hider that shows the exit arrows while held.
//
// unit_UI is the kind of every control that counts as HUD area: while the
// pointer is over one, ctr.mouseOnUI is 1 and the scene ignores taps.
#include <array>

#include "platform/engine.h"

namespace ond {

class unit_UI : public Instance {
 public:
  // Brings ctr.mouseOnUI up to date before this frame's pointer events, so a
  // press on the HUD never reaches the scene under it, even in its first frame.
  void begin_step() override;
};

// Whether the pointer (room coordinates) lies on any HUD control.
bool pointer_on_hud();

class obj_UI_fastcell;

// The inventory button; it owns the HUD and makes the other parts.
class obj_UI_inv : public unit_UI {
 public:
  obj_UI_inv();
  void create() override;
  void step() override;
  void end_step() override;
  void draw() override;

  // Hides everything but the cog; an open inventory window is closed.
  void Hide();
  // Shows the controls again (and an open inventory window).
  void Show();

  // Where the button stands this frame.
  double pos_x() const;
  double pos_y() const;

  double xx = 0;      // slide offset: 0 shown, towards 350 slid away
  int switch_xx = 0;  // 0 shown, 1 slid away
  int press = 0;
  double scale = 1;
  int press2 = 0;     // pulse when a picked-up item arrives
  double scale2 = 1;
  double fastCell_angle = 165;
  std::array<int, 4> cc{-1, -1, -1, -1};  // ids of the quick cells
  int creator = 0;    // 1: bare HUD, only the button and its quick cells
  int full = 0;       // 1 once the other parts were made

};

// Quick cell `type` (0..3): shows and selects ctr's link `type`.
class obj_UI_fastcell : public unit_UI {
 public:
  obj_UI_fastcell();
  void step() override;
  void draw() override;

  int type = 0;
  int father = -1;  // id of the button
  int press = 0;
  double scale = 1;

};

// The eye meter: charges slowly; full, it starts hint mode.
class obj_UI_eye : public unit_UI {
 public:
  obj_UI_eye();
  void step() override;
  void draw() override;

  int press = 0;
  double scale = 1;
  double an1 = 0, an2 = 0, ti2 = 0;

  void cleanup() override;
  // The ring grown or shrunk by a cell has only that cell's box made again (tests
  // turn it off to compare with the ring made again whole).
  bool ring_by_parts = true;

 private:
  void use();
  void draw_ring(int n, bool hint, double s);
  // The charge ring at rest, drawn once while the charge stays the same.
  int ring_layer = -1;
  int ring_n = -1;
  double ring_left = 0, ring_top = 0;  // where it was made
  bool ring_hint = false;              // in the hint's colour
};

// The settings cog.
class obj_inGameSettings : public unit_UI {
 public:
  obj_inGameSettings();
  void step() override;
  void draw() override;

  int press = 0;
  double scale = 0.8;

};

// Slides the other controls out of view and back.
class obj_ui_switcher : public unit_UI {
 public:
  obj_ui_switcher();
  void step() override;
  void draw() override;

  int press = 0;
  int switcher = 0;
  double scale = 1;
  double angle = 0;
  std::array<double, 1> alpha{};

};

// Held, it shows the exit arrows (they read `press`).
class obj_ui_hider : public unit_UI {
 public:
  obj_ui_hider();
  void step() override;
  void draw() override;

  int press = 0;
  double scale = 1;
  std::array<double, 1> alpha{};
};

// The HUD of a play room: the button, which makes its quick cells, the cog,
// the switcher, the hider and, once the eye is earned, the eye. Nothing when
// a button exists already or in a room without a HUD.
void hud_create();
// The tutorial's bare HUD: only the button and its quick cells.
void hud_create_bare();
// The rooms that never show a HUD: the menus, the story page, the end screen.
bool hud_room_forbidden();

}  // namespace ond
