/*
 * Keeps one sound player across scene loads and plays named effects through static state shared by
 * its callers. OnCreate claims the instance, then OnStart finds the audio source and sets the clip
 * names; until then PlaySound returns without playing.
 */
#include "chess/SFXController.h"

#include "platform/engine/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Wiring.h"
#include "platform/shell/SoundSetting.h"

namespace Chess {

void SFXController::OnCreate() {
    if (instance && instance != this) {
        // Stops this copy's OnStart from replacing the live player's shared audio source.
        duplicate_ = true;
        engine().Destroy(&object());
        return;
    }
    instance = this;
    engine::Object* root = &object();
    // The topmost ancestor is kept, not just this object.
    while (root->parent()) {
        root = root->parent();
    }
    engine().KeepAcrossLoads(root);
}

void SFXController::OnStart() {
    if (duplicate_) {
        return;
    }
    audioSource = engine::Wiring::Get<engine::AudioSource>(object());
    ClickSound = "click_v1";
    CheckMateSnd = "CheckMate";
    CheckSnd = "Check";
    KingWouldCheckSnd = "KingWouldCheck";
}

void SFXController::OnDestroy() {
    // Only the owner clears the shared pointers, so a removed duplicate leaves the live player
    // working.
    if (instance == this) {
        instance = nullptr;
        audioSource = nullptr;
    }
}

void SFXController::PlaySound(const std::string& source) {
    if (!shell::SoundOn()) {
        return;
    }
    if (!audioSource) {
        return;
    }
    audioSource->Stop();
    const std::string* clip = nullptr;
    if (source == "Click") {
        clip = &ClickSound;
    } else if (source == "Check") {
        clip = &CheckSnd;
    } else if (source == "CheckMate") {
        clip = &CheckMateSnd;
    } else if (source == "KingWouldCheck") {
        clip = &KingWouldCheckSnd;
    }
    if (clip && !clip->empty()) {
        audioSource->PlayOneShot(*clip);
    }
}

}  // namespace Chess
