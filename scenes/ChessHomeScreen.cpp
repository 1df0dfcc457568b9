// "HomeScreen": the chess home screen. A game against the computer at a random level, a game of two
// players, settings with the sound switch and the store page, and the exit dialog (also on the back key).
// The chess waiting room lives here too: WaitingCanvas/Waiting holds its panels (scenes/WaitingRoomParts.h)
// and Leave, shown only when a chess room was joined; the component sits on "ChessWaitingRoom".
#include "chess/GameManager.h"
#include "chess/HomeScreenHandler.h"
#include "online_chess/MultiplayerRoomWatingChess.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/ModalPanel.h"
#include "platform/engine/Text.h"
#include "platform/online/RoomListenerComponent.h"
#include "scenes/ChessSceneParts.h"
#include "scenes/SceneKit.h"
#include "scenes/WaitingRoomParts.h"
#include "services/ClearPlayerPrefs.h"

namespace scenes {

void BuildChessHomeScreen(engine::Engine& e) {
    using engine::Color;
    using engine::Object;
    MakeCamera(e, 9.6f, Color::Rgb(30, 34, 46));
    MakeChessSoundPlayer(e);
    MakeChessAds(e);

    Object* canvas = MakeCanvas(e, "Canvas");
    MakePanel(canvas, "Background", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"menu_background", {}})
        ->Get<engine::Image>()
        ->raycastTarget = false;
    Object* handlerObject = e.CreateObject("HomeScreenHandler");
    auto* home = handlerObject->Add<Chess::HomeScreenHandler>();
    home->storeLinkPrefix = kStoreLinkPrefix;
    home->packageIdentifier = kPackageIdentifier;

    MakePanel(canvas, "Logo", {0.5f, 1}, {0, -420}, {420, 420}, {"logo_chess", {}})
        ->Get<engine::Image>()
        ->raycastTarget = false;
    MakeText(canvas, "Title", "Chess", {0.5f, 1}, {0, -700}, {900, 150}, 120, {1, 0.95f, 0.8f, 1}, true);

    MakeButton(canvas, "PlayVsComputer", "Play vs Computer", {0.5f, 0.5f}, {0, -40}, {820, 190},
               [home] { home->PlayBtnClicked(); }, "PlayBtnClicked", {"button_green", {}});
    MakeButton(canvas, "TwoPlayers", "Two Players", {0.5f, 0.5f}, {0, -270}, {820, 190},
               [home] { home->LocalPlayerClicked(); }, "LocalPlayerClicked", {"button", {}});
    MakeButton(canvas, "Settings", "Settings", {0.5f, 0.5f}, {-210, -500}, {400, 150},
               [home] { home->SettingClicked(); }, "SettingClicked", {"button", {}});
    MakeButton(canvas, "RateUs", "Rate Us", {0.5f, 0.5f}, {210, -500}, {400, 150}, [home] { home->RateUs(); },
               "RateUs", {"button", {}});
    MakeButton(canvas, "BackToMenu", "", {0, 1}, {90, -90}, {120, 120}, [&e] { e.LoadScene("MenuScene"); },
               "LoadMenuScene", {"back_arrow", {}});
    home->Music = MakeButton(canvas, "Music", "", {1, 1}, {-90, -90}, {120, 120},
                             [home] { home->MusicClicked(); }, "MusicClicked", {"sound_on", {}})
                      ->object()
                      .Get<engine::Image>();

