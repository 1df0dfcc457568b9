// "MenuScene": the shell's menu.
//
// Object names (scripts and tests tap and read these; keep them stable):
//   Main Camera
//   AdHandler                     the app-wide ad manager with the menu music (kept across loads; later
//   copies
//                                 of the menu carry one more, which stands down)
//   Canvas                        carries the MenuScreen component (balance, sound, back key)
//     Background, Title
//     Profile                     the player's panel; a tap opens ProfileEditor
//       Avatar                    the player's avatar (ShellState avatarMy)
//       PlayerName                the profile's display name
//       CoinIcon
//       Coins                     the live coin balance
//     Connection                  where the profile lives and whether its server answers
//     OfflineHeading
//     SnakesAndLadders            button: loads "Scene_HomeScreen"
//     Chess                       button: loads "HomeScreen"
//     ShowVideo                   button: rewarded video, 100 coins when watched
//     Online                      the configuration screen (ConfigurationScreen, OnlineGameLaunch,
//                                 MultiPlayerGameSelection on "Online")
//       Heading
//       GameSnl, GameChess        the game
//       TwoPlayers, FourPlayers, PrivateRoom   the table (no four for chess)
//       ModeRow/Classic, ModeRow/Master, ModeRow/Quick, ModeRow/ModeInfo   Snakes and Ladders only
//       StakeCaption, StakeMinus, StakeLabel, StakePlus
//       Play
//       CodeRow/Code (text field), CodeRow/Join             private rooms only
//       Message                   why a join by code failed
//       PrivateRoomPanel          shown while a private room is being opened
//     RoomConnection              the room service's state (ConnectionLine)
//     NotEnoughCoins              dialog: Message, Ok
//     Sound                       button: switches "Sfx" between "On" and "Off" (picture sound_on /
//     sound_off) QuitConfirm                 panel shown by the back key (inactive otherwise)
//       Message, Yes (quits), No (stays)
//     ProfileEditor               the profile card's editor (inactive otherwise)
//       Box/NameField             the name (typed into), Box/Avatar_0..15 the avatars to pick from,
//       Box/Message               why Save refused, Box/Save, Box/Cancel
// The ads themselves are drawn by the ad networks under their own roots: AdNetworkA/AdBanner,
// AdNetworkA/AdInterstitial/Close, AdNetworkA/AdRewardedVideo/Close, AdNetworkB/...
#include "ads/AdHandler.h"
#include "online_snl/MultiPlayerGameSelection.h"
#include "online_snl/OnlineGameLaunch.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/InputField.h"
#include "platform/engine/Log.h"
#include "platform/engine/ModalPanel.h"
#include "platform/engine/Text.h"
#include "platform/shell/ConfigurationScreen.h"
#include "platform/shell/ConnectionLine.h"
#include "platform/shell/MenuScreen.h"
#include "scenes/AllScenes.h"
#include "scenes/SceneKit.h"

