#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/ads/AdSettings.h"
#include "platform/ads/HouseAdInventory.h"

namespace engine {
class Object;
class Engine;
}  // namespace engine

namespace adnet {

// The core of a house-ad network: fills loads after a delay on engine time, picks creatives, and draws the
// overlays as UI objects under one root kept across scene loads (named after the network), so scripts can see
// and tap them. Main thread only.
class AdService {
public:
    AdService(std::string name, int sortOrder);
    ~AdService();

    void Configure(const ServiceSettings& settings);
    const ServiceSettings& settings() const { return settings_; }
    const std::string& name() const { return name_; }

    // Answers a load after the load delay: a creative, or an error text ("No fill", "Network error").
    // The answer never comes if `alive` has expired by then.
    using FillDone = std::function<void(bool ok, const HouseAd& ad, const std::string& error)>;
    void RequestFill(std::weak_ptr<void> alive, FillDone done);
    // Runs `fn` after `seconds` of engine time unless `alive` has expired.
    void After(double seconds, std::weak_ptr<void> alive, std::function<void()> fn);
    // Runs `fn` every frame while `alive` lasts (countdowns).
    void EveryFrame(std::weak_ptr<void> alive, std::function<void()> fn);

    // The root object of the overlays in the current engine (created on first use).
    engine::Object* Root();
    // Counts attachments to an engine: an overlay made under generation g is still there while Attached(g).
    uint64_t generation() const { return generation_; }
    bool Attached(uint64_t generation) const;
    // The engine time now.
    double Now() const;

    // Called by the driver component.
    void Tick();
    void Detach();

private:
    struct Task {
        double due;
        uint64_t order;
        std::weak_ptr<void> alive;
        std::function<void()> fn;
    };

    std::string name_;
    int sortOrder_;
    ServiceSettings settings_;
    HouseAdInventory inventory_;
    std::mt19937_64 rng_;
    size_t nextCreative_ = 0;
    engine::Engine* engine_ = nullptr;
    engine::Object* root_ = nullptr;
    struct Ticker {
        std::weak_ptr<void> alive;
        std::function<void()> fn;
    };
    std::vector<Task> tasks_;
    std::vector<Ticker> tickers_;
    uint64_t order_ = 0;
    uint64_t generation_ = 0;
};

}  // namespace adnet
