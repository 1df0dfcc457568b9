#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace engine {

// A clickable UI element: a tap that starts and ends on it runs its on-click handlers in order, if it is
// interactable. Handlers take no arguments.
class Button : public Component {
public:
    bool interactable = true;
    bool pressed = false;  // held down right now (drawn darker)
    std::vector<std::function<void()>> onClick;
    std::vector<std::string> onClickNames;  // for dumps: what the scene bound

    void AddListener(std::function<void()> handler, std::string name = "");
    void RemoveAllListeners();
    // What a tap does: runs the handlers if the button is interactable and active. Returns whether it ran.
    bool Click();

    const char* TypeName() const override { return "Button"; }
    void DumpFields(nlohmann::json& out) const override;
    void OnTap() override { Click(); }
};

}  // namespace engine
