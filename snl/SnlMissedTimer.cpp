/*
 * Drains the ring from full to empty over `time` seconds after a restart, then pauses and hides
 * its own object.
 */
#include "snl/SnlMissedTimer.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Wiring.h"

namespace SNLMain {

void SnlMissedTimer::OnCreate() {
    engine::Wiring::Require(*this, timeImg, "timeImg");
}

void SnlMissedTimer::RestartTime() {
    // Does not reactivate the object that an expired countdown hid.
    pause = false;
    if (timeImg) {
        timeImg->fillAmount = 1;
    }
}

void SnlMissedTimer::OnUpdate() {
    if (pause || !timeImg) {
        return;
    }
    float dt = static_cast<float>(engine().DeltaTime());
    // With `time` at 7, a frame of 0.07 seconds takes off 0.01. The clamp makes the end exactly 0,
    // which the next test needs.
    timeImg->fillAmount = std::clamp(timeImg->fillAmount - dt / time, 0.0f, 1.0f);
    if (timeImg->fillAmount == 0) {
        pause = true;
        object().SetActive(false);
    }
}

void SnlMissedTimer::DumpFields(nlohmann::json& out) const {
    out["pause"] = pause;
    out["fill"] = timeImg ? timeImg->fillAmount : 0.0f;
    out["time"] = time;
}

}  // namespace SNLMain
