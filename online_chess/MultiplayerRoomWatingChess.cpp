#include "online_chess/MultiplayerRoomWatingChess.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "ads/AdHandler.h"
#include "chess/HomeScreenHandler.h"
#include "handover/OnlineSelection.h"
#include "online_chess/ChessRemoteCalls.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Text.h"
#include "platform/engine/UiKit.h"
#include "platform/engine/Wiring.h"
#include "platform/online/RoomListenerComponent.h"
#include "platform/room/RoomClient.h"
#include "platform/shell/ShareSheet.h"
#include "platform/shell/ShellState.h"
#include "platform/shell/StakeTable.h"

namespace MultiPlayerChess {

namespace {

// Returns a reference to the shared selection, so each call sees its current value. The routines
// rely on that when they test it again after a wait.
const std::string& Selected() {
    return handover::OnlineSelectionHandOver::gameSelectedName;
}

bool IsPrivate() {
    return Selected() == "ChessPrivateRoom";
}

// Without a current room the count is 0, which matches neither the one-player nor the two-player
// case in CheckPlayer.
int PlayerCount() {
    const room::RoomInfo* r = room::Client().CurrentRoom();
    return r ? r->PlayerCount() : 0;
}

}  // namespace

MultiplayerRoomWatingChess::MultiplayerRoomWatingChess() {
    RegisterMethod("StartGame", [this] { StartGame(); });
    RegisterMethod("LeaveGame", [this] { LeaveGame(); });
    RegisterMethod("CheckPlayer", [this] { CheckPlayer(); });
    RegisterMethod("ShareClick", [this] { ShareClick(); });
}

void MultiplayerRoomWatingChess::OnStart() {
    // The home screen is also the offline chess screen: without a chess room there is nothing to wait for.
    serving_ = (Selected() == "3" || IsPrivate()) && room::Client().InRoom();
    engine::Show(waitingPanel, serving_);
    if (!serving_) {
        // A game from here is played on this device only: no stake of an earlier table carries over.
        Instance.reset();
        engine::Show(selectMode[0], false);
        engine::Show(selectMode[1], false);
        if (listener) {
            listener->StopListening();
        }
        return;
    }
    Instance = handover::ChessRoom{};
    if (AdHandler::Instance) {
        AdHandler::Instance->ShowInterstitialAd();
    }
    ShellState& state = ShellState::Instance();
    if (!selectedMode.empty() && selectedMode[0]) {
        engine::SetSprite(selectedMode[0], state.avatarMy);
    }
    payout = state.payoutCoins;
    Instance->payout = payout;
    room::RoomClient& rooms = room::Client();
    rooms.SetAutomaticallySyncScene(true);
    const std::string property = Selected() + ShellState::ModeName(state.mode) +
                                 ShellState::TableName(state.type) + "_" + std::to_string(state.payoutCoins);
    if (IsPrivate()) {
        if (engine::Wiring::Require(*this, listener, "listener")) {
            listener->onEvent = [this](const room::EventData& e) { OnRoomEvent(e); };
            listener->Listen();
        }
        engine::Show(selectMode[0], false);
        engine::Show(selectMode[1], true);
        // The creator fixes the room's stake once; the joiner plays for it (the server holds it so).
        if (rooms.IsMasterClient() && rooms.CurrentRoom() && !RoomStake(*rooms.CurrentRoom())) {
            rooms.SetCustomProperties({{"chess", room::Value(property)}});
        }
        TakeRoomStake();
        const std::string name = rooms.CurrentRoom() ? rooms.CurrentRoom()->name : "";
        if (engine::Object* id = engine::Wiring::SceneObject(*this, "RoomId")) {
            if (auto* text = engine::Wiring::Get<engine::Text>(*id)) {
                text->text = name.substr(0, name.find('_'));
            }
        }
        playerSprite.assign(2, "");
        engine::Show(engine::Wiring::SceneObject(*this, "Play"), rooms.IsMasterClient());
    } else {
        if (listener) {
            listener->StopListening();
        }
        engine::Show(selectMode[0], true);
        engine::Show(selectMode[1], false);
    }
    CheckPlayer();
}

std::optional<int32_t> MultiplayerRoomWatingChess::RoomStake(const room::RoomInfo& room) {
    auto it = room.options.customProperties.find("chess");
    if (it == room.options.customProperties.end() || !it->second.IsString()) {
        return std::nullopt;
    }
    const std::string& text = it->second.AsString();
    const std::size_t cut = text.rfind('_');
    int32_t stake = 0;
    if (cut == std::string::npos) {
        return std::nullopt;
    }
    auto [end, ec] = std::from_chars(text.data() + cut + 1, text.data() + text.size(), stake);
    const auto& table = shell::kStakeValues;
    if (ec != std::errc() || end != text.data() + text.size() ||
        std::find(table.begin(), table.end(), stake) == table.end()) {
        return std::nullopt;
    }
    return stake;
}

std::string MultiplayerRoomWatingChess::StakeLabel(int64_t stake) {
    if (stake >= 1000 && stake % 1000 == 0) {
        return "Stake " + std::to_string(stake / 1000) + "K";
    }
    return "Stake " + std::to_string(stake);
}

void MultiplayerRoomWatingChess::TakeRoomStake() {
    room::RoomClient& rooms = room::Client();
    const std::optional<int32_t> stake = rooms.CurrentRoom() ? RoomStake(*rooms.CurrentRoom()) : std::nullopt;
    if (stake) {
        payout = *stake;
        if (Instance) {
            Instance->payout = payout;
        }
    }
    if (stakeText) {
        stakeText->text = StakeLabel(payout);
    }
    ShellState& state = ShellState::Instance();
    if (!rooms.IsMasterClient() && state.profile.GetCoins() < payout) {
        // This player cannot cover the room's stake: out of the room before anything starts.
        engine::Log::Info("Not enough coins for the room's stake of " + std::to_string(payout));
        engine::Show(noCoinsDialog, true);
        engine::Show(engine::Wiring::SceneObject(*this, "Play"), false);
        rooms.LeaveRoom(false);
    }
}

void MultiplayerRoomWatingChess::Found(engine::Object* o) {
    if (o) {
        if (auto* animator = o->Get<engine::Animator>()) {
            animator->SetTrigger("Founded");
        }
    }
}

// Actor numbers are turned into seat indexes by subtracting one: actor 1 sends index 0 and lands
// on "p1", actor 2 sends index 1 and lands on "p2".
void MultiplayerRoomWatingChess::SendPlayer() {
    room::RoomClient& rooms = room::Client();
    const ShellState& state = ShellState::Instance();
    Send(rooms, PlayerShown{rooms.LocalPlayer().actorNumber - 1, state.avatarMy, state.nameMy});
}

void MultiplayerRoomWatingChess::CheckPlayer() {
    if (!serving_) {
        return;
    }
    room::RoomClient& rooms = room::Client();
    const ShellState& state = ShellState::Instance();
    const int count = PlayerCount();
    if (Selected() == "3") {
        for (size_t i = 0; i < selectedMode.size(); ++i) {
            engine::Show(selectedMode[i], i < 2);
        }
        if (count == 1 && selectedMode.size() > 1) {
            engine::SetSprite(selectedMode[1], loading);
        }
        return;
    }
    if (!IsPrivate()) {
        return;
    }
    if (playerSprite.size() < 2) {
        playerSprite.resize(2);
    }
    engine::Object* play = engine::Wiring::SceneObject(*this, "Play");
    engine::Object* p1 = engine::Wiring::SceneObject(*this, "p1");
    engine::Object* p2 = engine::Wiring::SceneObject(*this, "p2");
    auto interactable = [play](bool on) {
        if (play) {
            if (auto* b = play->Get<engine::Button>()) {
                b->interactable = on;
            }
        }
    };
    if (count == 2) {
        if (rooms.IsMasterClient()) {
            interactable(true);
            SendPlayer();
            engine::SetSprite(p1, state.avatarMy);
            player1 = state.nameMy;
            playerSprite[0] = state.avatarMy;
            if (p1Name) {
                p1Name->text = state.nameMy;
            }
        } else {
            engine::SetSprite(p2, state.avatarMy);
            SendPlayer();
            playerSprite[1] = state.avatarMy;
            player2 = state.nameMy;
            if (p2Name) {
                p2Name->text = state.nameMy;
            }
        }
        Found(p2);
    } else if (rooms.IsMasterClient()) {
        interactable(false);
        engine::SetSprite(p1, state.avatarMy);
        engine::SetSprite(p2, loading);
        if (p1Name) {
            p1Name->text = state.nameMy;
        }
        if (p2Name) {
            p2Name->text = "";
        }
    }
}

void MultiplayerRoomWatingChess::OnRoomEvent(const room::EventData& event) {
    if (event.code != PlayerShown::kCode) {
        return;
    }
    // Content of the wrong shape is refused (and logged) by the decoder: nothing changes.
    auto shown = DecodePlayerShown(event, online::RolesOf(room::Client()));
    if (!shown) {
        return;
    }
    // The random avatar is the fallback. It is kept only if the name received is not in
    // `allavtar`, so the picture shown comes from this device's own list, or is empty if that list
    // is.
    std::string sprite = RandomAvatar();
    for (const std::string& a : allavtar) {
        if (a == shown->avatar) {
            sprite = a;
            break;
        }
    }
    SetImg(shown->playerIndex, sprite, shown->name);
    // Our own event 10 may have gone out before the other device listened: answer the first one once.
    if (!answered_ && PlayerCount() == 2) {
        answered_ = true;
        SendPlayer();
    }
    // The first accepted event ends the listening. Events with another code or refused content
    // return earlier and leave the listener running.
    if (listener) {
        listener->StopListening();
    }
}

// With five avatars `last` is 4 and the draw gives 0 to 3. A single avatar makes `last` 0, so
// index 0 is taken without a draw, and an empty list must return first because index 0 would not
// exist.
std::string MultiplayerRoomWatingChess::RandomAvatar() const {
    if (allavtar.empty()) {
        return "";
    }
    const int last = static_cast<int>(allavtar.size()) - 1;  // the last avatar is never drawn
    return allavtar[last > 0 ? engine::Random::Range(0, last) : 0];
}

void MultiplayerRoomWatingChess::SetImg(int index, const std::string& sprite, const std::string& name) {
    engine::SetSprite(engine::Wiring::SceneObject(*this, index != 0 ? "p2" : "p1"), sprite);
    if (playerSprite.size() < 2) {
        playerSprite.resize(2);
    }
    playerSprite[index != 0 ? 1 : 0] = sprite;
    (index != 0 ? player2 : player1) = name;
    if (engine::Text* shown = index != 0 ? p2Name : p1Name) {
        shown->text = name;
    }
}

void MultiplayerRoomWatingChess::StartGame() {
    room::RoomClient& rooms = room::Client();
    // The room is closed and hidden before the level loads, so that nobody else can join a match
    // that is starting.
    rooms.SetRoomOpen(false);
    rooms.SetRoomVisible(false);
    rooms.LoadLevel("Chess_GP_Multiplayer");
}

void MultiplayerRoomWatingChess::LeaveGame() {
    room::Client().LeaveRoom(true);
    engine().LoadScene("MenuScene");
}

void MultiplayerRoomWatingChess::ShareClick() {
    engine::Log::Info("ShareClick");
    StartRoutine(shell::ShareInvitation(t1, shareNotice));
}

// Adds up frame time until the limit: at 60 frames a second, about 420 frames. `isMaxPlayer` then
// latches, so the seating starts once and the timer stops. With the two routines' waits of 1 and
// 2.5 seconds, the game begins about 10.5 seconds after the wait started.
void MultiplayerRoomWatingChess::OnUpdate() {
    if (!serving_ || Selected() != "3" || isMaxPlayer) {
        return;
    }
    timer += static_cast<float>(engine().DeltaTime());
    engine::Log::Info("Time " + std::to_string(timer));
    if (timer < kRandomTableSeconds) {
        return;
    }
    // The room's player count is not consulted; the game against the computer takes the stake itself.
    isMaxPlayer = true;
    room::RoomClient& rooms = room::Client();
    rooms.SetRoomOpen(false);
    rooms.SetRoomVisible(false);
    ainame = ShellState::Instance().nameMy;
    StartRoutine(SeatingRoutine());
}

engine::Routine MultiplayerRoomWatingChess::SeatingRoutine() {
    co_await engine::WaitForSeconds(1.0);
    if (Selected() != "3") {
        co_return;
    }
    const std::string r = RandomAvatar();
    selectAiSprite = {ShellState::Instance().avatarMy, r};
    if (selectedMode.size() > 1) {
        engine::SetSprite(selectedMode[1], r);
        Found(selectedMode[1]);
    }
    StartRoutine(SceneRoutine());
}

engine::Routine MultiplayerRoomWatingChess::SceneRoutine() {
    co_await engine::WaitForSeconds(2.5);
    if (Selected() != "3") {
        co_return;
    }
    ShellState& state = ShellState::Instance();
    // User data is stored as text, so a count of 12 is written back as "13". This happens before
    // the home screen is looked up and the game started.
    state.profile.UpdateUserData({{"GamesPlayed", std::to_string(state.profile.GetPlayedGamesCount() + 1)}});
    if (auto* home = engine::Wiring::FindFirst<Chess::HomeScreenHandler>(*this)) {
        home->PlayBtnClicked();
    }
}

void MultiplayerRoomWatingChess::DumpFields(nlohmann::json& out) const {
    out["serving"] = serving_;
    out["timer"] = timer;
    out["isMaxPlayer"] = isMaxPlayer;
    out["payout"] = payout;
    out["stake"] = stakeText ? stakeText->text : "";
    out["playerSprite"] = playerSprite;
    out["player1"] = player1;
    out["player2"] = player2;
    out["listening"] = listener && listener->IsListening();
}

}  // namespace MultiPlayerChess
