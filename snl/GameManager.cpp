#include "snl/GameManager.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "ads/AdHandler.h"
#include "handover/SnlRoom.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Random.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Wiring.h"
#include "platform/room/RoomClient.h"
#include "platform/shell/BackKey.h"
#include "rules/snl/Pattern.h"
#include "snl/DiceAnimatorController.h"
#include "snl/GameSelection.h"
#include "snl/PlayerScaleController.h"
#include "snl/PlayerScript.h"
#include "snl/SNLController.h"

namespace SNLMain {

namespace {

constexpr float kSmallBoardScale = 0.6608203f;

void HideBannerAd() {
    if (AdHandler::Instance) {
        AdHandler::Instance->HideBanner();
    }
}

void ShowBannerAndInterstitial() {
    if (AdHandler::Instance) {
        AdHandler::Instance->ShowBanner();
        AdHandler::Instance->ShowInterstitialAd();
    }
}

}  // namespace

GameManager::GameManager() {
    RegisterMethod("RollDice", [this] { RollDice(); });
    RegisterMethod("DiceNo", [this] { DiceNo(); });
    RegisterMethod("BackFromGamePlay", [this] { BackFromGamePlay(); });
    RegisterMethod("CheckScaleManager", [this] { CheckScaleManager(); });
    RegisterMethod("AskLeave", [this] { AskLeave(); });
    RegisterMethod("StayInGame", [this] { StayInGame(); });
}

GameManager::~GameManager() = default;

// ---- creation and start ----

void GameManager::OnCreate() {
    running_ = this;
    // A new result record has to exist before the seating below, which stores the selected game in
    // the result.
    Instance.emplace();
    HideBannerAd();
    scaleController = engine::Wiring::Get<PlayerScaleController>(object());
    BoardSetUp();

    // Seating appends to these lists, so a leftover entry would shift every seat's index.
    ClearSeats();

    std::string name;
    if (GameSelection::gameSelection) {
        name = GameSelection::gameSelection->GameName;
    }
    if (name != "2p" && name != "3p" && name != "4p" && name != "2pComp" && name != "4pComp") {
        // Only reachable when the scene is opened without the selection screen (a script, a tool).
        engine::Log::Warning("No game selected (\"" + name + "\"); starting a game of two people");
        name = "2p";
    }
    CheckGameSelection(name);
    // Comes after the seating, because it looks up the current die, button and highlight in the
    // lists filled there.
    EnableDice();
    sameP.clear();
}

void GameManager::BoardSetUp() {
    int board = handover::SnlRoomHandOver::currentBoardSelected;
    // An index outside the list leaves the scene's own picture in place; the numbers are checked
    // separately because their list may have another length.
    if (sp && board >= 0 && board < static_cast<int>(boards.size())) {
        sp->sprite = boards[board];
    }
    if (numbers && board >= 0 && board < static_cast<int>(boardNumbers.size())) {
        numbers->sprite = boardNumbers[board];
    }
    if (sp && (board == 0 || board == 1)) {
        sp->object().localScale = {kSmallBoardScale, kSmallBoardScale, kSmallBoardScale};
    }
    // Names count from 1, so index 0 becomes "Block_1". The renaming has to come before the Block
    // objects are built, since each copies the name it finds.
    for (size_t i = 0; i < allBlocks.size(); ++i) {
        allBlocks[i]->SetName("Block_" + std::to_string(i + 1));
    }
    blocks.clear();
    blocks.reserve(allBlocks.size());
    for (engine::Object* block : allBlocks) {
        blocks.emplace_back(block);
    }
}

void GameManager::OnStart() {
    sNLControllers.clear();
    // The whole pool goes off first, so that just the pieces drawn below are visible. Those also
    // form sNLControllers, the list that WhichSnl searches.
    for (SNLController* piece : snl_con) {
        piece->object().SetActive(false);
    }
    MultiplayerSnlPatter.clear();
    FillArray();
    for (int32_t index : MultiplayerSnlPatter) {
        // A pool smaller than the range of drawn numbers costs the board that piece; the game goes
        // on with fewer.
        if (index < 0 || index >= static_cast<int32_t>(snl_con.size())) {
            engine::Log::Error("Snake and ladder pool has no piece " + std::to_string(index));
            continue;
        }
        sNLControllers.push_back(snl_con[index]);
        snl_con[index]->object().SetActive(true);
    }
    StartRoutine(ScaleAfterStart());
}

engine::Routine GameManager::ScaleAfterStart() {
    co_await engine::WaitForSeconds(0.7);
    CheckScaleManager();
}

void GameManager::OnUpdate() {
    if (shell::BackPressedForScreen(engine())) {
        // The back key works as a switch: one press opens the question, the next one closes it and
        // the game goes on.
        if (leavePanel && leavePanel->activeSelf()) {
            StayInGame();
        } else {
            AskLeave();
        }
    }
}

void GameManager::AskLeave() {
    // With no panel to ask the question, leaving happens at once.
    if (!leavePanel) {
        BackFromGamePlay();
        return;
    }
    leavePanel->SetActive(true);
}

void GameManager::StayInGame() {
    if (leavePanel) {
        leavePanel->SetActive(false);
    }
}

void GameManager::OnDestroy() {
    // The result stays in its record for the victory scene.
    if (running_ == this) {
        running_ = nullptr;
    }
}

// ---- board ----

void GameManager::FillArray() {
    for (int32_t value :
         DrawPattern([](int lower, int upper) { return engine::Random::Range(lower, upper); })) {
        MultiplayerSnlPatter.push_back(value);
    }
}

bool GameManager::isSnl() const {
    return !WhichSnl().empty();
}

std::string GameManager::WhichSnl() const {
    PlayerScript* token = CurrentToken();
    if (!token) {
        return "";
    }
    for (SNLController* piece : sNLControllers) {
        // Only a piece's starting block counts; a token standing where a piece ends doesn't match.
        // The first match in drawing order wins.
        if (piece->startPos == token->currentPosition) {
            return piece->GetBlockName();
        }
    }
    return "";
}

// ---- seating ----

void GameManager::CheckGameSelection(const std::string& gname) {
    if (gname == "2p") {
        TwoPlayer(gname);
    } else if (gname == "3p") {
        ThreePlayer(gname);
    } else if (gname == "4p") {
        FourPlayer(gname);
    } else if (gname == "2pComp") {
        TwoComputer(gname);
    } else if (gname == "4pComp") {
        FourComputer(gname);
    }
}

void GameManager::TwoPlayer(const std::string& gname) {
    // The leading digit of the mode's name is the number of seats: "2p" gives 2. The other modes
    // do the same.
    Result().selectedGame = gname[0] - '0';
    // Two-person games alternate between the colour pairs. With nothing stored the value is 1,
    // which seats blue and yellow and stores 0; the next such game seats red and green and stores
    // 1 again.
    if (engine::Preferences::GetInt("2P", 1) == 0) {
        SeatPeople({"red", "green"}, {"redDice", "greenDice"});
        DeactivateColours({"blue", "yellow"}, {"BlueDice", "YellowDice"});
        engine::Preferences::SetInt("2P", 1);
    } else {
        SeatPeople({"blue", "yellow"}, {"BlueDice", "YellowDice"});
        DeactivateColours({"red", "green"}, {"redDice", "greenDice"});
        engine::Preferences::SetInt("2P", 0);
    }
}

void GameManager::ThreePlayer(const std::string& gname) {
    Result().selectedGame = gname[0] - '0';
    SeatPeople({"blue", "red", "green"}, {"BlueDice", "redDice", "greenDice"});
    DeactivateColours({"yellow"}, {"YellowDice"});
    // Makes the next two-person game start with blue and yellow.
    engine::Preferences::SetInt("2P", 1);
}

void GameManager::FourPlayer(const std::string& gname) {
    Result().selectedGame = gname[0] - '0';
    SeatPeople({"blue", "red", "yellow", "green"}, {"BlueDice", "redDice", "YellowDice", "greenDice"});
}

void GameManager::TwoComputer(const std::string& gname) {
    Result().selectedGame = gname[0] - '0';
    // In games against the computer the person always has the first seat, which is blue.
    GameSelection::selectedColor = "blue";
    SeatComputers({"blue", "yellow"}, {"BlueDice", "YellowDice"});
    DeactivateColours({"red", "green"}, {"redDice", "greenDice"});
}

void GameManager::FourComputer(const std::string& gname) {
    Result().selectedGame = gname[0] - '0';
    GameSelection::selectedColor = "blue";
    SeatComputers({"blue", "red", "yellow", "green"}, {"BlueDice", "redDice", "YellowDice", "greenDice"});
}

void GameManager::ClearSeats() {
    playersObject.clear();
    player.clear();
    allDiceButton.clear();
    allDice.clear();
    allDiceImage.clear();
    diceAnimators.clear();
}

// Adds a seat to all three lists or to none. If the token, its script or the die is missing, the
// returned seat is empty, and callers test its `die` before they fill the remaining lists.
GameManager::Seat GameManager::SeatTokenAndDie(const std::string& colour, const std::string& dieName) {
    engine::Object* token = engine::Wiring::SceneObject(*this, colour);
    engine::Object* die = engine::Wiring::SceneObject(*this, dieName);
    PlayerScript* script = token ? engine::Wiring::Get<PlayerScript>(*token) : nullptr;
    if (!script || !die) {
        return {};
    }
    script->SetCurrentPlayerName(token->name());
    playersObject.push_back(token);
    player.push_back(script);
    allDice.push_back(die);
    return {token, script, die};
}

void GameManager::SeatPeople(const std::vector<std::string>& colours, const std::vector<std::string>& dice) {
    // Colours and dice are paired by index, so both lists need the same length. Their order is the
    // order of play.
    for (size_t i = 0; i < colours.size(); ++i) {
        engine::Object* die = SeatTokenAndDie(colours[i], dice[i]).die;
        if (!die) {
            continue;
        }
        allDiceButton.push_back(engine::Wiring::Get<engine::Button>(*die));
        diceAnimators.push_back(engine::Wiring::Get<DiceAnimatorController>(*die));
        engine::Object* first = engine::Wiring::ChildAt(*die, 0);
        // A missing image is stored as null instead of being left out, so later seats keep their
        // index. Users of these lists check for null.
        allDiceImage.push_back(first ? engine::Wiring::Get<engine::Image>(*first) : nullptr);
    }
}

void GameManager::SeatComputers(const std::vector<std::string>& colours,
                                const std::vector<std::string>& dice) {
    isAI = GameSelection::gameSelection ? GameSelection::gameSelection->isAI : false;
    const auto& avatars = handover::SnlRoomHandOver::selectAiSprite;
    for (size_t i = 0; i < colours.size(); ++i) {
        const auto [token, script, die] = SeatTokenAndDie(colours[i], dice[i]);
        if (!die) {
            continue;
        }
        // A computer game's die keeps its controller on the named object or below it, and the
        // button is taken from the object that holds the controller. The highlight is also nested
        // differently: the first child of the second child, while the first child of the first
        // holds the avatar.
        auto* controller = engine::Wiring::GetInChildren<DiceAnimatorController>(*die);
        diceAnimators.push_back(controller);
        allDiceButton.push_back(controller ? engine::Wiring::Get<engine::Button>(controller->object())
                                           : nullptr);
        engine::Object* second = engine::Wiring::ChildAt(*die, 1);
        engine::Object* highlight = second ? engine::Wiring::ChildAt(*second, 0) : nullptr;
        allDiceImage.push_back(highlight ? engine::Wiring::Get<engine::Image>(*highlight) : nullptr);
        engine::Object* first = engine::Wiring::ChildAt(*die, 0);
        engine::Object* avatar = first ? engine::Wiring::ChildAt(*first, 0) : nullptr;
        engine::Image* avatarImage = avatar ? engine::Wiring::Get<engine::Image>(*avatar) : nullptr;
        avatarImg.push_back(avatarImage);
        // With fewer avatars than seats, the remaining tokens and dice keep the pictures they
        // have.
        if (i < avatars.size()) {
            if (avatarImage) {
                avatarImage->sprite = avatars[i];
            }
            script->SetSprite(avatars[i]);
        }
        // Seat 0 is the person, so only the later seats are listed as computer players.
        // CheckCurrPos compares this list with the token's playerName.
        if (i > 0) {
            AiName.push_back(token->name());
        }
    }
}

void GameManager::DeactivateColours(const std::vector<std::string>& colours,
                                    const std::vector<std::string>& dice) {
    for (const auto& name : colours) {
        if (engine::Object* o = engine::Wiring::SceneObject(*this, name)) {
            o->SetActive(false);
        }
    }
    for (const auto& name : dice) {
        if (engine::Object* o = engine::Wiring::SceneObject(*this, name)) {
            o->SetActive(false);
        }
    }
}

// ---- dice states ----

void GameManager::ShowTimer(DiceAnimatorController* die) {
    // StopTimer hides the ring at each roll, so it has to be shown again for every new turn.
    if (die && die->timer) {
        die->timer->SetActive(true);
    }
}

void GameManager::EnableDice() {
    if (DiceAnimatorController* die = CurrentDice()) {
        die->StartInvoke();
        ShowTimer(die);
    }
    for (size_t i = 0; i < allDiceButton.size(); ++i) {
        if (allDiceButton[i]) {
            // Only the current seat's button can be pressed, and the loop below lights only that
            // seat's highlight.
            allDiceButton[i]->interactable = static_cast<int>(i) == currentPlayer;
        }
    }
    for (size_t i = 0; i < allDiceImage.size(); ++i) {
        if (allDiceImage[i]) {
            allDiceImage[i]->SetEnabled(static_cast<int>(i) == currentPlayer);
        }
    }
}

// Moves the highlight without touching the buttons, so a computer's turn is shown while no die can
// be pressed.
void GameManager::AiDice() {
    for (size_t i = 0; i < allDiceImage.size(); ++i) {
        if (allDiceImage[i]) {
            allDiceImage[i]->SetEnabled(static_cast<int>(i) == currentPlayer);
        }
    }
}

void GameManager::DisableAllListener() {
    for (engine::Button* button : allDiceButton) {
        if (button) {
            button->interactable = false;
        }
    }
}

// ---- turn loop ----

PlayerScript* GameManager::CurrentToken() const {
    return currentPlayer >= 0 && currentPlayer < static_cast<int>(player.size()) ? player[currentPlayer]
                                                                                 : nullptr;
}

DiceAnimatorController* GameManager::CurrentDice() const {
    return currentPlayer >= 0 && currentPlayer < static_cast<int>(diceAnimators.size())
               ? diceAnimators[currentPlayer]
               : nullptr;
}

int GameManager::NextSeat() const {
    int seats = static_cast<int>(player.size());
    // Wraps round at the end: with three seats, 2 is followed by 0. With no seats it gives 0,
    // which CurrentToken then turns into null.
    return seats == 0 || currentPlayer + 1 >= seats ? 0 : currentPlayer + 1;
}

void GameManager::RollDice() {
    // The buttons go off before the roll starts, so a second press can't begin another one during
    // the same turn.
    DisableAllListener();
    if (DiceAnimatorController* die = CurrentDice()) {
        die->StartRollDice();
    }
}

void GameManager::StartPlayerMove(int randomNo) {
    // Kept for CheckSixCounter, which decides from it whether the seat plays again.
    currentDiceNo = randomNo;
    if (PlayerScript* token = CurrentToken()) {
        token->CalculateMovePlayer(randomNo);
    }
}

void GameManager::CheckSixCounter() {
    // A six keeps the seat: rolls of 6, 6, 3 take the counter to 1, 2 and 0, and the 3 passes the
    // turn. At 2 the die draws only 1 to 4, so a drawn value can't bring it to 3.
    if (currentDiceNo == 6) {
        sixCounter += 1;
    } else {
        sixCounter = 0;
        currentPlayer = NextSeat();
    }
    CheckCurrPos();
}

// Passes the turn whatever the die showed, even after a six. A timeout comes through here as well.
void GameManager::SwapSnackBiteTurnOrFirstTime() {
    sixCounter = 0;
    currentPlayer = NextSeat();
    CheckCurrPos();
}

// Opens a turn for the seat that `currentPlayer` already names; the seat and the six counter stay
// as they are.
void GameManager::ChangePlayer() {
    CheckCurrPos();
}

void GameManager::CheckCurrPos() {
    PlayerScript* token = CurrentToken();
    if (!token) {
        return;
    }
    const int last = LastIndex();
    if (token->currentPosition == last) {
        // A finished seat is skipped. Should every seat stand on the finish (board data with a piece ending
        // there), stop rather than pass the turn round for ever.
        if (std::all_of(player.begin(), player.end(),
                        [last](PlayerScript* p) { return p->currentPosition == last; })) {
            engine::Log::Error("Every token stands on the last block; no seat can take a turn");
            return;
        }
        // Calls this method again for the next seat. The check above guarantees an unfinished
        // seat, so the calls end after at most one round.
        SwapSnackBiteTurnOrFirstTime();
    } else if (isAI && currentPlayer != 0 &&
               std::find(AiName.begin(), AiName.end(), token->playerName) != AiName.end()) {
        // A person's die stays still during a computer's turn (after a timeout it would still be live).
        DisableAllListener();
        AiDice();
        DiceAnimatorController* die = CurrentDice();
        if (die) {
            die->ChangeToIdle();
            // A computer's turn has a countdown too, which its roll cancels through StartRollDice.
            die->StartInvoke();
            ShowTimer(die);
        }
        StartRoutine(ComputerRoll());
    } else {
        EnableDice();
        if (DiceAnimatorController* die = CurrentDice()) {
            die->ChangeToIdle();
        }
    }
    CheckScaleManager();
}

engine::Routine GameManager::ComputerRoll() {
    // At most 3 seconds, well inside the default countdown of 7, so the roll comes before the
    // timeout.
    co_await engine::WaitForSeconds(engine::Random::Range(0.5f, 3.0f));
    RollDice();
}

void GameManager::DiceNo() {
    // The same lock as in RollDice; the die then grants a six, which moves the token through
    // StartPlayerMove.
    DisableAllListener();
    if (DiceAnimatorController* die = CurrentDice()) {
        die->RewardAdRollDice();
    }
}

void GameManager::CheckScaleManager() {
    sameP.clear();
    for (size_t i = 0; i < player.size(); ++i) {
        for (size_t j = 0; j < player.size(); ++j) {
            // Lists a token once as soon as another shares its block: positions 5, 9, 5 give the
            // tokens of seats 0 and 2. An empty list is passed on as well.
            if (i != j && player[j]->currentPosition == player[i]->currentPosition) {
                sameP.push_back(playersObject[i]);
                break;
            }
        }
    }
    if (scaleController) {
        scaleController->ChangeScale(sameP);
    }
}

void GameManager::BackFromGamePlay() {
    if (running_ == this) {
        running_ = nullptr;
    }
    // With the seats gone CurrentToken is null, so a turn or timeout that still arrives before the
    // scene changes does nothing.
    ClearSeats();
    // Leaving drops the result, unlike the plain end of the scene in OnDestroy, which keeps it.
    Instance.reset();
    GameSelection::gameSelection.reset();

    // A game against computer players still sits in its closed room; keep the place as inactive.
    room::RoomClient& rooms = room::Client();
    if (rooms.InRoom()) {
        rooms.LeaveRoom(true);
    }
    ShowBannerAndInterstitial();
    engine().LoadScene("MenuScene");
}

void GameManager::DumpFields(nlohmann::json& out) const {
    out["currentPlayer"] = currentPlayer;
    out["currentDiceNo"] = currentDiceNo;
    out["sixCounter"] = sixCounter;
    // The record is gone after BackFromGamePlay, so a dump taken then reports 0 and empty lists.
    out["selectedGame"] = Instance ? Instance->selectedGame : 0;
    out["isAI"] = isAI;
    out["AiName"] = AiName;
    out["winnerPlayer"] = Instance ? Instance->winnerPlayer : std::vector<std::string>{};
    out["winnerSprite"] = Instance ? Instance->winnerSprite : std::vector<std::string>{};
    out["MultiplayerSnlPatter"] = MultiplayerSnlPatter;
    std::vector<std::string> seats;
    std::vector<int> positions;
    for (PlayerScript* p : player) {
        seats.push_back(p->playerName);
        positions.push_back(p->currentPosition);
    }
    out["seats"] = seats;
    out["positions"] = positions;
}

}  // namespace SNLMain
