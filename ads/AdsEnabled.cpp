/*
 * Passes on ad network A's own enabled flag, read anew at each call.
 */
#include "ads/AdsEnabled.h"

#include "platform/ads/NetworkA.h"

bool AdsEnabled() {
    return adnet::NetworkA::Get().enabled();
}
