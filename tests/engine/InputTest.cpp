#include <gtest/gtest.h>

#include "platform/engine/Engine.h"
#include "platform/engine/InputField.h"

namespace {

TEST(InputTest, KeyboardEditsReachTheFocusedFieldInTheirOrder) {
    engine::Engine e;
    auto* focused = e.CreateObject("code")->Add<engine::InputField>();
    auto* other = e.CreateObject("other")->Add<engine::InputField>();
    focused->OnTap();
    std::string ended;
    focused->onEndEdit = [&](const std::string& text) { ended = text; };

    e.input().TypeText("AB");
    e.input().PressBackspace();
    e.input().TypeText("C\xC3\xA9");  // a two-byte character
    e.input().PressBackspace();
    e.input().PressEnter();
    e.Frame();

    EXPECT_EQ(focused->text, "AC");
    EXPECT_EQ(ended, "AC");
    EXPECT_FALSE(focused->focused);
    EXPECT_EQ(other->text, "");
}

}  // namespace
