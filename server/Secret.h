#pragma once

#include <string>

namespace server {

// A fresh rejoin secret of the protocol's length, in hex digits, from the system's entropy
// source: a secret must not be guessable from the names and ids that others see.
std::string NewSecret();

}  // namespace server
