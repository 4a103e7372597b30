/*
 * Parses the options, boots and runs the app, and turns each outcome into an exit code.
 */
#include <cstdio>
#include <string>

#include "platform/app.h"

int main(int argc, char** argv) {
  ond::Options opt;
  std::string error;
  if (!ond::parse_options(argc, argv, opt, &error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return error == ond::usage() ? 0 : 64;
  }
  ond::App app;
  if (!app.boot(opt)) return 1;
  return app.run();
}
