// Scene effects driven headless: the steam and its hiss by the valves, the
// ambient emitters around room fades, the spark and blood emitters' timing
// and the pieces they make.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/ctr.h"
#include "core/travel.h"
#include "platform/particles.h"
#include "platform/sound.h"
#include "scenes/effects/effects.h"
#include "tests/harness.h"
#include "ui/settings.h"

using namespace ond;
using ondtest::Game;
using ondtest::rooms::go;

namespace {

namespace pt = particles;

// Nothing here looks at pixels.
ondtest::Boot fast() {
  ondtest::Boot b;
  b.draw = false;
  return b;
}

// Enters a room through the fade, as the game does.
void travel(Game& g, const std::string& room) {
  room_travel(g.e().room_number(room));
  // The ASSERT leaves only this helper when the room is not reached, so the calling test carries
  // on. On success it returns on the frame the room name changes, while the new room may still be
  // brightening. Tests that need the fade finished call settle() afterwards.
  ASSERT_TRUE(g.run_until([&] { return g.room() == room; }, 20));
}

// EXPECT records a missing object but does not stop the test, and null is still returned. Callers
// therefore follow with ASSERT_NE before they use the pointer.
template <class T>
T* the(Game& g) {
  T* t = g.e().find<T>();
  EXPECT_NE(t, nullptr);
  return t;
}

bool hissing() { return audio::is_playing(kSndSteam); }

// Gain of the first steam voice found. With no such voice it gives -1, which is far from any
// expected gain, so a missing hiss fails the comparison.
double hiss_gain() {
  for (const audio::VoiceInfo& v : audio::playing())
    if (v.sound == kSndSteam) return v.gain;
  return -1;
}

// Frames until a new flash appears (-1: none in `max`). A flash lives ten
// frames, so the one of the last burst may still be there.
int frames_to_burst(Game& g, int max) {
  // The highest flash id so far marks what is old, and only a larger id counts as a new burst. The
  // game is left on the frame of that burst, so calls made one after another measure the gaps
  // between bursts.
  int newest = 0;
  g.e().with<obj_effect_2>([&](obj_effect_2& f) { newest = std::max(newest, f.id); });
  for (int n = 1; n <= max; ++n) {
    g.frames(1);
    bool fresh = false;
    g.e().with<obj_effect_2>([&](obj_effect_2& f) { fresh = fresh || f.id > newest; });
    if (fresh) return n;
  }
  return -1;
}

}  // namespace

// ---------------------------------------------------------------- steam

