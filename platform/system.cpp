/*
 * Answers what the game asks about its host and deals its random numbers, all from one static
 * State. Platform and language are overrides that fall back on the real system while unset, and
 * the display size is the one last set. The random functions share one generator, so each draw
 * shifts those that follow.
 */
#include "platform/system.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <optional>
#include <random>

namespace ond::sys {
namespace {

struct State {
  std::optional<Platform> platform;
  std::string lang;
  int dw = 1600, dh = 900;
  std::mt19937_64 rng{12345};
  // Equal to the generator's starting seed above, so random_get_seed() is right before any
  // seeding.
  uint64_t seed = 12345;
  std::optional<uint64_t> fixed;
};

State& S() {
  static State s;
  return s;
}

Platform host_platform() {
#if defined(_WIN32)
  return Platform::Windows;
#elif defined(__ANDROID__)
  return Platform::Android;
#elif defined(__APPLE__) && defined(TARGET_OS_IPHONE) && TARGET_OS_IPHONE
  return Platform::iOS;
#else
  return Platform::Desktop;
#endif
}

}  // namespace

Platform platform() { return S().platform.value_or(host_platform()); }
void set_platform(Platform p) { S().platform = p; }

// Case does not matter. An unknown name returns false and leaves the platform as it was.
bool set_platform(const std::string& name) {
  std::string n;
  for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (n == "windows") set_platform(Platform::Windows);
  else if (n == "android") set_platform(Platform::Android);
  else if (n == "ios") set_platform(Platform::iOS);
  else if (n == "desktop" || n == "linux") set_platform(Platform::Desktop);
  else return false;
  return true;
}

std::string platform_name() {
  switch (platform()) {
    case Platform::Windows: return "windows";
    case Platform::Android: return "android";
    case Platform::iOS: return "ios";
    default: return "desktop";
  }
}

bool is_mobile() { return platform() == Platform::Android || platform() == Platform::iOS; }

std::string system_language() {
  // An override is returned as given, without the cutting and lower-casing below.
  if (!S().lang.empty()) return S().lang;
  std::string code = "en";
  if (SDL_Locale* loc = SDL_GetPreferredLocales()) {
    if (loc[0].language) code = loc[0].language;
    SDL_free(loc);
  }
  code = code.substr(0, 2);
  for (char& c : code) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return code;
}

void set_system_language(const std::string& code) { S().lang = code; }

int display_width() { return S().dw; }
int display_height() { return S().dh; }
// Sizes below 1 become 1, so an aspect ratio taken from them cannot divide by zero.
void set_display_size(int w, int h) {
  S().dw = std::max(1, w);
  S().dh = std::max(1, h);
}

void random_seed(uint64_t seed) {
  S().seed = seed;
  S().rng.seed(seed);
}

uint64_t random_get_seed() { return S().seed; }

// Seeds at once and also makes each later randomize() restart the same sequence.
void fix_seed(uint64_t seed) {
  S().fixed = seed;
  random_seed(seed);
}

void randomize() {
  if (S().fixed) {
    random_seed(*S().fixed);
    return;
  }
  random_seed(static_cast<uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count()));
}

// The draw lies in [0, 1) and is scaled by n, so random_range(5, 8) is 5 plus a value from 0 up to
// 3.
double random(double n) {
  std::uniform_real_distribution<double> d(0.0, 1.0);
  return d(S().rng) * n;
}

double random_range(double a, double b) { return a + random(b - a); }

int irandom(int n) {
  // Returns without drawing, so the generator does not advance.
  if (n <= 0) return 0;
  std::uniform_int_distribution<int> d(0, n);
  return d(S().rng);
}

int irandom_range(int a, int b) {
  // The distribution requires its lower bound first; bounds given the wrong way round are
  // accepted.
  if (b < a) std::swap(a, b);
  std::uniform_int_distribution<int> d(a, b);
  return d(S().rng);
}

}  // namespace ond::sys
