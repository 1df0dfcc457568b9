#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {
class Object;
class Text;
class Image;
class InputField;
}  // namespace engine

namespace shell {

// The menu's own behaviour: shows the player's live balance, name and avatar, switches the sound setting
// ("Sfx" "On"/"Off"), and answers the back key with a quit confirmation (Yes quits, No or back again stays).
class MenuScreen : public engine::Component {
public:
    MenuScreen();

    // Scene wiring (set by the builder).
    engine::Text* coinsText = nullptr;
    engine::Text* nameText = nullptr;
    engine::Text* connectionText = nullptr;  // the profile store's connection line
    engine::Image* avatarImage = nullptr;
    engine::Image* soundImage = nullptr;
    engine::Object* quitConfirm = nullptr;
    // The profile card's editor: the name, one of the avatars, Save and Cancel.
    engine::Object* profileEditor = nullptr;
    engine::InputField* nameField = nullptr;
    engine::Text* editorMessage = nullptr;
    std::vector<engine::Image*> avatarChoices;  // their sprites are the avatars offered

    static constexpr int kMaxNameLength = 16;

    void ToggleSound();
    void OpenProfile();
    void PickAvatar(int index);
    // Stores the name and the avatar in the profile; an empty name is refused with a message.
    void SaveProfile();
    void CloseProfile();
    void AskQuit();
    void ConfirmQuit();
    void CancelQuit();
    static bool SoundOn();

    const char* TypeName() const override { return "MenuScreen"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnStart() override;
    void OnUpdate() override;

private:
    void Refresh();
    void ShowPicked();
    int64_t shownCoins_ = -1;
    std::string picked_;
};

}  // namespace shell