TEST(EffectsSteam, JetAndHissRunOnlyUntilTheValvesAreSolved) {
  // condition11 is the flag that cuts the steam. The last case pairs puzzle state 2 with a clear
  // flag to show that the state alone does not stop the jet.
  struct Case {
    const char* what;
    int condition11, puzzle0;
    bool steam;
  } cases[] = {
      {"valves not yet solved", 0, 1, true},
      {"steam flag off", 1, 1, false},
      // A replayed level has its steam back until this run's valves are shut.
      {"solved in an earlier run", 0, 2, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Game g(fast());
    CTR().condition[0][11] = c.condition11;
    CTR().puzzle_state[0] = c.puzzle0;
    travel(g, "rm_ch1_15");
    g.settle();
    g.frames(30);
    auto* s = the<obj_fumex_smoke_ch1_16>(g);
    ASSERT_NE(s, nullptr);
    // Emitter, living particles and sound are checked separately, since each could outlast the
    // others.
    EXPECT_EQ(pt::emitter_exists(s->system, s->emitter), c.steam);
    EXPECT_EQ(pt::particle_count(s->system) > 0, c.steam);
    EXPECT_EQ(hissing(), c.steam);
    if (c.steam) EXPECT_NEAR(hiss_gain(), 0.5, 1e-9);
    // The neighbouring room's distant hiss follows the same flag.
    travel(g, "rm_ch1_14");
    g.settle();
    EXPECT_EQ(hissing(), c.steam);
    if (c.steam) EXPECT_NEAR(hiss_gain(), 0.08, 1e-9);
    travel(g, "rm_ch1_5");
    EXPECT_FALSE(hissing()) << "stopped at room end";
  }
}

TEST(EffectsSteam, SteamStopsWhenTheValvesAreSolvedWhileItRuns) {
  Game g(fast());
  go(g, "rm_ch1_15");
  g.frames(90);
  auto* s = the<obj_fumex_smoke_ch1_16>(g);
  ASSERT_NE(s, nullptr);
  // Puffs must be in the air before the flag is set, or the later count of zero would prove
  // nothing.
  ASSERT_GT(pt::particle_count(s->system), 40);
  CTR().condition[0][11] = 1;
  g.frames(1);
  EXPECT_FALSE(pt::emitter_exists(s->system, s->emitter));
  EXPECT_FALSE(hissing());
  // With the frame already run this makes 82 since the flag was set. The emitter goes on the first
  // of them, but the particles already made are left to run out.
  g.frames(81);
  EXPECT_EQ(pt::particle_count(s->system), 0) << "the last puffs finish their life";
}

TEST(EffectsSteam, JetBlowsDownToTheRightAndFades) {
  Game g(fast());
  go(g, "rm_ch1_15");
  g.frames(60);
  auto* s = the<obj_fumex_smoke_ch1_16>(g);
  ASSERT_NE(s, nullptr);
  auto parts = pt::particles_of(s->system);
  ASSERT_FALSE(parts.empty());
  for (const auto& p : parts) {
    // Angles run anticlockwise with 0 to the right and 270 straight down, so 320 to 360 means
    // right and slightly downwards.
    EXPECT_GE(p.direction, 320 - 1e-9);
    EXPECT_LE(p.direction, 360 + 1e-9);
    EXPECT_GE(p.x, s->x - 8);  // never behind the nozzle
    EXPECT_LE(p.alpha, 0.38 + 1e-9);
  }
}

TEST(EffectsSteam, SoundOffSilencesTheHissAndSoundOnBringsItBack) {
  Game g(fast());
  CTR().Show_PP = 3;
  go(g, "rm_ch1_15");
  g.frames(2);
  ASSERT_TRUE(hissing());
  // With a second loop running, the check below covers muting of every sound effect and not just
  // the steam. Music may go on.
  sfx_audio_playLoop(40, 1);  // another loop that plays meanwhile
  open_settings_panel();
  g.frames(21);
  obj_menu_settingsButton* sound = nullptr;
  g.e().with<obj_menu_settingsButton>([&](obj_menu_settingsButton& b) {
    // The button of type 1 is the one whose tap flips sfx_play, as the checks after both taps
    // show.
    if (b.type == 1) sound = &b;
  });
  ASSERT_NE(sound, nullptr);
  g.tap(sound->x, sound->y);
  g.frames(8);
  ASSERT_EQ(CTR().sfx_play, 0);
  for (const audio::VoiceInfo& v : audio::playing())
    EXPECT_TRUE(audio::is_music(v.sound)) << "still playing: " << audio::sound_name(v.sound);
  g.frames(30);
  EXPECT_FALSE(hissing()) << "the jet does not restart it while sounds are off";
  g.tap(sound->x, sound->y);
  g.frames(8);
  ASSERT_EQ(CTR().sfx_play, 1);
  EXPECT_TRUE(hissing());
  // The hiss has to return at its former gain of 0.5, not merely play again.
  EXPECT_NEAR(hiss_gain(), 0.5, 1e-9);
}

// ---------------------------------------------------------------- fades

TEST(EffectsAmbient, EmittersGoDuringARoomFadeAndComeBackAfter) {
  struct Case {
    const char* room;
    const char* object;
  } cases[] = {{"rm_ch1_15", "obj_fumex_smoke_ch1_16"}, {"rm_ch1_16", "obj_fumex_abs_smoke"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.room);
    Game g(fast());
    travel(g, c.room);
    // The cast is unchecked, so each object named in the table has to derive from AmbientEmitter.
    auto* a = static_cast<AmbientEmitter*>(g.find(c.object));
    ASSERT_NE(a, nullptr);
    // travel() returns as soon as the room has changed, so this frame still lies within the
    // brightening half of the fade.
    g.frames(1);
    EXPECT_FALSE(pt::emitter_exists(a->system, a->emitter)) << "none while the fade brightens";
    g.settle();
    g.frames(1);
    EXPECT_TRUE(pt::emitter_exists(a->system, a->emitter)) << "made anew after the fade";
    g.frames(60);
    int living = pt::particle_count(a->system);
    EXPECT_GT(living, 30);
    // Leaving: the emitter goes at once, its particles live on meanwhile.
    room_travel(g.e().room_number("rm_ch1_5"));
    // Two frames into the fade the old room is still current, so the object and its particle
    // system can still be read through the pointer.
    g.frames(2);
    EXPECT_FALSE(pt::emitter_exists(a->system, a->emitter));
    EXPECT_GT(pt::particle_count(a->system), 0);
  }
}

TEST(EffectsAmbient, HazeRisesFaintlyOverTheWholeRoom) {
  Game g(fast());
  go(g, "rm_ch1_16");
  g.frames(75);
  auto* h = the<obj_fumex_abs_smoke>(g);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->depth, -5);
  auto parts = pt::particles_of(h->system);
  ASSERT_GT(parts.size(), 60u);
  // The extremes start the wrong way round so that the first particle replaces both.
  double left = 1e9, right = -1e9;
  for (const auto& p : parts) {
    EXPECT_GE(p.direction, 52 - 1e-9);
    EXPECT_LE(p.direction, 132 + 1e-9);
    EXPECT_LE(p.alpha, 0.03 + 1e-9);
    left = std::min(left, p.x);
    right = std::max(right, p.x);
  }
  EXPECT_LT(left, 400);
  EXPECT_GT(right, 1200);
}

