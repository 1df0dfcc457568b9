#pragma once

#include <functional>
#include <string>

#include "platform/engine/Component.h"

namespace engine {

class Text;

// A text input field: tapping it gives it the keyboard focus; typed text goes to `text` (mirrored on the
// child text component, or the placeholder when empty).
class InputField : public Component {
public:
    std::string text;
    std::string placeholder;
    int characterLimit = 0;  // 0 means no limit
    bool focused = false;
    Text* textComponent = nullptr;
    std::function<void(const std::string&)> onValueChanged;
    std::function<void(const std::string&)> onEndEdit;

    void SetText(const std::string& value);  // as if typed: limits apply, value-changed fires
    void Append(const std::string& typed);
    void Backspace();
    void EndEdit();

    const char* TypeName() const override { return "InputField"; }
    void DumpFields(nlohmann::json& out) const override;
    void OnTap() override;

protected:
    void OnLateUpdate() override;
};

}  // namespace engine
