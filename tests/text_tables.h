/*
 * Gives the table tests shared access to parsed data: each cached accessor loads its file under
 * ONDREL_SOURCE_DIR on first use and returns a reference that lasts for the whole run. A failed
 * load is reported as a test failure with the loader's message, and an empty value takes its
 * place.
 */
#pragma once
// The committed text tables, their form and their rules, read once for the
// table tests.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/table_rules.h"

namespace texttest {

inline std::string source_path(const std::string& rel) { return std::string(ONDREL_SOURCE_DIR) + "/" + rel; }

// Reads the file again on every call, and on failure the caller still receives an empty optional
// to handle.
inline std::optional<ond::text::Table> table_at(const std::string& rel) {
    std::string error;
    auto t = ond::text::load_table(source_path(rel), &error);
    EXPECT_TRUE(t) << error;
    return t;
}

inline const ond::text::Table& english() {
    static const ond::text::Table table = table_at("text/en.txt").value_or(ond::text::Table{});
    return table;
}

inline const ond::text::Form& common_form() {
    static const ond::text::Form form = [] {
        std::string error;
        auto f = ond::text::load_form(source_path("text/form.txt"), &error);
        EXPECT_TRUE(f) << error;
        return f.value_or(ond::text::Form{});
    }();
    return form;
}

inline const ond::text::Rules& rules() {
    static const ond::text::Rules r = [] {
        std::string error;
        auto r = ond::text::load_rules(source_path("text/rules.json"), &error);
        EXPECT_TRUE(r) << error;
        return r.value_or(ond::text::Rules{});
    }();
    return r;
}

}  // namespace texttest
