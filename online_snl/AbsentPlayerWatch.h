#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/engine/Component.h"

namespace engine {
class Object;
class Text;
}  // namespace engine
namespace online {
class RoomListenerComponent;
}

namespace SNLMain {

// Keeps the online game from waiting for ever on a device that is gone. Only the turn holder's device runs
// the turn's countdown, so a device that stops without a word leaves the other with nothing to play. The
// room says when a place is lost: the other player's place kept for the room's player time to live means a
// dropped connection (the game waits for its return, saying so); a place given up for good means the player
// left, and the one who stayed wins. A device that lost its own place gives up and returns to the menu when
// the room refuses it the place, or when it could not reach the room for longer than the room keeps it.
// The waits are the room's, so they are counted in real seconds: the server's clock, or the wall clock while
// the server is out of reach (a headless run on virtual time must not count a rejoin as minutes).
class AbsentPlayerWatch : public engine::Component {
public:
    // Beyond the room's player time to live, for a device out of reach of the room.
    static constexpr double kGraceSeconds = 5.0;
    // How long the last message stays up before the next scene.
    static constexpr double kMessageSeconds = 2.5;

    AbsentPlayerWatch();

    // Scene data.
    engine::Object* statusPanel = nullptr;
    engine::Text* statusText = nullptr;
    online::RoomListenerComponent* listener = nullptr;

    // Real seconds, for the time out of reach of the room (steady wall clock by default).
    std::function<double()> wallClock;

    // The message on the screen, empty when none.
    const std::string& Status() const { return shown_; }

    const char* TypeName() const override { return "AbsentPlayerWatch"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnUpdate() override;

private:
    // The other player's actor number and the room's player time to live, once the game is on in a room of
    // two. Until then (a scene loaded without a room) nothing is watched.
    bool Arm();
    void WatchOwnPlace();
    void WatchOtherPlace();
    void Show(const std::string& text);
    void Hide();
    // The game is over without its last turn: play stops, the message stays a moment, then the method of
    // that name runs.
    void End(const std::string& text, const char* next);
    void WinForStayer();
    void BackToMenu();

    int otherActor_ = 0;
    double placeSeconds_ = 0;  // the room's player time to live
    std::optional<double> otherAwaySince_;
    std::optional<double> ownAwaySince_;
    std::string shown_;
    bool ended_ = false;
};

}  // namespace SNLMain
