/*
 * Asks the web for the other-games feed, the player's country and the games' icons, and takes in
 * the answers as they arrive. The controller keeps the id of each request, and web_on_http
 * compares an answer's id with those to pick its handler. The feed fills seven parallel lists in
 * the controller, where one index means the same game, so they must grow together. Icons are asked
 * for once the games are listed, and again later while one is missing. An answer that fails its
 * checks leaves the earlier state in place.
 */
#include "core/web.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/ctr.h"
#include "core/save.h"
#include "core/settings_config.h"
#include "platform/draw.h"
#include "platform/http.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/picture_decode.h"
#include "platform/system.h"
#include "platform/url.h"
#include "text/txt.h"

namespace ond {

const std::array<const char*, 27> kEuCountries = {
    "AT", "BE", "BG", "HU", "GR", "DE", "DK", "IT", "IE", "ES", "CY", "LU", "LV", "LT",
    "MT", "NL", "PT", "PL", "RO", "SI", "SK", "FR", "FI", "HR", "CZ", "SE", "EE"};

// The match is exact, so "de" is not found; on_geo lets only two capital letters through to here.
bool country_in_eu(const std::string& code) {
  for (const char* eu : kEuCountries)
    if (code == eu) return true;
  return false;
}

// Languages other than 0 and 2 send the address unchanged. An address that already has a query is
// extended with "&", so "?a=1" becomes "?a=1&locale=ru".
std::string feed_request_url(const std::string& base, int lan) {
  const char* locale = lan == 0 ? "ru" : lan == 2 ? "de" : nullptr;
  if (!locale) return base;
  return base + (base.find('?') == std::string::npos ? "?" : "&") + "locale=" + locale;
}

// The limit counts kept characters, not bytes, and a character is copied whole or not at all, so
// the cut never splits a UTF-8 sequence. Dropped bytes and control characters use up none of the
// limit.
std::string feed_clean_text(const std::string& s, size_t max_chars, bool keep_breaks) {
  std::string out;
  size_t chars = 0;
  for (size_t i = 0; i < s.size() && chars < max_chars;) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    bool valid = len > 0 && i + len <= s.size();
    // The lead byte gives its low bits and each following byte adds six: C3 A9 starts as 3 and
    // becomes 3 * 64 + 0x29 = 0xE9.
    uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (size_t k = 1; valid && k < len; ++k) {
      const auto cb = static_cast<unsigned char>(s[i + k]);
      valid = (cb & 0xC0) == 0x80;
      cp = (cp << 6) | (cb & 0x3F);
    }
    if (!valid) {  // a stray byte is dropped, never cut into
      ++i;
      continue;
    }
    const bool control = cp < 0x20 || cp == 0x7F || (cp >= 0x80 && cp <= 0x9F);
    if (!control || (keep_breaks && cp == '\n')) {
      out.append(s, i, len);
      ++chars;
    }
    i += len;
  }
  return out;
}

