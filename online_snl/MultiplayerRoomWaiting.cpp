#include "online_snl/MultiplayerRoomWaiting.h"

#include <algorithm>
#include <charconv>
#include <nlohmann/json.hpp>

#include "ads/AdHandler.h"
#include "handover/SnlSelection.h"
#include "online_snl/MultiPlayerGameSelection.h"
#include "online_snl/SnlRoomEvents.h"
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
#include "platform/shell/Stakes.h"
#include "rules/snl/Pattern.h"

namespace {

bool IsPrivate() {
    return MultiPlayerGameSelection::gameSelectedName == "SnlPrivateRoom";
}

// Outside a room the count is 0, which callers treat like a room that is not full.
int PlayerCount() {
    const room::RoomInfo* r = room::Client().CurrentRoom();
    return r ? r->PlayerCount() : 0;
}

}  // namespace

MultiplayerRoomWaiting::MultiplayerRoomWaiting() {
    RegisterMethod("StartGame", [this] { StartGame(); });
    RegisterMethod("LeaveGame", [this] { LeaveGame(); });
    RegisterMethod("CheckPlayer", [this] { CheckPlayer(); });
    RegisterMethod("ShareClick", [this] { ShareClick(); });
}

// Called in OnStart once a creator's pattern is drawn, again when a received board is accepted,
// and again when a stake is taken. Until that last call match_ is empty.
void MultiplayerRoomWaiting::Publish() {
    Instance = handover::SnlRoom{GameType, payout, MultiplayerSnlPatter, match_};
}

void MultiplayerRoomWaiting::OnStart() {
    board_all = {0, 1, 2, 3, 1, 2, 3, 0};
    if (AdHandler::Instance) {
        AdHandler::Instance->ShowInterstitialAd();
    }
    ShellState& state = ShellState::Instance();
    if (engine::Image* own = SlotImage(0)) {
        own->sprite = state.avatarMy;
    }
    payout = state.payoutCoins;
    room::RoomClient& rooms = room::Client();
    rooms.SetAutomaticallySyncScene(true);
    const std::string property = MultiPlayerGameSelection::gameSelectedName +
                                 ShellState::ModeName(state.mode) + ShellState::TableName(state.type) + "_" +
                                 std::to_string(state.payoutCoins);
    GameType = static_cast<handover::GameMode>(state.mode);
    if (engine::Wiring::Require(*this, listener, "listener")) {
        listener->onEvent = [this](const room::EventData& e) { OnRoomEvent(e); };
    }
    if (IsPrivate()) {
        if (selectMode[0]) {
            selectMode[0]->SetActive(false);
        }
        if (selectMode[1]) {
            selectMode[1]->SetActive(true);
        }
        // The creator fixes the room's stake; the joiner reads it (the server refuses anyone else's).
        if (rooms.IsMasterClient()) {
            rooms.SetCustomProperties({{"snl", room::Value(property)}});
            ShowStake(payout, true);
        } else {
            ReadRoomStake();
            if (listener) {
                listener->onRoomPropertiesUpdated = [this](const room::Value::Map& changed) {
                    if (changed.count("snl")) {
                        ReadRoomStake();
                    }
                };
            }
        }
        const std::string name = rooms.CurrentRoom() ? rooms.CurrentRoom()->name : "";
        if (engine::Object* id = engine::Wiring::SceneObject(*this, "RoomId")) {
            if (auto* text = engine::Wiring::Get<engine::Text>(*id)) {
                text->text = name.substr(0, name.find('_'));
            }
        }
        playerSprite.assign(2, "");
        engine::Object* play = engine::Wiring::SceneObject(*this, "Play");
        if (rooms.IsMasterClient()) {
            currentBoardSelected = board_all[engine::Random::Range(0, 7)];
            MultiplayerSnlPatter.clear();
            FillPattern();
            if (play) {
                play->SetActive(true);
            }
        } else if (play) {
            play->SetActive(false);
        }
    } else {
        if (selectMode[0]) {
            selectMode[0]->SetActive(true);
        }
        if (selectMode[1]) {
            selectMode[1]->SetActive(false);
        }
    }
    Publish();
    CheckPlayer();
}

