// "MenuScene": the shell's menu.
//
// Object names (scripts and tests tap and read these; keep them stable):
//   Main Camera
//   AdHandler                     the app-wide ad manager with the menu music (kept across loads; later
//   copies
//                                 of the menu carry one more, which stands down)
//   Canvas                        carries the MenuScreen component (balance, sound, back key)
//     Background, Title, Subtitle
//     Profile                     the player's panel; a tap opens ProfileEditor
//       Avatar                    the player's avatar (ShellState avatarMy)
//       PlayerName                the profile's display name
//       CoinIcon
//       Coins                     the live coin balance
//     Connection                  where the profile lives and whether its server answers
//     SnakesAndLadders            button: loads "Scene_HomeScreen"
//     Chess                       button: loads "HomeScreen"
//     ShowVideo                   button: rewarded video, 100 coins when watched
//     Sound                       button: switches "Sfx" between "On" and "Off" (picture sound_on /
//     sound_off) QuitConfirm                 panel shown by the back key (inactive otherwise)
//       Message, Yes (quits), No (stays)
//     ProfileEditor               the profile card's editor (inactive otherwise)
//       Box/NameField             the name (typed into), Box/Avatar_0..15 the avatars to pick from,
//       Box/Message               why Save refused, Box/Save, Box/Cancel
// The ads themselves are drawn by the ad networks under their own roots: AdNetworkA/AdBanner,
// AdNetworkA/AdInterstitial/Close, AdNetworkA/AdRewardedVideo/Close, AdNetworkB/...
#include "ads/AdHandler.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Log.h"
#include "platform/engine/Text.h"
#include "platform/shell/MenuScreen.h"
#include "scenes/AllScenes.h"
#include "scenes/SceneKit.h"

namespace scenes {

void BuildMenuScene(engine::Engine& e) {
    MakeCamera(e, 9.6f, engine::Color::Rgb(24, 28, 48));

    engine::Object* adHost = e.CreateObject("AdHandler");
    auto* music = adHost->Add<engine::AudioSource>();
    music->clip = "menu_music";
    music->loop = true;
    adHost->Add<AdHandler>();

    engine::Object* canvas = MakeCanvas(e, "Canvas");
    MakePanel(canvas, "Background", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"menu_background", {}})
        ->Get<engine::Image>()
        ->raycastTarget = false;

    MakeText(canvas, "Title", "Board Games", {0.5f, 1}, {0, -230}, {1000, 160}, 110, {1, 0.95f, 0.8f, 1},
             true);
    MakeText(canvas, "Subtitle", "Snakes & Ladders  \xC2\xB7  Chess", {0.5f, 1}, {0, -350}, {1000, 80}, 44,
             {0.85f, 0.88f, 1, 0.9f});

    engine::Object* profile =
        MakePanel(canvas, "Profile", {0.5f, 1}, {0, -560}, {900, 220}, {"panel", {1, 1, 1, 0.95f}});
    engine::Object* avatar = MakePanel(profile, "Avatar", {0, 0.5f}, {130, 0}, {170, 170}, {"avatar_0", {}});
    engine::Text* name = MakeText(profile, "PlayerName", "Player", {0, 0.5f}, {470, 40}, {520, 80}, 56,
                                  engine::Color::Rgb(40, 44, 70), true);
    name->alignment = engine::Text::Align::Left;
    MakePanel(profile, "CoinIcon", {0, 0.5f}, {250, -45}, {70, 70}, {"coin", {}});
    engine::Text* coins = MakeText(profile, "Coins", "0", {0, 0.5f}, {500, -45}, {420, 70}, 52,
                                   engine::Color::Rgb(200, 140, 20), true);
    coins->alignment = engine::Text::Align::Left;

    engine::Text* connection =
        MakeText(canvas, "Connection", "", {0.5f, 1}, {0, -700}, {1000, 50}, 30, {0.85f, 0.88f, 1, 0.8f});

    MakeButton(canvas, "SnakesAndLadders", "Snakes & Ladders", {0.5f, 0.5f}, {0, 120}, {820, 200},
               [&e] { e.LoadScene("Scene_HomeScreen"); }, "OpenSnakesAndLadders", {"button_green", {}});
    MakeButton(canvas, "Chess", "Chess", {0.5f, 0.5f}, {0, -130}, {820, 200},
               [&e] { e.LoadScene("HomeScreen"); }, "OpenChess", {"button", {}});
    MakeButton(canvas, "ShowVideo", "Watch a video  +100", {0.5f, 0.5f}, {0, -380}, {820, 170},
               [] {
                   if (AdHandler::Instance) {
                       AdHandler::Instance->ShowVideo();
                   } else {
                       engine::Log::Warning("No ad manager: the video cannot be shown");
                   }
               },
               "ShowVideo", {"button_red", {}});

