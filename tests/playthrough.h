#pragma once
// What the playthrough tests share: an undrawn boot, a text probe for save
// files, and the turn of a broken path into a failure that names its place.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "tests/harness.h"
#include "tests/play.h"

namespace ondtest {

// Nothing in a playthrough looks at pictures, so frames skip drawing.
inline Boot undrawn(const std::string& save_dir = "") {
  Boot b;
  b.draw = false;
  b.save_dir = save_dir;
  return b;
}

inline bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Runs a piece of play. Where the player gets stuck the test fails with the
// place, and a step count comes back as -1.
template <class F>
auto unstuck(F&& play) {
  using R = decltype(play());
  try {
    return play();
  } catch (const ondplay::Stuck& s) {
    ADD_FAILURE() << "stuck: " << s.what;
    if constexpr (!std::is_void_v<R>) return R(-1);
  }
}

}  // namespace ondtest
