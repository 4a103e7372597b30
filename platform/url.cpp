/*
 * Checks an address purely as text before it can leave the game: length and scheme, then each
 * byte, then the host and port cut out ahead of the path. open_url runs this check before it looks
 * at the headless switch, so a recorded address has passed the same test as one handed to SDL. The
 * switch and the record last for the whole process, and changing the switch leaves the record as
 * it is.
 */
#include "platform/url.h"

#include <SDL.h>

#include <cctype>

#include "platform/log.h"

namespace ond::url {
namespace {

bool g_headless = false;

// Built on first use; opened_urls returns this same vector, so a later open_url or clear shows
// through a reference already held.
std::vector<std::string>& recorded() {
  static std::vector<std::string> urls;
  return urls;
}

bool is_host_char(unsigned char c) {
  return std::isalnum(c) || c == '.' || c == '-' || c == '_' || c == '~' || c == '%';
}

// Five digits at most keep value within 99999, so it cannot overflow; "65536" still fails the
// range, while "00080" passes as 80.
bool valid_port(const std::string& port) {
  if (port.empty() || port.size() > 5) return false;
  long value = 0;
  for (unsigned char c : port) {
    if (!std::isdigit(c)) return false;
    value = value * 10 + (c - '0');
  }
  return value >= 1 && value <= 65535;
}

bool valid_authority(const std::string& auth) {
  if (auth.empty()) return false;
  // Credentials in a link are a disguise trick ("https://bank.com@evil/").
  if (auth.find('@') != std::string::npos) return false;
  std::string host;
  std::string rest;
  if (auth[0] == '[') {
    size_t close = auth.find(']');
    if (close == std::string::npos || close == 1) return false;
    for (size_t i = 1; i < close; ++i) {
      unsigned char c = static_cast<unsigned char>(auth[i]);
      if (!std::isxdigit(c) && c != ':' && c != '.') return false;
    }
    host = auth.substr(0, close + 1);
    rest = auth.substr(close + 1);
  } else {
    size_t colon = auth.find(':');
    host = auth.substr(0, colon);
    // The colon stays in rest, so "host:" fails on an empty port and "a:1:2" on the second colon.
    rest = colon == std::string::npos ? "" : auth.substr(colon);
    if (host.empty()) return false;
    for (unsigned char c : host) {
      if (!is_host_char(c)) return false;
    }
  }
  if (rest.empty()) return true;
  return rest[0] == ':' && valid_port(rest.substr(1));
}

}  // namespace

bool is_safe_https_url(const std::string& url) {
  static constexpr char kScheme[] = "https://";
  constexpr size_t kSchemeLen = sizeof(kScheme) - 1;
  if (url.size() <= kSchemeLen || url.size() > kMaxUrlBytes) return false;
  for (size_t i = 0; i < kSchemeLen; ++i) {
    if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
  }
  for (unsigned char c : url) {
    // Printable ASCII only: no blanks, control bytes, backslashes, or raw
    // non-ASCII that could hide a look-alike host.
    if (c <= 0x20 || c >= 0x7f || c == '\\') return false;
  }
  size_t end = url.find_first_of("/?#", kSchemeLen);
  return valid_authority(url.substr(kSchemeLen, end == std::string::npos ? std::string::npos
                                                                          : end - kSchemeLen));
}

bool open_url(const std::string& url) {
  if (!is_safe_https_url(url)) {
    // The address may be hostile; log only a short, harmless prefix.
    std::string shown;
    for (unsigned char c : url.substr(0, 80)) shown += (c >= 0x20 && c < 0x7f) ? char(c) : '?';
    log_warn("url: refused to open \"" + shown + "\"");
    return false;
  }
  if (g_headless) {
    recorded().push_back(url);
    return true;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    log_warn(std::string("url: could not open a link: ") + SDL_GetError());
    return false;
  }
  return true;
}

void set_headless(bool headless) { g_headless = headless; }

const std::vector<std::string>& opened_urls() { return recorded(); }

void clear_opened_urls() { recorded().clear(); }

}  // namespace ond::url