// ---------------------------------------------------------------- sparks

TEST(EffectsSparks, LevelZeroWiresSparkOnlyWhileTheDoorIsOpenAndWiresApart) {
  Game g(fast());
  go(g, "rm_ch1_10");
  ASSERT_NE(the<obj_electrofake_create>(g), nullptr);
  // The search covers 300 frames, twice the 150 that the first burst takes once the door is open.
  EXPECT_EQ(frames_to_burst(g, 300), -1) << "the door is still shut";
  CTR().condition[0][5] = 1;
  EXPECT_EQ(frames_to_burst(g, 300), 150);
  EXPECT_TRUE(audio::is_playing(kSndSpark));
  EXPECT_EQ(g.e().count<obj_effect_electro>(), 5);
  // Counted from the burst just seen. Its flash may still be alive, but its id is no longer new.
  int next = frames_to_burst(g, 300);
  EXPECT_GE(next, 150);
  EXPECT_LE(next, 250);
  CTR().condition[0][6] = 1;  // wires joined
  // 600 frames is more than twice the longest gap of 250, so an ordinary pause cannot explain the
  // silence.
  EXPECT_EQ(frames_to_burst(g, 600), -1);
}

TEST(EffectsSparks, LiftCableSparksInGroupsAndAtOnceWhenTouched) {
  Game g(fast());
  go(g, "rm_ch3_2");
  auto* e = the<obj_electrofake_create2>(g);
  ASSERT_NE(e, nullptr);
  // The first group: four bursts 10 frames apart, 250 frames in.
  EXPECT_EQ(frames_to_burst(g, 400), 250);
  // The first burst was found above, so three more complete the group of four.
  for (int k = 0; k < 3; ++k) EXPECT_EQ(frames_to_burst(g, 20), 10);
  int pause = frames_to_burst(g, 400);
  EXPECT_GE(pause, 200);
  EXPECT_LE(pause, 350);
  // The live wire touched with the rebar.
  g.frames(5);
  // The last burst found opened a new group, whose next one is due 10 frames later. Five have
  // passed, so a burst on the very next frame can only come from setting the timer.
  e->timer = 35;
  EXPECT_EQ(frames_to_burst(g, 2), 1);
}

