/*
 * Keeps a table of numbered sounds and a list of the voices now playing, both in one static State
 * reached through S(). load_sound_table() fills the table without decoding; play() decodes a sound
 * on first use, adds a voice and, with a mixer open outside headless runs, starts it there too.
 * tick() moves the game clock on, ends the voices whose time is up and then frees idle decoded
 * effects above the budget. Effects are timed by that clock, though a mixer channel that has
 * fallen silent ends its voice as well.
 */
#include "platform/sound.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "platform/log.h"

namespace ond::audio {
namespace {

// One row of the table. It owns chunk or mus, whichever the music flag calls for. A failed load
// leaves both null with tried set.
struct Sound {
  std::string name;
  std::string file;
  bool music = false;
  double length_ms = 0;
  Mix_Chunk* chunk = nullptr;
  Mix_Music* mus = nullptr;
  bool tried = false;
  // The last value given to set_gain(), which get_gain() falls back on while no voice of the sound
  // is listed; play() takes its own gain instead.
  double gain = 1;
  double used_ms = 0;  // the game clock at its last play
};

// Decoded sounds kept at most; more are freed, longest unplayed first, and
// decoded again when next played.
constexpr size_t kSoundBudget = 4u << 20;

// One playback under way. Ids count up from 1 until shutdown() resets the counter, so an id kept
// after its voice has ended matches nothing.
struct Voice {
  int id;
  int sound;
  bool loop;
  double started_ms;
  double gain;
  double pitch;
  int channel = -1;  // mixer channel, -1 for music or headless
};

struct State {
  bool headless = true;
  bool mixer = false;
  // Set when init() itself started SDL's audio, so that shutdown() does not quit a subsystem that
  // was already running.
  bool started_sdl = false;
  std::string assets;
  std::map<int, Sound> sounds;
  std::map<std::string, int> by_name;
  std::vector<Voice> voices;
  int next_voice = 1;
  double now_ms = 0;
  size_t chunk_bytes = 0;
  size_t budget = kSoundBudget;
};

State& S() {
  static State s;
  return s;
}

// Length of a WAV from its header; music is treated as unending when looped.
double wav_length_ms(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return 0;
  char hdr[44];
  if (!f.read(hdr, 44)) return 0;
  auto u32 = [&](int o) {
    return uint32_t(uint8_t(hdr[o])) | uint32_t(uint8_t(hdr[o + 1])) << 8 |
           uint32_t(uint8_t(hdr[o + 2])) << 16 | uint32_t(uint8_t(hdr[o + 3])) << 24;
  };
  // The byte rate sits at offset 28 and the header takes 44 bytes: a file of 88244 bytes at 176400
  // bytes a second lasts 88200 * 1000 / 176400 = 500 ms. A rate of 0 gives 0 instead of a division
  // by zero.
  uint32_t byte_rate = u32(28);
  f.seekg(0, std::ios::end);
  double data = double(f.tellg()) - 44;
  return byte_rate ? data * 1000.0 / byte_rate : 0;
}

// A file that is there but does not load says why, so it is not taken for
// one left out of the build.
std::string why_not_loaded(const char* what, const std::string& path) {
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) return std::string(what) + " missing: " + path;
  return std::string(what) + " not loaded: " + path + ": " + Mix_GetError();
}

void load(Sound& s) {
  if (s.tried) return;
  // Set before anything can fail, so a missing file is not opened again at each play. A sound
  // first played with no mixer open is marked too, which is why init() has to come before play().
  s.tried = true;
  std::string path = S().assets + "/" + s.file;
  // Read even without a mixer, because voice_done() times effects by it in silent runs.
  if (!s.music) s.length_ms = wav_length_ms(path);
  if (!S().mixer) return;
  if (s.music) {
    s.mus = Mix_LoadMUS(path.c_str());
    if (!s.mus) log_once("mus:" + s.name, why_not_loaded("music", path));
  } else {
    s.chunk = Mix_LoadWAV(path.c_str());
    if (!s.chunk) log_once("snd:" + s.name, why_not_loaded("sound", path));
    else {
      // The mixer leaves the sound in the buffer its conversion needed, twice
      // what the samples take: the rest goes back.
      if (s.chunk->allocated && s.chunk->alen > 0)
        if (void* tight = SDL_realloc(s.chunk->abuf, s.chunk->alen)) s.chunk->abuf = static_cast<Uint8*>(tight);
      // keep_sound_budget() subtracts the same alen when it frees the chunk, so the two must stay
      // in step. Music is not counted.
      S().chunk_bytes += s.chunk->alen;
    }
  }
}

// A loop does not end by itself. An effect ends once the clock has run its length divided by its
// pitch: 500 ms at pitch 2 is over after 250 ms. A length of 0, as from an unreadable file, ends
// the voice at the next prune().
bool voice_done(const Voice& v) {
  State& s = S();
  if (v.loop) return false;
  auto it = s.sounds.find(v.sound);
  if (it == s.sounds.end()) return true;
  if (it->second.music) {
    if (s.mixer && !s.headless) return !Mix_PlayingMusic();
    return false;  // a music track played once runs until stopped in headless runs
  }
  // The floor of 0.01 keeps a pitch of zero or less from dividing by zero or giving a negative
  // length.
  double len = it->second.length_ms / std::max(0.01, v.pitch);
  return s.now_ms - v.started_ms >= len;
}

void prune() {
  auto& vs = S().voices;
  vs.erase(std::remove_if(vs.begin(), vs.end(), voice_done), vs.end());
}

// Freeing a chunk cuts off the channel playing it, so both the voices and the mixer must be done
// with it. A stopped channel may still name its last chunk, hence the test of Mix_Playing() as
// well.
bool chunk_in_use(int snd, const Sound& sound) {
  State& s = S();
  for (const Voice& v : s.voices)
    if (v.sound == snd) return true;
  // The game's clock may end a voice a moment before the mixer does.
  if (s.mixer && !s.headless)
    for (int ch = 0; ch < Mix_AllocateChannels(-1); ++ch)
      if (Mix_Playing(ch) && Mix_GetChunk(ch) == sound.chunk) return true;
  return false;
}

// Frees decoded sounds above the budget, the longest unplayed first; a sound
// playing now is kept.
void keep_sound_budget() {
  State& s = S();
  if (s.chunk_bytes <= s.budget) return;
  std::vector<std::pair<double, int>> idle;
  for (auto& [n, snd] : s.sounds)
    if (snd.chunk && !chunk_in_use(n, snd)) idle.push_back({snd.used_ms, n});
  // Pairs sort by last play, then by number. With 6 MiB held against a budget of 4, the oldest go
  // until 4 or less is left; if too much is playing, the total stays above the budget.
  std::sort(idle.begin(), idle.end());
  for (auto [used, n] : idle) {
    if (s.chunk_bytes <= s.budget) break;
    Sound& snd = s.sounds[n];
    s.chunk_bytes -= snd.chunk->alen;
    Mix_FreeChunk(snd.chunk);
    snd.chunk = nullptr;
    // Lets load() decode the sound again at its next play. Its length is kept.
    snd.tried = false;
  }
}

// A mixer channel keeps its volume from one sound to the next, so play() calls this for each new
// voice. An effect without a channel is left alone.
void apply_gain(const Voice& v) {
  if (!S().mixer) return;
  int vol = static_cast<int>(std::clamp(v.gain, 0.0, 1.0) * MIX_MAX_VOLUME);
  if (v.channel >= 0)
    Mix_Volume(v.channel, vol);
  else if (S().sounds[v.sound].music)
    Mix_VolumeMusic(vol);
}

}  // namespace

