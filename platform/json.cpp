/*
 * Guards nlohmann's JSON library for text of unknown quality. parse checks size and nesting first,
 * then parses with exceptions turned off, so bad input comes back as nullopt. The getters look a
 * field up through member and fall back to the caller's default when it is missing or of an
 * unsuitable type.
 */
#include "platform/json.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace ond::json {
namespace {

// The parser copes with any depth, but later recursive walks (dump,
// comparisons) would not, so deep nesting is refused before parsing.
bool nesting_within(const std::string& text, int max_depth) {
  // Brackets inside strings do not count, and an escaped quote does not end a string. With a limit
  // of 1, ["[["] passes while [[1]] is refused.
  int depth = 0;
  bool in_string = false;
  bool escaped = false;
  for (char c : text) {
    if (in_string) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      if (++depth > max_depth) return false;
    } else if (c == ']' || c == '}') {
      // Surplus closing brackets can take this below zero; the parser itself rejects such text
      // afterwards.
      --depth;
    }
  }
  return true;
}

// The pointer refers into obj and is good only while obj lives unchanged.
const nlohmann::json* member(const nlohmann::json& obj, const char* key) {
  if (!key || !obj.is_object()) return nullptr;
  auto it = obj.find(key);
  return it == obj.end() ? nullptr : &*it;
}

}  // namespace

std::optional<nlohmann::json> parse(const std::string& text) {
  if (text.size() > kMaxInputBytes || !nesting_within(text, kMaxDepth)) return std::nullopt;
  try {
    nlohmann::json value = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
    // With exceptions off, a syntax error shows up as a discarded value.
    if (value.is_discarded()) return std::nullopt;
    return value;
  } catch (...) {
    return std::nullopt;  // out of memory
  }
}

std::string dump(const nlohmann::json& value) {
  try {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  } catch (...) {
    return "null";
  }
}

std::string get_string(const nlohmann::json& obj, const char* key, const std::string& def) {
  const nlohmann::json* v = member(obj, key);
  if (!v) return def;
  if (v->is_string()) return v->get_ref<const std::string&>();
  if (v->is_number_integer()) {
    // Unsigned values are read as such, since those above the int64 maximum would not fit the
    // signed type.
    return v->is_number_unsigned() ? std::to_string(v->get<std::uint64_t>())
                                   : std::to_string(v->get<std::int64_t>());
  }
  if (v->is_number_float()) {
    double d = v->get<double>();
    if (!std::isfinite(d)) return def;
    // Whole numbers read as whole numbers ("3", not "3.0").
    if (d == std::floor(d) && std::fabs(d) < 1e15) return std::to_string(static_cast<long long>(d));
    // Fractions and large values end here: 2.5 gives "2.5". Below 1e15 whole doubles are exact and
    // fit a long long.
    return dump(*v);
  }
  return def;
}

double get_number(const nlohmann::json& obj, const char* key, double def) {
  const nlohmann::json* v = member(obj, key);
  if (!v) return def;
  double d = def;
  if (v->is_number()) {
    d = v->get<double>();
  } else if (v->is_string()) {
    const std::string& s = v->get_ref<const std::string&>();
    size_t b = s.find_first_not_of(" \t\r\n");
    size_t e = s.find_last_not_of(" \t\r\n");
    if (b == std::string::npos) return def;
    const char* first = s.data() + b;
    const char* last = s.data() + e + 1;
    // from_chars takes no plus sign; "+-1" must still fail.
    if (*first == '+' && last - first > 1 && first[1] != '-') ++first;
    auto [ptr, ec] = std::from_chars(first, last, d);
    // Trailing text fails the whole string, so "12px" gives def, not 12.
    if (ec != std::errc() || ptr != last) return def;
  } else {
    return def;
  }
  // Catches "inf" and "nan", which from_chars accepts.
  return std::isfinite(d) ? d : def;
}

}  // namespace ond::json
