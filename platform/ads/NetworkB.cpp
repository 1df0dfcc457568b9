/*
 * Keeps a table of named placements filled with ads and draws them, at most one banner and one
 * full-screen overlay at a time. Configure comes first, because it resets everything; Initialize
 * then fills the table and starts the loads. A successful load marks its placement ready, Show or
 * ShowBanner draws it, and closing an overlay starts that placement's next load. The generation
 * noted in Initialize tells whether the stored object pointers still belong to the current engine,
 * and the alive_ token ties pending callbacks to the current set-up.
 */
#include "platform/ads/NetworkB.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/AdWidgets.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Text.h"
#include "platform/engine/UiKit.h"

namespace adnet {

namespace {

// Where a click on an ad leads: the address its inventory entry gives.
void OpenAdAddress(const std::string& url) {
    // An entry without an address is still drawn and clickable; the click then opens nothing.
    if (!url.empty() && engine::Engine::HasCurrent()) {
        engine::Engine::Current().OpenURL(url);
    }
}

}  // namespace

namespace {
constexpr float kBannerHeight = 150;  // canvas units (50 density-independent units)
}

NetworkB& NetworkB::Get() {
    static NetworkB network;
    return network;
}

// The number inside alive_ is never read; only the token's lifetime counts.
NetworkB::NetworkB() : service_("AdNetworkB", 901), alive_(std::make_shared<int>(0)) {}

void NetworkB::Configure(const NetworkBSettings& settings, bool enabled) {
    settings_ = settings;
    enabled_ = enabled;
    service_.Configure(settings.service);
    Reset();
}

// The settings, the enabled flag and the banner position survive a reset. Listeners do not, so
// they have to be added again after Configure or Reset.
void NetworkB::Reset() {
    alive_ = std::make_shared<int>(0);  // pending loads of the old set-up lapse
    initialized_ = false;
    gameId_.clear();
    placements_.clear();
    listeners_.clear();
    banner_ = nullptr;
    overlay_ = nullptr;
    overlayPlacement_.clear();
}

void NetworkB::Initialize(const std::string& gameId, bool testMode) {
    if (!enabled_) {
        engine::Log::Info("Ad network B: ads are off in this build");
        return;
    }
    if (initialized_ && service_.Attached(generation_)) {
        return;
    }
    if (initialized_) {
        Reset();  // a new engine: start again
    }
    // A rejected id leaves initialized_ false, so Initialize can be called again with a good one.
    if (gameId.size() != 7 ||
        !std::all_of(gameId.begin(), gameId.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        engine::Log::Warning("Ad network B: invalid game id \"" + gameId + "\"");
        Notify([gameId](NetworkBListener& l) { l.OnError("Invalid game id: " + gameId); });
        return;
    }
    initialized_ = true;
    gameId_ = gameId;
    testMode_ = testMode;
    service_.Root();
    generation_ = service_.generation();
    // The placement names come from the settings and are the keys of the table, so they must
    // differ: two equal names would share one entry, with the later kind winning.
    placements_[settings_.bannerPlacement] = Placement{Kind::Banner, false, false, {}};
    placements_[settings_.interstitialPlacement] = Placement{Kind::Interstitial, false, false, {}};
    placements_[settings_.rewardPlacement] = Placement{Kind::Video, false, false, {}};
    engine::Log::Info("Ad network B initialised: game " + gameId + (testMode ? " (test mode)" : ""));
    for (auto& [name, placement] : placements_) {
        Load(name);
    }
}

void NetworkB::Load(const std::string& name) {
    auto it = placements_.find(name);
    // A placement has at most one request under way, and a ready ad is kept until it is shown, so
    // calling Load again is harmless.
    if (it == placements_.end() || it->second.loading || it->second.ready) {
        return;
    }
    it->second.loading = true;
    std::weak_ptr<int> alive = alive_;
    service_.RequestFill(alive_, [this, name, alive](bool ok, const HouseAd& ad, const std::string& error) {
        if (alive.expired()) {
            return;
        }
        auto p = placements_.find(name);
        if (p == placements_.end()) {
            return;
        }
        // Cleared before the outcome is looked at, because the retry below goes through Load,
        // which returns at once while loading is set.
        p->second.loading = false;
        if (!ok) {
            Notify([name, error](NetworkBListener& l) {
                l.OnError("Placement " + name + " failed to load: " + error);
            });
            // Keeps trying, as the service does for its placements.
            service_.After(settings_.service.retrySeconds, alive_, [this, name] { Load(name); });
            return;
        }
        // The entry is complete before the notice goes out, so a listener may call Show from
        // within OnReady.
        p->second.ready = true;
        p->second.ad = ad;
        Notify([name](NetworkBListener& l) { l.OnReady(name); });
    });
}

bool NetworkB::IsReady(const std::string& placement) const {
    // Ready flags outlive the engine they were set under, so without the generation check an old
    // flag would still count after an engine change.
    if (!initialized_ || !service_.Attached(generation_)) {
        return false;
    }
    auto it = placements_.find(placement);
    return it != placements_.end() && it->second.ready;
}

void NetworkB::AddListener(NetworkBListener* listener) {
    if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) {
        listeners_.push_back(listener);
    }
}

void NetworkB::RemoveListener(NetworkBListener* listener) {
    std::erase(listeners_, listener);
}

void NetworkB::Notify(const std::function<void(NetworkBListener&)>& notice) {
    // A listener may remove itself while notified.
    auto listeners = listeners_;
    for (NetworkBListener* l : listeners) {
        // The live list is checked again before each call, so a listener removed by an earlier one
        // in the same round is not called. One added during the round waits for the next notice.
        if (std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end()) {
            notice(*l);
        }
    }
}

void NetworkB::Show() {
    Show(settings_.interstitialPlacement);
}

void NetworkB::Show(const std::string& name) {
    if (!IsReady(name)) {
        Notify([name](NetworkBListener& l) { l.OnError("Placement " + name + " is not ready"); });
        return;
    }
    // IsReady has proved that the entry exists, so this lookup cannot insert an empty placement.
    Placement& p = placements_[name];
    if (p.kind == Kind::Banner) {
        ShowBanner(name);
        return;
    }
    // A request made while an overlay is open is answered with Failed, and its placement stays
    // ready, so the same ad can be shown later.
    if (overlay_ && service_.Attached(generation_)) {
        Notify([name](NetworkBListener& l) { l.OnFinished(name, ShowResult::Failed); });
        return;
    }
    // Each overlay ad is used once. If the flag stayed set, the Load in CloseOverlay would return
    // early and the old ad would be served again.
    p.ready = false;
    const bool video = p.kind == Kind::Video;
    // A video can be closed from its first frame. An interstitial with closeAfterSeconds at 5
    // hides the button at first and shows it once 5 seconds have played.
    const double closeAfter = video ? 0 : settings_.service.closeAfterSeconds;
    const double length = settings_.service.videoSeconds;
    std::weak_ptr<int> alive = alive_;
    // The click handler takes its own copy, since the placement's entry can be refilled or cleared
    // after this call.
    std::string url = p.ad.url;
    overlay_ =
        widgets::FullScreenAd(service_.Root(), video ? "AdRewardedVideo" : "AdInterstitial", p.ad, [url] {
            engine::Log::Info("Ad network B: ad clicked (" + url + ")");
            OpenAdAddress(url);
        });
    overlayPlacement_ = name;
    overlayShownAt_ = service_.Now();
    engine::Object* close =
        &engine::MakeButton(overlay_, "Close", "", {0.5f, 0.5f}, {430, 850}, {130, 130},
                            [this, alive, name, length] {
                                if (alive.expired() || overlayPlacement_ != name) {
                                    return;
                                }
                                // The small margin keeps rounding in the time subtraction from
                                // turning a full view into a skipped one. With a length of 15,
                                // closing at 14.2 seconds gives Skipped and closing at 15 gives
                                // Finished.
                                bool whole = service_.Now() - overlayShownAt_ >= length - 1e-6;
                                CloseOverlay(name, whole ? ShowResult::Finished : ShowResult::Skipped);
                            },
                            "CloseAd", {"close_x", {}})
             ->object();
    close->SetActive(closeAfter <= 0);
    engine::Text* countdown = engine::MakeText(overlay_, "Countdown", "", {0.5f, 0.5f}, {0, 700}, {900, 90},
                                               54, {1, 0.85f, 0.3f, 1}, true);
    service_.EveryFrame(alive_, [this, alive, name, close, countdown, closeAfter, length] {
        if (alive.expired() || overlayPlacement_ != name || !overlay_) {
            return;
        }
        double played = service_.Now() - overlayShownAt_;
        if (played >= closeAfter) {
            close->SetActive(true);
        }
        // Rounding up keeps the text from reaching zero early: with a length of 15 and 10.8
        // seconds played, 4.2 remain and the text says 5 s.
        double left = length - played;
        countdown->text =
            left > 0 ? "Ends in " + std::to_string(static_cast<int>(std::ceil(left))) + " s" : "";
    });
    Notify([name](NetworkBListener& l) { l.OnStarted(name); });
}

void NetworkB::CloseOverlay(const std::string& name, ShowResult result) {
    if (overlay_ && service_.Attached(generation_)) {
        overlay_->engine().Destroy(overlay_);
    }
    // The overlay state is cleared before the notice, so a listener may show another ready
    // placement from within OnFinished.
    overlay_ = nullptr;
    overlayPlacement_.clear();
    Notify([name, result](NetworkBListener& l) { l.OnFinished(name, result); });
    Load(name);
}

void NetworkB::SetBannerPosition(BannerPosition position) {
    // Read only when a banner is drawn, so a banner already on screen stays where it is until it
    // is hidden and shown again.
    bannerPosition_ = position;
}

void NetworkB::ShowBanner(const std::string& name) {
    // IsReady has to come first, because the lookup after it would insert an entry for an unknown
    // name.
    if (!IsReady(name) || placements_[name].kind != Kind::Banner) {
        Notify([name](NetworkBListener& l) { l.OnError("Banner " + name + " is not ready"); });
        return;
    }
    if (banner_ && service_.Attached(generation_)) {
        return;  // one banner at a time
    }
    // Unlike an overlay, a banner leaves its placement ready, so it can be hidden and shown again
    // with the same ad and no new load.
    const HouseAd& ad = placements_[name].ad;
    std::string url = ad.url;
    banner_ = widgets::BannerStrip(service_.Root(), "AdBanner", ad, kBannerHeight,
                                   bannerPosition_ == BannerPosition::TopCenter, [url] {
                                       engine::Log::Info("Ad network B: banner clicked (" + url + ")");
                                       OpenAdAddress(url);
                                   });
}

void NetworkB::HideBanner() {
    if (banner_ && service_.Attached(generation_)) {
        banner_->engine().Destroy(banner_);
    }
    // A pointer from an earlier engine is dropped without being touched.
    banner_ = nullptr;
}

}  // namespace adnet
