#pragma once

#include <string>

#include "platform/engine/Component.h"

namespace engine {
class AudioSource;
}

namespace Chess {

// The chess sound-effect player: one live instance, kept across scene loads, playing the click, check,
// checkmate and refused-move sounds unless the stored "Sfx" is "Off". Copies in later scenes remove
// themselves.
class SFXController : public engine::Component {
public:
    static inline SFXController* instance = nullptr;
    static inline engine::AudioSource* audioSource = nullptr;
    static inline std::string ClickSound, CheckMateSnd, CheckSnd, KingWouldCheckSnd;

    // "Click", "Check", "CheckMate" or "KingWouldCheck"; any other name only stops the source.
    static void PlaySound(const std::string& source);

    const char* TypeName() const override { return "SFXController"; }

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

private:
    bool duplicate_ = false;
};

}  // namespace Chess
