/*
 * Turns a JSON recipe into a mono float waveform. render() has parse_layer() expand each layer
 * into timed instances, and render_instance() adds each of them to one shared mix. The mix then
 * passes through echo, reverb and a DC blocker, gets either a loop crossfade or end fades, and is
 * scaled to the requested peak. Random values come from generators seeded by the recipe, the layer
 * and the instance, so a sound can be repeated. In loop mode the mix is longer than the result,
 * and the surplus is blended over the start.
 */
#include "tools/sfx_synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ond::sfx {
namespace {

using nlohmann::json;

constexpr double kPi = 3.14159265358979323846;
constexpr double kFs = kSampleRate;

// splitmix64: tiny, fast and the same on every platform, unlike <random>'s
// distributions.
struct Rng {
  std::uint64_t s;
  explicit Rng(std::uint64_t seed) : s(seed) {}
  // The state moves by a fixed step and the rest only scrambles a copy of it, so any seed works,
  // zero included.
  std::uint64_t next() {
    std::uint64_t z = (s += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // Keeps the top 53 bits, as many as a double holds exactly, and scales them by 2^-53. The result
  // lies in [0, 1) and never reaches 1.
  double uni() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
  double bi() { return uni() * 2.0 - 1.0; }
};

// Derives a child seed from a parent and an index. Passing the mixture through the generator once
// makes neighbouring indices give unrelated streams. The two arguments are not interchangeable.
std::uint64_t mix_seed(std::uint64_t a, std::uint64_t b) {
  Rng r(a * 0x100000001B3ull ^ (b + 0x632BE59BD9B4E019ull));
  return r.next();
}

// Being noreturn, it lets functions such as freq_value() and parse_wave() end in a call to it
// without returning a value.
[[noreturn]] void fail(const std::string& what) { throw RecipeError(what); }

// Rejects keys outside the list, so a misspelled setting stops the render instead of silently
// leaving its default in place.
void check_keys(const json& obj, std::initializer_list<const char*> allowed, const std::string& where) {
  if (!obj.is_object()) fail(where + " must be an object");
  for (auto it = obj.begin(); it != obj.end(); ++it) {
    bool ok = false;
    for (const char* k : allowed) ok = ok || it.key() == k;
    if (!ok) fail(where + ": unknown key \"" + it.key() + "\"");
  }
}

// An absent key gives the fallback, but a key that is present with the wrong type is an error.
double num(const json& obj, const char* key, double fallback) {
  auto it = obj.find(key);
  if (it == obj.end()) return fallback;
  if (!it->is_number()) fail(std::string("\"") + key + "\" must be a number");
  double v = it->get<double>();
  if (!std::isfinite(v)) fail(std::string("\"") + key + "\" is not finite");
  return v;
}

double freq_value(const json& v) {
  if (v.is_number()) return v.get<double>();
  if (v.is_string()) return note_frequency(v.get<std::string>());
  fail("a frequency must be a number or a note name");
}

// ---------------------------------------------------------------- envelope

struct Envelope {
  // When points exist they replace the attack, hold, decay and sustain shape. Their times are
  // seconds from the start of the instance.
  std::vector<std::pair<double, double>> points;
  double attack = 0.002, hold = 0.0, decay = 0.0, sustain = 0.0, release = 0.005;

  double at(double t, double len) const {
    double v;
    if (!points.empty()) {
      if (t <= points.front().first) {
        v = points.front().second;
      } else if (t >= points.back().first) {
        v = points.back().second;
      } else {
        // The two branches above have taken the ends, so a later point and one before it both
        // exist here. With points (0, 0), (0.1, 1) and (0.5, 0), t = 0.3 lies halfway between the
        // last two and gives 0.5.
        auto hi = std::upper_bound(points.begin(), points.end(), t,
                                   [](double x, const auto& p) { return x < p.first; });
        auto lo = hi - 1;
        double f = (t - lo->first) / (hi->first - lo->first);
        v = lo->second + (hi->second - lo->second) * f;
      }
    } else {
      if (t < attack) {
        v = t / attack;
      } else {
        // Time since the hold ended. With no decay the level stays at 1 and sustain has no effect.
        // Otherwise it falls exponentially towards sustain, covering about 63% of the way in each
        // decay time.
        double tt = t - attack - hold;
        v = (decay <= 0.0 || tt <= 0.0) ? 1.0 : sustain + (1.0 - sustain) * std::exp(-tt / decay);
      }
    }
    // The release is a linear ramp over the end of the instance, multiplied onto whatever the
    // shape gives, so it also works when the decay is still under way.
    if (release > 0.0 && t > len - release) v *= std::max(0.0, (len - t) / release);
    return v;
  }
};

Envelope parse_envelope(const json& j) {
  Envelope e;
  if (j.is_array()) {
    for (const auto& p : j) {
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number())
        fail("env points must be [t, v] pairs");
      e.points.emplace_back(p[0].get<double>(), p[1].get<double>());
    }
    if (e.points.empty()) fail("env has no points");
    // Equal times would make at() divide by zero, and falling ones would break its binary search.
    for (size_t i = 1; i < e.points.size(); ++i)
      if (e.points[i].first <= e.points[i - 1].first) fail("env points must rise in time");
    // Drawn points describe the whole shape, so the default release must not bend their end.
    e.release = 0.0;
    return e;
  }
  check_keys(j, {"attack", "hold", "decay", "sustain", "release"}, "env");
  e.attack = num(j, "attack", e.attack);
  e.hold = num(j, "hold", e.hold);
  e.decay = num(j, "decay", e.decay);
  e.sustain = num(j, "sustain", e.sustain);
  e.release = num(j, "release", e.release);
  return e;
}

// ------------------------------------------------------------------ filter

enum class FilterType { Lowpass, Highpass, Bandpass };

// A cutoff may glide from one frequency to another and swing around that glide. lfo_depth is in
// octaves: a depth of 1 swings between half and double the cutoff.
struct FilterSpec {
  FilterType type = FilterType::Lowpass;
  double from = 1000.0, to = 1000.0;
  double q = 0.707;
  int order = 2;
  double lfo_rate = 0.0, lfo_depth = 0.0;
  // Tells render_instance() whether the coefficients must be recomputed while it runs; a fixed
  // filter is set once.
  bool varies() const { return from != to || (lfo_rate > 0.0 && lfo_depth != 0.0); }
};

FilterSpec parse_filter(const json& j) {
  check_keys(j, {"type", "freq", "q", "order", "lfo"}, "filter");
  FilterSpec f;
  std::string type = j.value("type", std::string("lowpass"));
  if (type == "lowpass") f.type = FilterType::Lowpass;
  else if (type == "highpass") f.type = FilterType::Highpass;
  else if (type == "bandpass") f.type = FilterType::Bandpass;
  else fail("unknown filter type \"" + type + "\"");
  if (!j.contains("freq")) fail("filter needs a freq");
  const json& fr = j["freq"];
  if (fr.is_array()) {
    if (fr.size() != 2) fail("filter freq glide needs [from, to]");
    f.from = freq_value(fr[0]);
    f.to = freq_value(fr[1]);
  } else {
    f.from = f.to = freq_value(fr);
  }
  // The glide takes the ratio of the two frequencies, so neither may be zero or negative.
  if (f.from <= 0.0 || f.to <= 0.0) fail("filter freq must be positive");
  f.q = num(j, "q", f.q);
  if (f.q <= 0.0) fail("filter q must be positive");
  f.order = static_cast<int>(num(j, "order", 2));
  if (f.order != 2 && f.order != 4) fail("filter order must be 2 or 4");
  if (j.contains("lfo")) {
    check_keys(j["lfo"], {"rate", "depth"}, "filter lfo");
    f.lfo_rate = num(j["lfo"], "rate", 0.0);
    f.lfo_depth = num(j["lfo"], "depth", 0.0);
  }
  return f;
}

// Two-pole sections with the usual cookbook coefficients, transposed direct form II.
struct Biquad {
  double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, z1 = 0, z2 = 0;
  void set(FilterType type, double f, double q) {
    // Keeps the cutoff below half the sample rate, where the formulas stop being valid, even when
    // a glide or LFO pushes it further.
    f = std::clamp(f, 10.0, 0.45 * kFs);
    double w = 2.0 * kPi * f / kFs;
    double cw = std::cos(w), alpha = std::sin(w) / (2.0 * q);
    double a0 = 1.0 + alpha;
    switch (type) {
      case FilterType::Lowpass:
        b0 = (1.0 - cw) / 2.0; b1 = 1.0 - cw; b2 = b0;
        break;
      case FilterType::Highpass:
        b0 = (1.0 + cw) / 2.0; b1 = -(1.0 + cw); b2 = b0;
        break;
      case FilterType::Bandpass:
        b0 = alpha; b1 = 0.0; b2 = -alpha;
        break;
    }
    // The formulas above leave a common factor a0; dividing it out here lets run() do without a
    // division per sample.
    b0 /= a0; b1 /= a0; b2 /= a0;
    a1 = -2.0 * cw / a0;
    a2 = (1.0 - alpha) / a0;
  }
  // The order matters: z1 must take the old z2 before z2 is replaced, and both need the new output
  // y.
  double run(double x) {
    double y = b0 * x + z1;
    z1 = b1 * x - a1 * y + z2;
    z2 = b2 * x - a2 * y;
    return y;
  }
};

// The running state of one filter in one instance. It points at the layer's spec, so the layer
// must outlive it.
struct FilterState {
  const FilterSpec* spec;
  std::array<Biquad, 2> stage;
  double cutoff(double t, double len) const {
    double f = spec->from;
    // The glide is even in pitch, not in hertz: from 200 to 3200 the midpoint is 800, two octaves
    // from each end.
    if (spec->from != spec->to) f *= std::pow(spec->to / spec->from, std::clamp(t / len, 0.0, 1.0));
    if (spec->lfo_rate > 0.0) f *= std::exp2(spec->lfo_depth * std::sin(2.0 * kPi * spec->lfo_rate * t));
    return f;
  }
  // Changes the coefficients but keeps each section's memory. Clearing the memory during a sound
  // would cause a click.
  void update(double t, double len) {
    double f = cutoff(t, len);
    for (auto& s : stage) {
      double z1 = s.z1, z2 = s.z2;
      s.set(spec->type, f, spec->q);
      s.z1 = z1;
      s.z2 = z2;
    }
  }
  double run(double x) {
    x = stage[0].run(x);
    // Order 4 sends the signal through a second section with the same settings, which doubles the
    // slope.
    return spec->order == 4 ? stage[1].run(x) : x;
  }
};

// ------------------------------------------------------------------- layer

enum class Wave { Sine, Triangle, Saw, Square, Noise, Pink, Brown, Crackle, Bubbles };

struct Partial {
  double ratio, gain, decay;
};

// One sounding of a layer. fscale and gain multiply the layer's own frequency and gain, and seed
// gives this sounding its own noise and voice phases.
struct Instance {
  double start, length, fscale, gain;
  std::uint64_t seed;
};

// A parsed layer and the events made from it. A glide of zero or less means the whole instance,
// and a length of zero or less means until the end. For bubbles, from and to bound a range of
// pitches instead of a glide.
struct Layer {
  Wave wave = Wave::Sine;
  double from = 220.0, to = 220.0, glide = -1.0;
  std::vector<double> detune_ratio{1.0};
  std::vector<Partial> partials;
  double fm_ratio = 0.0, fm_index = 0.0, fm_decay = 0.0;
  double vib_rate = 0.0, vib_depth = 0.0;
  double duty = 0.5;
  double density = 20.0, width = 0.01;
  double start = 0.0, length = -1.0, gain = 1.0;
  Envelope env;
  std::vector<FilterSpec> filters;
  double trem_rate = 0.0, trem_depth = 0.0;
  double drive = 0.0;
  bool drone = false;
  std::vector<Instance> instances;
};

Wave parse_wave(const std::string& w) {
  static const std::pair<const char*, Wave> names[] = {
      {"sine", Wave::Sine},   {"triangle", Wave::Triangle}, {"saw", Wave::Saw},
      {"square", Wave::Square}, {"noise", Wave::Noise},     {"pink", Wave::Pink},
      {"brown", Wave::Brown}, {"crackle", Wave::Crackle},   {"bubbles", Wave::Bubbles}};
  for (const auto& [n, v] : names)
    if (w == n) return v;
  fail("unknown wave \"" + w + "\"");
}

// Smooths the jump in a saw or square to reduce aliasing. t is the phase in [0, 1) and dt its step
// per sample, so the correction acts only within one sample of the wrap. At t = 0 it returns -1,
// which brings a saw from -1 to 0, the middle of its jump.
double poly_blep(double t, double dt) {
  if (dt <= 0.0) return 0.0;
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Snaps a rate so that a whole number of cycles fits the loop.
double snap(double rate, double loop_len) {
  // Without a loop the rate passes through unchanged. A rate of 0.33 Hz in an 8 s loop makes 2.64
  // cycles, which rounds to 3 and gives 0.375 Hz. At least one cycle is kept, so a slow rate does
  // not become zero.
  if (rate <= 0.0 || loop_len <= 0.0) return rate;
  return std::max(1.0, std::round(rate * loop_len)) / loop_len;
}

// One slot of the bubble pool. A dur of zero marks it free; phase counts cycles and age counts
// seconds.
struct Bubble {
  double phase = 0, f = 0, rise = 0, age = 0, dur = 0, amp = 0;
};

// Renders one instance of a layer and adds it into out.
void render_instance(const Layer& L, const Instance& in, double loop_len, std::vector<double>& out) {
  const long first = std::lround(in.start * kFs);
  const long count = std::lround(in.length * kFs);
  if (count <= 0) return;
  Rng rng(in.seed);

  const size_t nv = L.detune_ratio.size();
  std::vector<double> phase(nv, 0.0);
  // The first voice starts at phase zero and the others at random phases, so that detuned voices
  // do not all begin in step. These draws come before any noise, so the number of voices also
  // shifts the noise that follows.
  for (size_t v = 1; v < nv; ++v) phase[v] = rng.uni();
  std::vector<double> voice_freq(nv, 0.0);
  if (L.drone)
    for (size_t v = 0; v < nv; ++v) voice_freq[v] = snap(L.from * in.fscale * L.detune_ratio[v], loop_len);

  std::vector<FilterState> filters;
  for (const auto& f : L.filters) filters.push_back(FilterState{&f, {}});
  // Sets the coefficients before the first sample; for filters that do not vary this is the only
  // time.
  for (auto& f : filters) f.update(0.0, in.length);
  bool filters_vary = false;
  for (const auto& f : L.filters) filters_vary = filters_vary || f.varies();

  const double glide = L.glide > 0.0 ? L.glide : in.length;
  const double vib_rate = L.vib_rate;
  const double trem_rate = L.trem_rate;
  // Dividing by tanh(drive) maps an input of 1 back to 1, so drive changes the shape more than the
  // level.
  const double drive_norm = L.drive > 0.0 ? std::tanh(L.drive) : 1.0;

  double pink[3] = {0, 0, 0};
  double brown = 0.0, crackle = 0.0;
  // The factor per sample that lets a click fall to 1/e in width seconds. The lower bound avoids a
  // division by zero.
  const double crackle_fall = std::exp(-1.0 / (std::max(L.width, 1e-4) * kFs));
  std::array<Bubble, 16> bubbles{};

  for (long i = 0; i < count; ++i) {
    const long at = first + i;
    // Samples before time zero are dropped, but t still counts from the instance's start, so the
    // envelope is already partly run when the sound begins.
    if (at < 0) continue;
    if (at >= static_cast<long>(out.size())) break;
    const double t = static_cast<double>(i) / kFs;

    double f = L.from;
    // Equal ratios in equal times: 220 to 880 passes 440 halfway. After the glide time the
    // frequency stays at its target.
    if (L.to != L.from) f *= std::pow(L.to / L.from, std::min(t, glide) / glide);
    f *= in.fscale;
    if (L.vib_depth != 0.0 && vib_rate > 0.0) f *= 1.0 + L.vib_depth * std::sin(2.0 * kPi * vib_rate * t);

    double s = 0.0;
    switch (L.wave) {
      case Wave::Noise:
        s = rng.bi();
        break;
      case Wave::Pink: {
        // Three leaky integrators approximate a -3 dB/octave slope.
        double w = rng.bi();
        pink[0] = 0.99765 * pink[0] + w * 0.0990460;
        pink[1] = 0.96300 * pink[1] + w * 0.2965164;
        pink[2] = 0.57000 * pink[2] + w * 1.0526913;
        s = (pink[0] + pink[1] + pink[2] + w * 0.1848) * 0.3;
        break;
      }
      case Wave::Brown:
        // A leaky running sum of noise. Dividing by 1.02 balances the step of 0.02, so the sum
        // cannot leave -1..1 however long it runs.
        brown = (brown + 0.02 * rng.bi()) / 1.02;
        s = brown * 3.5;
        break;
      case Wave::Crackle:
        // The chance per sample is density divided by the sample rate, so density is the average
        // number of clicks per second. A click arriving during a louder one does not lower it.
        if (rng.uni() < L.density / kFs) crackle = std::max(crackle, 0.3 + 0.7 * rng.uni());
        s = rng.bi() * crackle;
        crackle *= crackle_fall;
        break;
      case Wave::Bubbles: {
        if (rng.uni() < L.density / kFs) {
          for (auto& b : bubbles) {
            // Takes the first free slot. When all 16 are busy the new bubble is dropped.
            if (b.dur > 0.0) continue;
            // Picks a pitch evenly on a logarithmic scale, so each octave of the range is equally
            // likely.
            b.f = L.from * std::pow(L.to / L.from, rng.uni()) * in.fscale;
            b.dur = L.width * (0.5 + rng.uni());
            b.rise = 0.5 + rng.uni();
            b.amp = 0.4 + 0.6 * rng.uni();
            b.age = 0.0;
            b.phase = 0.0;
            break;
          }
        }
        for (auto& b : bubbles) {
          if (b.dur <= 0.0) continue;
          double x = b.age / b.dur;
          // The pitch climbs with age, ending at 1.5 to 2.5 times its start, depending on rise.
          double bf = b.f * (1.0 + b.rise * x);
          b.phase += bf / kFs;
          // A 1 ms ramp avoids a click at the start, and the decay reaches about 2% by the end.
          double e = std::min(1.0, b.age * 1000.0) * std::exp(-4.0 * x);
          s += b.amp * e * std::sin(2.0 * kPi * b.phase);
          b.age += 1.0 / kFs;
          if (b.age >= b.dur) b.dur = 0.0;
        }
        break;
      }
      default:
        for (size_t v = 0; v < nv; ++v) {
          const double vf = L.drone ? voice_freq[v] : f * L.detune_ratio[v];
          const double dt = vf / kFs;
          // The phase is kept unwrapped for sines. A partial with a ratio such as 2.5 would jump
          // if the phase returned to zero after each cycle. The other shapes use the fractional
          // part fr.
          const double p = phase[v];
          const double fr = p - std::floor(p);
          double y = 0.0;
          switch (L.wave) {
            case Wave::Sine:
              if (!L.partials.empty()) {
                for (const auto& pa : L.partials) {
                  // Each partial decays at its own pace, and one without a decay rings on at full
                  // level.
                  double d = pa.decay > 0.0 ? std::exp(-t / pa.decay) : 1.0;
                  y += pa.gain * d * std::sin(2.0 * kPi * p * pa.ratio);
                }
              } else if (L.fm_index > 0.0) {
                double idx = L.fm_index * (L.fm_decay > 0.0 ? std::exp(-t / L.fm_decay) : 1.0);
                y = std::sin(2.0 * kPi * p + idx * std::sin(2.0 * kPi * p * L.fm_ratio));
              } else {
                y = std::sin(2.0 * kPi * p);
              }
              break;
            case Wave::Triangle:
              y = 1.0 - 4.0 * std::abs(fr - 0.5);
              break;
            case Wave::Saw:
              y = 2.0 * fr - 1.0 - poly_blep(fr, dt);
              break;
            case Wave::Square: {
              y = fr < L.duty ? 1.0 : -1.0;
              y += poly_blep(fr, dt);
              // Shifts the phase so that the falling edge at duty lands on the wrap point, where
              // poly_blep() can smooth it like the rising edge.
              double g = fr + 1.0 - L.duty;
              y -= poly_blep(g - std::floor(g), dt);
              break;
            }
            default:
              break;
          }
          s += y;
          phase[v] = p + dt;
        }
        // Voices at unrelated phases add in power, so dividing by the square root of their number
        // keeps the loudness about equal: four voices are halved.
        s /= std::sqrt(static_cast<double>(nv));
        break;
    }

    if (!filters.empty()) {
      // Recomputing every 16 samples, about 0.4 ms, saves most of the trigonometry while the steps
      // stay small.
      if (filters_vary && (i & 15) == 0) {
        for (auto& fs : filters) fs.update(t, in.length);
      }
      for (auto& fs : filters) s = fs.run(s);
    }
    if (L.drive > 0.0) s = std::tanh(s * L.drive) / drive_norm;
    double g = L.gain * in.gain;
    // A drone takes no envelope, because it must run unbroken across the loop seam.
    if (!L.drone) g *= L.env.at(t, in.length);
    if (L.trem_depth != 0.0 && trem_rate > 0.0)
      g *= 1.0 - L.trem_depth * (0.5 + 0.5 * std::sin(2.0 * kPi * trem_rate * t));
    out[at] += s * g;
  }
}

// How long an instance stays above -80 dB, so decayed events stop costing time.
double audible_span(const Layer& L) {
  constexpr double kFall = 9.21;  // ln(10^4)
  constexpr double kForever = 1e9;
  double span = kForever;
  const Envelope& e = L.env;
  if (!e.points.empty()) {
    // If the last point is zero, nothing sounds after it; any other value would be held, so the
    // span stays unlimited.
    if (e.points.back().second == 0.0) span = e.points.back().first;
  } else if (e.decay > 0.0 && e.sustain <= 1e-4) {
    // An exponential decay passes -80 dB after 9.21 decay times. A decay of 0.1 with an attack of
    // 0.002 gives 0.923 s.
    span = e.attack + e.hold + e.decay * kFall;
  }
  if (L.wave == Wave::Sine && !L.partials.empty()) {
    double longest = 0.0;
    // A single partial without decay makes the span unlimited, whatever the others do. Otherwise
    // the slowest one decides.
    for (const auto& p : L.partials) longest = p.decay > 0.0 ? std::max(longest, p.decay) : kForever;
    span = std::min(span, e.attack + longest * kFall);
  }
  return span;
}

Layer parse_layer(const json& j, size_t index, std::uint64_t seed, double total, double loop_len,
                  double render_len) {
  check_keys(j, {"wave", "freq", "glide", "detune", "partials", "fm", "vibrato", "duty", "density",
                 "width", "start", "length", "gain", "env", "filter", "tremolo", "drive", "repeat",
                 "times", "notes", "vary", "drone", "seed"},
             "layer");
  Layer L;
  L.wave = parse_wave(j.value("wave", std::string("sine")));
  if (j.contains("freq")) {
    const json& fr = j["freq"];
    if (fr.is_array()) {
      if (fr.size() != 2) fail("freq glide needs [from, to]");
      L.from = freq_value(fr[0]);
      L.to = freq_value(fr[1]);
    } else {
      L.from = L.to = freq_value(fr);
    }
    if (L.from <= 0.0 || L.to <= 0.0) fail("freq must be positive");
  }
  L.glide = num(j, "glide", -1.0);
  if (j.contains("detune")) {
    if (!j["detune"].is_array() || j["detune"].empty()) fail("detune must be a list of cents");
    L.detune_ratio.clear();
    for (const auto& c : j["detune"]) {
      if (!c.is_number()) fail("detune must be a list of cents");
      // Cents to a frequency ratio: 1200 cents double the frequency, and 0 leaves it as it is.
      L.detune_ratio.push_back(std::exp2(c.get<double>() / 1200.0));
    }
  }
  if (j.contains("partials")) {
    for (const auto& p : j["partials"]) {
      if (!p.is_array() || p.size() != 3) fail("a partial is [ratio, gain, decay]");
      L.partials.push_back({p[0].get<double>(), p[1].get<double>(), p[2].get<double>()});
    }
  }
  if (j.contains("fm")) {
    check_keys(j["fm"], {"ratio", "index", "decay"}, "fm");
    L.fm_ratio = num(j["fm"], "ratio", 1.0);
    L.fm_index = num(j["fm"], "index", 1.0);
    L.fm_decay = num(j["fm"], "decay", 0.0);
  }
  if (j.contains("vibrato")) {
    check_keys(j["vibrato"], {"rate", "depth"}, "vibrato");
    L.vib_rate = num(j["vibrato"], "rate", 5.0);
    L.vib_depth = num(j["vibrato"], "depth", 0.01);
  }
  if (j.contains("tremolo")) {
    check_keys(j["tremolo"], {"rate", "depth"}, "tremolo");
    L.trem_rate = num(j["tremolo"], "rate", 5.0);
    L.trem_depth = num(j["tremolo"], "depth", 0.5);
  }
  L.duty = std::clamp(num(j, "duty", 0.5), 0.01, 0.99);
  L.density = num(j, "density", L.density);
  L.width = num(j, "width", L.width);
  L.start = num(j, "start", 0.0);
  L.length = num(j, "length", -1.0);
  L.gain = num(j, "gain", 1.0);
  L.drive = num(j, "drive", 0.0);
  L.drone = j.value("drone", false);
  if (j.contains("env")) L.env = parse_envelope(j["env"]);
  if (j.contains("filter")) {
    const json& f = j["filter"];
    if (f.is_array()) {
      for (const auto& e : f) L.filters.push_back(parse_filter(e));
    } else {
      L.filters.push_back(parse_filter(f));
    }
  }

  // The layer's position is part of its seed, so reordering layers changes their noise. Going
  // through a signed integer gives negative seeds a defined unsigned value.
  const std::uint64_t layer_seed = mix_seed(seed, index * 7919 + static_cast<std::uint64_t>(static_cast<std::int64_t>(num(j, "seed", 0))));
  if (L.drone) {
    const bool ranged = L.wave == Wave::Bubbles;  // freq is a range there, not a glide
    // A glide would end at another pitch than it started from, so the loop could not join up.
    // Without a loop this check does not apply.
    if (!ranged && L.from != L.to && loop_len > 0.0) fail("a drone cannot glide in a loop");
    for (auto& f : L.filters) {
      if (f.from != f.to && loop_len > 0.0) fail("a drone's filter cannot glide in a loop");
      f.lfo_rate = snap(f.lfo_rate, loop_len);
    }
    L.vib_rate = snap(L.vib_rate, loop_len);
    L.trem_rate = snap(L.trem_rate, loop_len);
    // A single instance covers the loop and its crossfade, so there is material on both sides of
    // the seam.
    L.instances.push_back({0.0, render_len, 1.0, 1.0, layer_seed});
    return L;
  }

  // Where the instances start, before any variation.
  const double base_f = L.from;
  std::vector<Instance> list;
  // The seed follows from the event's place in the list, so each event gets different noise and
  // the same recipe gives the same noise again.
  auto add = [&](double start, double len, double fscale, double gain) {
    list.push_back({start, len, fscale, gain, mix_seed(layer_seed, list.size())});
  };
  const double default_len = L.length > 0.0 ? L.length : -1.0;
  if (j.contains("notes")) {
    for (const auto& n : j["notes"]) {
      if (!n.is_array() || n.size() < 2 || n.size() > 4) fail("a note is [t, freq, length?, gain?]");
      double len = n.size() > 2 ? n[2].get<double>() : default_len;
      double gain = n.size() > 3 ? n[3].get<double>() : 1.0;
      // A note is stored as a ratio to the layer's frequency: 440 over a base of 220 gives 2. A
      // glide therefore keeps its interval and moves with the note.
      add(L.start + n[0].get<double>(), len, freq_value(n[1]) / base_f, gain);
    }
  } else {
    add(L.start, default_len, 1.0, 1.0);
  }
  // These add to the events already listed: without notes, times of [0.5, 1] give three events,
  // counting the one at start.
  if (j.contains("times")) {
    for (const auto& t : j["times"]) {
      if (!t.is_number()) fail("times must be numbers");
      add(L.start + t.get<double>(), default_len, 1.0, 1.0);
    }
  }
  if (j.contains("repeat")) {
    const json& r = j["repeat"];
    check_keys(r, {"count", "interval", "gain_step", "pitch_step"}, "repeat");
    int count = static_cast<int>(num(r, "count", 1));
    if (count < 1 || count > 10000) fail("repeat count must be 1..10000");
    double interval = num(r, "interval", 0.5);
    double gstep = num(r, "gain_step", 1.0), pstep = num(r, "pitch_step", 1.0);
    // Works from a copy, because add() refills the list and numbers the seeds from its size. With
    // a count of 3, an interval of 0.5 and a gain_step of 0.5, one event becomes three, 0.5 s
    // apart, at gains 1, 0.5 and 0.25.
    std::vector<Instance> base = list;
    list.clear();
    for (const auto& b : base)
      for (int k = 0; k < count; ++k)
        add(b.start + k * interval, b.length, b.fscale * std::pow(pstep, k), b.gain * std::pow(gstep, k));
  }
  if (j.contains("vary")) {
    const json& v = j["vary"];
    check_keys(v, {"time", "gain", "pitch"}, "vary");
    double vt = num(v, "time", 0.0), vg = num(v, "gain", 0.0), vp = num(v, "pitch", 0.0);
    // A separate generator, so adding variation leaves the events' own seeds alone. Three values
    // are drawn per event even when a depth is zero, so changing one depth does not disturb the
    // other two.
    Rng r(mix_seed(layer_seed, 0xBEEF));
    for (auto& in : list) {
      in.start += vt * r.bi();
      in.gain *= std::max(0.0, 1.0 + vg * r.bi());
      // The floor keeps the frequency above zero however large the pitch depth is.
      in.fscale *= std::max(0.01, 1.0 + vp * r.bi());
    }
  }
  const double span = audible_span(L);
  for (auto& in : list) {
    // In a loop, an event moved before the start belongs at the end of the previous pass: -0.01 in
    // an 8 s loop becomes 7.99.
    if (loop_len > 0.0 && in.start < 0.0) in.start += loop_len;
    // An open length runs to the end of the loop or sound. An event that starts after the end gets
    // zero, and render_instance() skips it.
    if (in.length <= 0.0) in.length = std::max(0.0, (loop_len > 0.0 ? loop_len : total) - in.start);
    // The release, filter glides and an unset pitch glide are timed against this length, so a
    // shortened event still ends with its release.
    in.length = std::min(in.length, span);
  }
  // In a loop each event also sounds one loop later, so the seam joins two
  // copies of the same music rather than music and silence.
  if (loop_len > 0.0) {
    // The count is fixed first so that copies are not copied again. Only events starting within
    // the crossfade get one: with an 8 s loop and a 1 s crossfade, an event at 0.4 also starts at
    // 8.4, while one at 2 does not. The copy keeps its seed, so its noise is the same.
    size_t n = list.size();
    for (size_t k = 0; k < n; ++k)
      if (list[k].start + loop_len < render_len) {
        Instance copy = list[k];
        copy.start += loop_len;
        list.push_back(copy);
      }
  }
  L.instances = std::move(list);
  return L;
}

// ----------------------------------------------------------------- effects

// A small mono room: parallel damped combs into series allpasses.
std::vector<double> reverb(const std::vector<double>& x, double size, double damp) {
  static const int comb_len[] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static const int ap_len[] = {556, 441, 341, 225};
  // Size stretches the delays from 0.6 to 1.5 times and raises the feedback from 0.72 to 0.98. The
  // feedback must stay below 1, or the combs would grow without end.
  const double scale = 0.6 + 0.9 * std::clamp(size, 0.0, 1.0);
  const double feedback = 0.72 + 0.26 * std::clamp(size, 0.0, 1.0);
  damp = std::clamp(damp, 0.0, 0.95);
  std::vector<double> wet(x.size(), 0.0);
  for (int c : comb_len) {
    std::vector<double> buf(static_cast<size_t>(c * scale), 0.0);
    size_t pos = 0;
    double lp = 0.0;
    for (size_t i = 0; i < x.size(); ++i) {
      double y = buf[pos];
      // A one-pole lowpass inside the feedback path dulls each round trip a little more. A higher
      // damp gives a darker tail.
      lp = y * (1.0 - damp) + lp * damp;
      buf[pos] = x[i] + lp * feedback;
      // The combs all read the dry input and their outputs add up; unequal lengths keep their
      // echoes from coinciding.
      wet[i] += y;
      if (++pos == buf.size()) pos = 0;
    }
  }
  for (int a : ap_len) {
    std::vector<double> buf(static_cast<size_t>(a * scale), 0.0);
    size_t pos = 0;
    // Each allpass rewrites wet in place, so it takes the previous one's output. They multiply the
    // echoes to make the tail denser.
    for (size_t i = 0; i < x.size(); ++i) {
      double b = buf[pos];
      double y = b - wet[i];
      buf[pos] = wet[i] + b * 0.5;
      wet[i] = y;
      if (++pos == buf.size()) pos = 0;
    }
  }
  return wet;
}

double rms(const std::vector<double>& x) {
  double s = 0.0;
  for (double v : x) s += v * v;
  // Returns zero for an empty buffer instead of dividing by its size.
  return x.empty() ? 0.0 : std::sqrt(s / static_cast<double>(x.size()));
}

}  // namespace

// Reads a letter in either case, an optional # or b, and an octave that may be negative. Octaves
// change at C, so Cb4 is the same pitch as B3. Text left over after the octave is an error.
double note_frequency(const std::string& name) {
  static const int semis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
  if (name.size() < 2) fail("bad note name \"" + name + "\"");
  char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
  if (letter < 'A' || letter > 'G') fail("bad note name \"" + name + "\"");
  int semi = semis[letter - 'A'];
  size_t i = 1;
  if (name[i] == '#') { ++semi; ++i; }
  else if (name[i] == 'b') { --semi; ++i; }
  if (i >= name.size()) fail("bad note name \"" + name + "\"");
  int octave = 0;
  bool neg = false;
  if (name[i] == '-') { neg = true; ++i; }
  if (i >= name.size()) fail("bad note name \"" + name + "\"");
  for (; i < name.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(name[i]))) fail("bad note name \"" + name + "\"");
    octave = octave * 10 + (name[i] - '0');
  }
  if (neg) octave = -octave;
  // A4 gives (4 + 1) * 12 + 9 = 69, which the next line maps to 440 Hz; C4 gives 60.
  int midi = (octave + 1) * 12 + semi;
  return 440.0 * std::exp2((midi - 69) / 12.0);
}

