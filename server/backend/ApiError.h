#pragma once

#include <stdexcept>
#include <string>

namespace backend {

// A request the service refuses: the HTTP status, a short code for programs and a message for people.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, std::string code, const std::string& message)
        : std::runtime_error(message), status(status), code(std::move(code)) {}
    int status;
    std::string code;
};

}  // namespace backend
