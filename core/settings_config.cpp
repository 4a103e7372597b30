/*
 * Starts from the defaults in the settings structs and lets three environment variables replace
 * one value each, once the new value passes its check. A missing, empty or refused variable leaves
 * its field alone, and the environment is read again on each call.
 */
#include "core/settings_config.h"

#include <cstdlib>

#include "platform/log.h"
#include "platform/url.h"

namespace ond::config {
namespace {

void override_url(const char* var, std::string& value) {
  const char* env = std::getenv(var);
  if (!env || !*env) return;
  if (!url::is_safe_https_url(env)) {
    log_once(std::string("config.") + var,
             std::string("config: ") + var + " is not a safe https address; the default stays");
    return;
  }
  value = env;
}

// The whole text must be a number: "5000ms" stops at the m and is refused.
void override_ms(const char* var, long lo, long hi, long& value) {
  const char* env = std::getenv(var);
  if (!env || !*env) return;
  char* end = nullptr;
  long v = std::strtol(env, &end, 10);
  if (end == env || *end != '\0' || v < lo || v > hi) {
    log_once(std::string("config.") + var,
             std::string("config: ") + var + " is not a number of milliseconds; ignored");
    return;
  }
  value = v;
}

}  // namespace

WebSettings web_settings() {
  WebSettings s;
  override_url("ONDREL_FEED_URL", s.feed_url);
  override_url("ONDREL_GEO_URL", s.geo_url);
  override_ms("ONDREL_GEO_TIMEOUT_MS", 100, 60000, s.geo_timeout_ms);
  return s;
}

AdSettings ad_settings() { return AdSettings{}; }

}  // namespace ond::config
