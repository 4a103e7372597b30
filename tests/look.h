#pragma once
// Comparing what the game draws two ways (a kept picture, the pieces drawn
// directly): photographs at chosen frames and how far they may differ.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/draw.h"
#include "platform/pixels.h"
#include "tests/harness.h"

namespace ondtest {

// The worst channel difference between two pictures and how many pixels
// differ by more than `level` in some channel.
struct Diff {
  int worst = 0;
  double mean = 0;  // of every channel
  long over = 0;
};
inline Diff compare(const ond::pixels::Image& a, const ond::pixels::Image& b, int level) {
  Diff d;
  if (a.w != b.w || a.h != b.h) return {256, 256, long(a.w) * a.h};
  long sum = 0;
  for (size_t i = 0; i + 3 < a.rgba.size(); i += 4) {
    int most = 0;
    for (int k = 0; k < 3; ++k) {
      const int e = std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k]));
      most = std::max(most, e);
      sum += e;
    }
    d.worst = std::max(d.worst, most);
    if (most > level) ++d.over;
  }
  d.mean = double(sum) / (a.rgba.size() / 4 * 3);
  return d;
}

// What a drawing is compared at: a frame, and how far the kept picture may
// differ from the pieces drawn directly there.
struct Shot {
  int frame;
  const char* what;
  double mean;   // most mean difference of a channel
  int level;     // a pixel off by more than this counts as changed
  double share;  // most share of pixels changed
};

// Photographs the game at the shots' frames, running before(n) ahead of
// each frame n from now on.
inline std::vector<ond::pixels::Image> photos(Game& g, const std::vector<Shot>& shots,
                                              const std::function<void(int)>& before) {
  std::vector<ond::pixels::Image> out;
  const std::string dir = temp_dir("look");
  for (int n = 0; out.size() < shots.size(); ++n) {
    before(n);
    g.frames(1);
    if (n + 1 != shots[out.size()].frame) continue;
    const std::string path = dir + "/" + std::to_string(n) + ".png";
    ond::pixels::Image img;
    EXPECT_TRUE(g.screenshot(path));
    EXPECT_TRUE(ond::pixels::load(path, img));
    out.push_back(std::move(img));
  }
  std::filesystem::remove_all(dir);
  return out;
}

inline void expect_alike(const std::vector<Shot>& shots,
                         const std::vector<ond::pixels::Image>& kept,
                         const std::vector<ond::pixels::Image>& plain) {
  ASSERT_EQ(kept.size(), shots.size());
  ASSERT_EQ(plain.size(), shots.size());
  for (size_t i = 0; i < shots.size(); ++i) {
    const Diff d = compare(kept[i], plain[i], shots[i].level);
    const double share = double(d.over) / (kept[i].w * kept[i].h);
    EXPECT_LE(d.mean, shots[i].mean) << shots[i].what;
    EXPECT_LE(share, shots[i].share) << shots[i].what;
  }
}

// The game's frame of a room's picture zooming, against that picture drawn
// plainly at the same scale: they must be the same pixels. `back` is the
// object drawing it (a location_image at x, y, scale).
template <class Back>
void expect_zoom_drawn_plainly(Game& g, const Back& back, const std::string& dir, int frame) {
  ASSERT_TRUE(g.screenshot(dir + "/zoom.png"));
  ond::gfx::begin_frame(g.e().view());
  ond::gfx::draw_sprite_ext(back.location_image, 0, back.x, back.y, back.scale, back.scale, 0,
                            ond::gfx::c_white, 1);
  ond::gfx::end_frame();
  ASSERT_TRUE(ond::gfx::screenshot(dir + "/plain.png"));
  ond::pixels::Image a, p;
  ASSERT_TRUE(ond::pixels::load(dir + "/zoom.png", a));
  ASSERT_TRUE(ond::pixels::load(dir + "/plain.png", p));
  EXPECT_TRUE(a.rgba == p.rgba) << "frame " << frame << ", scale " << back.scale;
}

}  // namespace ondtest
