/*
 * Builds the random-table and private-room panels on a given canvas and hands back pointers to the
 * parts that change later. Both panels are made whichever table is in use and both are hidden on
 * return, so the caller has to show one. Avatar pictures go through one helper that gives each an
 * animator with a short pop. The two callbacks end up in the Play and Share buttons.
 */
#include "scenes/WaitingRoomParts.h"

#include "platform/engine/Animator.h"
#include "platform/engine/Image.h"
#include "platform/engine/Text.h"
#include "scenes/SceneKit.h"

namespace scenes {

namespace {

constexpr int kAvatars = 16;
const engine::Color kInk = engine::Color::Rgb(40, 44, 70);
const engine::Color kSoftInk = engine::Color::Rgb(70, 74, 100);

// An avatar slot that pops when "Founded" is triggered.
engine::Object* MakeSlot(engine::Object* parent, const std::string& name, engine::Vec2 offset, float size,
                         const std::string& sprite) {
    // A dark disc behind, drawn first, so the white searching picture shows on the light panel.
    MakePanel(parent, name + "Backing", {0.5f, 0.5f}, offset, {size * 0.92f, size * 0.92f},
              {"circle", engine::Color::Rgb(120, 126, 170)})
        ->Get<engine::Image>()
        ->raycastTarget = false;
    // The backing disc is a sibling, not the parent, so it keeps its size while the slot pops.
    engine::Object* slot = MakePanel(parent, name, {0.5f, 0.5f}, offset, {size, size}, {sprite, {}});
    slot->Get<engine::Image>()->raycastTarget = false;
    auto* animator = slot->Add<engine::Animator>();
    animator->AddState("Waiting", 1, true).apply = [](engine::Object& o, float) { o.localScale = {1, 1, 1}; };
    auto& found = animator->AddState("Found", 0.45);
    found.apply = [](engine::Object& o, float t) {
        // Rises and falls in a straight line: 1 at the start, 1.125 at t = 0.25, 1.25 at the
        // middle and 1 again at the end.
        float s = 1 + 0.25f * (t < 0.5f ? t * 2 : (1 - t) * 2);
        o.localScale = {s, s, 1};
    };
    // Goes back by itself, so a later "Founded" can play the pop again.
    found.next = "Waiting";
    animator->AddTriggerTransition("", "Founded", "Found");
    return slot;
}

}  // namespace

std::vector<std::string> AllAvatars() {
    std::vector<std::string> all;
    for (int i = 0; i < kAvatars; ++i) {
        all.push_back("avatar_" + std::to_string(i));
    }
    return all;
}

// Accepts at most 4 slots, the size of the larger position table below.
WaitingPanels MakeWaitingPanels(engine::Object* canvas, int slots, std::function<void()> startGame,
                                std::function<void()> share) {
    WaitingPanels out;
    out.random =
        MakePanel(canvas, "RandomTable", {0.5f, 0.5f}, {0, 0}, {960, 1000}, {"panel", {1, 1, 1, 0.95f}});
    MakeText(out.random, "Searching", "Looking for players...", {0.5f, 0.5f}, {0, 400}, {900, 90}, 54, kInk,
             true);
    const engine::Vec2 two[2] = {{-220, 60}, {220, 60}};
    const engine::Vec2 four[4] = {{-220, 120}, {220, 120}, {-220, -260}, {220, -260}};
    // Up to 2 slots share one row; 3 or 4 use the two-row layout. Slot 0 is the player, the rest
    // start as "busy".
    for (int i = 0; i < slots; ++i) {
        out.slots.push_back(MakeSlot(out.random, "Slot" + std::to_string(i), slots > 2 ? four[i] : two[i],
                                     300, i == 0 ? "avatar_0" : "busy"));
    }

    engine::Object* priv =
        MakePanel(canvas, "PrivateRoom", {0.5f, 0.5f}, {0, 0}, {960, 1100}, {"panel", {1, 1, 1, 0.95f}});
    out.privateRoom = priv;
    MakeText(priv, "CodeCaption", "Room code", {0.5f, 0.5f}, {0, 470}, {800, 70}, 46, kSoftInk);
    MakeText(priv, "RoomId", "", {0.5f, 0.5f}, {0, 370}, {800, 130}, 110, engine::Color::Rgb(200, 140, 20),
             true);
    // These two slots are not added to out.slots, so they have to be found by name under the
    // private panel.
    MakeSlot(priv, "p1", {-220, 110}, 280, "avatar_0");
    MakeSlot(priv, "p2", {220, 110}, 280, "busy");
    MakeText(priv, "VS", "vs", {0.5f, 0.5f}, {0, 110}, {140, 90}, 60, kInk, true);
    out.p1Name = MakeText(priv, "p1Name", "", {0.5f, 0.5f}, {-220, -65}, {420, 70}, 44, kInk, true);
    out.p2Name = MakeText(priv, "p2Name", "", {0.5f, 0.5f}, {220, -65}, {420, 70}, 44, kInk, true);
    MakeButton(priv, "Play", "Play", {0.5f, 0.5f}, {0, -180}, {560, 130}, std::move(startGame), "StartGame",
               {"button_green", {}});
    MakeButton(priv, "Share", "Invite a friend", {0.5f, 0.5f}, {0, -315}, {560, 110}, std::move(share),
               "ShareClick");
    out.shareNotice = MakeText(priv, "ShareNotice", "", {0.5f, 0.5f}, {0, -445}, {900, 150}, 27, kSoftInk);

    out.random->SetActive(false);
    priv->SetActive(false);
    return out;
}

}  // namespace scenes
