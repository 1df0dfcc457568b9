#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "online_snl/SnlRoomEvents.h"
#include "platform/engine/Component.h"
#include "platform/online/StartGate.h"
#include "platform/room/RoomClient.h"
#include "platform/room/RoomTypes.h"
#include "rules/snl/FairDice.h"

namespace engine {
class AudioSource;
class Object;
class SpriteRenderer;
}  // namespace engine
namespace online {
class RoomListenerComponent;
}
namespace room {
class NetworkView;
class RoomClient;
}  // namespace room

namespace SNLMain {

class MultiPlayer_PlayerMovement;
class MultiplayerDiceAnimator;
class MultiplayerSnl_Controller;
struct TurnHandOver;

// The online game of Snakes and Ladders between the two devices of a private room. Seat 0 (the blue token and
// die) belongs to the player with the lower actor number, seat 1 (red) to the other. The device whose player
// holds the turn computes the turn and tells the other by room events; the other replays them. Both find the
// finish by themselves and open the victory scene.
class MultiPlayerGameManager : public engine::Component {
public:
    static constexpr int kSeats = 2;
    static constexpr int kPiecesOnBoard = 15;
    static constexpr double kWatcherDelaySeconds = 1.0;  // a hand-over, climb or bite is replayed this late
    static constexpr double kWatcherStepSeconds = 0.5;   // a step is replayed in this time

    // One copy for the whole app; they outlive the scene (the victory scene reads them).
    static inline MultiPlayerGameManager* Instance = nullptr;  // the running controller
    static inline std::string RoomName;                        // the room, kept for rejoining
    // The winner's token name, avatar and owner's actor number: one entry each once a winner is known.
    static inline std::vector<std::string> Winner_name;
    static inline std::vector<std::string> winnerSprite;
    static inline std::vector<int32_t> winner_Id;
    // The match the stakes of this game were taken for; the winner's payout carries it too.
    static inline std::string matchId;
    // The server's dice of this game: its commitment (event 11), each player's stake it took (-1 until it
    // has said; 0: the devices keep the coins), every roll it sent, and its decision (event 12).
    static inline std::string diceCommitment;
    static inline std::int64_t serverStake = -1;
    static inline std::vector<SeenRoll> seenRolls;
    static inline std::optional<MatchResult> serverResult;
    // The rolls seen checked against the revealed seed; not verified while the seed is not known.
    static DiceCheck CheckDice();

    MultiPlayerGameManager();
    ~MultiPlayerGameManager() override;

    // Scene data.
    std::vector<engine::Object*> peces;  // the blocks in walking order
    std::vector<MultiplayerSnl_Controller*> snl_con;
    engine::Object* exitPanel = nullptr;
    std::vector<std::string> boards;
    engine::SpriteRenderer* sp = nullptr;
    engine::AudioSource* audio = nullptr;
    std::string playerMoveSounnd = "step";
    std::string DiceSound = "dice";
    std::string snakeSound = "snakeBite";
    std::string LadderSound = "ladder";
    online::RoomListenerComponent* listener = nullptr;

    // Found at the start step.
    std::vector<engine::Object*> player;
    std::vector<engine::Object*> playerDice;
    std::vector<room::NetworkView*> playerPV;
    std::vector<room::NetworkView*> playerDicePV;
    std::vector<MultiPlayer_PlayerMovement*> movements;
    std::vector<MultiplayerDiceAnimator*> playerDiceAnimator;
    std::vector<MultiplayerSnl_Controller*> snl_Controller;

    int32_t currentPlayer = 0;
    int32_t currentDiceNo = 0;
    std::array<std::string, kSeats> avatar;

    void RollDice();
    void StartPlayer(int no);
    bool isSnl() const;
    std::string WhichSnl() const;
    void ChangeTurn();
    void ChangeSnakeTurn();
    void ChangePlayerTurn(int a, int b);
    void ChangeTurn(int cP);
    void ExitGame();
    void ExitNo();
    void ExitYes();

    // The actor number that owns a seat: its token view's owner, or, before the room has told this device of
    // the transfer, the owner the seating rule gives it.
    int OwnerOf(int seat) const;
    // The seat of an actor number, or -1.
    int SeatOf(int actorNumber) const;
    // The seat this device's player owns, or -1.
    int LocalSeat() const;
    // This device's actor number when the game began (kept while the connection is away).
    int localActor() const { return localActor_; }
    int LastIndex() const { return static_cast<int>(peces.size()) - 1; }
    bool Finished() const { return finished_; }
    void PlayClip(const std::string& clip);

    // The turn holder of the running game, as the event decoders need it.
    int TurnHolder() const { return OwnerOf(currentPlayer); }
    // The rejoin check of every token, for a device that lost its connection or came back.
    void CheckRejoin();
    // Tells the other device of a step of this device's turn. Out of the room (the connection dropped, the
    // place on its way back) the events wait, in order, and go once the place is taken back: lost, they
    // would leave the other device waiting for a turn this one has played.
    template <typename Message>
    void Tell(const Message& message) {
        if (untold_.empty() && room::Client().InRoom()) {
            Send(room::Client(), message);
            return;
        }
        untold_.push_back([message] { Send(room::Client(), message); });
    }
    std::size_t Untold() const { return untold_.size(); }
    // The game ends without its last turn (a player gone): no die rolls and no event is played any more.
    void Halt();
    // Records seat as the winner and opens the victory scene.
    void Win(int seat);

    const char* TypeName() const override { return "MultiPlayerGameManager"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    // Seats, board and dice, and the first turn on the creator's device.
    void SetUpGame();
    void OnRoomEvent(const room::EventData& event);
    void PlayRoomEvent(const room::EventData& event);
    void ServerRoll(int value);
    void ServerResult(const MatchResult& result);
    void HandOver(int nextSeat);
    engine::Routine ApplyHandOver(TurnHandOver message);
    engine::Routine ApplyLadder(int seat, int ladder);
    engine::Routine ApplySnake(int seat, int snake);

    // The room as this device last saw it in it: who it is, whether it created the room, the players.
    struct Seating {
        int localActor = 0;
        bool master = false;
        std::vector<room::Player> players;
    };
    void GiveOwnership();

    Seating seating_;
    bool ownershipGiven_ = false;
    std::array<int, kSeats> seatOwner_{};  // by the seating rule, at the start step
    int localActor_ = 0;
    bool finished_ = false;  // the victory scene or the menu is on its way
    // The other device's events wait here until the start step has set the game up.
    online::StartGate early_;
    // This device's events raised while it was out of the room.
    std::vector<std::function<void()>> untold_;
    void TellUntold();
};

}  // namespace SNLMain