    // The waiting room of a chess room, over the home screen.
    Object* waitingObject = e.CreateObject("ChessWaitingRoom");
    auto* waiting = waitingObject->Add<MultiPlayerChess::MultiplayerRoomWatingChess>();
    waiting->listener = waitingObject->Add<online::RoomListenerComponent>();
    waiting->allavtar = AllAvatars();
    Object* waitingCanvas = MakeCanvas(e, "WaitingCanvas", 5);
    // The screen's size, so its children sit where they would on the canvas; the picture overfills it.
    Object* backdrop =
        MakePanel(waitingCanvas, "Waiting", {0.5f, 0.5f}, {0, 0}, {1080, 1920}, {"white", {0, 0, 0, 0}});
    MakePanel(backdrop, "Background", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"menu_background", {}});
    MakeText(backdrop, "Title", "Chess", {0.5f, 1}, {0, -220}, {1000, 140}, 110, {1, 0.95f, 0.8f, 1}, true);
    WaitingPanels panels = MakeWaitingPanels(
        backdrop, 2, [waiting] { waiting->StartGame(); }, [waiting] { waiting->ShareClick(); });
    MakeButton(backdrop, "Leave", "Leave", {0.5f, 0}, {0, 220}, {420, 130},
               [waiting] { waiting->LeaveGame(); }, "LeaveGame", {"button_red", {}});
    waiting->selectedMode = panels.slots;
    waiting->selectMode = {panels.random, panels.privateRoom};
    waiting->p1Name = panels.p1Name;
    waiting->p2Name = panels.p2Name;
    waiting->shareNotice = panels.shareNotice;
    waiting->waitingPanel = backdrop;
    waiting->stakeText =
        MakeText(backdrop, "Stake", "", {0.5f, 1}, {0, -340}, {800, 90}, 60, {1, 0.95f, 0.8f, 1}, true);
    Object* noCoins =
        MakePanel(backdrop, "NotEnoughCoins", {0.5f, 0.5f}, {0, 0}, {1400, 2400}, {"white", {0, 0, 0, 0.6f}});
    noCoins->Add<engine::ModalPanel>();
    Object* noCoinsBox =
        MakePanel(noCoins, "Box", {0.5f, 0.5f}, {0, 0}, {860, 420}, {"panel", Color::Rgb(250, 246, 236)});
    MakeText(noCoinsBox, "Message", "Not enough coins for this stake", {0.5f, 0.5f}, {0, 100}, {780, 140}, 56,
             {0.2f, 0.2f, 0.2f, 1});
    MakeButton(noCoinsBox, "Ok", "OK", {0.5f, 0.5f}, {0, -110}, {320, 140},
               [waiting] { waiting->LeaveGame(); }, "LeaveGame", {"button", {}});
    noCoins->SetActive(false);
    waiting->noCoinsDialog = noCoins;
    backdrop->SetActive(false);

    // Panels the code hides at start; the scene opens none of the mode or category panels.
    Object* overlay = MakeCanvas(e, "OverlayCanvas", 10);
    Object* mode = MakePanel(overlay, "ModeSelection", {0.5f, 0.5f}, {0, 0}, {860, 700},
                             {"panel", Color::Rgb(250, 246, 236)});
    MakeButton(mode, "VsComputer", "Vs Computer", {0.5f, 0.5f}, {0, 120}, {640, 160},
               [home] { home->vsComputerClicked(); }, "vsComputerClicked", {"button_green", {}});
    MakeButton(mode, "LocalPlayer", "Two Players", {0.5f, 0.5f}, {0, -100}, {640, 160},
               [home] { home->LocalPlayerClicked(); }, "LocalPlayerClicked", {"button", {}});
    MakeButton(mode, "Cross", "", {1, 1}, {-70, -70}, {100, 100}, [home] { home->CrossBtnClicked(); },
               "CrossBtnClicked", {"close_x", {}});
    home->ModeSelection = mode;

    Object* category = MakePanel(overlay, "CategorySelection", {0.5f, 0.5f}, {0, 0}, {860, 500},
                                 {"panel", Color::Rgb(250, 246, 236)});
    MakeButton(category, "RandomLevel", "Any Level", {0.5f, 0.5f}, {0, 0}, {640, 160},
               [home] { home->CategoryClicked(nullptr); }, "CategoryClicked", {"button_green", {}});
    MakeButton(category, "Cross", "", {1, 1}, {-70, -70}, {100, 100}, [home] { home->CrossBtnClicked(); },
               "CrossBtnClicked", {"close_x", {}});
    home->CategorySelection = category;

    // Settings: the sound switch, a game at a chosen level (the older menu's level buttons) and clearing the
    // stored settings.
    Object* settings = MakePanel(overlay, "setting_panel", {0.5f, 0.5f}, {0, 0}, {900, 950},
                                 {"panel", Color::Rgb(250, 246, 236)});
    settings->Add<engine::ModalPanel>();
    MakeText(settings, "Title", "Settings", {0.5f, 1}, {0, -90}, {600, 100}, 70, Color::Rgb(60, 50, 40),
             true);
    MakeButton(settings, "Cross", "", {1, 1}, {-70, -70}, {100, 100}, [home] { home->CrossBtnClicked(); },
               "CrossBtnClicked", {"close_x", {}});
    MakeText(settings, "SoundLabel", "Sound effects", {0.5f, 1}, {-90, -240}, {460, 80}, 48,
             Color::Rgb(60, 50, 40))
        ->alignment = engine::Text::Align::Left;
    home->settingMusic = MakeButton(settings, "SoundSwitch", "", {0.5f, 1}, {250, -240}, {130, 130},
                                    [home] { home->MusicClicked(); }, "MusicClicked", {"sound_on", {}})
                             ->object()
                             .Get<engine::Image>();
    MakeText(settings, "LevelLabel", "Play the computer at a level", {0.5f, 1}, {0, -380}, {800, 70}, 44,
             Color::Rgb(60, 50, 40));
    auto* levels = handlerObject->Add<Chess::GameManager>();
    MakeButton(settings, "Easy", "Easy", {0.5f, 1}, {-270, -490}, {250, 130}, [levels] { levels->Easy(); },
               "Easy", {"button_green", {}});
    MakeButton(settings, "Medium", "Medium", {0.5f, 1}, {0, -490}, {250, 130}, [levels] { levels->Medium(); },
               "Medium", {"button", {}});
    MakeButton(settings, "Hard", "Hard", {0.5f, 1}, {270, -490}, {250, 130}, [levels] { levels->Hard(); },
               "Hard", {"button_red", {}});
    MakeText(settings, "ClearLabel", "Forget the stored settings (sound, seats, ads, version)", {0.5f, 1},
             {0, -650}, {800, 100}, 36, Color::Rgb(90, 80, 70));
    auto* clearer = handlerObject->Add<ClearPlayerPrefs>();
    MakeButton(settings, "ClearSettings", "Clear settings", {0.5f, 1}, {0, -790}, {520, 140},
               [home, clearer] {
                   clearer->clear();
                   home->ShowSoundState();
               },
               "clear", {"button", {}});
    home->setting_panel = settings;

    Object* exitPanel = MakePanel(overlay, "ExitPanel", {0.5f, 0.5f}, {0, 0}, {800, 560},
                                  {"panel", Color::Rgb(250, 246, 236)});
    exitPanel->Add<engine::ModalPanel>();
    MakeText(exitPanel, "Question", "Quit the game?", {0.5f, 1}, {0, -150}, {700, 100}, 64,
             Color::Rgb(60, 50, 40), true);
    MakeButton(exitPanel, "Yes", "Yes", {0.5f, 0}, {-170, 120}, {280, 130}, [home] { home->YesBtnClicked(); },
               "YesBtnClicked", {"button_red", {}});
    MakeButton(exitPanel, "No", "No", {0.5f, 0}, {170, 120}, {280, 130}, [home] { home->NoBtnClicked(); },
               "NoBtnClicked", {"button_green", {}});
    home->ExitPanel = exitPanel;
}

}  // namespace scenes
