#pragma once
// One place for diagnostic output, so tests can silence or capture it.
#include <cstdio>
#include <string>

namespace ond {

enum class LogLevel { Debug, Info, Warn, Error };

void log_write(LogLevel level, const std::string& msg);
// Logs a message only the first time this key is seen (missing pictures etc.).
void log_once(const std::string& key, const std::string& msg);
void log_set_quiet(bool quiet);

inline void log_info(const std::string& m) { log_write(LogLevel::Info, m); }
inline void log_warn(const std::string& m) { log_write(LogLevel::Warn, m); }
inline void log_error(const std::string& m) { log_write(LogLevel::Error, m); }

}  // namespace ond
