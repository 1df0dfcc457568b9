/*
 * Decides from the engine time of the last interstitial whether another may be shown. Callers ask
 * CanShowAd first and call SaveAdShownTimeStamp once an ad has really appeared.
 */
#include "ads/DelayHandler.h"

#include <charconv>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

float DelayHandler::lastAdShownTime = 0;
float DelayHandler::timeNow = 0;

namespace {

// Gives the shortest exact form, "12.5" where std::to_string would give "12.500000".
std::string Seconds(float value) {
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::to_string(value);
}

}  // namespace

bool DelayHandler::CanShowAd() {
    // Zero means that no interstitial has been shown yet.
    if (lastAdShownTime == 0) {
        return true;
    }
    timeNow = static_cast<float>(engine::Engine::Current().Time());
    engine::Log::Info("Last Shown = " + Seconds(lastAdShownTime));
    engine::Log::Info("Time Now = " + Seconds(timeNow));
    // The limit itself is still refused: after an ad at 100 s, 130 s fails and 130.5 s passes.
    return timeNow - lastAdShownTime > 30.0f;
}

void DelayHandler::SaveAdShownTimeStamp() {
    lastAdShownTime = static_cast<float>(engine::Engine::Current().Time());
}

void DelayHandler::Reset() {
    lastAdShownTime = 0;
    timeNow = 0;
}
