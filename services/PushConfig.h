#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "services/BackendLink.h"

// Listens for push messages and logs them; the registration token itself never reaches the log.
class PushConfig : public engine::Component {
public:
    static constexpr const char* kPrefix = "Recived Regestration Token : ";
    const char* TypeName() const override { return "PushConfig"; }

    void OnTokenReceived(const std::string& token);
    void OnMessageReceived(const std::string& from, const std::string& message);

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    BackendLink link_;
};
