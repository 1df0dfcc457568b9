#include "online_snl/MultiPlayerGameManager.h"

#include <nlohmann/json.hpp>

#include "ads/AdHandler.h"
#include "ads/AdsEnabled.h"
#include "handover/SnlResult.h"
#include "handover/SnlRoom.h"
#include "online_snl/MultiPlayer_PlayerMovement.h"
#include "online_snl/MultiplayerDiceAnimator.h"
#include "online_snl/MultiplayerSnl_Controller.h"
#include "online_snl/SnlRoomEvents.h"
#include "platform/engine/Animator.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/SpriteRenderer.h"
#include "platform/engine/Tween.h"
#include "platform/engine/Wiring.h"
#include "platform/online/RoomListenerComponent.h"
#include "platform/room/NetworkView.h"
#include "platform/room/RoomClient.h"
#include "platform/shell/ShellState.h"
#include "platform/shell/Stakes.h"

namespace SNLMain {

namespace {

constexpr float kSmallBoardScale = 0.6608203f;
const char* const kTokenNames[] = {"Blue", "Red"};
const char* const kDiceNames[] = {"BlueDice", "RedDice"};

room::Vector3 ToWire(engine::Vec3 v) {
    return {v.x, v.y, v.z};
}
engine::Vec3 FromWire(const room::Vector3& v) {
    return {v.x, v.y, v.z};
}

// Does nothing when ads are off or no handler exists. Leaving through ExitYes asks for the banner
// too, because SetUpGame has hidden it for the game.
void ShowInterstitialWhereAdsRun(bool withBanner) {
    if (!AdsEnabled() || !AdHandler::Instance) {
        return;
    }
    if (withBanner) {
        AdHandler::Instance->ShowBanner();
    }
    AdHandler::Instance->ShowInterstitialAd();
}

}  // namespace

MultiPlayerGameManager::MultiPlayerGameManager() {
    RegisterMethod("RollDice", [this] { RollDice(); });
    RegisterMethod("ExitGame", [this] { ExitGame(); });
    RegisterMethod("ExitNo", [this] { ExitNo(); });
    RegisterMethod("ExitYes", [this] { ExitYes(); });
}

MultiPlayerGameManager::~MultiPlayerGameManager() {
    // A newer manager may already have put itself into Instance, and destroying an older one must
    // not clear that.
    if (Instance == this) {
        Instance = nullptr;
    }
}

void MultiPlayerGameManager::OnCreate() {
    Instance = this;
    room::RoomClient& rooms = room::Client();
    // From now on each device loads its scenes by itself.
    rooms.SetAutomaticallySyncScene(false);
    RoomName = rooms.CurrentRoom() ? rooms.CurrentRoom()->name : "";
    // The room as the game began: the start step seats the players by it when the connection dropped in
    // between.
    seating_ = {rooms.LocalPlayer().actorNumber, rooms.IsMasterClient(), rooms.PlayerList()};
    const auto& sprites = handover::SnlRoomHandOver::playerSprite;
    for (int seat = 0; seat < kSeats; ++seat) {
        avatar[seat] = seat < static_cast<int>(sprites.size()) ? sprites[seat] : "";
    }

    // The server opens the match and says (event 11) whether it took the stakes; a server that keeps no
    // matches leaves them to the devices, for the one match of this room.
    const auto& room = handover::SnlRoomHandOver::Instance;
    matchId = room && !room->match.empty() ? room->match : "room-" + RoomName;
    diceCommitment.clear();
    serverStake = -1;
    seenRolls.clear();
    serverResult.reset();
    ShellState& shell = ShellState::Instance();
    shell.profile.UpdateUserData({{"GamesPlayed", std::to_string(shell.profile.GetPlayedGamesCount() + 1)}});
    // The podium shows this game's winner, not an earlier offline game's.
    handover::SnlResultHandOver::Instance.emplace().selectedGame = kSeats;

    const int board = handover::SnlRoomHandOver::currentBoardSelected;
    if (engine::Wiring::Require(*this, sp, "sp")) {
        if (board >= 0 && board < static_cast<int>(boards.size())) {
            sp->sprite = boards[board];
        }
        if (board == 0 || board == 1) {
            sp->object().localScale = {kSmallBoardScale, kSmallBoardScale, kSmallBoardScale};
        }
    }
    engine::Wiring::Require(*this, exitPanel, "exitPanel");
    if (engine::Wiring::Require(*this, listener, "listener")) {
        listener->onEvent = [this](const room::EventData& e) { OnRoomEvent(e); };
        // A dropped connection is this desktop's pause: take the place back and go on.
        listener->onDisconnected = [this](room::DisconnectCause) { CheckRejoin(); };
        listener->onLeftRoom = [this] { CheckRejoin(); };
        listener->onJoinedRoom = [this] { GiveOwnership(); };
        // Back in the room, and the other device's missed events played: now what this one did meanwhile.
        listener->onRoomResumed = [this](room::Replay) { TellUntold(); };
    }
}

void MultiPlayerGameManager::OnStart() {
    SetUpGame();
    // The server opens the match once both devices are here, on the board the creator drew (told again, for
    // a game that did not come through the waiting room).
    if (seating_.master && handover::SnlRoomHandOver::Instance) {
        Tell(BoardPattern{handover::SnlRoomHandOver::currentBoardSelected,
                          handover::SnlRoomHandOver::Instance->MultiplayerSnlPatter});
    }
    Tell(GameReady{});
    // The creator may have played its first turn before this device's scene was up.
    early_.Open();
    // A connection that dropped before the tokens were there found no place to take back.
    CheckRejoin();
}

void MultiPlayerGameManager::SetUpGame() {
    for (size_t i = 0; i < peces.size(); ++i) {
        // Names count from 1 while positions count from 0, so the block at CurrentPos 0 is called
        // Peace 1.
        peces[i]->SetName("Peace " + std::to_string(i + 1));
    }
    if (AdsEnabled() && AdHandler::Instance) {
        AdHandler::Instance->HideBanner();
    }

    // These six lists run in parallel, one entry per seat, and are emptied first so that they
    // never hold more than one set of entries.
    player.clear();
    playerDice.clear();
    playerPV.clear();
    playerDicePV.clear();
    movements.clear();
    playerDiceAnimator.clear();
    for (int seat = 0; seat < kSeats; ++seat) {
        engine::Object* token = engine::Wiring::SceneObject(*this, kTokenNames[seat]);
        engine::Object* die = engine::Wiring::SceneObject(*this, kDiceNames[seat]);
        auto* movement = token ? engine::Wiring::Get<MultiPlayer_PlayerMovement>(*token) : nullptr;
        auto* dice = die ? engine::Wiring::GetInChildren<MultiplayerDiceAnimator>(*die) : nullptr;
        if (!movement || !dice) {
            // The lists stay shorter than kSeats after this return. PlayRoomEvent and
            // GiveOwnership check for that and do nothing.
            return;  // the scene is broken; the wiring error says how
        }
        player.push_back(token);
        playerDice.push_back(die);
        movements.push_back(movement);
        playerDiceAnimator.push_back(dice);
        playerPV.push_back(movement->View());
        playerDicePV.push_back(dice->pv);
    }

    // The whole pool is switched off first, so only the pieces named by the pattern are seen.
    for (MultiplayerSnl_Controller* piece : snl_con) {
        piece->object().SetActive(false);
    }
    snl_Controller.clear();
    const auto& room = handover::SnlRoomHandOver::Instance;
    const std::vector<int32_t> none;
    const std::vector<int32_t>& pattern = room ? room->MultiplayerSnlPatter : none;
    if (static_cast<int>(pattern.size()) != kPiecesOnBoard) {
        engine::Log::Error("Online board: the waiting room handed over " + std::to_string(pattern.size()) +
                           " snake and ladder pieces, expected " + std::to_string(kPiecesOnBoard));
    }
    for (int32_t index : pattern) {
        if (index < 0 || index >= static_cast<int32_t>(snl_con.size())) {
            engine::Log::Error("Online board: the pool has no piece " + std::to_string(index));
            continue;
        }
        // The place in this list is what ApplyLadder and ApplySnake look up with the number sent
        // by the other device, so both devices need the same pattern in the same order. A pattern
        // beginning 4, 9, 2 makes snl_con[9] entry 1.
        snl_Controller.push_back(snl_con[index]);
        snl_con[index]->object().SetActive(true);
    }

    // Seat 0 belongs to the lower actor number on both devices.
    room::RoomClient& rooms = room::Client();
    if (rooms.InRoom()) {
        seating_ = {rooms.LocalPlayer().actorNumber, rooms.IsMasterClient(), rooms.PlayerList()};
    }
    localActor_ = seating_.localActor;
    const bool master = seating_.master;
    const std::vector<room::Player>& list = seating_.players;
    // Missing players get stand-by numbers: an empty list gives 1 and 2, and a list holding only
    // actor 2 gives 2 and 1. Sorting then puts the lower one first, so actors 3 and 1 become seats
    // {1, 3} whatever order the list has.
    const int a = list.size() > 0 ? list[0].actorNumber : 1;
    const int b = list.size() > 1 ? list[1].actorNumber : (a == 1 ? 2 : 1);
    seatOwner_ = b < a ? std::array<int, kSeats>{b, a} : std::array<int, kSeats>{a, b};
    // Needs both the views collected above and seatOwner_, so it cannot come earlier.
    GiveOwnership();

    for (int seat = 0; seat < kSeats; ++seat) {
        // The movement keeps the avatar for Win, which reads the winner's sprite from it; the die
        // shows the same picture beside the board's dice.
        movements[seat]->sprite = avatar[seat];
        engine::Object* second = engine::Wiring::ChildAt(*playerDice[seat], 1);
        engine::Object* face = second ? engine::Wiring::ChildAt(*second, 0) : nullptr;
        if (auto* image = face ? engine::Wiring::Get<engine::Image>(*face) : nullptr) {
            image->sprite = avatar[seat];
        }
    }

    // Seat 0 has the first turn. The device that is not master locks both dice and only shows the
    // first one, while the master unlocks that die and starts it. Later turns are set by
    // ChangeTurn through CheckPlayerId.
    currentPlayer = 0;
    MultiplayerDiceAnimator* first = playerDiceAnimator[0];
    MultiplayerDiceAnimator* other = playerDiceAnimator[1];
    if (!master) {
        for (MultiplayerDiceAnimator* die : playerDiceAnimator) {
            if (die->click) {
                die->click->interactable = false;
            }
        }
        if (first->diceImg) {
            first->diceImg->SetActive(true);
        }
        if (other->diceImg) {
            other->diceImg->SetActive(false);
        }
        return;
    }
    if (first->click) {
        first->click->interactable = true;
    }
    if (first->diceImg) {
        first->diceImg->SetActive(true);
    }
    first->StartInvoke();
    if (other->click) {
        other->click->interactable = false;
    }
    if (other->diceImg) {
        other->diceImg->SetActive(false);
    }
}

void MultiPlayerGameManager::OnUpdate() {
    if (engine().input().BackPressed() && exitPanel) {
        exitPanel->SetActive(!exitPanel->activeSelf());
    }
}

void MultiPlayerGameManager::OnDestroy() {
    if (Instance == this) {
        Instance = nullptr;
    }
}

// ---- seats ----

int MultiPlayerGameManager::OwnerOf(int seat) const {
    if (seat < 0 || seat >= kSeats) {
        return 0;
    }
    // The network view's owner has precedence. Where it reports 0, or the views were not
    // collected, the seating worked out in SetUpGame answers instead, so turns can be assigned
    // before ownership has been transferred.
    const int owner = seat < static_cast<int>(playerPV.size()) ? playerPV[seat]->OwnerActorNr() : 0;
    return owner != 0 ? owner : seatOwner_[seat];
}

int MultiPlayerGameManager::SeatOf(int actorNumber) const {
    for (int seat = 0; seat < kSeats; ++seat) {
        if (OwnerOf(seat) == actorNumber) {
            return seat;
        }
    }
    // No seat belongs to this actor. Callers must test for -1 before using the result as an index.
    return -1;
}

int MultiPlayerGameManager::LocalSeat() const {
    return SeatOf(room::Client().LocalPlayer().actorNumber);
}

void MultiPlayerGameManager::PlayClip(const std::string& clip) {
    if (audio) {
        audio->clip = clip;
        audio->Play();
    }
}

// ---- the turn ----

void MultiPlayerGameManager::RollDice() {
    // The size test also covers a scene whose set-up broke off and left no dice.
    if (!finished_ && currentPlayer < static_cast<int>(playerDiceAnimator.size())) {
        playerDiceAnimator[currentPlayer]->RollAni();
    }
}

void MultiPlayerGameManager::StartPlayer(int no) {
    if (finished_) {
        return;
    }
    // Kept beyond the move itself, because ChangeTurn reads it to see whether a six was rolled.
    currentDiceNo = no;
    movements[currentPlayer]->CalCulateFinalPos(no);
}

bool MultiPlayerGameManager::isSnl() const {
    return !WhichSnl().empty();
}

std::string MultiPlayerGameManager::WhichSnl() const {
    if (currentPlayer >= static_cast<int>(movements.size())) {
        return "";
    }
    const int at = movements[currentPlayer]->CurrentPos;
    for (MultiplayerSnl_Controller* piece : snl_Controller) {
        // startPos and CurrentPos use the same numbering, so a piece counts only when the token
        // stands exactly on its start. The first match in pattern order decides.
        if (piece->startPos == at) {
            return piece->GetBlockName();
        }
    }
    return "";
}

void MultiPlayerGameManager::ChangeTurn() {
    // A six keeps the turn, as often as it comes.
    const int last = static_cast<int>(playerPV.size()) - 1;
    // With two seats last is 1: seat 0 rolling a 4 passes to seat 1, seat 1 rolling a 4 wraps to
    // seat 0, and seat 1 rolling a 6 stays at 1. This overload only picks the next seat; the one
    // taking a number applies the change.
    HandOver(currentDiceNo == 6 ? currentPlayer : (currentPlayer == last ? 0 : currentPlayer + 1));
}

void MultiPlayerGameManager::ChangeSnakeTurn() {
    // After a snake the turn passes, also after a six.
    HandOver(currentPlayer == 1 ? 0 : 1);
}

void MultiPlayerGameManager::HandOver(int nextSeat) {
    if (finished_) {
        return;
    }
    if (engine::Animator* anim = playerDiceAnimator[currentPlayer]->animator) {
        anim->SetInteger("diceNo", 0);
        anim->SetTrigger("Idle");
    }
    engine::Object& token = *player[currentPlayer];
    // Position and block are those of the token that has just moved, so they are read before
    // currentPlayer changes. Telling also comes before ChangeTurn, which may find a winner and
    // leave the scene; the other device needs this last block to reach the same result.
    Tell(TurnHandOver{ToWire(token.position()), movements[currentPlayer]->CurrentPos, nextSeat});
    currentPlayer = nextSeat;
    ChangeTurn(OwnerOf(nextSeat));
}

// The watching device's counterpart to HandOver, fed from its message: a is the block index and b
// the next seat. The block must be counted before currentPlayer changes, or it would go to the
// wrong token.
void MultiPlayerGameManager::ChangePlayerTurn(int a, int b) {
    movements[currentPlayer]->CountPos(a);
    currentPlayer = b;
    ChangeTurn(OwnerOf(b));
}

// Takes an actor number, not a seat. It looks for a winner before it gives the dice the new turn,
// so no die is offered once a token has arrived.
void MultiPlayerGameManager::ChangeTurn(int cP) {
    if (finished_) {
        return;
    }
    Winner_name.clear();
    winnerSprite.clear();
    winner_Id.clear();
    for (int seat = 0; seat < static_cast<int>(movements.size()); ++seat) {
        // CurrentPos counts from 0: on a board of 100 blocks the token wins at 99. Seats are
        // checked in order and the first one on the last block is taken.
        if (movements[seat]->CurrentPos + 1 == static_cast<int>(peces.size())) {
            Win(seat);
            return;
        }
    }
    for (MultiplayerDiceAnimator* die : playerDiceAnimator) {
        die->CheckPlayerId(cP);
    }
}

// Stops play without naming a winner. AbsentPlayerWatch uses it alone while its message is shown,
// and Win begins with it.
void MultiPlayerGameManager::Halt() {
    finished_ = true;
    for (MultiplayerDiceAnimator* die : playerDiceAnimator) {
        die->CancleInvoke();
        if (die->click) {
            die->click->interactable = false;
        }
    }
}

// Deliberately has no test of finished_, since the watch halts the game first and names the winner
// some seconds later. The seat must be 0 or 1 and the lists filled, as it is used as an index
// unchecked.
void MultiPlayerGameManager::Win(int seat) {
    Halt();
    Winner_name = {player[seat]->name()};
    winnerSprite = {movements[seat]->sprite};
    winner_Id = {OwnerOf(seat)};
    // Normally the record made in OnCreate is filled in; a new one is made only if it has gone in
    // the meantime.
    handover::SnlResult& result = handover::SnlResultHandOver::Instance
                                      ? *handover::SnlResultHandOver::Instance
                                      : handover::SnlResultHandOver::Instance.emplace();
    // The podium's figures are named by lower-case colour.
    result.winnerPlayer = {seat == 0 ? "blue" : "red"};
    result.winnerSprite = winnerSprite;
    result.selectedGame = kSeats;
    engine::Log::Info("Online game over: " + Winner_name[0] + " (actor " + std::to_string(winner_Id[0]) +
                      ") wins; tokens on blocks " + std::to_string(movements[0]->CurrentPos) + " and " +
                      std::to_string(movements[1]->CurrentPos));
    // Scene syncing was switched off in OnCreate, so each device reaches this call through its own
    // Win.
    room::Client().LoadLevel("scene_Victory");
}

// ---- exit and forfeit ----

void MultiPlayerGameManager::ExitGame() {
    if (exitPanel) {
        exitPanel->SetActive(true);
    }
}

void MultiPlayerGameManager::ExitNo() {
    if (exitPanel) {
        exitPanel->SetActive(false);
    }
}

void MultiPlayerGameManager::ExitYes() {
    if (finished_) {
        return;
    }
    // Set before leaving, because LeaveRoom can bring onLeftRoom, whose CheckRejoin would
    // otherwise try to take the place back.
    finished_ = true;
    for (MultiplayerDiceAnimator* die : playerDiceAnimator) {
        die->CancleInvoke();
    }
    room::RoomClient& rooms = room::Client();
    // Has to go out before LeaveRoom, while this device can still send to the room. The number
    // says whether the creator's side or the other one left.
    Send(rooms, PlayerExit{rooms.IsMasterClient() ? PlayerExit::kMasterClient : PlayerExit::kOtherPlayer});
    rooms.LeaveRoom(true);
    ShowInterstitialWhereAdsRun(true);
    engine::Log::Info("Left the online game; the other player wins");
    rooms.LoadLevel("MenuScene");
}

// ---- the other device's events ----

void MultiPlayerGameManager::OnRoomEvent(const room::EventData& event) {
    // The event is copied into the closure, which may run only when OnStart opens early_, after
    // the reference passed here has ended.
    early_.Pass([this, event] { PlayRoomEvent(event); });
}

void MultiPlayerGameManager::PlayRoomEvent(const room::EventData& event) {
    const online::Roles roles = online::RolesOf(room::Client(), TurnHolder());
    if (event.code == MatchResult::kCode) {
        if (auto m = DecodeMatchResult(event, roles)) {
            ServerResult(*m);
        }
        return;
    }
    if (finished_ || movements.size() != kSeats) {
        return;
    }
    switch (event.code) {
        case TurnHandOver::kCode:
            if (auto m = DecodeTurnHandOver(event, roles, static_cast<int>(peces.size()))) {
                StartRoutine(ApplyHandOver(*m));
            }
            break;
        case TokenStep::kCode:
            if (auto m = DecodeTokenStep(event, roles, static_cast<int>(peces.size()))) {
                MultiPlayer_PlayerMovement* token = movements[currentPlayer];
                PlayClip(playerMoveSounnd);
                if (token->animator) {
                    token->animator->SetTrigger("move");
                }
                engine().tweens().Move(&token->object(), FromWire(m->position), kWatcherStepSeconds);
                token->CountPos(m->blockIndex);
            }
            break;
        case LadderClimb::kCode:
            if (auto m = DecodeLadderClimb(event, roles)) {
                StartRoutine(ApplyLadder(m->seat, m->ladder));
            }
            break;
        case SnakeBite::kCode:
            if (auto m = DecodeSnakeBite(event, roles)) {
                StartRoutine(ApplySnake(m->seat, m->snake));
            }
            break;
        case PlayerExit::kCode:
            if (auto m = DecodePlayerExit(event, roles)) {
                // The decoder holds the number to the sender's own: the player who did not send it wins.
                const int leaver = SeatOf(event.sender);
                if (leaver < 0) {
                    engine::Log::Warning("Room event 6 from actor " + std::to_string(event.sender) +
                                         ", who holds no seat: ignored");
                    break;
                }
                Winner_name.clear();
                winnerSprite.clear();
                winner_Id.clear();
                ShowInterstitialWhereAdsRun(false);
                Win(leaver == 0 ? 1 : 0);
            }
            break;
        case DiceRoll::kCode:
            if (auto m = DecodeDiceRoll(event, roles)) {
                ServerRoll(m->value);
            }
            break;
        case DiceCommitment::kCode:
            if (auto m = DecodeDiceCommitment(event, roles)) {
                diceCommitment = m->sha256;
                serverStake = m->staked;
                if (m->staked == 0) {
                    // This server keeps no matches: both devices take the stake; the winner's is paid.
                    ShellState& shell = ShellState::Instance();
                    shell::TakeStake(shell.profile, matchId, shell.payoutCoins);
                }
                engine::Log::Info("Online game: the server's dice hash is " + diceCommitment);
                // The first turn's countdown starts over now that a roll can be asked for.
                MultiplayerDiceAnimator* die = playerDiceAnimator[currentPlayer];
                if (currentPlayer == LocalSeat() && die->click && die->click->interactable) {
                    die->StartInvoke();
                }
            }
            break;
        default:
            break;  // not this game's: the shell's own games use codes of their own
    }
}

void MultiPlayerGameManager::ServerRoll(int value) {
    MultiplayerDiceAnimator* die = playerDiceAnimator[currentPlayer];
    const bool onStart = movements[currentPlayer]->CurrentPos == 0;
    seenRolls.push_back({seenRolls.size(), onStart, value});
    if (currentPlayer == LocalSeat()) {
        if (die->rolled) {
            die->rolled(value, onStart);
        }
        die->SetDiceNo(value);
    } else {
        die->SetDiceNoClient(value);
    }
}

void MultiPlayerGameManager::ServerResult(const MatchResult& result) {
    serverResult = result;
    if (result.reason == MatchEnd::kRefused) {
        engine::Log::Error("Online game: the server could not start the match: " + result.message);
        if (!finished_) {
            Halt();
            room::RoomClient& rooms = room::Client();
            rooms.LeaveRoom(false);
            rooms.LoadLevel("MenuScene");
        }
        return;
    }
    if (result.paid >= 0) {
        engine::Log::Info("Online game: the server paid " + std::to_string(result.paid) + " coins to seat " +
                          std::to_string(result.winnerSeat));
        return;
    }
    // A finish this device sees for itself at the end of the walk, a leaver by event 6 or the room's notice;
    // the turns of a player who went silent only the server counts.
    if (!finished_ && result.reason == std::string(MatchEnd::kMissed) && result.winnerSeat >= 0 &&
        result.winnerSeat < static_cast<int>(movements.size())) {
        engine::Log::Info("Online game: the server decided the game (" + result.reason + ")");
        Win(result.winnerSeat);
    }
}

DiceCheck MultiPlayerGameManager::CheckDice() {
    if (!serverResult || serverResult->seed.empty()) {
        return {false, "the server has not revealed its dice seed"};
    }
    return VerifyRolls(diceCommitment, serverResult->seed, seenRolls);
}

// The message is held by value because the routine outlives the event it was decoded from. The
// game can end during the wait, so finished_ is tested again afterwards, as in the two routines
// below.
engine::Routine MultiPlayerGameManager::ApplyHandOver(TurnHandOver message) {
    co_await engine::WaitForSeconds(kWatcherDelaySeconds);
    if (finished_) {
        co_return;
    }
    // Sets the token exactly where the sender had it, which removes any difference left by the
    // step tweens.
    player[currentPlayer]->SetPosition(FromWire(message.position));
    ChangePlayerTurn(message.blockIndex, message.nextSeat);
}

engine::Routine MultiPlayerGameManager::ApplyLadder(int seat, int ladder) {
    co_await engine::WaitForSeconds(kWatcherDelaySeconds);
    if (finished_) {
        co_return;
    }
    // The number was chosen on the other device, while this list was built here and may be
    // shorter, so the bound is checked before indexing.
    if (ladder >= static_cast<int>(snl_Controller.size())) {
        engine::Log::Warning("Room event 3 names piece " + std::to_string(ladder) + ", but the board holds " +
                             std::to_string(snl_Controller.size()) + ": ignored");
        co_return;
    }
    snl_Controller[ladder]->LadderClient(movements[seat]);
}

engine::Routine MultiPlayerGameManager::ApplySnake(int seat, int snake) {
    co_await engine::WaitForSeconds(kWatcherDelaySeconds);
    if (finished_) {
        co_return;
    }
    if (snake >= static_cast<int>(snl_Controller.size())) {
        engine::Log::Warning("Room event 5 names piece " + std::to_string(snake) + ", but the board holds " +
                             std::to_string(snl_Controller.size()) + ": ignored");
        co_return;
    }
    // The seat comes from the message rather than from currentPlayer, so the right token is taken
    // even if the turn changes during the delay.
    snl_Controller[snake]->BeforeSnakeClient(movements[seat]);
}

void MultiPlayerGameManager::GiveOwnership() {
    // The creator gives each seat's token and die to its player; out of the room it does so once back.
    room::RoomClient& rooms = room::Client();
    // Called from SetUpGame and again on each join. A join that comes before the views are
    // collected does nothing, and SetUpGame's own call follows; the flag keeps a later rejoin from
    // transferring them twice.
    if (ownershipGiven_ || !seating_.master || !rooms.InRoom() || playerPV.size() != kSeats) {
        return;
    }
    ownershipGiven_ = true;
    for (int seat = 0; seat < kSeats; ++seat) {
        playerPV[seat]->TransferOwnership(seatOwner_[seat]);
        playerDicePV[seat]->TransferOwnership(seatOwner_[seat]);
    }
}

void MultiPlayerGameManager::TellUntold() {
    std::vector<std::function<void()>> untold;
    // The list is emptied by the swap before anything is sent, so an entry added to untold_ during
    // the loop does not disturb it and waits for the next resume. The stored events go out in the
    // order they were kept.
    untold.swap(untold_);
    if (!untold.empty()) {
        engine::Log::Info("Online game: sending the " + std::to_string(untold.size()) +
                          " events of the time out of the room");
    }
    for (const auto& tell : untold) {
        tell();
    }
}

void MultiPlayerGameManager::CheckRejoin() {
    // A finished game has no place to take back, which also covers the disconnect that follows a
    // win or an exit.
    if (finished_) {
        return;
    }
    for (MultiPlayer_PlayerMovement* token : movements) {
        token->CheckRejoin();
    }
}

void MultiPlayerGameManager::DumpFields(nlohmann::json& out) const {
    out["currentPlayer"] = currentPlayer;
    out["currentDiceNo"] = currentDiceNo;
    out["RoomName"] = RoomName;
    out["Winner_name"] = Winner_name;
    out["winner_Id"] = winner_Id;
    std::vector<int> positions, owners, missed;
    // Runs over movements rather than kSeats, so a dump taken before set-up gives empty lists.
    for (int seat = 0; seat < static_cast<int>(movements.size()); ++seat) {
        positions.push_back(movements[seat]->CurrentPos);
        owners.push_back(OwnerOf(seat));
        missed.push_back(movements[seat]->missedCount);
    }
    out["positions"] = positions;
    out["owners"] = owners;
    out["missedCount"] = missed;
    out["finished"] = finished_;
}

}  // namespace SNLMain
