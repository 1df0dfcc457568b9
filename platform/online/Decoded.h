#pragma once

#include <optional>
#include <string>
#include <utility>

namespace online {

// What decoding an incoming room message gives: the typed message, or the reason it was refused.
template <typename Message>
class Decoded {
public:
    Decoded(Message message) : message_(std::move(message)) {}
    static Decoded Refused(std::string reason) {
        Decoded d;
        d.refusal_ = std::move(reason);
        return d;
    }

    explicit operator bool() const { return message_.has_value(); }
    const Message& operator*() const { return *message_; }
    const Message* operator->() const { return &*message_; }
    // Empty for an accepted message.
    const std::string& refusal() const { return refusal_; }

private:
    Decoded() = default;
    std::optional<Message> message_;
    std::string refusal_;
};

}  // namespace online
