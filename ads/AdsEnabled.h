#pragma once

// Whether this installation shows ads at all (the `ads.enabled` setting). Game code that shows or hides a
// banner or an interstitial only where ads run asks here, as the ad manager itself does.
bool AdsEnabled();
