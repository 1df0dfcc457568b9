#include "online_chess/GameManager.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "online_chess/ChessRemoteCalls.h"
#include "online_chess/ChessboardUI.h"
#include "online_chess/MultiplayerRoomWatingChess.h"
#include "online_chess/RoomManager.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Text.h"
#include "platform/engine/Wiring.h"
#include "platform/room/RoomClient.h"
#include "platform/shell/ShellState.h"
#include "platform/shell/Stakes.h"
#include "rules/chess/Fen.h"

namespace MultiPlayerChess {

namespace {

const char* ColorName(Color c) {
    return c == Color::White ? "White" : c == Color::Black ? "Black" : "None";
}

// A number as the invariant culture writes it: shortest round trip, '.' for the decimal point.
std::string InvariantNumber(double value) {
    char text[64];
    auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : std::string("0");
}

}  // namespace

Color GameManager::OpponentColor(Color color) {
    return color == Color::White ? Color::Black : Color::White;
}

int64_t GameManager::Stake() const {
    if (m_Stake) {
        return *m_Stake;
    }
    return MultiplayerRoomWatingChess::Instance ? MultiplayerRoomWatingChess::Instance->payout : 0;
}

double GameManager::ServerTime() const {
    return room::Client().ServerTime();
}

void GameManager::OnCreate() {
    room::RoomClient& client = room::Client();
    // 1. The stake is the server's to take, when it starts the game. 2. The names.
    p1name = MultiplayerRoomWatingChess::player1;
    p2name = MultiplayerRoomWatingChess::player2;
    // 3. The endpoint, the room manager, the view and its events.
    m_View = std::make_unique<room::NetworkView>(kViewId);
    auto bind = [this](const std::string& method,
                       void (GameManager::*handler)(const room::Value::Array&, const room::RpcInfo&)) {
        m_View->RegisterRpc(method,
                            [this, handler](const room::Value::Array& args, const room::RpcInfo& info) {
                                m_Early.Pass([this, handler, args, info] { (this->*handler)(args, info); });
                            });
    };
    bind(GameStartedCall::kMethod, &GameManager::OnRpcGameStarted);
    bind(GameRefusedCall::kMethod, &GameManager::OnRpcGameRefused);
    bind(MoveCall::kMethod, &GameManager::OnRpcMove);
    bind(MoveRefusedCall::kMethod, &GameManager::OnRpcMoveRefused);
    bind(OfferDrawCall::kMethod, &GameManager::OnRpcOfferDraw);
    bind(GameOverCall::kMethod, &GameManager::OnRpcGameOver);
    m_RoomManager = engine::Wiring::Get<RoomManager>(object());
    m_ChessboardUI = engine::Wiring::FindFirst<ChessboardUI>(*this);
    if (!m_ChessboardUI) {
        return;
    }
    m_Self = std::make_shared<GameManager*>(this);
    std::weak_ptr<GameManager*> self = m_Self;
    auto call = [self](void (GameManager::*op)()) {
        return [self, op] {
            if (auto alive = self.lock()) {
                ((*alive)->*op)();
            }
        };
    };
    ChessboardUI& view = *m_ChessboardUI;
    view.LocalPlayerMoved.Add([self](int start, int target, Piece promotion) {
        if (auto alive = self.lock()) {
            (*alive)->OnLocalPlayerMoved(start, target, promotion);
        }
    });
    view.OpponentMoveFinished.Add(call(&GameManager::OnMoveFinished));
    view.ResignationRequested.Add(call(&GameManager::Resign));
    view.NewOpponentRequested.Add(call(&GameManager::FindNewOpponent));
    view.ClaimDrawRequested.Add(call(&GameManager::ClaimDraw));
    view.OfferDrawRequested.Add(call(&GameManager::OfferDraw));
    // 4. Controls hidden; the avatars, White's first.
    view.HideAllObject();
    const auto& sprites = MultiplayerRoomWatingChess::playerSprite;
    for (size_t k = 0; k < 2 && k < sprites.size(); ++k) {
        view.playerSprite[k] = sprites[k];
    }
    view.SetPlayerNames(p1name, p2name);
    // 5. Each device loads its scenes itself from here on.
    client.SetAutomaticallySyncScene(false);
    StartRoutine(MatchRoutine());
}

void GameManager::OnUpdate() {
    // By the first frame step every start step of the scene has run, the board view's among them: calls
    // that came before (the master client starts and moves at once) meet a board that is set up.
    m_Early.Open();
}

void GameManager::OnDestroy() {
    m_Self.reset();
    m_View.reset();
}

// ---- the view's events ------------------------------------------------------------------------------

void GameManager::OnLocalPlayerMoved(int startIdx, int targetIdx, Piece promotionPiece) {
    m_OwnMoveAwaitingServer = std::pair{startIdx, targetIdx};
    Send(*m_View,
         MoveCall{static_cast<std::uint8_t>(startIdx), static_cast<std::uint8_t>(targetIdx), promotionPiece});
}

void GameManager::OnMoveFinished() {
    if (m_ChessboardUI) {
        m_ChessboardUI->HideAcceptDrawButton();
        m_ChessboardUI->HideOfferDrawButton();
        m_ChessboardUI->HideAllObject();
        m_LastConfirmedMoveResult = m_ChessboardUI->LastMoveResult;
    }
    // Logged once the move is on this board: a script may play the reply right after.
    if (!m_MoveOnItsWay.empty()) {
        engine::Log::Info(m_MoveOnItsWay);
        m_MoveOnItsWay.clear();
    }
    DrainDeferred();
}

void GameManager::Resign() {
    Send(*m_View, ResignCall{m_LocalPlayerColor});
}

void GameManager::FindNewOpponent() {
    engine().LoadScene(engine().sceneName());
}

void GameManager::ClaimDraw() {
    Send(*m_View, ClaimDrawCall{});
}

void GameManager::OfferDraw() {
    if (m_PendingDrawOfferByOpponent) {
        ClaimDraw();  // accepting an offer is claiming the draw
        return;
    }
    if (m_ChessboardUI) {
        m_ChessboardUI->HideAllObject();
    }
    Send(*m_View, OfferDrawCall{});  // the server keeps the offer until this player's next move
}

void GameManager::StartGame() {
    room::Client().SetRoomOpen(false);
    Send(*m_View, StartGameCall{Color::White});
}

void GameManager::StopGame() {
    m_Clock.Stop();
    if (m_ChessboardUI) {
        m_ChessboardUI->StopGame();
    }
    room::Client().LeaveRoom(true);
    engine::Engine* e = &engine();
    // The message stays readable a moment before the menu.
    RegisterMethod("LoadMenu", [e] { e->LoadScene("MenuScene"); });
    Invoke("LoadMenu", kLeaveDelaySeconds);
}

void GameManager::BackToMenu() {
    room::Client().LeaveRoom(true);
    engine().LoadScene("MenuScene");
}

void GameManager::ShowMessage(const std::string& text) {
    engine::Log::Info("Online chess: " + text);
    if (m_ChessboardUI) {
        m_ChessboardUI->ShowMessage(text);
    }
}

void GameManager::HideMessage() {
    if (m_ChessboardUI) {
        m_ChessboardUI->HideMessage();
    }
}

void GameManager::ShowServerResult(const GameOverCall& result) {
    if (!m_ChessboardUI) {
        return;
    }
    ChessboardUI& view = *m_ChessboardUI;
    if (view.victoryPanel) {
        view.victoryPanel->SetActive(true);
    }
    const bool won = result.winner == Color::White || result.winner == Color::Black;
    const bool white = result.winner == Color::White;
    const int64_t paidHere = m_LocalPlayerColor == Color::White ? result.paidWhite : result.paidBlack;
    if (view.vImg) {
        view.vImg->object().SetActive(won);
        if (won) {
            view.vImg->sprite = view.playerSprite[white ? 0 : 1];
        }
    }
    if (view.textCoin) {
        // What the server paid: the winner's pot, or a draw's stake back.
        const int64_t shown = won ? (white ? result.paidWhite : result.paidBlack) : paidHere;
        view.textCoin->text = !result.paid ? "Not paid" : won ? "+" + std::to_string(shown) : "Draw";
    }
    if (view.winnerText) {
        view.winnerText->text = won ? (white ? p1name : p2name) : "Draw";
    }
    // The server moved the coins; the balance on screen follows without a request of its own.
    if (result.paid && paidHere > 0) {
        ShellState& state = ShellState::Instance();
        state.profile.TakeBalanceFromBackend(state.profile.GetCoins() + paidHere);
    }
    ShowMessage(result.paid ? result.message : result.message + " The payout failed; the server logged why.");
}

// ---- the match routine ------------------------------------------------------------------------------

engine::Routine GameManager::MatchRoutine() {
    m_TimeOutRpcCalled = false;
    for (;;) {
        co_await engine::WaitForSeconds(kTickSeconds);
        Tick();
    }
}

void GameManager::Tick() {
    if (!m_ChessboardUI) {
        return;
    }
    ChessboardUI& view = *m_ChessboardUI;
    room::RoomClient& client = room::Client();
    const bool entered = !m_PreviousState || *m_PreviousState != m_State;
    m_PreviousState = m_State;
    switch (m_State) {
        case State::Connecting:
            if (entered) {
                ShowMessage("Connecting...");
                if (m_RoomManager) {
                    m_RoomManager->JoinOrCreateRoom(s_PreferredRoomName.value_or(""));
                }
                view.HideAllObject();
                view.ShowLoadingIndicator();
            }
            if (client.InRoom()) {
                m_State = State::WaitingForOpponent;
            } else if (m_RoomManager && m_RoomManager->DidTimeout) {
                m_State = State::ConnectionError;
            }
            break;
        case State::WaitingForOpponent:
            if (entered) {
                ShowMessage("Waiting for the opponent...");
            }
            if (m_GameStarted) {
                m_State = State::WaitingForFirstMove;
            } else if (!client.IsConnected()) {
                m_State = State::ConnectionError;
            } else if (client.CurrentRoom() && client.CurrentRoom()->PlayerCount() == 2) {
                // The master client asks the server to start; the other device asks to hear the start, which
                // it may have missed while its scene was loading. The server answers each until it is heard.
                if (client.IsMasterClient()) {
                    StartGame();
                } else {
                    Send(*m_View, StartGameCall{Color::White});
                }
            }
            break;
        case State::WaitingForFirstMove:
            if (entered) {
                view.HideLoadingIndicator();
                view.ShowTime(Color::White, static_cast<float>(s_StartClockTime));
                view.ShowTime(Color::Black, static_cast<float>(s_StartClockTime));
                view.ShowCurrentPlayerIndicator(Color::White);
            }
            view.ShowMessage(std::string(m_LocalPlayerColor == Color::Black ? "White has" : "You have") +
                             " to Drag to play the first move");
            if (m_AtLeastOneMoveWasMade) {
                m_State = State::Playing;
            } else if (m_Result) {
                m_State = State::Playing;  // decided before the first move: shown there
            } else if (!client.IsConnected()) {
                ConnectionLost();
            }
            break;
        case State::Playing:
            if (entered) {
                view.HideAllObject();
                view.HideMessage();
                view.HideAllObject();
            }
            PlayingTick();
            break;
        case State::EndOfGame:
            break;
        case State::Aborted:
            if (entered) {
                ShowMessage(m_AbortMessage);
                StopGame();
            }
            break;
        case State::ConnectionError:
            if (entered) {
                ShowMessage("Connection error. Try again.");
                StopGame();
            }
            break;
        case State::Reconnecting:
            ReconnectTick(entered);
            break;
    }
}

void GameManager::ConnectionLost() {
    if (m_PlayerTtlMs <= 0 || m_RoomName.empty()) {
        m_State = State::ConnectionError;
        return;
    }
    m_StateBeforeReconnect = m_State;
    m_State = State::Reconnecting;
}

void GameManager::ReconnectTick(bool entered) {
    room::RoomClient& client = room::Client();
    const double now = engine().Time();
    if (entered) {
        ShowMessage("Connection lost. Reconnecting...");
        m_ReconnectUntil = now + m_PlayerTtlMs / 1000.0;
        m_NextRejoinAt = now;
    }
    if (client.InRoom() && client.IsConnectedAndReady()) {
        // The server sent what the place missed: the moves, and the result if the game ended meanwhile.
        engine::Log::Info("Online chess: back in room " + m_RoomName);
        HideMessage();
        m_State = m_StateBeforeReconnect;
        return;
    }
    if (now >= m_ReconnectUntil) {
        m_State = State::ConnectionError;
        return;
    }
    const room::ClientState state = client.State();
    const bool idle = state == room::ClientState::Disconnected || state == room::ClientState::Connected ||
                      state == room::ClientState::InLobby;
    if (idle && now >= m_NextRejoinAt) {
        m_NextRejoinAt = now + 1.0;
        client.RejoinRoom(m_RoomName);
    }
}

void GameManager::PlayingTick() {
    ChessboardUI& view = *m_ChessboardUI;
    room::RoomClient& client = room::Client();
    const double now = ServerTime();
    // 1. Each device watches its own player's time.
    if (m_Clock.GetTime(m_LocalPlayerColor, now) <= 0 && !m_TimeOutRpcCalled) {
        m_TimeOutRpcCalled = true;
        Send(*m_View, TimeoutCall{m_LocalPlayerColor});
    }
    // 2. Both clocks.
    view.ShowTime(Color::White, m_Clock.GetTime(Color::White, now));
    view.ShowTime(Color::Black, m_Clock.GetTime(Color::Black, now));
    // 3. The result, once the last move shown is on the board (an opponent's move ends its animation first).
    if (view.IsAnimatingOpponentMove() || !m_Deferred.empty()) {
        return;
    }
    // The end is the server's word (RpcGameOver); until it comes the game goes on here.
    if (m_Result) {
        ShowServerResult(*m_Result);
        EndGame();
    } else if (!client.IsConnectedAndReady()) {
        ConnectionLost();
    } else if (m_LastConfirmedMoveResult != MoveResult::None) {
        view.StopGame();  // mate or stalemate on the board: the server's result follows
    } else {
        RefreshControls();
    }
}

void GameManager::RefreshControls() {
    // The buttons a player expects while the game runs: resign, offer or accept a draw, claim one when the
    // position allows it.
    ChessboardUI& view = *m_ChessboardUI;
    view.SetResignButtonActive(true);
    if (m_PendingDrawOfferByOpponent) {
        view.HideOfferDrawButton();
        view.ShowAcceptDrawButton();
    } else {
        view.HideAcceptDrawButton();
        view.ShowOfferDrawButton();
    }
    view.RefreshClaimDrawButton();
}

void GameManager::EndGame() {
    // The game is over on this device: no clock runs and no piece moves any more, so both devices keep the
    // final position. The result panel leads on.
    m_State = State::EndOfGame;
    m_Clock.Stop();
    m_ChessboardUI->StopGame();
    m_ChessboardUI->SetNewOpponentButtonActive(false);
}

bool GameManager::GameDecided() const {
    return m_Result.has_value() || m_State == State::EndOfGame;
}

// ---- remote calls -----------------------------------------------------------------------------------

void GameManager::Receive(std::function<void()> handle) {
    // Calls arrive in the server's order; one that comes while an opponent's move is still being shown waits
    // for it, so every call meets the board both devices hold.
    if ((m_ChessboardUI && m_ChessboardUI->IsAnimatingOpponentMove()) || !m_Deferred.empty()) {
        m_Deferred.push_back(std::move(handle));
        return;
    }
    handle();
}

void GameManager::DrainDeferred() {
    while (!m_Deferred.empty() && !(m_ChessboardUI && m_ChessboardUI->IsAnimatingOpponentMove())) {
        std::function<void()> next = std::move(m_Deferred.front());
        m_Deferred.pop_front();
        next();
    }
}

namespace {
ChessRoles RolesNow(const ChessboardUI* view, Color local) {
    return ChessRolesOf(room::Client(), local, view ? view->CurrentPlayer() : Color::None);
}
}  // namespace

void GameManager::OnRpcGameStarted(const room::Value::Array& args, const room::RpcInfo& info) {
    Receive([this, args, info] {
        auto call = DecodeGameStarted(args, info);
        if (!call || m_GameStarted || !m_ChessboardUI) {
            return;  // every device asks until it hears the start; the first answer counts
        }
        const bool white = call->whiteActor == room::Client().LocalPlayer().actorNumber;
        m_LocalPlayerColor = white ? Color::White : Color::Black;
        m_OpponentColor = OpponentColor(m_LocalPlayerColor);
        m_Stake = call->stake;
        if (const room::RoomInfo* room = room::Client().CurrentRoom()) {
            m_RoomName = room->name;
            m_PlayerTtlMs = room->options.playerTtlMs;
        }
        m_Clock = Clock(call->clockSeconds);
        s_StartClockTime = call->clockSeconds;
        m_ChessboardUI->StartGame(m_LocalPlayerColor);
        m_GameStarted = true;
        m_StartTime = static_cast<double>(info.serverTimeMs) / 1000.0;
        s_PreferredRoomName = "r" + InvariantNumber(m_StartTime);
        // The server took the stake; the balance on screen follows.
        ShellState& state = ShellState::Instance();
        if (call->stake > 0) {
            state.profile.TakeBalanceFromBackend(
                std::max<int64_t>(0, state.profile.GetCoins() - call->stake));
        }
        engine::Log::Info(std::string("Online chess: playing ") + ColorName(m_LocalPlayerColor) +
                          " for a stake of " + std::to_string(call->stake));
    });
}

void GameManager::OnRpcGameRefused(const room::Value::Array& args, const room::RpcInfo& info) {
    Receive([this, args, info] {
        auto call = DecodeGameRefused(args, info);
        if (!call || m_GameStarted || m_State == State::Aborted) {
            return;
        }
        m_AbortMessage = "The game cannot start: " + call->why + ".";
        m_State = State::Aborted;
    });
}

void GameManager::OnRpcMoveRefused(const room::Value::Array& args, const room::RpcInfo& info) {
    Receive([this, args, info] {
        auto call = DecodeMoveRefused(args, info);
        if (!call || !m_ChessboardUI) {
            return;
        }
        // Only the move still waiting for the server's word goes back; one it played stays.
        if (m_OwnMoveAwaitingServer != std::pair{call->startIdx, call->targetIdx}) {
            engine::Log::Info("Online chess: the server refused a move that is not on this board: " +
                              call->why);
            return;
        }
        m_OwnMoveAwaitingServer.reset();
        // The server did not play it: it goes back, and the other device never saw it.
        m_ChessboardUI->TakeBackRefusedMove();
        ShowMessage("The server refused the move " + Fen::SquareName(call->startIdx) +
                    Fen::SquareName(call->targetIdx) + ": " + call->why + ".");
    });
}

void GameManager::OnRpcMove(const room::Value::Array& args, const room::RpcInfo& info) {
    Receive([this, args, info] {
        if (!m_ChessboardUI || !m_GameStarted) {
            return;
        }
        ChessboardUI& view = *m_ChessboardUI;
        const bool own = info.sender.actorNumber == room::Client().LocalPlayer().actorNumber;
        const ChessRoles roles = RolesNow(m_ChessboardUI, m_LocalPlayerColor);
        // An own move is on the engine already (it was checked before it left); the opponent's is checked
        // against this board before anything shows or times it.
        auto call = own ? DecodeMove(args, info, roles) : DecodeOpponentMove(args, info, roles, view.Board());
        if (!call) {
            return;
        }
        if (audio) {
            audio->PlayOneShot(walk);
        }
        const Color mover = own ? m_LocalPlayerColor : m_OpponentColor;
        // The server played it: both devices time it by the server's stamp, as the server's clock did.
        const double stamp = static_cast<double>(info.serverTimeMs) / 1000.0;
        m_Clock.SwitchPlayer(stamp);
        ++m_ConfirmedMoves;
        m_MoveOnItsWay = "Online chess: half move " + std::to_string(m_ConfirmedMoves) + ": " +
                         ColorName(mover) + " " + Fen::SquareName(call->startIdx) +
                         Fen::SquareName(call->targetIdx);
        view.ShowCurrentPlayerIndicator(OpponentColor(mover));
        m_AtLeastOneMoveWasMade = true;
        // An offer of the opponent's ends with the opponent's next move.
        if (own) {
            m_OwnMoveAwaitingServer.reset();
            OnMoveFinished();
        } else {
            m_PendingDrawOfferByOpponent = false;
            view.DoAnimateOpponentMove(call->startIdx, call->targetIdx, call->promotionPiece);
        }
    });
}

void GameManager::OnRpcOfferDraw(const room::Value::Array& args, const room::RpcInfo& info) {
    Receive([this, args, info] {
        auto call = DecodeOfferDraw(args, info, RolesNow(m_ChessboardUI, m_LocalPlayerColor));
        if (!call || GameDecided()) {
            return;
        }
        m_PendingDrawOfferByOpponent = true;
        if (m_ChessboardUI) {
            m_ChessboardUI->HideAllObject();
        }
    });
}

void GameManager::OnRpcGameOver(const room::Value::Array& args, const room::RpcInfo& info) {
    Receive([this, args, info] {
        auto call = DecodeGameOver(args, info);
        if (!call || m_Result) {
            return;  // told again to a device that comes back: the first word counts
        }
        m_Result = *call;
    });
}

void GameManager::DumpFields(nlohmann::json& out) const {
    out["state"] = static_cast<int>(m_State);
    out["localPlayerColor"] = ColorName(m_LocalPlayerColor);
    out["stake"] = Stake();
    out["gameStarted"] = m_GameStarted;
    out["result"] = m_Result ? m_Result->message : "";
    out["pendingDrawOfferByOpponent"] = m_PendingDrawOfferByOpponent;
    const double now = room::Client().ServerTime();
    out["whiteTime"] = m_Clock.GetTime(Color::White, now);
    out["blackTime"] = m_Clock.GetTime(Color::Black, now);
}

}  // namespace MultiPlayerChess
