/*
 * Writes level-tagged lines to stderr under one mutex, and remembers the keys already used so that
 * log_once lets each through a single time.
 */
#include "platform/log.h"

#include <mutex>
#include <set>

namespace ond {
namespace {
std::mutex g_log_mutex;
bool g_quiet = false;
std::set<std::string>& once_keys() {
  // Built on first use, so logging during static initialisation finds a ready set.
  static std::set<std::string> keys;
  return keys;
}
}  // namespace

void log_set_quiet(bool quiet) { g_quiet = quiet; }

void log_write(LogLevel level, const std::string& msg) {
  std::lock_guard<std::mutex> lock(g_log_mutex);
  if (g_quiet && level < LogLevel::Warn) return;
  static const char* names[] = {"debug", "info", "warn", "error"};
  std::fprintf(stderr, "[ondrel %s] %s\n", names[static_cast<int>(level)], msg.c_str());
}

void log_once(const std::string& key, const std::string& msg) {
  {
    std::lock_guard<std::mutex> lock(g_log_mutex);
    if (!once_keys().insert(key).second) return;
  }
  // Called after the block has released the mutex, because log_write locks it again.
  log_write(LogLevel::Warn, msg);
}

}  // namespace ond
