/*
 * Runs a chess game on screen, frame by frame. PointerReleased stores a tap and OnUpdate works it
 * off: HandleTap selects a piece, or records a move and passes it to the board. The board then
 * calls turnChange, which tests for mate, hands over the turn and, against the computer, starts
 * the pause that leads to ComputerMove. Board::isTurnchanged tells whose turn it is against the
 * computer; currentTeam does so for two players. SetUpGame has to run before play, because it
 * resets this state and takes the stake.
 */
#include "chess/GamePlayManager.h"

#include <nlohmann/json.hpp>

#include "ads/AdHandler.h"
#include "chess/Board.h"
#include "chess/Cell.h"
#include "chess/SFXController.h"
#include "handover/ChessRoom.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Collider2D.h"
#include "platform/engine/Image.h"
#include "platform/engine/Random.h"
#include "platform/engine/Text.h"
#include "platform/engine/Wiring.h"
#include "platform/room/RoomClient.h"
#include "platform/shell/BackKey.h"
#include "platform/shell/ShellState.h"
#include "platform/shell/Stakes.h"
#include "platform/shell/SoundSetting.h"
#include "services/RandomName.h"

namespace Chess {

using WaitingRoom = handover::ChessRoomHandOver;

namespace {

eTeam Other(eTeam team) {
    return team == eTeam::WHITE ? eTeam::BLACK : eTeam::WHITE;
}

// Text of the clock: minutes with at least two digits, then the whole seconds with two.
std::string ClockText(float minutes, float seconds) {
    // Both casts cut the fraction off, so 3 minutes and 7.9 seconds give "03:07".
    int m = static_cast<int>(minutes);
    int s = static_cast<int>(seconds);
    return std::string(m < 10 ? "0" : "") + std::to_string(m) + (s < 10 ? ":0" : ":") + std::to_string(s);
}

}  // namespace

GamePlayManager::GamePlayManager() {
    // Invoke and CancelInvoke further down pass "SetTextNormal" as a string, so a new name here
    // has to be changed there too.
    RegisterMethod("SetTextNormal", [this] { SetTextNormal(); });
    RegisterMethod("delayForAi", [this] { delayForAi(); });
    RegisterMethod("bacBtnClicked", [this] { bacBtnClicked(); });
    RegisterMethod("YesBtnClicked", [this] { YesBtnClicked(); });
    RegisterMethod("NoBtnClicked", [this] { NoBtnClicked(); });
    RegisterMethod("SettingClicked", [this] { SettingClicked(); });
    RegisterMethod("CrossClicked", [this] { CrossClicked(); });
    RegisterMethod("MusicClicked", [this] { MusicClicked(); });
    RegisterMethod("RateUs", [this] { RateUs(); });
    RegisterMethod("MainMenu", [this] { MainMenu(); });
    RegisterMethod("UndoMove", [this] { UndoMove(); });
    RegisterMethod("NewGame", [this] { NewGame(); });
    RegisterMethod("NewGameClicked", [this] { NewGameClicked(); });
    RegisterMethod("MainMenuClicked", [this] { MainMenuClicked(); });
    RegisterMethod("ConfirmYes", [this] { ConfirmYes(); });
    RegisterMethod("ConfirmNo", [this] { ConfirmNo(); });
}

void GamePlayManager::OnCreate() {
    instance = this;
    using engine::Wiring;
    // Fields left off this list, among them endReason, ConfirmPanel, confirmText and the three
    // board marks, may stay null; the code that uses them tests for that.
    Wiring::Require(*this, thisGame, "thisGame");
    Wiring::Require(*this, boardTemplate, "boardTemplate");
    Wiring::Require(*this, audio, "audio");
    Wiring::Require(*this, timeText, "timeText");
    Wiring::Require(*this, checkedTxt, "checkedTxt");
    Wiring::Require(*this, coinTxt, "coinTxt");
    Wiring::Require(*this, winnerName, "winnerName");
    Wiring::Require(*this, winnerCaption, "winnerCaption");
    Wiring::Require(*this, ParentPanel, "ParentPanel");
    Wiring::Require(*this, VictoryPanel, "VictoryPanel");
    Wiring::Require(*this, victoryPanel2, "victoryPanel2");
    Wiring::Require(*this, SettingPanel, "SettingPanel");
    Wiring::Require(*this, ExitPanel, "ExitPanel");
    Wiring::Require(*this, p1, "p1");
    Wiring::Require(*this, p2, "p2");
    Wiring::Require(*this, victoy, "victoy");
    Wiring::Require(*this, WinnerObject, "WinnerObject");
    Wiring::Require(*this, WinnerText, "WinnerText");
    Wiring::Require(*this, Music, "Music");
}

void GamePlayManager::OnDestroy() {
    // Cleared only while it still points here, so a controller that has already taken over in
    // OnCreate keeps its place.
    if (instance == this) {
        instance = nullptr;
    }
}

void GamePlayManager::OnStart() {
    SetUpGame();
}

// thisGame comes first because NewGame points it at the new board straight away; Board::instance
// is the fallback when there is no object or it carries no Board.
Board* GamePlayManager::board() const {
    if (thisGame) {
        if (Board* b = thisGame->Get<Board>()) {
            return b;
        }
    }
    return Board::instance;
}

// A null object means Board::instance. If no board is found either way, the starting position is
// returned, so the caller still gets a usable state.
GameState GamePlayManager::GetGameState(engine::Object* boardObject) {
    Board* b = boardObject ? boardObject->Get<Board>() : Board::instance;
    return b ? b->Snapshot() : InitialGameState();
}

// An empty sprite name leaves the picture as it was, so ShowResult can be given a caption that has
// words but no image.
void GamePlayManager::SetPicture(engine::Image* image, const std::string& sprite) {
    if (image && !sprite.empty()) {
        image->sprite = sprite;
    }
}

void GamePlayManager::PlayLoop() {
    if (audio) {
        audio->clip = ticktick;
        audio->loop = true;
        audio->Play();
    }
}

void GamePlayManager::StopLoop() {
    if (audio) {
        audio->loop = false;
        audio->Stop();
    }
}

void GamePlayManager::SetUpGame() {
    PlayLoop();
    // A two-player game takes no stake; a game against the computer takes the waiting room's, if one ran.
    // Each game is a match of its own: a new game after this one stakes again.
    stake_ = (!Mode && WaitingRoom::Instance) ? WaitingRoom::Instance->payout : 0;
    // The id is made before the stake is taken, because PayPayout and RefundDraw later pass the
    // same id to tie the result to this stake.
    match_ = shell::NewMatchId();
    shell::TakeStake(ShellState::Instance().profile, match_, stake_);
    isEnd = false;
    if (checkedTxt) {
        checkedTxt->text.clear();
    }
    for (engine::Object* panel : {ParentPanel, VictoryPanel, ExitPanel, SettingPanel, ConfirmPanel}) {
        if (panel) {
            panel->SetActive(false);
        }
    }
    // Drops a question left open by the previous game, so that its action cannot run in this one.
    confirmed_ = nullptr;
    SetPicture(Music, shell::SoundOn() ? MusicOn : MusicOff);
    if (timeText) {
        timeText->text = "00:00";
    }
    // An object waiting to be destroyed is still non-null, so the pointer test alone would keep
    // the old board.
    if (!thisGame || thisGame->destroyPending()) {
        thisGame = engine().Find("board");
    }
    currentTeam = eTeam::WHITE;
    Moves.clear();
    Save.clear();
    second = t = min = 0;
    PieceCounts = kStartingPieceCounts;

    // Avatars: the waiting room's pair when it ran; otherwise the player's own and a random one against the
    // computer, and two default ones for two players.
    std::string first;
    std::string secondAvatar;
    if (WaitingRoom::Instance && WaitingRoom::selectAiSprite.size() >= 2) {
        first = WaitingRoom::selectAiSprite[0];
        secondAvatar = WaitingRoom::selectAiSprite[1];
    } else if (Mode) {
        first = "avatar_0";
        secondAvatar = "avatar_1";
    } else {
        first = ShellState::Instance().avatarMy;
        // Draws again until the two pictures differ: if the player has avatar_3, a drawn 3 is
        // thrown away.
        do {
            secondAvatar = "avatar_" + std::to_string(engine::Random::Range(0, 16));
        } while (secondAvatar == first);
    }
    SetPicture(p1, first);
    SetPicture(p2, secondAvatar);
    ShowMarks();
}

void GamePlayManager::OnUpdate() {
    // Back closes a question or panel that is up, else asks before leaving, as the back arrow does.
    if (shell::BackPressedForScreen(engine())) {
        if (ParentPanel && ParentPanel->activeSelf() && !isEnd) {
            ConfirmNo();
        } else if (!isEnd) {
            bacBtnClicked();
        }
    }
    TurnMarker();
    Clock();
    if (tapPending_) {
        tapPending_ = false;
        HandleTap(tapAt_);
    }
    ComputerMove();
}

void GamePlayManager::TurnMarker() {
    bool whiteToMove = Mode ? currentTeam == eTeam::WHITE : !Board::isTurnchanged;
    if (p1) {
        p1->color = {1, 1, 1, whiteToMove ? 1.f : 0.5f};
    }
    if (p2) {
        p2->color = {1, 1, 1, whiteToMove ? 0.5f : 1.f};
    }
}

void GamePlayManager::Clock() {
    second += static_cast<float>(engine().DeltaTime());
    // t holds the last whole second reached, so the text is rebuilt about once a second and not in
    // each frame. With t at 4, a value of 5.02 moves t to 5 and shows "00:05"; at 60 both restart
    // and min goes up by one.
    if (second >= t + 1 && !isEnd) {
        if (second >= 60) {
            min += 1;
            second = 0;
            t = 0;
        } else {
            t += 1;
        }
        if (timeText) {
            timeText->text = ClockText(min, second);
        }
    }
}

// Stores the position for OnUpdate instead of acting at once. Of two releases before the same
// update, the later one counts.
void GamePlayManager::PointerReleased(engine::Vec3 world) {
    tapPending_ = true;
    tapAt_ = world;
}

void GamePlayManager::HandleTap(engine::Vec3 world) {
    Board* b = board();
    if (!b) {
        return;
    }
    Cell* hit = nullptr;
    // The search has no early exit, so where colliders overlap the last match counts.
    for (const auto& row : b->AllPieces) {
        for (Cell* cell : row) {
            if (!cell || !cell->object().activeInHierarchy()) {
                continue;
            }
            const engine::Collider2D* collider = cell->collider();
            if (collider && collider->Contains(world)) {
                hit = cell;
            }
        }
    }
    // turnChange switches DisableClick on when the computer is due, so taps during its pause end
    // here.
    if (!hit || isEnd || (b->DisableClick && b->DisableClick->activeSelf())) {
        return;
    }
    // A tap on a plain empty square cancels the selection. The tap itself then ends at the team
    // test below, since an empty square belongs to neither side.
    if (hit->state == eState::FREE && selected) {
        b->HidePath(selected);
        selected = nullptr;
    }
    // Squares on the shown path must pass the team test although they are empty or hold an enemy.
    // Against the computer currentTeam stays WHITE, so a black piece off the path cannot be
    // selected.
    bool onPath = hit->state == eState::TARGET || hit->state == eState::KILLABLE;
    if (hit->team != currentTeam && !onPath) {
        return;
    }
    if (hit->state == eState::SELECTABLE) {
        if (selected) {
            StopLoop();
            b->HidePath(selected);
        }
        selected = hit;
        b->SetSelectedColor(selected, true);
        b->ShowPath(selected);
        return;
    }
    if (!onPath || !selected) {
        return;
    }
    // The move is first tried on a snapshot, with row (y) before column (x): from x 4, y 1 to x 4,
    // y 3 the arguments are 1, 4, 3, 4. If the mover's own king is then attacked, the move is
    // refused and the selection stays, so another square can be tapped.
    GameState after = AI_Script::ChangeState(b->Snapshot(), selected->y, selected->x, hit->y, hit->x);
    if (IsChecked(after, currentTeam)) {
        SFXController::PlaySound("KingWouldCheck");
        if (checkedTxt) {
            checkedTxt->text = "King would be in Check";
        }
        Invoke("SetTextNormal", 0.5);
        return;
    }
    if (hit->state == eState::KILLABLE) {
        Board::isKilling = true;
    }
    b->HidePath(selected);
    // Has to come before Move, because Record reads team and type from both cells as they stand,
    // and undo needs what was there before the move.
    Record(selected, hit);
    b->Move(selected, hit);
}

// Adds one entry to each list, so the same index in both describes the same move; UndoOne relies
// on this when it pops them as a pair.
void GamePlayManager::Record(Cell* from, Cell* to) {
    Moves.push_back({{from->y, from->x}, {to->y, to->x}});
    Save.push_back({{from->team, from->ptype}, {to->team, to->ptype}});
}

void GamePlayManager::ComputerMove() {
    if (Mode || !AI_turn || isEnd) {
        return;
    }
    // The request is used up at once, so one pause leads to one search. aiTurn then stays 1 until
    // turnChange clears it, which keeps PlayerMayMove false while the move is carried out.
    AI_turn = false;
    if (aiTurn != 0) {
        return;
    }
    Board* b = board();
    if (!b) {
        return;
    }
    aiTurn = 1;
    // The search runs inside this frame, so nothing else here is updated until it returns.
    // turnChange has already ended the game if Black had no legal move.
    BoardMove move = AI_Script().FindMove(b->Snapshot());
    Cell* origin = b->CellAt(move.origin.row, move.origin.column);
    Cell* target = b->CellAt(move.target.row, move.target.column);
    Record(origin, target);
    if (target->team != eTeam::MID && target->team != origin->team && target->state == eState::SELECTABLE) {
        Board::isKilling = true;
    }
    b->Move(origin, target);
}

void GamePlayManager::turnChange() {
    PlayLoop();
    Board* b = board();
    GameState snapshot = b ? b->Snapshot() : InitialGameState();
    if (IsChecked(snapshot, Other(currentTeam))) {
        SFXController::PlaySound("Check");
    }
    // Board::isTurnchanged already holds the new turn here, whereas in a two-player game
    // currentTeam still names the side that has just moved. That is why the next side is found in
    // two ways.
    eTeam next = Mode ? Other(currentTeam) : (Board::isTurnchanged ? eTeam::BLACK : eTeam::WHITE);
    // IsCheckMated is true whenever the side has no legal move, so the test for check inside
    // separates a win from a draw.
    if (IsCheckMated(snapshot, next)) {
        if (IsChecked(snapshot, next)) {
            SFXController::PlaySound("CheckMate");
            // SetWinner goes before SetEndReason because it blanks the reason, and before isEnd is
            // set because its branch for computer games needs isEnd to be false.
            SetWinner();
            SetEndReason("Checkmate");
        } else {
            // No move and no check: nobody has won.
            SetDraw();
            SetEndReason("Stalemate");
        }
        isEnd = true;
        ShowMarks();
        return;
    }
    if (!Mode && Board::isTurnchanged) {
        if (b && b->DisableClick) {
            b->DisableClick->SetActive(true);
        }
        StartRoutine(AiDelay());
    }
    // The turn passes only now: the tests above and SetWinner read currentTeam as the side that
    // moved, while the closing ShowMarks reads it as the side to move.
    if (Mode) {
        currentTeam = Other(currentTeam);
    }
    if (!AI_turn) {
        aiTurn = 0;
    }
    selected = nullptr;
    ShowMarks();
}

// Waits as a routine, so frames and the clock go on meanwhile. NewGame ends a pending pause
// through StopAllRoutines.
engine::Routine GamePlayManager::AiDelay() {
    co_await engine::WaitForSeconds(engine::Random::Range(2, 4));
    delayForAi();
}

void GamePlayManager::delayForAi() {
    // Tested again because the turn may have changed during the pause; if it is no longer the
    // computer's, no search is requested.
    if (Board::isTurnchanged && !Mode) {
        StopLoop();
        AI_turn = true;
    }
}

// Looks at the king of the side opposite currentTeam. A true result also schedules the clearing of
// the notice half a second later.
bool GamePlayManager::isKingChecked() {
    Board* b = board();
    if (b && IsChecked(b->Snapshot(), Other(currentTeam))) {
        Invoke("SetTextNormal", 0.5);
        return true;
    }
    return false;
}

void GamePlayManager::SetTextNormal() {
    if (checkedTxt) {
        checkedTxt->text.clear();
    }
}

void GamePlayManager::ShowCaptured(std::vector<engine::Object*>& row, int& counter,
                                   const std::string& picture) {
    // A row has a slot for every piece a side can lose; anything beyond is counted but not drawn.
    if (counter >= 0 && counter < static_cast<int>(row.size()) && row[counter]) {
        engine::Object* slot = row[counter];
        if (auto* image = engine::Wiring::Get<engine::Image>(*slot)) {
            image->sprite = picture;
            image->color = {1, 1, 1, 1};
        }
        slot->SetActive(true);
    }
    ++counter;
}

// Reverses one ShowCaptured. The counter is the index of the next free slot, so it drops first: at
// 3, slots 0 to 2 are filled and slot 2 is hidden. In a row of 15 slots, a count of 16 drops to 15
// and no picture changes, as that piece was not drawn.
void GamePlayManager::TakeBackCaptured(std::vector<engine::Object*>& row, int& counter) {
    if (counter <= 0) {
        return;
    }
    --counter;
    if (counter < static_cast<int>(row.size()) && row[counter]) {
        row[counter]->SetActive(false);
    }
}

void GamePlayManager::SetWinner() {
    if (ParentPanel)
        ParentPanel->SetActive(true);
    if (ExitPanel)
        ExitPanel->SetActive(false);
    if (SettingPanel)
        SettingPanel->SetActive(false);
    if (VictoryPanel)
        VictoryPanel->SetActive(true);
    // A taken king (no mate test ran) leaves no reason.
    SetEndReason("");
    // 2LL widens the product: a stake of 1500000000 gives 3000000000, too much for a 32-bit int. A
    // stake of 50 reads "+100".
    std::string coins = "+" + std::to_string(2LL * stake_);

    if (!Mode && !isEnd) {
        if (victoryPanel2)
            victoryPanel2->SetActive(true);
        // The side to move at mate has lost. With isTurnchanged false that is White, the player,
        // so the computer has won.
        if (!Board::isTurnchanged) {
            ShowResult(BlackKing, AiWon, AiWonCaption);
            if (victoy && p2)
                victoy->sprite = p2->sprite;
            std::string name = "Computer";
            if (RandomName::Instance && !RandomName::Instance->nameList.empty()) {
                const auto& names = RandomName::Instance->nameList;
                // The last name of the list is never drawn.
                int last = static_cast<int>(names.size()) - 1;
                // Range leaves out its upper bound: with three names last is 2 and index 0 or 1 is
                // drawn. A single name makes last 0, which skips the draw and takes index 0.
                name = names[last > 0 ? engine::Random::Range(0, last) : 0];
            }
            if (winnerName)
                winnerName->text = name;
            if (coinTxt)
                coinTxt->text = coins;
        } else {
            if (victoy && p1)
                victoy->sprite = p1->sprite;
            std::string name =
                WaitingRoom::ainame.empty() ? ShellState::Instance().nameMy : WaitingRoom::ainame;
            if (winnerName)
                winnerName->text = name;
            // The winner gets twice the stake, so a stake of 50 pays 100, under the id that
            // SetUpGame used when taking it.
            shell::PayPayout(ShellState::Instance().profile, match_, 2LL * stake_);
            if (coinTxt)
                coinTxt->text = coins;
            ShowResult(BlackKing, YouWon, YouWonCaption);
        }
        return;
    }
    if (victoryPanel2)
        victoryPanel2->SetActive(false);
    // In a two-player game turnChange has not switched currentTeam yet, so it still names the side
    // that gave mate.
    bool whiteWon = currentTeam == eTeam::WHITE;
    if (whiteWon) {
        ShowResult(WhiteKing, WhiteWon, WhiteWonCaption);
    } else {
        ShowResult(BlackKing, BlackWon, BlackWonCaption);
    }
}

void GamePlayManager::SetDraw() {
    for (engine::Object* panel : {ParentPanel, VictoryPanel}) {
        if (panel)
            panel->SetActive(true);
    }
    for (engine::Object* panel : {ExitPanel, SettingPanel, victoryPanel2}) {
        if (panel)
            panel->SetActive(false);
    }
    if (winnerName)
        winnerName->text.clear();
    if (coinTxt)
        coinTxt->text.clear();
    // Passes the single stake and not the doubled payout, so a stake of 50 comes back as 50.
    shell::RefundDraw(ShellState::Instance().profile, match_, stake_);
    // The black king goes where a win shows its caption picture, so both kings appear for a draw.
    ShowResult(WhiteKing, BlackKing, DrawCaption);
}

void GamePlayManager::SetEndReason(const std::string& why) {
    if (endReason) {
        endReason->text = why;
    }
}

void GamePlayManager::ShowResult(const std::string& king, const std::string& caption,
                                 const std::string& words) {
    SetPicture(WinnerObject, king);
    SetPicture(WinnerText, caption);
    if (winnerCaption) {
        winnerCaption->text = words;
    }
}

// --- Buttons -------------------------------------------------------------------------------------------

void GamePlayManager::bacBtnClicked() {
    SFXController::PlaySound("Click");
    if (ParentPanel)
        ParentPanel->SetActive(true);
    if (ExitPanel)
        ExitPanel->SetActive(true);
    if (SettingPanel)
        SettingPanel->SetActive(false);
    if (VictoryPanel)
        VictoryPanel->SetActive(false);
}

void GamePlayManager::YesBtnClicked() {
    SFXController::PlaySound("Click");
    if (AdHandler::Instance) {
        AdHandler::Instance->ShowInterstitialAd();
    }
    room::RoomClient& client = room::Client();
    // The room is left before the scene changes, and only if one was joined, since a game can be
    // played without a room.
    if (client.InRoom()) {
        client.LeaveRoom(true);
    }
    engine().LoadScene("MenuScene");
}

// Hides just the parent and leaves ExitPanel's own flag set; SettingClicked, Ask, SetWinner and
// SetDraw clear that flag themselves.
void GamePlayManager::NoBtnClicked() {
    SFXController::PlaySound("Click");
    if (ParentPanel)
        ParentPanel->SetActive(false);
}

void GamePlayManager::SettingClicked() {
    SFXController::PlaySound("Click");
    if (ParentPanel)
        ParentPanel->SetActive(true);
    if (SettingPanel)
        SettingPanel->SetActive(true);
    if (ExitPanel)
        ExitPanel->SetActive(false);
    if (VictoryPanel)
        VictoryPanel->SetActive(false);
}

void GamePlayManager::CrossClicked() {
    SFXController::PlaySound("Click");
    if (SettingPanel)
        SettingPanel->SetActive(false);
    if (VictoryPanel)
        VictoryPanel->SetActive(false);
    if (ParentPanel)
        ParentPanel->SetActive(false);
}

void GamePlayManager::MusicClicked() {
    SFXController::PlaySound("Click");
    // The new value is worked out once and used for both the picture and the setting, so the two
    // agree.
    const bool on = !shell::SoundOn();
    SetPicture(Music, on ? MusicOn : MusicOff);
    shell::SetSound(on);
}

void GamePlayManager::RateUs() {
    SFXController::PlaySound("Click");
    // The parts are joined without a separator, so the prefix must end exactly where the package
    // identifier begins.
    engine().OpenURL(storeLinkPrefix + packageIdentifier);
}

void GamePlayManager::MainMenu() {
    engine().LoadScene("GAMEMANAGER");
}

bool GamePlayManager::PlayerMayMove() const {
    if (isEnd || AI_turn || aiTurn != 0) {
        return false;
    }
    Board* b = board();
    // A non-null instantiatedObject counts as an animation still running; an undo at that point
    // would change cells in the middle of a move.
    if (!b || b->instantiatedObject) {
        return false;
    }
    if (b->DisableClick && b->DisableClick->activeSelf()) {
        return false;
    }
    return Mode || !Board::isTurnchanged;
}

void GamePlayManager::UndoMove() {
    // Only while the player may move: never during an animation, the computer's pause or after the end.
    if (!PlayerMayMove()) {
        return;
    }
    Board* b = board();
    // The selection goes first, because its path was worked out for the position that is about to
    // change.
    if (selected) {
        b->HidePath(selected);
        selected = nullptr;
    }
    if (Moves.empty()) {
        return;
    }
    // Against the computer its reply and the player's own move go back together, so six recorded
    // moves become four and the player is to move again. Two players take back one move, and the
    // turn returns to the side that made it.
    int count = Mode ? 1 : std::min<int>(2, static_cast<int>(Moves.size()));
    for (int k = 0; k < count; ++k) {
        UndoOne();
    }
    if (Mode) {
        if (count % 2 == 1) {
            currentTeam = Other(currentTeam);
        }
    } else {
        Board::isTurnchanged = false;
        if (b->DisableClick) {
            b->DisableClick->SetActive(false);
        }
        AI_turn = false;
        aiTurn = 0;
    }
    ShowMarks();
}

void GamePlayManager::UndoOne() {
    Board* b = board();
    BoardMove move = Moves.back();
    SaveEntry record = Save.back();
    Cell* origin = b->CellAt(move.origin.row, move.origin.column);
    Cell* target = b->CellAt(move.target.row, move.target.column);
    eTeam moverTeam = record.mover.first;
    // The type comes from the record and not from the target cell, so a piece whose type changed
    // on arrival goes back as what it was.
    eType moverType = record.mover.second;

    b->AnimateBack(target, origin, moverTeam, moverType, origin);
    // A king otherwise moves one column at most, so going from column 4 to 6 or 2 in its row means
    // castling, and the rook has to go back too. For column 6 it returns from 5 to 7, for column 2
    // from 3 to 0.
    bool castling = origin->x == 4 && moverType == eType::KING && origin->y == target->y &&
                    (target->x == 6 || target->x == 2);
    Cell* rookHome = nullptr;
    Cell* rookMoved = nullptr;
    if (castling) {
        int row = origin->y;
        rookHome = b->CellAt(row, target->x == 6 ? 7 : 0);
        rookMoved = b->CellAt(row, target->x == 6 ? 5 : 3);
        b->AnimateBack(rookMoved, rookHome, moverTeam, eType::ROOK, rookHome);
    }

    origin->team = moverTeam;
    origin->pType(moverType);
    origin->state = eState::SELECTABLE;
    origin->didMove = false;
    if (record.target.second == eType::EMPTY || record.target.first == eTeam::MID) {
        target->team = eTeam::MID;
        target->pType(eType::EMPTY);
        target->state = eState::FREE;
    } else {
        target->team = record.target.first;
        target->pType(record.target.second);
        target->state = eState::SELECTABLE;
        // The taken piece is back on the board: it leaves its captured row.
        if (record.target.first == eTeam::WHITE) {
            TakeBackCaptured(whitePos, whiteCounter);
        } else {
            TakeBackCaptured(blackPos, blackCounter);
        }
    }
    if (castling) {
        rookHome->team = moverTeam;
        rookHome->pType(eType::ROOK);
        rookHome->state = eState::SELECTABLE;
        rookHome->didMove = false;
        rookMoved->team = eTeam::MID;
        rookMoved->pType(eType::EMPTY);
        rookMoved->state = eState::FREE;
    }
    Moves.pop_back();
    Save.pop_back();
}

void GamePlayManager::NewGame() {
    // A pause left over from the old game could otherwise request a computer move in the new one,
    // and a pending SetTextNormal could wipe a fresh notice.
    StopAllRoutines();
    CancelInvoke("SetTextNormal");
    AI_turn = false;
    aiTurn = 0;
    // The selected cell belongs to the old board, which is destroyed below, so the pointer must
    // not outlive it.
    selected = nullptr;
    tapPending_ = false;
    if (thisGame) {
        engine().Destroy(thisGame);
        thisGame = nullptr;
    }
    // A fresh board from the scene's template; it builds and fills its cells when it starts.
    if (boardTemplate) {
        thisGame = engine().Instantiate(boardTemplate);
    }
    for (auto* row : {&whitePos, &blackPos}) {
        for (engine::Object* slot : *row) {
            if (slot)
                slot->SetActive(false);
        }
    }
    whiteCounter = 0;
    blackCounter = 0;
    // These flags are static and outlive the old board. They are reset before SetUpGame, whose
    // ShowMarks reads isTurnchanged.
    Board::isTurnchanged = false;
    Board::isKilling = false;
    SetUpGame();
}

bool GamePlayManager::GameUnderWay() const {
    // Undoing back to the start empties Moves, so leaving at that point asks nothing.
    return !isEnd && !Moves.empty();
}

void GamePlayManager::Ask(const std::string& question, std::function<void()> action) {
    // Without the optional panel there is nothing to answer the question with, so the action runs
    // at once.
    if (!ConfirmPanel) {
        action();
        return;
    }
    confirmed_ = std::move(action);
    if (confirmText) {
        confirmText->text = question;
    }
    for (engine::Object* panel : {ParentPanel, ConfirmPanel}) {
        if (panel)
            panel->SetActive(true);
    }
    for (engine::Object* panel : {ExitPanel, SettingPanel, VictoryPanel}) {
        if (panel)
            panel->SetActive(false);
    }
}

void GamePlayManager::NewGameClicked() {
    if (GameUnderWay()) {
        Ask("Start a new game?", [this] { NewGame(); });
    } else {
        NewGame();
    }
}

void GamePlayManager::MainMenuClicked() {
    if (GameUnderWay()) {
        Ask("Leave this game for the menu?", [this] { MainMenu(); });
    } else {
        MainMenu();
    }
}

void GamePlayManager::ConfirmYes() {
    // The action is moved into a local first, because ConfirmNo clears confirmed_, and so does
    // SetUpGame when the action is NewGame. It runs last, after the panels are closed.
    std::function<void()> action = std::move(confirmed_);
    confirmed_ = nullptr;
    ConfirmNo();
    if (action) {
        action();
    }
}

void GamePlayManager::ConfirmNo() {
    confirmed_ = nullptr;
    // The exit and settings panels are closed too, because OnUpdate calls this for the Back key
    // whichever panel is up.
    for (engine::Object* panel : {ConfirmPanel, ExitPanel, SettingPanel, ParentPanel}) {
        if (panel)
            panel->SetActive(false);
    }
}

void GamePlayManager::ShowMarks() {
    Board* b = board();
    auto place = [](engine::Object* mark, Cell* on) {
        if (!mark) {
            return;
        }
        mark->SetActive(on != nullptr);
        if (on) {
            mark->SetPosition(on->object().position());
        }
    };
    // With the board set to null, all three squares below stay null, and place then hides the
    // marks.
    if (b && !b->CellAt(0, 0)) {
        b = nullptr;  // a new board that has not built its cells yet
    }
    Cell* from = nullptr;
    Cell* to = nullptr;
    if (b && !Moves.empty()) {
        from = b->CellAt(Moves.back().origin.row, Moves.back().origin.column);
        to = b->CellAt(Moves.back().target.row, Moves.back().target.column);
    }
    place(lastMoveFrom, from);
    place(lastMoveTo, to);
    // The king of the side to move, when it stands attacked.
    Cell* king = nullptr;
    if (b) {
        const eTeam toMove = Mode ? currentTeam : (Board::isTurnchanged ? eTeam::BLACK : eTeam::WHITE);
        if (IsChecked(b->Snapshot(), toMove)) {
            for (const auto& row : b->AllPieces) {
                for (Cell* cell : row) {
                    if (cell && cell->team == toMove && cell->ptype == eType::KING) {
                        king = cell;
                    }
                }
            }
        }
    }
    place(checkMark, king);
}

void GamePlayManager::DumpFields(nlohmann::json& out) const {
    out["Mode"] = Mode;
    out["currentTeam"] = currentTeam == eTeam::WHITE ? "WHITE" : "BLACK";
    out["moves"] = Moves.size();
    out["isEnd"] = isEnd;
    out["AI_turn"] = AI_turn;
    out["aiTurn"] = aiTurn;
    // Written as column then row, so a selected cell with x 4 and y 1 appears as "41".
    out["selected"] = selected ? std::to_string(selected->x) + std::to_string(selected->y) : "";
    out["whiteCounter"] = whiteCounter;
    out["blackCounter"] = blackCounter;
    out["stake"] = stake_;
}

}  // namespace Chess
