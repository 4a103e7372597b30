#pragma once
// The host system as the game sees it: platform, language, display, random
// numbers. Every value can be fixed by an option so runs are reproducible.
#include <cstdint>
#include <string>

namespace ond::sys {

enum class Platform { Windows, Android, iOS, Desktop };

Platform platform();
void set_platform(Platform p);
bool set_platform(const std::string& name);  // "windows", "android", "ios", "desktop"
std::string platform_name();
bool is_mobile();

// Two-letter code of the system's preferred language ("en", "ru", ...).
std::string system_language();
void set_system_language(const std::string& code);  // "" = ask the system

// The physical display (phones use its aspect for the view).
int display_width();
int display_height();
void set_display_size(int w, int h);

// One seedable generator for the whole game.
void random_seed(uint64_t seed);
uint64_t random_get_seed();
void randomize();  // a fresh seed, unless one was fixed by an option
void fix_seed(uint64_t seed);
double random(double n);                 // [0, n)
double random_range(double a, double b); // [a, b)
int irandom(int n);                      // 0..n inclusive
int irandom_range(int a, int b);         // a..b inclusive

}  // namespace ond::sys
