#pragma once
// Opening web links from the game (other games, store pages). Only plain
// https addresses ever reach the system.
#include <string>
#include <vector>

namespace ond::url {

constexpr size_t kMaxUrlBytes = 2048;

// An absolute https:// address, at most kMaxUrlBytes long, with a host, made
// of printable ASCII only (no blanks, control bytes or backslashes) and
// without user names or passwords.
bool is_safe_https_url(const std::string& url);

// Refuses (false, logged) anything that is not safe. Headless: records the
// address instead of opening it. Otherwise hands it to SDL_OpenURL.
bool open_url(const std::string& url);

void set_headless(bool headless);

// Addresses recorded in headless mode, oldest first. Game thread only.
const std::vector<std::string>& opened_urls();
void clear_opened_urls();

}  // namespace ond::url
