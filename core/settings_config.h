#pragma once
// Addresses, limits and advert unit ids the game is built with. Only the two
// addresses (and the country timeout) can be changed from outside, through
// environment variables, so tests can point the game at a local server.
#include <cstddef>
#include <string>

namespace ond::config {

inline constexpr const char* kDefaultFeedUrl = "https://feed.tarnwell.example/ondrel/games.json";
inline constexpr const char* kDefaultGeoUrl = "https://geo.tarnwell.example/country";

// Pages the game opens in the browser; fixed, never taken from outside.
inline constexpr const char* kSocialUrl = "https://social.tarnwell.example/ondrel";
inline constexpr const char* kStoreUrl = "https://store.tarnwell.example/ondrel";
inline constexpr const char* kPrivacyPolicyUrl = "https://tarnwell.example/ondrel/privacy";

struct WebSettings {
  std::string feed_url = kDefaultFeedUrl;  // ONDREL_FEED_URL
  std::string geo_url = kDefaultGeoUrl;    // ONDREL_GEO_URL
  // The field of the country answer that holds the two-letter code.
  std::string geo_country_field = "countryCode";
  long feed_timeout_ms = 10000;
  long geo_timeout_ms = 5000;  // ONDREL_GEO_TIMEOUT_MS (100 to 60000)
  long icon_timeout_ms = 15000;
  size_t feed_max_bytes = 256 * 1024;
  size_t geo_max_bytes = 256 * 1024;
  size_t icon_max_bytes = 1024 * 1024;
  int max_icons = 32;  // games of the feed whose icons are fetched
};

struct AdSettings {
  // Phones other than iOS, and the desktop house advert, use these; iOS
  // creates its units with empty ids.
  std::string interstitial_unit = "tarnwell-ondrel-interstitial";
  std::string rewarded_unit = "tarnwell-ondrel-rewarded";
};

// The defaults with the environment's overrides. An override that is not a
// safe https address is ignored (logged once) and the default stays.
WebSettings web_settings();
AdSettings ad_settings();

}  // namespace ond::config