namespace scenes {

namespace {

const engine::Color kInk = engine::Color::Rgb(40, 44, 70);

// The configuration screen for online tables, with the launch and the matchmaking beside it.
void BuildOnlinePanel(engine::Object* canvas) {
    using Table = ShellState::TableType;
    using Mode = ShellState::GameMode;
    engine::Object* panel =
        MakePanel(canvas, "Online", {0.5f, 0.5f}, {0, -315}, {1000, 900}, {"panel", {1, 1, 1, 0.95f}});
    auto* selection = panel->Add<MultiPlayerGameSelection>();
    auto* launch = panel->Add<OnlineGameLaunch>();
    auto* screen = panel->Add<shell::ConfigurationScreen>();

    MakeText(panel, "Heading", "Play online", {0.5f, 0.5f}, {0, 405}, {900, 70}, 50, kInk, true);
    screen->snlGame = MakeButton(
        panel, "GameSnl", "Snakes & Ladders", {0.5f, 0.5f}, {-235, 320}, {450, 95},
        [screen] { screen->SelectGame(shell::ConfigurationScreen::Game::SnakesAndLadders); }, "SelectSnl");
    screen->chessGame = MakeButton(
        panel, "GameChess", "Chess", {0.5f, 0.5f}, {235, 320}, {450, 95},
        [screen] { screen->SelectGame(shell::ConfigurationScreen::Game::Chess); }, "SelectChess");
    screen->twoPlayers = MakeButton(
        panel, "TwoPlayers", "2 Players", {0.5f, 0.5f}, {-315, 218}, {295, 88},
        [screen] { screen->SelectTable(Table::TwoPlayer); }, "SelectTable 0");
    screen->fourPlayers = MakeButton(
        panel, "FourPlayers", "4 Players", {0.5f, 0.5f}, {0, 218}, {295, 88},
        [screen] { screen->SelectTable(Table::FourPlayer); }, "SelectTable 1");
    screen->privateRoom = MakeButton(
        panel, "PrivateRoom", "Private room", {0.5f, 0.5f}, {315, 218}, {295, 88},
        [screen] { screen->SelectTable(Table::Private); }, "SelectTable 2");

    engine::Object* modeRow =
        MakePanel(panel, "ModeRow", {0.5f, 0.5f}, {0, 90}, {960, 170}, {"white", {0, 0, 0, 0}});
    modeRow->Get<engine::Image>()->raycastTarget = false;
    screen->modeRow = modeRow;
    screen->classic = MakeButton(
        modeRow, "Classic", "Classic", {0.5f, 0.5f}, {-315, 40}, {295, 80},
        [screen] { screen->SelectMode(Mode::Classic); }, "SelectMode 0");
    screen->master = MakeButton(
        modeRow, "Master", "Master", {0.5f, 0.5f}, {0, 40}, {295, 80},
        [screen] { screen->SelectMode(Mode::Master); }, "SelectMode 1");
    screen->quick = MakeButton(
        modeRow, "Quick", "Quick", {0.5f, 0.5f}, {315, 40}, {295, 80},
        [screen] { screen->SelectMode(Mode::Quick); }, "SelectMode 2");
    screen->modeInfo = MakeText(modeRow, "ModeInfo", "", {0.5f, 0.5f}, {0, -45}, {940, 80}, 31,
                                engine::Color::Rgb(70, 74, 100));

    MakeText(panel, "StakeCaption", "Stake", {0.5f, 0.5f}, {0, -22}, {400, 45}, 34,
             engine::Color::Rgb(70, 74, 100));
    engine::Button* minus = MakeButton(
        panel, "StakeMinus", "-", {0.5f, 0.5f}, {-250, -88}, {130, 90}, [screen] { screen->DecreaseBid(); },
        "DecreaseBid");
    engine::Text* stakeLabel = MakeText(panel, "StakeLabel", "100", {0.5f, 0.5f}, {35, -88}, {260, 85}, 58,
                                        engine::Color::Rgb(200, 140, 20), true);
    MakePanel(panel, "StakeCoin", {0.5f, 0.5f}, {-105, -88}, {66, 66}, {"coin", {}})
        ->Get<engine::Image>()
        ->raycastTarget = false;
    engine::Button* plus = MakeButton(
        panel, "StakePlus", "+", {0.5f, 0.5f}, {250, -88}, {130, 90}, [screen] { screen->IncreaseBid(); },
        "IncreaseBid");
    screen->stakeLabel = launch->stakeLabel = stakeLabel;
    screen->minus = launch->minusButton = minus;
    screen->plus = launch->plusButton = plus;

    MakeButton(panel, "Play", "Play", {0.5f, 0.5f}, {0, -196}, {560, 105}, [screen] { screen->Play(); },
               "Play", {"button_green", {}});

    engine::Object* codeRow =
        MakePanel(panel, "CodeRow", {0.5f, 0.5f}, {0, -302}, {960, 95}, {"white", {0, 0, 0, 0}});
    codeRow->Get<engine::Image>()->raycastTarget = false;
    screen->codeRow = codeRow;
    engine::InputField* code = MakeInputField(codeRow, "Code", "Friend's code", {0.5f, 0.5f}, {-135, 0},
                                              {500, 90}, 12, {"panel", engine::Color::Rgb(232, 234, 244)});
    screen->codeField = code;
    MakeButton(
        codeRow, "Join", "Join", {0.5f, 0.5f}, {255, 0}, {250, 90}, [screen] { screen->Join(); }, "Join");
    screen->message = MakeText(panel, "Message", "", {0.5f, 0.5f}, {0, -390}, {940, 55}, 32,
                               engine::Color::Rgb(190, 40, 40), true);
    selection->shareNotice = screen->message;

    engine::Object* opening =
        MakePanel(panel, "PrivateRoomPanel", {0.5f, 0.5f}, {0, 0}, {1000, 900}, {"panel", {1, 1, 1, 0.97f}});
    MakeText(opening, "Text", "Opening your private room...", {0.5f, 0.5f}, {0, 0}, {900, 100}, 52, kInk,
             true);
    opening->SetActive(false);
    launch->privateRoomPanel = opening;

    // What Play, Join and the chess stake stepper start.
    screen->startSnl = [launch] { launch->StartSnlGame(); };
    screen->startChess = [launch] { launch->StartChessGame(); };
    screen->stepChessStake = [launch](int step) {
        if (step > 0) {
            launch->ChessIncreaseBid();
        } else if (step < 0) {
            launch->ChessDecreaseBid();
        } else {
            launch->ChessUpdateBid(true);
        }
    };
    screen->joinSnl = [selection, code](const std::string&) {
        selection->SelectGame("SnlPrivateRoom");
        selection->JoinRoom(code);
    };
    screen->joinChess = [selection, code](const std::string&) {
        selection->SelectGame("ChessPrivateRoom");
        selection->JoinChessRoom(code);
    };

    engine::Object* dialog =
        MakePanel(canvas, "NotEnoughCoins", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"white", {0, 0, 0, 0.6f}});
    dialog->Add<engine::ModalPanel>();
    engine::Object* box = MakePanel(dialog, "Box", {0.5f, 0.5f}, {0, 0}, {860, 460}, {"panel", {}});
    MakeText(box, "Message", "Not enough coins for this stake", {0.5f, 0.5f}, {0, 100}, {780, 140}, 56, kInk,
             true);
    MakeButton(box, "Ok", "OK", {0.5f, 0.5f}, {0, -110}, {320, 140}, [screen] { screen->CloseDialog(); },
               "CloseDialog", {"button_green", {}});
    dialog->SetActive(false);
    screen->noCoinsDialog = dialog;
}

}  // namespace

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

    engine::Object* profile =
        MakePanel(canvas, "Profile", {0.5f, 1}, {0, -495}, {900, 200}, {"panel", {1, 1, 1, 0.95f}});
    engine::Object* avatar = MakePanel(profile, "Avatar", {0, 0.5f}, {130, 0}, {170, 170}, {"avatar_0", {}});
    engine::Text* name = MakeText(profile, "PlayerName", "Player", {0, 0.5f}, {470, 40}, {520, 80}, 56,
                                  engine::Color::Rgb(40, 44, 70), true);
    name->alignment = engine::Text::Align::Left;
    MakePanel(profile, "CoinIcon", {0, 0.5f}, {250, -45}, {70, 70}, {"coin", {}});
    engine::Text* coins = MakeText(profile, "Coins", "0", {0, 0.5f}, {500, -45}, {420, 70}, 52,
                                   engine::Color::Rgb(200, 140, 20), true);
    coins->alignment = engine::Text::Align::Left;

    // The backend's line, between the profile and the games.
    engine::Text* connection =
        MakeText(canvas, "Connection", "", {0.5f, 1}, {0, -625}, {1000, 40}, 28, {0.85f, 0.88f, 1, 0.8f});

    MakeText(canvas, "OfflineHeading", "Play on this device", {0.5f, 0.5f}, {0, 285}, {900, 60}, 42,
             {0.85f, 0.88f, 1, 0.9f}, true);
    MakeButton(canvas, "SnakesAndLadders", "Snakes & Ladders", {0.5f, 0.5f}, {-255, 195}, {490, 120},
               [&e] { e.LoadScene("Scene_HomeScreen"); }, "OpenSnakesAndLadders", {"button_green", {}});
    MakeButton(canvas, "Chess", "Chess", {0.5f, 0.5f}, {255, 195}, {490, 120},
               [&e] { e.LoadScene("HomeScreen"); }, "OpenChess", {"button", {}});
    MakeButton(canvas, "ShowVideo", "Video  +100", {0, 1}, {200, -110}, {330, 120},
               [] {
                   if (AdHandler::Instance) {
                       AdHandler::Instance->ShowVideo();
                   } else {
                       engine::Log::Warning("No ad manager: the video cannot be shown");
                   }
               },
               "ShowVideo", {"button_red", {}});

    BuildOnlinePanel(canvas);
    engine::Text* roomLine =
        MakeText(canvas, "RoomConnection", "", {0.5f, 0}, {0, 175}, {1000, 42}, 32, {0.85f, 0.88f, 1, 0.85f});
    roomLine->object().Add<shell::ConnectionLine>()->text = roomLine;

    auto* screen = canvas->Add<shell::MenuScreen>();
    engine::Button* sound = MakeButton(canvas, "Sound", "", {1, 1}, {-110, -110}, {130, 130},
                                       [screen] { screen->ToggleSound(); }, "ToggleSound", {"sound_on", {}});

    // The services' buttons first: the dialogs below are drawn over them.
    AddPlayerServicesToMenu(e, canvas);
    engine::Object* confirm =
        MakePanel(canvas, "QuitConfirm", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"white", {0, 0, 0, 0.6f}});
    confirm->Add<engine::ModalPanel>();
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
    editor->Add<engine::ModalPanel>();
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