namespace {

constexpr double kMaxPriority = 1000000;
constexpr int kFirstIconCheck = 600;  // frames after the last game is listed
constexpr int kIconRecheck = 900;     // frames between later checks
constexpr size_t kMaxHeadingChars = 200;
constexpr size_t kMaxNameChars = 100;
constexpr size_t kMaxDescChars = 1000;

// The range is checked before the cast, because converting a double that does not fit an int is
// undefined. A missing id gives -1.
int request_id(const nlohmann::json& map) {
  const double id = json::get_number(map, "id", -1);
  return id >= 1 && id <= 2e9 ? static_cast<int>(id) : -1;
}

// A finished transfer with a 2xx answer; its body, or nothing.
std::optional<std::string> answer_body(const nlohmann::json& map) {
  if (json::get_number(map, "status", -1) != 0) return std::nullopt;
  const double code = json::get_number(map, "http_status", 0);
  if (code < 200 || code > 299) return std::nullopt;
  auto it = map.find("result");
  if (it == map.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

// ---------------------------------------------------------------- icons

http::Options icon_options(const config::WebSettings& s) {
  http::Options o;
  o.timeout_ms = s.icon_timeout_ms;
  o.max_bytes = s.icon_max_bytes;
  return o;
}

// The limit goes by place in the list, so the games nearest the front get icons. An address that
// read_game cleared is empty and is never asked for.
bool icon_fetchable(const ctr& c, size_t i, int max_icons) {
  return i < static_cast<size_t>(std::max(0, max_icons)) && i < c.projImUrls.size() &&
         !c.projImUrls[i].empty();
}

// Asks for every fetchable icon that is neither shown nor on its way.
// Returns whether any fetchable icon is still missing.
bool request_missing_icons(ctr& c) {
  const config::WebSettings s = config::web_settings();
  // New entries start at 0, which means no request is on its way; the loop below indexes both
  // lists with the same i.
  c.projIconReq.resize(c.projImages.size(), 0);
  bool missing = false;
  for (size_t i = 0; i < c.projImages.size(); ++i) {
    if (!icon_fetchable(c, i, s.max_icons) || c.projImages[i] >= 0) continue;
    missing = true;
    if (c.projIconReq[i] == 0) c.projIconReq[i] = http::http_get(c.projImUrls[i], icon_options(s));
  }
  return missing;
}

// Returns false when the id belongs to no icon. The id's place in projIconReq is the game's index,
// which holds because insert_game shifts all the lists alike. The id is cleared before the answer
// is examined, so after any failure the image stays missing and the next check asks again.
bool on_icon(ctr& c, int id, const nlohmann::json& map) {
  auto it = std::find(c.projIconReq.begin(), c.projIconReq.end(), id);
  if (it == c.projIconReq.end()) return false;
  const size_t i = static_cast<size_t>(it - c.projIconReq.begin());
  *it = 0;
  if (i >= c.projImages.size()) return true;
  std::optional<std::string> body = answer_body(map);
  if (!body) {
    log_info("web: icon " + std::to_string(i) + " did not arrive; asked again later");
    return true;
  }
  std::string why;
  SDL_Surface* pic = picture::decode(*body, &why);
  if (!pic) {
    log_info("web: icon " + std::to_string(i) + " is not a usable picture (" + why + ")");
    return true;
  }
  const int ox = pic->w / 2, oy = pic->h / 2;
  const int spr = gfx::sprite_add_surface(pic, ox, oy);
  if (spr < 0) return true;
  // A picture already shown for this game is deleted before its number is overwritten, since
  // nothing here would remember it afterwards.
  if (c.projImages[i] >= 0) gfx::sprite_delete(c.projImages[i]);
  c.projImages[i] = spr;
  return true;
}

// ---------------------------------------------------------------- feed

struct FeedGame {
  std::string name, desc, url, icon;
  double prior = 0;
};

// All four texts and a finite number are required, or the game is refused as a whole. An unusable
// link is milder: it is emptied and the game stays. A priority of -3 becomes 0, which on_feed
// treats as unranked.
bool read_game(const nlohmann::json& g, FeedGame& out) {
  if (!g.is_object()) return false;
  auto text = [&](const char* key, std::string& to) {
    auto it = g.find(key);
    if (it == g.end() || !it->is_string()) return false;
    to = it->get<std::string>();
    return true;
  };
  if (!text("NAME", out.name) || !text("DESC", out.desc) || !text("URL", out.url) ||
      !text("ICO_URL", out.icon))
    return false;
  auto num = g.find("NUM");
  if (num == g.end() || !num->is_number()) return false;
  const double prior = num->get<double>();
  if (!std::isfinite(prior)) return false;
  out.prior = std::clamp(prior, 0.0, kMaxPriority);
  out.name = feed_clean_text(out.name, kMaxNameChars, false);
  out.desc = feed_clean_text(out.desc, kMaxDescChars, true);
  // A link that could not be opened safely opens nothing.
  if (!url::is_safe_https_url(out.url)) out.url.clear();
  if (!url::is_safe_https_url(out.icon)) out.icon.clear();
  return true;
}

// Where a game with priority `prior` (above 0.5) goes in a non-empty list:
// in front when it outranks the first game; else at the first game holding
// prior, prior + 1, prior + 2, ... up to the first game's priority; with no
// such game, before the first game of lower priority, or at the end.
size_t ranked_position(const std::vector<double>& priors, double prior) {
  // The list must not be empty, as the first priority is read here. With priorities 5, 3, 1 a new
  // 3 matches at steps 2 and 0; the smaller step wins and it goes to index 1, ahead of its equal.
  // A new 2.5 is no whole step from any of them, so it goes to index 2, before the 1.
  const double limit = priors[0] - prior;
  size_t best = priors.size();
  double best_step = 0;
  for (size_t k = 0; k < priors.size(); ++k) {
    const double step = std::round(priors[k] - prior);
    if (step < 0 || step > limit || prior + step != priors[k]) continue;
    if (best == priors.size() || step < best_step) {
      best = k;
      best_step = step;
    }
  }
  if (best < priors.size()) return best;
  for (size_t k = 0; k < priors.size(); ++k)
    if (priors[k] < prior) return k;
  return priors.size();
}

// The position may be at most the current length. Image -1 and request 0 mark the icon as neither
// loaded nor asked for, which is what request_missing_icons looks for.
void insert_game(ctr& c, size_t pos, FeedGame&& g) {
  auto at = [pos](auto& list) { return list.begin() + static_cast<long>(pos); };
  c.projNames.insert(at(c.projNames), std::move(g.name));
  c.projDescs.insert(at(c.projDescs), std::move(g.desc));
  c.projPriors.insert(at(c.projPriors), g.prior);
  c.projUrls.insert(at(c.projUrls), std::move(g.url));
  c.projImUrls.insert(at(c.projImUrls), std::move(g.icon));
  c.projImages.insert(at(c.projImages), -1);
  c.projIconReq.insert(at(c.projIconReq), 0);
}

void on_feed(ctr& c, const nlohmann::json& map) {
  std::optional<std::string> body = answer_body(map);
  if (!body) {
    log_info("web: no other-games feed this time");
    return;
  }
  // A list that already has games is kept, so a later feed cannot add them twice.
  if (!c.projPriors.empty()) return;
  std::optional<nlohmann::json> doc = json::parse(*body);
  if (!doc || !doc->is_object()) {
    log_info("web: the other-games feed is not a JSON object; ignored");
    return;
  }
  auto games = doc->find("array");
  if (games == doc->end() || !games->is_array()) {
    log_info("web: the other-games feed lists no games; ignored");
    return;
  }

  auto feed = doc->find("feed");
  if (feed != doc->end() && feed->is_string()) {
    std::string heading = feed_clean_text(feed->get<std::string>(), kMaxHeadingChars, true);
    txt* t = TXT_or_null();
    if (t && !heading.empty()) t->feedbackStr = std::move(heading);
  }
  auto timer = doc->find("timer");
  if (timer != doc->end() && timer->is_number()) {
    const double secs = timer->get<double>();
    if (std::isfinite(secs) && secs >= 30 && secs <= 3600) {
      // The delay is kept in seconds and the alarm in frames, at 60 a second: 45 seconds set it to
      // 2700.
      c.adDelay = secs;
      // The running pause starts again with the new length.
      c.alarm[2] = static_cast<int>(std::lround(secs * 60));
    }
  }

  // first_zero counts the ranked games placed so far. They stay together at the front, since a
  // ranked game goes before any of lower priority, so this is also the first index open to an
  // unranked one. With two ranked games among five, the place is drawn between 2 and 5.
  size_t first_zero = 0, pos = 0, skipped = 0;
  bool inserted = false;
  for (const nlohmann::json& entry : *games) {
    FeedGame g;
    if (!read_game(entry, g)) {
      ++skipped;
      continue;
    }
    const size_t n = c.projPriors.size();
    if (g.prior <= 0.5) {
      // Games without a priority go anywhere after the ranked ones so far.
      const int lo = static_cast<int>(std::min(first_zero, n));
      pos = static_cast<size_t>(sys::irandom_range(lo, static_cast<int>(n)));
    } else {
      // In an empty list pos is still 0, and ranked_position must not be called.
      if (n > 0) pos = c.projPriors[0] < g.prior ? 0 : ranked_position(c.projPriors, g.prior);
      ++first_zero;
    }
    insert_game(c, std::min(pos, n), std::move(g));
    inserted = true;
  }
  if (skipped > 0) log_info("web: skipped " + std::to_string(skipped) + " malformed feed games");
  if (!inserted) return;
  // The first requests go out at once; the alarm is for checking later which icons are still
  // missing.
  c.alarm[1] = kFirstIconCheck;
  request_missing_icons(c);
}

// ---------------------------------------------------------------- country

bool is_country_code(const std::string& s) {
  return s.size() == 2 && s[0] >= 'A' && s[0] <= 'Z' && s[1] >= 'A' && s[1] <= 'Z';
}

// A failed transfer, bad JSON or a missing field all leave the code empty, so the one check below
// catches every case. Only a usable code marks the country as known and records the answer.
// Outside the listed countries geoQuest keeps the value it had.
void on_geo(ctr& c, const nlohmann::json& map) {
  std::optional<std::string> body = answer_body(map);
  std::optional<nlohmann::json> doc;
  if (body) doc = json::parse(*body);
  const std::string field = config::web_settings().geo_country_field;
  std::string code;
  if (doc && doc->is_object()) {
    auto it = doc->find(field);
    if (it != doc->end() && it->is_string()) code = it->get<std::string>();
  }
  if (!is_country_code(code)) {
    log_info("web: no usable country answer; the country stays unknown");
    return;
  }
  c.country_known = 1;
  if (country_in_eu(code)) c.geoQuest = 1;
  write_geo_answered();
}

}  // namespace

// ---------------------------------------------------------------- requests

void web_send_geo_request(ctr& c) {
  const config::WebSettings s = config::web_settings();
  http::Options o;
  o.timeout_ms = s.geo_timeout_ms;
  o.max_bytes = s.geo_max_bytes;
  // A repeated call replaces the id, so the answer to the earlier request no longer counts as the
  // country's.
  c.geoRequest = http::http_get(s.geo_url, o);
}

void web_send_feed_request(ctr& c) {
  if (c.pojsJson != -1) return;  // once per start, whatever the language does later
  const config::WebSettings s = config::web_settings();
  txt* t = TXT_or_null();
  http::Options o;
  o.timeout_ms = s.feed_timeout_ms;
  o.max_bytes = s.feed_max_bytes;
  // Without a text object language 1 is assumed, which adds no locale.
  c.pojsJson = http::http_get(feed_request_url(s.feed_url, t ? t->lan : 1), o);
}

void web_retry_icons(ctr& c) {
  // The alarm is set again only while an icon is missing, so the checks end by themselves. An icon
  // still on its way counts as missing but is not requested twice.
  if (request_missing_icons(c)) c.alarm[1] = kIconRecheck;
}

void web_on_http(ctr& c, const nlohmann::json& map) {
  if (!map.is_object()) return;
  const int id = request_id(map);
  // pojsJson is -1 until the feed is asked for, so an invalid id must stop here or it would match.
  if (id < 0) return;
  if (id == c.pojsJson) {
    on_feed(c, map);
  } else if (id == c.geoRequest) {
    on_geo(c, map);
  } else {
    // Ids that are neither the feed's nor the country's are tried as icons; an unknown one is
    // ignored.
    on_icon(c, id, map);
  }
}

void web_free_icons(ctr& c) {
  for (int& spr : c.projImages) {
    if (spr >= 0) gfx::sprite_delete(spr);
    // The -1 keeps a second call from deleting the same sprite again and lets the icon be fetched
    // anew.
    spr = -1;
  }
}

}  // namespace ond