bool init(bool headless) {
  State& s = S();
  s.headless = headless;
  if (!(SDL_WasInit(SDL_INIT_AUDIO) & SDL_INIT_AUDIO)) {
    // The final 0 keeps a driver already chosen in the environment.
    if (headless) SDL_setenv("SDL_AUDIODRIVER", "dummy", 0);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      log_warn(std::string("no audio: ") + SDL_GetError());
      return true;  // the game runs silent
    }
    s.started_sdl = true;
  }
  Mix_Init(MIX_INIT_OGG);
  // If this fails, mixer stays false and voices run on the clock alone; the caller still gets
  // true.
  if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    log_warn(std::string("no mixer: ") + Mix_GetError());
    return true;
  }
  Mix_AllocateChannels(32);
  s.mixer = true;
  return true;
}

// The order matters: playback is halted before the chunks it reads are freed, and they are freed
// while the mixer is still open. The reset also drops the table, the clock and the budget, so the
// table must be loaded again after a new init().
void shutdown() {
  State& s = S();
  if (s.mixer) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
  }
  for (auto& [n, snd] : s.sounds) {
    if (snd.chunk) Mix_FreeChunk(snd.chunk);
    if (snd.mus) Mix_FreeMusic(snd.mus);
  }
  if (s.mixer) Mix_CloseAudio();
  // Copied out because the reset on the next line clears it.
  bool started = s.started_sdl;
  s = State{};
  if (started) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool load_sound_table(const std::string& json_path, const std::string& asset_dir) {
  State& s = S();
  s.assets = asset_dir;
  std::ifstream f(json_path);
  // With exceptions off, parse() returns a discarded value for bad JSON, and a file that did not
  // open gives a null one; the test below turns both away.
  nlohmann::json j = f ? nlohmann::json::parse(f, nullptr, false) : nlohmann::json();
  if (j.is_discarded() || !j.is_object() || !j.contains("sounds")) {
    log_error("sound table missing or unreadable: " + json_path);
    return false;
  }
  for (const auto& e : j["sounds"]) {
    Sound snd;
    snd.name = e.value("name", "");
    snd.file = e.value("file", "");
    snd.music = e.value("kind", "sfx") == "music";
    int num = e.value("number", -1);
    // Rows without a number are skipped. When two rows share a number, the later one replaces the
    // earlier.
    if (num < 0) continue;
    // The name is read here, before the move below takes it out of snd.
    s.by_name[snd.name] = num;
    s.sounds[num] = std::move(snd);
  }
  return true;
}

