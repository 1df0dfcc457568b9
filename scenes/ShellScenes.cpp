// The scenes of the menu shell besides "MenuScene".
//
// "AdDemo": ad network A's demonstration screen. Objects: Canvas, Title, ShowInterstitial (button, through
// InterstitialButton), Back (to "MenuScene"); the demonstration screen component sits on "AdDemoScreen".
#include "ads/InterstitialButton.h"
#include "platform/ads/DemoInterstitialScreen.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "scenes/AllScenes.h"
#include "scenes/SceneKit.h"

namespace scenes {

namespace {

void BuildAdDemo(engine::Engine& e) {
    MakeCamera(e, 9.6f, engine::Color::Rgb(24, 28, 48));
    e.CreateObject("AdDemoScreen")->Add<adnet::DemoInterstitialScreen>();
    engine::Object* canvas = MakeCanvas(e, "Canvas");
    MakeText(canvas, "Title", "Ad demo", {0.5f, 1}, {0, -230}, {1000, 160}, 100, {1, 0.95f, 0.8f, 1}, true);
    engine::Button* show = MakeButton(canvas, "ShowInterstitial", "Show interstitial", {0.5f, 0.5f}, {0, 100},
                                      {820, 200}, nullptr, "", {"button_green", {}});
    auto* trigger = show->object().Add<InterstitialButton>();
    show->AddListener([trigger] { trigger->ShowInterstitial(); }, "ShowInterstitial");
    MakeButton(canvas, "Back", "Back", {0.5f, 0.5f}, {0, -150}, {820, 200},
               [&e] { e.LoadScene("MenuScene"); }, "Back", {"button", {}});
}

}  // namespace

void RegisterShellScenes() {
    engine::Engine::RegisterScene("AdDemo", BuildAdDemo);
}

}  // namespace scenes
