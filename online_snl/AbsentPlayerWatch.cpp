/*
 * Decides on every update whether a player is missing and ends the game when a place stays lost
 * too long. Once Arm knows the other player, OnUpdate follows this device's own absence while it
 * is out of the room, and the other player's while it is in. Both paths report through Show and
 * finish through End, which halts the game manager and later starts the win or the way back to the
 * menu.
 */
#include "online_snl/AbsentPlayerWatch.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>

#include "online_snl/MultiPlayerGameManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Text.h"
#include "platform/engine/Wiring.h"
#include "platform/online/RoomListenerComponent.h"
#include "platform/room/RoomClient.h"

namespace SNLMain {

namespace {

// Read afresh on each use, since the manager clears Instance when it is destroyed.
MultiPlayerGameManager* Game() {
    return MultiPlayerGameManager::Instance;
}

}  // namespace

AbsentPlayerWatch::AbsentPlayerWatch() {
    wallClock = [] {
        // The steady clock does not jump when the system time is changed, so a difference of two
        // readings is a true duration.
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    };
}

void AbsentPlayerWatch::OnCreate() {
    // End passes these names to Invoke as strings, so both places must change together.
    RegisterMethod("WinForStayer", [this] { WinForStayer(); });
    RegisterMethod("BackToMenu", [this] { BackToMenu(); });
    engine::Wiring::Require(*this, statusPanel, "statusPanel");
    engine::Wiring::Require(*this, statusText, "statusText");
    if (engine::Wiring::Require(*this, listener, "listener")) {
        // The place taken back is refused: it expired, or the room is gone.
        listener->onJoinRoomFailed = [this](room::ErrorCode, const std::string&) {
            MultiPlayerGameManager* gm = Game();
            // A refused join counts only after WatchOwnPlace has noted this device as away.
            if (ownAwaySince_ && !ended_ && gm && !gm->Finished()) {
                End("The connection is lost. The game is over.", "BackToMenu");
            }
        };
    }
    Hide();
}

// A non-zero otherActor_ means armed. It is kept from then on, so the watch goes on when the room
// can no longer be read.
bool AbsentPlayerWatch::Arm() {
    if (otherActor_ != 0) {
        return true;
    }
    room::RoomClient& rooms = room::Client();
    const room::RoomInfo* room = rooms.InRoom() ? rooms.CurrentRoom() : nullptr;
    const int me = rooms.LocalPlayer().actorNumber;
    if (!room || me == 0) {
        return false;
    }
    for (const room::Player& p : room->players) {
        if (p.actorNumber != me) {
            otherActor_ = p.actorNumber;
            // A time to live of 60000 ms becomes 60 seconds; a negative one counts as 0.
            placeSeconds_ = std::max(0, room->options.playerTtlMs) / 1000.0;
            return true;
        }
    }
    return false;
}

void AbsentPlayerWatch::OnUpdate() {
    MultiPlayerGameManager* gm = Game();
    if (ended_ || !gm || gm->Finished() || !Arm()) {
        return;
    }
    if (!room::Client().InRoom()) {
        WatchOwnPlace();
        return;
    }
    if (ownAwaySince_) {
        ownAwaySince_.reset();
        engine::Log::Info("Online game: back in the room");
        Hide();
    }
    WatchOtherPlace();
}

void AbsentPlayerWatch::WatchOwnPlace() {
    // The game manager takes the place back; this only bounds how long that may take.
    const double now = wallClock();
    if (!ownAwaySince_) {
        ownAwaySince_ = now;
        // The other player's absence is measured on the server's clock and cannot be followed from
        // outside the room, so it starts anew after the return.
        otherAwaySince_.reset();
        engine::Log::Info("Online game: the connection is lost; taking the place back");
        Show("Connection lost. Reconnecting...");
    }
    // With a place kept for 60 seconds, this device gives up after 65.
    if (now - *ownAwaySince_ >= placeSeconds_ + kGraceSeconds) {
        End("The connection is lost. The game is over.", "BackToMenu");
    }
}

void AbsentPlayerWatch::WatchOtherPlace() {
    // The room gives the place up when its time is over and says so; until then the game waits.
    const double now = room::Client().ServerTime();
    const room::RoomInfo* room = room::Client().CurrentRoom();
    const room::Player* other = room ? room->FindPlayer(otherActor_) : nullptr;
    if (!other) {
        End("Your friend left the game. You win!", "WinForStayer");
        return;
    }
    if (!other->isInactive) {
        if (otherAwaySince_) {
            otherAwaySince_.reset();
            engine::Log::Info("Online game: the other player is back");
            Hide();
        }
        return;
    }
    if (!otherAwaySince_) {
        otherAwaySince_ = now;
        engine::Log::Info("Online game: the other player lost the connection; waiting for them");
    }
    // With 60 seconds kept and 12.4 gone, 47.6 are left and the text says 48. The value stops at 0
    // while the room has yet to drop the player.
    const double left = std::max(0.0, placeSeconds_ - (now - *otherAwaySince_));
    Show("Your friend lost the connection. Waiting for them: " +
         std::to_string(static_cast<int>(std::ceil(left))) + " s");
}

void AbsentPlayerWatch::Show(const std::string& text) {
    shown_ = text;
    if (statusText) {
        statusText->text = text;
    }
    if (statusPanel) {
        statusPanel->SetActive(true);
    }
}

void AbsentPlayerWatch::Hide() {
    shown_.clear();
    if (statusPanel) {
        statusPanel->SetActive(false);
    }
}

void AbsentPlayerWatch::End(const std::string& text, const char* next) {
    // OnUpdate returns early from here on, so the last message is neither replaced nor hidden and
    // no second ending is started.
    ended_ = true;
    if (MultiPlayerGameManager* gm = Game()) {
        gm->Halt();
    }
    Show(text);
    engine::Log::Info("Online game: " + text);
    Invoke(next, kMessageSeconds);
}

void AbsentPlayerWatch::WinForStayer() {
    MultiPlayerGameManager* gm = Game();
    const int seat = gm ? gm->SeatOf(gm->localActor()) : -1;
    if (seat < 0) {
        BackToMenu();  // no seat of this device's to crown: nothing left to play here
        return;
    }
    // Win does not test whether the game is finished, so it still works after End has halted play.
    gm->Win(seat);
}

void AbsentPlayerWatch::BackToMenu() {
    // Nothing may bring this device back into the room from the menu: a rejoin still on its way would.
    room::Client().Disconnect();
    engine().LoadScene("MenuScene");
}

void AbsentPlayerWatch::DumpFields(nlohmann::json& out) const {
    out["status"] = shown_;
    out["otherActor"] = otherActor_;
    out["ended"] = ended_;
}

}  // namespace SNLMain
