#pragma once
// The two web requests: the other-games feed and the player's country.
#include <array>
#include <string>

#include <nlohmann/json.hpp>

namespace ond {

class ctr;

void web_send_geo_request(ctr& c);
void web_send_feed_request(ctr& c);
void web_retry_icons(ctr& c);
void web_on_http(ctr& c, const nlohmann::json& map);

// Frees the feed's icon pictures (the controller's end).
void web_free_icons(ctr& c);

// The member states of the European Union.
extern const std::array<const char*, 27> kEuCountries;
bool country_in_eu(const std::string& code);

// The feed address with the locale query for Russian (lan 0) or German (lan 2).
std::string feed_request_url(const std::string& base, int lan);

// Control characters other than line breaks (and those too, unless
// keep_breaks) removed, then cut to max_chars characters.
std::string feed_clean_text(const std::string& s, size_t max_chars, bool keep_breaks);

}  // namespace ond
