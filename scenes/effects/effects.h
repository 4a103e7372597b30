#pragma once
// Scene effects: spark pieces, the white flash and blood drops (each removes
// itself), the emitters placed in rooms that make them, and the particle
// owners of the steam jet and the haze.
#include "platform/engine.h"

namespace ond {

// ---------------------------------------------------------------- pieces

// A spark piece: flies up, falls back under a pull of 2 px per frame per
// frame and fades out in 20 frames.
class SparkPiece : public Instance {
 public:
  SparkPiece();
  void create() override;
  void step() override;
  void draw() override;

  double vspd = 0;
  double xrate = 0;

 protected:
  double drift_ = 0;  // extra px per frame to the right
};

// The spark piece of the wire emitters: drifts 3 px per frame to the right.
class obj_effect_electro : public SparkPiece {
 public:
  obj_effect_electro() { drift_ = 3; }
};

// The spark piece of the electrical panel.
class obj_effect_1 : public SparkPiece {};

// The white flash over the whole room. `blend` scales its peak opacity,
// `bleed` is its rise and fall per frame; `glow` 1 adds a hot glow at its
// own position (the wire emitters use it).
class obj_effect_2 : public Instance {
 public:
  obj_effect_2();
  void step() override;
  void draw() override;

  double alpha = 0;
  int action = 0;
  double blend = 0.4;
  double bleed = 0.2;
  int glow = 0;
};

// A blood drop: spurts out, falls with gravity and fades; gone within
// 60 frames.
class obj_effect_blood : public Instance {
 public:
  obj_effect_blood();
  void create() override;
  void step() override;
  void draw() override;

  double hspd = 0, vspd = 0;
  double grav = 0.45;
  int life = 60;
  int age = 0;
};

// ---------------------------------------------------------------- emitters

// One burst of sparks at (x, y): a faint flash, the zap and five pieces.
void spark_burst(double x, double y);
// One burst of blood at (x, y): seven drops.
void blood_burst(double x, double y);

// The loose wires of level 0 behind the code-pad door: sparks while the door
// is open and the wires are not yet joined.
class obj_electrofake_create : public Instance {
 public:
  obj_electrofake_create();
  void step() override;
  void draw() override {}
  double timer = 10;
};

// The live wires of the lift cable in level 2: groups of bursts 10 frames
// apart, then a pause. Setting `timer` to 35 sparks in the next frame.
class obj_electrofake_create2 : public Instance {
 public:
  obj_electrofake_create2();
  void step() override;
  void draw() override {}
  double timer = 10;
  int pattern = 3;
};

// The wound in level 2: spurts in groups while the rebar is out.
class obj_bloodfake_create : public Instance {
 public:
  obj_bloodfake_create();
  void step() override;
  void draw() override {}
  double timer = 5;
  int pattern = 3;
};

// ---------------------------------------------------------------- ambient

// Owns one particle system with one type and one emitter. The system is
// stepped and drawn by its owner, and freed with it.
class AmbientEmitter : public Instance {
 public:
  AmbientEmitter();
  void step() override;
  void draw() override;
  void room_end() override;
  void cleanup() override;

  int system = -1;
  int ptype = -1;
  int emitter = -1;
  int emitters_made = 0;

 protected:
  // Whether the effect runs at all now.
  virtual bool wanted() const { return true; }
  // Sets up `ptype` and `emitter`; `first` for the one made at creation.
  virtual void make(bool first) = 0;
  void ensure_system();
  void remove_emitter();
  void start_emitter(bool first);
};

// The steam jet of level 0 with its hiss; gone once the valves are solved.
class obj_fumex_smoke_ch1_16 : public AmbientEmitter {
 public:
  void create() override;
  void step() override;
  void room_end() override;
  void cleanup() override;

 protected:
  bool wanted() const override;
  void make(bool first) override;
};

// The distant hiss in the room next to the steam.
class obj_sound_smoke : public Instance {
 public:
  obj_sound_smoke();
  void create() override;
  void step() override;
  void draw() override {}
  void room_end() override;
  void cleanup() override;
};

// A faint haze drifting up over the whole room.
class obj_fumex_abs_smoke : public AmbientEmitter {
 public:
  void create() override;
  void draw() override;

 protected:
  void make(bool first) override;
};

// The steam of level 0 is off: the valves are solved.
bool level0_steam_off();

// Sound numbers of the effects.
constexpr int kSndSpark = 66;
constexpr int kSndSteam = 75;

}  // namespace ond
