/*
 * Turns each event into a single text line, keeps the event in memory and appends the line to a
 * log file. Both send functions follow the same path: build an object of parameters, format the
 * line, add to the shared history, then write. They differ in key order: the plain one follows the
 * sorted order of its JSON map, the ordered one the order in which the caller added the keys.
 */
#include "platform/analytics.h"

#include <fstream>

#include "platform/files.h"
#include "platform/log.h"

namespace ond::analytics {
namespace {

std::vector<std::pair<std::string, nlohmann::json>>& history() {
  static std::vector<std::pair<std::string, nlohmann::json>> h;
  return h;
}

// Control characters (C0, DEL, C1) and the Unicode line and paragraph
// separators each become one blank; other UTF-8 passes through untouched.
std::string one_line(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    // Looks k bytes ahead and gives 0 past the end, so a sequence cut short at the end of the text
    // matches no pair or triple below and is copied as it is.
    const auto next = [&](size_t k) {
      return i + k < s.size() ? static_cast<unsigned char>(s[i + k]) : 0;
    };
    if (b < 0x20 || b == 0x7F) {
      out += ' ';
    } else if (b == 0xC2 && next(1) >= 0x80 && next(1) <= 0x9F) {
      out += ' ';
      // Skips the second byte, so the pair C2 85 (U+0085) becomes one blank, not two.
      i += 1;
    } else if (b == 0xE2 && next(1) == 0x80 && (next(2) == 0xA8 || next(2) == 0xA9)) {
      out += ' ';
      // Skips the two remaining bytes of E2 80 A8 or E2 80 A9.
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// Strings come out without quotes and null as nothing; other values are printed as compact JSON,
// so 3 gives "3" and a nested list stays on one line.
std::string text_of(const nlohmann::json& v) {
  if (v.is_string()) return v.get<std::string>();
  if (v.is_null()) return "";
  // Bad UTF-8 in a nested string must not throw out of a report.
  return v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

// Event "Level" with {"n": 3} gives "[Level] n:3".
std::string format_line(const std::string& event, const nlohmann::json& params) {
  std::string line = "[" + one_line(event) + "]";
  if (params.is_object()) {
    for (auto it = params.begin(); it != params.end(); ++it)
      line += " " + one_line(it.key()) + ":" + one_line(text_of(it.value()));
  } else if (!params.is_null()) {
    log_once("analytics.params." + event,
             "analytics: parameters of " + event + " are not a map; sent without them");
  }
  return line;
}

void send(const std::string& event, const nlohmann::json& params) {
  // Parameters that are not an object become an empty one, so each history entry holds an object.
  const nlohmann::json map = params.is_object() ? params : nlohmann::json::object();
  const std::string line = format_line(event, params);
  history().emplace_back(event, map);

  const std::string path = files::save_path("analytics.log");
  // Opened for each event and closed on return, so no line waits in a buffer between events.
  // Binary mode keeps the line end a bare '\n' on Windows too.
  std::ofstream out(path, std::ios::app | std::ios::binary);
  if (out) out << line << '\n';
  // Tested again after the write, so one check reports both a failed open and a write error the
  // stream has noticed.
  if (!out) log_once("analytics.log", "analytics: cannot write " + path);
}

std::string format_line_ordered(const std::string& event, const nlohmann::ordered_json& params) {
  std::string line = "[" + one_line(event) + "]";
  if (!params.is_object()) return line;
  for (auto it = params.begin(); it != params.end(); ++it)
    line += " " + one_line(it.key()) + ":" + one_line(text_of(nlohmann::json(it.value())));
  return line;
}

void send_ordered(const std::string& event, const nlohmann::ordered_json& params) {
  // The history entry is a plain map with sorted keys; only the log line keeps the given order.
  // With b added before a, the line reads b then a, while the entry lists a first.
  nlohmann::json map = nlohmann::json::object();
  if (params.is_object())
    for (auto it = params.begin(); it != params.end(); ++it) map[it.key()] = nlohmann::json(it.value());
  const std::string line = format_line_ordered(event, params);
  history().emplace_back(event, map);

  const std::string path = files::save_path("analytics.log");
  std::ofstream out(path, std::ios::app | std::ios::binary);
  if (out) out << line << '\n';
  if (!out) log_once("analytics.log", "analytics: cannot write " + path);
}

const std::vector<std::pair<std::string, nlohmann::json>>& sent() { return history(); }
void clear() { history().clear(); }

}  // namespace ond::analytics
