#include "online_snl/MultiplayerRoomWaiting.h"

#include <nlohmann/json.hpp>

#include "ads/AdHandler.h"
#include "online_snl/MultiPlayerGameSelection.h"
#include "online_snl/WaitingRoomEvents.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Random.h"
#include "platform/engine/Text.h"
#include "platform/room/RoomClient.h"
#include "platform/shell/ShareSheet.h"

namespace {

const char* ModeName(ShellState::GameMode m) {
    switch (m) {
        case ShellState::GameMode::Master:
            return "Master";
        case ShellState::GameMode::Quick:
            return "Quick";
        default:
            return "Classic";
    }
}

const char* TableName(ShellState::TableType t) {
    switch (t) {
        case ShellState::TableType::FourPlayer:
            return "FourPlayer";
        case ShellState::TableType::Private:
            return "Private";
        default:
            return "TwoPlayer";
    }
}

engine::Object* Named(engine::Engine& e, const char* name) {
    engine::Object* o = e.FindIncludingInactive(name);
    if (!o) {
        engine::Log::Error(std::string("Waiting room: the scene has no \"") + name + "\"");
    }
    return o;
}

void SetSprite(engine::Object* o, const std::string& sprite) {
    if (o) {
        if (auto* image = o->Get<engine::Image>()) {
            image->sprite = sprite;
        }
    }
}

bool IsPrivate() {
    return MultiPlayerGameSelection::gameSelectedName == "SnlPrivateRoom";
}

}  // namespace

MultiplayerRoomWaiting::MultiplayerRoomWaiting() {
    RegisterMethod("StartGame", [this] { StartGame(); });
    RegisterMethod("LeaveGame", [this] { LeaveGame(); });
    RegisterMethod("CheckPlayer", [this] { CheckPlayer(); });
    RegisterMethod("ShareClick", [this] { ShareClick(); });
}

MultiplayerRoomWaiting::~MultiplayerRoomWaiting() {
    Listen(false);
    if (Instance == this) {
        Instance = nullptr;
    }
}

void MultiplayerRoomWaiting::ResetHandOver() {
    Instance = nullptr;
    kept_.reset();
    isAi = false;
    selectAiSprite.clear();
    playerSprite.clear();
    currentBoardSelected = 0;
    currentPatternSelected = 0;
    matchId.clear();
}

void MultiplayerRoomWaiting::OnEnable() {
    Listen(true);
}

void MultiplayerRoomWaiting::OnDisable() {
    Listen(false);
}

void MultiplayerRoomWaiting::OnDestroy() {
    Listen(false);
    if (Instance != this) {
        return;
    }
    // The game scenes read the mode, the stake and the pattern after this scene is gone.
    auto copy = std::make_unique<MultiplayerRoomWaiting>();
    copy->GameType = GameType;
    copy->payout = payout;
    copy->MultiplayerSnlPatter = MultiplayerSnlPatter;
    copy->str_snlPattern = str_snlPattern;
    kept_ = std::move(copy);
    Instance = kept_.get();
}

void MultiplayerRoomWaiting::Listen(bool on) {
    if (on && !listening_) {
        client_ = &room::Client();
        client_->AddListener(this);
        listening_ = true;
    } else if (!on && listening_) {
        if (client_) {
            client_->RemoveListener(this);
        }
        client_ = nullptr;
        listening_ = false;
    }
}

