#pragma once
// The sound synthesiser behind ondrel_sfxgen. A sound is described by a small
// JSON recipe; rendering it is deterministic (same recipe, same samples).
//
// Recipe (object):
//   length    seconds of output (required)
//   seed      integer, default 1; every random choice derives from it
//   peak      normalised peak, 0..1, default 0.7
//   loop      crossfade seconds; > 0 makes the output loop seamlessly
//   fade_in, fade_out   seconds of linear fade at the ends (not with loop)
//   reverb    {mix, size (0..1), damp (0..1)}
//   echo      {time, feedback, mix}
//   layers    array of layers, mixed
//
// Layer (object):
//   wave      sine | triangle | saw | square | noise | pink | brown | crackle | bubbles
//   freq      Hz or a note name ("A2", "C#4"), or [from, to] for a glide
//   glide     seconds the glide takes (default: the whole instance)
//   detune    [cents, ...]: one voice per entry (unison)
//   partials  [[ratio, gain, decay], ...]: sine partials, each with its own decay
//   fm        {ratio, index, decay}: phase modulation of a sine
//   vibrato   {rate, depth}: depth as a fraction of the frequency
//   duty      pulse width of square, default 0.5
//   density   events per second (crackle, bubbles)
//   width     event length in seconds (crackle, bubbles); for bubbles freq is
//             the [low, high] range of the bubbles' pitch
//   start, length, gain
//   env       {attack, hold, decay, sustain, release} or [[t, v], ...]
//   filter    {type: lowpass|highpass|bandpass, freq (or [from, to]), q, order: 2|4,
//              lfo: {rate, depth (octaves)}}, or an array of them (a chain)
//   tremolo   {rate, depth}
//   drive     soft saturation amount
//   notes     [[t, freq, length?, gain?], ...]: instances at these pitches
//             (instead of the one instance at start)
//   times     [t, ...]: extra instances at these offsets from start
//   repeat    {count, interval, gain_step, pitch_step}: every instance repeated
//   vary      {time, gain, pitch}: random spread of each instance (seconds,
//             fractions), fixed by the seed
//   drone     true: runs the whole sound without fades; in a loop its rates are
//             snapped so that it repeats exactly with the loop
//   seed      integer mixed into this layer's randomness
// The envelope defaults to a 2 ms attack, no decay and a 5 ms release. An
// instance without a length lasts until its envelope has died away.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace ond::sfx {

constexpr int kSampleRate = 44100;

// Thrown for a recipe that cannot be rendered; the message says why.
struct RecipeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Renders a recipe to mono samples in -1..1, normalised to its peak.
std::vector<float> render(const nlohmann::json& recipe);

// "A4" -> 440. Throws RecipeError on a malformed name.
double note_frequency(const std::string& name);

// 16-bit mono PCM WAV and Ogg Vorbis encodings of rendered samples.
std::vector<std::uint8_t> encode_wav(const std::vector<float>& samples);
std::vector<std::uint8_t> encode_ogg(const std::vector<float>& samples, int serial,
                                     const std::string& title);

}  // namespace ond::sfx
