// Run by WiringCheckTest: one test that reports a wiring error and one that does not, under the check that
// every test binary carries.
#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Wiring.h"

namespace {

struct NeedsPanel : engine::Component {
protected:
    void OnCreate() override { engine::Wiring::Child(object(), "Panel"); }
};

void LoadProbe(engine::Engine& e, bool withPanel) {
    engine::Engine::RegisterScene("Probe", [withPanel](engine::Engine& en) {
        engine::Object* o = en.CreateObject("Controller");
        if (withPanel) {
            en.CreateObject("Panel", o);
        }
        o->Add<NeedsPanel>();
    });
    e.LoadSceneNow("Probe");
}

TEST(WiringCheckProbe, Clean) {
    engine::Engine e;
    LoadProbe(e, true);
}

TEST(WiringCheckProbe, Miswired) {
    engine::Engine e;
    LoadProbe(e, false);
}

}  // namespace
