#pragma once
// JSON for answers from the network: nothing here throws, whatever arrives.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace ond::json {

// Bodies longer than this, or nested deeper, are refused as malformed.
constexpr size_t kMaxInputBytes = 8u << 20;
constexpr int kMaxDepth = 128;

// nullopt for malformed, oversized or too deeply nested text.
std::optional<nlohmann::json> parse(const std::string& text);

// Compact text; invalid UTF-8 in strings becomes U+FFFD.
std::string dump(const nlohmann::json& value);

// obj[key] as text: a string as is, a number written out; else def.
std::string get_string(const nlohmann::json& obj, const char* key, const std::string& def);

// obj[key] as a number: a number, or a string holding one; else def.
// Non-finite values give def.
double get_number(const nlohmann::json& obj, const char* key, double def);

}  // namespace ond::json
