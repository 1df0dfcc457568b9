#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ads/AdService.h"
#include "platform/ads/AdSettings.h"

// Ad network B: initialised once with a game id, it keeps each of its placements (banner, default
// interstitial, rewarded video) loaded, reports them ready, and shows them on request. Listeners get its
// notices on the main thread.
namespace adnet {

enum class ShowResult { Failed, Skipped, Finished };

class NetworkBListener {
public:
    virtual ~NetworkBListener() = default;
    virtual void OnReady(const std::string& placement) = 0;
    virtual void OnStarted(const std::string& placement) = 0;
    virtual void OnFinished(const std::string& placement, ShowResult result) = 0;
    virtual void OnError(const std::string& message) = 0;
};

enum class BannerPosition { BottomCenter, TopCenter };

class NetworkB {
public:
    static NetworkB& Get();
    void Configure(const NetworkBSettings& settings, bool enabled);
    const NetworkBSettings& settings() const { return settings_; }
    AdService& service() { return service_; }

    // Starts loading every placement. A second call with the same game id does nothing.
    void Initialize(const std::string& gameId, bool testMode);
    bool isInitialized() const { return initialized_; }
    bool IsReady(const std::string& placement) const;
    // Shows the default placement (the interstitial).
    void Show();
    void Show(const std::string& placement);

    void AddListener(NetworkBListener* listener);
    void RemoveListener(NetworkBListener* listener);

    void SetBannerPosition(BannerPosition position);
    void ShowBanner(const std::string& placement);
    void HideBanner();
    engine::Object* bannerView() const {
        return banner_ && service_.Attached(generation_) ? banner_ : nullptr;
    }
    engine::Object* overlayView() const {
        return overlay_ && service_.Attached(generation_) ? overlay_ : nullptr;
    }

    // Back to not initialised (a new engine, tests).
    void Reset();

private:
    NetworkB();
    enum class Kind { Banner, Interstitial, Video };
    struct Placement {
        Kind kind;
        bool ready = false;
        bool loading = false;
        HouseAd ad;
    };
    void Load(const std::string& placement);
    void Notify(const std::function<void(NetworkBListener&)>& notice);
    void CloseOverlay(const std::string& placement, ShowResult result);

    NetworkBSettings settings_;
    bool enabled_ = true;
    AdService service_;
    bool initialized_ = false;
    std::string gameId_;
    bool testMode_ = true;
    std::map<std::string, Placement> placements_;
    std::vector<NetworkBListener*> listeners_;
    BannerPosition bannerPosition_ = BannerPosition::BottomCenter;
    engine::Object* banner_ = nullptr;
    engine::Object* overlay_ = nullptr;
    std::string overlayPlacement_;
    double overlayShownAt_ = 0;
    uint64_t generation_ = 0;
    std::shared_ptr<int> alive_;
};

}  // namespace adnet
