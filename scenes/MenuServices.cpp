// The player services on "MenuScene", under Canvas:
//   Leaderboards, CashOut, Settings   buttons: load "DailyLeaderboard", "CashOut", "Settings"
// and on the canvas UpdateCanvas:
//   UpdatePanel                       shown when a newer version is published (UpdateManager on "Updates"):
//     Box/Message, Box/Update (opens the store page), Box/Later (closes the panel)
// and the objects "RemoteConfig" (DownloadAllContant) and "Push" (PushConfig).
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/ModalPanel.h"
#include "platform/engine/Text.h"
#include "scenes/AllScenes.h"
#include "scenes/SceneKit.h"
#include "services/CashOut.h"
#include "services/PushConfig.h"
#include "services/RemoteVersion.h"

namespace scenes {

void AddPlayerServicesToMenu(engine::Engine& e, engine::Object* canvas) {
    const float y = -330;  // from the top: under the title, above the profile card
    const struct {
        const char* name;
        const char* label;
        const char* scene;
        const char* look;
        float x;
    } buttons[] = {{"Leaderboards", "Leaderboards", "DailyLeaderboard", "button", -300},
                   {"CashOut", "Cash out", "CashOut", "button_green", 0},
                   {"Settings", "Settings", "Settings", "button", 300}};
    for (const auto& b : buttons) {
        const std::string scene = b.scene;
        engine::Button* button =
            MakeButton(canvas, b.name, b.label, {0.5f, 1}, {b.x, y}, {280, 90},
                       [&e, scene] { e.LoadScene(scene); }, std::string("Open") + b.name, {b.look, {}});
        engine::Text* label = button->object().Child("Text")->Get<engine::Text>();
        label->fontSize = 33;
        label->wrap = false;
    }

    // On a canvas of its own, drawn over the whole menu.
    engine::Object* panel = MakePanel(MakeCanvas(e, "UpdateCanvas", 10), "UpdatePanel", {0.5f, 0.5f}, {0, 0},
                                      {1400, 2400}, {"white", {0, 0, 0, 0.6f}});
    panel->Add<engine::ModalPanel>();
    engine::Object* box = MakePanel(panel, "Box", {0.5f, 0.5f}, {0, 0}, {880, 520}, {"panel", {}});
    MakeText(box, "Message", "A new version is available.", {0.5f, 0.5f}, {0, 120}, {820, 120}, 46,
             engine::Color::Rgb(40, 44, 70), true);
    auto* updates = e.CreateObject("Updates")->Add<UpdateManager>();
    updates->updatePanel = panel;
    MakeButton(box, "Update", "Update", {0.5f, 0.5f}, {-190, -110}, {320, 150},
               [updates] { updates->UpdateClick(); }, "UpdateManager.UpdateClick", {"button_green", {}});
    engine::Button* later =
        MakeButton(box, "Later", "Later", {0.5f, 0.5f}, {190, -110}, {320, 150}, nullptr, "", {"button", {}});
    auto* closer = later->object().Add<class close>();
    closer->window = panel;
    later->AddListener([closer] { closer->AdvanceClose(); }, "close.AdvanceClose");

    e.CreateObject("RemoteConfig")->Add<DownloadAllContant>();
    e.CreateObject("Push")->Add<PushConfig>();
}

}  // namespace scenes
