// Visits every room for a few frames and writes which picture files each
// draws, so the game can decode a room's pictures ahead on its first visit.
//   ondrel_picture_survey OUT.json
#include <cstdio>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/app.h"
#include "platform/draw.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s OUT.json\n", argv[0]);
    return 2;
  }
  const std::string out = argv[1];
  std::filesystem::remove(out);  // the game would read an old one in
  auto dir = std::filesystem::temp_directory_path() /
             ("ondrel-survey-" + std::to_string(static_cast<long>(::getpid())));
  std::filesystem::remove_all(dir);
  ond::App app;
  if (!app.boot(ond::measuring_options(dir.string()))) return 1;
  for (const std::string& name : app.engine().room_names()) {
    if (name == "startroom") continue;
    app.engine().room_goto(name);
    for (int n = 0; n < 4; ++n) app.step();
  }
  const bool ok = ond::gfx::save_picture_scopes(out);
  std::filesystem::remove_all(dir);
  return ok ? 0 : 1;
}
