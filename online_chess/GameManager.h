#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "online_chess/ChessRemoteCalls.h"
#include "platform/engine/Component.h"
#include "platform/online/StartGate.h"
#include "platform/room/NetworkView.h"
#include "rules/chess/Chessboard.h"
#include "rules/chess/Clock.h"

namespace engine {
class AudioSource;
}

namespace MultiPlayerChess {

class ChessboardUI;
class RoomManager;

// The match controller of online chess: one game between the two players of a room, refereed by the
// server. The master client asks the server to start; the server takes both stakes, gives the master
// client White and starts the game. Moves go through the server, which checks them (a refused own move
// goes back); the controller shows both clocks on the server's time and shows the result and payout the
// server decided: this device decides no end and moves no coins itself. Every incoming call is checked
// before it changes anything.
class GameManager : public engine::Component {
public:
    enum class State : int32_t {
        Connecting = 0,
        WaitingForOpponent = 1,
        WaitingForFirstMove = 2,
        Playing = 3,
        EndOfGame = 4,
        Aborted = 5,
        ConnectionError = 6,
        // The connection went during the game and the room keeps the place: taking it back, with what it
        // missed.
        Reconnecting = 7,
    };

    static constexpr double k_StartClockTime = 600;
    // Each side's time at the start (a setting: a test plays a time-out in seconds).
    static inline double s_StartClockTime = k_StartClockTime;
    // The room to ask for when the controller has to connect; none: any room. Survives scene loads.
    static inline std::optional<std::string> s_PreferredRoomName;
    // The network view every device of the room gives the controller.
    static constexpr int kViewId = 1;
    static constexpr double kTickSeconds = 0.1;
    // How long the last message stays up before a failed game returns to the menu.
    static constexpr double kLeaveDelaySeconds = 2.0;

    // Scene data.
    engine::AudioSource* audio = nullptr;
    std::string walk = "walk";
    std::string kill = "kill";
    std::string ticktick = "tick";

    std::string p1name;  // White's
    std::string p2name;  // Black's

    // The view's events.
    void OnLocalPlayerMoved(int startIdx, int targetIdx, Piece promotionPiece);
    void OnMoveFinished();
    void Resign();
    void FindNewOpponent();
    void ClaimDraw();
    void OfferDraw();

    void StartGame();
    void StopGame();
    // The result panel's way on: out of the room, to the menu.
    void BackToMenu();
    void ShowMessage(const std::string& text);
    void HideMessage();
    static Color OpponentColor(Color color);

    State CurrentState() const { return m_State; }
    Color LocalPlayerColor() const { return m_LocalPlayerColor; }
    const Clock& GetClock() const { return m_Clock; }
    // The stake the server took from each player (before the start: the room's, as the waiting room read it).
    int64_t Stake() const;
    // The server's word on the end, once it came.
    const std::optional<GameOverCall>& Result() const { return m_Result; }

    const char* TypeName() const override { return "GameManager"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    engine::Routine MatchRoutine();
    void Tick();
    void PlayingTick();
    void RefreshControls();
    void EndGame();
    double ServerTime() const;
    bool GameDecided() const;
    // The connection is gone: back into the room when it keeps the place, otherwise the error.
    void ConnectionLost();
    void ReconnectTick(bool entered);

    // Remote calls; each is checked first and, while an opponent's move is still being shown, waits for it.
    void Receive(std::function<void()> handle);
    void DrainDeferred();
    void OnRpcGameStarted(const room::Value::Array& args, const room::RpcInfo& info);
    void OnRpcGameRefused(const room::Value::Array& args, const room::RpcInfo& info);
    void OnRpcMove(const room::Value::Array& args, const room::RpcInfo& info);
    void OnRpcMoveRefused(const room::Value::Array& args, const room::RpcInfo& info);
    void OnRpcOfferDraw(const room::Value::Array& args, const room::RpcInfo& info);
    void OnRpcGameOver(const room::Value::Array& args, const room::RpcInfo& info);
    void ShowServerResult(const GameOverCall& result);

    std::unique_ptr<room::NetworkView> m_View;
    ChessboardUI* m_ChessboardUI = nullptr;
    RoomManager* m_RoomManager = nullptr;
    Color m_LocalPlayerColor = Color::None;
    Color m_OpponentColor = Color::None;
    MoveResult m_LastConfirmedMoveResult = MoveResult::None;
    std::optional<GameOverCall> m_Result;
    std::string m_AbortMessage = "The game was aborted.";
    std::string m_RoomName;  // the room of the game, and how long it keeps a place whose connection went
    int m_PlayerTtlMs = 0;
    State m_StateBeforeReconnect = State::Playing;
    double m_ReconnectUntil = 0;  // engine seconds
    double m_NextRejoinAt = 0;
    // The local move on this board that the server has not played yet (start and target squares).
    std::optional<std::pair<int, int>> m_OwnMoveAwaitingServer;
    std::optional<int64_t> m_Stake;  // the server's
    bool m_PendingDrawOfferByOpponent = false;
    bool m_GameStarted = false;
    bool m_AtLeastOneMoveWasMade = false;
    bool m_TimeOutRpcCalled = false;
    double m_StartTime = 0;
    int m_ConfirmedMoves = 0;
    std::string m_MoveOnItsWay;  // the log line of the confirmed move, written when it is on the board
    State m_State = State::Connecting;
    std::optional<State> m_PreviousState;
    Clock m_Clock{s_StartClockTime};
    std::deque<std::function<void()>> m_Deferred;
    online::StartGate m_Early;  // remote calls that came before the scene was set up
    // Lets the view's listeners outlive this controller harmlessly (the scene unloads both at once).
    std::shared_ptr<GameManager*> m_Self;
};

}  // namespace MultiPlayerChess
