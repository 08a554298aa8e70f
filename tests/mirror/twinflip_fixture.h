// A host for the tests of OrvelTwinflip: the built module, loaded through its
// exports and bound to a recording TestHostServices; a factory and extension
// objects made by it; and a scene to run them on. Every test starts from a
// freshly loaded module, so the module defaults start as they do at load.
//
// At the end of each test all objects are released, and the session must
// end as every host session does.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame/extension_interfaces.h"
#include "host/module_session.h"
#include "tests/common/host_printers.h"

namespace orvel::mirror_test {

using host::kMirrorX;
using host::kMirrorY;
using host::kMirrorZ;
using host::Settings;

class TwinflipTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new extension object from the module's factory; the fixture releases it.
  I3DExSceneOperation8* NewObject();
  static Settings Read(I3DExSceneOperation8* object) { return host::ReadSettings(host::ModuleKind::kTwinflip, object); }
  static void Write(I3DExSceneOperation8* object, OptionCode code, uint8_t keepTranslation) {
    host::WriteSettings(host::ModuleKind::kTwinflip, object, {code, keepTranslation});
  }

  // Execute on `node`, as the host calls it.
  static bool Run(I3DExSceneOperation8* object, SceneNode* node) {
    return object->Execute(0x11111111u, node, 0x22222222u, 0x33333333u, 0x44444444u);
  }
  bool Run(host::TestNode* node) { return Run(object_, node); }

  // The node InsertSibling placed right after `source`; null when none is a
  // copy of it.
  static host::TestNode* CopyBeside(const host::TestNode& source);

  host::TestHostServices services_;
  host::ModuleSession session_{host::ModuleKind::kTwinflip, services_};
  host::Scene scene_;
  IClassFactory* factory_ = nullptr;
  // Made in SetUp; most tests need only this one.
  I3DExSceneOperation8* object_ = nullptr;

 private:
  std::vector<I3DExSceneOperation8*> objects_;
};

}  // namespace orvel::mirror_test
