#pragma once
// Sounds and music by number. Playback is tracked by the game's own clock, so a
// headless run knows what is playing without a sound card; in a window the
// mixer plays the same voices.
#include <cstddef>
#include <string>
#include <vector>

namespace ond::audio {

bool init(bool headless);
void shutdown();
bool load_sound_table(const std::string& json_path, const std::string& asset_dir);

int sound_find(const std::string& name);  // -1 if unknown
bool sound_exists(int snd);
std::string sound_name(int snd);
bool is_music(int snd);
double sound_length_ms(int snd);

// Plays a sound (or music track) once or looped; returns a voice id (-1 on
// failure). Gain is 0..1.
int play(int snd, int priority, bool loop, double gain = 1.0, double pitch = 1.0);
void stop(int snd);         // every voice of this sound
void stop_voice(int voice);
void stop_all();
bool is_playing(int snd);
bool voice_playing(int voice);
void set_gain(int snd, double gain);  // every voice of this sound
double get_gain(int snd);
void set_pitch(int snd, double pitch);
// Voices that are playing now: (sound number, looped).
struct VoiceInfo { int voice; int sound; bool loop; double gain; double pitch; };
std::vector<VoiceInfo> playing();

// Advances the clock by one frame (called by the platform loop); decoded
// sounds above the memory budget that are not playing are freed then.
void tick(double ms);
size_t memory_bytes();             // decoded sounds held
bool sound_decoded(int snd);
void set_memory_budget(size_t bytes);

}  // namespace ond::audio