int sound_find(const std::string& name) {
  auto it = S().by_name.find(name);
  return it == S().by_name.end() ? -1 : it->second;
}

bool sound_exists(int snd) { return S().sounds.count(snd) > 0; }

std::string sound_name(int snd) {
  auto it = S().sounds.find(snd);
  return it == S().sounds.end() ? std::string() : it->second.name;
}

bool is_music(int snd) {
  auto it = S().sounds.find(snd);
  return it != S().sounds.end() && it->second.music;
}

// Music answers 0, as no length is worked out for it.
double sound_length_ms(int snd) {
  auto it = S().sounds.find(snd);
  if (it == S().sounds.end()) return 0;
  Sound& sound = it->second;
  // Its length comes from the file's header; asking it decodes nothing.
  if (!sound.music && !sound.tried && sound.length_ms == 0)
    sound.length_ms = wav_length_ms(S().assets + "/" + sound.file);
  return sound.length_ms;
}

// An unknown number gives -1, but a known sound whose file failed to load still gets a voice and
// an id.
int play(int snd, int priority, bool loop, double gain, double pitch) {
  State& s = S();
  auto it = s.sounds.find(snd);
  if (it == s.sounds.end()) {
    log_once("nosnd:" + std::to_string(snd), "no sound number " + std::to_string(snd));
    return -1;
  }
  load(it->second);
  it->second.used_ms = s.now_ms;
  prune();
  Voice v{s.next_voice++, snd, loop, s.now_ms, gain, pitch};
  if (s.mixer && !s.headless) {
    if (it->second.music && it->second.mus) {
      // The loop counts differ: 1 plays music once, while 0 plays a chunk once. In both, -1 is
      // endless.
      Mix_PlayMusic(it->second.mus, loop ? -1 : 1);
    } else if (it->second.chunk) {
      // The mixer picks a free channel, or returns -1 when all are busy; the voice then runs
      // silently on the clock. A voice not yet pruned may still name a channel that has finished
      // and is handed out again, so it is marked -2 and removed.
      v.channel = Mix_PlayChannel(-1, it->second.chunk, loop ? -1 : 0);
      // A channel taken over ends the voice that had it.
      if (v.channel >= 0)
        for (Voice& o : s.voices)
          if (o.channel == v.channel) o.channel = -2;
      s.voices.erase(std::remove_if(s.voices.begin(), s.voices.end(),
                                    [](const Voice& o) { return o.channel == -2; }),
                     s.voices.end());
    }
  }
  if (it->second.music) {
    // One music voice at a time: the mixer has one music stream.
    s.voices.erase(std::remove_if(s.voices.begin(), s.voices.end(),
                                  [&](const Voice& o) { return is_music(o.sound); }),
                   s.voices.end());
  }
  // Added after the removals above, which would otherwise match the new voice itself.
  s.voices.push_back(v);
  apply_gain(s.voices.back());
  (void)priority;
  return v.id;
}

