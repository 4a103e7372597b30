#pragma once
// Analytics: named events with a map of text parameters. There is no
// collector to send them to here, so each one is kept in memory and written
// as one line to analytics.log in the save area.
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace ond::analytics {

// `params` is an object of text values (numbers are written as they print;
// null counts as no parameters).
void send(const std::string& event, const nlohmann::json& params);

// "[Name] Key:value Key:value", keys in the map's order. Line breaks and
// other control characters become blanks, so one event stays one line.
std::string format_line(const std::string& event, const nlohmann::json& params);

// The same with the parameters kept in the order given, for the log line.
void send_ordered(const std::string& event, const nlohmann::ordered_json& params);
std::string format_line_ordered(const std::string& event, const nlohmann::ordered_json& params);

// Everything sent since the last clear(), oldest first.
const std::vector<std::pair<std::string, nlohmann::json>>& sent();
void clear();

}  // namespace ond::analytics