void MultiplayerRoomWaiting::ReadRoomStake() {
    const room::RoomInfo* info = room::Client().CurrentRoom();
    if (!info) {
        return;
    }
    auto it = info->options.customProperties.find("snl");
    if (it == info->options.customProperties.end() || !it->second.IsString()) {
        return;  // not set yet: it comes with a property change
    }
    const std::string& text = it->second.AsString();
    int64_t stake = 0;
    const std::size_t cut = text.rfind('_');
    const char* first = cut == std::string::npos ? text.data() + text.size() : text.data() + cut + 1;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), stake);
    const auto& table = shell::kStakeValues;
    if (error != std::errc() || end != text.data() + text.size() ||
        std::find(table.begin(), table.end(), stake) == table.end()) {
        engine::Log::Warning("Waiting room: the room's stake \"" + text +
                             "\" is none of the stakes on the menu");
        return;
    }
    ShellState& state = ShellState::Instance();
    payout = static_cast<int32_t>(stake);
    state.payoutCoins = static_cast<int32_t>(stake);
    Publish();
    const bool enough = state.profile.GetCoins() >= stake;
    if (!enough) {
        engine::Log::Warning("Waiting room: too few coins for the room's stake of " + std::to_string(stake));
    }
    ShowStake(stake, enough);
}

void MultiplayerRoomWaiting::ShowStake(int64_t stake, bool enoughCoins) {
    if (!stakeText) {
        return;
    }
    const std::string amount =
        stake >= 1000 && stake % 1000 == 0 ? std::to_string(stake / 1000) + "K" : std::to_string(stake);
    stakeText->text = "Stake " + amount + (enoughCoins ? "" : ": you have too few coins");
}

void MultiplayerRoomWaiting::FillPattern() {
    MultiplayerSnlPatter =
        SNLMain::DrawPattern([](int lower, int upper) { return engine::Random::Range(lower, upper); });
    str_snlPattern = SNLMain::PatternText(MultiplayerSnlPatter);
}

// Gives null for a slot outside the list, an unset slot or one without an image, so callers can
// pass any slot number and test the result.
engine::Image* MultiplayerRoomWaiting::SlotImage(size_t slot) const {
    if (slot >= selectedMode.size() || !selectedMode[slot]) {
        return nullptr;
    }
    return selectedMode[slot]->Get<engine::Image>();
}

void MultiplayerRoomWaiting::Found(engine::Object* slot) {
    if (slot) {
        if (auto* animator = slot->Get<engine::Animator>()) {
            animator->SetTrigger("Founded");
        }
    }
}

// The index sent is the actor number less one: actor 1 sends 0, which SetImg shows at p1, and
// actor 2 sends 1, shown at p2.
void MultiplayerRoomWaiting::SendAvatar() {
    room::RoomClient& rooms = room::Client();
    SNLMain::Send(rooms,
                  SNLMain::AvatarShown{rooms.LocalPlayer().actorNumber - 1, ShellState::Instance().avatarMy});
}

void MultiplayerRoomWaiting::SendBoard() {
    SNLMain::Send(room::Client(), SNLMain::BoardPattern{currentBoardSelected, MultiplayerSnlPatter});
}

void MultiplayerRoomWaiting::CheckPlayer() {
    const std::string& game = MultiPlayerGameSelection::gameSelectedName;
    room::RoomClient& rooms = room::Client();
    const int count = PlayerCount();
    if (game == "1") {
        for (size_t i = 0; i < selectedMode.size(); ++i) {
            if (selectedMode[i]) {
                selectedMode[i]->SetActive(i < 2);
            }
        }
        if (count == 1) {
            if (engine::Image* slot = SlotImage(1)) {
                slot->sprite = loading;
            }
        }
        return;
    }
    if (!IsPrivate()) {
        return;  // "2": the four slots stay as the scene shows them
    }
    if (playerSprite.size() < 2) {
        playerSprite.resize(2);
    }
    const std::string& avatar = ShellState::Instance().avatarMy;
    engine::Object* play = engine::Wiring::SceneObject(*this, "Play");
    engine::Object* p1 = engine::Wiring::SceneObject(*this, "p1");
    engine::Object* p2 = engine::Wiring::SceneObject(*this, "p2");
    if (count == 2) {
        if (rooms.IsMasterClient()) {
            engine::SetInteractable(play, true);
            SendBoard();
            SendAvatar();
            engine::SetSprite(p1, avatar);
            playerSprite[0] = avatar;
        } else {
            engine::SetSprite(p2, avatar);
            SendAvatar();
            playerSprite[1] = avatar;
        }
        Found(p2);
    } else if (rooms.IsMasterClient()) {
        engine::SetInteractable(play, false);
        engine::SetSprite(p1, avatar);
        engine::SetSprite(p2, loading);
    }
}