TEST(EffectsSparks, PiecesFlyUpFallBackAndVanishInTwentyFrames) {
  Game g(fast());
  go(g, "rm_ch1_5");
  struct Case {
    const char* kind;
    double drift;
  } cases[] = {{"obj_effect_electro", 3}, {"obj_effect_1", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto* p = static_cast<SparkPiece*>(g.e().instance_create(500, 500, -50, c.kind));
    ASSERT_NE(p, nullptr);
    // Both values are random per piece, so they are saved before the first step and the expected
    // path is worked out from them.
    double v0 = p->vspd, rate = p->xrate;
    EXPECT_GE(v0, -15);
    EXPECT_LT(v0, -10);
    g.frames(1);
    EXPECT_NEAR(p->y, 500 + v0, 1e-9) << "up by 10 to 15 px";
    EXPECT_NEAR(p->x, 500 + c.drift + rate, 1e-9);
    g.frames(9);
    // Pulled down by 2 px per frame per frame from the second frame on.
    EXPECT_NEAR(p->vspd, v0 + 20, 1e-9);
    // Frame k moves the piece by v0 + 2(k - 1), which sums to 10 * v0 + 90 over ten frames. With
    // v0 = -12 that is 500 - 120 + 90 = 470.
    EXPECT_NEAR(p->y, 500 + 10 * v0 + 90, 1e-9);
    // The id is kept because the pointer must not be used once the piece is destroyed. The lookup
    // finds it after 19 frames and gives null after 20.
    int id = p->id;
    g.frames(9);
    EXPECT_NE(g.e().instance_by_id(id), nullptr);
    g.frames(1);
    EXPECT_EQ(g.e().instance_by_id(id), nullptr);
  }
}

TEST(EffectsSparks, FlashRisesAndFallsByItsBleed) {
  struct Case {
    double blend;
    double peak;
  } cases[] = {{0.4, 0.4}, {0.85, 0.85}, {0.2, 0.2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.blend);
    Game g(fast());
    go(g, "rm_ch1_5");
    auto* f = static_cast<obj_effect_2*>(
        g.e().instance_create(0, 0, -50, "obj_effect_2", {{"blend", c.blend}, {"bleed", 0.2}}));
    int id = f->id;
    double peak = 0;
    int lived = 0;
    // The lookup by id comes first, so the flash is read only while it exists. The limit of 40
    // ends the loop if it never vanishes.
    while (g.e().instance_by_id(id) && lived < 40) {
      peak = std::max(peak, f->alpha * f->blend);
      g.frames(1);
      ++lived;
    }
    // The visible strength is alpha times blend, so the peak equals blend when alpha reaches 1. At
    // a bleed of 0.2 per frame that takes 1 / 0.2 = 5 frames.
    EXPECT_NEAR(peak, c.peak, 1e-9);
    EXPECT_EQ(lived, 10) << "five frames up, five down";
  }
}

// ---------------------------------------------------------------- blood

TEST(EffectsBlood, WoundSpurtsOnlyWhileTheRebarIsOut) {
  Game g(fast());
  go(g, "rm_ch3_1");
  ASSERT_NE(the<obj_bloodfake_create>(g), nullptr);
  auto drops = [&] { return g.e().count<obj_effect_blood>(); };
  g.frames(200);
  // 200 frames is four times the delay before the first spurt, so a timer that ignored the rebar
  // would have shown drops by now.
  EXPECT_EQ(drops(), 0) << "the rebar is still in";
  CTR().condition[2][2] = 2;
  g.frames(49);
  EXPECT_EQ(drops(), 0);
  g.frames(1);
  EXPECT_EQ(drops(), 7) << "first spurt 50 frames after the rebar is out";
  g.frames(10);
  // Two spurts of seven. The first seven are still there, as a drop lives at least 35 frames.
  EXPECT_EQ(drops(), 14) << "the group goes on 10 frames later";
  CTR().condition[2][2] = 3;  // burned
  g.frames(61);
  EXPECT_EQ(drops(), 0) << "every drop is gone within 60 frames and no new ones come";
}

TEST(EffectsBlood, DropsFallAndFadeAway) {
  Game g(fast());
  go(g, "rm_ch1_5");
  blood_burst(700, 400);
  // Ids are collected instead of pointers because the drops destroy themselves while the test
  // runs.
  std::vector<int> ids;
  g.e().with<obj_effect_blood>([&](obj_effect_blood& b) { ids.push_back(b.id); });
  ASSERT_EQ(ids.size(), 7u);
  g.frames(35);  // every drop lives at least this long
  for (int id : ids) {
    auto* b = static_cast<obj_effect_blood*>(g.e().instance_by_id(id));
    ASSERT_NE(b, nullptr);
    EXPECT_GT(b->y, 400) << "falls below where it spurted";
    EXPECT_GT(b->vspd, 0);
    EXPECT_LT(b->image_alpha, 1);
  }
  // 35 + 25 = 60 frames, the longest life of a drop.
  g.frames(25);
  EXPECT_EQ(g.e().count<obj_effect_blood>(), 0) << "gone within 60 frames";
}
