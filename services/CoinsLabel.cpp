/*
 * Rewrites the text from the shell's profile on each update, so no change notification is needed.
 */
#include "services/CoinsLabel.h"

#include "platform/engine/Object.h"
#include "platform/engine/Text.h"
#include "platform/shell/ShellState.h"

void CoinsLabel::OnUpdate() {
    if (auto* text = object().Get<engine::Text>()) {
        text->text = std::to_string(ShellState::Instance().profile.GetCoins()) + " coins";
    }
}
