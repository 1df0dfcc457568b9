/*
 * Decides whether to offer an update, through a number kept in the preferences. DownloadAllContant
 * writes it when the remote configuration answers, and UpdateManager reads it in OnCreate and
 * compares it with the running version. It is not read again later, so an answer that arrives
 * afterwards counts only for an UpdateManager created after it.
 */
#include "services/RemoteVersion.h"

#include <charconv>
#include <nlohmann/json.hpp>

#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Preferences.h"
#include "platform/engine/Wiring.h"
#include "services/AppInfo.h"
#include "services/StoredSettings.h"

std::optional<float> ReadVersion(const std::string& text) {
    float value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character that does not fit: "1.0.3" yields 1.0 and leaves
    // ".3", so the end check rejects it.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

void DownloadAllContant::OnCreate() {
    backendclient::PlayerServices* services = link_.services();
    if (!services) {
        return;  // no network to fetch from
    }
    services->GetConfig(link_.Guard([this](bool ok, const nlohmann::json& config, const std::string& error) {
        if (!ok) {
            engine::Log::Warning("Remote configuration: " + error);
            SetValues(false, 0);
            return;
        }
        // Only a JSON number counts; a missing key or the text "1.2" gives 0.
        const nlohmann::json& v = config.contains("NewVersion") ? config["NewVersion"] : nlohmann::json();
        SetValues(true, v.is_number() ? v.get<float>() : 0.0f);
    }));
}

void DownloadAllContant::SetValues(bool fetched, float newVersion) {
    // held_ is static, so a later instance whose fetch fails still stores what an earlier one
    // received.
    if (fetched) {
        held_ = newVersion;
    }
    appVersion = held_;
    engine::Preferences::SetFloat(StoredSettings::NewVersion, appVersion);
}

void DownloadAllContant::DumpFields(nlohmann::json& out) const {
    out["appVersion"] = appVersion;
}

UpdateManager::UpdateManager() {
    RegisterMethod("UpdateClick", [this] { UpdateClick(); });
}

void UpdateManager::OnCreate() {
    engine::Wiring::Require(*this, updatePanel, "updatePanel");
    if (updatePanel) {
        updatePanel->SetActive(false);
    }
    if (engine::Preferences::HasKey(StoredSettings::NewVersion)) {
        appVersion = engine::Preferences::GetFloat(StoredSettings::NewVersion);
        CheckUpdate();
    } else if (auto running = ReadVersion(AppInfo::Current().version)) {
        // Nothing stored yet: the running version becomes the baseline. appVersion stays 0, so for
        // version 1.2 the check finds 1.2 < 0 false and shows nothing.
        engine::Preferences::SetFloat(StoredSettings::NewVersion, *running);
        CheckUpdate();
    }
}

void UpdateManager::OnStart() {
    CheckUpdate();
}

void UpdateManager::CheckUpdate() {
    // A running version that is not one number is never out of date: comparing the 0 it would leave
    // against any published number would offer an update to every such build.
    auto running = ReadVersion(AppInfo::Current().version);
    if (!running) {
        return;
    }
    currVersion = *running;
    // Equal versions show nothing. This check only turns the panel on; hiding it is left to
    // OnCreate.
    if (currVersion < appVersion && updatePanel) {
        updatePanel->SetActive(true);
    }
}

void UpdateManager::UpdateClick() {
    const std::string& page = AppInfo::Current().storePage;
    if (page.empty()) {
        engine::Log::Warning("No store page is set: the update cannot be opened");
        return;
    }
    engine().OpenURL(page);
}

void UpdateManager::DumpFields(nlohmann::json& out) const {
    out["appVersion"] = appVersion;
    out["currVersion"] = currVersion;
}
