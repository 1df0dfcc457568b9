/*
 * Runs delayed tasks and per-frame callbacks for one ad network on engine time, and answers ad
 * loads through them. Root() creates the object that carries the canvas and the driver component,
 * and the driver calls Tick() from its update. Callers hand in a weak pointer with each callback,
 * and the callback is skipped once that pointer has expired. The generation number changes
 * whenever a root is made or let go, which is how a running Tick() and Attached() notice that the
 * engine has changed.
 */
#include "platform/ads/AdService.h"

#include <algorithm>

#include "platform/ads/AdBackKey.h"
#include "platform/engine/Canvas.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace adnet {

namespace {

// Steps the network from inside the engine; when the engine goes away, the network lets go of it.
class AdServiceDriver : public engine::Component {
public:
    explicit AdServiceDriver(AdService* service) : service_(service) {}
    const char* TypeName() const override { return "AdServiceDriver"; }
    AdService* service_;

protected:
    void OnUpdate() override {
        if (service_) {
            service_->Tick();
        }
        // Back closes a shown ad even in a screen that does not answer back itself.
        if (engine().input().BackPressed()) {
            // A screen may have asked earlier in this frame; BackTakenByAd() remembers that, so
            // the close button is not clicked twice.
            BackTakenByAd(engine());
        }
    }
    void OnDestroy() override {
        if (service_) {
            AdService* s = service_;
            service_ = nullptr;
            s->Detach();
        }
    }
};

}  // namespace

AdService::AdService(std::string name, int sortOrder) : name_(std::move(name)), sortOrder_(sortOrder) {
    Configure(ServiceSettings{});
}

// The root belongs to the engine and can outlive the service, so its driver must forget the
// pointer before it updates or is destroyed.
AdService::~AdService() {
    if (root_) {
        if (auto* d = root_->Get<AdServiceDriver>()) {
            d->service_ = nullptr;
        }
    }
}

// Reseeding and returning to the first creative make the same settings give the same sequence of
// fills and ads.
void AdService::Configure(const ServiceSettings& settings) {
    settings_ = settings;
    inventory_ = HouseAdInventory::Load(settings.inventory.empty() ? HouseAdInventory::DefaultPath()
                                                                   : settings.inventory);
    rng_.seed(settings.seed);
    nextCreative_ = 0;
}

// Reuses the root while it belongs to the current engine and is not being destroyed; otherwise it
// makes a new one and drops the tasks waiting on the old.
engine::Object* AdService::Root() {
    engine::Engine& e = engine::Engine::Current();
    if (root_ && engine_ == &e && !root_->destroyPending()) {
        return root_;
    }
    if (root_ && engine_ == &e) {
        // Destroyed by someone else; the driver's OnDestroy will detach it.
        if (auto* d = root_->Get<AdServiceDriver>()) {
            // Once cleared, the old driver no longer ticks the service, and its OnDestroy cannot
            // detach the root created below.
            d->service_ = nullptr;
        }
    }
    tasks_.clear();
    engine_ = &e;
    ++generation_;
    root_ = e.CreateObject(name_);
    root_->Add<engine::Canvas>()->sortOrder = sortOrder_;
    root_->Add<AdServiceDriver>(this);
    e.KeepAcrossLoads(root_);
    return root_;
}

bool AdService::Attached(uint64_t generation) const {
    return root_ && generation == generation_ && engine::Engine::HasCurrent() &&
           engine_ == &engine::Engine::Current();
}

double AdService::Now() const {
    return engine::Engine::HasCurrent() ? engine::Engine::Current().Time() : 0;
}

void AdService::After(double seconds, std::weak_ptr<void> alive, std::function<void()> fn) {
    // The root must exist before the task is queued, because creating one clears tasks_; it also
    // brings the driver that will run the task.
    Root();
    tasks_.push_back(Task{Now() + seconds, order_++, std::move(alive), std::move(fn)});
}

void AdService::EveryFrame(std::weak_ptr<void> alive, std::function<void()> fn) {
    Root();
    tickers_.push_back({std::move(alive), std::move(fn)});
}

void AdService::RequestFill(std::weak_ptr<void> alive, FillDone done) {
    // The failure mode and fill rate are read when the delay ends, so a Configure() in between
    // affects loads already waiting.
    After(settings_.loadSeconds, alive, [this, done = std::move(done)] {
        switch (settings_.failure) {
            case FailureMode::NoFill:
                done(false, {}, "No fill");
                return;
            case FailureMode::NetworkError:
                done(false, {}, "Network error");
                return;
            case FailureMode::None:
                break;
        }
        std::uniform_real_distribution<double> draw(0.0, 1.0);
        // The draw is at least 0 and below 1, so a rate of 1 passes every draw and a rate of 0
        // none. An empty inventory fails before a number is drawn.
        if (inventory_.empty() || draw(rng_) >= settings_.fillRate) {
            done(false, {}, "No fill");
            return;
        }
        // Creatives are handed out in turn: with three ads the picks are 0, 1, 2, 0. Failed loads
        // do not advance the turn.
        const HouseAd& ad = inventory_.ads()[nextCreative_ % inventory_.ads().size()];
        ++nextCreative_;
        done(true, ad, "");
    });
}

void AdService::Tick() {
    const double now = Now();
    // Run what is due in order; a task may add tasks, which wait for a later tick.
    std::vector<Task> due;
    for (auto it = tasks_.begin(); it != tasks_.end();) {
        // The small margin keeps a task from slipping a frame when its due time is above now only
        // by rounding.
        if (it->due <= now + 1e-9) {
            due.push_back(std::move(*it));
            it = tasks_.erase(it);
        } else {
            ++it;
        }
    }
    // Removal from tasks_ keeps queue order, not time order; for equal due times the order number
    // keeps first asked, first run.
    std::sort(due.begin(), due.end(), [](const Task& a, const Task& b) {
        return a.due != b.due ? a.due < b.due : a.order < b.order;
    });
    const uint64_t generation = generation_;
    for (Task& task : due) {
        if (generation != generation_) {
            return;  // the engine went away during a task
        }
        // Checked just before the call, since an earlier task in this batch may have released the
        // owner.
        if (!task.alive.expired()) {
            task.fn();
        }
    }
    std::erase_if(tickers_, [](const Ticker& t) { return t.alive.expired(); });
    // The loop runs over a copy because a callback may call EveryFrame(), and growing tickers_
    // would invalidate the iteration. A ticker added now first runs on the next tick.
    auto tickers = tickers_;
    for (Ticker& t : tickers) {
        if (generation != generation_) {
            return;
        }
        if (!t.alive.expired()) {
            t.fn();
        }
    }
}

void AdService::Detach() {
    tasks_.clear();
    tickers_.clear();
    root_ = nullptr;
    engine_ = nullptr;
    // The new number makes Attached() false for overlays of the old root and stops a Tick() that
    // is still in its loops.
    ++generation_;
}

}  // namespace adnet