// Handles the two events of the waiting room. A board may arrive without ending the listening,
// whereas an accepted avatar is the last thing handled. An avatar that fails to decode returns
// early and leaves the listener on for the next one.
void MultiplayerRoomWaiting::OnRoomEvent(const room::EventData& event) {
    const online::Roles roles = online::RolesOf(room::Client());
    if (event.code == SNLMain::BoardPattern::kCode) {
        // A refused board (wrong shape, a pattern that is not 15 distinct pieces of the pool) changes
        // nothing.
        if (auto board = SNLMain::DecodeBoardPattern(event, roles)) {
            currentBoardSelected = board->board;
            MultiplayerSnlPatter = board->pattern;
            // The raw content is read only after decoding has succeeded, so the second element is
            // known to be there.
            str_snlPattern = event.content[1].AsString();
            Publish();
        }
        return;
    }
    if (event.code != SNLMain::AvatarShown::kCode) {
        return;
    }
    auto avatar = SNLMain::DecodeAvatarShown(event, roles);
    if (!avatar) {
        return;
    }
    // A random avatar is the fallback: the received name replaces it only if this device's own
    // list contains it.
    std::string sprite = RandomAvatar();
    for (const std::string& a : allavtar) {
        if (a == avatar->avatar) {
            sprite = a;
            break;
        }
    }
    SetImg(avatar->playerIndex, sprite);
    // The other device may not have listened yet when our first avatar (and board) went out: answer the first
    // one we receive with the same events, so both screens show both players; a device that stopped
    // listening ignores the answer.
    if (!answered_ && PlayerCount() == 2) {
        // Set before sending and not cleared again, so each device answers at most once and the
        // two do not keep replying to each other.
        answered_ = true;
        if (room::Client().IsMasterClient()) {
            SendBoard();
        }
        SendAvatar();
    }
    if (listener) {
        listener->StopListening();
    }
}

std::string MultiplayerRoomWaiting::RandomAvatar() const {
    if (allavtar.empty()) {
        return "";
    }
    // The last avatar is never drawn.
    const int last = static_cast<int>(allavtar.size()) - 1;
    // With four avatars, last is 3 and indices 0 to 2 are drawn. With a single one, last is 0 and
    // index 0 is taken directly instead of asking for an empty range.
    return allavtar[last > 0 ? engine::Random::Range(0, last) : 0];
}

void MultiplayerRoomWaiting::SetImg(int index, const std::string& sprite) {
    engine::SetSprite(engine::Wiring::SceneObject(*this, index != 0 ? "p2" : "p1"), sprite);
    if (playerSprite.size() < 2) {
        playerSprite.resize(2);
    }
    playerSprite[index != 0 ? 1 : 0] = sprite;
}

// The room is closed and hidden before the level loads, so nobody joins a game that is starting.
// Players are not counted here; CheckPlayer's enabling of Play is what holds the start back.
void MultiplayerRoomWaiting::StartGame() {
    room::RoomClient& rooms = room::Client();
    rooms.SetRoomOpen(false);
    rooms.SetRoomVisible(false);
    rooms.LoadLevel("Snl_GamePlay");
}

// Listening ends first, so no late event changes the slots while the room is being left.
void MultiplayerRoomWaiting::LeaveGame() {
    if (listener) {
        listener->StopListening();
    }
    room::Client().LeaveRoom(true);
    engine().LoadScene("MenuScene");
}

void MultiplayerRoomWaiting::ShareClick() {
    engine::Log::Info("ShareClick");
    StartRoutine(shell::ShareInvitation(t1, shareNotice));
}

