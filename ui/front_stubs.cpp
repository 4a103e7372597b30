// Stand-ins for objects the front end places or opens whose screens are
// built elsewhere (other-games column, back button, skip
// button). Each is registered only while no real one is: the real object
// registers under the same name and replaces it, whichever comes first.
#include <memory>

#include "platform/engine.h"

namespace ond {
namespace {

class FrontStandIn : public Instance {
 public:
  FrontStandIn() {
    visible = false;
    expose("cancreate", &cancreate);
  }
  void draw() override {}
  int cancreate = 0;
};

[[maybe_unused]] const bool kStandInsRegistered = [] {
  for (const char* name :
       {"o_projectsPlacer", "obj_backbutton", "obj_skip_cutscene_button"}) {
    if (Registry::get().find(name)) continue;
    Registry::get().add(name, "", [] { return std::unique_ptr<Instance>(new FrontStandIn()); });
  }
  return true;
}();

}  // namespace
}  // namespace ond