// The mixer is halted first, while the voices still tell which channels are theirs; only then are
// they erased.
void stop(int snd) {
  State& s = S();
  for (const Voice& v : s.voices) {
    if (v.sound != snd) continue;
    if (s.mixer && !s.headless) {
      if (v.channel >= 0) Mix_HaltChannel(v.channel);
      else if (is_music(snd)) Mix_HaltMusic();
    }
  }
  s.voices.erase(std::remove_if(s.voices.begin(), s.voices.end(),
                                [&](const Voice& v) { return v.sound == snd; }),
                 s.voices.end());
}

// An id that has ended or was never given matches no voice, and nothing happens.
void stop_voice(int voice) {
  State& s = S();
  for (const Voice& v : s.voices)
    if (v.id == voice && s.mixer && !s.headless) {
      if (v.channel >= 0) Mix_HaltChannel(v.channel);
      else if (is_music(v.sound)) Mix_HaltMusic();
    }
  s.voices.erase(std::remove_if(s.voices.begin(), s.voices.end(),
                                [&](const Voice& v) { return v.id == voice; }),
                 s.voices.end());
}

void stop_all() {
  State& s = S();
  if (s.mixer && !s.headless) {
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
  }
  s.voices.clear();
}

// Prunes first, so a voice whose time has run out does not count.
bool is_playing(int snd) {
  prune();
  for (const Voice& v : S().voices)
    if (v.sound == snd) return true;
  return false;
}

bool voice_playing(int voice) {
  prune();
  for (const Voice& v : S().voices)
    if (v.id == voice) return true;
  return false;
}

void set_gain(int snd, double gain) {
  for (Voice& v : S().voices)
    if (v.sound == snd) {
      v.gain = gain;
      apply_gain(v);
    }
  auto it = S().sounds.find(snd);
  if (it != S().sounds.end()) it->second.gain = gain;
}

// The oldest voice listed speaks for the sound; without one the stored gain does, and an unknown
// number gives 0.
double get_gain(int snd) {
  for (const Voice& v : S().voices)
    if (v.sound == snd) return v.gain;
  auto it = S().sounds.find(snd);
  return it == S().sounds.end() ? 0 : it->second.gain;
}

void set_pitch(int snd, double pitch) {
  // The mixer cannot re-pitch a playing chunk; the clock honours it so
  // lengths stay right, and the audible pitch follows on the next play.
  for (Voice& v : S().voices)
    if (v.sound == snd) v.pitch = pitch;
}

std::vector<VoiceInfo> playing() {
  prune();
  std::vector<VoiceInfo> out;
  for (const Voice& v : S().voices) out.push_back({v.id, v.sound, v.loop, v.gain, v.pitch});
  return out;
}

// Voices are ended before the budget is checked, so a sound that has just finished can be freed in
// the same tick.
void tick(double ms) {
  S().now_ms += ms;
  if (S().mixer && !S().headless) {
    // Voices whose channel the mixer has finished end too.
    auto& vs = S().voices;
    vs.erase(std::remove_if(vs.begin(), vs.end(),
                            [](const Voice& v) { return v.channel >= 0 && !Mix_Playing(v.channel); }),
             vs.end());
  }
  prune();
  keep_sound_budget();
}

size_t memory_bytes() { return S().chunk_bytes; }
bool sound_decoded(int snd) {
  auto it = S().sounds.find(snd);
  return it != S().sounds.end() && it->second.chunk;
}
// Takes effect at the next tick(). A budget of 0 frees each decoded effect that is not playing.
void set_memory_budget(size_t bytes) { S().budget = bytes; }

}  // namespace ond::audio
