#include "platform/ads/AdWidgets.h"

#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/ModalPanel.h"
#include "platform/engine/Text.h"
#include "platform/engine/UiKit.h"

namespace adnet::widgets {

engine::Object* FullScreenAd(engine::Object* root, const std::string& name, const HouseAd& ad,
                             std::function<void()> onClick) {
    // The backdrop catches every tap so nothing below the ad reacts while it is up.
    engine::Object* o = engine::MakePanel(root, name, {0.5f, 0.5f}, {0, 0}, {1400, 2400},
                                          {"white", {0.04f, 0.05f, 0.1f, 0.96f}});
    o->Add<engine::ModalPanel>();
    engine::MakeText(o, "Sponsored", "Ad", {0.5f, 0.5f}, {-430, 840}, {160, 70}, 40, {1, 1, 1, 0.7f}, true);
    engine::MakePanel(o, "Picture", {0.5f, 0.5f}, {0, 260}, {620, 620}, {ad.sprite, {1, 1, 1, 1}, false});
    engine::MakeText(o, "Headline", ad.headline, {0.5f, 0.5f}, {0, -150}, {960, 120}, 80, {1, 0.95f, 0.8f, 1},
                     true);
    engine::MakeText(o, "Body", ad.body, {0.5f, 0.5f}, {0, -300}, {900, 180}, 46, {0.9f, 0.92f, 1, 0.95f});
    engine::MakeButton(o, "Cta", "Learn more", {0.5f, 0.5f}, {0, -560}, {620, 170}, std::move(onClick),
                       "AdClicked", {"button_green", {}});
    return o;
}

engine::Object* BannerStrip(engine::Object* root, const std::string& name, const HouseAd& ad, float height,
                            bool top, std::function<void()> onClick) {
    // The canvas is 1920 units high whatever the screen: anchor the strip to the edge and size it in units.
    engine::Object* o =
        engine::MakePanel(root, name, {0.5f, top ? 1.0f : 0.0f}, {0, top ? -height / 2 : height / 2},
                          {1080, height}, {"white", {0.97f, 0.97f, 1, 1}});
    o->Add<engine::Button>()->AddListener(std::move(onClick), "AdClicked");
    // The picture scales with the strip: at height 100 it is 90 units square, centred 60 from the
    // left edge, which leaves a margin of 15.
    engine::MakePanel(o, "Picture", {0, 0.5f}, {height * 0.6f, 0}, {height * 0.9f, height * 0.9f},
                      {ad.sprite, {1, 1, 1, 1}, false});
    engine::MakeText(o, "Headline", ad.headline, {0.5f, 0.5f}, {60, height * 0.18f}, {820, height * 0.45f},
                     height * 0.3f, {0.15f, 0.17f, 0.3f, 1}, true)
        ->alignment = engine::Text::Align::Left;
    engine::MakeText(o, "Body", ad.body, {0.5f, 0.5f}, {60, -height * 0.22f}, {820, height * 0.4f},
                     height * 0.2f, {0.3f, 0.32f, 0.45f, 1})
        ->alignment = engine::Text::Align::Left;
    return o;
}

}  // namespace adnet::widgets