    auto* screen = canvas->Add<shell::MenuScreen>();
    engine::Button* sound = MakeButton(canvas, "Sound", "", {1, 1}, {-110, -110}, {130, 130},
                                       [screen] { screen->ToggleSound(); }, "ToggleSound", {"sound_on", {}});

    engine::Object* confirm =
        MakePanel(canvas, "QuitConfirm", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"white", {0, 0, 0, 0.6f}});
    engine::Object* box = MakePanel(confirm, "Box", {0.5f, 0.5f}, {0, 0}, {820, 460}, {"panel", {}});
    MakeText(box, "Message", "Quit the game?", {0.5f, 0.5f}, {0, 110}, {760, 110}, 64,
             engine::Color::Rgb(40, 44, 70), true);
    MakeButton(box, "Yes", "Yes", {0.5f, 0.5f}, {-190, -100}, {320, 150}, [screen] { screen->ConfirmQuit(); },
               "ConfirmQuit", {"button_red", {}});
    MakeButton(box, "No", "No", {0.5f, 0.5f}, {190, -100}, {320, 150}, [screen] { screen->CancelQuit(); },
               "CancelQuit", {"button_green", {}});
    confirm->SetActive(false);

    // The profile card: a tap opens the editor of the name and the avatar.
    profile->Add<engine::Button>()->AddListener([screen] { screen->OpenProfile(); }, "OpenProfile");
    engine::Object* editor =
        MakePanel(canvas, "ProfileEditor", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"white", {0, 0, 0, 0.6f}});
    engine::Object* card = MakePanel(editor, "Box", {0.5f, 0.5f}, {0, 60}, {920, 1240}, {"panel", {}});
    MakeText(card, "Title", "Your profile", {0.5f, 1}, {0, -90}, {800, 100}, 64,
             engine::Color::Rgb(40, 44, 70), true);
    engine::Object* field = MakePanel(card, "NameField", {0.5f, 1}, {0, -230}, {760, 120},
                                      {"white", engine::Color::Rgb(236, 238, 248)});
    auto* input = field->Add<engine::InputField>();
    input->placeholder = "Your name";
    input->characterLimit = shell::MenuScreen::kMaxNameLength;
    input->textComponent = MakeText(field, "Text", "", {0.5f, 0.5f}, {0, 0}, {720, 100}, 56,
                                    engine::Color::Rgb(40, 44, 70), true);
    constexpr int kAvatars = 16;
    for (int i = 0; i < kAvatars; ++i) {
        const float x = -300 + 200.f * (i % 4);
        const float y = -420 - 170.f * (i / 4);
        engine::Button* choice = MakeButton(card, "Avatar_" + std::to_string(i), "", {0.5f, 1}, {x, y},
                                            {150, 150}, [screen, i] { screen->PickAvatar(i); }, "PickAvatar",
                                            {"avatar_" + std::to_string(i), {}});
        screen->avatarChoices.push_back(choice->object().Get<engine::Image>());
    }
    screen->editorMessage = MakeText(card, "Message", "", {0.5f, 0}, {0, 250}, {800, 60}, 40,
                                     engine::Color::Rgb(200, 60, 50), true);
    MakeButton(card, "Save", "Save", {0.5f, 0}, {-190, 130}, {320, 140}, [screen] { screen->SaveProfile(); },
               "SaveProfile", {"button_green", {}});
    MakeButton(card, "Cancel", "Cancel", {0.5f, 0}, {190, 130}, {320, 140},
               [screen] { screen->CloseProfile(); }, "CloseProfile", {"button_red", {}});
    editor->SetActive(false);
    screen->profileEditor = editor;
    screen->nameField = input;

    screen->coinsText = coins;
    screen->connectionText = connection;
    screen->nameText = name;
    screen->avatarImage = avatar->Get<engine::Image>();
    screen->soundImage = sound->object().Get<engine::Image>();
    screen->quitConfirm = confirm;
}

}  // namespace scenes
