#pragma once

namespace engine {
class Engine;
class Object;
}  // namespace engine

// Pieces the chess scenes share.
namespace scenes {

// The store page of the app: the link prefix and the package identifier (settings of the build).
inline constexpr const char* kStoreLinkPrefix = "market://details?id=";
inline constexpr const char* kPackageIdentifier = "com.boardgames.collection";

// The chess sound-effect player (kept across loads; a later copy removes itself).
engine::Object* MakeChessSoundPlayer(engine::Engine& e);
// The ad manager of the chess screens (kept across loads; a later copy removes itself).
engine::Object* MakeChessAds(engine::Engine& e);
// The list of names the computer takes when it wins (kept across loads).
engine::Object* MakeNamePool(engine::Engine& e);

void BuildChessGamePlay(engine::Engine& e);
void BuildChessHomeScreen(engine::Engine& e);
void BuildChessOptions(engine::Engine& e);
void BuildChessMenu(engine::Engine& e);
void BuildChessMultiplayer(engine::Engine& e);

}  // namespace scenes
