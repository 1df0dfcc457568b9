/*
 * Creates three single-purpose objects for the chess scenes, each made in the engine passed in,
 * fitted with its components and returned to the caller.
 */
#include "scenes/ChessSceneParts.h"

#include "ads/ChessAdsManager.h"
#include "chess/SFXController.h"
#include "platform/engine/Audio.h"
#include "platform/engine/Engine.h"
#include "services/RandomName.h"

namespace scenes {

namespace {
// One name per line; the last line is never drawn for the computer.
constexpr const char* kNames =
    "Aarav\nMaya\nLeo\nSofia\nArjun\nNoah\nPriya\nLucas\nAnaya\nOmar\nElena\nKabir\nMia\nRavi\nZoe\n"
    "Ishaan\nLuna\nMateo\nSara\nDev\nChloe\nYusuf\nNina\nAdam\nIra\nHugo\nTara\nEthan\nAsha\nFelix\n";
}  // namespace

engine::Object* MakeChessSoundPlayer(engine::Engine& e) {
    engine::Object* o = e.CreateObject("SFXController");
    // Added first, so the audio source is already on the object when SFXController joins it.
    o->Add<engine::AudioSource>();
    o->Add<Chess::SFXController>();
    return o;
}

engine::Object* MakeChessAds(engine::Engine& e) {
    engine::Object* o = e.CreateObject("ChessAdsManager");
    o->Add<ChessAdsManager>()->testMode = true;
    return o;
}

engine::Object* MakeNamePool(engine::Engine& e) {
    engine::Object* o = e.CreateObject("RandomName");
    // The field takes the list's text itself, not a path, despite its name.
    o->Add<RandomName>()->nameListFile = kNames;
    return o;
}

}  // namespace scenes