void MultiplayerRoomWaiting::ShowNames() {
    room::RoomClient& rooms = room::Client();
    const room::RoomInfo* r = rooms.CurrentRoom();
    std::string creator, other;
    for (const room::Player& p : rooms.PlayerList()) {
        (r && p.actorNumber == r->masterClientId ? creator : other) = p.nickName;
    }
    // This runs every frame in a private room, so the text is touched only when the name differs.
    if (p1Name && p1Name->text != creator) {
        p1Name->text = creator;
    }
    if (p2Name && p2Name->text != other) {
        p2Name->text = other;
    }
}

void MultiplayerRoomWaiting::OnUpdate() {
    if (IsPrivate()) {
        ShowNames();
    }
    const std::string& game = MultiPlayerGameSelection::gameSelectedName;
    // isMaxPlayer works as a latch: once the wait is over, later frames stop here, so the stake is
    // taken and the seating started a single time.
    if ((game != "1" && game != "2") || isMaxPlayer) {
        return;
    }
    timer += static_cast<float>(engine().DeltaTime());
    engine::Log::Info("Time " + std::to_string(timer));
    if (timer < kRandomTableSeconds) {
        return;
    }
    // The room's player count is not consulted: the table goes to computer players.
    isMaxPlayer = true;
    isAi = true;
    room::RoomClient& rooms = room::Client();
    rooms.SetRoomOpen(false);
    rooms.SetRoomVisible(false);
    // The id is made before the stake is taken, so that the stake and the record published next
    // carry the same match.
    match_ = shell::NewMatchId();
    shell::TakeStake(ShellState::Instance().profile, match_, ShellState::Instance().payoutCoins);
    Publish();
    StartRoutine(SeatingRoutine());
}

engine::Routine MultiplayerRoomWaiting::SeatingRoutine() {
    co_await engine::WaitForSeconds(1.0);
    const std::string game = MultiPlayerGameSelection::gameSelectedName;
    // Selection "1" seats two and "2" seats four; anything else gives 0 and ends the routine
    // without loading a game.
    const size_t seats = game == "1" ? 2 : game == "2" ? 4 : 0;
    if (seats == 0) {
        co_return;
    }
    // Starts a fresh list with the local player at index 0, so each list index equals its slot
    // number. For "2" it ends with four entries, even if a slot has no image. The draws are
    // independent, so two opponents may share an avatar.
    selectAiSprite = {ShellState::Instance().avatarMy};
    for (size_t slot = 1; slot < seats; ++slot) {
        std::string r = RandomAvatar();
        selectAiSprite.push_back(r);
        if (engine::Image* image = SlotImage(slot)) {
            image->sprite = r;
        }
    }
    for (size_t slot = 1; slot < seats && slot < selectedMode.size(); ++slot) {
        Found(selectedMode[slot]);
    }
    StartRoutine(SceneRoutine());
}

// Begins after the seating, so the computer game loads about 3.5 seconds after the wait ran out.
// The selection, board and pattern are all written before LoadLevel, because the next scene reads
// them.
engine::Routine MultiplayerRoomWaiting::SceneRoutine() {
    co_await engine::WaitForSeconds(2.5);
    const std::string game = MultiPlayerGameSelection::gameSelectedName;
    const char* name = game == "1" ? "2pComp" : game == "2" ? "4pComp" : nullptr;
    if (!name) {
        co_return;
    }
    handover::SnlSelectionHandOver::gameSelection = handover::SnlSelection{name, true};
    ShellState& state = ShellState::Instance();
    // The games count is stored as text: a count of 12 is written back as "13".
    state.profile.UpdateUserData({{"GamesPlayed", std::to_string(state.profile.GetPlayedGamesCount() + 1)}});
    currentBoardSelected = board_all[engine::Random::Range(0, 7)];
    // Gives a pattern number from 0 to 3, as the upper bound is exclusive.
    currentPatternSelected = engine::Random::Range(0, 4);
    room::Client().LoadLevel("Scene_GamePlay_AI");
}

void MultiplayerRoomWaiting::DumpFields(nlohmann::json& out) const {
    out["timer"] = timer;
    out["isMaxPlayer"] = isMaxPlayer;
    out["payout"] = payout;
    out["GameType"] = static_cast<int>(GameType);
    out["pattern"] = str_snlPattern;
    out["board"] = currentBoardSelected;
    out["playerSprite"] = playerSprite;
    out["listening"] = listener && listener->IsListening();
}