std::vector<float> render(const json& recipe) {
  check_keys(recipe, {"length", "seed", "peak", "loop", "fade_in", "fade_out", "reverb", "echo", "layers"},
             "recipe");
  const double total = num(recipe, "length", 0.0);
  if (total <= 0.0 || total > 600.0) fail("length must be between 0 and 600 seconds");
  // A negative seed goes through a signed integer, since converting a negative double straight to
  // unsigned is undefined.
  const auto seed = static_cast<std::uint64_t>(static_cast<std::int64_t>(num(recipe, "seed", 1)));
  const double peak = num(recipe, "peak", 0.7);
  if (peak <= 0.0 || peak > 1.0) fail("peak must be in (0, 1]");
  const double xfade = num(recipe, "loop", 0.0);
  // The blended start must not reach the surplus it is blended with, and a good part of the loop
  // stays untouched.
  if (xfade < 0.0 || xfade >= total / 2.0) fail("loop crossfade must be shorter than half the sound");
  // Zero stands for no loop in the functions that take it. The crossfade is rendered on top of the
  // requested length and folded back later.
  const double loop_len = xfade > 0.0 ? total : 0.0;
  const double render_len = total + xfade;

  if (!recipe.contains("layers") || !recipe["layers"].is_array() || recipe["layers"].empty())
    fail("recipe needs a non-empty list of layers");

  const size_t n = static_cast<size_t>(std::lround(render_len * kFs));
  std::vector<double> mix(n, 0.0);
  size_t index = 0;
  for (const auto& lj : recipe["layers"]) {
    Layer L;
    try {
      L = parse_layer(lj, index, seed, total, loop_len, render_len);
    } catch (const RecipeError& e) {
      // Adds the layer's index to the message, which the parsers below this level do not know.
      fail("layer " + std::to_string(index) + ": " + e.what());
    }
    for (const auto& in : L.instances) render_instance(L, in, loop_len, mix);
    ++index;
  }

  if (recipe.contains("echo")) {
    const json& e = recipe["echo"];
    check_keys(e, {"time", "feedback", "mix"}, "echo");
    size_t d = static_cast<size_t>(std::max(1.0, num(e, "time", 0.3) * kFs));
    double fb = std::clamp(num(e, "feedback", 0.3), 0.0, 0.95), m = num(e, "mix", 0.3);
    std::vector<double> line(n, 0.0);
    // The echo is built in its own buffer, so mix is still dry while it is read. With time,
    // feedback and mix at 0.3, repeats come at 0.3 s and 0.6 s with gains 0.3 and 0.09. A delay
    // longer than the sound adds nothing.
    for (size_t i = d; i < n; ++i) line[i] = mix[i - d] + fb * line[i - d];
    for (size_t i = 0; i < n; ++i) mix[i] += m * line[i];
  }
  if (recipe.contains("reverb")) {
    const json& r = recipe["reverb"];
    check_keys(r, {"mix", "size", "damp"}, "reverb");
    double m = std::clamp(num(r, "mix", 0.3), 0.0, 1.0);
    std::vector<double> wet = reverb(mix, num(r, "size", 0.5), num(r, "damp", 0.4));
    // Match the wet level to the dry one so "mix" means what it says.
    double k = rms(wet) > 0.0 ? rms(mix) / rms(wet) : 0.0;
    for (size_t i = 0; i < n; ++i) mix[i] = mix[i] * (1.0 - m) + wet[i] * k * m;
  }

  // DC blocker: low drones and asymmetric noise must not offset the output.
  double x1 = 0.0, y1 = 0.0;
  for (auto& v : mix) {
    // Passes changes and lets a constant level die away. The 0.998 puts the corner near 14 Hz,
    // below what is normally heard. It runs before the cut, so the loop's surplus gets the same
    // treatment.
    double y = v - x1 + 0.998 * y1;
    x1 = v;
    y1 = y;
    v = y;
  }

  const size_t out_n = static_cast<size_t>(std::lround(total * kFs));
  std::vector<double> out(mix.begin(), mix.begin() + static_cast<long>(out_n));
  if (xfade > 0.0) {
    const size_t xn = static_cast<size_t>(std::lround(xfade * kFs));
    for (size_t i = 0; i < xn && out_n + i < n; ++i) {
      // At i = 0 the output is purely the sample that follows the loop's last one, so the jump
      // back is seamless. The weight then moves to the normal start. The weights sum to 1, so
      // material that is the same on both sides keeps its level.
      double w = static_cast<double>(i) / static_cast<double>(xn);
      out[i] = mix[i] * w + mix[out_n + i] * (1.0 - w);
    }
  } else {
    const size_t fi = static_cast<size_t>(num(recipe, "fade_in", 0.0) * kFs);
    // The end fades for at least 2 ms and its last sample becomes zero, which prevents a click
    // when the sound stops. Loops skip both fades, as these would leave a gap at the seam.
    const size_t fo = static_cast<size_t>(std::max(0.002, num(recipe, "fade_out", 0.0)) * kFs);
    for (size_t i = 0; i < fi && i < out_n; ++i) out[i] *= static_cast<double>(i) / static_cast<double>(fi);
    for (size_t i = 0; i < fo && i < out_n; ++i) out[out_n - 1 - i] *= static_cast<double>(i) / static_cast<double>(fo);
  }

  // Scaling comes last, so the loudest sample of the finished sound equals peak. Layer gains
  // therefore matter only relative to each other. Near silence is refused, because the division
  // would blow up rounding noise.
  double top = 0.0;
  for (double v : out) top = std::max(top, std::abs(v));
  if (!(top > 1e-9)) fail("the recipe renders silence");
  std::vector<float> result(out_n);
  for (size_t i = 0; i < out_n; ++i) result[i] = static_cast<float>(out[i] * peak / top);
  return result;
}

}  // namespace ond::sfx
