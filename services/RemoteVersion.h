#pragma once

#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "services/BackendLink.h"

namespace engine {
class Object;
}

// A version text read as one number ("1.2"); none for a text that is not one ("1.0.3", "").
std::optional<float> ReadVersion(const std::string& text);

// Fetches the remote configuration when created and stores its "NewVersion" (0 when absent) under the stored
// setting "newVersion". A failed fetch stores what the configuration held at its last fetch in this run (0
// before any).
class DownloadAllContant : public engine::Component {
public:
    float appVersion = 0;

    void SetValues(bool fetched, float newVersion);
    const char* TypeName() const override { return "DownloadAllContant"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;

private:
    static inline float held_ = 0;
    BackendLink link_;
};

// Shows `updatePanel` when the stored newest version is above the running one; its button opens the store.
class UpdateManager : public engine::Component {
public:
    float appVersion = 0;
    float currVersion = 0;
    engine::Object* updatePanel = nullptr;

    UpdateManager();
    void CheckUpdate();
    void UpdateClick();
    const char* TypeName() const override { return "UpdateManager"; }
    void DumpFields(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnStart() override;
};