void MultiplayerRoomWaiting::OnStart() {
    Instance = this;
    kept_.reset();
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
    const std::string property = MultiPlayerGameSelection::gameSelectedName + ModeName(state.mode) +
                                 TableName(state.type) + "_" + std::to_string(state.payoutCoins);
    GameType = state.mode;
    if (IsPrivate()) {
        if (selectMode[0]) {
            selectMode[0]->SetActive(false);
        }
        if (selectMode[1]) {
            selectMode[1]->SetActive(true);
        }
        rooms.SetCustomProperties({{"snl", room::Value(property)}});
        const std::string name = rooms.CurrentRoom() ? rooms.CurrentRoom()->name : "";
        if (engine::Object* id = Named(engine(), "RoomId")) {
            if (auto* text = id->Get<engine::Text>()) {
                text->text = name.substr(0, name.find('_'));
            }
        }
        playerSprite.assign(2, "");
        engine::Object* play = Named(engine(), "Play");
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
    CheckPlayer();
}

void MultiplayerRoomWaiting::FillPattern() {
    while (MultiplayerSnlPatter.size() < static_cast<size_t>(snlwaiting::kPatternLength)) {
        // The table is 0 to 19; its last entry is never drawn.
        int32_t j = engine::Random::Range(0, snlwaiting::kPoolSize - 1);
        if (std::find(MultiplayerSnlPatter.begin(), MultiplayerSnlPatter.end(), j) ==
            MultiplayerSnlPatter.end()) {
            MultiplayerSnlPatter.push_back(j);
        }
    }
    str_snlPattern = snlwaiting::PatternText(MultiplayerSnlPatter);
}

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

void MultiplayerRoomWaiting::SendAvatar() {
    room::RoomClient& rooms = room::Client();
    rooms.RaiseEvent(snlwaiting::kAvatarEvent,
                     snlwaiting::Encode(snlwaiting::AvatarEvent{rooms.LocalPlayer().actorNumber - 1,
                                                                ShellState::Instance().avatarMy}));
}

void MultiplayerRoomWaiting::SendBoard() {
    room::Client().RaiseEvent(snlwaiting::kBoardEvent, snlwaiting::Encode(snlwaiting::BoardEvent{
                                                           currentBoardSelected, str_snlPattern}));
}

void MultiplayerRoomWaiting::CheckPlayer() {
    const std::string& game = MultiPlayerGameSelection::gameSelectedName;
    room::RoomClient& rooms = room::Client();
    const int count = rooms.CurrentRoom() ? rooms.CurrentRoom()->PlayerCount() : 0;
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
    const std::string& avatar = ShellState::Instance().avatarMy;
    engine::Object* play = Named(engine(), "Play");
    engine::Object* p1 = Named(engine(), "p1");
    engine::Object* p2 = Named(engine(), "p2");
    if (count == 2) {
        if (rooms.IsMasterClient()) {
            if (play) {
                if (auto* b = play->Get<engine::Button>()) {
                    b->interactable = true;
                }
            }
            SendBoard();
            SendAvatar();
            SetSprite(p1, avatar);
            playerSprite[0] = avatar;
        } else {
            SetSprite(p2, avatar);
            SendAvatar();
            playerSprite[1] = avatar;
        }
        Found(p2);
    } else if (rooms.IsMasterClient()) {
        if (play) {
            if (auto* b = play->Get<engine::Button>()) {
                b->interactable = false;
            }
        }
        SetSprite(p1, avatar);
        SetSprite(p2, loading);
    }
}

void MultiplayerRoomWaiting::OnEvent(const room::EventData& event) {
    std::string error;
    if (event.code == snlwaiting::kBoardEvent) {
        auto board = snlwaiting::DecodeBoard(event.content, error);
        if (!board) {
            engine::Log::Error("Waiting room: type error: " + error);
            return;
        }
        std::vector<int32_t> pattern = snlwaiting::ParsePattern(board->pattern);
        if (std::string problem = snlwaiting::PatternProblem(pattern); !problem.empty()) {
            engine::Log::Error("Waiting room: event 15 refused: " + problem);
            return;
        }
        if (board->board < 0 || board->board > 3) {
            engine::Log::Error("Waiting room: event 15 refused: board " + std::to_string(board->board));
            return;
        }
        currentBoardSelected = board->board;
        str_snlPattern = board->pattern;
        MultiplayerSnlPatter = std::move(pattern);
        return;
    }
    if (event.code != snlwaiting::kAvatarEvent) {
        return;
    }
    auto avatar = snlwaiting::DecodeAvatar(event.content, error);
    if (!avatar) {
        engine::Log::Error("Waiting room: type error: " + error);
        return;
    }
    std::string sprite = RandomAvatar();
    for (const std::string& a : allavtar) {
        if (a == avatar->avatar) {
            sprite = a;
            break;
        }
    }
    SetImg(avatar->index, sprite);
    // The other device may not have listened yet when our first avatar (and board) went out: answer once,
    // with the same events, so both screens show both players.
    room::RoomClient& rooms = room::Client();
    if (!answered_ && rooms.CurrentRoom() && rooms.CurrentRoom()->PlayerCount() == 2) {
        answered_ = true;
        if (rooms.IsMasterClient()) {
            SendBoard();
        }
        SendAvatar();
    }
    Listen(false);
}

std::string MultiplayerRoomWaiting::RandomAvatar() const {
    if (allavtar.empty()) {
        return "";
    }
    // The last avatar is never drawn.
    const int last = static_cast<int>(allavtar.size()) - 1;
    return allavtar[last > 0 ? engine::Random::Range(0, last) : 0];
}

void MultiplayerRoomWaiting::SetImg(int index, const std::string& sprite) {
    SetSprite(engine().FindIncludingInactive(index != 0 ? "p2" : "p1"), sprite);
    if (playerSprite.size() < 2) {
        playerSprite.resize(2);
    }
    playerSprite[index != 0 ? 1 : 0] = sprite;
}

void MultiplayerRoomWaiting::StartGame() {
    room::RoomClient& rooms = room::Client();
    rooms.SetRoomOpen(false);
    rooms.SetRoomVisible(false);
    rooms.LoadLevel("Snl_GamePlay");
}

void MultiplayerRoomWaiting::LeaveGame() {
    Listen(false);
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
    if ((game != "1" && game != "2") || isMaxPlayer) {
        return;
    }
    timer += static_cast<float>(engine().DeltaTime());
    engine::Log::Info("Time " + std::to_string(timer));
    if (timer < kRandomTableSeconds) {
        return;
    }
    isMaxPlayer = true;
    isAi = true;
    room::RoomClient& rooms = room::Client();
    rooms.SetRoomOpen(false);
    rooms.SetRoomVisible(false);
    ShellState& state = ShellState::Instance();
    matchId = (rooms.CurrentRoom() ? rooms.CurrentRoom()->name : std::string("table")) + "-" +
              state.backendId + "-" + std::to_string(engine().FrameCount());
    state.profile.SubtractCoins(state.payoutCoins, {shell::CoinReason::Stake, matchId, ""});
    StartRoutine(SeatingRoutine());
}

engine::Routine MultiplayerRoomWaiting::SeatingRoutine() {
    co_await engine::WaitForSeconds(1.0);
    const std::string game = MultiPlayerGameSelection::gameSelectedName;
    const size_t seats = game == "1" ? 2 : game == "2" ? 4 : 0;
    if (seats == 0) {
        co_return;
    }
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

engine::Routine MultiplayerRoomWaiting::SceneRoutine() {
    co_await engine::WaitForSeconds(2.5);
    const std::string game = MultiPlayerGameSelection::gameSelectedName;
    const char* name = game == "1" ? "2pComp" : game == "2" ? "4pComp" : nullptr;
    if (!name) {
        co_return;
    }
    if (selectComputerGame) {
        selectComputerGame(name);
    }
    ShellState& state = ShellState::Instance();
    state.profile.UpdateUserData({{"GamesPlayed", std::to_string(state.profile.GetPlayedGamesCount() + 1)}});
    currentBoardSelected = board_all[engine::Random::Range(0, 7)];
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
    out["listening"] = listening_;
}
