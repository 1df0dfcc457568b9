// Linked into every test binary: a test fails when a wiring error (a scene object, child, component or
// reference that a controller needs and the scene data lacks) was reported while it ran. A test that provokes
// one on purpose checks it and clears the list before it ends.
#include <gtest/gtest.h>

#include "platform/engine/Wiring.h"

namespace {

class WiringCheck : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { engine::Wiring::ClearErrors(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        for (const std::string& error : engine::Wiring::Errors()) {
            ADD_FAILURE() << error;
        }
        engine::Wiring::ClearErrors();
    }
};

const bool registered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new WiringCheck);
    return true;
}();

}  // namespace
