#include "platform/ads/NetworkA.h"

#include <cctype>
#include <cmath>

#include "platform/ads/AdWidgets.h"
#include "platform/engine/Button.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Image.h"
#include "platform/engine/Log.h"
#include "platform/engine/Text.h"
#include "platform/engine/UiKit.h"

namespace adnet {

namespace {

// Banner heights are given in density-independent units; the reference canvas has three units to each.
constexpr float kCanvasUnitsPerDp = 3.0f;
// The close button's place: the top right corner of the reference screen, measured from its centre.
constexpr float kCloseX = 430;
constexpr float kCloseY = 850;

// Runs a copy of a notice: the notice may well destroy the ad that holds it.
template <typename F, typename... Args>
void Fire(const F& notice, Args&&... args) {
    F copy = notice;
    if (copy) {
        copy(std::forward<Args>(args)...);
    }
}

}  // namespace

NetworkA& NetworkA::Get() {
    static NetworkA network;
    return network;
}

NetworkA::NetworkA() : service_("AdNetworkA", 900) {}

void NetworkA::Configure(const NetworkASettings& settings, bool enabled) {
    settings_ = settings;
    enabled_ = enabled;
    service_.Configure(settings.service);
}

bool NetworkA::ValidPlacementId(const std::string& id) {
    if (id.size() != 31 || id[15] != '_') {
        return false;
    }
    for (size_t i = 0; i < id.size(); ++i) {
        if (i != 15 && !std::isdigit(static_cast<unsigned char>(id[i]))) {
            return false;
        }
    }
    return true;
}

// What every kind of ad keeps: its placement, host, load state, creative and drawn view. Pending loads and
// timers hold it weakly, so they lapse when the ad is disposed or destroyed.
struct AdCore {
    std::string placementId;
    engine::Object* host = nullptr;
    AdNotices* notices = nullptr;
    bool loading = false;
    bool loaded = false;
    bool shown = false;
    HouseAd ad;
    engine::Object* view = nullptr;
    uint64_t viewGeneration = 0;
    double shownAt = 0;

