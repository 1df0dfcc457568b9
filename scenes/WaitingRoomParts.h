#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {
class Object;
class Text;
}  // namespace engine

namespace scenes {

// The two panels both waiting rooms show.
//   RandomTable   Searching, Slot0 (the player) .. SlotN-1 (opponents; "busy" while searching)
//   PrivateRoom   CodeCaption, RoomId, p1, p1Name, VS, p2, p2Name, Play (StartGame), Share (ShareClick),
//                 ShareNotice
// Slots, "p1" and "p2" pop on the animation trigger "Founded". Both panels start hidden: the waiting room
// shows the one of its table.
struct WaitingPanels {
    engine::Object* random = nullptr;
    engine::Object* privateRoom = nullptr;
    std::vector<engine::Object*> slots;
    engine::Text* p1Name = nullptr;
    engine::Text* p2Name = nullptr;
    engine::Text* shareNotice = nullptr;
};

WaitingPanels MakeWaitingPanels(engine::Object* canvas, int slots, std::function<void()> startGame,
                                std::function<void()> share);

// The avatar names opponents can show: "avatar_0" .. "avatar_15".
std::vector<std::string> AllAvatars();

}  // namespace scenes