    engine::Object* LiveView() const {
        return view && NetworkA::Get().service().Attached(viewGeneration) ? view : nullptr;
    }
    void DestroyView() {
        if (engine::Object* v = LiveView()) {
            v->engine().Destroy(v);
        }
        view = nullptr;
    }
};

template <typename Core>
void StartLoad(const std::shared_ptr<Core>& core) {
    AdService& service = NetworkA::Get().service();
    // With ads switched off nothing loads, so nothing can be shown, whoever asks.
    if (!NetworkA::Get().enabled() || core->loading || core->loaded) {
        return;
    }
    if (!NetworkA::ValidPlacementId(core->placementId)) {
        std::weak_ptr<Core> weak = core;
        service.After(0, core, [weak] {
            if (auto c = weak.lock()) {
                Fire(c->notices->onError, "Invalid placement id: " + c->placementId);
            }
        });
        return;
    }
    core->loading = true;
    std::weak_ptr<Core> weak = core;
    service.RequestFill(core, [weak](bool ok, const HouseAd& ad, const std::string& error) {
        auto c = weak.lock();
        if (!c) {
            return;
        }
        c->loading = false;
        if (!ok) {
            Fire(c->notices->onError, error);
            return;
        }
        c->ad = ad;
        c->loaded = true;
        Fire(c->notices->onLoaded);
    });
}

// A click on a drawn ad: the click notice, then the ad's own address is opened.
std::function<void()> ClickNotice(const std::shared_ptr<AdCore>& core) {
    std::weak_ptr<AdCore> weak = core;
    return [weak] {
        if (auto c = weak.lock()) {
            const std::string url = c->ad.url;
            Fire(c->notices->onClick);
            if (!url.empty() && engine::Engine::HasCurrent()) {
                engine::Engine::Current().OpenURL(url);
            }
        }
    };
}

// Logs the impression after `seconds` if the ad is still on screen by then.
void ImpressionAfter(double seconds, const std::shared_ptr<AdCore>& core) {
    std::weak_ptr<AdCore> weak = core;
    NetworkA::Get().service().After(seconds, core, [weak] {
        if (auto c = weak.lock(); c && c->LiveView()) {
            Fire(c->notices->onImpression);
        }
    });
}

// ---- banner ----

struct BannerAd::State : AdCore {
    float height = 50;
};

BannerAd::BannerAd(std::string placementId, float height) : state_(std::make_shared<State>()) {
    state_->placementId = std::move(placementId);
    state_->height = height;
    state_->notices = &notices;
}

BannerAd::~BannerAd() {
    Dispose();
}

void BannerAd::Register(engine::Object* host) {
    state_->host = host;
}
void BannerAd::LoadAd() {
    StartLoad(state_);
}
bool BannerAd::IsLoaded() const {
    return state_->loaded;
}
const std::string& BannerAd::placementId() const {
    return state_->placementId;
}
engine::Object* BannerAd::view() const {
    return state_->LiveView();
}

void BannerAd::ShowAtBottom() {
    if (!state_->loaded || state_->LiveView()) {
        return;
    }
    AdService& service = NetworkA::Get().service();
    state_->view = widgets::BannerStrip(service.Root(), "AdBanner", state_->ad,
                                        state_->height * kCanvasUnitsPerDp, false, ClickNotice(state_));
    state_->viewGeneration = service.generation();
    state_->shown = true;
    ImpressionAfter(0, state_);
}

void BannerAd::Dispose() {
    state_->DestroyView();
    auto fresh = std::make_shared<State>();
    fresh->placementId = state_->placementId;
    fresh->height = state_->height;
    fresh->host = state_->host;
    fresh->notices = &notices;
    state_ = fresh;
}

// ---- interstitial and rewarded video ----

struct OverlayAd::State : AdCore {};

namespace {

struct Overlay {
    engine::Object* view;
    engine::Object* closeButton;
};

// Draws the overlay of a loaded ad with its close button, which closes the ad and gives the close notice,
// and marks the ad shown from now on.
Overlay OpenOverlay(const std::shared_ptr<AdCore>& core, const std::string& name) {
    AdService& service = NetworkA::Get().service();
    engine::Object* view = widgets::FullScreenAd(service.Root(), name, core->ad, ClickNotice(core));
    std::weak_ptr<AdCore> weak = core;
    auto close = [weak] {
        auto c = weak.lock();
        if (!c || !c->LiveView()) {
            return;
        }
        c->DestroyView();
        Fire(c->notices->onClosed);
    };
    engine::Object* closeButton = &engine::MakeButton(view, "Close", "", {0.5f, 0.5f}, {kCloseX, kCloseY},
                                                      {130, 130}, close, "CloseAd", {"close_x", {}})
                                       ->object();
    core->view = view;
    core->viewGeneration = service.generation();
    core->shown = true;
    core->shownAt = service.Now();
    return {view, closeButton};
}

}  // namespace

OverlayAd::OverlayAd(std::string placementId) : state_(std::make_shared<State>()) {
    state_->placementId = std::move(placementId);
    state_->notices = &notices;
}

OverlayAd::~OverlayAd() {
    Dispose();
}

void OverlayAd::Register(engine::Object* host) {
    state_->host = host;
}
void OverlayAd::LoadAd() {
    StartLoad(state_);
}
bool OverlayAd::IsLoaded() const {
    return state_->loaded && !state_->shown;
}
engine::Object* OverlayAd::view() const {
    return state_->LiveView();
}

void OverlayAd::Dispose() {
    state_->DestroyView();
    auto fresh = std::make_shared<State>();
    fresh->placementId = state_->placementId;
    fresh->host = state_->host;
    fresh->notices = &notices;
    state_ = fresh;
}

InterstitialAd::InterstitialAd(std::string placementId) : OverlayAd(std::move(placementId)) {}

bool InterstitialAd::Show() {
    if (!IsLoaded()) {
        return false;
    }
    AdService& service = NetworkA::Get().service();
    const double closeAfter = service.settings().closeAfterSeconds;
    auto [view, closeButton] = OpenOverlay(state_, "AdInterstitial");
    closeButton->SetActive(closeAfter <= 0);
    engine::Text* timer = engine::MakeText(view, "CloseTimer", "", {0.5f, 0.5f}, {kCloseX, kCloseY},
                                           {130, 130}, 56, {1, 1, 1, 0.9f}, true);
    engine::Object* timerObject = &timer->object();
    std::weak_ptr<State> weak = state_;
    service.EveryFrame(state_, [weak, closeAfter, closeButton, timerObject, timer] {
        auto c = weak.lock();
        if (!c || !c->LiveView()) {
            return;
        }
        double left = closeAfter - (NetworkA::Get().service().Now() - c->shownAt);
        if (left <= 0) {
            closeButton->SetActive(true);
            timerObject->SetActive(false);
        } else {
            timer->text = std::to_string(static_cast<int>(std::ceil(left)));
        }
    });
    ImpressionAfter(0, state_);
    return true;
}

RewardedVideoAd::RewardedVideoAd(std::string placementId) : OverlayAd(std::move(placementId)) {}

bool RewardedVideoAd::Show() {
    if (!IsLoaded()) {
        return false;
    }
    AdService& service = NetworkA::Get().service();
    const double length = service.settings().videoSeconds;
    // The player may leave at any moment, so the close button is there from the start. The impression counts
    // at the end of the video, so leaving early forfeits the reward, as the overlay says.
    engine::Object* view = OpenOverlay(state_, "AdRewardedVideo").view;
    engine::Text* countdown = engine::MakeText(view, "Countdown", "", {0.5f, 0.5f}, {0, 700}, {900, 90}, 54,
                                               {1, 0.85f, 0.3f, 1}, true);
    engine::Object* track = engine::MakePanel(view, "ProgressTrack", {0.5f, 0.5f}, {0, 620}, {900, 24},
                                              {"white", {1, 1, 1, 0.2f}, false});
    // The bar grows from the left edge of its track.
    engine::Object* bar = engine::MakePanel(track, "Progress", {0, 0.5f}, {0, 0}, {0, 24},
                                            {"white", {1, 0.85f, 0.3f, 1}, false});
    std::weak_ptr<State> weak = state_;
    auto update = [weak, length, countdown, bar] {
        auto c = weak.lock();
        if (!c || !c->LiveView()) {
            return;
        }
        double played = NetworkA::Get().service().Now() - c->shownAt;
        double left = length - played;
        const float width = 900 * static_cast<float>(std::min(1.0, played / length));
        bar->size.x = width;
        bar->localPosition.x = width / 2;
        countdown->text = left > 0 ? "Reward in " + std::to_string(static_cast<int>(std::ceil(left))) +
                                         " s: watch to the end"
                                   : "Reward earned. Close the video.";
    };
    update();
    service.EveryFrame(state_, update);
    ImpressionAfter(length, state_);
    return true;
}

}  // namespace adnet
